/*
 * Carries a poolable's MIDI mappings from load to save as raw bytes or as a dictionary value,
 * without looking inside. The two forms are held apart and neither is converted into the other:
 * the file methods touch only the payload, the dictionary methods only the value. Reading from a
 * file asks the kept-value table whether the held payload may be replaced.
 */
#include "engine/objects/QVPoolableMidiStore.h"

#include "engine/objects/QVKeptValueTable.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFileChunk.h"

#include <vector>

namespace {

char const* const kKey_MidiPatcher = "MidiPatcher";

// The mappings a poolable holds until a patcher takes them over change
// outside commands only: a re-read in place steps over the chunk and keeps
// those held. No command records them.
QVKeptValueRow<QVPoolableMidiStore> const kMidiStoreKeptRows[] = {
    {kKey_MidiPatcher,
     [](QVPoolableMidiStore const& store) {
         // Goes through WriteToDictionary, so the table sees the entry a save would write.
         AKDictionary form;
         store.WriteToDictionary(form);
         return form.GetValue(kKey_MidiPatcher);
     },
     nullptr, true, false},
};

QVKeptValueTable<QVPoolableMidiStore> const kMidiStoreKeptValues(kMidiStoreKeptRows);

}  // namespace

QVKeptValueTable<QVPoolableMidiStore> const& QVPoolableMidiStore::KeptValueTable() { return kMidiStoreKeptValues; }

int QVPoolableMidiStore::ReadFromFile(AKFile const& file, AKReadKind kind)
{
    if (!AKFileIsSignat32(file, kQVMidiPatcherChunkSignature, true))
        return 0;
    AKFileChunk chunk(kQVMidiPatcherChunkSignature);
    int status = AKFileCheckChunkHeader(file, &chunk);
    if (status == 0)
        status = AKFileCheckChunkFits(file, chunk, 0);
    if (status == 0 && kMidiStoreKeptValues.Takes(kKey_MidiPatcher, kind)) {
        // The chunk was checked to lie within the file before this allocation.
        std::vector<unsigned char> bytes(chunk.size);
        // An empty chunk is valid: nothing is read and Assign gets a size of 0.
        status = bytes.empty() ? 0 : AKFileRead(file, bytes.data(), bytes.size());
        if (status == 0)
            mChunkPayload.Assign(bytes.data(), chunk.size);
    }
    // Needed on both paths, so that the caller finds the file past the chunk even when the payload
    // was not taken.
    if (status == 0)
        status = AKFileGotoChunkEnd(file, chunk);
    return status;
}

int QVPoolableMidiStore::WriteToFile(AKFile& file) const
{
    if (mChunkPayload.IsEmpty())
        return 0;
    AKFileChunk chunk(kQVMidiPatcherChunkSignature);
    // The header precedes the payload and is completed after it; the first failure skips the
    // remaining steps and is returned.
    int status = AKFileWriteChunkHeader(file, chunk);
    if (status == 0)
        status = AKFileWrite(file, mChunkPayload.Data(), mChunkPayload.Size());
    if (status == 0)
        status = AKFileWriteChunkComplete(file, chunk);
    return status;
}

bool QVPoolableMidiStore::IsInDictionary(AKDictionary const& dictionary)
{
    return !dictionary.GetValue(kKey_MidiPatcher).IsEmpty();
}

void QVPoolableMidiStore::ReadFromDictionary(AKDictionary const& dictionary)
{
    mDictionaryForm = dictionary.GetValue(kKey_MidiPatcher);
}

int QVPoolableMidiStore::WriteToDictionary(AKDictionary& dictionary) const
{
    return mDictionaryForm.IsEmpty() ? 0 : dictionary.SetValue(kKey_MidiPatcher, mDictionaryForm);
}

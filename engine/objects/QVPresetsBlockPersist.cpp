// The stored forms of a presets block, in its sequence's record: the recall
// duration and every linked entry with its preset number. Entries without a
// link (their playable is gone) are not written; read entries whose preset
// number is missing or not below 10 are dropped.

#include "foundation/files/AKFileChunk.h"
#include "foundation/system/AKLog.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueTyped.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/objects/QVPresetsBlock.h"
#include "engine/objects/QVKeptValueTable.h"

#include <cmath>
#include <utility>

namespace {

// These strings are the stored format: the readers, the writers and the kept-value rows share
// them, so changing one cuts off what was stored under the old string. PresetDur and Presets sit
// at the top level, while Block sits inside each array element beside the entry's own keys and
// must not clash with them.
char const* const kKey_PresetDur = "PresetDur";
char const* const kKey_Presets = "Presets";
char const* const kKey_Block = "Block";

constexpr unsigned int kPresetsSignature = AKFileMakeSignat32('P', 'R', 'S', 'B');
// Preset number, then the entry.
constexpr unsigned long long kFileEntrySize = 4 + kQVPresetPlayableFileSize;

// Brings a stored duration into [0, maximum] instead of refusing it. With a maximum of 60, 75
// gives 60 and -1 gives 0. NaN needs its own test because it fails every comparison and would
// otherwise come out unchanged.
double ClampDuration(double duration)
{
    double const max = QVPrefs::sShared.GetPresetRecallMaxDuration();
    if (std::isnan(duration) || duration < 0.0)
        return 0.0;
    return duration > max ? max : duration;
}

// The presets and their recall duration are saved and cleared by the preset
// gestures (view, OSC, MIDI), which no command records: re-read in place by
// the history with their sequence (undo and redo of a revision), the block
// keeps them as they are now.
QVKeptValueRow<QVPresetsBlock> const kPresetsKeptRows[] = {
    {kKey_PresetDur, [](QVPresetsBlock const& b) { return AKValueSetasFloat64(b.GetRecallDuration()); }, nullptr, true,
     false},
    {kKey_Presets,
     [](QVPresetsBlock const& b) {
         AKDictionary form;
         // Takes the block's mutex, which is not recursive, so this row must not be evaluated by
         // code that already holds it.
         b.WriteToDictionary(form);
         AKValue const& presets = form.GetValue(kKey_Presets);
         // WriteToDictionary leaves the key out when no entry is linked; the row then yields an
         // empty array, so having no presets is still a value. The lambda returns by value, so the
         // result outlives the local form.
         return presets.IsEmpty() ? AKValueSetasAKValueArray(AKValueArray()) : presets;
     },
     nullptr, true, false},
};

// Must stay below the rows it is built from: objects of one source file are initialised in order
// of definition.
QVKeptValueTable<QVPresetsBlock> const kPresetsKeptValues(kPresetsKeptRows);

}  // namespace

QVKeptValueTable<QVPresetsBlock> const& QVPresetsBlock::KeptValueTable() { return kPresetsKeptValues; }

// A missing duration leaves the current one in place, whereas the presets are emptied whatever the
// dictionary holds.
int QVPresetsBlock::InitFromDictionary(AKDictionary const& dictionary)
{
    double duration = 0.0;
    if (AKValueGetasFloat64(dictionary.GetValue(kKey_PresetDur), &duration, true))
        mRecallDuration.store(ClampDuration(duration), std::memory_order_relaxed);
    std::lock_guard<std::mutex> const lock(mControl);
    CollectRetired();
    // Ends a running recall before the arrays change, so that no recall goes on naming a preset
    // whose contents were replaced.
    LowStop();
    for (QVPresetPlayableArray& preset : mPresets)
        preset.Clear();
    for (AKValue const& item : AKValueGetasAKValueArray(dictionary.GetValue(kKey_Presets))) {
        AKDictionary const& element = AKValueGetasAKDictionary(item);
        // An element without a preset number belongs to no preset.
        unsigned int block = kQVPresetCount;
        // Numbers 0 to 9 pass; an element with 10 is skipped and the rest are still read.
        if (!AKValueGetasUInt(element.GetValue(kKey_Block), &block, true) || block >= kQVPresetCount)
            continue;
        QVPresetPlayable entry = kQVNullPresetPlayable;
        entry.ReadFromValue(element);
        ResolveLink(&entry);
        // The entry is stored even when no playable matched its ID; SynchronizeFLFastLinks can
        // link it later, and until then recalls and both writers pass over it.
        mPresets[block].Push(entry);
    }
    RaiseChangeStamp();
    return 0;
}

int QVPresetsBlock::WriteToDictionary(AKDictionary& dictionary) const
{
    // The duration is atomic, so it is read before the mutex is taken; the lock below guards the
    // preset arrays.
    int status = dictionary.SetValue(kKey_PresetDur, AKValueSetasFloat64(GetRecallDuration()));
    if (status != 0)
        return status;
    std::lock_guard<std::mutex> const lock(mControl);
    AKValueArray array;
    for (unsigned int n = 0; n < kQVPresetCount; ++n)
        for (QVPresetPlayable const& entry : mPresets[n]) {
            if (entry.link == nullptr)
                continue;
            AKDictionary element;
            status = element.SetValue(kKey_Block, AKValueSetasUInt(n));
            if (status == 0)
                status = entry.WriteToValue(&element);
            if (status != 0)
                return status;
            array.Push(AKValueSetasAKDictionary(std::move(element)));
        }
    // No key is written for an empty set, and reading such a dictionary leaves every preset empty.
    if (array.IsEmpty())
        return 0;
    return dictionary.SetValue(kKey_Presets, AKValueSetasAKValueArray(std::move(array)));
}

int QVPresetsBlock::InitFromFile(AKFile const& file, AKReadKind kind)
{
    // The table decides for each value whether this kind of read replaces it, but the duration is
    // read from the file either way to move past it.
    bool const takesDuration = kPresetsKeptValues.Takes(kKey_PresetDur, kind);
    bool const takesPresets = kPresetsKeptValues.Takes(kKey_Presets, kind);
    AKFileChunk chunk;
    double duration = 0.0;
    int status = AKFileReadFloat64(file, &duration);
    if (status == 0)
        status = AKFileReadChunkHeader(file, &chunk);
    // Asks for the four bytes of the entry count only when the count is going to be read.
    if (status == 0)
        status = AKFileCheckChunkFits(file, chunk, takesPresets ? 4 : 0);
    if (status == 0 && !takesPresets) {
        if (takesDuration)
            mRecallDuration.store(ClampDuration(duration), std::memory_order_relaxed);
        // Skips the stored presets and leaves the file where the next reader expects it; the
        // current presets and a running recall stay untouched.
        return AKFileGotoChunkEnd(file, chunk);
    }
    unsigned int count = 0;
    if (status == 0)
        status = AKFileReadUInt32(file, &count);
    if (status != 0)
        return status;
    // A count the chunk cannot hold is corrupt: refused before anything is
    // read or sized for it.
    if (4 + count * kFileEntrySize > chunk.size)
        return AKLogError(kAKErrorFileCantRead, "Can't read in file \"%s\"", file.GetLogName());

    // Nothing of the block has changed up to here, so a failed header or a refused count leaves
    // its presets, duration and recall as they were.
    std::lock_guard<std::mutex> const lock(mControl);
    CollectRetired();
    LowStop();
    if (takesDuration)
        mRecallDuration.store(ClampDuration(duration), std::memory_order_relaxed);
    for (QVPresetPlayableArray& preset : mPresets)
        preset.Clear();
    for (unsigned int i = 0; i < count; ++i) {
        unsigned int block = 0;
        QVPresetPlayable entry = kQVNullPresetPlayable;
        status = AKFileReadUInt32(file, &block);
        if (status == 0)
            status = entry.ReadFromFile(file);
        if (status != 0)
            return status;
        // Tested only after the whole entry was read, since the file must stand at the next entry
        // even when this one is dropped.
        if (block >= kQVPresetCount)
            continue;
        ResolveLink(&entry);
        mPresets[block].Push(entry);
    }
    RaiseChangeStamp();
    return AKFileGotoChunkEnd(file, chunk);
}

int QVPresetsBlock::WriteToFile(AKFile& file) const
{
    // Held for the whole write: the count goes out before the entries, and both loops must see the
    // same links for it to match. Three entries with one unlinked give a count of 2 and two
    // entries written.
    std::lock_guard<std::mutex> const lock(mControl);
    unsigned int count = 0;
    for (QVPresetPlayableArray const& preset : mPresets)
        for (QVPresetPlayable const& entry : preset)
            count += entry.link != nullptr ? 1 : 0;
    AKFileChunk chunk(kPresetsSignature);
    int status = AKFileWriteFloat64(file, GetRecallDuration());
    if (status == 0)
        status = AKFileWriteChunkHeader(file, chunk);
    if (status == 0)
        status = AKFileWriteUInt32(file, count);
    for (unsigned int n = 0; status == 0 && n < kQVPresetCount; ++n)
        for (QVPresetPlayable const& entry : mPresets[n]) {
            if (entry.link == nullptr)
                continue;
            status = AKFileWriteUInt32(file, n);
            if (status == 0)
                status = entry.WriteToFile(file);
            // Leaves the inner loop only; the status test in the outer loop's condition then ends
            // the write.
            if (status != 0)
                break;
        }
    if (status == 0)
        status = AKFileWriteChunkComplete(file, chunk);
    return status;
}

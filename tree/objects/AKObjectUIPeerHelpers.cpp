// AKObjectUIPeerHelpers: the 'UIPR' chunk and the "UIPeer" key of the
// object base's file and dictionary forms.

#include "tree/objects/AKObjectUIPeer.h"

#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFile.h"
#include "foundation/files/AKFileChunk.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/system/AKLog.h"
#include "tree/objects/AKObject.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValueTyped.h"

#include <memory>
#include <vector>
#include <utility>

namespace {

// The dictionary reader and writer below share this key; if it changes, dictionaries written
// earlier are read without their peer data and no error is reported.
char const* const kUIPeerKey = "UIPeer";

// Both readers call this before looking at their input, so an object whose input holds no peer
// data does not keep the data it had before.
void DropDataBeforeInit(AKObject* object)
{
    if (object->GetUIPeerData() == nullptr)
        return;
    AKLogWarning(kAKWarningObjectInitedHaveUIPeerData,
                 "Init an object of class <%s> that's already contains UI-peer data (fixed)",
                 object->GetClassID().GetName().c_str());
    object->ClearUIPeerData();
}

// Reads the header of the 'UIPR' chunk that comes next and checks that its
// payload lies within the file, before anything that size is allocated.
int ReadUIPeerChunkHeader(AKFile const& file, AKFileChunk* chunk)
{
    chunk->signature = kAKObjectUIPeerSignature;
    int status = AKFileCheckChunkHeader(file, chunk);
    if (status == 0)
        status = AKFileCheckBytesLeft(file, chunk->size);
    return status;
}

// The dictionary of a 'UIPR' payload, read from a copy of the payload alone
// so that it cannot run past the chunk's end.
int ReadUIPeerPayload(AKFile const& file, AKFileChunk const& chunk, AKDictionary* data)
{
    std::vector<unsigned char> payload(chunk.size);
    // An empty payload skips the read, since data() of an empty vector may be null. A failed read
    // returns at once with its own status, before the translation further down.
    int status = chunk.size > 0 ? AKFileRead(file, payload.data(), chunk.size) : 0;
    if (status != 0)
        return status;
    // The payload is declared before the stream and so destroyed after it, which keeps the bytes
    // valid for as long as the stream exists.
    AKFile stream(payload.data(), chunk.size);
    // The payload was written in the byte order of the file around it.
    stream.SetEndianness(file.GetEndianness());
    status = stream.OpenForRead();
    if (status == 0)
        status = data->ReadFromFile(stream);
    stream.Close();
    // Running out of bytes here means that the dictionary is longer than its chunk, not that the
    // surrounding file can't be read, so the status becomes a chunk error naming the file and
    // position.
    if (status == kAKErrorFileCantRead)
        status = AKLogError(kAKErrorChunkUnknownSignature,
                            "In file \"%s\" at pos %u, chunk [UIPR] of %u bytes ends before its data",
                            file.GetLogName(), static_cast<unsigned int>(chunk.position), chunk.size);
    return status;
}

}  // namespace

// The chunk is optional: when another signature comes next, this returns 0 and the caller carries
// on.
int AKObjectUIPeerHelpers::UIPeerSkipFromFile(AKFile const& file)
{
    if (!AKFileIsSignat32(file, kAKObjectUIPeerSignature, true))
        return 0;
    AKFileChunk chunk;
    int status = ReadUIPeerChunkHeader(file, &chunk);
    if (status == 0)
        status = AKFileGotoChunkEnd(file, chunk);
    return status;
}

int AKObjectUIPeerHelpers::UIPeerReadFromFile(AKObject* object, AKFile const& file)
{
    DropDataBeforeInit(object);
    if (!AKFileIsSignat32(file, kAKObjectUIPeerSignature, true))
        return 0;
    AKFileChunk chunk;
    AKDictionary data;
    int status = ReadUIPeerChunkHeader(file, &chunk);
    if (status == 0)
        status = ReadUIPeerPayload(file, chunk, &data);
    if (status == 0)
        status = AKFileGotoChunkEnd(file, chunk);
    // The object is touched only once the chunk has been read and passed, so a failure leaves it
    // without new data. An empty dictionary is not attached.
    if (status == 0 && !data.IsEmpty())
        object->SetUIPeerData(new AKDictionary(std::move(data)));
    return status;
}

// An object with nothing to store writes no chunk at all, which the two file readers above accept.
int AKObjectUIPeerHelpers::UIPeerWriteToFile(AKObject const* object, AKFile& file)
{
    AKDictionary data;
    if (!GatherUIPeerData(object, &data))
        return 0;
    AKFileChunk chunk(kAKObjectUIPeerSignature);
    // The dictionary is written straight to the file, so its size is not known yet. The chunk is
    // completed last, after payload and padding, and each step runs only if the one before
    // succeeded.
    int status = AKFileWriteChunkHeader(file, chunk);
    if (status == 0)
        status = data.WriteToFile(file);
    if (status == 0)
        status = AKFileWritePadding64(file);
    if (status == 0)
        status = AKFileWriteChunkComplete(file, chunk);
    return status;
}

int AKObjectUIPeerHelpers::UIPeerReadFromDictionary(AKObject* object, AKDictionary const& dictionary)
{
    DropDataBeforeInit(object);
    if (!dictionary.ContainsKey(kUIPeerKey))
        return 0;
    // The source dictionary is const, so its entry is copied, where the file reader can move its
    // local one.
    AKDictionary const& data = AKValueGetasAKDictionary(dictionary.GetValue(kUIPeerKey));
    if (!data.IsEmpty())
        object->SetUIPeerData(new AKDictionary(data));
    return 0;
}

int AKObjectUIPeerHelpers::UIPeerWriteToDictionary(AKObject const* object, AKDictionary& dictionary)
{
    AKDictionary data;
    if (GatherUIPeerData(object, &data))
        dictionary.SetValue(kUIPeerKey, AKValueSetasAKDictionary(std::move(data)));
    return 0;
}

// Peers take precedence: they fill the dictionary in turn, and the stored data serve only when the
// object has no peer. Peers that add nothing therefore give false, even if stored data exist.
bool AKObjectUIPeerHelpers::GatherUIPeerData(AKObject const* object, AKDictionary* data)
{
    data->Clear();
    if (!object->fUIPeers.IsEmpty()) {
        for (AKObjectUIPeer const* peer : object->fUIPeers)
            peer->UpdateDataFromThisUIPeer(data);
    } else if (object->fUIPeerData != nullptr) {
        *data = *object->fUIPeerData;
    }
    return !data->IsEmpty();
}

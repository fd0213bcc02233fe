// The binary chunk form of AKValue.

#include "foundation/values/AKValue.h"

#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFileChunk.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/system/AKLog.h"
#include "foundation/values/AKMemoryBlock.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueChunkNesting.h"

#include <utility>

// --- AKValue ---

int AKValue::ReadFromFile(AKFile const& file)
{
    // Done before the header is read, so the early return below also leaves the value empty.
    Clear();
    // No signature is given, unlike in the array and block readers: any kind is accepted, and the
    // one found picks the branch.
    AKFileChunk chunk;
    int status = AKFileReadChunkHeader(file, &chunk);
    if (status != 0)
        return status;

    switch (chunk.signature) {
    case kAKValueTagBool: {
        unsigned int flag = 0;
        // Any non-zero number counts as true, so a stored 7 reads as true and would be written
        // back as 1.
        status = AKFileReadUInt32(file, &flag);
        if (status == 0)
            SetasBool(flag != 0);
        break;
    }
    case kAKValueTagInteger: {
        long long number = 0;
        status = AKFileReadSInt64(file, &number);
        if (status == 0)
            SetasInteger(number);
        break;
    }
    case kAKValueTagReal: {
        double number = 0.0;
        status = AKFileReadFloat64(file, &number);
        if (status == 0)
            SetasFloat(number);
        break;
    }
    case kAKValueTagString: {
        // The chunk's size field is the string form's length field.
        status = AKFileSkipBack(file, 4);
        AKString text;
        if (status == 0)
            status = AKFileReadAKString(file, &text);
        if (status == 0)
            SetasAKString(text);
        break;
    }
    case kAKValueTagArray: {
        // The array's reader checks the chunk header itself, so it must start at the signature
        // again. It fills a local array, and this value takes the content only after a complete
        // read.
        status = AKFileGotoChunkBegin(file, chunk);
        AKValueArray array;
        if (status == 0)
            status = array.ReadFromFile(file);
        if (status == 0) {
            // The tag is set after the allocation, so if `new` throws the value is still empty and
            // its destructor has nothing to delete.
            fPayload.fArray = new AKValueArray(std::move(array));
            fTag = kAKValueTagArray;
        }
        break;
    }
    case kAKValueTagDictionary: {
        status = AKFileGotoChunkBegin(file, chunk);
        AKDictionary dictionary;
        if (status == 0)
            status = dictionary.ReadFromFile(file);
        if (status == 0) {
            // The payload has held nothing since the opening Clear, so storing the pointer
            // directly loses no earlier object.
            fPayload.fDictionary = new AKDictionary(std::move(dictionary));
            fTag = kAKValueTagDictionary;
        }
        break;
    }
    case kAKValueTagBinary: {
        status = AKFileGotoChunkBegin(file, chunk);
        AKMemoryBlock block;
        if (status == 0)
            status = block.ReadFromFile(file);
        if (status == 0) {
            fPayload.fBinary = new AKMemoryBlock(std::move(block));
            fTag = kAKValueTagBinary;
        }
        break;
    }
    default:
        // The empty value, or a kind this system does not know: skipped by
        // its size, read as the empty value. A size running past the end of
        // the file is refused here, also on disk files, which could be
        // positioned past their end.
        status = AKFileCheckBytesLeft(file, chunk.size);
        // The status stays 0 for a skipped kind, so an array still pushes an empty value for it
        // and the later elements keep their indexes.
        if (status == 0)
            status = AKFileGotoChunkEnd(file, chunk);
        break;
    }
    if (status != 0)
        Clear();
    return status;
}

int AKValue::WriteToFile(AKFile& file) const
{
    // Inline kinds and strings write their signature here; arrays, dictionaries and blocks write
    // their whole chunk themselves.
    switch (fTag) {
    case kAKValueTagBool: {
        int status = AKFileWriteSignat32(file, kAKValueTagBool);
        if (status == 0)
            status = AKFileWriteUInt32(file, 4);
        if (status == 0)
            status = AKFileWriteUInt32(file, fPayload.fBool ? 1 : 0);
        return status;
    }
    case kAKValueTagInteger: {
        int status = AKFileWriteSignat32(file, kAKValueTagInteger);
        // The size counts the content without the header: 4 bytes of signature, 4 of size and 8 of
        // number make 16 in the file.
        if (status == 0)
            status = AKFileWriteUInt32(file, 8);
        if (status == 0)
            status = AKFileWriteSInt64(file, fPayload.fInteger);
        return status;
    }
    case kAKValueTagReal: {
        int status = AKFileWriteSignat32(file, kAKValueTagReal);
        if (status == 0)
            status = AKFileWriteUInt32(file, 8);
        if (status == 0)
            status = AKFileWriteFloat64(file, fPayload.fReal);
        return status;
    }
    case kAKValueTagString: {
        // The string form's length field doubles as the chunk's size.
        int status = AKFileWriteSignat32(file, kAKValueTagString);
        if (status == 0)
            status = AKFileWriteAKString(file, *fPayload.fString);
        return status;
    }
    // The array calls this method again for each of its elements, which is how nested values get
    // written.
    case kAKValueTagArray:
        return fPayload.fArray->WriteToFile(file);
    case kAKValueTagDictionary:
        return fPayload.fDictionary->WriteToFile(file);
    case kAKValueTagBinary:
        return fPayload.fBinary->WriteToFile(file);
    // A value with an unknown tag also ends up here, so it reads back as the empty value.
    default: {
        // The empty value: eight zero bytes.
        int status = AKFileWriteSignat32(file, kAKValueTagEmpty);
        if (status == 0)
            status = AKFileWriteUInt32(file, 0);
        return status;
    }
    }
}

// Chunk headers, skips, bounds, signatures and 8-byte padding.

#include "foundation/files/AKFileChunk.h"

#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"

namespace {

// The four characters of a signature in reading order, for log lines.
struct SignatText {
    // Four characters and a closing NUL. The array lives inside the object, so the text of a
    // temporary stays valid until the log call using it has returned.
    char text[5];
    // The highest byte comes first: 0x48495354 gives "HIST".
    explicit SignatText(unsigned int signature)
    {
        text[0] = static_cast<char>(signature >> 24);
        text[1] = static_cast<char>(signature >> 16);
        text[2] = static_cast<char>(signature >> 8);
        text[3] = static_cast<char>(signature);
        text[4] = '\0';
    }
};

int LogUnknownSignature(AKFile const& file, unsigned long long position, unsigned int expected, unsigned int found)
{
    return AKLogError(kAKErrorChunkUnknownSignature, "In file \"%s\" at pos %u, want chunk [%.4s] but has [%.4s]",
                      file.GetPath().c_str(), static_cast<unsigned int>(position), SignatText(expected).text,
                      SignatText(found).text);
}

}  // namespace

// --- Signatures ---

int AKFileWriteSignat32(AKFile& file, unsigned int signature)
{
    // Big-endian is passed explicitly, whereas the size fields pass 0, so a signature's characters
    // lie in the file in reading order. AKFileReadSignat32 must pass the same order.
    return AKFileWriteUInt32(file, signature, kAKFileEndianBig);
}

int AKFileReadSignat32(AKFile const& file, unsigned int* signature)
{
    return AKFileReadUInt32(file, signature, kAKFileEndianBig);
}

int AKFileCheckSignat32(AKFile const& file, unsigned int expected, unsigned int* found)
{
    // Taken before the read moves the position, so that a mismatch is logged at the place where
    // the signature begins.
    unsigned long long position = 0;
    int status = file.GetPos(&position);
    unsigned int signature = 0;
    if (status == 0)
        status = AKFileReadSignat32(file, &signature);
    if (status != 0)
        return status;
    // Stored before the comparison, so the caller learns what was there even on a mismatch; after
    // a failed read it is left untouched.
    if (found)
        *found = signature;
    if (signature != expected)
        return LogUnknownSignature(file, position, expected, signature);
    return 0;
}

bool AKFileIsSignat32(AKFile const& file, unsigned int signature, bool rewind)
{
    // True when three bytes or fewer remain. A probe near the end then answers false without
    // attempting a read that would fail and be logged, and the position does not move.
    if (file.IsEndOfFile(3))
        return false;
    unsigned int found = 0;
    if (AKFileReadSignat32(file, &found) != 0)
        return false;
    // Steps back on a match and on a mismatch alike. Without rewind the position ends up after the
    // four bytes, whatever the answer.
    if (rewind)
        file.SkipBack(4);
    return found == signature;
}

// --- Chunks ---

int AKFileChunkSetter::WriteChunkHeader(AKFile& file, AKFileChunk& chunk)
{
    chunk.size = 0;
    int status = file.GetPos(&chunk.position);
    if (status == 0)
        status = AKFileWriteSignat32(file, chunk.signature);
    if (status == 0)
        status = AKFileWriteUInt32(file, 0, 0);
    return status;
}

// Call this with the position at the end of the payload: the size is derived from it and from the
// position that WriteChunkHeader stored in the chunk. With an 8-byte header at 100 and the
// position now 150, the size is 42; it is written at 104 and the position returns to 150.
int AKFileChunkSetter::WriteChunkComplete(AKFile& file, AKFileChunk& chunk)
{
    unsigned long long current = 0;
    int status = file.GetPos(&current);
    if (status != 0)
        return status;
    unsigned long long start = chunk.position + kAKFileChunkHeaderSize;
    unsigned long long size = current > start ? current - start : 0;
    // A payload past 4 GiB has no 32-bit size: refuse it rather than store a wrapped one.
    if (size > 0xFFFFFFFFull)
        return AKLogError(kAKErrorFileDataTooBig, "Data size or position too big in file \"%s\"", file.GetLogName());
    chunk.size = static_cast<unsigned int>(size);
    // The header already holds a zero size, so nothing has to be patched.
    if (size == 0)
        return 0;

    status = file.SetPos(chunk.position + 4);
    if (status == 0)
        status = AKFileWriteUInt32(file, chunk.size, 0);
    // Back to the end of the payload, so that whatever is written next follows the chunk instead
    // of overwriting its payload.
    if (status == 0)
        status = file.SetPos(current);
    return status;
}

int AKFileChunkSetter::ReadChunkHeader(AKFile const& file, AKFileChunk* chunk)
{
    int status = file.GetPos(&chunk->position);
    if (status == 0)
        status = AKFileReadSignat32(file, &chunk->signature);
    if (status == 0)
        status = AKFileReadUInt32(file, &chunk->size, 0);
    return status;
}

int AKFileChunkSetter::CheckChunkHeader(AKFile const& file, AKFileChunk* chunk)
{
    // Saved first, because ReadChunkHeader overwrites the signature with the one found. After a
    // mismatch the chunk therefore holds the found signature, and the position is past the header.
    unsigned int expected = chunk->signature;
    int status = ReadChunkHeader(file, chunk);
    if (status != 0)
        return status;
    if (chunk->signature != expected)
        return LogUnknownSignature(file, chunk->position, expected, chunk->signature);
    return 0;
}

int AKFileWriteChunkHeader(AKFile& file, AKFileChunk& chunk)
{
    return AKFileChunkSetter::WriteChunkHeader(file, chunk);
}

int AKFileWriteChunkComplete(AKFile& file, AKFileChunk& chunk)
{
    return AKFileChunkSetter::WriteChunkComplete(file, chunk);
}

int AKFileReadChunkHeader(AKFile const& file, AKFileChunk* chunk)
{
    return AKFileChunkSetter::ReadChunkHeader(file, chunk);
}

int AKFileCheckChunkHeader(AKFile const& file, AKFileChunk* chunk)
{
    return AKFileChunkSetter::CheckChunkHeader(file, chunk);
}

int AKFileGotoChunkBegin(AKFile const& file, AKFileChunk const& chunk) { return file.SetPos(chunk.position); }

int AKFileGotoChunkEnd(AKFile const& file, AKFileChunk const& chunk)
{
    // The chunk's position is 64-bit, so the sum does not wrap at 4 GiB. Padding after the payload
    // is not counted.
    return file.SetPos(chunk.position + kAKFileChunkHeaderSize + chunk.size);
}

// The remaining bytes are checked before the seek because a position past the end is legal on a
// disk file: the seek alone would not reveal a truncated chunk.
int AKFileSkipChunk(AKFile const& file, unsigned int signature)
{
    AKFileChunk chunk(signature);
    int status = AKFileCheckChunkHeader(file, &chunk);
    if (status == 0)
        status = AKFileCheckBytesLeft(file, chunk.size);
    if (status == 0)
        status = AKFileGotoChunkEnd(file, chunk);
    return status;
}

int AKFileReadCountedChunkHeader(AKFile const& file, AKFileChunk* chunk, unsigned int* count,
                                 unsigned long long minItemSize)
{
    int status = AKFileCheckChunkHeader(file, chunk);
    if (status == 0)
        status = AKFileReadUInt32(file, count);
    // The product is computed in 64 bits: 1000 items of at least 12 bytes ask for 12000 bytes. On
    // success the position is just after the count, at the first item.
    if (status == 0)
        status = AKFileCheckBytesLeft(file, *count * minItemSize);
    return status;
}

// --- Bounds ---

int AKFileCheckChunkFits(AKFile const& file, AKFileChunk const& chunk, unsigned int minPayload)
{
    // The header was just read: the payload starts at the current position.
    bool fits = chunk.size >= minPayload && (chunk.size == 0 || !file.IsEndOfFile(chunk.size - 1ull));
    // IsEndOfFile(n) is false only when more than n bytes remain, so a size of 10 asks about 9. An
    // empty chunk is accepted before that subtraction, which would wrap at 0.
    if (fits)
        return 0;
    return AKLogError(kAKErrorChunkUnknownSignature, "In file \"%s\" at pos %u, chunk [%.4s] has a bad size (%u bytes)",
                      file.GetLogName(), static_cast<unsigned int>(chunk.position), SignatText(chunk.signature).text,
                      chunk.size);
}

int AKFileCheckChunkNotOverrun(AKFile const& file, AKFileChunk const& chunk)
{
    unsigned long long position = 0;
    int status = file.GetPos(&position);
    if (status != 0)
        return status;
    // Ending exactly at the chunk's end passes, and so does stopping short of it; only reading
    // beyond it is an error.
    if (position <= chunk.position + kAKFileChunkHeaderSize + chunk.size)
        return 0;
    return AKLogError(kAKErrorChunkUnknownSignature, "In file \"%s\" at pos %u, data runs past the end of chunk [%.4s]",
                      file.GetLogName(), static_cast<unsigned int>(chunk.position), SignatText(chunk.signature).text);
}

// --- Padding ---

int AKFileWritePadding64(AKFile& file)
{
    unsigned long long position = 0;
    int status = file.GetPos(&position);
    if (status != 0 || position % 8 == 0)
        return status;
    // Alignment counts from the start of the file, not of the chunk: at position 13 the remainder
    // is 5, so 3 zeros lead to 16.
    return AKFileWriteZeros(file, 8 - position % 8);
}

int AKFileReadPadding64(AKFile const& file)
{
    unsigned long long position = 0;
    int status = file.GetPos(&position);
    if (status != 0 || position % 8 == 0)
        return status;
    // At most 7 bytes are needed, as an aligned position has already returned. They are read and
    // dropped without checking that they are zero, and a file that ends inside the padding gives a
    // read error.
    unsigned char discard[8];
    return file.Read(discard, 8 - position % 8);
}

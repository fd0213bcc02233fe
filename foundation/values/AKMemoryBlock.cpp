// AKMemoryBlock and its 'bina' chunk form.

#include "foundation/values/AKMemoryBlock.h"

#include "foundation/files/AKFile.h"
#include "foundation/files/AKFileChunk.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/text/AKTextForms.h"

#include <algorithm>
#include <cstring>

// Keeps a block of bytes in one vector and moves it to and from a 'bina' chunk. Assign copies
// outside bytes in, with separate paths for sources that lie in the block's own storage, while
// Allocate and Free set the size and give storage back. Reading checks the header, the stored
// count and the bytes left, in that order, before it sizes the vector and fills it. Reading and
// writing both carry a status where 0 means go on, so the first failure skips the steps after it.
constexpr unsigned int kAKMemoryBlockSignature = 0x62696E61;  // 'bina'

AKMemoryBlock const& AKNullMemoryBlockShared()
{
    static AKMemoryBlock const sNull;
    return sNull;
}

AKMemoryBlock::AKMemoryBlock(void const* data, unsigned int size) { Assign(data, size); }

AKMemoryBlock& AKMemoryBlock::Assign(void const* data, unsigned int size)
{
    if (data == nullptr || size == 0) {
        Free();
        return *this;
    }
    unsigned char const* bytes = static_cast<unsigned char const*>(data);
    if (bytes == fBytes.data()) {
        // A copy onto its own storage: only the size changes.
        fBytes.resize(size);
        return *this;
    }
    // std::vector::assign must not be given a range from the vector itself, so a source inside the
    // block goes through a temporary.
    unsigned char const* own = fBytes.data();
    if (own != nullptr && bytes > own && bytes < own + fBytes.size()) {
        // The source lies inside this block; resizing could move it.
        std::vector<unsigned char> copy(bytes, bytes + std::min<size_t>(size, own + fBytes.size() - bytes));
        // Only the bytes up to the block's end can be copied: from offset 6 of a 10-byte block
        // with size 8, 4 bytes are copied and this adds 4 zero bytes.
        copy.resize(size);
        fBytes.swap(copy);
        return *this;
    }
    fBytes.assign(bytes, bytes + size);
    return *this;
}

AKMemoryBlock& AKMemoryBlock::Assign(AKMemoryBlock const& other)
{
    if (&other != this)
        fBytes = other.fBytes;
    return *this;
}

void AKMemoryBlock::Allocate(unsigned int size, bool zero)
{
    if (size == 0) {
        Free();
        return;
    }
    fBytes.resize(size);
    if (zero)
        Zeroset();
}

void AKMemoryBlock::Zeroset() { std::fill(fBytes.begin(), fBytes.end(), 0); }

// Clearing a vector keeps its capacity; swapping with a temporary hands the storage over to be
// released at the end of the statement.
void AKMemoryBlock::Free() { std::vector<unsigned char>().swap(fBytes); }

// --- 'bina' chunk ---

namespace {

// The byte count rounded up to a multiple of 4.
unsigned long long PaddedSize(unsigned long long size) { return (size + 3) & ~3ULL; }

}  // namespace

int AKMemoryBlock::ReadFromFile(AKFile const& file)
{
    // A stored count of 0 skips Allocate below, so the block has to be empty already.
    Clear();
    AKFileChunk chunk(kAKMemoryBlockSignature);
    int status = AKFileCheckChunkHeader(file, &chunk);
    unsigned int size = 0;
    if (status == 0)
        status = AKFileReadUInt32(file, &size);
    // The bytes must lie inside the chunk and inside the file before the
    // block is sized for them.
    if (status == 0 && (chunk.size < 4 || size > chunk.size - 4))
        status =
            AKLogError(kAKErrorFileCantRead, "In file \"%s\" at pos %llu, binary chunk of %u bytes holds a count of %u",
                       file.GetLogName(), chunk.position, chunk.size, size);
    if (status == 0)
        status = AKFileCheckBytesLeft(file, chunk.size - 4);
    if (status == 0 && size > 0) {
        Allocate(size, false);
        status = AKFileRead(file, fBytes.data(), size);
    }
    // Steps over the padding: a count of 5 in a chunk of size 12 leaves 3 bytes unread.
    if (status == 0)
        status = AKFileGotoChunkEnd(file, chunk);
    if (status != 0)
        Free();
    return status;
}

int AKMemoryBlock::WriteToFile(AKFile& file) const
{
    // Computed in 64 bits so that the rounding cannot wrap: 0xFFFFFFFD bytes pad to 0x100000000,
    // which the test refuses before anything is written.
    unsigned long long padded = PaddedSize(fBytes.size());
    if (padded + 4 > 0xFFFFFFFFULL)
        return AKLogError(kAKErrorFileDataTooBig, "Can't write a binary chunk of %u bytes in file \"%s\"", Size(),
                          file.GetLogName());
    int status = AKFileWriteSignat32(file, kAKMemoryBlockSignature);
    if (status == 0)
        status = AKFileWriteUInt32(file, static_cast<unsigned int>(padded + 4));
    if (status == 0)
        status = AKFileWriteUInt32(file, Size());
    if (status == 0 && !fBytes.empty())
        status = AKFileWrite(file, fBytes.data(), fBytes.size());
    if (status == 0 && padded > fBytes.size())
        status = AKFileWriteZeros(file, padded - fBytes.size());
    return status;
}

int AKMemoryBlock::SkipFromFile(AKFile const& file) { return AKFileSkipChunk(file, kAKMemoryBlockSignature); }

AKString AKStringHexaFromBinaryData(AKMemoryBlock const& block, AKString const& prefix)
{
    return AKStringHexaFromBinaryData(block.Data(), block.Size(), prefix);
}

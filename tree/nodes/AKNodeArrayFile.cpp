// The 'ARND' chunk of a node array: a counted run of 'NODE' chunks.

#include "tree/nodes/AKNodeArray.h"

#include "foundation/files/AKFileChunk.h"
#include "foundation/system/AKLog.h"
#include "tree/nodes/AKNode.h"
#include "foundation/system/AKStatus.h"

namespace {

// The count and the reserved word.
constexpr unsigned int kArrayChunkFixedPayload = 8;
// The smallest 'NODE' chunk: its header and fixed fields.
constexpr unsigned long long kNodeChunkMinSize = 8 + 40;

// Reads and checks the header, the count and the reserved word.
int ReadArrayHeader(AKFile const& file, AKFileChunk* chunk, unsigned int* count)
{
    // The expected signature is set here because the callers pass a chunk constructed without one.
    chunk->signature = kAKNodeArrayChunkSignature;
    int status = AKFileCheckChunkHeader(file, chunk);
    // The payload must hold the count and the reserved word, 8 bytes, before either is read.
    if (status == 0)
        status = AKFileCheckChunkFits(file, *chunk, kArrayChunkFixedPayload);
    if (status == 0)
        status = AKFileReadUInt32(file, count);
    unsigned int reserved = 0;
    if (status == 0)
        status = AKFileReadUInt32(file, &reserved);
    return status;
}

}  // namespace

// Leaves the count and the nodes unread: the chunk's size alone gives the place to move to.
int AKNodeArray::SkipNodesFromFile(AKFile const& file)
{
    AKFileChunk chunk(kAKNodeArrayChunkSignature);
    int status = AKFileCheckChunkHeader(file, &chunk);
    if (status == 0)
        status = AKFileCheckChunkFits(file, chunk, kArrayChunkFixedPayload);
    if (status == 0)
        status = AKFileGotoChunkEnd(file, chunk);
    return status;
}

int AKNodeArray::InitNodesFromFile(AKFile const& file, AKReadKind kind, AKNodeAllocator& allocator,
                                   AKContextObject const* context)
{
    AKFileChunk chunk;
    unsigned int count = 0;
    int status = ReadArrayHeader(file, &chunk, &count);
    // Every node takes at least a bare 'NODE' chunk: a count beyond what the
    // file still holds is corrupt, refused before the array is sized.
    if (status == 0)
        status = AKFileCheckBytesLeft(file, count * kNodeChunkMinSize);
    // The product above is 64 bits wide, so a huge count cannot wrap to a small size: 100,000,000
    // nodes ask for 4,800,000,000 bytes, more than 32 bits hold. On failure the array is emptied
    // without deleting the nodes it listed.
    if (status != 0) {
        Clear();
        return status;
    }

    Clear();
    // Sized once, then filled by index. When the third of five nodes fails, entries 0 and 1 hold
    // nodes and entries 2 to 4 stay null, which DeleteAllNodes skips.
    SetCount(count);
    for (unsigned int i = 0; i < count && status == 0; ++i) {
        AKNode* node = AKNode::NewNodeFromFile(allocator, context, file, kind);
        if (node == nullptr) {
            status = AKNode::sErrorNew;
            break;
        }
        (*this)[i] = node;
        // Checked after the node is stored, so a node that read past the chunk's end is still in
        // the array for the caller to delete.
        status = AKFileCheckChunkNotOverrun(file, chunk);
    }
    if (status == 0)
        status = AKFileGotoChunkEnd(file, chunk);
    return status;
}

int AKNodeArray::ReinitNodesFromFile(AKFile const& file)
{
    AKFileChunk chunk;
    unsigned int count = 0;
    int status = ReadArrayHeader(file, &chunk, &count);
    // Nodes are matched to chunks by position alone, so the counts must agree before any node is
    // touched. A failure later in the loop leaves the earlier nodes already reread.
    if (status == 0 && count != Count())
        status =
            AKLogError(kAKErrorChunkBadItemCount, "In file \"%s\", bad item count in chunk", file.GetPath().c_str());
    for (unsigned int i = 0; i < count && status == 0; ++i) {
        status = (*this)[i] ? (*this)[i]->ReinitNodeFromFile(file) : kAKErrorTreeNodeNoOwnedObject;
        if (status == 0)
            status = AKFileCheckChunkNotOverrun(file, chunk);
    }
    if (status == 0)
        status = AKFileGotoChunkEnd(file, chunk);
    return status;
}

int AKNodeArray::WriteNodesToFile(AKFile& file, bool negateOuterLinks) const
{
    AKFileChunk chunk(kAKNodeArrayChunkSignature);
    int status = AKFileWriteChunkHeader(file, chunk);
    if (status == 0)
        status = AKFileWriteUInt32(file, Count());
    if (status == 0)
        status = AKFileWriteUInt32(file, 0);
    // The count is already in the file, so a null entry stops the write: skipping it would leave
    // fewer 'NODE' chunks than announced.
    for (unsigned int i = 0, n = Count(); i < n && status == 0; ++i)
        status = (*this)[i] ? (*this)[i]->WriteNodeToFile(file, negateOuterLinks) : kAKErrorTreeNodeNoOwnedObject;
    if (status == 0)
        status = AKFileWriteChunkComplete(file, chunk);
    return status;
}

int AKNodeArray::WriteNodesWithRChildrenToFile(AKFile& file) const
{
    AKFileChunk chunk(kAKNodeArrayChunkSignature);
    int status = AKFileWriteChunkHeader(file, chunk);
    // The count covers whole subtrees, since each descendant gets its own 'NODE' chunk: a single
    // entry with two childless children writes 3, not Count(), which is 1.
    if (status == 0)
        status = AKFileWriteUInt32(file, CountNodesWithRChildren());
    if (status == 0)
        status = AKFileWriteUInt32(file, 0);
    for (unsigned int i = 0, n = Count(); i < n && status == 0; ++i)
        status = (*this)[i] ? (*this)[i]->WriteNodeWithRChildrenToFile(file) : kAKErrorTreeNodeNoOwnedObject;
    if (status == 0)
        status = AKFileWriteChunkComplete(file, chunk);
    return status;
}

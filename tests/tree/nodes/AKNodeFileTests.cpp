// The 'NODE' chunk: its exact bytes, negated outer links, reading back,
// re-reading, and crafted corrupt chunks.

#include "foundation/files/AKFileChunk.h"
#include "tree/nodes/AKNode.h"
#include "tree/objects/AKObject.h"
#include "foundation/system/AKStatus.h"
#include "tests/support/LogCapture.h"
#include "tests/tree/fixtures/NodeTestFixtures.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The expected chunk of an item named "ab" holding a value, with the given
// IDs, at a file position of `position`.
Bytes ExpectedItemChunk(AKNodeID id, LinkIDs links, unsigned int value, unsigned int position)
{
    // Offsets for a chunk at position 0: size at 4, node ID at 8, four link IDs from 12, reserved
    // at 28, family at 32, class at 40, name length at 48, name at 52, value at 56. The corrupt
    // cases below patch bytes at these offsets, so a change of layout must be carried over to
    // them.
    Bytes bytes;
    PutSignature(bytes, "NODE");
    // Holds the place of the size, which is known only once the padding has been added.
    PutU32(bytes, 0);
    for (AKNodeID n : {id, links.sup, links.sub, links.prev, links.next})
        PutU32(bytes, static_cast<unsigned int>(n));
    PutU32(bytes, 0);              // reserved
    PutClassID(bytes, "tstItem");  // family
    PutClassID(bytes, "tstItem");  // class
    PutU32(bytes, 4);              // the name "ab", padded to 4 bytes
    bytes.insert(bytes.end(), {'a', 'b', 0, 0});
    PutU32(bytes, value);
    // The data ends after 60 bytes. At position 0 four zeros bring it to 64; at position 4 it
    // already ends on 64.
    while ((position + bytes.size()) % 8 != 0)
        bytes.push_back(0);
    // The size leaves out the signature and the size field themselves: 64 bytes give 56.
    SetU32(bytes, 4, static_cast<unsigned int>(bytes.size() - 8));
    return bytes;
}

// A family: 1 { 2, 3 { 4 }, 5 }.
struct LinkedItems {
    // Node 3 has a parent, a child and siblings on both sides, which makes it the one to show how
    // each kind of link is written. Values are 100 plus the ID, so a value read back tells which
    // node it came from.
    LinkedItems()
    {
        root = nodes.Folder(1);
        for (AKNodeID id = 2; id <= 5; ++id)
            item[id] = nodes.Item(id, 100 + id, "ab");
        root->Link(item[2], kAKLinkModeLastChildren);
        root->Link(item[3], kAKLinkModeLastChildren);
        root->Link(item[5], kAKLinkModeLastChildren);
        item[3]->Link(item[4], kAKLinkModeFirstChildren);
    }
    ObjectNodes nodes;
    AKNode* root = nullptr;
    // Indexed by node ID; slots 0 and 1 stay null, as node 1 is the root.
    AKNode* item[6] = {};
};

// Reads one node chunk from the bytes; the node, if any, is owned by `nodes`.
AKNode* ReadNode(ObjectNodes& nodes, Bytes const& bytes, AKReadKind kind = AKReadKind::Load)
{
    ReadStream stream(bytes);
    AKNode* node = AKNode::NewNodeFromFile(nodes.Allocator(), nodes.Context(), stream.File(), kind);
    // After a failed read there is nothing to own. The caller gets null and finds the reason in
    // AKNode::sErrorNew.
    if (node)
        nodes.Own(AKNodeArray{node});
    return node;
}

}  // namespace

TEST(AKNodeFile, ChunkBytesWithLinksAsTheyAreOrNegated)
{
    LinkedItems f;
    AKNode* node = f.item[3];  // sup 0, sub 4, prev 2, next 5
    EXPECT_EQ(Written([&](AKFile& file) { return node->WriteNodeToFile(file, false); }),
              ExpectedItemChunk(3, {0, 4, 2, 5}, 103, 0));
    // Negation covers parent, previous and next, the links that lead out of the node's subtree.
    // The child ID stays 4.
    EXPECT_EQ(Written([&](AKFile& file) { return node->WriteNodeToFile(file, true); }),
              ExpectedItemChunk(3, {0, 4, -2, -5}, 103, 0));

    // Padding is measured from the start of the file: after 4 leading bytes
    // the 60 bytes of the chunk end on a multiple of 8 without any.
    Bytes shifted = Written([&](AKFile& file) { return f.item[2]->WriteNodeToFile(file, true); }, 4);
    Bytes expected(4, 0);
    Bytes chunk = ExpectedItemChunk(2, {-1, 0, 0, -3}, 102, 4);
    expected.insert(expected.end(), chunk.begin(), chunk.end());
    EXPECT_EQ(shifted, expected);
    // The chunk starts after the 4 leading bytes, so its size field is at 8: 60 bytes less the 8
    // of signature and size.
    EXPECT_EQ(GetU32(shifted, 8), 52u);
}

TEST(AKNodeFile, ReadingBackGivesTheObjectAndTheLinkIDsWritten)
{
    LinkedItems f;
    ObjectNodes read;
    for (bool negate : {false, true}) {
        SCOPED_TRACE(negate ? "negated" : "as they are");
        Bytes bytes = Written([&](AKFile& file) { return f.item[2]->WriteNodeToFile(file, negate); });
        ReadStream stream(bytes);
        AKNode* node = AKNode::NewNodeFromFile(read.Allocator(), read.Context(), stream.File(), AKReadKind::Load);
        ASSERT_NE(node, nullptr);
        read.Own(AKNodeArray{node});
        EXPECT_EQ(AKNode::sErrorNew, 0);
        // The read must also consume the padding, or the next chunk in a file would start at the
        // wrong place.
        EXPECT_EQ(stream.Pos(), bytes.size());
        EXPECT_EQ(node->GetID(), 2);
        // Empty links stay 0 when negated.
        EXPECT_EQ(LinkIDsOf(node), negate ? (LinkIDs{-1, 0, 0, -3}) : (LinkIDs{1, 0, 0, 3}));
        // Reading restores IDs but no pointers, even for positive IDs. Turning them into links is
        // a separate step over a whole array, such as RelinkNodesFromLinkIDs.
        EXPECT_EQ(node->GetSup(), nullptr);
        EXPECT_EQ(node->GetNext(), nullptr);
        EXPECT_EQ(ValueOf(node), 102u);
        EXPECT_STREQ(node->GetObject()->akmGetName().c_str(), "ab");
        EXPECT_TRUE(node->CheckNodeObject(read.Context()));
    }
}

TEST(AKNodeFile, SubtreeIsWrittenDepthFirstWithOnlyTheTopNegated)
{
    LinkedItems f;
    Bytes bytes = Written([&](AKFile& file) { return f.item[3]->WriteNodeWithRChildrenToFile(file); });
    ObjectNodes read;
    ReadStream stream(bytes);
    // Both reads use one stream, and their order matters: the parent's chunk comes first and its
    // read leaves the stream at the child's.
    AKNode* top = AKNode::NewNodeFromFile(read.Allocator(), read.Context(), stream.File(), AKReadKind::Load);
    AKNode* child = AKNode::NewNodeFromFile(read.Allocator(), read.Context(), stream.File(), AKReadKind::Load);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(child, nullptr);
    read.Own(AKNodeArray{top, child});
    EXPECT_EQ(stream.Pos(), bytes.size());
    EXPECT_EQ(LinkIDsOf(top), (LinkIDs{0, 4, -2, -5}));
    // The child keeps a positive 3, since its parent is part of the same written subtree. Only the
    // top node has links to nodes outside it.
    EXPECT_EQ(LinkIDsOf(child), (LinkIDs{3, 0, 0, 0}));
}

TEST(AKNodeFile, NodeWithoutObjectIsNotWritten)
{
    AKNodeAllocator allocator;
    AKNode* bare = new (&allocator) AKNode(&allocator, nullptr, 4, nullptr);
    AKFile file(kAKFileModeMemoryStream);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    LogCapture log;
    EXPECT_EQ(bare->WriteNodeToFile(file, false), kAKErrorTreeNodeNoOwnedObject);
    EXPECT_EQ(bare->WriteNodeWithRChildrenToFile(file), kAKErrorTreeNodeNoOwnedObject);
    // The file is still empty here, yet the answer is the missing object and not a read error: the
    // object is checked before anything is read.
    EXPECT_EQ(bare->ReinitNodeFromFile(file), kAKErrorTreeNodeNoOwnedObject);
    EXPECT_TRUE(log.Lines().empty());
    delete bare;
}

TEST(AKNodeFile, CorruptChunksFailWithTheirCodesAndLeaveNothingBehind)
{
    Bytes const good = ExpectedItemChunk(7, {0, 0, 0, 0}, 1, 0);
    // Each case starts from a fresh copy of the good chunk with one 32-bit field replaced, so a
    // failure can be put down to that field.
    auto with = [&good](size_t offset, unsigned int value) {
        Bytes bytes = good;
        SetU32(bytes, offset, value);
        return bytes;
    };
    Bytes wrongSignature = good;
    wrongSignature[0] = 'X';
    // Twenty bytes keep the 8-byte header whole and cut the payload. Six bytes end within the size
    // field itself, which gives a different code, kAKErrorFileCantRead.
    Bytes cutInPayload(good.begin(), good.begin() + 20);
    Bytes cutInHeader(good.begin(), good.begin() + 6);
    Bytes unknownClass = good;
    // Byte 40 is the first of the class; the family at 32 stays valid.
    unknownClass[40] = 'Z';
    // The payload ends right before the item's number, which lies in the
    // file but past the chunk.
    Bytes overrun = with(4, 52 - 8);
    overrun.resize(52 + 4 + 8, 0);
    SetU32(overrun, 52, 9);

    // Sizes sit right at their limits. ID, links, reserved field, family and class take 40 bytes,
    // so 39 is one too few. The good chunk has 64 bytes, so a size of 57 ends at 65, one byte past
    // the file.
    struct Case {
        char const* what;
        Bytes bytes;
        int status;
        bool logged;
    } const cases[] = {
        {"wrong signature", wrongSignature, kAKErrorChunkUnknownSignature, true},
        {"payload past the end of the file", with(4, 0x7FFFFFF0), kAKErrorChunkUnknownSignature, true},
        {"payload past the end by one byte", with(4, static_cast<unsigned int>(good.size() - 7)),
         kAKErrorChunkUnknownSignature, true},
        {"payload smaller than the fixed fields", with(4, 39), kAKErrorChunkUnknownSignature, true},
        {"object data past the chunk's end", overrun, kAKErrorChunkUnknownSignature, true},
        {"file cut in the payload", cutInPayload, kAKErrorChunkUnknownSignature, true},
        {"file cut in the header", cutInHeader, kAKErrorFileCantRead, true},
        {"node ID 0", with(8, 0), kAKErrorTreeNodeBadID, false},
        {"negative node ID", with(8, static_cast<unsigned int>(-3)), kAKErrorTreeNodeBadID, false},
        {"node ID with no room for a next ID", with(8, INT_MAX), kAKErrorTreeNodeBadID, false},
        {"unknown class", unknownClass, kAKErrorObjectNewUnknownClass, true},
        {"failing object", with(56, TestItem::kFailingValue), -1, true},
    };
    int const liveBefore = TestItem::LiveCount();
    for (Case const& test : cases) {
        SCOPED_TRACE(test.what);
        ObjectNodes nodes;
        LogCapture log;
        EXPECT_EQ(ReadNode(nodes, test.bytes), nullptr);
        EXPECT_EQ(AKNode::sErrorNew, test.status);
        // A bad node ID is reported by status alone; the other failures also leave a line in the
        // log.
        EXPECT_EQ(!log.Lines().empty(), test.logged);
        EXPECT_EQ(nodes.Allocator().CountAllocatedNodes(), 0u);
        // Matters most for the failing object, which is refused because of the value it reads: by
        // then an item may exist, and it must be gone again.
        EXPECT_EQ(TestItem::LiveCount(), liveBefore);
    }

    // The largest ID that leaves room for a next ID is read.
    ObjectNodes nodes;
    AKNode* node = ReadNode(nodes, with(8, kAKNodeIDMax));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetID(), kAKNodeIDMax);
}

TEST(AKNodeFile, ReinitRereadsTheObjectOfTheSameNodeOnly)
{
    LinkedItems f;
    AKNode* node = f.item[3];
    Bytes bytes = Written([&](AKFile& file) { return node->WriteNodeToFile(file, true); });
    // The stored item holds 103; change it, then re-read.
    static_cast<TestItem*>(node->GetObject())->SetValue(5);
    {
        ReadStream stream(bytes);
        // Replaces the content of the object the node already has; the node keeps its place in the
        // tree.
        ASSERT_EQ(node->ReinitNodeFromFile(stream.File()), 0);
        EXPECT_EQ(stream.Pos(), bytes.size());
    }
    EXPECT_EQ(ValueOf(node), 103u);
    // Links are not touched by the negated IDs in the chunk.
    EXPECT_EQ(LinkIDsOf(node), (LinkIDs{0, 4, 2, 5}));
    EXPECT_TRUE(node->CheckNodeLinks());

    // A chunk of another node.
    {
        ReadStream stream(bytes);
        LogCapture log;
        // The chunk belongs to node 3. The ID is compared before the object is changed, so node 2
        // keeps its 102.
        EXPECT_EQ(f.item[2]->ReinitNodeFromFile(stream.File()), kAKErrorTreeNodeBadID);
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(ValueOf(f.item[2]), 102u);
    }
    // A chunk whose object data runs past its end.
    SetU32(bytes, 4, 52 - 8);
    {
        // A payload of 44 ends the chunk at byte 52, right after the name's length, so the name
        // and the value lie beyond it.
        ReadStream stream(bytes);
        LogCapture log;
        EXPECT_EQ(node->ReinitNodeFromFile(stream.File()), kAKErrorChunkUnknownSignature);
    }
}

// Opening document files through the running engine: a file without a
// version is upgraded as it opens, and a file missing default folders gets
// them, neither leaving an undo step nor a modified document.

#include "foundation/values/AKDictionary.h"
#include "tree/nodes/AKNode.h"
#include "tree/AKTree.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueTyped.h"
#include "engine/documents/QVDocument.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/handler/QVTreeHandler.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test declares its TempDir before the document it opens, and locals are destroyed in reverse
// order, so the document is gone before its folder is deleted.
class TempDir
{
public:
    TempDir()
    {
        // mkdtemp rewrites the six X in place and returns a pointer into this same buffer, so it
        // must be a writable local array, and the path is copied into mRoot before the array goes
        // away.
        char pattern[] = "/tmp/orvel-docopen-XXXXXX";
        char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        // EXPECT_NE records a failure but lets the constructor go on, and assigning a null pointer
        // to a std::string is undefined, hence the empty fallback.
        mRoot = made != nullptr ? made : "";
    }
    ~TempDir()
    {
        // With an error_code, remove_all reports a failed deletion instead of throwing; an
        // exception leaving the destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(mRoot, ignored);
    }
    std::string At(char const* name) const { return mRoot + "/" + name; }

private:
    std::string mRoot;
};

// Builds one tree node in its stored form. Nested calls make a tree from the leaves up, children
// keeping their order under "Subs". A null name or an empty list leaves its key out altogether:
// Node("foldTmp", nullptr) holds "Class" alone.
AKDictionary Node(char const* classID, char const* name, std::vector<AKDictionary> const& subs = {},
                  std::vector<std::pair<char const*, AKValue>> const& keys = {})
{
    AKDictionary dictionary;
    dictionary.SetValue("Class", AKValueSetasAKString(AKString(classID)));
    if (name != nullptr)
        dictionary.SetValue("Name", AKValueSetasAKString(AKString(name)));
    for (auto const& key : keys)
        dictionary.SetValue(key.first, key.second);
    if (!subs.empty()) {
        AKValueArray array;
        for (AKDictionary const& sub : subs)
            array.Push(AKValueSetasAKDictionary(sub));
        dictionary.SetValue("Subs", AKValueSetasAKValueArray(array));
    }
    return dictionary;
}

// Puts the given nodes under a root node and saves the result as XML. Without withVersion the
// "FileVers" key is absent, not zero.
std::string WriteFile(TempDir const& dir, char const* name, std::vector<AKDictionary> const& rootChildren,
                      bool withVersion)
{
    AKDictionary file;
    file.SetValue("FileType", AKValueSetasAKString(AKString("Score")));
    if (withVersion)
        file.SetValue("FileVers", AKValueSetasUInt(2));
    file.SetValue("Objects", AKValueSetasAKDictionary(Node("root", nullptr, rootChildren)));
    std::string const path = dir.At(name);
    // An ASSERT macro cannot be used in a function that returns a value, so a failed save is
    // recorded and the path is returned all the same.
    EXPECT_EQ(file.SaveToXmlFile(AKFilePath(path.c_str()), true), 0);
    return path;
}

std::unique_ptr<QVDocument> Open(std::string const& path)
{
    // Undo is switched on here so that a false CanUndo in the tests says something about the open,
    // not about a document made without undo.
    auto document = std::make_unique<QVDocument>(1, kQVDocumentFlagPrivate | kQVDocumentFlagUndoRedo);
    EXPECT_EQ(document->OnDocumentOpen(AKFilePath(path.c_str()), 0, false), 0);
    return document;
}

std::string StoredName(AKObject const* object)
{
    // The qualified call bypasses virtual dispatch: the base class's own writing runs, whatever
    // the object's real type.
    AKDictionary dictionary;
    object->AKObject::akmWriteToDictionary(dictionary);
    return AKValueGetasAKString(dictionary.GetValue("Name")).c_str();
}

TEST(DocumentOpenUpgradeTest, FileWithoutVersionIsUpgradedWithoutUndoStep)
{
    TempDir dir;
    // A folded multi-player attached to no sequence, in the player folder.
    AKDictionary const folded = Node("cursor", "Deck", {Node("atomic", "First"), Node("atomic", "Second")},
                                     {{"Deployed", AKValueSetasBool(false)}});
    std::string const path =
        WriteFile(dir, "old.qvd",
                  {Node("foldSeq", "Sequences", {Node("sequenc", "Old", {Node("track", "drums.wav")})}),
                   Node("foldCrs", "Players", {folded}), Node("foldTmp", nullptr)},
                  false);
    auto document = Open(path);
    // Open only records a failed status, so the test must stop here before it reaches into the
    // handler.
    ASSERT_TRUE(document->IsInitialized());
    QVTreeHandler* const handler = QVTreeHandlerOfDocument(document.get());
    ASSERT_EQ(handler->GetFLSequences().Count(), 1u);
    // The file calls this sequence "Old"; after the upgrade it bears the name of its single track.
    EXPECT_EQ(StoredName(handler->GetFLSequences()[0]), "drums.wav");
    EXPECT_EQ(StoredName(handler->GetFolderSequence()), "");
    EXPECT_EQ(StoredName(handler->GetFolderCursor()), "");
    // The file had one "cursor" node here with two atomic players inside. Now an atomic player
    // stands directly in the folder with no sibling after it; which of the two it is goes
    // unchecked.
    AKNode const* const players = handler->GetFolderCursorNode();
    ASSERT_NE(players->GetSub(), nullptr);
    EXPECT_TRUE(players->GetSub()->GetObject()->IsKindOfT<QVObjectAtomic>());
    EXPECT_EQ(players->GetSub()->GetNext(), nullptr);
    EXPECT_FALSE(handler->CanUndo(nullptr, nullptr));
    EXPECT_FALSE(document->IsModified());
}

TEST(DocumentOpenUpgradeTest, MissingDefaultFoldersAreMadeOnOpen)
{
    TempDir dir;
    // The version is written this time, so the folders must appear without the help of a missing
    // version. Only "foldSeq" is in the file.
    std::string const path = WriteFile(dir, "bare.qvd", {Node("foldSeq", nullptr, {Node("sequenc", "Only")})}, true);
    auto document = Open(path);
    ASSERT_TRUE(document->IsInitialized());
    QVTreeHandler* const handler = QVTreeHandlerOfDocument(document.get());
    EXPECT_NE(handler->GetFolderCursorNode(), nullptr);
    EXPECT_NE(handler->GetFolderTempNode(), nullptr);
    // Still one: making the other folders neither lost nor doubled the sequence that was read.
    EXPECT_EQ(handler->GetFLSequences().Count(), 1u);
    EXPECT_FALSE(handler->CanUndo(nullptr, nullptr));
    EXPECT_FALSE(document->IsModified());
}

}  // namespace

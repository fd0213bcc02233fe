// The three top folders: the classes each one takes, their fast links and
// name look-ups over a loaded tree, and their persistent forms (the
// temporary folder left out of the dictionary form with its subtree).

#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFile.h"
#include "tree/nodes/AKNode.h"
#include "tree/AKTree.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/engine/objects/ObjectModelTestClasses.h"
#include "tests/engine/objects/ObjectModelEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Builds the dictionary form of one node, with its subnodes nested under "Subs". A null name
// leaves the "Name" key out, so the loaded object falls back on its default name, and an empty
// list leaves "Subs" out.
AKDictionary Node(char const* classID, char const* name, std::initializer_list<AKDictionary> subs = {})
{
    AKDictionary dictionary;
    dictionary.SetValue("Class", AKValueSetasAKString(AKString(classID)));
    if (name != nullptr)
        dictionary.SetValue("Name", AKValueSetasAKString(AKString(name)));
    if (subs.size() != 0) {
        AKValueArray array;
        for (AKDictionary const& sub : subs)
            array.Push(AKValueSetasAKDictionary(sub));
        dictionary.SetValue("Subs", AKValueSetasAKValueArray(array));
    }
    return dictionary;
}

// The root's form carries "Subs" alone, with neither class nor name, which is how
// AKTree::InitFromDictionary is given a whole document here.
AKDictionary Top(std::initializer_list<AKDictionary> subs)
{
    AKDictionary top;
    AKValueArray array;
    for (AKDictionary const& sub : subs)
        array.Push(AKValueSetasAKDictionary(sub));
    top.SetValue("Subs", AKValueSetasAKValueArray(array));
    return top;
}

// The tests rely on this shape: three sequences with the unnamed one in the middle, a single
// player before a multi-player, and one pool in the temporary folder. Changing an order or a count
// here breaks the indices and counts they check.
AKDictionary DocumentForm()
{
    return Top({Node("foldSeq", nullptr, {Node("sequenc", "Intro"), Node("sequenc", nullptr), Node("sequenc", "Coda")}),
                Node("foldCrs", nullptr, {Node("atomic", "Alone"), Node("cursor", "Crowd")}),
                Node("foldTmp", nullptr, {Node("tstPool", "Scratch")})});
}

// Looks at the root's direct children only and returns null when none is of the class. Nodes
// without an object are passed over before the kind check, and that check is what makes the cast
// valid. The object still belongs to the tree.
template <class T>
T* FirstChildOfRoot(AKTree const& tree)
{
    for (AKNode* node = tree.GetRootNode()->GetSub(); node != nullptr; node = node->GetNext())
        if (node->GetObject() != nullptr && node->GetObject()->IsKindOfT<T>())
            return static_cast<T*>(node->GetObject());
    return nullptr;
}

TEST(QVObjectFolders, EachFolderTakesItsOwnClasses)
{
    struct Case {
        AKClass const* folder;
        AKClassID child;
        bool taken;
    };
    AKClass const* const sequences = QVObjectFolderSequence::_Class();
    AKClass const* const players = QVObjectFolderCursor::_Class();
    AKClass const* const temp = QVObjectFolderTemp::_Class();
    // The temporary folder takes even another folder, while the two others refuse each other's
    // classes.
    for (Case const& c :
         {Case{sequences, "sequenc", true}, Case{sequences, "atomic", false}, Case{sequences, "tstPool", false},
          Case{players, "atomic", true}, Case{players, "cursor", true}, Case{players, "sequenc", false},
          Case{temp, "tstPool", true}, Case{temp, "foldSeq", true}}) {
        // The folder is made by its class's creator and belongs to no tree, so the test deletes it
        // itself once the list has been read.
        AKObject* folder = c.folder->GetCreator()();
        ASSERT_NE(folder, nullptr);
        AKClass const** allowed = folder->akmGetAuthoChildClasses();
        ASSERT_NE(allowed, nullptr);
        bool taken = false;
        // The list of allowed classes ends with a null entry. A child counts as taken when its
        // class is, or derives from, at least one entry, so the results are or-ed together.
        for (; *allowed != nullptr; ++allowed)
            taken |= AKClassOfID(c.child)->IsKindOfClass(*allowed);
        EXPECT_EQ(taken, c.taken) << c.folder->GetClassID().GetName().c_str() << " " << c.child.GetName().c_str();
        AKClass::DeleteObject(folder);
    }
}

TEST(QVObjectFolders, LoadedTreeChecksOutAndFastLinksFollowTheStamps)
{
    AKTree tree(0);
    ASSERT_EQ(tree.InitFromDictionary(DocumentForm(), ObjectModelDocumentType(), nullptr), 0);
    EXPECT_EQ(tree.CheckAuthoChildClasses(), 0);
    auto* sequences = FirstChildOfRoot<QVObjectFolderSequence>(tree);
    auto* players = FirstChildOfRoot<QVObjectFolderCursor>(tree);
    ASSERT_NE(sequences, nullptr);
    ASSERT_NE(players, nullptr);

    // The list of subsequences is read only after this call, which fills it from the loaded nodes.
    sequences->SynchronizeFLFastLinks();
    ASSERT_EQ(sequences->GetFLSubSequences().Count(), 3u);
    auto* second = static_cast<TestSequence*>(sequences->GetFLSubSequences()[1]);
    // The refresh reaches the child with its folder and an index. The index is 0 here although
    // this child stands at position 1 of the list, so it must not be taken for the position.
    EXPECT_EQ(second->mParent, sequences);
    EXPECT_EQ(second->mIndex, 0u);
    EXPECT_EQ(second->mSyncCount, 1u);
    AKNodeIDArray const& ids = sequences->GetFLSubSequenceIDs();
    // The ID list runs parallel to the object list: entry 1 of both means the same sequence.
    ASSERT_EQ(ids.Count(), 3u);
    EXPECT_EQ(ids[1], second->GetID());

    // Unchanged stamps: the children are left alone.
    sequences->SynchronizeFLFastLinks();
    EXPECT_EQ(second->mSyncCount, 1u);
    // A far change refreshes the children without refilling the list.
    sequences->RaiseStamp(kAKObjectStampFarSubLinks);
    sequences->SynchronizeFLFastLinks();
    EXPECT_EQ(second->mSyncCount, 2u);

    players->SynchronizeFLFastLinks();
    EXPECT_EQ(players->GetFLSubPlayers().Count(), 2u);
    EXPECT_EQ(players->GetFLSubPlayerIDs().Count(), 2u);

    struct NameCase {
        char const* name;
        bool caseSensitive;
        char const* found;  // null: none
    };
    // "Sequence" is the default name of the node that was given none, and the look-up finds it
    // like a written name. An empty name finds nothing.
    for (NameCase const& c : {NameCase{"Coda", true, "Coda"}, NameCase{"coda", true, nullptr},
                              NameCase{"coda", false, "Coda"}, NameCase{"Sequence", true, "Sequence"},
                              NameCase{"sequence", false, "Sequence"}, NameCase{"", false, nullptr}}) {
        QVObjectPoolable* found = sequences->FindSequenceByName(AKString(c.name), c.caseSensitive);
        if (c.found == nullptr)
            EXPECT_EQ(found, nullptr) << c.name;
        else
            EXPECT_TRUE(found != nullptr && found->akmGetName() == AKString(c.found)) << c.name;
    }
    // Without the second argument the look-up uses its default case rule, and the default name
    // leads to the unnamed sequence at position 1.
    EXPECT_EQ(sequences->FindSequenceByName(AKString("Sequence")), second);
    // Only multi-players are found by name in the player folder.
    EXPECT_NE(players->FindCursorByName(AKString("Crowd")), nullptr);
    EXPECT_EQ(players->FindCursorByName(AKString("Alone")), nullptr);
}

TEST(QVObjectFolders, SolosDecideWhichSequencesAreActive)
{
    AKTree tree(0);
    ASSERT_EQ(tree.InitFromDictionary(DocumentForm(), ObjectModelDocumentType(), nullptr), 0);
    auto* sequences = FirstChildOfRoot<QVObjectFolderSequence>(tree);
    auto* players = FirstChildOfRoot<QVObjectFolderCursor>(tree);
    sequences->SynchronizeFLFastLinks();
    players->SynchronizeFLFastLinks();
    // Reads the fast links at each call, so it works only after the synchronizing above.
    auto sequence = [&](unsigned int index) {
        return static_cast<TestSequence*>(sequences->GetFLSubSequences()[index]);
    };

    // With sequences 0 and 2 soloed, sequence 1 goes inactive without being muted itself.
    sequence(0)->SetUserSolo(1);
    sequence(2)->SetUserSolo(1);
    sequences->UpdateRActiveFlagOfSubs(false);
    EXPECT_EQ(sequences->GetSoloCount(), 2);
    EXPECT_TRUE(sequence(0)->IsRActive());
    EXPECT_FALSE(sequence(1)->IsRActive());
    EXPECT_TRUE(sequence(2)->IsRActive());

    // Player 0 is the single player "Alone", which has no solo beside it, so its own mute is what
    // turns it off.
    auto* player = static_cast<QVObjectPlayable*>(players->GetFLSubPlayers()[0]);
    player->SetUserMute(1);
    players->UpdateRActiveFlagOfSubs(false);
    EXPECT_FALSE(player->IsRActive());

    // No update of the active flags follows the resets, yet the flags are checked below, so a
    // reset has to refresh them itself.
    sequences->ResetAllMutesAndSolos();
    players->ResetAllMutesAndSolos();
    EXPECT_EQ(sequences->GetSoloCount(), 0);
    for (unsigned int index = 0; index < 3; ++index) {
        EXPECT_TRUE(sequence(index)->IsRActive()) << index;
        EXPECT_FALSE(sequence(index)->IsUserSolo()) << index;
    }
    EXPECT_TRUE(player->IsRActive());
    EXPECT_FALSE(player->IsUserMute());
}

TEST(QVObjectFolders, BothFormsRoundTripAndTheTempFolderStaysOutOfTheDictionary)
{
    AKTree tree(0);
    ASSERT_EQ(tree.InitFromDictionary(DocumentForm(), ObjectModelDocumentType(), nullptr), 0);

    AKDictionary written;
    ASSERT_EQ(tree.WriteToDictionary(&written), 0);
    AKValueArray const& tops = AKValueGetasAKValueArray(written.GetValue("Subs"));
    // Three top folders were loaded and two are written.
    ASSERT_EQ(tops.Count(), 2u);
    for (AKValue const& top : tops)
        EXPECT_NE(AKValueGetasAKString(AKValueGetasAKDictionary(top).GetValue("Class")), AKString("foldTmp"));

    AKFile file(kAKFileModeMemoryStream);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    ASSERT_EQ(tree.WriteToBinFile(file), 0);
    // Writing leaves the position at the end of the stream; reading has to start at the first
    // byte.
    ASSERT_EQ(file.SetPos(0), 0);
    AKTree loaded(0);
    ASSERT_EQ(loaded.InitFromBinFile(file, nullptr), 0);
    // Equal node counts mean that the binary form keeps the temporary folder and its pool, unlike
    // the dictionary form above.
    EXPECT_EQ(loaded.CountNodes(), tree.CountNodes());
    EXPECT_NE(FirstChildOfRoot<QVObjectFolderTemp>(loaded), nullptr);
}

}  // namespace

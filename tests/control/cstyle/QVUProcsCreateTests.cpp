// Every creating call of the C-style interface for players, sequences and
// tracks: what it makes is of the kind asked, named as asked, sits where it
// was asked (in the document, a sequence or a multi-player), holds what it
// should (subs, tracks, its player), is listed by the matching list call
// and is one undoable step; a call refused by any of its checks makes
// nothing, answers the check's code and puts 0 as the made object's ID.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs each creating call through a common function type, so that one table of successes and one
// of refusals can drive them all. Args carries the inputs, a Door forwards those its call needs,
// and the list, cast and situation calls then tell what was made. Everything takes a sorted
// snapshot of the document, which shows that one undo removes a whole creation and that a refusal
// leaves nothing behind. The cases share one document, so each has to leave it as it found it.
std::vector<int> ListOf(int (*list)(int, int, int**, int*), int document, int node)
{
    int* ids = nullptr;
    int count = 0;
    EXPECT_EQ(list(document, node, &ids, &count), 0);
    return std::vector<int>(ids, ids + count);
}

// The counterpart of ListOf for calls that take no node. The IDs are copied out at once, so a
// snapshot does not depend on the returned array afterwards; a count of 0 gives an empty list.
std::vector<int> DocumentList(int (*list)(int, int**, int*), int document)
{
    int* ids = nullptr;
    int count = 0;
    EXPECT_EQ(list(document, &ids, &count), 0);
    return std::vector<int>(ids, ids + count);
}

bool Contains(std::vector<int> const& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

// A null text becomes "?", so it cannot be mistaken for an object whose name is empty.
std::string NameOf(int document, int node)
{
    char const* text = nullptr;
    EXPECT_EQ(_QX_getObjectParamString(document, node, "name", &text), 0);
    return text != nullptr ? text : "?";
}

// The cast answers a nonzero ID when the node is of the given type and 0 when it is not, so a
// wrong type is an ordinary false and not a failed call.
bool IsA(int document, int node, char const* type)
{
    int is = 0;
    EXPECT_EQ(_QX_castObject(document, node, type, &is), 0);
    return is != 0;
}

// Where a player sits and what it holds, as the interface tells it.
struct PlayerFacts {
    // The fields start at -1 because 0 is a real answer here, meaning no sequence or no parent; a
    // field the call never wrote then fails the comparison.
    int sequence = -1;
    int parent = -1;
    // The table below expects 1 for a single player attached to a sequence, 2 for a sub of a
    // multi-player and 3 for a player made with subs, whether it sits in the document or in a
    // sequence.
    int situation = -1;
    size_t subs = 0;
};

PlayerFacts PlayerFactsOf(int document, int player)
{
    PlayerFacts facts;
    int index = 0;
    // The call also gives an index, which is received but not checked.
    EXPECT_EQ(_QX_getPlayerSituation(document, player, &facts.sequence, &facts.parent, &facts.situation, &index), 0);
    facts.subs = ListOf(_QX_getSubPlayers, document, player).size();
    return facts;
}

// The arguments a creating call takes, for any of them: `parent` is the
// sequence or multi-player it makes its object in, `number` the sub count
// or the with-track flag.
struct Args {
    // The text pointers are borrowed: the strings behind them must outlive the table that holds
    // the Args, as `sound` and `longName` do in the tests.
    int document;
    int parent;
    char const* name;
    unsigned int number;
    char const* path;
};

// The creating calls, one door each.
using Door = int (*)(Args const& args, int* made);
// A lambda without captures converts to a plain function pointer, which is what lets these
// constants sit in the case tables. Each one passes on only the fields its call takes and ignores
// the others.
Door const kCreatePlayer = [](Args const& a, int* made) {
    return _QX_createPlayer(a.document, a.name, a.number, made);
};
Door const kCreateAndAttachPlayer = [](Args const& a, int* made) {
    return _QX_createAndAttachPlayer(a.document, a.parent, a.name, a.number, made);
};
// This call takes no name, so its row in the success table has a null name and leaves the name
// check out.
Door const kCreateAndAddSubPlayer = [](Args const& a, int* made) {
    return _QX_createAndAddSubPlayer(a.document, a.parent, made);
};
Door const kCreateSequence = [](Args const& a, int* made) {
    return _QX_createSequence(a.document, a.name, a.number, made);
};
Door const kCreateSequenceWithSound = [](Args const& a, int* made) {
    return _QX_createSequenceWithSound(a.document, a.name, a.path, made);
};
Door const kCreateAndAddSubTrack = [](Args const& a, int* made) {
    return _QX_createAndAddSubTrack(a.document, a.parent, a.name, made);
};

// The fixture's sequence and multi-player serve as parents for the calls that need one, and each
// also serves as an existing object of the wrong type in the refusals.
class CStyleCreate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(mFolder.File("tone.wav"), SoundFixtures::SoundRecipe()));
        ASSERT_EQ(_QX_newDocument("made", &mDocument), 0);
        // Made with the track flag at 0, so it starts without tracks.
        ASSERT_EQ(_QX_createSequence(mDocument, "Host", 0, &mSequence), 0);
        // One sub makes this a multi-player, which createAndAddSubPlayer needs as its parent.
        ASSERT_EQ(_QX_createPlayer(mDocument, "Group", 1, &mMulti), 0);
    }
    void TearDown() override { EXPECT_EQ(_QX_closeDocument(mDocument), 0); }

    // Every object the document holds, as the list calls give them.
    std::vector<int> Everything() const
    {
        // Goes one level down from each listed sequence and player, to its tracks or subs. The
        // result is sorted so that two snapshots compare equal whatever order the list calls
        // answer in.
        std::vector<int> all;
        for (int const sequence : DocumentList(_QX_getDocumentSequences, mDocument)) {
            all.push_back(sequence);
            for (int const track : ListOf(_QX_getSubTracks, mDocument, sequence))
                all.push_back(track);
        }
        for (int const player : DocumentList(_QX_getDocumentPlayers, mDocument)) {
            all.push_back(player);
            for (int const sub : ListOf(_QX_getSubPlayers, mDocument, player))
                all.push_back(sub);
        }
        std::sort(all.begin(), all.end());
        return all;
    }

    SoundFixtures::TempFolder mFolder;
    int mDocument = 0;
    int mSequence = 0;
    int mMulti = 0;
};

// Each case is undone before the next begins, so the rows do not depend on one another and can be
// reordered or extended freely.
TEST_F(CStyleCreate, EachCallMakesTheWholeObjectItNamesInOneStep)
{
    std::string const sound = mFolder.File("tone.wav");
    // Where a player sits.
    enum class In { Document, Sequence, Multi };
    struct Case {
        char const* what;
        Door create;
        In in;
        char const* name;
        unsigned int number;
        char const* type;
        // The expected name, which can differ from the one passed: an empty name with tone.wav
        // gives "tone". An empty string here means the name is not checked.
        std::string madeName;
        // For players: their situation and subs; for sequences: tracks and
        // attached players.
        int situation;
        // The counts cover direct children only, and a row's type decides which are read: subs for
        // players, tracks and attached players for sequences, none for a track.
        size_t subs;
        size_t tracks;
        size_t players;
    };
    // The four closing numbers are situation, subs, tracks and players. "Grains" is attached with
    // number 2, so it must report situation 3 and two subs, while its last two zeros go unread.
    // "One" passes 1 as its track flag and must hold one track and one attached player.
    Case const cases[] = {
        {"createPlayer, three subs", kCreatePlayer, In::Document, "Lead", 3, "player", "Lead", 3, 3, 0, 0},
        {"createAndAttachPlayer, single", kCreateAndAttachPlayer, In::Sequence, "Main", 0, "player", "Main", 1, 0, 0,
         0},
        {"createAndAttachPlayer, two subs", kCreateAndAttachPlayer, In::Sequence, "Grains", 2, "player", "Grains", 3, 2,
         0, 0},
        {"createAndAddSubPlayer", kCreateAndAddSubPlayer, In::Multi, nullptr, 0, "player", "", 2, 0, 0, 0},
        {"createSequence, empty", kCreateSequence, In::Document, "Empty", 0, "sequence", "Empty", 0, 0, 0, 0},
        {"createSequence, with a track", kCreateSequence, In::Document, "One", 1, "sequence", "One", 0, 0, 1, 1},
        {"createSequenceWithSound, named", kCreateSequenceWithSound, In::Document, "Take", 0, "sequence", "Take", 0, 0,
         1, 1},
        {"createSequenceWithSound, named after its sound", kCreateSequenceWithSound, In::Document, "", 0, "sequence",
         "tone", 0, 0, 1, 1},
        {"createAndAddSubTrack", kCreateAndAddSubTrack, In::Sequence, "Second", 0, "track", "Second", 0, 0, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> const before = Everything();
        // Calls that create in the document itself ignore the parent, so 0 stands in for it.
        int const parent = c.in == In::Sequence ? mSequence : (c.in == In::Multi ? mMulti : 0);
        // Neither a valid ID nor the 0 of a refusal, so a call that never writes its result is
        // caught by the next checks.
        int made = -7;
        ASSERT_EQ(c.create({mDocument, parent, c.name, c.number, sound.c_str()}, &made), 0);
        ASSERT_GT(made, 0);
        EXPECT_FALSE(Contains(before, made));
        EXPECT_TRUE(IsA(mDocument, made, c.type));
        if (!c.madeName.empty()) {
            EXPECT_EQ(NameOf(mDocument, made), c.madeName);
        }
        std::string const type = c.type;
        if (type == "player") {
            PlayerFacts const facts = PlayerFactsOf(mDocument, made);
            EXPECT_EQ(facts.situation, c.situation);
            // At most one of the two owners is set: an attached player names its sequence, a sub
            // names its multi-player, and a player in the document answers 0 for both.
            EXPECT_EQ(facts.sequence, c.in == In::Sequence ? mSequence : 0);
            EXPECT_EQ(facts.parent, c.in == In::Multi ? mMulti : 0);
            EXPECT_EQ(facts.subs, c.subs);
            if (c.in == In::Sequence)
                EXPECT_TRUE(Contains(ListOf(_QX_getAttachedPlayers, mDocument, mSequence), made));
            else if (c.in == In::Multi)
                EXPECT_TRUE(Contains(ListOf(_QX_getSubPlayers, mDocument, mMulti), made));
            else
                EXPECT_TRUE(Contains(DocumentList(_QX_getDocumentPlayers, mDocument), made));
        } else if (type == "sequence") {
            EXPECT_TRUE(Contains(DocumentList(_QX_getDocumentSequences, mDocument), made));
            EXPECT_EQ(ListOf(_QX_getSubTracks, mDocument, made).size(), c.tracks);
            EXPECT_EQ(ListOf(_QX_getAttachedPlayers, mDocument, made).size(), c.players);
        } else {
            int owner = 0;
            EXPECT_EQ(_QX_getParentObject(mDocument, made, &owner), 0);
            EXPECT_EQ(owner, mSequence);
            EXPECT_TRUE(Contains(ListOf(_QX_getSubTracks, mDocument, mSequence), made));
        }
        // One step takes it all away again.
        ASSERT_EQ(_QX_commandOnDocument(mDocument, "undo", nullptr, 0, nullptr, nullptr), 0);
        // Comparing the whole snapshot, not just the made ID, shows that subs, tracks and the
        // sequence's own player went away in the same undo step.
        EXPECT_EQ(Everything(), before);
    }
}

// Refusals are checked from three sides: the status code, the 0 written over the made ID, and an
// unchanged document.
TEST_F(CStyleCreate, ARefusedCallMakesNothingAndPutsNoObject)
{
    std::string const sound = mFolder.File("tone.wav");
    std::string const longName(200, 'n');
    std::string const longPath(2000, 'p');
    char const* const tooLong = longName.c_str();
    // Far from the one document the fixture opens, so it names no open document.
    int const none = mDocument + 1000;
    struct Case {
        char const* what;
        Door create;
        Args args;
        int status;
    };
    // Each row spoils a single argument and keeps the others acceptable, which ties the code to
    // one check: -554 for the document, -550 for a parent of the wrong kind, -561 for the name,
    // -565 for the sub count and -566 for a flag other than 0 or 1. The wrong parents are existing
    // objects, such as mMulti where a sequence is needed.
    Case const cases[] = {
        {"createPlayer, no document", kCreatePlayer, {none, 0, "", 0, nullptr}, -554},
        {"createPlayer, name too long", kCreatePlayer, {mDocument, 0, tooLong, 0, nullptr}, -561},
        {"createPlayer, sub count past the limit", kCreatePlayer, {mDocument, 0, "", 5000, nullptr}, -565},
        {"createAndAttachPlayer, no document", kCreateAndAttachPlayer, {none, mSequence, "", 0, nullptr}, -554},
        {"createAndAttachPlayer, no sequence", kCreateAndAttachPlayer, {mDocument, mMulti, "", 0, nullptr}, -550},
        {"createAndAttachPlayer, name too long",
         kCreateAndAttachPlayer,
         {mDocument, mSequence, tooLong, 0, nullptr},
         -561},
        {"createAndAttachPlayer, sub count past the limit",
         kCreateAndAttachPlayer,
         {mDocument, mSequence, "", 5000, nullptr},
         -565},
        {"createAndAddSubPlayer, no multi-player",
         kCreateAndAddSubPlayer,
         {mDocument, mSequence, "", 0, nullptr},
         -550},
        {"createSequence, no document", kCreateSequence, {none, 0, "", 1, nullptr}, -554},
        {"createSequence, name too long", kCreateSequence, {mDocument, 0, tooLong, 1, nullptr}, -561},
        {"createSequence, no boolean", kCreateSequence, {mDocument, 0, "", 2, nullptr}, -566},
        {"createSequenceWithSound, no document", kCreateSequenceWithSound, {none, 0, "", 0, sound.c_str()}, -554},
        {"createSequenceWithSound, name too long",
         kCreateSequenceWithSound,
         {mDocument, 0, tooLong, 0, sound.c_str()},
         -561},
        {"createAndAddSubTrack, no sequence", kCreateAndAddSubTrack, {mDocument, mMulti, "", 0, nullptr}, -550},
        {"createAndAddSubTrack, name too long",
         kCreateAndAddSubTrack,
         {mDocument, mSequence, tooLong, 0, nullptr},
         -561},
    };
    // Taken once for all refusals: since none may change the document, anything left behind by one
    // row also shows in the rows after it.
    std::vector<int> const before = Everything();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        int made = -7;
        EXPECT_EQ(c.create(c.args, &made), c.status);
        EXPECT_EQ(made, 0);
        EXPECT_EQ(Everything(), before);
    }
    // A sound path missing, empty or too long.
    for (char const* path : {static_cast<char const*>(nullptr), "", longPath.c_str()}) {
        int made = -7;
        // Only a nonzero status is required here, so the exact code for a bad path is left open.
        EXPECT_NE(kCreateSequenceWithSound({mDocument, 0, "", 0, path}, &made), 0);
        EXPECT_EQ(made, 0);
        EXPECT_EQ(Everything(), before);
    }
}

}  // namespace

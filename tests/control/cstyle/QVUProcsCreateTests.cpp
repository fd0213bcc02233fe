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

std::vector<int> ListOf(int (*list)(int, int, int**, int*), int document, int node)
{
    int* ids = nullptr;
    int count = 0;
    EXPECT_EQ(list(document, node, &ids, &count), 0);
    return std::vector<int>(ids, ids + count);
}

std::vector<int> DocumentList(int (*list)(int, int**, int*), int document)
{
    int* ids = nullptr;
    int count = 0;
    EXPECT_EQ(list(document, &ids, &count), 0);
    return std::vector<int>(ids, ids + count);
}

bool Contains(std::vector<int> const& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

std::string NameOf(int document, int node)
{
    char const* text = nullptr;
    EXPECT_EQ(_QX_getObjectParamString(document, node, "name", &text), 0);
    return text != nullptr ? text : "?";
}

bool IsA(int document, int node, char const* type)
{
    int is = 0;
    EXPECT_EQ(_QX_castObject(document, node, type, &is), 0);
    return is != 0;
}

// Where a player sits and what it holds, as the interface tells it.
struct PlayerFacts {
    int sequence = -1;
    int parent = -1;
    int situation = -1;
    size_t subs = 0;
};

PlayerFacts PlayerFactsOf(int document, int player)
{
    PlayerFacts facts;
    int index = 0;
    EXPECT_EQ(_QX_getPlayerSituation(document, player, &facts.sequence, &facts.parent, &facts.situation, &index), 0);
    facts.subs = ListOf(_QX_getSubPlayers, document, player).size();
    return facts;
}

class CStyleCreate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(mFolder.File("tone.wav"), SoundFixtures::SoundRecipe()));
        ASSERT_EQ(_QX_newDocument("made", &mDocument), 0);
        ASSERT_EQ(_QX_createSequence(mDocument, "Host", 0, &mSequence), 0);
        ASSERT_EQ(_QX_createPlayer(mDocument, "Group", 1, &mMulti), 0);
    }
    void TearDown() override { EXPECT_EQ(_QX_closeDocument(mDocument), 0); }

    // Every object the document holds, as the list calls give them.
    std::vector<int> Everything() const
    {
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

TEST_F(CStyleCreate, EachCallMakesTheWholeObjectItNamesInOneStep)
{
    std::string const sound = mFolder.File("tone.wav");
    struct Case {
        char const* what;
        int (*create)(int document, int sequence, int multi, char const* sound, int* made);
        char const* type;
        std::string name;
        // For players: where it sits and how many subs it holds; for
        // sequences: tracks and attached players.
        int situation;
        bool inSequence;
        bool inMulti;
        size_t subs;
        size_t tracks;
        size_t players;
    };
    Case const cases[] = {
        {"createPlayer, three subs",
         [](int d, int, int, char const*, int* made) { return _QX_createPlayer(d, "Lead", 3, made); }, "player", "Lead",
         3, false, false, 3, 0, 0},
        {"createAndAttachPlayer, single",
         [](int d, int s, int, char const*, int* made) { return _QX_createAndAttachPlayer(d, s, "Main", 0, made); },
         "player", "Main", 1, true, false, 0, 0, 0},
        {"createAndAttachPlayer, two subs",
         [](int d, int s, int, char const*, int* made) { return _QX_createAndAttachPlayer(d, s, "Grains", 2, made); },
         "player", "Grains", 3, true, false, 2, 0, 0},
        {"createAndAddSubPlayer",
         [](int d, int, int m, char const*, int* made) { return _QX_createAndAddSubPlayer(d, m, made); }, "player", "",
         2, false, true, 0, 0, 0},
        {"createSequence, empty",
         [](int d, int, int, char const*, int* made) { return _QX_createSequence(d, "Empty", 0, made); }, "sequence",
         "Empty", 0, false, false, 0, 0, 0},
        {"createSequence, with a track",
         [](int d, int, int, char const*, int* made) { return _QX_createSequence(d, "One", 1, made); }, "sequence",
         "One", 0, false, false, 0, 1, 1},
        {"createSequenceWithSound, named",
         [](int d, int, int, char const* path, int* made) {
             return _QX_createSequenceWithSound(d, "Take", path, made);
         },
         "sequence", "Take", 0, false, false, 0, 1, 1},
        {"createSequenceWithSound, named after its sound",
         [](int d, int, int, char const* path, int* made) { return _QX_createSequenceWithSound(d, "", path, made); },
         "sequence", "tone", 0, false, false, 0, 1, 1},
        {"createAndAddSubTrack",
         [](int d, int s, int, char const*, int* made) { return _QX_createAndAddSubTrack(d, s, "Second", made); },
         "track", "Second", 0, true, false, 0, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> const before = Everything();
        int made = -7;
        ASSERT_EQ(c.create(mDocument, mSequence, mMulti, sound.c_str(), &made), 0);
        ASSERT_GT(made, 0);
        EXPECT_FALSE(Contains(before, made));
        EXPECT_TRUE(IsA(mDocument, made, c.type));
        if (!c.name.empty())
            EXPECT_EQ(NameOf(mDocument, made), c.name);
        std::string const type = c.type;
        if (type == "player") {
            PlayerFacts const facts = PlayerFactsOf(mDocument, made);
            EXPECT_EQ(facts.situation, c.situation);
            EXPECT_EQ(facts.sequence, c.inSequence ? mSequence : 0);
            EXPECT_EQ(facts.parent, c.inMulti ? mMulti : 0);
            EXPECT_EQ(facts.subs, c.subs);
            if (c.inSequence)
                EXPECT_TRUE(Contains(ListOf(_QX_getAttachedPlayers, mDocument, mSequence), made));
            else if (c.inMulti)
                EXPECT_TRUE(Contains(ListOf(_QX_getSubPlayers, mDocument, mMulti), made));
            else
                EXPECT_TRUE(Contains(DocumentList(_QX_getDocumentPlayers, mDocument), made));
        } else if (type == "sequence") {
            EXPECT_TRUE(Contains(DocumentList(_QX_getDocumentSequences, mDocument), made));
            EXPECT_EQ(ListOf(_QX_getSubTracks, mDocument, made).size(), c.tracks);
            EXPECT_EQ(ListOf(_QX_getAttachedPlayers, mDocument, made).size(), c.players);
        } else {
            int parent = 0;
            EXPECT_EQ(_QX_getParentObject(mDocument, made, &parent), 0);
            EXPECT_EQ(parent, mSequence);
            EXPECT_TRUE(Contains(ListOf(_QX_getSubTracks, mDocument, mSequence), made));
        }
        // One step takes it all away again.
        ASSERT_EQ(_QX_commandOnDocument(mDocument, "undo", nullptr, 0, nullptr, nullptr), 0);
        EXPECT_EQ(Everything(), before);
    }
}

TEST_F(CStyleCreate, ARefusedCallMakesNothingAndPutsNoObject)
{
    std::string const sound = mFolder.File("tone.wav");
    std::string const longName(200, 'n');
    struct Case {
        char const* what;
        int (*create)(int document, int sequence, int multi, char const* name, char const* sound, int* made);
        bool realDocument;
        int status;
    };
    Case const cases[] = {
        {"createPlayer, no document",
         [](int d, int, int, char const*, char const*, int* made) { return _QX_createPlayer(d, "", 0, made); }, false,
         -554},
        {"createPlayer, name too long",
         [](int d, int, int, char const* n, char const*, int* made) { return _QX_createPlayer(d, n, 0, made); }, true,
         -561},
        {"createPlayer, sub count past the limit",
         [](int d, int, int, char const*, char const*, int* made) { return _QX_createPlayer(d, "", 5000, made); }, true,
         -565},
        {"createAndAttachPlayer, no sequence",
         [](int d, int, int m, char const*, char const*, int* made) {
             return _QX_createAndAttachPlayer(d, m, "", 0, made);
         },
         true, -550},
        {"createAndAttachPlayer, name too long",
         [](int d, int s, int, char const* n, char const*, int* made) {
             return _QX_createAndAttachPlayer(d, s, n, 0, made);
         },
         true, -561},
        {"createAndAttachPlayer, sub count past the limit",
         [](int d, int s, int, char const*, char const*, int* made) {
             return _QX_createAndAttachPlayer(d, s, "", 5000, made);
         },
         true, -565},
        {"createAndAddSubPlayer, no multi-player",
         [](int d, int s, int, char const*, char const*, int* made) { return _QX_createAndAddSubPlayer(d, s, made); },
         true, -550},
        {"createSequence, no document",
         [](int d, int, int, char const*, char const*, int* made) { return _QX_createSequence(d, "", 1, made); }, false,
         -554},
        {"createSequence, name too long",
         [](int d, int, int, char const* n, char const*, int* made) { return _QX_createSequence(d, n, 1, made); }, true,
         -561},
        {"createSequence, no boolean",
         [](int d, int, int, char const*, char const*, int* made) { return _QX_createSequence(d, "", 2, made); }, true,
         -566},
        {"createSequenceWithSound, name too long",
         [](int d, int, int, char const* n, char const* p, int* made) {
             return _QX_createSequenceWithSound(d, n, p, made);
         },
         true, -561},
        {"createAndAddSubTrack, no sequence",
         [](int d, int, int m, char const*, char const*, int* made) {
             return _QX_createAndAddSubTrack(d, m, "", made);
         },
         true, -550},
        {"createAndAddSubTrack, name too long",
         [](int d, int s, int, char const* n, char const*, int* made) {
             return _QX_createAndAddSubTrack(d, s, n, made);
         },
         true, -561},
    };
    std::vector<int> const before = Everything();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        int made = -7;
        int const document = c.realDocument ? mDocument : mDocument + 1000;
        EXPECT_EQ(c.create(document, mSequence, mMulti, longName.c_str(), sound.c_str(), &made), c.status);
        EXPECT_EQ(made, 0);
        EXPECT_EQ(Everything(), before);
    }
    // A refused path: none, and none too long.
    std::string const longPath(2000, 'p');
    for (char const* path : {static_cast<char const*>(nullptr), "", longPath.c_str()}) {
        int made = -7;
        EXPECT_NE(_QX_createSequenceWithSound(mDocument, "", path, &made), 0);
        EXPECT_EQ(made, 0);
        EXPECT_EQ(Everything(), before);
    }
}

}  // namespace

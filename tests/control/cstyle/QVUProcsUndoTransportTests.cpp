// The transport is a value set outside commands: an undo or a redo never
// starts or stops playback. A playing player deleted and brought back by
// undo, or added, removed by undo while playing and brought back by redo,
// comes back stopped, with the other values it went with; players the step
// leaves in place go on playing.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace transport {

double Param(int document, int node, char const* key)
{
    double value = -1.0;
    EXPECT_EQ(_QX_getObjectParameter(document, node, "playable", key, 0, &value, nullptr, nullptr), 0) << key;
    return value;
}

void SetParam(int document, int node, char const* key, double value)
{
    ASSERT_EQ(_QX_setObjectParameter(document, node, "playable", key, 0, value, 0.0), 0) << key;
}

int Command(int document, char const* word, std::vector<int> const& objects = {})
{
    return _QX_commandOnDocument(document, word, objects.empty() ? nullptr : objects.data(),
                                 static_cast<int>(objects.size()), nullptr, nullptr);
}

bool Exists(int document, int node)
{
    int exists = 0;
    EXPECT_EQ(_QX_existsObject(document, node, &exists), 0);
    return exists != 0;
}

class UndoTransport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SoundFixtures::SoundRecipe recipe;
        recipe.frames = 44100;
        recipe.signal = SoundFixtures::Signal::Sine;
        mSound = mFolder.File("tone.wav");
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(mSound, recipe));
        ASSERT_EQ(_QX_newDocument("transport", &mDocument), 0);
        ASSERT_EQ(_QX_createSequenceWithSound(mDocument, "", mSound.c_str(), &mSequence), 0);
    }
    void TearDown() override { EXPECT_EQ(_QX_closeDocument(mDocument), 0); }

    SoundFixtures::TempFolder mFolder;
    std::string mSound;
    int mDocument = 0;
    int mSequence = 0;
};

TEST_F(UndoTransport, APlayingPlayerDeletedThenUndoneComesBackStopped)
{
    for (unsigned int subs : {0u, 2u}) {
        SCOPED_TRACE(subs == 0 ? "single player" : "multi-player");
        int player = 0;
        int other = 0;
        ASSERT_EQ(_QX_createAndAttachPlayer(mDocument, mSequence, "Lead", subs, &player), 0);
        ASSERT_EQ(_QX_createAndAttachPlayer(mDocument, mSequence, "Other", 0, &other), 0);
        SetParam(mDocument, player, "volume", -9.0);
        SetParam(mDocument, player, "play", 1.0);
        SetParam(mDocument, other, "play", 1.0);
        ASSERT_EQ(Param(mDocument, player, "play"), 1.0);

        ASSERT_EQ(Command(mDocument, "delete", {mDocument, player}), 0);
        ASSERT_FALSE(Exists(mDocument, player));
        ASSERT_EQ(Command(mDocument, "undo"), 0);
        ASSERT_TRUE(Exists(mDocument, player));
        EXPECT_EQ(Param(mDocument, player, "play"), 0.0) << "the undo started the player";
        EXPECT_EQ(Param(mDocument, player, "volume"), -9.0);
        EXPECT_EQ(Param(mDocument, other, "play"), 1.0) << "the undo stopped a player it left in place";

        // Started again, deleted again by redo, and back by undo.
        SetParam(mDocument, player, "play", 1.0);
        ASSERT_EQ(Command(mDocument, "redo"), 0);
        ASSERT_FALSE(Exists(mDocument, player));
        ASSERT_EQ(Command(mDocument, "undo"), 0);
        EXPECT_EQ(Param(mDocument, player, "play"), 0.0) << "the second undo started the player";
        SetParam(mDocument, other, "play", 0.0);
    }
}

TEST_F(UndoTransport, ARedoneAddPlayerComesBackStopped)
{
    int player = 0;
    ASSERT_EQ(_QX_createAndAttachPlayer(mDocument, mSequence, "Added", 1, &player), 0);
    SetParam(mDocument, player, "play", 1.0);
    SetParam(mDocument, player, "speed", 0.5);
    ASSERT_EQ(Command(mDocument, "undo"), 0);
    ASSERT_FALSE(Exists(mDocument, player));
    ASSERT_EQ(Command(mDocument, "redo"), 0);
    ASSERT_TRUE(Exists(mDocument, player));
    EXPECT_EQ(Param(mDocument, player, "play"), 0.0) << "the redo started the player";
    EXPECT_EQ(Param(mDocument, player, "speed"), 0.5);
}

// A revision undone and redone (a rename) neither starts nor stops its
// object.
TEST_F(UndoTransport, UndoingARenameLeavesThePlayerPlayingOrStopped)
{
    int player = 0;
    ASSERT_EQ(_QX_createAndAttachPlayer(mDocument, mSequence, "Lead", 0, &player), 0);
    for (double play : {1.0, 0.0}) {
        SetParam(mDocument, player, "play", 1.0 - play);
        ASSERT_EQ(_QX_setObjectParamString(mDocument, player, "name", play == 1.0 ? "A" : "B"), 0);
        SetParam(mDocument, player, "play", play);
        ASSERT_EQ(Command(mDocument, "undo"), 0);
        EXPECT_EQ(Param(mDocument, player, "play"), play);
        SetParam(mDocument, player, "play", 1.0 - play);
        ASSERT_EQ(Command(mDocument, "redo"), 0);
        EXPECT_EQ(Param(mDocument, player, "play"), 1.0 - play);
    }
}

}  // namespace transport
}  // namespace

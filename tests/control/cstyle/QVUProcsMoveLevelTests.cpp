// A player moved while it plays is heard once: the blocks a host pulls
// through the C-style interface stay at the steady level through a move to
// another sequence (by the interface, a script or the document view's
// drop), a move back, an undo, a redo, a group and its undo, and several
// moves with no block between them. The player hands its sound from
// the old place to the new one; its time moves on by one block a block.
//
// Every sequence reads the same constant sound, so that the old and the new
// place sound alike and any doubling, gap or fade shows as a distance from
// the level.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/ConstantSoundPull.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/scripts/QVJavaScriptEngine.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/environment/QVStandardFolders.h"
#include "engine/objects/QVObjectPlayable.h"
#include "tests/audio/plugins/ScaleEffect.h"
#include "tests/support/SoundFixtures.h"
#include "tree/AKTree.h"
#include "tree/nodes/AKNode.h"
#include "tree/selection/AKTreeActionParam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr unsigned int kMoveBlocksBefore = 8;
constexpr unsigned int kMoveBlocksAfter = 8;

class MoveStage
{
public:
    MoveStage()
    {
        mSound = mFolder.File("constant.wav");
        EXPECT_TRUE(SoundFixtures::WriteConstantSound(mSound, constantsound::kLevel, constantsound::kSoundSeconds,
                                                      constantsound::kRate));
        EXPECT_EQ(_QX_newDocument("moves", &document), 0);
        first = Sequence("first");
        second = Sequence("second");
        third = Sequence("third");
        // A sequence of the sound at half its level.
        std::string const quietSound = mFolder.File("quiet.wav");
        EXPECT_TRUE(SoundFixtures::WriteConstantSound(quietSound, constantsound::kLevel / 2,
                                                      constantsound::kSoundSeconds, constantsound::kRate));
        EXPECT_EQ(_QX_createSequenceWithSound(document, "quiet", quietSound.c_str(), &quiet), 0);
        player = FirstPlayer(first);
        EXPECT_NE(player, 0);
        // A stopped single player beside the playing one.
        EXPECT_EQ(_QX_createAndAttachPlayer(document, first, "still", 0, &still), 0);
        // A multi-player of one sub, its window over most of the sound.
        EXPECT_EQ(_QX_createAndAttachPlayer(document, first, "multi", 1, &multi), 0);
        Set(multi, "span", 3.0);
        EXPECT_EQ(_QX_audioPrepareResources(document, 2, constantsound::kBlock, constantsound::kRate), 0);
    }
    ~MoveStage()
    {
        EXPECT_EQ(_QX_audioReleaseResources(document), 0);
        EXPECT_EQ(_QX_closeDocument(document), 0);
    }

    // The sequence's first player, 0 when it has none.
    int FirstPlayer(int sequence) const
    {
        int* ids = nullptr;
        int count = 0;
        EXPECT_EQ(_QX_getAttachedPlayers(document, sequence, &ids, &count), 0);
        return ids != nullptr && count > 0 ? ids[0] : 0;
    }

    void Set(int node, char const* key, double value) const
    {
        EXPECT_EQ(_QX_setObjectParameter(document, node, "playable", key, 0, value, 0.0), 0) << key;
    }
    double Get(int node, char const* key) const
    {
        double value = 0.0;
        EXPECT_EQ(_QX_getObjectParameter(document, node, "playable", key, 0, &value, nullptr, nullptr), 0) << key;
        return value;
    }

    // The first channel of `blocks` blocks, appended to `samples`.
    void Pull(unsigned int blocks, std::vector<double>* samples) const
    {
        std::vector<double> left(constantsound::kBlock);
        std::vector<double> right(constantsound::kBlock);
        double* channels[2] = {left.data(), right.data()};
        for (unsigned int b = 0; b < blocks; ++b) {
            EXPECT_EQ(_QX_audioCopyNextBuffer64(document, channels, nullptr, 2, 0), 0);
            samples->insert(samples->end(), left.begin(), left.end());
        }
    }

    void Attach(int sequence) const { Attach(player, sequence); }
    void Attach(int playable, int sequence) const
    {
        EXPECT_EQ(_QX_attachPlayer(document, playable, document, sequence), 0);
    }
    // Dropped onto the sequence's slate, as the document view asks it.
    void Drop(int sequence) const
    {
        QVDocument* const found = QVDocumentMgr::sShared.GetDocumentByID(static_cast<QVDocumentID>(document));
        ASSERT_NE(found, nullptr);
        AKNode const* const dragged = found->GetTree()->GetNode(player);
        AKNode const* const target = found->GetTree()->GetNode(sequence);
        ASSERT_TRUE(dragged != nullptr && target != nullptr);
        QVGandlerParam param(found);
        param.GetTreeActionParam().WithTreeObject(dragged->GetObject());
        param.GetTreeActionParam().WithTargetObject(target->GetObject(), kAKLinkModeLastChildren);
        param.WithOptionAsBool("CopyMode", false);
        EXPECT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_SmartAssociateObjects, param, QVGandlerDoor::kGivenNoDialogs),
                  0);
        EXPECT_EQ(PlayerSequence(), sequence);
    }
    // A script's attach, run with an empty prelude from a folder of its own.
    void ScriptAttach(int sequence) const
    {
        Script("_QS_attachPlayer", sequence);
        EXPECT_EQ(PlayerSequence(), sequence);
    }
    // A script's call of that function on the player and another object.
    void Script(char const* function, int other) const
    {
        RunScript(std::string(function) + "(" + std::to_string(document) + ", " + std::to_string(player) + ", " +
                  std::to_string(document) + ", " + std::to_string(other) + ");");
    }
    // A script run with an empty prelude from a folder of its own.
    void RunScript(std::string const& text) const
    {
        SoundFixtures::TempFolder folder;
        std::ofstream(folder.File(QVJavaScriptEngine::kPreludeFileName)) << "";
        AKFilePath const kept = QVStandardFolders::GetStandardPath(kQVStandardFolderScripts);
        QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, AKFilePath(folder.Path().c_str()));
        EXPECT_EQ(QVJavaScriptEngine::sShared.ExecuteFromString(AKString(text.c_str()), AKString("Move")), 0);
        QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, kept);
    }
    // The sequence's last player, 0 when it has none.
    int LastPlayer(int sequence) const
    {
        int* ids = nullptr;
        int count = 0;
        EXPECT_EQ(_QX_getAttachedPlayers(document, sequence, &ids, &count), 0);
        return ids != nullptr && count > 0 ? ids[count - 1] : 0;
    }
    // The sequence the player is attached to.
    int PlayerSequence() const
    {
        int sequence = 0;
        EXPECT_EQ(_QX_getPlayerSituation(document, player, &sequence, nullptr, nullptr, nullptr), 0);
        return sequence;
    }

    void History(char const* word) const
    {
        EXPECT_EQ(_QX_commandOnDocument(document, word, nullptr, 0, nullptr, nullptr), 0) << word;
    }

    int document = 0;
    int first = 0;
    int second = 0;
    int third = 0;
    int quiet = 0;
    int player = 0;
    int still = 0;
    int multi = 0;

private:
    int Sequence(char const* name)
    {
        int sequence = 0;
        EXPECT_EQ(_QX_createSequenceWithSound(document, name, mSound.c_str(), &sequence), 0);
        return sequence;
    }

    SoundFixtures::TempFolder mFolder;
    std::string mSound;
};

struct MoveCase {
    char const* name;
    std::function<void(MoveStage const&)> edit;
    // Whether the player plays on as it did after the edits (at the steady
    // level, its time running on); otherwise it goes on in a place that
    // plays it otherwise, never louder.
    bool playsOn;
    // The multi-player plays, not the single player.
    bool multi = false;
};

// Every door that changes a player's place while it plays ends in the same
// records: a dying one at the old place, records that die unheard for the
// places it passed through between two blocks, a born one at the new place.
TEST(QVUProcsMoveLevel, AMovedPlayerSoundsOnceAtTheSteadyLevel)
{
    MoveCase const cases[] = {
        {"move to another sequence", [](MoveStage const& s) { s.Attach(s.second); }, true},
        {"drop onto another sequence", [](MoveStage const& s) { s.Drop(s.second); }, true},
        {"script's move to another sequence", [](MoveStage const& s) { s.ScriptAttach(s.second); }, true},
        {"drop, then move back",
         [](MoveStage const& s) {
             s.Drop(s.second);
             s.Attach(s.first);
         },
         true},
        {"move and move back",
         [](MoveStage const& s) {
             s.Attach(s.second);
             s.Attach(s.first);
         },
         true},
        {"move and undo",
         [](MoveStage const& s) {
             s.Attach(s.second);
             s.History("undo");
         },
         true},
        {"move, undo and redo",
         [](MoveStage const& s) {
             s.Attach(s.second);
             s.History("undo");
             s.History("redo");
         },
         true},
        {"several moves",
         [](MoveStage const& s) {
             s.Attach(s.second);
             s.Attach(s.third);
             s.Attach(s.second);
         },
         true},
        {"group with a stopped player and undo",
         [](MoveStage const& s) {
             EXPECT_EQ(_QX_groupWithPlayer(s.document, s.player, s.document, s.still), 0);
             s.History("undo");
         },
         true},
        // The new multi-player stands still at the sequence's time, 0, with
        // the least span: the player loops in a window half before the
        // tracks, where nothing sounds (see the next test).
        {"group with a stopped player",
         [](MoveStage const& s) { EXPECT_EQ(_QX_groupWithPlayer(s.document, s.player, s.document, s.still), 0); },
         false},
        {"multi-player moved to another sequence", [](MoveStage const& s) { s.Attach(s.multi, s.second); }, true, true},
        {"multi-player moved and moved back",
         [](MoveStage const& s) {
             s.Attach(s.multi, s.second);
             s.Attach(s.multi, s.first);
         },
         true, true},
    };
    double const blockSeconds = constantsound::kBlock / constantsound::kRate;
    for (MoveCase const& c : cases) {
        SCOPED_TRACE(c.name);
        MoveStage const stage;
        int const playing = c.multi ? stage.multi : stage.player;
        stage.Set(playing, "time", 1.0);
        stage.Set(playing, "play", 1.0);
        std::vector<double> samples;
        stage.Pull(kMoveBlocksBefore, &samples);
        double const timeBefore = stage.Get(playing, "time");
        c.edit(stage);
        stage.Pull(kMoveBlocksAfter, &samples);

        size_t const from = static_cast<size_t>(constantsound::kBornFade * constantsound::kRate);
        size_t loudest = from;
        size_t farthest = from;
        for (size_t f = from; f < samples.size(); ++f) {
            loudest = samples[f] > samples[loudest] ? f : loudest;
            farthest =
                std::fabs(samples[f] - constantsound::kLevel) > std::fabs(samples[farthest] - constantsound::kLevel)
                    ? f
                    : farthest;
        }
        EXPECT_LE(samples[loudest], constantsound::kLevel + constantsound::kTolerance)
            << "above the steady level at block " << loudest / constantsound::kBlock << ", frame "
            << loudest % constantsound::kBlock;
        if (c.playsOn) {
            EXPECT_NEAR(samples[farthest], constantsound::kLevel, constantsound::kTolerance)
                << "off the steady level at block " << farthest / constantsound::kBlock << ", frame "
                << farthest % constantsound::kBlock;
            double const speed = stage.Get(playing, "speed");
            EXPECT_NEAR(stage.Get(playing, "time") - timeBefore, speed * kMoveBlocksAfter * blockSeconds, 1e-9);
        }
    }
}

// Grouped with a stopped player, a playing one becomes the sub of a new
// multi-player that stands still (speed 0) over the sequence's time
// selection, the window in which it then loops, by the interface's group
// and a script's. Over the sound it plays on at its level; without a
// selection the window is the least span around the sequence's time, which
// at 0 lies half before the tracks, where nothing sounds: the level heard
// there is that window's, not a loss of the mix.
TEST(QVUProcsMoveLevel, AGroupedPlayerLoopsAtItsLevelInTheWindowItJoins)
{
    struct Door {
        char const* name;
        std::function<void(MoveStage const&)> group;
    };
    Door const doors[] = {
        {"C-style group",
         [](MoveStage const& s) { EXPECT_EQ(_QX_groupWithPlayer(s.document, s.player, s.document, s.still), 0); }},
        {"script's group", [](MoveStage const& s) { s.Script("_QS_groupWithPlayer", s.still); }},
    };
    struct Window {
        double time;
        double span;  // the sequence's; 0: no time selection
        bool overTheSound;
    };
    Window const windows[] = {{2.0, 1.0, true}, {2.0, 0.0, true}, {0.0, 0.0, false}};
    for (Door const& door : doors) {
        for (Window const& window : windows) {
            SCOPED_TRACE(testing::Message()
                         << door.name << ", sequence at " << window.time << " s, span " << window.span);
            MoveStage const stage;
            stage.Set(stage.first, "time", window.time);
            stage.Set(stage.first, "span", window.span);
            stage.Set(stage.player, "time", 1.0);
            stage.Set(stage.player, "play", 1.0);
            std::vector<double> samples;
            stage.Pull(kMoveBlocksBefore, &samples);
            door.group(stage);
            int multi = 0;
            ASSERT_EQ(_QX_getPlayerSituation(stage.document, stage.player, nullptr, &multi, nullptr, nullptr), 0);
            ASSERT_NE(multi, stage.first) << "the player is no sub";
            EXPECT_EQ(stage.Get(multi, "speed"), 0.0);
            EXPECT_EQ(stage.Get(multi, "time"), window.time);
            EXPECT_EQ(stage.Get(multi, "span"), std::max(window.span, 0.001));
            stage.Pull(4 * kMoveBlocksAfter, &samples);

            double lowest = 1.0;
            double highest = 0.0;
            for (size_t f = static_cast<size_t>(constantsound::kBornFade * constantsound::kRate); f < samples.size();
                 ++f) {
                lowest = std::min(lowest, samples[f]);
                highest = std::max(highest, samples[f]);
            }
            EXPECT_LE(highest, constantsound::kLevel + constantsound::kTolerance);
            if (window.overTheSound)
                EXPECT_GE(lowest, constantsound::kLevel - constantsound::kTolerance);
            else
                EXPECT_LT(lowest, constantsound::kLevel / 2) << "the window before the tracks sounds";
            EXPECT_EQ(stage.Get(stage.player, "play"), 1.0) << "the sub stopped";
        }
    }
}

// A new multi-player of three subs, made by the interface or a script,
// stands still (speed 0) at time 0 with a span of 1 s, as new multi-players
// are made; played, its subs loop in its window for good: the half of it
// after 0 sounds, the half before the tracks is silent, and they sound
// again each time round.
TEST(QVUProcsMoveLevel, ANewMultiPlayersSubsLoopInItsWindow)
{
    struct Door {
        char const* name;
        std::function<int(MoveStage const&)> make;
    };
    Door const doors[] = {
        {"C-style interface",
         [](MoveStage const& s) {
             int made = 0;
             EXPECT_EQ(_QX_createAndAttachPlayer(s.document, s.first, "M", 3, &made), 0);
             return made;
         }},
        {"script",
         [](MoveStage const& s) {
             s.RunScript("_QS_createAndAttachPlayer(" + std::to_string(s.document) + ", " + std::to_string(s.first) +
                         ", 3);");
             return s.LastPlayer(s.first);
         }},
    };
    double const blockSeconds = constantsound::kBlock / constantsound::kRate;
    for (Door const& door : doors) {
        SCOPED_TRACE(door.name);
        MoveStage const stage;
        int const made = door.make(stage);
        ASSERT_NE(made, 0);
        ASSERT_NE(made, stage.multi);
        EXPECT_EQ(stage.Get(made, "speed"), 0.0);
        EXPECT_EQ(stage.Get(made, "time"), 0.0);
        EXPECT_EQ(stage.Get(made, "span"), 1.0);
        stage.Set(made, "play", 1.0);
        std::vector<double> samples;
        // Three and a half times round the window.
        stage.Pull(static_cast<unsigned int>(std::ceil(3.5 / blockSeconds)), &samples);
        EXPECT_EQ(stage.Get(made, "time"), 0.0) << "the window moved";
        EXPECT_EQ(stage.Get(made, "play"), 1.0);
        // The middle of each half window: the three subs together, or nothing.
        for (double at = 0.25; at < 3.5; at += 0.5) {
            bool const sounding = std::fmod(at, 1.0) < 0.5;
            double const heard = samples[static_cast<size_t>(at * constantsound::kRate)];
            EXPECT_NEAR(heard, sounding ? 3 * constantsound::kLevel : 0.0, constantsound::kTolerance)
                << "at " << at << " s";
        }
    }
}

// Moved to a sequence of another sound, the player goes from the old
// sound to the new one through the overlap's cross-fade: never louder than
// the louder of them, never quieter than the quieter, then at the new level.
TEST(QVUProcsMoveLevel, AMoveToAnotherSoundCrossFadesBetweenTheLevels)
{
    MoveStage const stage;
    stage.Set(stage.player, "time", 1.0);
    stage.Set(stage.player, "play", 1.0);
    std::vector<double> samples;
    stage.Pull(kMoveBlocksBefore, &samples);
    stage.Attach(stage.quiet);
    stage.Pull(kMoveBlocksAfter, &samples);

    size_t const moved = kMoveBlocksBefore * constantsound::kBlock;
    double highest = 0.0;
    double lowest = 1.0;
    for (size_t f = moved; f < samples.size(); ++f) {
        highest = std::max(highest, samples[f]);
        lowest = std::min(lowest, samples[f]);
    }
    EXPECT_LE(highest, constantsound::kLevel + constantsound::kTolerance);
    EXPECT_GE(lowest, constantsound::kLevel / 2 - constantsound::kTolerance);
    // At the new level from the block after the move on.
    for (size_t f = moved + constantsound::kBlock; f < samples.size(); ++f)
        ASSERT_NEAR(samples[f], constantsound::kLevel / 2, constantsound::kTolerance) << "at frame " << f;
    // The move block starts from the old level and goes down, never back up.
    EXPECT_NEAR(samples[moved], constantsound::kLevel, 1e-3);
    for (size_t f = moved + 1; f < moved + constantsound::kBlock; ++f)
        ASSERT_LE(samples[f], samples[f - 1] + constantsound::kTolerance) << "at frame " << f;
}

// Moved from a louder sequence reading a quieter sound to a quieter
// sequence reading a louder one, the player goes from the old level to the
// new one without passing outside them, by every door: the cross-fade from
// the old place's stream to the new place's goes between the two levels
// (the ramp of the gain over it played the louder sound at the old gain for
// a few milliseconds, above both).
TEST(QVUProcsMoveLevel, AMoveBetweenLevelsOfSequencesStaysBetweenThem)
{
    struct Door {
        char const* name;
        std::function<void(MoveStage const&)> before;
        std::function<void(MoveStage const&)> edit;
    };
    auto const none = [](MoveStage const&) {};
    Door const doors[] = {
        {"C-style attach", none, [](MoveStage const& s) { s.Attach(s.second); }},
        {"drop onto the sequence", none, [](MoveStage const& s) { s.Drop(s.second); }},
        {"script's attach", none, [](MoveStage const& s) { s.ScriptAttach(s.second); }},
        {"redo of the attach",
         [](MoveStage const& s) {
             s.Attach(s.second);
             s.History("undo");
         },
         [](MoveStage const& s) { s.History("redo"); }},
    };
    // "quiet" reads the sound at half the level at full volume; "second"
    // reads it whole at -20 dB.
    double const from = constantsound::kLevel / 2;
    double const to = constantsound::kLevel * std::pow(10.0, -20.0 / 20.0);
    for (Door const& door : doors) {
        SCOPED_TRACE(door.name);
        MoveStage const stage;
        stage.Set(stage.second, "volume", -20.0);
        stage.Attach(stage.quiet);
        stage.Set(stage.player, "time", 1.0);
        stage.Set(stage.player, "play", 1.0);
        std::vector<double> samples;
        stage.Pull(kMoveBlocksBefore, &samples);
        door.before(stage);
        stage.Pull(kMoveBlocksBefore, &samples);
        ASSERT_NEAR(samples.back(), from, constantsound::kTolerance);
        size_t const moved = samples.size();
        door.edit(stage);
        ASSERT_EQ(stage.PlayerSequence(), stage.second);
        stage.Pull(kMoveBlocksAfter, &samples);

        auto const outside =
            std::find_if(samples.begin() + static_cast<std::ptrdiff_t>(moved), samples.end(), [&](double sample) {
                return sample > from + constantsound::kTolerance || sample < to - constantsound::kTolerance;
            });
        EXPECT_EQ(outside, samples.end())
            << *outside << " outside the levels at frame "
            << outside - samples.begin() - static_cast<std::ptrdiff_t>(moved) << " of the move";
        EXPECT_NEAR(samples[moved], from, 1e-3);
        EXPECT_NEAR(samples.back(), to, constantsound::kTolerance);
        size_t up = moved + 1;
        while (up < moved + constantsound::kBlock && samples[up] <= samples[up - 1] + constantsound::kTolerance)
            ++up;
        EXPECT_EQ(up, moved + constantsound::kBlock) << "back up at frame " << up - moved;
    }
}

// A sequence that carries a plug-in mixes its own gains: its players give
// it their blocks at their own gain and it applies its gain, then its
// plug-in. A player moved there from a sequence without one, or back, goes
// from the old chain's level to the new one's over the move's block, with
// no step: the blocks a host pulls pass from the one level to the other
// within the fade's slope, always the same way.
TEST(QVUProcsMoveLevel, AMoveBetweenChainsOfTheirOwnGainsCrossFadesOverTheMoveBlock)
{
    ASSERT_FALSE(QVPluginMgr::sShared.IsInitialized());
    QVPluginMgr::sShared.SetQVLibExtendedFunctions(new ScaleEffectHost());
    QVPluginMgr::sShared.InitializeWithCurrentPrefs();
    struct OwnGainCase {
        char const* name;
        std::function<void(MoveStage const&)> before;
        std::function<void(MoveStage const&)> edit;
        // The level the player ends at: in the second sequence (a tenth) or in the first.
        bool endsInSecond;
        // The multi-player plays, not the single player.
        bool multi = false;
    };
    auto const none = [](MoveStage const&) {};
    OwnGainCase const cases[] = {
        {"move to the sequence", none, [](MoveStage const& s) { s.Attach(s.second); }, true},
        {"drop onto the sequence", none, [](MoveStage const& s) { s.Drop(s.second); }, true},
        {"script's move to the sequence", none, [](MoveStage const& s) { s.ScriptAttach(s.second); }, true},
        {"undo of the move", [](MoveStage const& s) { s.Attach(s.second); },
         [](MoveStage const& s) { s.History("undo"); }, false},
        {"redo of the move",
         [](MoveStage const& s) {
             s.Attach(s.second);
             s.History("undo");
         },
         [](MoveStage const& s) { s.History("redo"); }, true},
        {"multi-player moved to the sequence", none, [](MoveStage const& s) { s.Attach(s.multi, s.second); }, true,
         true},
    };
    for (OwnGainCase const& c : cases) {
        SCOPED_TRACE(c.name);
        {
            MoveStage const stage;
            QVDocument* const found = QVDocumentMgr::sShared.GetDocumentByID(static_cast<QVDocumentID>(stage.document));
            ASSERT_NE(found, nullptr);
            AKNode const* const node = found->GetTree()->GetNode(stage.second);
            ASSERT_NE(node, nullptr);
            // The plug-in is made for the stage's format, as a device would give it.
            ScaleEffectServices const services(2, constantsound::kBlock, constantsound::kRate);
            QVAudioServices const* const kept = &QVAudioServices::Get();
            QVAudioServices::Install(&services);
            bool const attached = static_cast<QVObjectPlayable*>(node->GetObject())->AttachPlugin(kScaleEffectTenthUID);
            QVAudioServices::Install(kept);
            ASSERT_TRUE(attached);
            int const playing = c.multi ? stage.multi : stage.player;
            stage.Set(playing, "time", 1.0);
            stage.Set(playing, "play", 1.0);
            std::vector<double> samples;
            stage.Pull(kMoveBlocksBefore, &samples);
            c.before(stage);
            stage.Pull(kMoveBlocksBefore, &samples);
            size_t const moved = samples.size();
            c.edit(stage);
            int sequence = 0;
            EXPECT_EQ(_QX_getPlayerSituation(stage.document, playing, &sequence, nullptr, nullptr, nullptr), 0);
            EXPECT_EQ(sequence, c.endsInSecond ? stage.second : stage.first);
            stage.Pull(kMoveBlocksAfter, &samples);

            double const from = c.endsInSecond ? constantsound::kLevel : constantsound::kLevel / 10;
            double const to = c.endsInSecond ? constantsound::kLevel / 10 : constantsound::kLevel;
            EXPECT_NEAR(samples[moved - 1], from, constantsound::kTolerance);
            EXPECT_NEAR(samples.back(), to, constantsound::kTolerance);
            // Within the raised cosine's slope over one block, and one way.
            double const slope = 1.6 * std::fabs(to - from) / constantsound::kBlock;
            for (size_t f = moved; f < samples.size(); ++f) {
                double const step = samples[f] - samples[f - 1];
                ASSERT_LE(std::fabs(step), slope) << "at frame " << f - moved << " after the move";
                ASSERT_GE(step * (to - from), -constantsound::kTolerance) << "at frame " << f - moved;
            }
        }
    }
    QVPluginMgr::sShared.Terminate();
}

}  // namespace

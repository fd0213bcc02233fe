// A player taken from one sequence to another is there whole, by every door
// that does it: the C-style interface's attach, a script's, a drop on the
// other sequence's title band, a drop on one of its tracks (which also
// places the player at the drop's time), the undo and redo of that drop,
// and the drop of a copy (Alt held) or of a multi-player. Whole: the
// sequences list it where it went and nowhere else, it reads the sound of
// the sequence it joined (a 330 Hz sine, where it came from a 440 Hz one)
// and its time moves while it plays. The drops run the command the track
// and title panels run, on a document of the C-style interface, whose
// output is pulled block by block as a host does.

#include "control/cstyle/QVUniversalProcs.h"
#include "control/handler/QVGandler.h"
#include "control/scripts/QVJavaScriptEngine.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/environment/QVStandardFolders.h"
#include "foundation/files/AKFilePath.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/SoundFixtures.h"
#include "tree/AKTree.h"
#include "tree/nodes/AKNode.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace movedwhole {

constexpr double kRate = 48000.0;
constexpr unsigned int kBlock = 512;
constexpr double kSoundSeconds = 20.0;
constexpr double kFromHz = 440.0;
constexpr double kToHz = 330.0;
constexpr double kDropTime = 2.0;

// A stereo sine of that frequency at a quarter of full scale.
bool WriteSine(std::string const& path, double hertz)
{
    SF_INFO info = {};
    info.channels = 2;
    info.samplerate = static_cast<int>(kRate);
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* const file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    auto const frames = static_cast<sf_count_t>(kSoundSeconds * kRate);
    std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
    for (sf_count_t f = 0; f < frames; ++f) {
        auto const value = static_cast<float>(0.25 * std::sin(2.0 * M_PI * hertz * static_cast<double>(f) / kRate));
        samples[static_cast<std::size_t>(f) * 2] = value;
        samples[static_cast<std::size_t>(f) * 2 + 1] = value;
    }
    bool const written = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return written;
}

std::vector<int> Attached(int document, int sequence)
{
    int* ids = nullptr;
    int count = 0;
    EXPECT_EQ(_QX_getAttachedPlayers(document, sequence, &ids, &count), 0);
    return ids != nullptr ? std::vector<int>(ids, ids + count) : std::vector<int>();
}

double Parameter(int document, int node, char const* key)
{
    double value = NAN;
    EXPECT_EQ(_QX_getObjectParameter(document, node, "playable", key, 0, &value, nullptr, nullptr), 0);
    return value;
}

int Command(int document, char const* word)
{
    int* ids = nullptr;
    int count = 0;
    return _QX_commandOnDocument(document, word, nullptr, 0, &ids, &count);
}

// What the document's output gives: its level and its frequency, counted
// by the rising zero crossings of the left channel.
struct Heard {
    double rms = 0.0;
    double hertz = 0.0;
};

// Which sequence the moved player is found in: the one it left, the one it
// joined.
enum class Where { From, To };

class PlayerMovedWhole : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(WriteSine(mFolder.File("from.wav"), kFromHz));
        ASSERT_TRUE(WriteSine(mFolder.File("to.wav"), kToHz));
    }

    // "From" over the 440 Hz sine with its player and (unless told
    // otherwise) a multi-player of two subs at 5 s, "To" over the 330 Hz
    // sine with its own player; nothing plays.
    void Open(bool withMulti = true)
    {
        ASSERT_EQ(_QX_newDocument("moved", &mDocument), 0);
        ASSERT_EQ(_QX_createSequenceWithSound(mDocument, "From", mFolder.File("from.wav").c_str(), &mFrom), 0);
        ASSERT_EQ(_QX_createSequenceWithSound(mDocument, "To", mFolder.File("to.wav").c_str(), &mTo), 0);
        std::vector<int> const players = Attached(mDocument, mFrom);
        ASSERT_EQ(players.size(), 1u);
        mPlayer = players[0];
        if (withMulti) {
            ASSERT_EQ(_QX_createAndAttachPlayer(mDocument, mFrom, "Multi", 2, &mMulti), 0);
            // Its subs play a short window around its time: one inside the sounds.
            ASSERT_EQ(_QX_setObjectParameter(mDocument, mMulti, "playable", "time", 0, 5.0, 0.0), 0);
        }
        ASSERT_EQ(_QX_audioPrepareResources(mDocument, 2, kBlock, kRate), 0);
    }

    void Close()
    {
        EXPECT_EQ(_QX_audioReleaseResources(mDocument), 0);
        EXPECT_EQ(_QX_closeDocument(mDocument), 0);
        mDocument = 0;
    }

    QVDocument* Document() const
    {
        return QVDocumentMgr::sShared.GetDocumentByID(static_cast<QVDocumentID>(mDocument));
    }
    AKObject* Object(int node) const
    {
        AKNode* const found = Document()->GetTree()->GetNode(static_cast<AKNodeID>(node));
        return found != nullptr ? found->GetObject() : nullptr;
    }

    // What a track or title panel runs when the player is dropped on the
    // sequence: the association, with the drop's time on a track (a
    // negative time on the title band).
    int Drop(int player, int sequence, bool copy, double time)
    {
        QVGandlerParam param(Document());
        param.GetTreeActionParam().WithTreeObject(Object(player));
        param.GetTreeActionParam().WithTargetObject(Object(sequence), kAKLinkModeLastChildren);
        param.WithOptionAsBool("CopyMode", copy);
        if (time >= 0.0)
            param.WithOptionAsAKTime("TimeAt", time);
        return QVGandler::sShared.DoCmd_SmartAssociateObjects(param);
    }

    // The output over that many blocks after the fades of a start.
    Heard Listen(unsigned int blocks)
    {
        std::vector<double> left(kBlock);
        std::vector<double> right(kBlock);
        double* channels[2] = {left.data(), right.data()};
        std::vector<double> heard;
        for (unsigned int b = 0; b < 8 + blocks; ++b) {
            EXPECT_EQ(_QX_audioCopyNextBuffer64(mDocument, channels, nullptr, 2, 0), 0);
            if (b >= 8)
                heard.insert(heard.end(), left.begin(), left.end());
        }
        Heard out;
        double sum = 0.0;
        unsigned int rises = 0;
        for (std::size_t f = 0; f < heard.size(); ++f) {
            sum += heard[f] * heard[f];
            if (f > 0 && heard[f - 1] < 0.0 && heard[f] >= 0.0)
                ++rises;
        }
        out.rms = std::sqrt(sum / static_cast<double>(heard.size()));
        out.hertz = static_cast<double>(rises) * kRate / static_cast<double>(heard.size());
        return out;
    }

    SoundFixtures::TempFolder mFolder;
    int mDocument = 0;
    int mFrom = 0;
    int mTo = 0;
    int mPlayer = 0;
    int mMulti = 0;
};

// One door: takes the player (single or multi) to "To" and answers the
// player that now plays there (the copy, for a copy).
struct Door {
    char const* name;
    bool multi;
    bool copy;
    std::function<int(PlayerMovedWhole& test, int player)> run;
};

TEST_F(PlayerMovedWhole, EveryDoorTakesThePlayerWholeToTheOtherSequence)
{
    std::vector<Door> const doors = {
        {"C-style attach", false, false,
         [](PlayerMovedWhole& t, int player) {
             EXPECT_EQ(_QX_attachPlayer(t.mDocument, player, t.mDocument, t.mTo), 0);
             return player;
         }},
        {"script attach", false, false,
         [](PlayerMovedWhole& t, int player) {
             std::string const script = "_QS_attachPlayer(" + std::to_string(t.mDocument) + ", " +
                                        std::to_string(player) + ", " + std::to_string(t.mDocument) + ", " +
                                        std::to_string(t.mTo) + ");";
             QVJavaScriptEngine::sShared.ExecuteFromString(AKString(script.c_str()), AKString("Attach.js"));
             EXPECT_EQ(QVJavaScriptEngine::sShared.GetLastReport().mStatus, 0);
             return player;
         }},
        {"drop on the title band", false, false,
         [](PlayerMovedWhole& t, int player) {
             EXPECT_EQ(t.Drop(player, t.mTo, false, -1.0), 0);
             return player;
         }},
        {"drop on a track", false, false,
         [](PlayerMovedWhole& t, int player) {
             EXPECT_EQ(t.Drop(player, t.mTo, false, kDropTime), 0);
             EXPECT_EQ(Parameter(t.mDocument, player, "time"), kDropTime);
             return player;
         }},
        {"drop on a track, undone and redone", false, false,
         [](PlayerMovedWhole& t, int player) {
             EXPECT_EQ(t.Drop(player, t.mTo, false, kDropTime), 0);
             EXPECT_EQ(Command(t.mDocument, "undo"), 0);
             EXPECT_EQ(Command(t.mDocument, "redo"), 0);
             return player;
         }},
        {"copy dropped on a track", false, true,
         [](PlayerMovedWhole& t, int) {
             std::vector<int> const before = Attached(t.mDocument, t.mTo);
             EXPECT_EQ(t.Drop(t.mPlayer, t.mTo, true, kDropTime), 0);
             std::vector<int> const after = Attached(t.mDocument, t.mTo);
             int const copy = after.size() == before.size() + 1 ? after.back() : 0;
             EXPECT_NE(copy, 0) << "no copy listed in the sequence";
             if (copy != 0) {
                 EXPECT_EQ(Parameter(t.mDocument, copy, "time"), kDropTime);
             }
             return copy;
         }},
        {"multi-player dropped on a track", true, false,
         [](PlayerMovedWhole& t, int player) {
             EXPECT_EQ(t.Drop(player, t.mTo, false, kDropTime), 0);
             return player;
         }},
        {"multi-player, C-style attach", true, false,
         [](PlayerMovedWhole& t, int player) {
             EXPECT_EQ(_QX_attachPlayer(t.mDocument, player, t.mDocument, t.mTo), 0);
             return player;
         }},
    };

    // The script runs with an empty prelude from a scripts folder of its own.
    AKFilePath const scripts = QVStandardFolders::GetStandardPath(kQVStandardFolderScripts);
    QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, AKFilePath(mFolder.Path().c_str()));
    std::ofstream(mFolder.File(QVJavaScriptEngine::kPreludeFileName)).close();
    for (Door const& door : doors) {
        SCOPED_TRACE(door.name);
        Open();
        int const dragged = door.multi ? mMulti : mPlayer;
        int const moved = door.run(*this, dragged);
        if (moved == 0) {
            Close();
            continue;
        }

        // Listed where it went, and, unless copied, nowhere else.
        std::vector<int> const from = Attached(mDocument, mFrom);
        std::vector<int> const to = Attached(mDocument, mTo);
        EXPECT_NE(std::find(to.begin(), to.end(), moved), to.end()) << "\"To\" does not list it";
        EXPECT_EQ(std::find(from.begin(), from.end(), moved) != from.end(), false) << "\"From\" still lists it";
        EXPECT_EQ(std::find(from.begin(), from.end(), dragged) != from.end(), door.copy)
            << "the original is not where it should be";

        // Played, it reads the sound of "To", and its time moves.
        double const time = Parameter(mDocument, moved, "time");
        ASSERT_EQ(_QX_setObjectParameter(mDocument, moved, "playable", "play", 0, 1.0, 0.0), 0);
        Heard const heard = Listen(80);
        EXPECT_GT(heard.rms, 0.02) << "nothing is heard";
        EXPECT_NEAR(heard.hertz, kToHz, 10.0) << "not the sound of \"To\"";
        if (!door.multi) {
            EXPECT_GT(Parameter(mDocument, moved, "time"), time + 0.5) << "its time does not move";
        }
        Close();
    }
    QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, scripts);
}

// A player soloed alone in its sequence solos the sequence too; moved, its
// solo goes with it: the sequence it leaves empty is soloed no more, one it
// joins alone is soloed by it, and one it joins beside other players
// silences those only. After every door, each sequence's players play and
// what the document gives is the player's sound where it now plays, or the
// other player's when it was detached; with the old sequence's solo left
// behind the whole document was silent.
TEST_F(PlayerMovedWhole, ASoloedPlayerTakesItsSoloAlongByEveryDoor)
{
    // The sequence the player ends in: "To" (beside its player), "Empty"
    // (alone), or none (detached).
    enum class End { To, Empty, None };
    struct Row {
        char const* name;
        End end;
        std::function<void(PlayerMovedWhole& test, int empty)> run;
    };
    auto const script = [](std::string const& text) {
        QVJavaScriptEngine::sShared.ExecuteFromString(AKString(text.c_str()), AKString("Solo.js"));
        EXPECT_EQ(QVJavaScriptEngine::sShared.GetLastReport().mStatus, 0);
    };
    auto const undoRedo = [](PlayerMovedWhole& t) {
        EXPECT_EQ(Command(t.mDocument, "undo"), 0);
        EXPECT_EQ(Command(t.mDocument, "redo"), 0);
    };
    std::vector<Row> const rows = {
        {"C-style attach", End::To,
         [](PlayerMovedWhole& t, int) { EXPECT_EQ(_QX_attachPlayer(t.mDocument, t.mPlayer, t.mDocument, t.mTo), 0); }},
        {"script attach", End::To,
         [&script](PlayerMovedWhole& t, int) {
             script("_QS_attachPlayer(" + std::to_string(t.mDocument) + ", " + std::to_string(t.mPlayer) + ", " +
                    std::to_string(t.mDocument) + ", " + std::to_string(t.mTo) + ");");
         }},
        {"drop on the title band", End::To,
         [](PlayerMovedWhole& t, int) { EXPECT_EQ(t.Drop(t.mPlayer, t.mTo, false, -1.0), 0); }},
        {"drop on a track", End::To,
         [](PlayerMovedWhole& t, int) { EXPECT_EQ(t.Drop(t.mPlayer, t.mTo, false, kDropTime), 0); }},
        {"drop on a track, undone and redone", End::To,
         [&undoRedo](PlayerMovedWhole& t, int) {
             EXPECT_EQ(t.Drop(t.mPlayer, t.mTo, false, kDropTime), 0);
             undoRedo(t);
         }},
        {"C-style attach to an empty sequence", End::Empty,
         [](PlayerMovedWhole& t, int empty) {
             EXPECT_EQ(_QX_attachPlayer(t.mDocument, t.mPlayer, t.mDocument, empty), 0);
         }},
        {"drop on an empty sequence, undone and redone", End::Empty,
         [&undoRedo](PlayerMovedWhole& t, int empty) {
             EXPECT_EQ(t.Drop(t.mPlayer, empty, false, -1.0), 0);
             undoRedo(t);
         }},
        {"C-style detach", End::None,
         [](PlayerMovedWhole& t, int) { EXPECT_EQ(_QX_detachPlayer(t.mDocument, t.mPlayer), 0); }},
        {"script detach", End::None,
         [&script](PlayerMovedWhole& t, int) {
             script("_QS_detachPlayer(" + std::to_string(t.mDocument) + ", " + std::to_string(t.mPlayer) + ");");
         }},
        {"drop on nothing, undone and redone", End::None,
         [&undoRedo](PlayerMovedWhole& t, int) {
             QVGandlerParam param(t.Document());
             param.GetTreeActionParam().WithTreeObject(t.Object(t.mPlayer));
             EXPECT_EQ(QVGandler::sShared.DoCmd_SmartAssociateObjects(param), 0);
             undoRedo(t);
         }},
    };

    AKFilePath const scripts = QVStandardFolders::GetStandardPath(kQVStandardFolderScripts);
    QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, AKFilePath(mFolder.Path().c_str()));
    std::ofstream(mFolder.File(QVJavaScriptEngine::kPreludeFileName)).close();
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Open(false);
        // A third sequence over the 330 Hz sine whose player is gone.
        int empty = 0;
        ASSERT_EQ(_QX_createSequenceWithSound(mDocument, "Empty", mFolder.File("to.wav").c_str(), &empty), 0);
        for (int player : Attached(mDocument, empty))
            ASSERT_EQ(_QX_detachPlayer(mDocument, player), 0);
        ASSERT_TRUE(Attached(mDocument, empty).empty());
        int const other = Attached(mDocument, mTo).at(0);
        ASSERT_EQ(_QX_setObjectParameter(mDocument, mPlayer, "playable", "solo", 0, 1.0, 0.0), 0);
        ASSERT_EQ(Parameter(mDocument, mFrom, "solo"), 1.0) << "soloing its only player solos the sequence";

        row.run(*this, empty);

        EXPECT_EQ(Parameter(mDocument, mPlayer, "solo"), 1.0) << "the player lost its solo";
        EXPECT_EQ(Parameter(mDocument, mFrom, "solo"), 0.0) << "the sequence left empty stays soloed";
        EXPECT_EQ(Parameter(mDocument, empty, "solo"), row.end == End::Empty ? 1.0 : 0.0);
        EXPECT_EQ(Parameter(mDocument, mTo, "solo"), 0.0);
        int const heard = row.end == End::None ? other : mPlayer;
        for (int sequence : {mFrom, mTo, empty}) {
            for (int player : Attached(mDocument, sequence))
                ASSERT_EQ(_QX_setObjectParameter(mDocument, player, "playable", "play", 0, 1.0, 0.0), 0);
        }
        Heard const out = Listen(80);
        EXPECT_GT(out.rms, 0.02) << "the document is silent";
        EXPECT_NEAR(out.hertz, kToHz, 10.0)
            << "not the sound of " << (heard == other ? "the other player" : "the player");
        Close();
    }
    QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, scripts);
}

// A playing player moved to another sequence plays on there; the undo of
// the move gives it back the time it had when it was moved, its redo the
// time it was dropped at (or carried with), whatever the player ran to in
// between, and a time carried into a sequence is limited to it. "To" is
// cut to 10 s here: a time carried from 15 s would stop the player at once.
TEST_F(PlayerMovedWhole, UndoAndRedoOfAMoveWhilePlayingGiveBackItsTime)
{
    constexpr double kToEnd = 10.0;
    struct Row {
        char const* name;
        double start;
        // The time wanted in "To" from the time it had when moved.
        std::function<double(double moved)> there;
        std::function<void(PlayerMovedWhole& test)> run;
    };
    std::vector<Row> const rows = {
        {"drop on a track", 5.0, [](double) { return kDropTime; },
         [](PlayerMovedWhole& t) { EXPECT_EQ(t.Drop(t.mPlayer, t.mTo, false, kDropTime), 0); }},
        {"drop on the title band", 5.0, [](double moved) { return moved; },
         [](PlayerMovedWhole& t) { EXPECT_EQ(t.Drop(t.mPlayer, t.mTo, false, -1.0), 0); }},
        {"drop on the title band from past its end", 15.0, [](double) { return kToEnd; },
         [](PlayerMovedWhole& t) { EXPECT_EQ(t.Drop(t.mPlayer, t.mTo, false, -1.0), 0); }},
        {"C-style attach", 5.0, [](double moved) { return moved; },
         [](PlayerMovedWhole& t) { EXPECT_EQ(_QX_attachPlayer(t.mDocument, t.mPlayer, t.mDocument, t.mTo), 0); }},
        {"C-style attach from past its end", 15.0, [](double) { return kToEnd; },
         [](PlayerMovedWhole& t) { EXPECT_EQ(_QX_attachPlayer(t.mDocument, t.mPlayer, t.mDocument, t.mTo), 0); }},
    };
    auto const in = [this](int sequence) {
        std::vector<int> const players = Attached(mDocument, sequence);
        return std::find(players.begin(), players.end(), mPlayer) != players.end();
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Open(false);
        {
            int* ids = nullptr;
            int count = 0;
            ASSERT_EQ(_QX_getSubTracks(mDocument, mTo, &ids, &count), 0);
            ASSERT_EQ(count, 1);
            ASSERT_EQ(_QX_commandOnTracks(mDocument, ids[0], "remove", kToEnd, kSoundSeconds, 0.0, 0.0), 0);
        }
        ASSERT_EQ(_QX_setObjectParameter(mDocument, mPlayer, "playable", "time", 0, row.start, 0.0), 0);
        ASSERT_EQ(_QX_setObjectParameter(mDocument, mPlayer, "playable", "play", 0, 1.0, 0.0), 0);
        Listen(10);
        double const moved = Parameter(mDocument, mPlayer, "time");
        row.run(*this);
        double const there = row.there(moved);
        // Carried to the very end, it stops there: no transport comes back.
        bool const plays = there < kToEnd;
        ASSERT_TRUE(in(mTo));
        EXPECT_EQ(Parameter(mDocument, mPlayer, "time"), there) << "moved";
        Listen(40);

        EXPECT_EQ(Command(mDocument, "undo"), 0);
        ASSERT_TRUE(in(mFrom));
        EXPECT_EQ(Parameter(mDocument, mPlayer, "time"), moved) << "undone";
        if (plays) {
            Heard const back = Listen(40);
            EXPECT_NEAR(back.hertz, kFromHz, 10.0) << "not heard where it came from";
            EXPECT_GT(Parameter(mDocument, mPlayer, "time"), moved + 0.3) << "its time does not move after the undo";
        }

        EXPECT_EQ(Command(mDocument, "redo"), 0);
        ASSERT_TRUE(in(mTo));
        EXPECT_EQ(Parameter(mDocument, mPlayer, "time"), there) << "redone";
        if (plays) {
            Heard const again = Listen(40);
            EXPECT_NEAR(again.hertz, kToHz, 10.0) << "not heard where it went";
            EXPECT_GT(Parameter(mDocument, mPlayer, "time"), there + 0.3) << "its time does not move after the redo";
        }
        Close();
    }
}

}  // namespace movedwhole
}  // namespace

// Players dragged by the title of their strip onto a track of another
// sequence, end to end: the built Orvel-Player on a JACK server of the
// test's own opens a document of two sequences, "From" over a 440 Hz sine
// (with the single player "Solo" and the multi-player "Chorus") and "To"
// over a 330 Hz sine (with the single player "Echo").
//
// Each drop takes the player (or, with Alt held, a copy of it) whole to the
// sequence of the track: the sequences list it there and only there over
// OSC, its strip shows in that sequence's slate and no longer in the old
// one, started over OSC its time moves and jack_capture on the program's
// outputs hears the sound of its new sequence. A player dropped on a track
// of its own sequence is placed there, and the program logs no error.

#include "engine/objects/QVObjectCursor.h"
#include "tests/app/support/ProgramOscSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace playerdrop {

using namespace std::chrono_literals;
using ProgramHarness::WaitFor;

constexpr double kFromHz = 440.0;
constexpr double kToHz = 330.0;
constexpr double kSeconds = 60.0;

// The tokens of oscdump's last reply line about an object of that kind
// that holds the key: `... /quorvex ... "sequence" 3 "subs" 5 7`.
std::vector<std::string> LastReply(std::string const& text, std::string const& kind, std::string const& key)
{
    std::istringstream lines(text);
    std::string line;
    std::string last;
    while (std::getline(lines, line))
        if (line.find("/quorvex") != std::string::npos && line.find("\"" + kind + "\" ") != std::string::npos &&
            line.find("\"" + key + "\"") != std::string::npos)
            last = line;
    std::vector<std::string> tokens;
    std::istringstream words(last);
    std::string word;
    while (words >> word)
        tokens.push_back(word);
    return tokens;
}

// An OSC reference: a name path (":From") as text, an ID as an integer.
std::string Reference(std::string const& reference) { return (reference.rfind(":", 0) == 0 ? "s " : "i ") + reference; }

class OrvelPlayerPlayerDrop : public ProgramOscSession
{
protected:
    void SaveTwoSequences()
    {
        mMix = std::make_unique<MixDocument>();
        QVProvider* const from = mMix->Sound(TrackReaderFixtures::Sine(kFromHz, kMixRate, 0.5), kSeconds);
        QVProvider* const to = mMix->Sound(TrackReaderFixtures::Sine(kToHz, kMixRate, 0.5), kSeconds);
        ASSERT_NE(from, nullptr);
        ASSERT_NE(to, nullptr);
        QVObjectAtomic* solo = nullptr;
        QVObjectAtomic* echo = nullptr;
        QVObjectSequence* const fromSequence = mMix->AddSequence(from, kSeconds, &solo);
        QVObjectSequence* const toSequence = mMix->AddSequence(to, kSeconds, &echo);
        fromSequence->akmSetName(AKString("From"), false);
        toSequence->akmSetName(AKString("To"), false);
        solo->akmSetName(AKString("Solo"), false);
        echo->akmSetName(AKString("Echo"), false);
        QVObjectPlayable* chorus = nullptr;
        ASSERT_EQ(
            mMix->handler->DoEasyNewCursor(&chorus, AKString("Chorus"), 2, 0.0, fromSequence, kAKLinkModeLastChildren),
            0);
        mMix->document->SynchronizeAllAndNotifyGandlerListeners();
        // Both sequences show the strips of their players.
        fromSequence->SetUserUIOpened(true);
        toSequence->SetUserUIOpened(true);
        // Its subs play a short window around its time: one inside the sound.
        ASSERT_TRUE(chorus->LowSetUserTimeAndSpan(20.0, chorus->GetUserSpan(), false));
        ProgramSessionFiles::StoreSlateCentre(fromSequence, kLayerCentre - 450.0, kLayerCentre + 100.0);
        ProgramSessionFiles::StoreSlateCentre(toSequence, kLayerCentre + 450.0, kLayerCentre + 100.0);
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
        mDocument = SaveDocument(mMix->document, kTitle);
    }

    // The reply to a dump request about an object (a name path or an ID),
    // asked now; empty when none came (UDP may lose one).
    std::vector<std::string> Dump(std::string const& kind, std::string const& reference, std::string const& what) const
    {
        std::size_t const known = ProgramHarness::ReadText(mReplies).size();
        std::string const typed = Reference(reference);
        Osc("s" + typed.substr(0, 1) + "ss " + kind + " " + typed.substr(2) + " dump " + what);
        std::vector<std::string> reply;
        WaitFor(
            [&] {
                std::string const text = ProgramHarness::ReadText(mReplies);
                reply = text.size() > known ? LastReply(text.substr(known), kind, what) : std::vector<std::string>();
                return !reply.empty();
            },
            3s, 20ms);
        return reply;
    }

    // A sequence's ID and the players it lists over OSC; false when no
    // reply came.
    bool Subs(std::string const& sequence, int* id, std::vector<int>* subs) const
    {
        std::vector<std::string> const reply = Dump("sequence", sequence, "subs");
        auto const kind = std::find(reply.begin(), reply.end(), "\"sequence\"");
        auto const at = std::find(reply.begin(), reply.end(), "\"subs\"");
        if (kind == reply.end() || kind + 1 == reply.end() || at == reply.end())
            return false;
        *id = std::atoi((kind + 1)->c_str());
        subs->clear();
        for (auto it = at + 1; it != reply.end(); ++it)
            subs->push_back(std::atoi(it->c_str()));
        return true;
    }
    bool Subs(int sequence, std::vector<int>* subs) const
    {
        int id = 0;
        return Subs(std::to_string(sequence), &id, subs);
    }
    bool Lists(int sequence, int player) const
    {
        std::vector<int> subs;
        return Subs(sequence, &subs) && std::find(subs.begin(), subs.end(), player) != subs.end();
    }

    // A player's time over OSC; NaN when no reply came.
    double Time(int player) const
    {
        std::vector<std::string> const reply = Dump("player", std::to_string(player), "time");
        auto const at = std::find(reply.begin(), reply.end(), "\"time\"");
        return at != reply.end() && at + 1 != reply.end() ? std::strtod((at + 1)->c_str(), nullptr) : NAN;
    }

    // The slate of a sequence and whether a strip of the player shows in it.
    bool FindSlate(int sequence, PanelLine* slate) const
    {
        for (PanelLine const& panel : Panels())
            if (panel.name == "CSlateSequence" && panel.node == sequence && panel.rect.width > 0) {
                *slate = panel;
                return true;
            }
        return false;
    }
    bool ShowsStrip(int sequence, int player) const
    {
        PanelLine slate;
        if (!FindSlate(sequence, &slate))
            return false;
        ScreenRect const s = slate.rect;
        for (PanelLine const& panel : Panels()) {
            ScreenRect const r = panel.rect;
            if (panel.name.rfind("CPanelCrs", 0) == 0 && panel.node == player && r.width > 0 && r.x >= s.x &&
                r.y >= s.y && r.x + r.width <= s.x + s.width && r.y + r.height <= s.y + s.height)
                return true;
        }
        return false;
    }

    // The track panel of the sequence's slate.
    bool FindTrack(int sequence, PanelLine* track) const
    {
        PanelLine slate;
        if (!FindSlate(sequence, &slate))
            return false;
        for (PanelLine const& panel : Panels()) {
            ScreenRect const r = panel.rect;
            if (panel.name == "CPanelSeqTrack" && r.width > 0 && r.x >= slate.rect.x && r.y >= slate.rect.y &&
                r.x + r.width <= slate.rect.x + slate.rect.width &&
                r.y + r.height <= slate.rect.y + slate.rect.height) {
                *track = panel;
                return true;
            }
        }
        return false;
    }

    // The title of the player's strip, held until the drag starts (a hold
    // of half a second), then carried in small steps onto the middle of the
    // sequence's track and let go there; Alt is held throughout for a copy.
    void DragOntoTrack(int player, int sequence, bool copy)
    {
        PanelLine title, track;
        ASSERT_TRUE(WaitNudging(
            [&] {
                for (PanelLine const& panel : Panels())
                    if (panel.name.rfind("CPanelCrs", 0) == 0 && panel.node == player &&
                        FindTitleBarOf(panel.name, &title, player))
                        return FindTrack(sequence, &track);
                return false;
            },
            30s))
            << "no strip title of " << player << " or no track of " << sequence << ":\n"
            << PanelsText();
        ASSERT_TRUE(WaitForRegionStill(track.rect));
        int const x = title.rect.x + std::min(40, title.rect.width / 3);
        int const y = title.rect.CentreY();
        XDoTool("windowfocus --sync " + std::to_string(mWindow));
        XDoTool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + (copy ? " keydown alt" : ""));
        // The hand holds still: a hold (half a second of the program's
        // clock) starts the drag of the player, whose tip, the player's
        // name, then shows over the title from its left end. The hand moves
        // on once it shows: a move before would drag the slate instead.
        ScreenRect const tip = title.rect;
        std::vector<uint32_t> untouched;
        ASSERT_TRUE(WaitForRegionStill(tip, &untouched)) << "the title does not come to rest";
        XDoTool("mousedown 1");
        ASSERT_TRUE(WaitForRegionChange(tip, untouched))
            << "the hold on the title of " << player << " did not show the drag's tip:\n"
            << PanelsText();
        SaveSnapshot(std::string("player-drag-held-") + std::to_string(player) + ".png");
        int const tx = track.rect.CentreX();
        int const ty = track.rect.CentreY();
        for (int step = 1; step <= 10; ++step) {
            XDoTool("mousemove --sync " + std::to_string(x + (tx - x) * step / 10) + " " +
                    std::to_string(y + (ty - y) * step / 10));
            std::this_thread::sleep_for(40ms);
        }
        std::this_thread::sleep_for(300ms);
        XDoTool(std::string("mouseup 1") + (copy ? " keyup alt" : ""));
    }

    // What the program's two outputs give for that long: the root mean
    // square of the left channel over its last half and its frequency, by
    // its rising zero crossings there.
    void Hear(double seconds, double* rms, double* hertz)
    {
        ProgramRecording heard;
        ASSERT_NO_FATAL_FAILURE(CaptureOutputs(seconds, &heard));
        std::vector<float> const& samples = heard.samples;
        auto const frames = heard.Frames();
        ASSERT_GT(frames, static_cast<std::size_t>(seconds * 0.5 * heard.rate));
        double sum = 0.0;
        unsigned int rises = 0;
        std::size_t const from = frames / 2;
        for (std::size_t f = from; f < frames; ++f) {
            double const value = samples[2 * f];
            sum += value * value;
            if (f > from && samples[2 * (f - 1)] < 0.0f && value >= 0.0)
                ++rises;
        }
        *rms = std::sqrt(sum / static_cast<double>(frames - from));
        *hertz = static_cast<double>(rises) * heard.rate / static_cast<double>(frames - from);
    }

    int mFrom = 0, mTo = 0, mSolo = 0, mEcho = 0, mChorus = 0;
};

TEST_F(OrvelPlayerPlayerDrop, APlayerDroppedOnATrackOfAnotherSequenceGoesThereWhole)
{
    for (char const* tool : {"jackd", "jack_lsp", "jack_capture", "oscdump"}) {
        if (!ProgramHarness::HasCommand(tool))
            ORVEL_SKIP_FOR_ENVIRONMENT() << tool << " is not installed";
    }
    ASSERT_NO_FATAL_FAILURE(SaveTwoSequences());
    mPreferences.oscSendEnabled = true;
    Launch(mDocument, kTitle, true);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(WaitNudging([&] { return SoundsLoaded(2); }, 30s)) << ProgramHarness::Tail(mOutput);
    ASSERT_NO_FATAL_FAILURE(StartOscDump());
    // The program's IDs of the sequences and their players, in the order
    // they were made; the listener may not be bound yet: asked until it
    // answers.
    std::vector<int> fromPlayers, toPlayers;
    ASSERT_TRUE(WaitFor([&] { return Subs(":From", &mFrom, &fromPlayers); }, 30s))
        << "no list of the players of \"From\": " << ProgramHarness::ReadText(mReplies);
    ASSERT_TRUE(WaitFor([&] { return Subs(":To", &mTo, &toPlayers); }, 30s));
    ASSERT_EQ(fromPlayers.size(), 2u);
    ASSERT_EQ(toPlayers.size(), 1u);
    mSolo = fromPlayers[0];
    mChorus = fromPlayers[1];
    mEcho = toPlayers[0];

    struct Row {
        char const* name;
        int* player;
        int* from;
        int* to;
        bool copy;
        double hertz;
    } const rows[] = {
        {"a single player", &mSolo, &mFrom, &mTo, false, kToHz},
        {"a copy of a single player (Alt held)", &mEcho, &mTo, &mFrom, true, kFromHz},
        {"a multi-player", &mChorus, &mFrom, &mTo, false, kToHz},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<int> before;
        ASSERT_TRUE(WaitFor([&] { return Subs(*row.to, &before); }, 30s));
        ASSERT_NO_FATAL_FAILURE(DragOntoTrack(*row.player, *row.to, row.copy));

        // The player that now plays the other sequence: the dragged one, or
        // the one more player that sequence lists.
        int moved = row.copy ? 0 : *row.player;
        ASSERT_TRUE(WaitNudging(
            [&] {
                std::vector<int> after;
                if (!Subs(*row.to, &after))
                    return false;
                if (row.copy && after.size() == before.size() + 1)
                    moved = after.back();
                return moved != 0 && std::find(after.begin(), after.end(), moved) != after.end();
            },
            30s))
            << "the drop put nothing into the sequence: " << ProgramHarness::Tail(mOutput);
        // Listed there only; the dragged player stays where it was when
        // copied.
        EXPECT_FALSE(Lists(*row.from, moved)) << "the sequence it left still lists it";
        if (row.copy) {
            EXPECT_TRUE(Lists(*row.from, *row.player)) << "the copied player left its sequence";
        }
        // Its strip shows in the slate of its new sequence, not in the old.
        EXPECT_TRUE(WaitNudging([&] { return ShowsStrip(*row.to, moved) && !ShowsStrip(*row.from, moved); }, 30s))
            << "the strips do not follow the player:\n"
            << PanelsText();
        SaveSnapshot(std::string("player-drop-") + std::to_string(moved) + ".png");

        // Started, its time moves and the sound of its new sequence is heard.
        Osc("sisi player " + std::to_string(moved) + " play 1");
        double const start = Time(moved);
        double rms = 0.0, hertz = 0.0;
        ASSERT_NO_FATAL_FAILURE(Hear(1.0, &rms, &hertz));
        EXPECT_GT(rms, 0.02) << "nothing is heard";
        EXPECT_NEAR(hertz, row.hertz, 15.0) << "not the sound of the sequence it joined";
        if (row.player != &mChorus) {
            EXPECT_TRUE(WaitFor([&] { return Time(moved) > start + 0.2; }, 30s, 100ms))
                << "its time stays at " << start;
        }
        Osc("sisi player " + std::to_string(moved) + " play 0");
    }

    // Dropped on a track of its own sequence, the player is only placed (at
    // the time under the pointer, the middle of the track): no error is
    // logged.
    double const kept = Time(mSolo);
    ASSERT_NO_FATAL_FAILURE(DragOntoTrack(mSolo, mTo, false));
    double placed = NAN;
    EXPECT_TRUE(WaitNudging(
        [&] {
            placed = Time(mSolo);
            return placed == placed && placed != kept;
        },
        30s))
        << "the player stays at " << kept << ": " << ProgramHarness::Tail(mOutput);
    EXPECT_TRUE(Lists(mTo, mSolo));
    EXPECT_EQ(mProgram.Output().find("Error -689"), std::string::npos) << ProgramHarness::Tail(mOutput);
    // Saved, so that the quit asks nothing.
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << ProgramHarness::Tail(mOutput);
    QuitAndCheckNothingIsLeft();
}

}  // namespace playerdrop
}  // namespace

// Undo and redo as a performer meets them, and what the outputs then give,
// end to end: the built Orvel-Player opens a document saved by the test.
//
// A track of 300 zones, first edited (its first millisecond erased with
// the Tracks menu), then its volume set over OSC (no undo step), erased
// from 0 to 100 s by a script of the Scripts menu and taken back with
// Ctrl+Z: every zone and the volume are in the document saved with Ctrl+S,
// read back by opening it; Ctrl+Shift+Z erases it again and still keeps
// the volume.
//
// On a JACK server of the test's own, with jack_capture on the program's
// two outputs: a playing player deleted (Edit > Delete) and brought back by
// Ctrl+Z comes back stopped, and so does a playing player added (Tools >
// Add Player To Sequence), undone and redone: nothing is heard after the
// undo or the redo. A sub of a multi-player with Fade In/Out 1 on a
// constant sound keeps its level when its speed goes from 1 to 2.

#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"
#include "tests/app/support/ProgramOscSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace undoheard {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramHarness::WaitFor;
using ProgramSessionDumps::FindComponent;

// What one zone of a track holds, as the saved document gives it back.
struct ZoneRecord {
    QVProviderID sound = kQVNullProviderID;
    double sourceBegin = 0.0;
    double sourceEnd = 0.0;
    double scale = 0.0;
    double localBegin = 0.0;
    double localEnd = 0.0;

    bool operator==(ZoneRecord const& other) const
    {
        return sound == other.sound && sourceBegin == other.sourceBegin && sourceEnd == other.sourceEnd &&
               scale == other.scale && localBegin == other.localBegin && localEnd == other.localEnd;
    }
};

std::ostream& operator<<(std::ostream& out, ZoneRecord const& zone)
{
    return out << "sound " << zone.sound << " source [" << zone.sourceBegin << ", " << zone.sourceEnd << "] x"
               << zone.scale << " at [" << zone.localBegin << ", " << zone.localEnd << "]";
}

// The first track of a saved document: its zones and its volume; false
// while the document cannot be opened (it may be being written).
struct SavedTrack {
    std::vector<ZoneRecord> zones;
    double volume = NAN;
    AKNodeID id = 0;

    double Duration() const { return zones.empty() ? 0.0 : zones.back().localEnd; }

    static bool Read(fs::path const& path, SavedTrack* out)
    {
        return ProgramSessionFiles::TakeSavedObject<QVObjectTrack>(path, [&](QVObjectTrack& track) {
            out->zones.clear();
            for (QVTrackZone const& zone : track.GetTrackZones())
                out->zones.push_back({zone.GetProviderID(), zone.GetSourceTimeIntv().beg, zone.GetSourceTimeIntv().end,
                                      zone.GetScale(), zone.GetLocalTimeIntv().beg, zone.GetLocalTimeIntv().end});
            out->volume = track.GetUserTrackVolume();
            out->id = track.GetID();
            return true;
        });
    }
};

// A time as a field shows it ("1:02.500", "3"), in seconds; NaN when it
// does not read as one.
double FieldSeconds(std::string const& text)
{
    double seconds = 0.0;
    std::size_t at = 0;
    while (true) {
        std::size_t const colon = text.find(':', at);
        std::string const part = text.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
        char* end = nullptr;
        double const value = std::strtod(part.c_str(), &end);
        if (part.empty() || end == nullptr || *end != '\0')
            return NAN;
        seconds = seconds * 60.0 + value;
        if (colon == std::string::npos)
            return seconds;
        at = colon + 1;
    }
}

// Every frame of a recording of the program's two outputs.
class OrvelPlayerUndoHeard : public ProgramOscSession
{
protected:
    static constexpr int kZones = 300;
    static constexpr double kZoneSeconds = 0.01;

    // "Strings": one track of 300 zones of 10 ms, each from its own place
    // of a sine (no two continue each other), and a player.
    void SaveZonesDocument()
    {
        mMix = std::make_unique<MixDocument>();
        QVProvider* const sound = WriteSound("Strings.wav", 4.0);
        ASSERT_NE(sound, nullptr);
        QVTrackZoneArray zones;
        for (int z = 0; z < kZones; ++z) {
            QVTrackZone zone = QVTrackZone::MakeSafe(sound->GetID(), z * 0.012, kZoneSeconds, 1.0);
            zone.SetProvider(sound);
            zones.Push(zone);
        }
        zones.UpdateZonesLocalTime(nullptr, nullptr, kQVTrackZoneFadeDurationDefault);
        ASSERT_NO_FATAL_FAILURE(SaveSequence(zones, 0));
    }

    // "Strings": one track of a constant sound, 0.25 on the left and 0.5 on
    // the right, for 20 s, and a multi-player of one sub whose window
    // stands still in the middle of it; both fade over the whole window
    // (Fade In/Out 1) and the sub plays at speed 1.
    void SaveFadingSubDocument()
    {
        mMix = std::make_unique<MixDocument>();
        QVProvider* const sound = mMix->Sound(TrackReaderFixtures::Dc(0.25), 20.0);
        ASSERT_NE(sound, nullptr);
        QVTrackZoneArray zones;
        QVTrackZone zone = QVTrackZone::MakeSafe(sound->GetID(), 0.0, 20.0, 1.0);
        zone.SetProvider(sound);
        zones.Push(zone);
        zones.UpdateZonesLocalTime(nullptr, nullptr, kQVTrackZoneFadeDurationDefault);
        ASSERT_NO_FATAL_FAILURE(SaveSequence(zones, 1));
    }

    // The sequence "Strings" of one track of those zones with one player of
    // that many subs (0: a single player), saved as the fixture document.
    void SaveSequence(QVTrackZoneArray const& zones, unsigned int subs)
    {
        QVObjectTrack* track = AKNew<QVObjectTrack>("%s", "");
        track->InitWithTrackZones(zones);
        QVObjectSequence* sequence = nullptr;
        ASSERT_EQ(mMix->handler->DoEasyNewSequenceWithNewTrack(&sequence, AKString("Strings"), &track), 0);
        QVObjectPlayable* player = nullptr;
        ASSERT_EQ(mMix->handler->DoEasyNewCursor(&player, AKString(), subs, 0.0, sequence, kAKLinkModeLastChildren), 0);
        mMix->document->SynchronizeAllAndNotifyGandlerListeners();
        if (subs == 0) {
            static_cast<QVObjectAtomic*>(player)->SetUserLoop(0);
        } else {
            player->SetUserFadio(1.0);
            player->SetUserSpeed(0.0);
            ASSERT_TRUE(player->LowSetUserTimeAndSpan(10.0, 0.5, false));
            AKTree const* const tree = mMix->document->GetTree();
            int found = 0;
            for (AKNodeID id = 1; id < tree->GetNextNodeID(); ++id) {
                AKNode const* const node = tree->GetNode(id);
                AKObject* const object = node != nullptr ? node->GetObject() : nullptr;
                if (object == nullptr || !object->IsKindOfT<QVObjectAtomic>())
                    continue;
                auto* const sub = static_cast<QVObjectAtomic*>(object);
                sub->SetUserFadio(1.0);
                sub->SetUserSpeed(1.0);
                ++found;
            }
            ASSERT_EQ(found, 1) << "the multi-player has no single sub";
        }
        ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre, kLayerCentre);
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
        mDocument = SaveDocument(mMix->document, kTitle);
    }

    // Opens a menu of the menu bar and chooses an item of it.
    void ChooseFromMenuBar(std::string const& menu, std::string const& item)
    {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* title = FindComponent(components, "MenuBarComponent::AccessibleItemComponent",
                                                   [&](ComponentLine const& c) { return c.Text() == menu; });
        ASSERT_NE(title, nullptr) << "no " << menu << " menu:\n" << ComponentsText();
        ClickOn(*title);
        ASSERT_TRUE(ChooseMenuItem(item)) << item << " could not be chosen in " << menu << ":\n" << ComponentsText();
    }

    // What the program's two outputs give for that long, recorded by
    // jack_capture.
    void Capture(double seconds, ProgramRecording* recording)
    {
        ASSERT_NO_FATAL_FAILURE(CaptureOutputs(seconds, recording));
        ASSERT_GE(recording->Frames(), static_cast<std::size_t>(seconds * 0.9 * kMixRate)) << "the recording is short";
    }

    // The last half of a recording of one second holds the sound: the
    // player plays.
    void ExpectHeard(std::string const& what)
    {
        ProgramRecording heard;
        ASSERT_NO_FATAL_FAILURE(Capture(1.0, &heard));
        EXPECT_GT(heard.Rms(heard.Frames() / 2), 0.005) << what << ": nothing is heard";
    }

    // A recording of 1.5 s is silence: nothing plays.
    void ExpectSilence(std::string const& what)
    {
        ProgramRecording heard;
        ASSERT_NO_FATAL_FAILURE(Capture(1.5, &heard));
        EXPECT_EQ(heard.Peak(), 0.0) << what << ": a sound is heard, RMS " << heard.Rms(0);
    }

    // Whether the program's log holds that line start that many times, the
    // last one followed by the line that says the step went through.
    bool LogSays(std::string const& start, int times) const
    {
        std::string const output = mProgram.Output();
        std::size_t at = 0;
        std::size_t last = std::string::npos;
        int found = 0;
        while ((at = output.find(start, at)) != std::string::npos) {
            last = at;
            ++found;
            ++at;
        }
        return found == times && output.find("# Ok", last) != std::string::npos;
    }

    // The sequence's time selection set over OSC, seen in the inspector
    // (which shows the sequence), then erased with the Tracks menu.
    void EraseSelection(double begin, double end)
    {
        std::ostringstream arguments;
        arguments.precision(17);
        arguments << "sssfsf selection :Strings begin " << begin << " end " << end;
        Osc(arguments.str());
        ASSERT_TRUE(WaitNudging(
            [&] {
                return std::fabs(FieldSeconds(FieldText("Begin")) - begin) < 1e-3 &&
                       std::fabs(FieldSeconds(FieldText("End")) - end) < 1e-3;
            },
            30s))
            << "the time selection is " << FieldText("Begin") << " - " << FieldText("End");
        ASSERT_NO_FATAL_FAILURE(ChooseFromMenuBar("Tracks", "Erase Track Selection"));
    }
};

TEST_F(OrvelPlayerUndoHeard, AnErasedTrackOfThreeHundredZonesComesBackWholeWithTheVolumeSetOverOsc)
{
    ASSERT_NO_FATAL_FAILURE(SaveZonesDocument());
    SavedTrack original;
    ASSERT_TRUE(SavedTrack::Read(mDocument, &original));
    ASSERT_EQ(original.zones.size(), static_cast<std::size_t>(kZones));

    // The script of the Scripts menu that erases the track from 0 to 100 s,
    // past its end.
    fs::path const scripts = mHome / ".local/share/Orvel-Player/ScriptsInMenu";
    fs::create_directories(scripts);
    std::ofstream(scripts / "Erase Track.js")
        << "_QS_eraseOnTracks(_QS_getActiveDocument(), " << original.id << ", [0, 100]);\n";

    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(WaitNudging([&] { return SoundsLoaded(1); }, 30s)) << ProgramHarness::Tail(mOutput);
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());

    // A first edit of the track, its first millisecond erased: the history
    // now holds a state of the track recorded before the volume is set.
    ASSERT_NO_FATAL_FAILURE(EraseSelection(0.0, 0.001));
    AKDictionary file;
    SavedTrack before;
    ASSERT_TRUE(SaveAndRead(
        [&](AKDictionary const&) { return SavedTrack::Read(mDocument, &before) && before.zones != original.zones; },
        &file))
        << "the first erase was not saved: " << ProgramHarness::Tail(mOutput);
    ASSERT_GE(before.zones.size(), original.zones.size());
    EXPECT_NEAR(before.Duration(), original.Duration(), 1e-9);

    // The track's volume, set over OSC as a fader would: the inspector shows
    // it on the track.
    Osc("sssf track :Strings:1 volume -7.5");
    ASSERT_NO_FATAL_FAILURE(Inspect("CPanelSeqTrack", "CInspRubricTrackRoute"));
    ASSERT_TRUE(WaitNudging([&] { return FieldText("Volume (dB)") == "-7.500"; }, 30s))
        << "the track's volume shows \"" << FieldText("Volume (dB)") << "\" after OSC set it";

    // The whole track erased by the script, and past its end: one silence
    // of 100 s.
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenuBar("Scripts", "Erase Track"));
    SavedTrack erased;
    ASSERT_TRUE(SaveAndRead(
        [&](AKDictionary const&) { return SavedTrack::Read(mDocument, &erased) && erased.zones != before.zones; },
        &file))
        << "the erase was not saved: " << ProgramHarness::Tail(mOutput);
    ASSERT_EQ(erased.zones.size(), 1u);
    EXPECT_EQ(erased.zones[0].sound, kQVNullProviderID);
    EXPECT_NEAR(erased.Duration(), 100.0, 1e-9);
    EXPECT_EQ(erased.volume, -7.5);

    // Ctrl+Z: every zone is back as it was before the erase, and the volume
    // set outside commands stays.
    TypeKeys("ctrl+z");
    SavedTrack undone;
    ASSERT_TRUE(SaveAndRead(
        [&](AKDictionary const&) { return SavedTrack::Read(mDocument, &undone) && undone.zones != erased.zones; },
        &file))
        << "the undo was not saved: " << ProgramHarness::Tail(mOutput);
    SaveSnapshot("undo-erased-track.png");
    EXPECT_EQ(undone.zones.size(), before.zones.size());
    EXPECT_NEAR(undone.Duration(), before.Duration(), 1e-12);
    for (std::size_t z = 0; z < std::min(before.zones.size(), undone.zones.size()); ++z)
        EXPECT_EQ(undone.zones[z], before.zones[z]) << "zone " << z;
    EXPECT_EQ(undone.volume, -7.5);

    // Ctrl+Shift+Z: erased again, the volume still kept.
    TypeKeys("ctrl+shift+z");
    SavedTrack redone;
    ASSERT_TRUE(SaveAndRead(
        [&](AKDictionary const&) { return SavedTrack::Read(mDocument, &redone) && redone.zones != undone.zones; },
        &file))
        << "the redo was not saved: " << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(redone.zones, erased.zones);
    EXPECT_EQ(redone.volume, -7.5);
    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerUndoHeard, APlayingPlayerDeletedOrAddedComesBackStoppedByUndoAndRedo)
{
    for (char const* tool : {"jackd", "jack_lsp", "jack_capture", "oscdump"}) {
        if (!ProgramHarness::HasCommand(tool))
            ORVEL_SKIP_FOR_ENVIRONMENT() << tool << " is not installed";
    }
    ASSERT_NO_FATAL_FAILURE(SaveLongDocument(600.0, "Strings"));
    mPreferences.oscSendEnabled = true;
    Launch(mDocument, kTitle, true);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(WaitNudging([&] { return SoundsLoaded(1); }, 30s)) << ProgramHarness::Tail(mOutput);
    ASSERT_NO_FATAL_FAILURE(StartOscDump());
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());

    // The player plays; selected and deleted, it stops with its panel.
    ASSERT_NO_FATAL_FAILURE(Inspect("CPanelCrsMain", "CInspRubricPlayer"));
    Osc("sssi player :Strings:1 play 1");
    ASSERT_NO_FATAL_FAILURE(ExpectHeard("the player started over OSC"));
    ChooseFromMenuBar("Edit", "Delete");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitNudging([&] { return CountPanels("CPanelCrsMain") == 0; }, 30s))
        << "the deleted player still shows:\n"
        << PanelsText();
    ASSERT_NO_FATAL_FAILURE(ExpectSilence("the player deleted"));

    // Ctrl+Z: the player is back, stopped, and nothing plays.
    TypeKeys("ctrl+z");
    ASSERT_TRUE(WaitNudging([&] { return CountPanels("CPanelCrsMain") == 1; }, 30s))
        << "the undo did not bring the player back:\n"
        << PanelsText() << ProgramHarness::Tail(mOutput);
    SaveSnapshot("undo-deleted-player.png");
    double play = NAN;
    ASSERT_TRUE(WaitFor([&] { return DumpedValue(":Strings:1", "play", &play); }, 30s))
        << "no dump of the player brought back: " << ProgramHarness::ReadText(mReplies);
    EXPECT_EQ(play, 0.0) << "the player brought back by Ctrl+Z plays";
    ASSERT_NO_FATAL_FAILURE(ExpectSilence("the deleted player brought back by Ctrl+Z"));

    // A player added to the sequence (the two show as a cluster) and
    // started; Ctrl+Z takes it away, Ctrl+Shift+Z brings it back stopped.
    ASSERT_NO_FATAL_FAILURE(Inspect("CSlateSequence", "CInspRubricSeqParams"));
    ChooseFromMenuBar("Tools", "Add Player To Sequence");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitFor([&] { return DumpedValue(":Strings:2", "play", &play); }, 30s))
        << "no player added: " << ProgramHarness::Tail(mOutput);
    Osc("sssi player :Strings:2 play 1");
    ASSERT_NO_FATAL_FAILURE(ExpectHeard("the added player started over OSC"));
    TypeKeys("ctrl+z");
    ASSERT_TRUE(WaitNudging([&] { return LogSays("# Undo (", 2); }, 30s))
        << "the add was not undone: " << ProgramHarness::Tail(mOutput);
    ASSERT_NO_FATAL_FAILURE(ExpectSilence("the added player taken away by Ctrl+Z"));
    TypeKeys("ctrl+shift+z");
    ASSERT_TRUE(WaitNudging([&] { return LogSays("# Redo (", 1); }, 30s))
        << "the add was not redone: " << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(WaitFor([&] { return DumpedValue(":Strings:2", "play", &play); }, 30s))
        << "no dump of the player brought back by the redo: " << ProgramHarness::ReadText(mReplies);
    EXPECT_EQ(play, 0.0) << "the player brought back by Ctrl+Shift+Z plays";
    SaveSnapshot("redo-added-player.png");
    ASSERT_NO_FATAL_FAILURE(ExpectSilence("the added player brought back by Ctrl+Shift+Z"));
    SaveAndQuit();
}

TEST_F(OrvelPlayerUndoHeard, AFadingSubOfAConstantSoundKeepsItsLevelAtTwiceTheSpeed)
{
    for (char const* tool : {"jackd", "jack_lsp", "jack_capture", "oscdump"}) {
        if (!ProgramHarness::HasCommand(tool))
            ORVEL_SKIP_FOR_ENVIRONMENT() << tool << " is not installed";
    }
    ASSERT_NO_FATAL_FAILURE(SaveFadingSubDocument());
    mPreferences.oscSendEnabled = true;
    Launch(mDocument, kTitle, true);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(WaitNudging([&] { return SoundsLoaded(1); }, 30s)) << ProgramHarness::Tail(mOutput);
    ASSERT_NO_FATAL_FAILURE(StartOscDump());
    auto const subSpeed = [&](double* speed) { return DumpedValue(":Strings:1:1", "speed", speed); };

    // The level at speed 1, well after the start's fade-in.
    Osc("sssi player :Strings:1 play 1");
    double speed = NAN;
    ASSERT_TRUE(ProgramHarness::WaitFor([&] { return subSpeed(&speed) && speed == 1.0; }, 30s, 100ms))
        << "the sub's speed reads " << speed << ": " << ProgramHarness::ReadText(mReplies);
    ProgramRecording one;
    ASSERT_NO_FATAL_FAILURE(Capture(2.0, &one));
    double const levelOne = one.Rms(one.Frames() / 2);
    ASSERT_GT(levelOne, 0.05) << "the sub is not heard";

    // Speed 2 over OSC, once the sub's dump gives it.
    Osc("sssf player :Strings:1:1 speed 2");
    ASSERT_TRUE(ProgramHarness::WaitFor([&] { return subSpeed(&speed) && speed == 2.0; }, 30s, 100ms))
        << "the sub's speed reads " << speed << ": " << ProgramHarness::ReadText(mReplies);
    ProgramRecording two;
    ASSERT_NO_FATAL_FAILURE(Capture(2.0, &two));
    double const levelTwo = two.Rms(two.Frames() / 2);
    EXPECT_NEAR(levelTwo / levelOne, 1.0, 0.02)
        << "RMS " << levelOne << " at speed 1, " << levelTwo << " at speed 2 (peak " << two.Peak() << ")";
    SaveAndQuit();
}

}  // namespace undoheard
}  // namespace

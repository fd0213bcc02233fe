// The document view in the running program, end to end: the built
// Orvel-Player on an X server and a JACK server of the test's own, with HOME
// in a temporary folder whose preferences name the JACK device and free OSC
// ports (and turn the frame gauges on where a test reads them), opens a saved
// document given on its command line, or, for the tests that run as rows of
// one started program, typed into the lobby's Open chooser. Its view shows
// the main background and the gauges' texts; a view
// mode toggled by its shortcut is saved with the document; its slates stand
// where the document placed them, and a slate dragged by its frame is saved
// at its new place; the MIDI inspector strip opens from its menu shortcut,
// shows the selected player's patcher, and an edit in it is saved with the
// document; a zone marker dragged on a track is saved where it was dropped,
// and a drag escaped before its release leaves no undo step; a time
// selection started by a double click on a track and dragged is saved with
// its sequence, even when the program takes the clicks' events a second
// late, as is a preset stored by a Shift-click on its button, and
// the track's channel bands show the waveform; a sequence slate of two
// tracks and two players, at its default size, shows its name light on the
// slate and all ten presets, each stored by a Shift-click at its centre,
// and the zoom-in button's picture reads light; the pointer resting on the
// zoom-in button shows its tooltip; a click on a
// player strip's play button plays the player, as an OSC dump of it reports,
// and a second click stops it; the supplies drawer records two seconds of
// the output into the home folder and loads the recording as a new
// sequence, which Ctrl+S saves; a track part dragged out with Alt+Ctrl that
// cannot be written (its selection too short to bounce, or no temporary
// folder to write in) shows why in an alert that Return or a click closes,
// leaves no file, and the view then edits and saves as before; Ctrl+Q
// ends the program with status 0 and nothing the test started is left
// running.
// Every step waits for the state it needs (a window, a port, a pixel, a
// file, a panel in the renderer's panel dump), so the tests hold on a
// loaded machine. Skipped, with the reason,
// where jackd or Xvfb cannot run.

#include "tests/support/EnvironmentSkip.h"
#include "tests/support/ProcessStop.h"
#include "control/midi/QVMidiGandler.h"
#include "control/midi/QVMidiPatcher.h"
#include "engine/documents/QVDocument.h"
#include "engine/params/QVParamInfo.h"
#include "engine/params/QVParams.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/tracks/QVTrackZoneArray.h"
#include "tree/AKTree.h"
#include "tree/nodes/AKNode.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueTyped.h"
#include "tree/objects/AKObject.h"
#include "tree/objects/AKObjectUIPeer.h"
#include "tests/app/support/ProgramHarness.h"
#include "tests/app/support/ProgramProcess.h"
#include "tests/app/support/ProgramSession.h"
#include "tests/app/support/ProgramSharedSession.h"
#include "tests/app/support/XWindowGrab.h"
#include "tests/app/support/XvfbServer.h"
#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/support/SoundFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramHarness::WaitFor;

// The document view's main background, 0xRRGGBB.
constexpr uint32_t kMainBackground = (60u << 16) | (60u << 8) | 110u;
// The audio-load gauge's label starts here, in view pixels from the left,
// its glyphs about 11 to 19 pixels below the view's top.
constexpr int kLoadLabelX = 170;
// The ground of a stored preset's disc (an empty one's is 0x323232).
constexpr uint32_t kStoredPresetGround = 0x3C3C3Cu;

using ProgramSessionDumps::PanelLine;
using ProgramSessionDumps::ReadPanels;
using ProgramSessionDumps::ScreenRect;
using ProgramSessionFiles::FindObjectNamed;
using ProgramSessionFiles::ReadDocument;
using ProgramSessionFiles::StoreLayerPlace;
using ProgramSessionFiles::StoreSlateCentre;

// The main panel's screen rectangle.
bool ReadMainPanel(fs::path const& dump, ScreenRect* rect)
{
    for (PanelLine const& panel : ReadPanels(dump)) {
        if (panel.name == "CMainPanel") {
            *rect = panel.rect;
            return rect->width > 0 && rect->height > 0;
        }
    }
    return false;
}

// The middle of a span of the screen, to half a pixel.
double Middle(int start, int length) { return start + length / 2.0; }

// Pixels of a region whose red, green and blue are all at least `level`.
int CountLight(XWindowPixels const& shot, int x, int y, int w, int h, int level)
{
    int count = 0;
    for (int row = std::max(0, y); row < std::min(shot.height, y + h); ++row)
        for (int col = std::max(0, x); col < std::min(shot.width, x + w); ++col) {
            uint32_t const p = shot.At(col, row);
            if (int((p >> 16) & 0xFF) >= level && int((p >> 8) & 0xFF) >= level && int(p & 0xFF) >= level)
                ++count;
        }
    return count;
}

int CountColour(XWindowPixels const& shot, ScreenRect const& r, uint32_t colour)
{
    int count = 0;
    for (int row = std::max(0, r.y); row < std::min(shot.height, r.y + r.height); ++row)
        for (int col = std::max(0, r.x); col < std::min(shot.width, r.x + r.width); ++col)
            count += shot.At(col, row) == colour ? 1 : 0;
    return count;
}

// The "GUI" / "Global" / "ViewModes" of a saved document; -1 when absent.
long long SavedViewModes(fs::path const& document)
{
    AKDictionary file;
    if (!ReadDocument(document, &file))
        return -1;
    unsigned int modes = 0;
    if (!AKValueGetasUInt(file.GetValue(AKString("GUI.Global.ViewModes")), &modes, true))
        return -1;
    return modes;
}

// The centre ("PosX", "PosY") that a saved document keeps in the slate
// description of the object of that name; false when the file cannot be
// read (it may be being written) or holds none.
bool SavedSlateCentre(fs::path const& document, std::string const& name, double* x, double* y)
{
    AKDictionary file;
    if (!ReadDocument(document, &file))
        return false;
    AKDictionary const* object = ProgramSessionFiles::FindSavedObject(file, name);
    return object != nullptr && AKValueGetasFloat64(object->GetValue(AKString("UIPeer.Slate.PosX")), x, false) &&
           AKValueGetasFloat64(object->GetValue(AKString("UIPeer.Slate.PosY")), y, false);
}

// The "Objects" of a saved document; false while it cannot be read (it may
// be being written).
bool SavedObjects(fs::path const& document, AKValue* objects)
{
    AKDictionary file;
    if (!ReadDocument(document, &file))
        return false;
    *objects = file.GetValue(AKString("Objects"));
    return true;
}

// How many sequences ("Class" "sequenc") a saved document's objects hold.
int CountSequences(AKValue const& value)
{
    int count = 0;
    if (value.IsAKDictionary()) {
        AKDictionary const& dictionary = AKValueGetasAKDictionary(value);
        AKString kind;
        if (AKValueGetasAKString(dictionary.GetValue(AKString("Class")), &kind) && kind.StdString() == "sequenc")
            ++count;
        for (auto const& entry : dictionary.Entries())
            count += CountSequences(entry.second);
    } else if (value.IsAKValueArray()) {
        for (AKValue const& item : AKValueGetasAKValueArray(value))
            count += CountSequences(item);
    }
    return count;
}

// The sound files under a folder, at any depth.
std::vector<fs::path> SoundFilesUnder(fs::path const& folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string const extension = it->path().extension().string();
        if (it->is_regular_file(error) &&
            (extension == ".wav" || extension == ".aif" || extension == ".aiff" || extension == ".caf"))
            found.push_back(it->path());
    }
    return found;
}

// Seconds of frames in a sound file read with libsndfile; 0 when unreadable.
double SoundSeconds(fs::path const& path)
{
    SF_INFO info = {};
    SNDFILE* const file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return 0.0;
    sf_close(file);
    return info.samplerate > 0 ? double(info.frames) / info.samplerate : 0.0;
}

// The slates' document: what holds a slate and what does not. Each slate's
// centre is stored with its object, in layer units (y grows upwards); the
// view shows the layer's centre at a zoom of its own (kLayerCentre).
constexpr double kLayerZoom = 0.5;
struct StoredSlate {
    char const* name;
    char const* panelClass;
    double x, y;
};
StoredSlate const kStoredSlates[] = {
    {"Strings", "CSlateSequence", 49550.0, 50150.0},
    {"Winds", "CSlateSequence", 50450.0, 50150.0},
    {"Chorus", "CSlateCursor", 49550.0, 49880.0},
    {"Solo", "CSlateCursor", 50450.0, 49880.0},
};

// The slate panels of a dump: the slates' lines, each with the line of its
// content panel (its first child, the next line).
struct SlateOnScreen {
    PanelLine slate;
    PanelLine content;
};

std::vector<SlateOnScreen> ReadSlates(std::vector<PanelLine> const& panels)
{
    std::vector<SlateOnScreen> slates;
    for (std::size_t i = 0; i + 1 < panels.size(); ++i) {
        if (panels[i].name == "CSlateSequence" || panels[i].name == "CSlateCursor")
            slates.push_back({panels[i], panels[i + 1]});
    }
    return slates;
}

// The "MidiNumber" of the patch of that "MidiType" that a saved document
// keeps for the object of that name; -1 when there is none (or the file
// cannot be read yet).
long long SavedMidiNumber(fs::path const& document, std::string const& name, std::string const& type)
{
    AKDictionary file;
    if (!ReadDocument(document, &file))
        return -1;
    AKDictionary const* object = ProgramSessionFiles::FindSavedObject(file, name);
    if (object == nullptr || !object->GetValue(AKString("MidiPatcher")).IsAKValueArray())
        return -1;
    for (AKValue const& item : AKValueGetasAKValueArray(object->GetValue(AKString("MidiPatcher")))) {
        if (!item.IsAKDictionary())
            continue;
        AKDictionary const& patch = AKValueGetasAKDictionary(item);
        AKString word;
        unsigned int number = 0;
        if (AKValueGetasAKString(patch.GetValue(AKString("MidiType")), &word) && word.StdString() == type &&
            AKValueGetasUInt(patch.GetValue(AKString("MidiNumber")), &number, true))
            return number;
    }
    return -1;
}

// The program session on a JACK server of the test's own, over documents
// titled "Concert". The tests that neither quit, nor change the
// preferences or the program's start, run as rows of a shared program
// (ProgramSharedSession), each on its own document.
class OrvelPlayerDocumentView : public ProgramSharedSession
{
protected:
    void SetUp() override
    {
        for (char const* tool : {"jackd", "jack_lsp"}) {
            if (!ProgramHarness::HasCommand(tool))
                ORVEL_SKIP_FOR_ENVIRONMENT() << tool << " is not installed";
        }
        ProgramSession::SetUp();
        mSharedOnJack = true;
    }

    // Saves the fixture's document as "Concert.qvd" in the test's folder,
    // where the program opens it from. The sound files live as long as the
    // fixture's own document, kept to the end of the test.
    fs::path SaveDocument(MixDocument& mix) { return ProgramSession::SaveDocument(mix.document, kTitle); }

    // The tree made whole, then the sequence's slate and the layer stored
    // centred on the window, at a zoom of 1 / 1.5.
    void CentreOnSequence(AKObject* sequence)
    {
        mMix->document->SynchronizeAllAndNotifyGandlerListeners();
        StoreSlateCentre(sequence, kLayerCentre, kLayerCentre);
        StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 1.0 / 1.5);
    }

    // The MIDI document: the single player "Solo" alone, its volume driven
    // by controller 7 on channel 1.
    fs::path SaveMidiDocument()
    {
        QVParams::BuildParamInfoList();
        QVMidiGandler::sShared.InitializeWithCurrentPrefs();
        mMix = std::make_unique<MixDocument>();
        QVObjectPlayable* player = nullptr;
        EXPECT_EQ(mMix->handler->DoEasyNewCursor(&player, AKString("Solo"), 0, 0.0, nullptr, kAKLinkModeLastChildren),
                  0);
        mMix->document->SynchronizeAllAndNotifyGandlerListeners();
        QVMidiPatcher* const patcher = QVMidiGetPatcher(player);
        QVMidiParamPatch* const volume = patcher != nullptr ? patcher->FindParamByTemplateID(kQVPrmID_Volume) : nullptr;
        EXPECT_NE(volume, nullptr);
        if (volume != nullptr) {
            volume->SetMatchMidiType(kQVMidiMessageType_Controller);
            volume->SetMatchMidiChannel(1);
            volume->SetMatchMidiNumber(7);
        }
        return SaveDocument(*mMix);
    }

    // The fixture document: a sequence of that many seconds with a player
    // over a sine.
    fs::path SaveFixtureDocument(double seconds = 1.0)
    {
        mMix = std::make_unique<MixDocument>();
        QVProvider* const sound =
            mMix->Sound(TrackReaderFixtures::Sine(441.0, kMixRate, 0.5), std::max(2.0, seconds + 1.0));
        EXPECT_NE(sound, nullptr);
        if (sound != nullptr)
            mMix->AddSequence(sound, seconds, nullptr);
        return SaveDocument(*mMix);
    }

    // The slates' document: "Strings" (a track and a player), "Winds" (a
    // track), "Empty" (nothing: no slate), and outside sequences the
    // multi-player "Chorus" and the single player "Solo", all over a short
    // sound; the slates' centres of kStoredSlates and the layer's zoom.
    fs::path SaveSlatesDocument()
    {
        mMix = std::make_unique<MixDocument>();
        QVProvider* const sound = mMix->Sound(TrackReaderFixtures::Sine(441.0, kMixRate, 0.5), 0.5);
        EXPECT_NE(sound, nullptr);
        QVTreeHandler* const handler = mMix->handler;
        std::map<std::string, AKObject*> objects;
        for (char const* name : {"Strings", "Winds"}) {
            QVObjectTrack* track = AKNew<QVObjectTrack>("%s", "");
            track->InitWithTrackZones(
                TrackReaderFixtures::MakeZones({{sound, 0.0, 0.5, 1.0}}, kQVTrackZoneFadeDurationDefault));
            QVObjectSequence* sequence = nullptr;
            EXPECT_EQ(handler->DoEasyNewSequenceWithNewTrack(&sequence, AKString(name), &track), 0);
            objects[name] = sequence;
        }
        QVObjectPlayable* player = nullptr;
        EXPECT_EQ(handler->DoEasyNewCursor(&player, AKString(), 0, 0.0, objects["Strings"], kAKLinkModeLastChildren),
                  0);
        QVObjectSequence* empty = nullptr;
        EXPECT_EQ(handler->DoEasyNewSequenceEmpty(&empty, AKString("Empty")), 0);
        EXPECT_EQ(handler->DoEasyNewCursor(&player, AKString("Chorus"), 2, 0.0, nullptr, kAKLinkModeLastChildren), 0);
        objects["Chorus"] = player;
        EXPECT_EQ(handler->DoEasyNewCursor(&player, AKString("Solo"), 0, 0.0, nullptr, kAKLinkModeLastChildren), 0);
        objects["Solo"] = player;
        mMix->document->SynchronizeAllAndNotifyGandlerListeners();
        for (StoredSlate const& stored : kStoredSlates) {
            if (objects[stored.name] != nullptr)
                StoreSlateCentre(objects[stored.name], stored.x, stored.y);
        }
        StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, kLayerZoom);
        return SaveDocument(*mMix);
    }

    // Starts a JACK server, an X server and the program on the document,
    // and waits for the document's window with the program's outputs on
    // the JACK server and the splash gone. Skips where jackd cannot run.
    void Launch(fs::path const& document, bool showFPSGauges)
    {
        mPreferences.showFPSGauges = showFPSGauges;
        mPreferences.oscSendEnabled = mOscSendEnabled;
        ProgramSession::Launch(document, kTitle, true);
        if (IsSkipped() || HasFatalFailure())
            return;
        EXPECT_NE(mProgram.Output().find("# Document Open:\"Concert.qvd\""), std::string::npos) << mProgram.Output();
    }

    // Launch, then waits for the document's one sound to load; false when
    // the test was skipped or has failed on the way.
    bool LaunchWithItsSound(fs::path const& document)
    {
        Launch(document, false);
        if (IsSkipped() || HasFatalFailure())
            return false;
        if (!WaitFor([&] { return SoundsLoaded(1); }, 30s)) {
            ADD_FAILURE() << "the sound did not load: " << ProgramHarness::Tail(mOutput);
            return false;
        }
        return true;
    }

    // A new mix of one sequence of half a second over a sine, centred on the
    // page; null when it could not be made.
    QVObjectSequence* MakeHalfSecondSequence()
    {
        mMix = std::make_unique<MixDocument>();
        QVProvider* const sound = mMix->Sound(TrackReaderFixtures::Sine(441.0, kMixRate, 0.5), 2.0);
        QVObjectSequence* const sequence = sound != nullptr ? mMix->AddSequence(sound, 0.5, nullptr) : nullptr;
        if (sequence != nullptr)
            CentreOnSequence(sequence);
        return sequence;
    }

public:
    // The rows (each opens a copy of its document with OpenRowCopyOf and
    // leaves it saved).
    void SlatesStandAtTheirStoredPlacesAndADraggedSlateIsSavedWhereItWasDropped();
    void TheMidiStripEditsTheSelectedPlayersPatcherAndTheEditIsSaved();
    void WithTheCommandsDrawerOpenASlateIsDeletedByItsButtonAndUndone();
    void OpenersSlideTheirDrawersInOneAtATimeAndEscapeClosesThem();
    void ThePointerRestingOnZoomInShowsItsTooltip();
    void AMarkerDraggedOnATrackIsSavedAndAnEscapedDragLeavesNoStep();
    void ATimeSelectionDraggedOnATrackAndAStoredPresetAreSavedAndTheTracksShowWaveforms();
    void ASequenceSlateOfTwoTracksAndTwoPlayersShowsItsTitleButtonsAndEveryPreset();

protected:
    // Set before Launch for a test that reads the program's OSC replies.
    bool mOscSendEnabled = false;
};

TEST_F(OrvelPlayerDocumentView, TheViewShowsTheDocumentAndItsViewModeIsSavedWithIt)
{
    fs::path const document = SaveFixtureDocument();
    ASSERT_TRUE(fs::is_regular_file(document));
    ASSERT_NE(SavedViewModes(document), 2) << "the fixture starts without the markers view mode";
    Launch(document, true);
    if (IsSkipped() || HasFatalFailure())
        return;

    // The view runs its frames: the renderer dumps its panels, then the
    // screen shows the main background and the load gauge's label.
    ScreenRect view;
    ASSERT_TRUE(WaitFor([&] { return ReadMainPanel(mDump, &view); }, 30s)) << "no panel dump from the document view";
    XWindowPixels shot;
    bool const drawn = WaitForScreen(
        [&](XWindowPixels const& s) {
            return CountColour(s, view, kMainBackground) > view.width * view.height / 2 &&
                   CountLight(s, view.x + kLoadLabelX, view.y + 6, 60, 18, 200) > 20;
        },
        &shot);
    SaveSnapshot(shot, "document-view.png");
    EXPECT_TRUE(drawn) << "background pixels " << CountColour(shot, view, kMainBackground) << " of "
                       << view.width * view.height << ", label pixels "
                       << CountLight(shot, view.x + kLoadLabelX, view.y + 6, 60, 18, 200);

    // "Show Tracks Markers" by its shortcut changes the view alone: the
    // document is only weakly modified, which shows no edited mark and does
    // not make Save available. A new player (Ctrl+K) is an edit; Ctrl+S then
    // saves the document with its view mode.
    TypeKeys("ctrl+alt+m");
    TypeKeys("ctrl+k");
    ASSERT_TRUE(WaitFor([&] { return ShowsEditedMark(true); }, 30s))
        << "no edited mark after a new player: " << ProgramHarness::Tail(mOutput);
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitFor([&] { return SavedViewModes(document) == 2; }, 30s, 100ms))
        << "saved view modes " << SavedViewModes(document) << ": " << ProgramHarness::Tail(mOutput);
    EXPECT_TRUE(WaitFor([&] { return ShowsEditedMark(false); }, 30s)) << "the edited mark stays after the save";

    QuitAndCheckNothingIsLeft();
}

void OrvelPlayerDocumentView::SlatesStandAtTheirStoredPlacesAndADraggedSlateIsSavedWhereItWasDropped()
{
    fs::path const fixture = SaveSlatesDocument();
    ASSERT_TRUE(fs::is_regular_file(fixture));
    ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(fixture, kTitle));
    fs::path const document = mDocument;

    // A slate per sequence with children and per player outside sequences:
    // four, each centred where its object's description puts it, seen
    // from the layer's centre at the layer's zoom (screen y grows down).
    std::vector<SlateOnScreen> slates;
    PanelLine layer;
    auto const shown = [&] {
        std::vector<PanelLine> const panels = ReadPanels(mDump);
        slates = ReadSlates(panels);
        for (PanelLine const& panel : panels) {
            if (panel.name == "CLayerSlates")
                layer = panel;
        }
        return slates.size() == 4 && layer.rect.width > 0;
    };
    ASSERT_TRUE(WaitFor(shown, 30s)) << "not the four slates in the panel dump:\n" << PanelsText();
    SlateOnScreen solo;
    for (StoredSlate const& stored : kStoredSlates) {
        double const x = Middle(layer.rect.x, layer.rect.width) + (stored.x - kLayerCentre) * kLayerZoom;
        double const y = Middle(layer.rect.y, layer.rect.height) - (stored.y - kLayerCentre) * kLayerZoom;
        // A sequence slate is placed at its default size (120 high), then
        // grows downwards to what its sequence panel needs: its top stays.
        bool const grows = std::string(stored.panelClass) == "CSlateSequence";
        double const top = y - 0.5 * 120.0 * 1.5 * kLayerZoom;
        auto const at = std::find_if(slates.begin(), slates.end(), [&](SlateOnScreen const& s) {
            ScreenRect const& r = s.slate.rect;
            return s.slate.name == stored.panelClass && std::fabs(Middle(r.x, r.width) - x) <= 2.0 &&
                   (grows ? std::fabs(r.y - top) <= 2.0 : std::fabs(Middle(r.y, r.height) - y) <= 2.0);
        });
        ASSERT_NE(at, slates.end()) << stored.name << " is not at (" << x << ", " << y << "):\n" << PanelsText();
        if (std::string(stored.name) == "Solo")
            solo = *at;
    }
    // A default slate is 560 units wide, at a scale of 1.5.
    EXPECT_NEAR(solo.slate.rect.width, 560.0 * 1.5 * kLayerZoom, 2.0) << PanelsText();

    // The slate's frame: its band left of its content panel, near its top
    // (away from the resize mark at mid-height).
    ScreenRect const frame = solo.slate.rect;
    ASSERT_GE(solo.content.rect.x - frame.x, 4) << "no frame left of the content:\n" << PanelsText();
    int const pressX = (frame.x + solo.content.rect.x) / 2;
    int const pressY = frame.y + std::max(3, frame.height / 8);
    auto const soloRect = [&](ScreenRect* rect) {
        for (PanelLine const& panel : ReadPanels(mDump)) {
            if (panel.name == solo.slate.name && panel.node == solo.slate.node) {
                *rect = panel.rect;
                return true;
            }
        }
        return false;
    };

    // Drag the frame by (+100, +40) pixels in a few steps. The hand holds
    // still on the spot once the view shows the slate there, so the release
    // carries no speed that would throw the slate further. The press and its
    // moves go in one text of commands, as one stroke: separate ones can
    // leave a pause after the press on a loaded machine that is long enough
    // to make it a hold. (The drags below do the same.)
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    std::string moves;
    for (int step = 1; step <= 4; ++step)
        moves += " mousemove --sync " + std::to_string(pressX + 25 * step) + " " + std::to_string(pressY + 10 * step);
    XDoTool("mousemove --sync " + std::to_string(pressX) + " " + std::to_string(pressY) + " mousedown 1" + moves);
    ScreenRect moved;
    bool const followed =
        WaitNudging([&] { return soloRect(&moved) && moved.x == frame.x + 100 && moved.y == frame.y + 40; }, 30s);
    // The hand's rest before the release, part of the gesture: the slate
    // was drawn moved, so the server stamped the last move before it began.
    std::this_thread::sleep_for(300ms);
    SaveSnapshot("document-slates-dragged.png");
    XDoTool("mouseup 1");
    ASSERT_TRUE(followed) << "the slate did not follow the pointer:\n" << PanelsText();

    // A slate moved by hand is an edit of the document: the window shows
    // the edited mark, and Ctrl+S saves the slate's new centre.
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s))
        << "no edited mark after moving a slate: " << ProgramHarness::Tail(mOutput);
    SaveSnapshot("document-slates.png");
    TypeKeys("ctrl+s");
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(WaitNudging([&] { return SavedSlateCentre(document, "Solo", &x, &y) && x != 50450.0; }, 30s))
        << "the moved slate was not saved: " << ProgramHarness::Tail(mOutput);
    EXPECT_NEAR(x, 50450.0 + 100.0 / kLayerZoom, 1.0);
    EXPECT_NEAR(y, 49880.0 - 40.0 / kLayerZoom, 1.0);
    // The other slates are saved where they stood.
    for (StoredSlate const& stored : kStoredSlates) {
        if (std::string(stored.name) == "Solo")
            continue;
        ASSERT_TRUE(SavedSlateCentre(document, stored.name, &x, &y)) << stored.name;
        EXPECT_NEAR(x, stored.x, 1e-6) << stored.name;
        // A sequence slate grew downwards to its panel's wish, its top kept.
        if (std::string(stored.panelClass) == "CSlateSequence")
            EXPECT_LE(y, stored.y + 1e-6) << stored.name;
        else
            EXPECT_NEAR(y, stored.y, 1e-6) << stored.name;
    }
}

void OrvelPlayerDocumentView::TheMidiStripEditsTheSelectedPlayersPatcherAndTheEditIsSaved()
{
    fs::path const fixture = SaveMidiDocument();
    ASSERT_EQ(SavedMidiNumber(fixture, "Solo", "Controller"), 7) << "the fixture's mapping";
    ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(fixture, kTitle));
    fs::path const document = mDocument;
    auto const find = [&](std::string const& name, std::string const& text, ComponentLine* found) {
        for (ComponentLine const& line : Components()) {
            if (line.name == name && (text.empty() || (!line.texts.empty() && line.texts.front() == text))) {
                *found = line;
                return true;
            }
        }
        return false;
    };

    // "Show Midi Inspector" by its shortcut: the strip along the bottom of
    // the window, 302 pixels less the margin, with no MIDI input here.
    TypeKeys("ctrl+j");
    ComponentLine strip;
    ComponentLine device;
    ASSERT_TRUE(
        WaitFor([&] { return find("CInspMidiView", "", &strip) && find("JCLabel", "No Active Device", &device); }, 30s))
        << "no MIDI strip in the toolkit dump:\n"
        << ComponentsText();
    EXPECT_EQ(strip.rect.height, 300);
    // The content of the strip's window (the lobby's window shows one as
    // well).
    ComponentLine content;
    auto const holdsTheStrip = [&] {
        for (ComponentLine const& line : Components()) {
            ScreenRect const& r = line.rect;
            if (line.name == "CDocWindowView" && r.x <= strip.rect.x && r.y <= strip.rect.y &&
                r.x + r.width >= strip.rect.x + strip.rect.width &&
                r.y + r.height >= strip.rect.y + strip.rect.height) {
                content = line;
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(holdsTheStrip()) << ComponentsText();
    EXPECT_EQ(strip.rect.y + strip.rect.height + 1, content.rect.y + content.rect.height);
    EXPECT_TRUE(find("JCLabel", "Select an Object to Inspect", &device)) << ComponentsText();

    // Select All selects the one player: its rows show, the volume's
    // mapping among them.
    TypeKeys("ctrl+a");
    ComponentLine name;
    ASSERT_TRUE(WaitFor([&] { return find("JCLabel", "Volume", &name); }, 30s)) << "no Volume row:\n"
                                                                                << ComponentsText();
    std::vector<ComponentLine> const lines = Components();
    auto row = std::find_if(lines.begin(), lines.end(), [&](ComponentLine const& line) {
        return line.name == "JCLabel" && !line.texts.empty() && line.texts.front() == "Volume";
    });
    auto number = std::find_if(row, lines.end(), [](ComponentLine const& line) { return line.name == "JCTextEditor"; });
    ASSERT_NE(number, lines.end()) << ComponentsText();
    ASSERT_FALSE(number->texts.empty());
    EXPECT_EQ(number->texts.front(), "7");
    EXPECT_EQ(number->rect.y, name.rect.y) << "the number field of the Volume row";

    // Type 200 into the number field: the patch keeps 127, the document
    // is edited, and Ctrl+S saves the new mapping.
    XDoTool("mousemove --sync " + std::to_string(int(number->rect.CentreX())) + " " +
            std::to_string(int(number->rect.CentreY())));
    XDoTool("click 1");
    XDoTool("key --clearmodifiers End BackSpace BackSpace BackSpace 2 0 0 Return");
    ComponentLine field;
    ASSERT_TRUE(WaitNudging(
        [&] {
            for (ComponentLine const& line : Components())
                if (line.name == "JCTextEditor" && line.rect.x == number->rect.x && line.rect.y == number->rect.y)
                    return !line.texts.empty() && line.texts.front() == "127";
            return false;
        },
        30s))
        << "the number field does not show 127:\n"
        << ComponentsText();
    ASSERT_TRUE(WaitFor([&] { return ShowsEditedMark(true); }, 30s))
        << "no edited mark after the MIDI edit: " << ProgramHarness::Tail(mOutput);
    TypeKeys("ctrl+s");
    EXPECT_TRUE(WaitFor([&] { return SavedMidiNumber(document, "Solo", "Controller") == 127; }, 30s, 100ms))
        << "saved number " << SavedMidiNumber(document, "Solo", "Controller") << ": " << ProgramHarness::Tail(mOutput);
}

void OrvelPlayerDocumentView::WithTheCommandsDrawerOpenASlateIsDeletedByItsButtonAndUndone()
{
    fs::path const fixture = SaveSlatesDocument();
    ASSERT_TRUE(fs::is_regular_file(fixture));
    ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(fixture, kTitle));
    fs::path const document = mDocument;

    // The commands drawer's opener: the push button with tooltip 4.
    PanelLine opener;
    PanelLine main;
    auto const found = [&] {
        return ShowsPanels({{"CMainPanel", -1, &main}, {"LButtonPush", 4, &opener}}) &&
               ReadSlates(ReadPanels(mDump)).size() == 4;
    };
    ASSERT_TRUE(WaitFor(found, 30s)) << "no commands opener or slates in the panel dump:\n" << PanelsText();
    auto const clickAt = [&](double x, double y) {
        XDoTool("mousemove --sync " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " click 1");
    };
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    clickAt(opener.rect.CentreX(), opener.rect.CentreY());

    // The drawer slides down from the top: open once its content reaches
    // the view's top edge. Its command buttons come in their order: Select
    // All, Deselect, Undo, Redo, Cut, Copy, Paste, Duplicate, Delete.
    std::vector<PanelLine> buttons;
    auto const opened = [&] {
        buttons.clear();
        bool atTop = false;
        for (PanelLine const& panel : ReadPanels(mDump)) {
            if (panel.name == "CPanelDrawerCommands")
                atTop = panel.rect.y == main.rect.y;
            if (panel.name == "CCommandButton")
                buttons.push_back(panel);
        }
        return atTop && buttons.size() >= 9;
    };
    ASSERT_TRUE(WaitNudging(opened, 30s)) << "the commands drawer did not open:\n" << PanelsText();
    PanelLine const remove = buttons[8];

    // The first save is the program's own, after an edit (a new player).
    auto const written = fs::last_write_time(document);
    TypeKeys("ctrl+k");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s))
        << "no edited mark after a new player: " << ProgramHarness::Tail(mOutput);
    TypeKeys("ctrl+s");
    AKValue original;
    ASSERT_TRUE(WaitNudging([&] { return fs::last_write_time(document) != written && ShowsEditedMark(false); }, 30s));
    ASSERT_TRUE(WaitFor([&] { return SavedObjects(document, &original); }, 30s));
    ASSERT_NE(FindObjectNamed(original, "Strings"), nullptr);

    // A tap on the frame of "Strings" (top left of the four) selects it.
    std::vector<SlateOnScreen> const slates = ReadSlates(ReadPanels(mDump));
    auto const strings = std::min_element(slates.begin(), slates.end(), [](auto const& a, auto const& b) {
        return a.slate.rect.x + a.slate.rect.y < b.slate.rect.x + b.slate.rect.y;
    });
    ASSERT_EQ(strings->slate.name, "CSlateSequence") << PanelsText();
    ScreenRect const frame = strings->slate.rect;
    std::vector<uint32_t> unselected;
    ASSERT_TRUE(WaitForRegionStill(frame, &unselected)) << "the slate of \"Strings\" does not come to rest";
    clickAt((frame.x + strings->content.rect.x) / 2.0, frame.y + std::max(3, frame.height / 8));
    // Delete once the slate shows selected (filled), its press's highlight
    // over.
    std::vector<uint32_t> selected;
    ASSERT_TRUE(WaitForRegionChange(frame, unselected) && WaitForRegionStill(frame, &selected) &&
                selected != unselected)
        << "the tapped slate of \"Strings\" does not show selected:\n"
        << PanelsText();
    clickAt(remove.rect.CentreX(), remove.rect.CentreY());

    // Delete is an edit: Ctrl+S saves the document without the sequence.
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s))
        << "no edited mark after Delete: " << ProgramHarness::Tail(mOutput);
    TypeKeys("ctrl+s");
    AKValue saved;
    ASSERT_TRUE(WaitNudging(
        [&] { return SavedObjects(document, &saved) && FindObjectNamed(saved, "Strings") == nullptr; }, 30s))
        << "the sequence is still in the saved file: " << ProgramHarness::Tail(mOutput);
    EXPECT_NE(FindObjectNamed(saved, "Winds"), nullptr) << "only the selected sequence went";
    SaveSnapshot("document-commands-drawer.png");

    // One undo brings it back: the saved tree is the first one again.
    TypeKeys("ctrl+z");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s));
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging(
        [&] { return SavedObjects(document, &saved) && FindObjectNamed(saved, "Strings") != nullptr; }, 30s))
        << "the sequence did not come back: " << ProgramHarness::Tail(mOutput);
    EXPECT_TRUE(saved == original) << "the saved tree differs from the first one";
}

void OrvelPlayerDocumentView::OpenersSlideTheirDrawersInOneAtATimeAndEscapeClosesThem()
{
    fs::path const fixture = SaveFixtureDocument();
    ASSERT_TRUE(fs::is_regular_file(fixture));
    ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(fixture, kTitle));
    fs::path const document = mDocument;

    // The sounds and players openers: push buttons with tooltips 6 and 7.
    PanelLine main, sounds, players;
    ASSERT_TRUE(WaitForPanels({{"CMainPanel", -1, &main}, {"LButtonPush", 6, &sounds}, {"LButtonPush", 7, &players}}))
        << "no openers in the panel dump:\n"
        << PanelsText();
    // The drawers shown; a closed drawer is hidden and left out of the dump.
    auto const drawers = [&] {
        std::vector<PanelLine> shown;
        for (PanelLine const& panel : ReadPanels(mDump))
            if (panel.name == "LDrawerForLayer")
                shown.push_back(panel);
        return shown;
    };
    ASSERT_TRUE(drawers().empty()) << PanelsText();
    auto const clickAt = [&](PanelLine const& panel) {
        XDoTool("mousemove --sync " + std::to_string(int(panel.rect.CentreX())) + " " +
                std::to_string(int(panel.rect.CentreY())) + " click 1");
    };
    XDoTool("windowfocus --sync " + std::to_string(mWindow));

    // A side drawer slides in from the right edge and stops 320 units in
    // (it pokes 10 out beyond the edge).
    int const right = main.rect.x + main.rect.width;
    std::vector<PanelLine> shown;
    auto const slidIn = [&] {
        shown = drawers();
        return shown.size() == 1 && shown[0].rect.x == right - 320;
    };
    clickAt(sounds);
    ASSERT_TRUE(WaitNudging(slidIn, 30s)) << "the sounds drawer did not slide in:\n" << PanelsText();
    PanelLine const soundsDrawer = shown[0];
    ScreenRect inside{right - 200, soundsDrawer.rect.y + soundsDrawer.rect.height / 2, 40, 40};
    XWindowPixels shot;
    EXPECT_TRUE(WaitForScreen(
        [&](XWindowPixels const& s) { return CountColour(s, inside, kMainBackground) < 40 * 40 / 10; }, &shot))
        << "the drawer does not cover the view there: " << CountColour(shot, inside, kMainBackground)
        << " pixels of the background";
    SaveSnapshot(shot, "document-sounds-drawer.png");

    // The players opener closes the sounds drawer: one drawer, taller.
    clickAt(players);
    ASSERT_TRUE(WaitNudging([&] { return slidIn() && shown[0].rect.height > soundsDrawer.rect.height; }, 30s))
        << "the players drawer did not replace the sounds drawer:\n"
        << PanelsText();

    // Escape closes it. A key the program has not taken is pressed again,
    // as a person would.
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
        TypeKeys("Escape");
        closed = WaitNudging([&] { return drawers().empty(); }, 10s);
    }
    ASSERT_TRUE(closed) << "Escape left a drawer:\n" << PanelsText();
}

void OrvelPlayerDocumentView::ThePointerRestingOnZoomInShowsItsTooltip()
{
    fs::path const fixture = SaveFixtureDocument();
    ASSERT_TRUE(fs::is_regular_file(fixture));
    ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(fixture, kTitle));
    fs::path const document = mDocument;

    // The zoom-in button: a push button with tooltip 10.
    PanelLine main, zoomIn;
    ASSERT_TRUE(WaitForPanels({{"CMainPanel", -1, &main}, {"LButtonPush", 10, &zoomIn}}))
        << "no zoom-in button in the panel dump:\n"
        << PanelsText();
    // The tooltip shown, when there is one.
    auto const tooltip = [&](PanelLine* line) {
        for (PanelLine const& panel : ReadPanels(mDump))
            if (panel.name == "CFloatPanelTooltip") {
                *line = panel;
                return true;
            }
        return false;
    };

    // Two moves, both on the button, then rest: under load the last motion
    // can wait in the program's queue, and the first one then is on the
    // button too. No nudging here: the pointer must rest. (The pointer
    // starts in the view's middle, where a slate may show a tooltip of its
    // own: the zoom-in button's is told by its place.)
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    int const x = int(zoomIn.rect.CentreX());
    int const y = int(zoomIn.rect.CentreY());
    auto const moved = std::chrono::steady_clock::now();
    XDoTool("mousemove --sync " + std::to_string(x - 2) + " " + std::to_string(y - 6) + " mousemove --sync " +
            std::to_string(x) + " " + std::to_string(y));
    // Below the pointer on the screen, about 20 pixels off, and kept 20
    // from the view's right edge.
    PanelLine tip;
    auto const underPointer = [&] {
        return tooltip(&tip) && tip.rect.y >= y + 12 && tip.rect.y <= y + 26 && tip.rect.x < x &&
               tip.rect.x + tip.rect.width > x - 2;
    };
    ASSERT_TRUE(WaitFor(underPointer, 30s, 50ms)) << "no tooltip under the pointer after the rest:\n"
                                                  << PanelsText() << ProgramHarness::Tail(mOutput);
    EXPECT_GE(std::chrono::steady_clock::now() - moved, 450ms) << "shown before the pointer had rested";
    EXPECT_LE(tip.rect.x + tip.rect.width, main.rect.x + main.rect.width - 20) << PanelsText();
    EXPECT_NE(PanelsText().find("CFloatTooltipText"), std::string::npos) << PanelsText();

    // On the screen: a dark box with light text, once faded in.
    ScreenRect const box = tip.rect;
    XWindowPixels shot;
    auto const dark = [&] {
        int count = 0;
        for (int row = box.y + 4; row < box.y + box.height - 4; ++row)
            for (int col = box.x + 4; col < box.x + box.width - 4; ++col) {
                uint32_t const p = shot.At(col, row);
                count += ((p >> 16) & 0xFF) < 60 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60 ? 1 : 0;
            }
        return count;
    };
    int const inner = (box.width - 8) * (box.height - 8);
    bool const shows = WaitForScreen(
        [&](XWindowPixels const&) {
            return dark() > inner / 2 && CountLight(shot, box.x, box.y, box.width, box.height, 200) > 20;
        },
        &shot);
    SaveSnapshot(shot, "document-tooltip.png");
    EXPECT_TRUE(shows) << "dark pixels " << dark() << " of " << inner << ", light pixels "
                       << CountLight(shot, box.x, box.y, box.width, box.height, 200);
    EXPECT_LT(CountColour(shot, box, kMainBackground), inner / 10) << "the box covers the view there";
}

TEST_F(OrvelPlayerDocumentView, PanicIgnoresOneClickAndStopsAPlayerStartedOverOscOnADoubleClickAsStopAllPlayersDoes)
{
    if (!ProgramHarness::HasCommand("oscdump"))
        ORVEL_SKIP_FOR_ENVIRONMENT() << "oscdump is not installed";
    // Long enough to play through the clicks.
    fs::path const document = SaveFixtureDocument(30.0);
    ASSERT_TRUE(fs::is_regular_file(document));
    mOscSendEnabled = true;
    Launch(document, false);
    if (IsSkipped() || HasFatalFailure())
        return;

    // The program's OSC replies, one line each.
    std::string const replies = (mFolder / "oscdump.txt").string();
    ProgramProcess dump;
    ASSERT_TRUE(dump.Start("/usr/bin/oscdump", {"-L", std::to_string(mOscSendPort)}, {}, replies));
    auto const osc = [&](std::string const& arguments) {
        std::string failure;
        ASSERT_TRUE(SendOsc(arguments, &failure)) << arguments << ": " << failure;
    };
    // The player's play flag, asked for and read from the last reply.
    auto const playing = [&](int* flag) {
        std::size_t const before = ProgramHarness::ReadText(replies).size();
        osc("ssss player :Seq:1 dump play");
        std::string text;
        if (!WaitFor([&] { return (text = ProgramHarness::ReadText(replies)).size() > before; }, 10s, 50ms))
            return false;
        // oscdump -L: ... /quorvex sisi "player" 5 "play" 1
        std::string const key = "\"play\" ";
        std::size_t const at = text.rfind(key);
        if (at == std::string::npos || at < before)
            return false;
        *flag = std::atoi(text.c_str() + at + key.size());
        return true;
    };

    PanelLine main, panic;
    ASSERT_TRUE(WaitForPanels({{"CMainPanel", -1, &main}, {"LButtonPush", 2, &panic}}))
        << "no panic button in the view in the panel dump:\n"
        << PanelsText();

    int flag = -1;
    osc("sssi player :Seq:1 play 1");
    ASSERT_TRUE(WaitFor([&] { return playing(&flag) && flag == 1; }, 30s, 100ms))
        << "the player did not start: " << ProgramHarness::ReadText(replies) << ProgramHarness::Tail(mOutput);

    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(playing(&flag));
    ASSERT_EQ(flag, 1) << "the player stopped by itself";

    std::string const at = std::to_string(int(panic.rect.CentreX())) + " " + std::to_string(int(panic.rect.CentreY()));
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    XDoTool("mousemove --sync " + at + " click 1");
    unsigned long clicked = 0;
    ASSERT_TRUE(ServerTime(&clicked)) << "the X server's time cannot be read";
    // The double click below comes past the double-click time of this one
    // on the server's clock: the two are no triple click.
    ASSERT_TRUE(WaitPastDoubleClickOf(clicked)) << "the X server's clock did not move on";
    ASSERT_TRUE(playing(&flag));
    EXPECT_EQ(flag, 1) << "one click does nothing";

    XDoTool("mousemove --sync " + at + " click --repeat 2 --delay 80 1");
    EXPECT_TRUE(WaitNudging([&] { return playing(&flag) && flag == 0; }, 30s))
        << "a double click did not stop the player: " << ProgramHarness::ReadText(replies);

    // Stop All Players of the Tools menu stops it as well.
    osc("sssi player :Seq:1 play 1");
    ASSERT_TRUE(WaitFor([&] { return playing(&flag) && flag == 1; }, 30s, 100ms))
        << "the player did not start again: " << ProgramHarness::ReadText(replies);
    ASSERT_TRUE(OpenMenu("Tools")) << ComponentsText();
    ASSERT_TRUE(ChooseMenuItem("Stop All Players")) << ComponentsText();
    EXPECT_TRUE(WaitNudging([&] { return playing(&flag) && flag == 0; }, 30s))
        << "Stop All Players did not stop the player: " << ProgramHarness::ReadText(replies);

    dump.Kill();
    QuitAndCheckNothingIsLeft();
}

// The boundaries (each zone's local end) of the first track of a saved
// document, read back by opening it; empty when it cannot be opened yet.
std::vector<double> SavedBoundaries(fs::path const& path)
{
    std::vector<double> ends;
    ProgramSessionFiles::TakeSavedObject<QVObjectTrack>(path, [&](QVObjectTrack& track) {
        for (QVTrackZone const& zone : track.GetTrackZones())
            ends.push_back(zone.GetLocalTimeIntv().end);
        return !ends.empty();
    });
    return ends;
}

void OrvelPlayerDocumentView::AMarkerDraggedOnATrackIsSavedAndAnEscapedDragLeavesNoStep()
{
    // "Strings": one track of two zones, [0, 1] and [1, 2], its slate at the
    // layer's centre shown at its own size; markers shown.
    mMix = std::make_unique<MixDocument>();
    QVProvider* const sound = mMix->Sound(TrackReaderFixtures::Sine(441.0, kMixRate, 0.5), 2.0);
    ASSERT_NE(sound, nullptr);
    QVObjectTrack* track = AKNew<QVObjectTrack>("%s", "");
    track->InitWithTrackZones(TrackReaderFixtures::MakeZones({{sound, 0.0, 1.0, 1.0}, {sound, 1.0, 1.0, 1.0}},
                                                             kQVTrackZoneFadeDurationDefault));
    QVObjectSequence* sequence = nullptr;
    ASSERT_EQ(mMix->handler->DoEasyNewSequenceWithNewTrack(&sequence, AKString("Strings"), &track), 0);
    CentreOnSequence(sequence);
    AKDictionary global;
    global.SetValue(AKString("ViewModes"), AKValueSetasUInt(2));
    mMix->document->GetHostSettings().SetValue(AKString("Global"), AKValueSetasAKDictionary(global));
    ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(SaveDocument(*mMix), kTitle));
    fs::path const document = mDocument;
    std::vector<double> const original = SavedBoundaries(document);
    ASSERT_EQ(original.size(), 2u);
    ASSERT_NEAR(original[0], 1.0, 1e-9);

    // The track panel on the screen; its width shows the whole track.
    PanelLine panel;
    ASSERT_TRUE(WaitForPanels({{"CPanelSeqTrack", -1, &panel}})) << "no track panel in the panel dump:\n"
                                                                 << PanelsText();
    double const secondsPerPixel = 2.0 / panel.rect.width;
    auto const drag = [&](double from, int by, bool escape) {
        int const x = panel.rect.x + int(std::lround(from / secondsPerPixel));
        int const y = panel.rect.y + 3;  // in the markers' strip at the top
        XDoTool("windowfocus --sync " + std::to_string(mWindow));
        XDoTool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
        std::string moves;
        for (int step = 1; step <= 4; ++step)
            moves += " mousemove --sync " + std::to_string(x + by * step / 4) + " " + std::to_string(y);
        XDoTool("mousedown 1" + moves);
        std::this_thread::sleep_for(500ms);
        XDoTool("mousemove_relative --sync 1 0 mousemove_relative --sync -- -1 0");
        std::this_thread::sleep_for(300ms);
        if (escape) {
            XDoTool("key Escape");
            std::this_thread::sleep_for(300ms);
        }
        XDoTool("mouseup 1");
        return x;
    };

    // Dragged 40 pixels right and saved: the boundary moved by 40 pixels of
    // the page's time.
    int const pressed = drag(1.0, 40, false);
    double const expected = (pressed + 40 - panel.rect.x) * secondsPerPixel;
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s))
        << "no edited mark after the marker drag: " << ProgramHarness::Tail(mOutput);
    SaveSnapshot("document-marker.png");
    TypeKeys("ctrl+s");
    std::vector<double> saved;
    ASSERT_TRUE(WaitFor([&] { return (saved = SavedBoundaries(document)).size() == 2 && saved[0] != 1.0; }, 30s))
        << "the moved marker was not saved: " << ProgramHarness::Tail(mOutput);
    EXPECT_NEAR(saved[0], expected, secondsPerPixel);
    EXPECT_NEAR(saved[1], 2.0 + (saved[0] - 1.0), 1e-6) << "the first zone grew, the second kept its length";

    // Dragged again and escaped before the release: nothing changed, so one
    // undo takes the first drag back.
    drag(saved[0], 40, true);
    TypeKeys("ctrl+s");
    // Read once the file reads whole (a save may be writing it).
    std::vector<double> kept;
    ASSERT_TRUE(WaitFor([&] { return (kept = SavedBoundaries(document)).size() == 2; }, 30s))
        << "the document cannot be read after the escaped drag: " << ProgramHarness::Tail(mOutput);
    EXPECT_NEAR(kept[0], saved[0], 1e-9);
    std::string const output = mProgram.Output();
    EXPECT_EQ(output.find("Modify (Move Marker)"), output.rfind("Modify (Move Marker)"))
        << "the escaped drag recorded a step";
    // The undo is an edit: the window shows the edited mark again. A key
    // lost on a loaded machine is typed again (a second undo has nothing
    // left to take back).
    bool undone = false;
    for (int attempt = 0; attempt < 3 && !undone; ++attempt) {
        TypeKeys("ctrl+z");
        undone = WaitNudging([&] { return ShowsEditedMark(true); }, 10s);
    }
    ASSERT_TRUE(undone) << "no edited mark after the undo: " << ProgramHarness::Tail(mOutput);
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitFor([&] { return (saved = SavedBoundaries(document)).size() == 2 && saved[0] == 1.0; }, 30s))
        << "one undo did not take the first drag back: saved " << (saved.empty() ? -1.0 : saved[0]) << " "
        << ProgramHarness::Tail(mOutput);
    EXPECT_NEAR(saved[1], original[1], 1e-9);
}

// The values an OSC dump reply of a player holds, by key, from oscdump's
// line: "<time tag> /quorvex <types> "player" <ID> "play" 1 "time" 1.250000 ...".
std::map<std::string, double> ParseDumpLine(std::string const& line)
{
    std::map<std::string, double> values;
    std::istringstream tokens(line);
    std::string token;
    std::string key;
    while (tokens >> token) {
        if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
            key = token.substr(1, token.size() - 2);
            continue;
        }
        if (!key.empty()) {
            values[key] = std::strtod(token.c_str(), nullptr);
            key.clear();
        }
    }
    return values;
}

// The pixels of a screen rectangle.
std::vector<uint32_t> Region(XWindowPixels const& shot, ScreenRect const& r)
{
    std::vector<uint32_t> pixels;
    for (int row = std::max(0, r.y); row < std::min(shot.height, r.y + r.height); ++row)
        for (int col = std::max(0, r.x); col < std::min(shot.width, r.x + r.width); ++col)
            pixels.push_back(shot.At(col, row));
    return pixels;
}

TEST_F(OrvelPlayerDocumentView, AClickOnAStripsPlayButtonPlaysThePlayerAndAnotherStopsIt)
{
    if (!ProgramHarness::HasCommand("oscdump"))
        ORVEL_SKIP_FOR_ENVIRONMENT() << "oscdump is not installed";
    // A sequence over a 10 s sound with one single player attached.
    mMix = std::make_unique<MixDocument>();
    QVProvider* const sound = mMix->Sound(TrackReaderFixtures::Sine(441.0, kMixRate, 0.5), 10.0);
    ASSERT_NE(sound, nullptr);
    mMix->AddSequence(sound, 10.0, nullptr);
    fs::path const document = SaveDocument(*mMix);
    mOscSendEnabled = true;
    if (!LaunchWithItsSound(document))
        return;

    // The strip's play button (tooltip 43) in the renderer's panel dump.
    ScreenRect play;
    auto const found = [&] {
        for (PanelLine const& panel : ReadPanels(mDump)) {
            if (panel.name == "LButtonThreeStates" && panel.tip == 43 && panel.rect.width > 4) {
                play = panel.rect;
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(WaitFor(found, 30s)) << "no play button in the panel dump:\n" << PanelsText();

    // Replies to dump requests come to the program's OSC send port.
    std::string const dumps = (mFolder / "oscdump.txt").string();
    ProgramProcess listener;
    ASSERT_TRUE(listener.Start("/usr/bin/oscdump", {"-L", std::to_string(mOscSendPort)},
                               ProgramHarness::Environment(mHome, ""), dumps));
    // The reply lines oscdump has written so far.
    auto const replies = [&] {
        std::vector<std::string> lines;
        std::istringstream text(ProgramHarness::ReadText(dumps));
        std::string line;
        while (std::getline(text, line)) {
            if (line.find("/quorvex") != std::string::npos && line.find("\"play\"") != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    };
    // A dump request and the reply that follows it (UDP: one may be lost,
    // the next request is then answered on its own).
    auto const dumpPlayer = [&](std::map<std::string, double>* values) {
        std::size_t const known = replies().size();
        std::string failure;
        if (!SendOsc("ssss player :Seq:1 dump values", &failure))
            return false;
        std::vector<std::string> lines;
        if (!WaitFor(
                [&] {
                    lines = replies();
                    return lines.size() > known;
                },
                3s, 20ms))
            return false;
        *values = ParseDumpLine(lines.back());
        return true;
    };
    // The listener may not be bound yet: requests are made until a reply
    // comes.
    std::map<std::string, double> before;
    ASSERT_TRUE(WaitFor([&] { return dumpPlayer(&before); }, 30s))
        << "no dump reply: " << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(before["play"], 0.0);
    XWindowPixels const idle = GrabScreen();

    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    XDoTool("mousemove --sync " + std::to_string(int(play.CentreX())) + " " + std::to_string(int(play.CentreY())) +
            " click 1");
    std::map<std::string, double> playing;
    ASSERT_TRUE(
        WaitNudging([&] { return dumpPlayer(&playing) && playing["play"] == 1.0 && playing["time"] >= 0.5; }, 30s))
        << "play " << playing["play"] << ", time " << playing["time"] << ": " << ProgramHarness::Tail(mOutput);
    XWindowPixels running;
    EXPECT_TRUE(WaitForScreen([&](XWindowPixels const& s) { return Region(idle, play) != Region(s, play); }, &running))
        << "the play button looks the same while playing";
    SaveSnapshot(running, "document-strip-playing.png");

    // A click on the playing player's play button stops it: its time stays.
    // The pointer still stands on it (a move there would wait for a motion
    // that never comes).
    XDoTool("click 1");
    std::map<std::string, double> stopped;
    ASSERT_TRUE(WaitNudging([&] { return dumpPlayer(&stopped) && stopped["play"] == 0.0; }, 30s))
        << ProgramHarness::Tail(mOutput);
    std::this_thread::sleep_for(500ms);
    std::map<std::string, double> later;
    ASSERT_TRUE(WaitFor([&] { return dumpPlayer(&later); }, 30s)) << "no dump reply: " << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(later["play"], 0.0);
    EXPECT_EQ(later["time"], stopped["time"]) << "the time still moves";
    EXPECT_GT(stopped["time"], playing["time"]);
    listener.Kill();

    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerDocumentView, TheSuppliesDrawerRecordsTheOutputAndLoadsTheRecordingAsANewSequence)
{
    fs::path const document = SaveFixtureDocument();
    ASSERT_TRUE(fs::is_regular_file(document));
    AKValue original;
    ASSERT_TRUE(SavedObjects(document, &original));
    int const sequences = CountSequences(original);
    ASSERT_EQ(sequences, 1);
    // With no record folder set and no music folder, recordings go to the
    // home folder, not to the desktop even where there is one.
    fs::create_directories(mHome / "Desktop");
    Launch(document, false);
    if (IsSkipped() || HasFatalFailure())
        return;
    std::vector<fs::path> const before = SoundFilesUnder(mHome);

    // The supplies opener: the push button with tooltip 3.
    PanelLine main, opener;
    ASSERT_TRUE(WaitForPanels({{"CMainPanel", -1, &main}, {"LButtonPush", 3, &opener}}))
        << "no supplies opener in the panel dump:\n"
        << PanelsText();
    auto const clickAt = [&](PanelLine const& panel) {
        XDoTool("mousemove --sync " + std::to_string(int(panel.rect.CentreX())) + " " +
                std::to_string(int(panel.rect.CentreY())) + " click 1");
    };
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    clickAt(opener);

    // The drawer slides up from the bottom edge: open once its content
    // reaches the view's bottom. The recorder's record button has tooltip
    // 104, its Load button 107.
    PanelLine record, load;
    auto const opened = [&] {
        bool atBottom = false;
        record = load = PanelLine();
        for (PanelLine const& panel : ReadPanels(mDump)) {
            if (panel.name == "CPanelDrawerSupplies")
                atBottom = panel.rect.y + panel.rect.height == main.rect.y + main.rect.height;
            if (panel.tip == 104)
                record = panel;
            if (panel.tip == 107)
                load = panel;
        }
        return atBottom && record.rect.width > 0;
    };
    ASSERT_TRUE(WaitNudging(opened, 30s)) << "the supplies drawer did not open:\n" << PanelsText();
    EXPECT_EQ(load.rect.width, 0) << "no Load before anything was recorded";

    // Two seconds of the document's output, counted from the moment the
    // record file shows, then stop.
    auto const newFiles = [&] {
        std::vector<fs::path> made;
        for (fs::path const& path : SoundFilesUnder(mHome))
            if (std::find(before.begin(), before.end(), path) == before.end())
                made.push_back(path);
        return made;
    };
    clickAt(record);
    ASSERT_TRUE(WaitNudging([&] { return !newFiles().empty(); }, 30s))
        << "recording did not start: " << ProgramHarness::Tail(mOutput);
    std::this_thread::sleep_for(2200ms);
    clickAt(record);

    // A new sound file in the temporary home holds them.
    fs::path recorded;
    auto const written = [&] {
        for (fs::path const& path : newFiles())
            if (SoundSeconds(path) >= 1.9) {
                recorded = path;
                return true;
            }
        return false;
    };
    ASSERT_TRUE(WaitNudging(written, 30s))
        << "no recording of 1.9 s or more in the home folder: " << ProgramHarness::Tail(mOutput);

    // The log names the file at the start and again at the stop, with the
    // seconds it recorded.
    std::string const name = recorded.stem().string();
    std::string const stopLine = "# Record <" + name + "> Stop: ";
    std::string stop;
    ASSERT_TRUE(WaitNudging(
        [&] {
            std::string const output = ProgramHarness::ReadText(mOutput);
            std::size_t const at = output.find(stopLine);
            if (at == std::string::npos)
                return false;
            stop = output.substr(at, output.find('\n', at) - at);
            return true;
        },
        30s))
        << "no stop line for " << name << ": " << ProgramHarness::Tail(mOutput);
    EXPECT_NE(
        ProgramHarness::ReadText(mOutput).find("# Record <" + name + "> Start: to:\"" + recorded.string() + "\"."),
        std::string::npos)
        << ProgramHarness::Tail(mOutput);
    double const seconds = std::atof(stop.c_str() + stopLine.size());
    EXPECT_NEAR(seconds, SoundSeconds(recorded), 0.01) << stop;
    EXPECT_NE(stop.find(" sec. to:\"" + recorded.string() + "\"."), std::string::npos) << stop;

    // Load, once the recorder has stopped, makes a sequence on that file:
    // an edit, which Ctrl+S saves.
    ASSERT_TRUE(WaitNudging([&] { return opened() && load.rect.width > 0; }, 30s))
        << "no Load button after the recording:\n"
        << PanelsText();
    clickAt(load);
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s))
        << "no edited mark after Load: " << ProgramHarness::Tail(mOutput);
    TypeKeys("ctrl+s");
    AKValue saved;
    ASSERT_TRUE(
        WaitNudging([&] { return SavedObjects(document, &saved) && CountSequences(saved) == sequences + 1; }, 30s))
        << "the saved document does not hold one more sequence: " << ProgramHarness::Tail(mOutput);
    EXPECT_NE(ProgramHarness::ReadText(document).find(recorded.filename().string()), std::string::npos)
        << "the new sequence does not name " << recorded;
    EXPECT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << "the edited mark stays after the save";
    SaveSnapshot("document-supplies-drawer.png");

    QuitAndCheckNothingIsLeft();
}

// The time, span and stored presets of the first sequence of a saved
// document, read back by opening it; false when it cannot be opened yet.
struct SavedSequence {
    double time = 0.0;
    double span = 0.0;
    std::vector<bool> presets;
};

bool ReadSavedSequence(fs::path const& path, SavedSequence* saved)
{
    return ProgramSessionFiles::TakeSavedObject<QVObjectSequence>(path, [&](QVObjectSequence& sequence) {
        saved->time = sequence.GetUserTime();
        saved->span = sequence.GetUserSpan();
        saved->presets.clear();
        for (unsigned int n = 0; n < kQVPresetCount; ++n)
            saved->presets.push_back(sequence.GetPresetsBlock().IsPresetExists(n));
        return true;
    });
}

void OrvelPlayerDocumentView::ATimeSelectionDraggedOnATrackAndAStoredPresetAreSavedAndTheTracksShowWaveforms()
{
    // A sequence of 10 s over a sine with two players attached at its start
    // (so its slate shows the presets block), the slate at the layer's
    // centre.
    mMix = std::make_unique<MixDocument>();
    QVProvider* const sound = mMix->Sound(TrackReaderFixtures::Sine(441.0, kMixRate, 0.5), 10.0);
    ASSERT_NE(sound, nullptr);
    QVObjectSequence* const sequence = mMix->AddSequence(sound, 10.0, nullptr);
    ASSERT_NE(sequence, nullptr);
    QVObjectPlayable* second = nullptr;
    ASSERT_EQ(mMix->handler->DoEasyNewCursor(&second, AKString(), 0, 0.0, sequence, kAKLinkModeLastChildren), 0);
    CentreOnSequence(sequence);
    fs::path const fixture = SaveDocument(*mMix);
    SavedSequence original;
    ASSERT_TRUE(ReadSavedSequence(fixture, &original));
    ASSERT_EQ(original.presets.size(), std::size_t(kQVPresetCount));
    ASSERT_FALSE(original.presets[2]) << "the fixture starts without preset C";
    ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(fixture, kTitle));
    fs::path const document = mDocument;
    ASSERT_TRUE(WaitFor([&] { return RowSoundsLoaded(); }, 30s))
        << "the sound did not load: " << ProgramHarness::Tail(mOutput);

    // The track panel and the presets block's ten buttons, in the order of
    // the panel dump (parents first).
    PanelLine track;
    std::vector<PanelLine> presets;
    auto const found = [&] {
        std::vector<PanelLine> const panels = ReadPanels(mDump);
        presets.clear();
        for (std::size_t i = 0; i < panels.size(); ++i) {
            if (panels[i].name == "CPanelSeqTrack")
                track = panels[i];
            // Each preset's button follows its disc; presets that do not
            // fit the block are hidden and left out of the dump.
            if (panels[i].name == "CPanelSeqPresetUnit" && i + 1 < panels.size() && panels[i + 1].name == "LButtonPush")
                presets.push_back(panels[i + 1]);
        }
        return track.rect.width > 0 && presets.size() >= 3;
    };
    ASSERT_TRUE(WaitFor(found, 30s)) << "no track panel or presets block in the panel dump:\n" << PanelsText();

    // Both channel bands of the track hold the waveform's shade all along
    // the sequence, once the waveform is drawn: the quarters of the bands
    // that show none.
    auto const withoutWaveform = [&](XWindowPixels const& shot) {
        std::vector<std::string> missing;
        for (int band = 0; band < 2; ++band) {
            for (int quarter = 0; quarter < 4; ++quarter) {
                ScreenRect const r = {track.rect.x + quarter * track.rect.width / 4,
                                      track.rect.y + band * track.rect.height / 2, track.rect.width / 4,
                                      track.rect.height / 2};
                int waveform = 0;
                for (uint32_t const p : Region(shot, r))
                    waveform += int(p & 0xFF) >= 200 && int(p & 0xFF) > int((p >> 16) & 0xFF) + 60;
                if (waveform < r.width)
                    missing.push_back("band " + std::to_string(band) + " quarter " + std::to_string(quarter));
            }
        }
        return missing;
    };
    XWindowPixels still;
    // The panels are read again with each grab: the slate may still settle.
    bool const drawn =
        WaitForScreen([&](XWindowPixels const& shot) { return found() && withoutWaveform(shot).empty(); }, &still);
    SaveSnapshot(still, "document-sequence-panel.png");
    EXPECT_TRUE(drawn) << "no waveform in " << ::testing::PrintToString(withoutWaveform(still));
    ASSERT_TRUE(found());

    // The page shows the whole sequence. A double click on nothing (past the
    // players at the start) starts a new time selection, dragged 60 pixels
    // right.
    double const secondsPerPixel = 10.0 / track.rect.width;
    int const x = track.rect.x + track.rect.width / 2;
    int const y = int(track.rect.CentreY());
    int const by = 60;
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    std::string moves;
    for (int step = 1; step <= 4; ++step)
        moves += " mousemove --sync " + std::to_string(x + by * step / 4) + " " + std::to_string(y);
    XDoTool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1 mousedown 1" + moves);
    std::this_thread::sleep_for(500ms);
    XDoTool("mousemove_relative --sync 1 0 mousemove_relative --sync -- -1 0");
    std::this_thread::sleep_for(300ms);
    XDoTool("mouseup 1");
    double const from = (x - track.rect.x) * secondsPerPixel;
    double const to = (x + by - track.rect.x) * secondsPerPixel;
    SavedSequence saved;
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return ReadSavedSequence(document, &saved) && saved.span > 0.0; }, 30s))
        << "the time selection was not saved: " << ProgramHarness::Tail(mOutput);
    EXPECT_NEAR(saved.time, 0.5 * (from + to), secondsPerPixel);
    EXPECT_NEAR(saved.span, to - from, secondsPerPixel);
    SaveSnapshot("document-sequence-selection.png");

    // Shift-click on C stores the current settings as preset C.
    PanelLine const c = presets[2];
    XDoTool("mousemove --sync " + std::to_string(int(c.rect.CentreX())) + " " + std::to_string(int(c.rect.CentreY())));
    XDoTool("keydown shift click 1 keyup shift");
    // Saved once the view shows C stored: its disc takes a lighter ground.
    ScreenRect const middle = {int(c.rect.CentreX()) - 4, int(c.rect.CentreY()) - 4, 9, 9};
    XWindowPixels shown;
    EXPECT_TRUE(
        WaitForScreen([&](XWindowPixels const& s) { return CountColour(s, middle, kStoredPresetGround) >= 8; }, &shown))
        << "preset C does not show as stored";
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return ReadSavedSequence(document, &saved) && saved.presets[2]; }, 30s))
        << "preset C was not saved: " << ProgramHarness::Tail(mOutput);
    for (unsigned int n = 0; n < kQVPresetCount; ++n)
        EXPECT_EQ(saved.presets[n], n == 2) << "preset " << char('A' + n);
    SaveSnapshot("document-sequence-preset.png");
}

TEST_F(OrvelPlayerDocumentView, ADoubleClickCountsByTheHandsTimeWhenTheProgramTakesItsEventsLate)
{
    // A sequence of half a second, the whole of it on the page. The
    // program's first pointer event waits two seconds before the program
    // takes it, as while a document loads; later the second press of a
    // double click on nothing waits a second. The clicks were made 0.1 s
    // apart: they start a new time selection, dragged 40 pixels right,
    // which Ctrl+S saves.
    double const length = 0.5;
    QVObjectSequence* const sequence = MakeHalfSecondSequence();
    ASSERT_NE(sequence, nullptr);
    fs::path const document = SaveDocument(*mMix);
    mPointerInCornerAtStart = true;
    if (!LaunchWithItsSound(document))
        return;
    PanelLine track;
    ASSERT_TRUE(WaitForPanels({{"CPanelSeqTrack", -1, &track}})) << "no track panel in the panel dump:\n"
                                                                 << PanelsText();
    double const secondsPerPixel = length / track.rect.width;
    int const x = track.rect.x + track.rect.width * 3 / 4;
    int const y = track.rect.CentreY();

    // The program is stopped while the hand acts, and goes on after `wait`.
    auto const takenLate = [&](std::string const& commands, std::chrono::milliseconds wait) {
        ASSERT_TRUE(ProcessStop::StopAndWait(mProgram.Pid())) << "the program did not stop";
        XDoTool(commands);
        std::this_thread::sleep_for(wait);
        ASSERT_EQ(kill(mProgram.Pid(), SIGCONT), 0);
    };
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    takenLate("mousemove --sync " + std::to_string(x) + " " + std::to_string(y), 2000ms);
    ASSERT_FALSE(HasFatalFailure());
    std::this_thread::sleep_for(500ms);
    XDoTool("click 1");
    std::this_thread::sleep_for(100ms);
    takenLate("mousedown 1", 1000ms);
    ASSERT_FALSE(HasFatalFailure());
    std::string moves;
    for (int step = 1; step <= 4; ++step)
        moves += " mousemove --sync " + std::to_string(x + 10 * step) + " " + std::to_string(y);
    XDoTool(moves);
    std::this_thread::sleep_for(300ms);
    XDoTool("mouseup 1");
    TypeKeys("ctrl+s");
    SavedSequence saved;
    ASSERT_TRUE(WaitNudging([&] { return ReadSavedSequence(document, &saved) && saved.span > 0.01; }, 30s))
        << "the new time selection was not saved: " << ProgramHarness::Tail(mOutput);
    EXPECT_NEAR(saved.time, (x + 20 - track.rect.x) * secondsPerPixel, 2 * secondsPerPixel);
    EXPECT_NEAR(saved.span, 40 * secondsPerPixel, 2 * secondsPerPixel);

    QuitAndCheckNothingIsLeft();
}

void OrvelPlayerDocumentView::ASequenceSlateOfTwoTracksAndTwoPlayersShowsItsTitleButtonsAndEveryPreset()
{
    // The sequence "Strings" of two tracks over a sine with two players
    // attached (so its slate shows the presets block), its slate at its
    // default size in the middle of a view that shows it one to one.
    mMix = std::make_unique<MixDocument>();
    QVProvider* const sound = mMix->Sound(TrackReaderFixtures::Sine(441.0, kMixRate, 0.5), 10.0);
    ASSERT_NE(sound, nullptr);
    QVObjectTrackArray tracks;
    for (int t = 0; t < 2; ++t) {
        QVObjectTrack* const track = AKNew<QVObjectTrack>("%s", "");
        track->InitWithTrackZones(
            TrackReaderFixtures::MakeZones({{sound, 0.0, 10.0, 1.0}}, kQVTrackZoneFadeDurationDefault));
        tracks.Push(track);
    }
    QVObjectSequence* sequence = nullptr;
    ASSERT_EQ(mMix->handler->DoEasyNewSequenceWithNewTracks(&sequence, AKString("Strings"), &tracks), 0);
    for (int p = 0; p < 2; ++p) {
        QVObjectPlayable* player = nullptr;
        ASSERT_EQ(mMix->handler->DoEasyNewCursor(&player, AKString(), 0, 0.0, sequence, kAKLinkModeLastChildren), 0);
    }
    CentreOnSequence(sequence);
    ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(SaveDocument(*mMix), kTitle));
    fs::path const document = mDocument;

    // The presets block, the buttons over its discs, the sequence's title
    // bar (the first title after its panel) and the zoom-in button (tooltip
    // 10), in the order of the panel dump; hidden panels are left out.
    PanelLine block, title, zoomIn;
    std::vector<PanelLine> presets;
    auto const found = [&] {
        std::vector<PanelLine> const panels = ReadPanels(mDump);
        presets.clear();
        title = PanelLine();
        for (std::size_t i = 0; i < panels.size(); ++i) {
            if (panels[i].name == "CPanelSeqPresetsBlock")
                block = panels[i];
            if (panels[i].name == "CPanelSeqMain" && i + 1 < panels.size() && panels[i + 1].name == "CSmartTitleHandle")
                title = panels[i + 1];
            if (panels[i].name == "LButtonPush" && panels[i].tip == 10)
                zoomIn = panels[i];
            if (panels[i].name == "CPanelSeqPresetUnit" && i + 1 < panels.size() && panels[i + 1].name == "LButtonPush")
                presets.push_back(panels[i + 1]);
        }
        return block.rect.width > 0 && title.rect.width > 0 && zoomIn.rect.width > 0 && !presets.empty();
    };
    ASSERT_TRUE(WaitFor(found, 30s)) << "no presets block, title or zoom button in the panel dump:\n" << PanelsText();
    // The pointer rests outside the window, where no tooltip comes up.
    XDoTool("mousemove --sync 0 0");
    // The sequence's name and the zoom button's plus read light on their
    // dark grounds once drawn (the panels read again with each grab).
    auto const lightIn = [](XWindowPixels const& shot, PanelLine const& panel) {
        return CountLight(shot, panel.rect.x, panel.rect.y, panel.rect.width, panel.rect.height, 180);
    };
    XWindowPixels shot;
    bool const drawn = WaitForScreen(
        [&](XWindowPixels const& s) { return found() && lightIn(s, title) >= 20 && lightIn(s, zoomIn) >= 20; }, &shot);
    SaveSnapshot(shot, "document-sequence-slate.png");
    ASSERT_TRUE(found());

    // All ten presets show, each inside its block.
    ASSERT_EQ(presets.size(), std::size_t(kQVPresetCount)) << PanelsText();
    for (std::size_t n = 0; n < presets.size(); ++n) {
        ScreenRect const& r = presets[n].rect;
        EXPECT_GE(r.x, block.rect.x - 2) << "preset " << char('A' + n);
        EXPECT_LE(r.x + r.width, block.rect.x + block.rect.width + 2) << "preset " << char('A' + n);
    }
    EXPECT_TRUE(drawn) << "the sequence's title (" << lightIn(shot, title) << " light pixels) or the zoom-in "
                       << "button's picture (" << lightIn(shot, zoomIn) << ") does not read light";

    // A Shift-click at the centre of each preset's disc stores that preset:
    // all ten are within reach. A stored preset's disc takes a lighter
    // ground; the middle of the disc, where the neighbours' discs reach a
    // pixel at most, is watched before the next click (its letter covers
    // about half of it).
    auto const storedShows = [&](XWindowPixels const& s, PanelLine const& preset) {
        ScreenRect const middle = {int(preset.rect.CentreX()) - 4, int(preset.rect.CentreY()) - 4, 9, 9};
        return CountColour(s, middle, kStoredPresetGround) >= 8;
    };
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    unsigned long lastClick = 0;
    for (std::size_t n = 0; n < presets.size(); ++n) {
        PanelLine const& preset = presets[n];
        // Clicks this near each other count as one double click within
        // 0.6 s of the server's stamps: each click comes later on the
        // server's clock, to be a click of its own.
        if (n > 0) {
            ASSERT_TRUE(WaitPastDoubleClickOf(lastClick)) << "the X server's clock did not move on";
        }
        XDoTool("mousemove --sync " + std::to_string(int(preset.rect.CentreX())) + " " +
                std::to_string(int(preset.rect.CentreY())));
        XDoTool("keydown shift click 1 keyup shift");
        ASSERT_TRUE(ServerTime(&lastClick)) << "the X server's time cannot be read";
        XWindowPixels stored;
        bool const shown = WaitNudging(
            [&] {
                stored = GrabScreen();
                return storedShows(stored, preset);
            },
            30s);
        if (!shown)
            SaveSnapshot(stored, "document-sequence-slate-preset-missing.png");
        ASSERT_TRUE(shown) << "preset " << char('A' + n)
                           << " does not show as stored after its Shift-click: " << ProgramHarness::Tail(mOutput);
    }
    TypeKeys("ctrl+s");
    SavedSequence saved;
    auto const allStored = [&] {
        if (!ReadSavedSequence(document, &saved) || saved.presets.size() != kQVPresetCount)
            return false;
        for (bool const stored : saved.presets)
            if (!stored)
                return false;
        return true;
    };
    EXPECT_TRUE(WaitNudging(allStored, 30s)) << "not every preset was saved: " << ProgramHarness::Tail(mOutput);
    for (unsigned int n = 0; n < saved.presets.size(); ++n)
        EXPECT_TRUE(saved.presets[n]) << "preset " << char('A' + n);
    SaveSnapshot("document-sequence-slate-preset.png");
}

// The drag folders the program left in a temporary folder.
std::vector<fs::path> DragFoldersIn(fs::path const& temporary)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(temporary, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().rfind("Orvel-Player-Drag-", 0) == 0)
            found.push_back(it->path());
    return found;
}

TEST_F(OrvelPlayerDocumentView, ATrackPartThatCannotBeExportedByADragOutShowsWhyAndTheProgramGoesOn)
{
    // A sequence of half a second whose time selection, 8 ms around its
    // middle, is too short to bounce; the program's temporary folder is one
    // of the test's.
    double const length = 0.5;
    QVObjectSequence* const sequence = MakeHalfSecondSequence();
    ASSERT_NE(sequence, nullptr);
    sequence->LowSetUserTimeAndSpan(length / 2.0, 0.008, false);
    fs::path const document = SaveDocument(*mMix);
    fs::path const temporary = mFolder / "temporary";
    fs::create_directories(temporary);
    mEnvironment["TMPDIR"] = temporary.string();
    if (!LaunchWithItsSound(document))
        return;
    PanelLine track;
    ASSERT_TRUE(WaitForPanels({{"CPanelSeqTrack", -1, &track}})) << "no track panel in the panel dump:\n"
                                                                 << PanelsText();
    // The page shows the whole sequence.
    double const secondsPerPixel = length / track.rect.width;

    // The alert's line in the toolkit dump once it shows that text.
    auto const alertShowing = [&](std::string const& text, ComponentLine* alert) {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* window = ProgramSessionDumps::FindComponent(components, "JCAlertWindow");
        bool const says = ProgramSessionDumps::FindComponent(components, "Label", [&](ComponentLine const& c) {
                              return c.Text().find(text) != std::string::npos;
                          }) != nullptr;
        if (window != nullptr && alert != nullptr)
            *alert = *window;
        return window != nullptr && says;
    };
    // Alt+Ctrl pressed on the time selection drags its part out to the
    // system: the part is written first, at the press. The export fails
    // with that error; the alert shows its text over the view, legible,
    // while the button and the keys are released under it; `dismiss`
    // closes it.
    // The next press at the same place comes after the double-click time
    // of the server's clock: it is no second click of the press released
    // under the alert.
    unsigned long pressed = 0;
    auto const exportFails = [&](std::string const& error, std::string const& name,
                                 std::function<void(ComponentLine const&)> const& dismiss) {
        // The track where it stands now (its slate may have grown since).
        ASSERT_TRUE(WaitForPanels({{"CPanelSeqTrack", -1, &track}})) << PanelsText();
        int const x = track.rect.x + int(std::lround(track.rect.width / 2.0));  // the selection's middle
        int const y = track.rect.CentreY();
        XDoTool("windowfocus --sync " + std::to_string(mWindow));
        XDoTool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
        if (pressed != 0) {
            ASSERT_TRUE(WaitPastDoubleClickOf(pressed)) << "the X server's clock did not move on";
        }
        XDoTool("keydown alt keydown ctrl mousedown 1");
        ASSERT_TRUE(ServerTime(&pressed)) << "the X server's time cannot be read";
        for (int step = 1; step <= 4; ++step)
            XDoTool("mousemove --sync " + std::to_string(x + 60 * step) + " " + std::to_string(y));
        std::string const text = "The track part could not be exported.  (Error " + error;
        ComponentLine alert;
        bool const shown = WaitNudging([&] { return alertShowing(text, &alert); }, 30s);
        // Dark glyphs on the alert's light ground, right of its icon, once
        // the alert has drawn (it is in the dump before it is on the screen,
        // and may be placed after it first shows: its place is read again
        // with each look).
        ScreenRect r = alert.rect;
        auto const light = [&](XWindowPixels const& shot) {
            return CountLight(shot, r.x + 80, r.y + 8, r.width - 90, r.height - 60, 200);
        };
        auto const dark = [&](XWindowPixels const& shot) {
            return shot.CountDark(r.x + 80, r.y + 8, r.width - 90, r.height - 60, 90);
        };
        XWindowPixels shot;
        bool const drawn =
            shown && WaitForScreen(
                         [&](XWindowPixels const& s) {
                             if (alertShowing(text, &alert))
                                 r = alert.rect;
                             return light(s) >= (r.width - 90) * (r.height - 60) * 3 / 4 && dark(s) >= 300;
                         },
                         &shot);
        SaveSnapshot(shot, "document-part-export-" + name + ".png");
        XDoTool("mouseup 1 keyup ctrl keyup alt");
        ASSERT_TRUE(shown) << "no alert for " << error << " after a press at (" << x << ", " << y << "):\n"
                           << ComponentsText() << PanelsText() << ProgramHarness::Tail(mOutput);
        EXPECT_TRUE(drawn) << "the alert does not read dark on light: " << light(shot) << " light pixels of "
                           << (r.width - 90) * (r.height - 60) << ", " << dark(shot) << " dark";
        dismiss(alert);
        ASSERT_TRUE(WaitNudging(
            [&] { return ProgramSessionDumps::FindComponent(Components(), "JCAlertWindow") == nullptr; }, 30s))
            << "the alert stays:\n"
            << ComponentsText();
        EXPECT_TRUE(DragFoldersIn(temporary).empty()) << "a drag folder is left in " << temporary;
    };

    // The selection is too short to bounce; Return closes the alert.
    exportFails("-568 kQVErrorBouncerInvalidParameter", "bounce-failed", [&](ComponentLine const&) {
        Window alert = 0;
        ASSERT_TRUE(FindWindow("Orvel-Player", &alert));
        TypeKeysInto(alert, "Return");
    });
    if (HasFatalFailure())
        return;

    // The temporary folder is gone and a file stands in its place: no
    // folder can be made to write in. A click on Ok closes the alert.
    fs::rename(temporary, mFolder / "temporary-moved");
    std::ofstream(temporary) << "not a folder";
    exportFails("-896 kAKErrorCantFindFile", "no-folder", [&](ComponentLine const&) {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* ok = ProgramSessionDumps::FindComponent(
            components, "TextButton", [](ComponentLine const& c) { return c.Text() == "Ok"; });
        ASSERT_NE(ok, nullptr) << ComponentsText();
        ClickOn(*ok);
    });
    if (HasFatalFailure())
        return;
    fs::remove(temporary);
    fs::rename(mFolder / "temporary-moved", temporary);
    EXPECT_TRUE(SoundFilesUnder(temporary).empty()) << "a sound file was left in " << temporary;

    // The view takes the pointer as before: a double click on nothing
    // starts a new time selection, dragged 40 pixels right, which Ctrl+S
    // saves.
    int const x = track.rect.x + track.rect.width * 3 / 4;
    int const y = track.rect.CentreY();
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    std::string moves;
    for (int step = 1; step <= 4; ++step)
        moves += " mousemove --sync " + std::to_string(x + 10 * step) + " " + std::to_string(y);
    XDoTool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1 mousedown 1" + moves);
    std::this_thread::sleep_for(300ms);
    XDoTool("mouseup 1");
    TypeKeys("ctrl+s");
    SavedSequence saved;
    ASSERT_TRUE(WaitNudging([&] { return ReadSavedSequence(document, &saved) && saved.span > 0.01; }, 30s))
        << "the new time selection was not saved: " << ProgramHarness::Tail(mOutput);
    EXPECT_NEAR(saved.time, (x + 20 - track.rect.x) * secondsPerPixel, 2 * secondsPerPixel);
    EXPECT_NEAR(saved.span, 40 * secondsPerPixel, 2 * secondsPerPixel);
    SaveSnapshot("document-part-export-after.png");

    QuitAndCheckNothingIsLeft();
}

// The rows above, by group, each group in one started program on a JACK
// server of its own (see ProgramSharedSession): a row saves its document,
// opens its own copy of it, acts, and leaves it saved, and the document is
// closed unedited. A group's rows share no document.
struct ViewRow {
    char const* name;
    void (OrvelPlayerDocumentView::*body)();
};

struct ViewGroup {
    char const* name;
    std::vector<ViewRow> rows;
};

void PrintTo(ViewGroup const& group, std::ostream* stream) { *stream << group.name; }

ViewGroup const kViewGroups[] = {
    {"Slates",
     {
         {"SlatesStandAtTheirStoredPlacesAndADraggedSlateIsSavedWhereItWasDropped",
          &OrvelPlayerDocumentView::SlatesStandAtTheirStoredPlacesAndADraggedSlateIsSavedWhereItWasDropped},
         {"WithTheCommandsDrawerOpenASlateIsDeletedByItsButtonAndUndone",
          &OrvelPlayerDocumentView::WithTheCommandsDrawerOpenASlateIsDeletedByItsButtonAndUndone},
         {"ASequenceSlateOfTwoTracksAndTwoPlayersShowsItsTitleButtonsAndEveryPreset",
          &OrvelPlayerDocumentView::ASequenceSlateOfTwoTracksAndTwoPlayersShowsItsTitleButtonsAndEveryPreset},
         {"TheMidiStripEditsTheSelectedPlayersPatcherAndTheEditIsSaved",
          &OrvelPlayerDocumentView::TheMidiStripEditsTheSelectedPlayersPatcherAndTheEditIsSaved},
     }},
    {"Pointer",
     {
         {"OpenersSlideTheirDrawersInOneAtATimeAndEscapeClosesThem",
          &OrvelPlayerDocumentView::OpenersSlideTheirDrawersInOneAtATimeAndEscapeClosesThem},
         {"ThePointerRestingOnZoomInShowsItsTooltip",
          &OrvelPlayerDocumentView::ThePointerRestingOnZoomInShowsItsTooltip},
         {"AMarkerDraggedOnATrackIsSavedAndAnEscapedDragLeavesNoStep",
          &OrvelPlayerDocumentView::AMarkerDraggedOnATrackIsSavedAndAnEscapedDragLeavesNoStep},
         {"ATimeSelectionDraggedOnATrackAndAStoredPresetAreSavedAndTheTracksShowWaveforms",
          &OrvelPlayerDocumentView::ATimeSelectionDraggedOnATrackAndAStoredPresetAreSavedAndTheTracksShowWaveforms},
     }},
};

class OrvelPlayerDocumentViewShared : public OrvelPlayerDocumentView, public ::testing::WithParamInterface<ViewGroup>
{};

TEST_P(OrvelPlayerDocumentViewShared, EachRowActsOnItsOwnDocument)
{
    RunRows(
        GetParam().rows, [](ViewRow const& row) { return std::string(row.name); },
        [&](ViewRow const& row) {
            ASSERT_NO_FATAL_FAILURE((this->*row.body)());
            ASSERT_NO_FATAL_FAILURE(CloseRowDocument(false));
        });
}

INSTANTIATE_TEST_SUITE_P(Groups, OrvelPlayerDocumentViewShared, ::testing::ValuesIn(kViewGroups),
                         [](::testing::TestParamInfo<ViewGroup> const& info) { return std::string(info.param.name); });

}  // namespace

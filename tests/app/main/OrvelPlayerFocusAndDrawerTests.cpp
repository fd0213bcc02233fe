// Keyboard focus and the list drawers in the running program, end to end:
// the built Orvel-Player on an X server of the test's own opens a saved
// document. One click on an inspector field gives it the keys, also right
// after a choice in a popup of the inspector: what is typed lands in the
// field and in the saved document, and nothing of it reaches the document
// view (whose selection stays as it was); Tab goes on to the next field;
// a change of the player over OSC meanwhile leaves what is being typed.
// A row of the sounds drawer
// pressed and dragged into the layer makes a sequence of that row's sound,
// for the first, a middle and the last row; a row dragged out and released
// back over the open drawer is caught by the drawer and changes nothing; a
// row dropped on a track replaces the track's sound, one Ctrl+Z undoing it.
// The tests run as rows of one started program (ProgramSharedSession), each
// on a copy of its own document opened from the lobby's window; the sounds
// of a row's document leave the program with it.

#include "tests/app/support/ProgramSharedSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::FindControlOfLabel;

// The source end, in seconds, of every zone of every track of a saved
// document: each sound of the fixture lasts a whole number of seconds of
// its own, and a sequence made of a sound plays it whole.
void CollectZoneEnds(AKValue const& value, std::vector<double>* ends)
{
    if (value.IsAKDictionary()) {
        AKDictionary const& dictionary = AKValueGetasAKDictionary(value);
        AKValue const& list = dictionary.GetValue(AKString("Zones"));
        if (list.IsAKValueArray()) {
            for (AKValue const& item : AKValueGetasAKValueArray(list)) {
                double end = NAN;
                AKValueGetasFloat64(AKValueGetasAKDictionary(item).GetValue(AKString("end")), &end, false);
                ends->push_back(end);
            }
        }
        for (auto const& entry : dictionary.Entries())
            CollectZoneEnds(entry.second, ends);
    } else if (value.IsAKValueArray()) {
        for (AKValue const& item : AKValueGetasAKValueArray(value))
            CollectZoneEnds(item, ends);
    }
}

// How many zones of a saved document play each sound of the fixture (the
// sound of i + 1 seconds at index i).
std::vector<int> ZonesPerSound(AKDictionary const& file, std::size_t sounds)
{
    std::vector<double> ends;
    CollectZoneEnds(file.GetValue(AKString("Objects")), &ends);
    std::vector<int> counts(sounds, 0);
    for (double end : ends) {
        long const index = std::lround(end) - 1;
        if (index >= 0 && index < long(sounds) && std::fabs(end - double(index + 1)) < 1e-6)
            ++counts[std::size_t(index)];
    }
    return counts;
}

std::string Text(std::vector<int> const& counts)
{
    std::string text;
    for (int count : counts)
        text += std::to_string(count) + " ";
    return text;
}

class OrvelPlayerFocusAndDrawers : public ProgramSharedSession
{
protected:
    static constexpr std::size_t kSounds = 3;

    // The drawers' document: three sequences, each of one sound ("Alpha"
    // of 1 s, "Bravo" of 2 s, "Charlie" of 3 s) with a player, stacked on
    // the right of the view where the side drawers come out over them, and
    // a multi-player "Chorus" of two on the left.
    void SaveDrawersDocument()
    {
        mMix = std::make_unique<MixDocument>();
        char const* const names[kSounds] = {"Alpha", "Bravo", "Charlie"};
        for (std::size_t i = 0; i < kSounds; ++i) {
            double const seconds = double(i + 1);
            QVProvider* const sound = WriteSound(std::string(names[i]) + ".wav", seconds);
            ASSERT_NE(sound, nullptr);
            QVObjectSequence* const sequence = mMix->AddSequence(sound, seconds, nullptr);
            sequence->akmSetName(AKString(names[i]), false);
            ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre + 500.0, kLayerCentre + 300.0 - 300.0 * i);
        }
        QVObjectPlayable* chorus = nullptr;
        ASSERT_EQ(mMix->handler->DoEasyNewCursor(&chorus, AKString("Chorus"), 2, 0.0, nullptr, kAKLinkModeLastChildren),
                  0);
        ProgramSessionFiles::StoreSlateCentre(chorus, kLayerCentre - 200.0, kLayerCentre - 500.0);
        mMix->document->SynchronizeAllAndNotifyGandlerListeners();
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
        mDocument = SaveDocument(mMix->document, kTitle);
    }

    // A copy of the drawers' document opened in the row, its sounds loaded.
    void OpenWithTheSounds()
    {
        ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(mDrawers, kTitle));
        ASSERT_TRUE(WaitNudging([&] { return RowSoundsLoaded(); }, 30s))
            << "the sounds did not load: " << ProgramHarness::Tail(mOutput);
    }

    // Ctrl+I, then a click on the title bar of the multi-player "Chorus":
    // the inspector shows it in its Object rubric.
    void InspectTheChorus()
    {
        TypeKeys("ctrl+i");
        ASSERT_TRUE(WaitNudging([&] { return FieldText("Name") != "?" || InspectorShown(); }, 30s))
            << "no inspector after Ctrl+I:\n"
            << ComponentsText();
        // The title bar of the slate's content, once the view stands beside
        // the inspector.
        PanelLine title;
        auto const found = [&] {
            std::vector<PanelLine> const panels = Panels();
            bool beside = false, inCursor = false;
            title = PanelLine();
            for (PanelLine const& panel : panels) {
                if (panel.name == "CMainPanel")
                    beside = panel.rect.x >= kInspectorWidth;
                if (panel.name.rfind("CSlate", 0) == 0)
                    inCursor = panel.name == "CSlateCursor";
                if (inCursor && panel.name == "CSmartTitleHandle" && title.rect.width == 0)
                    title = panel;
            }
            return beside && title.rect.width > 0;
        };
        ASSERT_TRUE(WaitNudging(found, 30s)) << "no multi-player beside the inspector:\n" << PanelsText();
        SaveSnapshot("focus-inspector.png");
        // The bar's middle, right of the short name: a tap on the name
        // itself, a multi-player's triangle, would fold the players.
        ClickAt(title.rect.CentreX(), title.rect.CentreY());
        ASSERT_TRUE(WaitNudging([&] { return FieldText("Name") == "Chorus"; }, 30s))
            << "the inspector does not show the multi-player at " << title.rect.x << " " << title.rect.y << ":\n"
            << PanelsText() << "\n"
            << ComponentsText();
    }
    // The drawers' document open with its sounds loaded, and the
    // multi-player in the inspector.
    void InspectTheChorusOfTheDrawersDocument()
    {
        ASSERT_NO_FATAL_FAILURE(OpenWithTheSounds());
        ASSERT_NO_FATAL_FAILURE(InspectTheChorus());
    }
    bool InspectorShown() const
    {
        std::vector<ComponentLine> const components = Components();
        return ProgramSessionDumps::FindComponent(components, "CInspView") != nullptr;
    }

    // Presses at a point and drags at once, as a hand does, in small steps
    // through the points given, resting a little on each; releases at the
    // last one or, with `jump`, after one leap to that point (the release
    // then comes where no drag event came first).
    void PressAndDrag(int x, int y, std::vector<std::pair<int, int>> const& path, std::pair<int, int> jump = {-1, -1})
    {
        XDoTool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
        std::this_thread::sleep_for(100ms);
        int px = x, py = y;
        for (auto const& [tx, ty] : path) {
            for (int step = 1; step <= 8; ++step) {
                XDoTool("mousemove --sync " + std::to_string(px + (tx - px) * step / 8) + " " +
                        std::to_string(py + (ty - py) * step / 8));
                std::this_thread::sleep_for(40ms);
            }
            px = tx;
            py = ty;
            std::this_thread::sleep_for(300ms);
        }
        if (jump.first >= 0)
            XDoTool("mousemove " + std::to_string(jump.first) + " " + std::to_string(jump.second) + " mouseup 1");
        else
            XDoTool("mouseup 1");
    }

    // The document of many tracks, each over a sound of its own
    // (SaveManySoundsDocument).
    static constexpr int kMany = 40;
    void SaveManySoundsDocument();

public:
    // The rows (each opens a copy of its document with OpenRowCopyOf and
    // leaves it saved).
    void ARowOfTheSoundsDrawerDraggedIntoTheLayerMakesASequenceOfItsSound();
    void ARowOfTheSoundsDrawerDroppedOnATrackReplacesItsSoundAsOneUndoStep();
    void AfterAColorLabelChoiceOneClickInSpeedTakesWhatIsTyped();
    void TypingInAFieldSurvivesAChangeOfThePlayerOverOsc();
    void TheWheelScrollsTheListOfTheSoundsDrawer();

    // The drawers' document and the one of many sounds, kept aside
    // (KeptAside) before the lobby's is saved.
    fs::path mDrawers;
    fs::path mManySounds;
};

void OrvelPlayerFocusAndDrawers::ARowOfTheSoundsDrawerDraggedIntoTheLayerMakesASequenceOfItsSound()
{
    ASSERT_NO_FATAL_FAILURE(OpenWithTheSounds());

    // The sounds opener (tooltip 6) slides the drawer in; its list shows
    // one row a sound, in the order of their names.
    PanelLine opener, list;
    ASSERT_TRUE(WaitForPanels({{"LButtonPush", 6, &opener}})) << PanelsText();
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    ClickAt(opener.rect.CentreX(), opener.rect.CentreY());
    auto const opened = [&] {
        PanelLine drawer;
        return ShowsPanels({{"LDrawerForLayer", -1, &drawer}, {"CInternalList", -1, &list}}) &&
               drawer.rect.x + drawer.rect.width < opener.rect.x + opener.rect.width + 20;
    };
    ASSERT_TRUE(WaitNudging(opened, 30s)) << "the sounds drawer did not open:\n" << PanelsText();
    // The list where it stands once the drawer has stopped sliding.
    ASSERT_TRUE(WaitForRegionStill(list.rect)) << "the sounds drawer does not come to rest";
    ASSERT_TRUE(opened());

    // Each row, dragged to an empty place of the layer, makes one more
    // sequence of its sound; Ctrl+Z takes it back before the next row.
    int const rowX = list.rect.x + 60;
    auto const rowY = [&](std::size_t row) { return list.rect.y + 32 * int(row) + 16; };
    int const dropX = 200, dropY = 200;
    AKDictionary file;
    for (std::size_t row = 0; row < kSounds; ++row) {
        std::vector<int> wanted(kSounds, 1);
        ++wanted[row];
        PressAndDrag(rowX, rowY(row), {{dropX, dropY}});
        bool const saved =
            SaveAndRead([&](AKDictionary const& saved) { return ZonesPerSound(saved, kSounds) == wanted; }, &file);
        SaveSnapshot("drawer-row-" + std::to_string(row) + ".png");
        EXPECT_TRUE(saved) << "row " << row << ": zones per sound " << Text(ZonesPerSound(file, kSounds))
                           << ProgramHarness::Tail(mOutput);
        TypeKeys("ctrl+z");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s));
    }

    // A row dragged out over the layer and back, released over the open
    // drawer in front of the middle sequence (its track, then its ruler),
    // the pointer last resting on the part of the sequence left of the
    // drawer: the drawer catches both, nothing changes. The next drag into
    // the layer shows that only it made something.
    std::vector<PanelLine> tracks, rulers;
    for (PanelLine const& panel : Panels()) {
        if (panel.name == "CPanelSeqTrack")
            tracks.push_back(panel);
        if (panel.name == "LRulebar")
            rulers.push_back(panel);
    }
    auto const byY = [](PanelLine const& a, PanelLine const& b) { return a.rect.y < b.rect.y; };
    std::sort(tracks.begin(), tracks.end(), byY);
    std::sort(rulers.begin(), rulers.end(), byY);
    ASSERT_EQ(tracks.size(), kSounds) << PanelsText();
    ASSERT_EQ(rulers.size(), kSounds) << PanelsText();
    for (PanelLine const& behind : {tracks[1], rulers[1]}) {
        ASSERT_LT(behind.rect.x, list.rect.x - 40) << "the sequence does not show left of the drawer";
        ASSERT_GT(behind.rect.x + behind.rect.width, list.rect.CentreX()) << "the drawer does not cover the sequence";
        PressAndDrag(rowX, rowY(0), {{dropX, dropY}, {list.rect.x - 30, behind.rect.CentreY()}},
                     {list.rect.CentreX(), behind.rect.CentreY()});
    }
    PressAndDrag(rowX, rowY(2), {{dropX, dropY}});
    EXPECT_TRUE(SaveAndRead(
        [&](AKDictionary const& saved) {
            return ZonesPerSound(saved, kSounds) == std::vector<int>{1, 1, 2};
        },
        &file))
        << "zones per sound " << Text(ZonesPerSound(file, kSounds)) << ProgramHarness::Tail(mOutput);
    SaveSnapshot("drawer-after-drops-over-drawer.png");
}

void OrvelPlayerFocusAndDrawers::ARowOfTheSoundsDrawerDroppedOnATrackReplacesItsSoundAsOneUndoStep()
{
    ASSERT_NO_FATAL_FAILURE(OpenWithTheSounds());

    PanelLine opener, list;
    ASSERT_TRUE(WaitForPanels({{"LButtonPush", 6, &opener}})) << PanelsText();
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    ClickAt(opener.rect.CentreX(), opener.rect.CentreY());
    auto const opened = [&] {
        PanelLine drawer;
        return ShowsPanels({{"LDrawerForLayer", -1, &drawer}, {"CInternalList", -1, &list}}) &&
               drawer.rect.x + drawer.rect.width < opener.rect.x + opener.rect.width + 20;
    };
    ASSERT_TRUE(WaitNudging(opened, 30s)) << "the sounds drawer did not open:\n" << PanelsText();
    // The list where it stands once the drawer has stopped sliding.
    ASSERT_TRUE(WaitForRegionStill(list.rect)) << "the sounds drawer does not come to rest";
    ASSERT_TRUE(opened());

    // The middle sequence's track ("Bravo"), where it shows left of the
    // drawer.
    std::vector<PanelLine> tracks;
    for (PanelLine const& panel : Panels())
        if (panel.name == "CPanelSeqTrack")
            tracks.push_back(panel);
    std::sort(tracks.begin(), tracks.end(), [](PanelLine const& a, PanelLine const& b) { return a.rect.y < b.rect.y; });
    ASSERT_EQ(tracks.size(), kSounds) << PanelsText();
    PanelLine const& bravo = tracks[1];
    ASSERT_LT(bravo.rect.x, list.rect.x - 40) << "the sequence does not show left of the drawer";

    // "Charlie" (the third row) dropped on it: the track plays Charlie whole.
    int const rowX = list.rect.x + 60;
    int const charlieY = list.rect.y + 32 * 2 + 16;
    int const dropX = std::max(bravo.rect.x + 10, list.rect.x - 60);
    PressAndDrag(rowX, charlieY, {{dropX, bravo.rect.CentreY()}});
    AKDictionary file;
    EXPECT_TRUE(SaveAndRead(
        [&](AKDictionary const& saved) {
            return ZonesPerSound(saved, kSounds) == std::vector<int>{1, 0, 2};
        },
        &file))
        << "zones per sound " << Text(ZonesPerSound(file, kSounds)) << ProgramHarness::Tail(mOutput);
    SaveSnapshot("drawer-row-on-track.png");

    // One Ctrl+Z gives the track its own sound back.
    TypeKeys("ctrl+z");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s));
    EXPECT_TRUE(SaveAndRead(
        [&](AKDictionary const& saved) {
            return ZonesPerSound(saved, kSounds) == std::vector<int>{1, 1, 1};
        },
        &file))
        << "after undo, zones per sound " << Text(ZonesPerSound(file, kSounds)) << ProgramHarness::Tail(mOutput);
}

// The saved value of a parameter of the object of that name; NaN when
// absent.
double SavedParameter(AKDictionary const& file, std::string const& name, char const* key)
{
    double value = NAN;
    if (AKDictionary const* object = ProgramSessionFiles::FindSavedObject(file, name))
        AKValueGetasFloat64(object->GetValue(AKString(key)), &value, false);
    return value;
}

// Whether a saved document holds that speed and wow for the multi-player.
std::function<bool(AKDictionary const&)> ChorusSpeedAndWowAre(double speed, double wow)
{
    return [speed, wow](AKDictionary const& saved) {
        return SavedParameter(saved, "Chorus", "State.Speed") == speed &&
               SavedParameter(saved, "Chorus", "State.SpeedWow") == wow;
    };
}

std::string ChorusSpeedAndWowText(AKDictionary const& saved)
{
    return "saved speed " + std::to_string(SavedParameter(saved, "Chorus", "State.Speed")) + " and wow " +
           std::to_string(SavedParameter(saved, "Chorus", "State.SpeedWow"));
}

void OrvelPlayerFocusAndDrawers::AfterAColorLabelChoiceOneClickInSpeedTakesWhatIsTyped()
{
    ASSERT_NO_FATAL_FAILURE(InspectTheChorusOfTheDrawersDocument());

    // "Red" chosen in the Object rubric's Color Label popup.
    ComponentLine popup;
    ASSERT_TRUE(WaitNudging(
        [&] {
            std::vector<ComponentLine> const components = Components();
            ComponentLine const* found = FindControlOfLabel(components, "Color Label", "ComboBox");
            if (found != nullptr)
                popup = *found;
            return found != nullptr;
        },
        30s))
        << "no Color Label popup:\n"
        << ComponentsText();
    ClickOn(popup);
    ASSERT_TRUE(ChooseMenuItem("Red")) << "Red could not be chosen:\n" << ComponentsText();
    ASSERT_TRUE(WaitNudging(
        [&] {
            std::vector<ComponentLine> const components = Components();
            ComponentLine const* found = FindControlOfLabel(components, "Color Label", "ComboBox");
            return found != nullptr && found->Text() == "Red";
        },
        30s))
        << ComponentsText();

    // One click in Speed, then Ctrl+A, the digits and Return, as a person
    // types them: the field takes them all, the view none.
    std::vector<ComponentLine> const components = Components();
    ComponentLine const* speed = FindControlOfLabel(components, "Speed", "TextEditor");
    ASSERT_NE(speed, nullptr) << ComponentsText();
    ClickOn(*speed);
    ASSERT_TRUE(WaitNudging([&] { return FieldHasTheKeys("Speed"); }, 30s))
        << "one click does not give Speed the keys:\n"
        << ComponentsText();
    TypeKeys("ctrl+a");
    TypeText("1.5");
    ASSERT_TRUE(WaitNudging([&] { return FieldText("Speed") == "1.5"; }, 30s))
        << "Speed shows \"" << FieldText("Speed") << "\", not what was typed";
    TypeKeys("Return");
    SaveSnapshot("focus-speed-typed.png");
    // Tab goes on to the next field, Speed Wow, not to the view.
    TypeKeys("Tab");
    ASSERT_TRUE(WaitNudging([&] { return FieldHasTheKeys("Speed Wow"); }, 30s))
        << "Tab does not give Speed Wow the keys:\n"
        << ComponentsText();
    TypeKeys("ctrl+a");
    TypeText("0.25");
    ASSERT_TRUE(WaitNudging([&] { return FieldText("Speed Wow") == "0.25"; }, 30s))
        << "Speed Wow shows \"" << FieldText("Speed Wow") << "\", not what was typed";
    TypeKeys("Return");
    AKDictionary file;
    EXPECT_TRUE(SaveAndRead(ChorusSpeedAndWowAre(1.5, 0.25), &file))
        << ChorusSpeedAndWowText(file) << ", the fields show \"" << FieldText("Speed") << "\" and \""
        << FieldText("Speed Wow") << "\"\n"
        << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(FieldText("Name"), "Chorus") << "the selection changed:\n" << ComponentsText();
}

// A value of the player that changes over OSC while a person is typing in
// another of its fields: the inspector shows the new value and leaves what
// is being typed as it is, and Return then commits what was typed.
void OrvelPlayerFocusAndDrawers::TypingInAFieldSurvivesAChangeOfThePlayerOverOsc()
{
    ASSERT_NO_FATAL_FAILURE(InspectTheChorusOfTheDrawersDocument());

    ASSERT_NO_FATAL_FAILURE(TypeIntoFieldUncommitted("Speed Wow", "0.25"));

    // The multi-player by the node ID its Object rubric shows.
    long const id = std::lround(std::atof(FieldText("ID").c_str()));
    ASSERT_GT(id, 0) << "no ID in the Object rubric: \"" << FieldText("ID") << "\"";
    std::string failure;
    ASSERT_TRUE(SendOsc("sisf player " + std::to_string(id) + " speed 1.5", &failure)) << failure;
    ASSERT_TRUE(WaitNudging([&] { return FieldText("Speed").rfind("1.5", 0) == 0; }, 30s))
        << "the inspector does not show the speed sent over OSC: \"" << FieldText("Speed") << "\"\n"
        << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(FieldText("Speed Wow"), "0.25") << "what was typed was written over";
    SaveSnapshot("focus-typing-kept.png");

    TypeKeys("Return");
    AKDictionary file;
    EXPECT_TRUE(SaveAndRead(ChorusSpeedAndWowAre(1.5, 0.25), &file)) << ChorusSpeedAndWowText(file) << "\n"
                                                                     << ProgramHarness::Tail(mOutput);
}

// One sequence of forty tracks, each over a sound of its own: more rows
// than the sounds drawer shows.
void OrvelPlayerFocusAndDrawers::SaveManySoundsDocument()
{
    mMix = std::make_unique<MixDocument>();
    QVObjectTrackArray tracks;
    for (int i = 0; i < kMany; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Take%02d.wav", i + 1);
        QVProvider* const sound = WriteSound(name, 0.1);
        ASSERT_NE(sound, nullptr);
        QVObjectTrack* const track = AKNew<QVObjectTrack>("%s", "");
        track->InitWithTrackZones(
            TrackReaderFixtures::MakeZones({{sound, 0.0, 0.1, 1.0}}, kQVTrackZoneFadeDurationDefault));
        tracks.Push(track);
    }
    QVObjectSequence* sequence = nullptr;
    ASSERT_EQ(mMix->handler->DoEasyNewSequenceWithNewTracks(&sequence, AKString("Takes"), &tracks), 0);
    ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre - 400.0, kLayerCentre);
    mMix->document->SynchronizeAllAndNotifyGandlerListeners();
    ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
    mDocument = SaveDocument(mMix->document, kTitle);
}

void OrvelPlayerFocusAndDrawers::TheWheelScrollsTheListOfTheSoundsDrawer()
{
    ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(mManySounds, kTitle));
    ASSERT_TRUE(WaitNudging([&] { return RowSoundsLoaded(); }, 60s)) << ProgramHarness::Tail(mOutput);

    PanelLine opener, list;
    ASSERT_TRUE(WaitForPanels({{"LButtonPush", 6, &opener}})) << PanelsText();
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    ClickAt(opener.rect.CentreX(), opener.rect.CentreY());
    auto const opened = [&] {
        PanelLine drawer;
        return ShowsPanels({{"LDrawerForLayer", -1, &drawer}, {"CInternalList", -1, &list}}) &&
               drawer.rect.x + drawer.rect.width < opener.rect.x + opener.rect.width + 20;
    };
    ASSERT_TRUE(WaitNudging(opened, 30s)) << "the sounds drawer did not open:\n" << PanelsText();
    // The rows' names as drawn (left of where the scroller's knob shows),
    // once the drawer stands still.
    ScreenRect const rows = {list.rect.x + 4, list.rect.y + 4, list.rect.width / 2, list.rect.height - 8};
    auto const crop = [&](XWindowPixels const& shot) {
        std::vector<uint32_t> pixels;
        for (int y = rows.y; y < rows.y + rows.height; ++y)
            for (int x = rows.x; x < rows.x + rows.width; ++x)
                pixels.push_back(shot.At(x, y));
        return pixels;
    };
    // The pointer rests on the list first (a row it passes over may
    // light up).
    XDoTool("mousemove --sync " + std::to_string(list.rect.CentreX()) + " " + std::to_string(list.rect.CentreY()));
    std::vector<uint32_t> before;
    ASSERT_TRUE(WaitNudging(
        [&] {
            std::vector<uint32_t> const first = crop(GrabScreen());
            std::this_thread::sleep_for(500ms);
            before = crop(GrabScreen());
            return opened() && first == before;
        },
        30s));
    SaveSnapshot("drawer-wheel-before.png");
    for (int notch = 0; notch < 3; ++notch)
        XDoTool("click 5");
    XWindowPixels shot;
    bool const scrolled = WaitForScreen([&](XWindowPixels const& s) { return crop(s) != before; }, &shot, 10s);
    SaveSnapshot(shot, "drawer-wheel-after.png");
    EXPECT_TRUE(scrolled) << "the wheel did not scroll the list of sounds";
}

// The rows above in one started program (see ProgramSharedSession): a row
// opens a copy of its document, and once it is closed its sounds are
// released, so that the sounds drawer of the next row lists its own alone,
// and their loads are its own.
struct DrawerRow {
    char const* name;
    void (OrvelPlayerFocusAndDrawers::*body)();
};

DrawerRow const kDrawerRows[] = {
    {"ARowOfTheSoundsDrawerDraggedIntoTheLayerMakesASequenceOfItsSound",
     &OrvelPlayerFocusAndDrawers::ARowOfTheSoundsDrawerDraggedIntoTheLayerMakesASequenceOfItsSound},
    {"ARowOfTheSoundsDrawerDroppedOnATrackReplacesItsSoundAsOneUndoStep",
     &OrvelPlayerFocusAndDrawers::ARowOfTheSoundsDrawerDroppedOnATrackReplacesItsSoundAsOneUndoStep},
    {"AfterAColorLabelChoiceOneClickInSpeedTakesWhatIsTyped",
     &OrvelPlayerFocusAndDrawers::AfterAColorLabelChoiceOneClickInSpeedTakesWhatIsTyped},
    {"TypingInAFieldSurvivesAChangeOfThePlayerOverOsc",
     &OrvelPlayerFocusAndDrawers::TypingInAFieldSurvivesAChangeOfThePlayerOverOsc},
    {"TheWheelScrollsTheListOfTheSoundsDrawer", &OrvelPlayerFocusAndDrawers::TheWheelScrollsTheListOfTheSoundsDrawer},
};

TEST_F(OrvelPlayerFocusAndDrawers, EachRowActsOnItsOwnDocumentAndSounds)
{
    ASSERT_NO_FATAL_FAILURE(SaveManySoundsDocument());
    mManySounds = KeptAside("many-sounds");
    ASSERT_NO_FATAL_FAILURE(SaveDrawersDocument());
    mDrawers = KeptAside("drawers");
    // The lobby holds no sound: the sounds drawer lists the row's alone,
    // the first, the middle and the last of them as the rows mean.
    mMix = std::make_unique<MixDocument>();
    mDocument = SaveDocument(mMix->document, kTitle);
    RunRows(
        std::vector<DrawerRow>(std::begin(kDrawerRows), std::end(kDrawerRows)),
        [](DrawerRow const& row) { return std::string(row.name); },
        [&](DrawerRow const& row) {
            ASSERT_NO_FATAL_FAILURE((this->*row.body)());
            ASSERT_NO_FATAL_FAILURE(CloseRowDocument(false));
            ASSERT_NO_FATAL_FAILURE(ReleaseUnusedSounds());
        });
}

}  // namespace

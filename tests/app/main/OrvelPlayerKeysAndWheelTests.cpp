// Keys and the wheel in the running program, as a person sends them: the
// built Orvel-Player on an X server of the test's own opens a saved document
// of the sequence "Strings" and the player "Solo". Every shortcut of the
// command table with Shift and Alt runs its command whether Shift or Alt
// goes down first (on X, Alt pressed while Shift is held is the Meta key);
// one notch of the mouse wheel moves a slider, a numeric box and the layer
// of slates (the wheel turned up raises a value, and the layer follows the
// wheel as the views that scroll do); Escape closes a dialog after one of its fields
// was edited, and cancels the save browser from its name field;
// "Load Sounds..." loads a sound whose path was typed into its browser.
// A letter pressed alone starts the sequences whose starter key it is: held
// for one that plays while held, pressed twice for one that toggles; the
// behaviours that go back take the sequence's player back where the key
// started it. A double click anywhere on a player's volume slider sets 0
// dB, wherever the knob stood. Zoom In takes the "+" of the main keyboard, typed with Shift
// or not.
// The tests that start no server of their own, set no preference and
// leave none changed run as rows in one started program
// (ProgramSharedSession), each on its own copy of its document.

#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectPoolable.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/app/support/ProgramSharedSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tree/objects/AKObjectUIPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;

class OrvelPlayerKeysAndWheel : public ProgramSharedSession
{
protected:
    // The fixture's sequence, above the single player "Solo" standing
    // alone, at that volume (dB).
    // Double-clicks the saved player's volume slider (at -6 dB) at that
    // fraction of its track, away from its knob, and checks it reads 0 dB.
    void DoubleClickAVolumeSliderFromMinusSix(double at, char const* snapshot)
    {
        PanelLine box, slider;
        ASSERT_TRUE(WidenThePlayersSlate(&box, &slider)) << "no volume slider in the widened slate:\n" << PanelsText();
        // The slider where it stands once the slate has stopped growing.
        PanelLine slate;
        ASSERT_TRUE(FindInLowestSlate("CSlateCursor", -1, &slate)) << PanelsText();
        ASSERT_TRUE(WaitForRegionStill(slate.rect)) << "the widened slate does not come to rest";
        ASSERT_TRUE(FindInLowestSlate("LSliderLinear", 50, &slider)) << PanelsText();
        int const y = slider.rect.CentreY();
        int const x = slider.rect.x + static_cast<int>(slider.rect.width * at);
        auto const volume = [](AKDictionary const& saved) { return SavedState(saved, "Solo", "Volume"); };
        AKDictionary file;
        std::vector<uint32_t> const before = GrabRegion(slider.rect);
        XDoTool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click --repeat 2 --delay 100 1");
        // The knob glides to 0 dB, each step an edit: saved until the file
        // holds it.
        ASSERT_TRUE(WaitForRegionChange(slider.rect, before)) << "the slider did not move";
        EXPECT_TRUE(SaveUntilRead([&](AKDictionary const& saved) { return std::fabs(volume(saved)) < 0.05; }, &file))
            << "the double click left the volume at " << volume(file) << " dB";
        SaveSnapshot(snapshot);
    }

    void SaveDocumentWithAPlayer(double volume = 0.0)
    {
        mMix = std::make_unique<MixDocument>();
        QVProvider* const sound = WriteSound("Strings.wav", 2.0);
        ASSERT_NE(sound, nullptr);
        QVObjectSequence* const sequence = mMix->AddSequence(sound, 1.0, nullptr);
        sequence->akmSetName(AKString("Strings"), false);
        ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre, kLayerCentre + 150.0);
        QVObjectPlayable* player = nullptr;
        ASSERT_EQ(mMix->handler->DoEasyNewCursor(&player, AKString("Solo"), 0, 0.0, nullptr, kAKLinkModeLastChildren),
                  0);
        player->SetUserVolume(volume);
        mMix->document->SynchronizeAllAndNotifyGandlerListeners();
        AKDictionary slate;
        slate.SetValue(AKString("PosX"), AKValueSetasFloat64(kLayerCentre));
        slate.SetValue(AKString("PosY"), AKValueSetasFloat64(kLayerCentre - 150.0));
        AKDictionary peer;
        peer.SetValue(AKString("Slate"), AKValueSetasAKDictionary(slate));
        // The player's slate shows its panoramic box when it is wide enough.
        peer.SetValue(AKString("InspextRubric"), AKValueSetasUInt(1));
        AKDictionary holder;
        holder.SetValue(AKString("UIPeer"), AKValueSetasAKDictionary(peer));
        EXPECT_EQ(AKObjectUIPeerHelpers::UIPeerReadFromDictionary(player, holder), 0);
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
        mDocument = SaveDocument(mMix->document, kTitle);
    }

    struct Starter {
        char const* name;
        char key;
        unsigned int behaviour;
        double y;
    };

    // Sequences over a long sound, each with a starter key; by default
    // "Strings" on E plays while the key is held, "Winds" on W toggles at
    // each press.
    void SaveDocumentWithStarters(std::vector<Starter> const& starters = {
                                      Starter{"Strings", 'E', kQVStarterBehaviorPush, kLayerCentre + 150.0},
                                      Starter{"Winds", 'W', kQVStarterBehaviorToggle, kLayerCentre - 150.0}})
    {
        mMix = std::make_unique<MixDocument>();
        QVProvider* const sound = WriteSound("Strings.wav", 10.0);
        ASSERT_NE(sound, nullptr);
        for (Starter const& starter : starters) {
            QVObjectSequence* const sequence = mMix->AddSequence(sound, 10.0, nullptr);
            sequence->akmSetName(AKString(starter.name), false);
            EXPECT_TRUE(sequence->SetUserUIStarterKey(static_cast<unsigned int>(starter.key - 'A' + 1)));
            sequence->SetUserUIStarterBehavior(starter.behaviour);
            ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre, starter.y);
        }
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
        mDocument = SaveDocument(mMix->document, kTitle);
    }

    // A value of the sequence of that name: the value of that key (such as
    // "play" or "time") of its player (a sequence plays through its
    // players), from an OSC dump reply that came after asking (oscdump
    // writes the replies to mReplies); false when none came (UDP may lose
    // one).
    bool SequenceValue(std::string const& name, std::string const& key, double* value) const
    {
        std::string const quoted = "\"" + key + "\"";
        auto const replies = [&] {
            std::vector<std::string> lines;
            std::istringstream text(ProgramHarness::ReadText(mReplies));
            std::string line;
            while (std::getline(text, line))
                if (line.find("/quorvex") != std::string::npos && line.find(quoted) != std::string::npos)
                    lines.push_back(line);
            return lines;
        };
        std::size_t const known = replies().size();
        std::string failure;
        if (!SendOsc("ssss player :" + name + ":1 dump values", &failure))
            return false;
        std::vector<std::string> lines;
        if (!ProgramHarness::WaitFor(
                [&] {
                    lines = replies();
                    return lines.size() > known;
                },
                3s, 20ms))
            return false;
        // "... "play" 1 "time" ...": the value after the key.
        std::istringstream tokens(lines.back());
        std::string token;
        while (tokens >> token)
            if (token == quoted && tokens >> token) {
                *value = std::strtod(token.c_str(), nullptr);
                return true;
            }
        return false;
    }

    // Whether the sequence of that name plays.
    bool SequencePlays(std::string const& name, bool* plays) const
    {
        double value = 0.0;
        if (!SequenceValue(name, "play", &value))
            return false;
        *plays = value != 0.0;
        return true;
    }

    // Waits until the sequence plays, or does not.
    bool WaitForSequencePlaying(std::string const& name, bool playing)
    {
        bool plays = !playing;
        return WaitNudging([&] { return SequencePlays(name, &plays) && plays == playing; }, 30s);
    }

    // Drags the right handle of the player's slate, once it stands still,
    // until the slate shows its panoramic box and its volume slider; a drag
    // that came too early (the view still busy) is made again.
    bool WidenThePlayersSlate(PanelLine* box, PanelLine* slider)
    {
        auto const widen = [&] {
            PanelLine slate, before;
            bool const still = WaitNudging(
                [&] {
                    bool const found = FindInLowestSlate("CSlateCursor", -1, &slate);
                    bool const same = found && slate.rect.x == before.rect.x && slate.rect.y == before.rect.y &&
                                      slate.rect.width == before.rect.width && slate.rect.width > 0;
                    before = slate;
                    return same;
                },
                30s);
            if (!still)
                return false;
            int const handleY = slate.rect.CentreY();
            int const handleX = slate.rect.x + slate.rect.width - 4;
            XDoTool("mousemove --sync " + std::to_string(handleX) + " " + std::to_string(handleY) + " mousedown 1");
            for (int dx = 50; dx <= 250; dx += 50) {
                std::this_thread::sleep_for(100ms);
                XDoTool("mousemove --sync " + std::to_string(handleX + dx) + " " + std::to_string(handleY));
            }
            // Released once the slate has followed the handle.
            WaitForRegionStill({slate.rect.x, slate.rect.y, slate.rect.width + 250, slate.rect.height});
            XDoTool("mouseup 1");
            return WaitNudging(
                [&] {
                    return FindInLowestSlate("LNumericBox", -1, box) && FindInLowestSlate("LSliderLinear", 50, slider);
                },
                10s);
        };
        bool widened = false;
        for (int attempt = 0; attempt < 3 && !widened; ++attempt)
            widened = widen();
        return widened;
    }

    // The width of the sequence's slate, 0 when the view shows none.
    int SequenceSlateWidth() const
    {
        for (PanelLine const& panel : Panels())
            if (panel.name == "CSlateSequence")
                return panel.rect.width;
        return 0;
    }

    // Ctrl, then Shift and Alt in that order (or Alt and Shift), then the
    // key; released the other way round.
    void PressCtrlShiftAlt(std::string const& key, bool shiftFirst)
    {
        char const* const first = shiftFirst ? "shift" : "alt";
        char const* const second = shiftFirst ? "alt" : "shift";
        XDoTool("windowfocus --sync " + std::to_string(mWindow) + " keydown ctrl keydown " + first + " keydown " +
                second + " key " + key + " keyup " + second + " keyup " + first + " keyup ctrl");
    }

    // The value of that name in the "State" of the saved object; NaN when
    // there is none.
    static double SavedState(AKDictionary const& file, std::string const& object, std::string const& name)
    {
        AKDictionary const* const found =
            ProgramSessionFiles::FindObjectNamed(file.GetValue(AKString("Objects")), object);
        if (found == nullptr || !found->GetValue(AKString("State")).IsAKDictionary())
            return std::nan("");
        double value = 0.0;
        if (!AKValueGetasFloat64(AKValueGetasAKDictionary(found->GetValue(AKString("State"))).GetValue(AKString(name)),
                                 &value, true))
            return std::nan("");
        return value;
    }

    // The last panel of that class (and tooltip, unless -1) among the
    // panels of the slate that lies lowest on the screen.
    bool FindInLowestSlate(char const* name, long tip, PanelLine* found) const
    {
        std::vector<PanelLine> const panels = Panels();
        std::size_t slate = panels.size();
        for (std::size_t i = 0; i < panels.size(); ++i)
            if (panels[i].name == "CSlateCursor" || panels[i].name == "CSlateSequence")
                if (slate == panels.size() || panels[i].rect.y > panels[slate].rect.y)
                    slate = i;
        bool any = false;
        for (std::size_t i = slate; i < panels.size(); ++i) {
            if (i > slate && (panels[i].name == "CSlateCursor" || panels[i].name == "CSlateSequence"))
                break;
            if (panels[i].name == name && (tip < 0 || panels[i].tip == tip) && panels[i].rect.width > 0) {
                *found = panels[i];
                any = true;
            }
        }
        return any;
    }

    // The top-left corner of the layer of slates on the screen.
    bool LayerCorner(int* x, int* y) const
    {
        for (PanelLine const& panel : Panels())
            if (panel.name == "CLayerSlates") {
                *x = panel.rect.x;
                *y = panel.rect.y;
                return true;
            }
        return false;
    }

    // Whether a dialog or window of that title shows, waiting for it.
    bool WaitForWindowShown(std::string const& title, bool shown, Window* window)
    {
        Window found = 0;
        bool const reached = WaitNudging([&] { return FindWindow(title, &found) == shown; }, 30s);
        if (window != nullptr)
            *window = found;
        return reached;
    }

    // Where oscdump writes the program's OSC replies.
    std::string mReplies;

public:
    // The rows that share one started program, each on its own copy of a
    // document saved before the program starts (the documents of a group
    // share their sound's file, written once).
    void EveryShiftAltShortcutRunsItsCommandWhicheverOfShiftAndAltGoesDownFirst();
    void OneNotchOfTheWheelMovesASliderANumericBoxAndTheLayer();
    void ADoubleClickOnAVolumeSliderNearItsTopSetsZeroDecibels();
    void ADoubleClickOnAVolumeSliderNearItsBottomSetsZeroDecibels();
    void ZoomInTakesThePlusOfTheMainKeyboardWithOrWithoutShift();

    // The documents the rows open.
    enum class Document { Fixture, Player, PlayerAtMinusSix };
    // That document saved in a folder of its own, named after it.
    fs::path SaveRowDocument(Document document)
    {
        char const* folder = "Fixture";
        switch (document) {
        case Document::Fixture:
            SaveFixtureDocument();
            break;
        case Document::Player:
            SaveDocumentWithAPlayer();
            folder = "Player";
            break;
        case Document::PlayerAtMinusSix:
            SaveDocumentWithAPlayer(-6.0);
            folder = "PlayerAtMinusSix";
            break;
        }
        fs::create_directories(mFolder / folder);
        fs::path const saved = mFolder / folder / mDocument.filename();
        fs::copy_file(mDocument, saved, fs::copy_options::overwrite_existing);
        return saved;
    }
};

void OrvelPlayerKeysAndWheel::EveryShiftAltShortcutRunsItsCommandWhicheverOfShiftAndAltGoesDownFirst()
{
    struct Shortcut {
        char const* key;
        std::string title;
    };
    // (The sixth, Ctrl+Shift+Alt+C, only hides the console while it shows.)
    std::vector<Shortcut> const shortcuts = {
        {"s", "Loaded Sounds"}, {"b", "Current Bounces"}, {"p", "Custom Players"},
        {"l", "Audio Plugins"}, {"r", "Plugins Preset"},
    };
    for (Shortcut const& shortcut : shortcuts) {
        for (bool const shiftFirst : {true, false}) {
            SCOPED_TRACE(std::string("Ctrl ") + (shiftFirst ? "Shift Alt " : "Alt Shift ") + shortcut.key);
            PressCtrlShiftAlt(shortcut.key, shiftFirst);
            Window window = 0;
            bool const shown = WaitForWindowShown(shortcut.title, true, &window);
            ASSERT_TRUE(shown) << shortcut.title << " did not open:\n"
                               << ComponentsText() << ProgramHarness::Tail(mOutput);
            // Drawn: no longer black all over.
            EXPECT_TRUE(WaitNudging(
                [&] {
                    XWindowPixels const shot = mDisplay->Grab(window);
                    return shot.width > 0 &&
                           shot.CountDark(0, 0, shot.width, shot.height, 8) < shot.width * shot.height / 2;
                },
                30s))
                << shortcut.title << " is not drawn";
            SaveSnapshot(std::string("keys-") + shortcut.key + (shiftFirst ? "-shift-alt" : "-alt-shift") + ".png");
            // Nothing else opened instead (Ctrl+Shift+S is Save As...).
            EXPECT_FALSE(FindWindow("Save Document", &window));
            // The dialog's window is looked for again on each try: a
            // toolkit dialog may take a new window as it goes modal.
            bool closed = false;
            for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
                Window again = 0;
                if (FindWindow(shortcut.title, &again))
                    TryTypeKeysInto(again, "Escape");
                closed = WaitForWindowShown(shortcut.title, false, nullptr);
            }
            ASSERT_TRUE(closed) << shortcut.title << " stays after Escape:\n" << ComponentsText();
        }
    }
}

void OrvelPlayerKeysAndWheel::OneNotchOfTheWheelMovesASliderANumericBoxAndTheLayer()
{
    // The player's slate, widened by its right handle, shows its panoramic
    // box.
    PanelLine box, slider;
    bool const widened = WidenThePlayersSlate(&box, &slider);
    ASSERT_TRUE(widened) << "no panoramic box in the widened slate:\n" << PanelsText();
    AKDictionary file;
    ASSERT_TRUE(SaveAndRead([](AKDictionary const&) { return true; }, &file)) << ProgramHarness::Tail(mOutput);
    double const volume = SavedState(file, "Solo", "Volume");
    double const pan = SavedState(file, "Solo", "Panora");
    ASSERT_FALSE(std::isnan(volume) || std::isnan(pan)) << ProgramHarness::ReadText(mDocument);

    // The widened slate's widgets where they now stand.
    ASSERT_TRUE(FindInLowestSlate("LNumericBox", -1, &box) && FindInLowestSlate("LSliderLinear", 50, &slider))
        << PanelsText();

    // One notch up over the volume slider raises the volume (the notch
    // begins a gesture there, and moves the knob).
    XDoTool("mousemove --sync " + std::to_string(slider.rect.CentreX()) + " " + std::to_string(slider.rect.CentreY()));
    XDoTool("click 4");
    EXPECT_TRUE(
        SaveAndRead([&](AKDictionary const& saved) { return SavedState(saved, "Solo", "Volume") > volume; }, &file))
        << "one notch did not move the volume slider: " << SavedState(file, "Solo", "Volume") << " "
        << ProgramHarness::Tail(mOutput);
    SaveSnapshot("wheel-slider.png");

    // One notch up over the panoramic box moves it to the right.
    XDoTool("mousemove --sync " + std::to_string(box.rect.CentreX()) + " " + std::to_string(box.rect.CentreY()));
    XDoTool("click 4");
    EXPECT_TRUE(
        SaveAndRead([&](AKDictionary const& saved) { return SavedState(saved, "Solo", "Panora") > pan; }, &file))
        << "one notch did not move the panoramic box: " << SavedState(file, "Solo", "Panora");
    SaveSnapshot("wheel-numeric-box.png");

    // Over the layer, the content follows the wheel, as in the views that
    // scroll: one notch up moves the layer up on the screen; one notch down
    // brings it back.
    int x0 = 0, y0 = 0;
    ASSERT_TRUE(LayerCorner(&x0, &y0)) << PanelsText();
    XDoTool("mousemove --sync 150 650");
    XDoTool("click 4");
    int x = 0, y = 0;
    bool const moved = WaitNudging([&] { return LayerCorner(&x, &y) && y != y0; }, 30s);
    SaveSnapshot("wheel-layer.png");
    ASSERT_TRUE(moved) << "one notch did not move the layer:\n" << PanelsText();
    EXPECT_LT(y, y0) << "the layer moved down on a notch up";
    EXPECT_EQ(x, x0);
    XDoTool("click 5");
    EXPECT_TRUE(WaitNudging([&] { return LayerCorner(&x, &y) && y == y0; }, 30s))
        << "a notch down did not bring the layer back: " << y << " " << y0;

    // The pointer resting on the layer: its tooltip says what the wheel
    // does. No nudging: the pointer must rest.
    XDoTool("mousemove --sync 160 640");
    auto const tooltip = [&] {
        for (PanelLine const& panel : Panels())
            if (panel.name == "CFloatPanelTooltip" && panel.rect.width > 0)
                return true;
        return false;
    };
    EXPECT_TRUE(ProgramHarness::WaitFor(tooltip, 30s)) << "no tooltip over the layer:\n" << PanelsText();
    SaveSnapshot("wheel-layer-tooltip.png");
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s));
}

// Its own program: the dialog's edit is kept in the preferences.
TEST_F(OrvelPlayerKeysAndWheel, EscapeClosesADialogAfterAnEditAndCancelsTheSaveBrowserFromItsNameField)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    std::string const preferences = "Orvel-Player Preferences";
    TypeKeys("ctrl+comma");
    Window window = 0;
    ASSERT_TRUE(WaitForWindowShown(preferences, true, &window)) << ProgramHarness::Tail(mOutput);
    auto const click = [&](char const* kind, std::string const& text) {
        ComponentLine found;
        bool const shows = WaitNudging(
            [&] {
                std::vector<ComponentLine> const components = Components();
                ComponentLine const* line =
                    FindComponent(components, kind, [&](ComponentLine const& c) { return c.Text() == text; });
                if (line != nullptr)
                    found = *line;
                return line != nullptr && found.rect.width > 0;
            },
            30s);
        if (shows)
            ClickOn(found);
        return shows;
    };
    ASSERT_TRUE(click("TabBarButton", "Route")) << ComponentsText();
    ASSERT_TRUE(click("TextButton", "Simulate Gain-Matrix")) << ComponentsText();
    Window dialog = 0;
    ASSERT_TRUE(WaitForWindowShown("Simulate Gain-Matrix", true, &dialog)) << ComponentsText();

    // 0.5 typed into the panoramic field and taken with Return.
    ComponentLine field;
    ASSERT_TRUE(WaitNudging(
        [&] {
            std::vector<ComponentLine> const components = Components();
            ComponentLine const* line = ProgramSessionDumps::FindControlOfLabel(components, "Panoramic", "TextEditor");
            if (line != nullptr)
                field = *line;
            return line != nullptr;
        },
        30s))
        << ComponentsText();
    ClickOn(field);
    TypeKeysInto(dialog, "ctrl+a");
    XDoTool("windowfocus --sync " + std::to_string(dialog) + " type --clearmodifiers --delay 20 '0.5'");
    TypeKeysInto(dialog, "Return");
    ASSERT_TRUE(WaitNudging(
        [&] {
            std::vector<ComponentLine> const components = Components();
            ComponentLine const* line = ProgramSessionDumps::FindControlOfLabel(components, "Panoramic", "TextEditor");
            return line != nullptr && line->Text() == "0.50";
        },
        30s))
        << ComponentsText();
    SaveSnapshot("escape-gain-matrix-edited.png");
    TypeKeysInto(dialog, "Escape");
    bool const closed = WaitForWindowShown("Simulate Gain-Matrix", false, nullptr);
    SaveSnapshot("escape-gain-matrix-closed.png");
    ASSERT_TRUE(closed) << "Escape did not close the dialog after an edit:\n" << ComponentsText();
    EXPECT_TRUE(FindWindow(preferences, &window)) << "the preferences closed with the dialog";
    TypeKeysInto(window, "Escape");
    ASSERT_TRUE(WaitForWindowShown(preferences, false, nullptr)) << ComponentsText();

    // The save browser opens with its name field focused: Escape cancels.
    TypeKeys("ctrl+shift+s");
    Window browser = 0;
    ASSERT_TRUE(WaitNudging([&] { return FindWindow("Save Document", &browser); }, 30s))
        << ComponentsText() << ProgramHarness::Tail(mOutput);
    // The key goes once the browser shows its name field; one it has not
    // taken yet (its focus given after it shows) is pressed again, as a
    // person would.
    ASSERT_TRUE(WaitNudging(
        [&] {
            std::vector<ComponentLine> const components = Components();
            return FindComponent(components, "JCRawFileBrowser") != nullptr &&
                   FindComponent(components, "TextEditor") != nullptr;
        },
        30s))
        << ComponentsText();
    SaveSnapshot("escape-save-browser.png");
    bool cancelled = false;
    for (int attempt = 0; attempt < 3 && !cancelled; ++attempt) {
        if (FindWindow("Save Document", &browser))
            TypeKeysInto(browser, "Escape");
        cancelled = WaitNudging([&] { return !FindWindow("Save Document", &browser); }, 10s);
    }
    ASSERT_TRUE(cancelled) << "Escape did not cancel the save browser";
    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerKeysAndWheel, APathTypedIntoTheLoadSoundsBrowserLoadsThatSound)
{
    SaveFixtureDocument();
    // A second sound, in a folder of its own: the browser opens elsewhere.
    fs::create_directories(mFolder / "more");
    QVProvider* const typed = WriteSound("more/Typed.wav", 1.0);
    ASSERT_NE(typed, nullptr);
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(WaitNudging([&] { return SoundsLoaded(1); }, 30s)) << ProgramHarness::Tail(mOutput);

    std::vector<ComponentLine> components = Components();
    ComponentLine const* menu = FindComponent(components, "MenuBarComponent::AccessibleItemComponent",
                                              [](ComponentLine const& c) { return c.Text() == "File"; });
    ASSERT_NE(menu, nullptr) << ComponentsText();
    ClickOn(*menu);
    ASSERT_TRUE(ChooseMenuItem("Load Sounds...")) << ComponentsText();
    // The file field, once it has the keys: its caret shows (it blinks, and
    // shows only in the field that has the focus). Keys typed before went
    // to no field, and the path would lose its start.
    ASSERT_TRUE(WaitNudging([&] { return FieldHasTheKeys("file:"); }, 30s))
        << "no file browser, or its file field without the keys:\n"
        << ComponentsText();
    std::string const path = (mFolder / "more" / "Typed.wav").string();
    XDoTool("type --clearmodifiers --delay 20 '" + path + "'");
    bool const shows = WaitNudging([&] { return FieldText("file:") == path; }, 30s);
    SaveSnapshot("load-sounds-typed.png");
    ASSERT_TRUE(shows) << "the file field does not take the typed path:\n" << ComponentsText();
    XDoTool("key --clearmodifiers Return");
    EXPECT_TRUE(WaitNudging([&] { return SoundsLoaded(2); }, 30s)) << ProgramHarness::Tail(mOutput);
    EXPECT_NE(mProgram.Output().find("Typed.wav"), std::string::npos) << ProgramHarness::Tail(mOutput);
    SaveSnapshot("load-sounds-loaded.png");
    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerKeysAndWheel, ALetterPressedAloneStartsTheSequencesOfThatStarterKey)
{
    ASSERT_TRUE(ProgramHarness::HasCommand("oscdump")) << "oscdump is not installed";
    ASSERT_NO_FATAL_FAILURE(SaveDocumentWithStarters());
    mPreferences.oscSendEnabled = true;
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    mReplies = (mFolder / "oscdump.txt").string();
    ProgramProcess listener;
    ASSERT_TRUE(listener.Start("/usr/bin/oscdump", {"-L", std::to_string(mOscSendPort)},
                               ProgramHarness::Environment(mHome, ""), mReplies));
    // The listener may not be bound yet: requests are made until a reply
    // comes.
    bool plays = true;
    ASSERT_TRUE(WaitNudging([&] { return SequencePlays("Strings", &plays); }, 30s))
        << "no dump reply: " << ProgramHarness::Tail(mOutput);
    EXPECT_FALSE(plays);

    // A click on the layer away from the slates gives the view the keys.
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    ClickAt(150, 650);

    // E held: "Strings" plays until the key goes up; "Winds" stays.
    XDoTool("keydown e");
    bool const started = WaitForSequencePlaying("Strings", true);
    SaveSnapshot("starter-key-held.png");
    XDoTool("keyup e");
    ASSERT_TRUE(started) << "E held does not play the sequence of starter key E: " << ProgramHarness::Tail(mOutput);
    EXPECT_TRUE(WaitForSequencePlaying("Strings", false)) << "E let go does not stop it";
    ASSERT_TRUE(SequencePlays("Winds", &plays));
    EXPECT_FALSE(plays) << "another starter key's sequence plays";

    // W tapped: "Winds" plays on after the key went up, until W again.
    TypeKeys("w");
    EXPECT_TRUE(WaitForSequencePlaying("Winds", true)) << "W does not start the sequence that toggles on W";
    // E pressed and let go after it: once "Strings" has stopped again, the
    // program has also handled W's release.
    XDoTool("keydown e");
    EXPECT_TRUE(WaitForSequencePlaying("Strings", true));
    XDoTool("keyup e");
    EXPECT_TRUE(WaitForSequencePlaying("Strings", false));
    EXPECT_TRUE(SequencePlays("Winds", &plays) && plays) << "the toggled sequence stopped with the key";
    SaveSnapshot("starter-key-toggled.png");
    TypeKeys("w");
    EXPECT_TRUE(WaitForSequencePlaying("Winds", false)) << "W again does not stop it";

    // With Shift it is no starter key: W after it starts "Winds" (had
    // Shift+W started it, W would stop it).
    TypeKeys("shift+w");
    TypeKeys("w");
    EXPECT_TRUE(WaitForSequencePlaying("Winds", true)) << "Shift+W toggled the sequence of W";
    TypeKeys("w");
    EXPECT_TRUE(WaitForSequencePlaying("Winds", false));
    listener.Kill();
    QuitAndCheckNothingIsLeft();
}

// The starter behaviours that go back, on sequences: "Toggle & Back" on T
// stops at the second tap, its player back where the first tap started it;
// "Push & Back" on P stops when the key goes up, back at its start; "Back &
// Repeat" on R starts, and a press then takes it back while it plays on.
TEST_F(OrvelPlayerKeysAndWheel, StarterKeysOfSequencesGoBackWhereTheyStarted)
{
    ASSERT_TRUE(ProgramHarness::HasCommand("oscdump")) << "oscdump is not installed";
    ASSERT_NO_FATAL_FAILURE(
        SaveDocumentWithStarters({Starter{"Tutti", 'T', kQVStarterBehaviorToggleAndBack, kLayerCentre + 150.0},
                                  Starter{"Pedal", 'P', kQVStarterBehaviorPushAndBack, kLayerCentre - 150.0},
                                  Starter{"Refrain", 'R', kQVStarterBehaviorBackAndRepeat, kLayerCentre + 450.0}}));
    mPreferences.oscSendEnabled = true;
    // On a JACK server, so that the players' time runs.
    Launch(mDocument, kTitle, true);
    if (IsSkipped() || HasFatalFailure())
        return;
    mReplies = (mFolder / "oscdump.txt").string();
    ProgramProcess listener;
    ASSERT_TRUE(listener.Start("/usr/bin/oscdump", {"-L", std::to_string(mOscSendPort)},
                               ProgramHarness::Environment(mHome, ""), mReplies));
    bool plays = true;
    ASSERT_TRUE(WaitNudging([&] { return SequencePlays("Tutti", &plays); }, 30s))
        << "no dump reply: " << ProgramHarness::Tail(mOutput);
    EXPECT_FALSE(plays);
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    ClickAt(150, 650);

    // The player's time, once a dump reply gives it and it meets the test.
    double time = 0.0;
    auto const waitForTime = [&](std::string const& name, auto test) {
        return WaitNudging([&] { return SequenceValue(name, "time", &time) && test(time); }, 30s);
    };
    auto const past = [](double at) { return [at](double t) { return t > at; }; };
    auto const atStart = [](double t) { return std::fabs(t) < 1e-6; };

    // T tapped: plays from 0 on; T again: stops, back at 0.
    TypeKeys("t");
    ASSERT_TRUE(WaitForSequencePlaying("Tutti", true))
        << "T does not start the sequence: " << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(waitForTime("Tutti", past(0.5))) << "its player stands at " << time;
    TypeKeys("t");
    EXPECT_TRUE(WaitForSequencePlaying("Tutti", false)) << "T again does not stop the sequence";
    EXPECT_TRUE(waitForTime("Tutti", atStart)) << "stopped at " << time << " instead of going back to 0";

    // P held: plays; let go: stops, back at 0.
    XDoTool("keydown p");
    bool const held = WaitForSequencePlaying("Pedal", true) && waitForTime("Pedal", past(0.5));
    SaveSnapshot("starter-key-push-and-back-held.png");
    XDoTool("keyup p");
    ASSERT_TRUE(held) << "P held does not play the sequence on, at " << time;
    EXPECT_TRUE(WaitForSequencePlaying("Pedal", false)) << "P let go does not stop the sequence";
    EXPECT_TRUE(waitForTime("Pedal", atStart)) << "stopped at " << time << " instead of going back to 0";

    // R tapped: plays; R again after a second: back near 0, playing on.
    TypeKeys("r");
    ASSERT_TRUE(WaitForSequencePlaying("Refrain", true)) << "R does not start the sequence";
    ASSERT_TRUE(waitForTime("Refrain", past(1.5))) << "its player stands at " << time;
    TypeKeys("r");
    EXPECT_TRUE(waitForTime("Refrain", [](double t) { return t < 1.0; })) << "R again left it at " << time;
    EXPECT_TRUE(SequencePlays("Refrain", &plays) && plays) << "R again stopped the sequence";
    listener.Kill();
    QuitAndCheckNothingIsLeft();
}

// A double click on the track of a player's volume slider, away from its
// knob at -6 dB: its first click sends the knob toward the pointer, its
// second finds the knob on its way or arrived, and the volume goes to 0 dB.
void OrvelPlayerKeysAndWheel::ADoubleClickOnAVolumeSliderNearItsTopSetsZeroDecibels()
{
    DoubleClickAVolumeSliderFromMinusSix(0.9, "slider-double-click-90.png");
}

void OrvelPlayerKeysAndWheel::ADoubleClickOnAVolumeSliderNearItsBottomSetsZeroDecibels()
{
    DoubleClickAVolumeSliderFromMinusSix(0.1, "slider-double-click-10.png");
}

void OrvelPlayerKeysAndWheel::ZoomInTakesThePlusOfTheMainKeyboardWithOrWithoutShift()
{
    int width = 0;
    ASSERT_TRUE(WaitNudging([&] { return (width = SequenceSlateWidth()) > 0; }, 30s)) << PanelsText();
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    ClickAt(150, 650);

    // Each zooms in from half size to three quarters; Ctrl and minus then
    // zooms back out.
    for (char const* keys : {"ctrl+shift+equal", "shift+ctrl+equal", "ctrl+equal", "ctrl+plus", "ctrl+KP_Add"}) {
        SCOPED_TRACE(keys);
        int const before = SequenceSlateWidth();
        TypeKeys(keys);
        int now = before;
        bool const in = WaitNudging([&] { return (now = SequenceSlateWidth()) > before * 1.4; }, 15s);
        SaveSnapshot(std::string("zoom-in-") + keys + ".png");
        EXPECT_TRUE(in) << keys << " did not zoom in: the slate " << before << " wide, then " << now;
        TypeKeys("ctrl+minus");
        EXPECT_TRUE(WaitNudging([&] { return std::abs(SequenceSlateWidth() - before) <= 2; }, 15s))
            << "Ctrl and minus did not zoom back out: " << SequenceSlateWidth() << ", not " << before;
    }
    // The keypad's minus zooms out as the main keyboard's does.
    int const before = SequenceSlateWidth();
    TypeKeys("ctrl+KP_Add");
    ASSERT_TRUE(WaitNudging([&] { return SequenceSlateWidth() > before * 1.4; }, 15s)) << "Ctrl+KP_Add";
    TypeKeys("ctrl+KP_Subtract");
    EXPECT_TRUE(WaitNudging([&] { return std::abs(SequenceSlateWidth() - before) <= 2; }, 15s))
        << "Ctrl and the keypad's minus did not zoom back out: " << SequenceSlateWidth() << ", not " << before;
}

TEST_F(OrvelPlayerKeysAndWheel, WithFollowOnlyWhilePlayingTheWheelScrollsThePageOfAStoppedFollowedPlayer)
{
    // "Strings", ten seconds long, shows its first two seconds; its only
    // player is stopped at 0, and followed once its follow button is
    // clicked. The preferences follow only while the player plays.
    mPreferences.followOnlyWhenPlay = true;
    mMix = std::make_unique<MixDocument>();
    QVProvider* const sound = WriteSound("Strings.wav", 10.0);
    ASSERT_NE(sound, nullptr);
    QVObjectAtomic* player = nullptr;
    QVObjectSequence* const sequence = mMix->AddSequence(sound, 10.0, &player);
    sequence->akmSetName(AKString("Strings"), false);
    ASSERT_NE(player, nullptr);
    AKDictionary slate;
    slate.SetValue(AKString("PosX"), AKValueSetasFloat64(kLayerCentre));
    slate.SetValue(AKString("PosY"), AKValueSetasFloat64(kLayerCentre));
    AKDictionary peer;
    peer.SetValue(AKString("Slate"), AKValueSetasAKDictionary(slate));
    peer.SetValue(AKString("Page.Time"), AKValueSetasFloat64(0.0));
    peer.SetValue(AKString("Page.Duration"), AKValueSetasFloat64(2.0));
    AKDictionary holder;
    holder.SetValue(AKString("UIPeer"), AKValueSetasAKDictionary(peer));
    ASSERT_EQ(AKObjectUIPeerHelpers::UIPeerReadFromDictionary(sequence, holder), 0);
    ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
    mDocument = SaveDocument(mMix->document, kTitle);
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;

    PanelLine rulebar, follow;
    ASSERT_TRUE(WaitNudging(
        [&] { return FindInLowestSlate("LRulebar", -1, &rulebar) && FindInLowestSlate("LButtonToggle", 40, &follow); },
        30s))
        << PanelsText();
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    XDoTool("mousemove --sync " + std::to_string(follow.rect.CentreX()) + " " + std::to_string(follow.rect.CentreY()));
    std::vector<uint32_t> pointed;
    ASSERT_TRUE(WaitForRegionStill(follow.rect, &pointed));
    XDoTool("click 1");
    ASSERT_TRUE(WaitForRegionChange(follow.rect, pointed)) << "the follow button does not show itself pressed";
    auto const pageTime = [](AKDictionary const& file) {
        AKDictionary const* const found = ProgramSessionFiles::FindSavedObject(file, "Strings");
        if (found == nullptr || !found->GetValue(AKString("UIPeer")).IsAKDictionary())
            return std::nan("");
        double value = 0.0;
        if (!AKValueGetasFloat64(
                AKValueGetasAKDictionary(found->GetValue(AKString("UIPeer"))).GetValue(AKString("Page.Time")), &value,
                true))
            return std::nan("");
        return value;
    };
    // Notches of the wheel over the rule bar move the page on.
    XDoTool("mousemove --sync " + std::to_string(rulebar.rect.CentreX()) + " " +
            std::to_string(rulebar.rect.CentreY()));
    std::vector<uint32_t> const first = GrabRegion(rulebar.rect);
    for (int notch = 0; notch < 4; ++notch)
        XDoTool("click 4");
    ASSERT_TRUE(WaitForRegionChange(rulebar.rect, first)) << "the wheel did not move the page";
    // A page pulled back to the stopped player would go back within a few
    // frames of the wheel's end. A notch over the slate's title (where the
    // wheel does nothing) ends the rule bar's gesture at once; the page is
    // read once the rule bar stands still after it.
    PanelLine title;
    ASSERT_TRUE(FindInLowestSlate("CSmartTitleHandle", -1, &title)) << PanelsText();
    XDoTool("mousemove --sync " + std::to_string(title.rect.x + 12) + " " + std::to_string(title.rect.CentreY()) +
            " click 4");
    ASSERT_TRUE(WaitForRegionStill(rulebar.rect)) << "the rule bar does not come to rest";
    // The page alone is a weak change, saved with the next edit: a new
    // player.
    TypeKeys("ctrl+k");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s)) << ProgramHarness::Tail(mOutput);
    AKDictionary file;
    EXPECT_TRUE(SaveAndRead([&](AKDictionary const& saved) { return pageTime(saved) > 0.1; }, &file))
        << "the page went back to " << pageTime(file) << " s, where the stopped player stands";
    SaveSnapshot("follow-stopped-wheel.png");
    QuitAndCheckNothingIsLeft();
}

// The rows above, by group, each group in one started program (see
// ProgramSharedSession): a row opens its own copy of its document, acts,
// and closes it unedited, as the program's quit would have found it. A
// group's documents hold the same sound: the fixture's, or the player's.
struct SharedRow {
    char const* name;
    OrvelPlayerKeysAndWheel::Document document;
    void (OrvelPlayerKeysAndWheel::*body)();
};

struct SharedGroup {
    char const* name;
    std::vector<SharedRow> rows;
};

void PrintTo(SharedGroup const& group, std::ostream* stream) { *stream << group.name; }

using Document = OrvelPlayerKeysAndWheel::Document;

SharedGroup const kSharedGroups[] = {
    {"Fixture",
     {
         {"EveryShiftAltShortcutRunsItsCommandWhicheverOfShiftAndAltGoesDownFirst", Document::Fixture,
          &OrvelPlayerKeysAndWheel::EveryShiftAltShortcutRunsItsCommandWhicheverOfShiftAndAltGoesDownFirst},
         {"ZoomInTakesThePlusOfTheMainKeyboardWithOrWithoutShift", Document::Fixture,
          &OrvelPlayerKeysAndWheel::ZoomInTakesThePlusOfTheMainKeyboardWithOrWithoutShift},
     }},
    {"Player",
     {
         {"OneNotchOfTheWheelMovesASliderANumericBoxAndTheLayer", Document::Player,
          &OrvelPlayerKeysAndWheel::OneNotchOfTheWheelMovesASliderANumericBoxAndTheLayer},
         {"ADoubleClickOnAVolumeSliderNearItsTopSetsZeroDecibels", Document::PlayerAtMinusSix,
          &OrvelPlayerKeysAndWheel::ADoubleClickOnAVolumeSliderNearItsTopSetsZeroDecibels},
         {"ADoubleClickOnAVolumeSliderNearItsBottomSetsZeroDecibels", Document::PlayerAtMinusSix,
          &OrvelPlayerKeysAndWheel::ADoubleClickOnAVolumeSliderNearItsBottomSetsZeroDecibels},
     }},
};

class OrvelPlayerKeysAndWheelShared : public OrvelPlayerKeysAndWheel, public ::testing::WithParamInterface<SharedGroup>
{};

TEST_P(OrvelPlayerKeysAndWheelShared, EachRowActsOnItsOwnDocument)
{
    std::map<Document, fs::path> saved;
    for (SharedRow const& row : GetParam().rows)
        if (saved.count(row.document) == 0) {
            ASSERT_NO_FATAL_FAILURE(saved[row.document] = SaveRowDocument(row.document));
        }
    RunRows(
        GetParam().rows, [](SharedRow const& row) { return std::string(row.name); },
        [&](SharedRow const& row) {
            mDocument = RowCopyOf(saved[row.document]);
            ASSERT_NO_FATAL_FAILURE(OpenRowDocument(mDocument, kTitle));
            ASSERT_NO_FATAL_FAILURE((this->*row.body)());
            ASSERT_NO_FATAL_FAILURE(CloseRowDocument(false));
        });
}

INSTANTIATE_TEST_SUITE_P(Groups, OrvelPlayerKeysAndWheelShared, ::testing::ValuesIn(kSharedGroups),
                         [](::testing::TestParamInfo<SharedGroup> const& info) {
                             return std::string(info.param.name);
                         });
}  // namespace

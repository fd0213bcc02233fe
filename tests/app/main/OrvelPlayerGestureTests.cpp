// Gestures on a player's slate in the running program, end to end: the
// built Orvel-Player on an X server of the test's own opens a saved document
// of one player outside sequences, its slate widened by its right handle.
// A double click on the speed slider away from its knob picks +1 or -1 by
// the speed before the click, wherever the first click sent the knob; on a
// multi-player it gives 0, as the slider's tip says; Escape
// cancels a drag of the volume slider with Ctrl held, and a drag of a
// multi-player's pad with Alt held (all subs following) puts every sub
// back. What the program did is read back from the files saved by Ctrl+S.
// The gestures run as rows of one started program (ProgramSharedSession),
// each on a copy of its own document opened from the lobby's window.

#include "app/shell/CTooltipMgr.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectPlayable.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/app/support/ProgramSharedSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tree/objects/AKObjectUIPeer.h"
#include "widgets/controls/LSliderCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char const* kSubNames[] = {"One", "Two", "Three"};
constexpr double kSubSpeeds[] = {1.0, 2.0, 4.0};
constexpr double kSubVolumes[] = {0.0, -12.0, -24.0};

class OrvelPlayerGestures : public ProgramSharedSession
{
protected:
    // The player "Solo" alone on the layer at that speed and volume, or the
    // multi-player "Chorus" of the three subs above, its group opened; the
    // view at the given zoom around its slate.
    void SaveDocumentWithAPlayer(double speed, double volume, bool multi, double zoom)
    {
        mMix = std::make_unique<MixDocument>();
        QVObjectPlayable* player = nullptr;
        ASSERT_EQ(mMix->handler->DoEasyNewCursor(&player, AKString(multi ? "Chorus" : "Solo"), multi ? 3 : 0, 0.0,
                                                 nullptr, kAKLinkModeLastChildren),
                  0);
        mMix->document->SynchronizeAllAndNotifyGandlerListeners();
        if (multi) {
            QVObjectPlayableArray const& subs = static_cast<QVObjectCursor*>(player)->GetFLSubAtomics();
            ASSERT_EQ(subs.Count(), 3u);
            for (unsigned int i = 0; i < 3; ++i) {
                subs[i]->akmSetName(AKString(kSubNames[i]), false);
                subs[i]->SetUserSpeed(kSubSpeeds[i]);
                subs[i]->SetUserVolume(kSubVolumes[i]);
            }
            player->SetUserUIOpened(true);
        } else {
            player->SetUserSpeed(speed);
            player->SetUserVolume(volume);
        }
        ProgramSessionFiles::StoreSlateCentre(player, kLayerCentre, kLayerCentre);
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, zoom);
        mDocument = SaveDocument(mMix->document, kTitle);
    }

    // The last panel of that class (and tooltip, unless -1) with some width.
    bool FindPanel(char const* name, long tip, PanelLine* found) const
    {
        bool any = false;
        for (PanelLine const& panel : Panels())
            if (panel.name == name && (tip < 0 || panel.tip == tip) && panel.rect.width > 0) {
                *found = panel;
                any = true;
            }
        return any;
    }

    // Drags the right handle of the player's slate, once it stands still,
    // until the panel sought shows at least that wide; a drag that came too
    // early (the view still busy) is made again.
    bool WidenTheSlateUntil(char const* name, long tip, int width, PanelLine* found)
    {
        for (int attempt = 0; attempt < 6; ++attempt) {
            PanelLine slate, before;
            bool const still = WaitNudging(
                [&] {
                    bool const seen = FindPanel("CSlateCursor", -1, &slate);
                    bool const same = seen && slate.rect.x == before.rect.x && slate.rect.y == before.rect.y &&
                                      slate.rect.width == before.rect.width;
                    before = slate;
                    return same;
                },
                30s);
            if (!still)
                return false;
            if (FindPanel(name, tip, found) && found->rect.width >= width)
                break;
            int const y = slate.rect.CentreY();
            int const x = slate.rect.x + slate.rect.width - 4;
            XDoTool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
            for (int dx = 50; dx <= 200; dx += 50) {
                std::this_thread::sleep_for(100ms);
                XDoTool("mousemove --sync " + std::to_string(x + dx) + " " + std::to_string(y));
            }
            // Released once the slate has followed the handle.
            WaitForRegionStill({slate.rect.x, slate.rect.y, slate.rect.width + 200, slate.rect.height});
            XDoTool("mouseup 1");
            WaitNudging([&] { return FindPanel(name, tip, found) && found->rect.width >= width; }, 5s);
        }
        // Where it stands once the slate has stopped growing.
        PanelLine slate;
        return WaitNudging([&] { return FindPanel("CSlateCursor", -1, &slate); }, 10s) &&
               WaitForRegionStill(slate.rect) &&
               WaitNudging([&] { return FindPanel(name, tip, found) && found->rect.width >= width; }, 10s);
    }

    // The value of that name in the "State" of the saved object; NaN when
    // there is none.
    // The program's tip texts, as it loads them from beside itself.
    static void LoadProgramTips(CTooltipMgr* tips)
    {
        std::ifstream in(fs::path(ProgramHarness::BuiltFile(ORVEL_PLAYER_BINARY)).parent_path() / "Resources" /
                         "Tooltips_EN.txt");
        ASSERT_TRUE(in.good());
        std::stringstream content;
        content << in.rdbuf();
        tips->LoadFromText(AKString(content.str()));
    }

    static double SavedState(AKDictionary const& file, std::string const& object, std::string const& name)
    {
        AKDictionary const* const found = ProgramSessionFiles::FindSavedObject(file, object);
        if (found == nullptr || !found->GetValue(AKString("State")).IsAKDictionary())
            return std::nan("");
        double value = 0.0;
        if (!AKValueGetasFloat64(AKValueGetasAKDictionary(found->GetValue(AKString("State"))).GetValue(AKString(name)),
                                 &value, true))
            return std::nan("");
        return value;
    }

    // Double-clicks the speed slider of "Solo", saved at that speed, at that
    // fraction of its ramp, and checks the speed saved then.
    void DoubleClickTheSpeedSlider(double speed, double at, double expected, char const* snapshot)
    {
        ASSERT_NO_FATAL_FAILURE(SaveDocumentWithAPlayer(speed, 0.0, false, 1.0));
        ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(mDocument, kTitle));
        PanelLine slider;
        ASSERT_TRUE(WidenTheSlateUntil("LSliderLinear", kSpeedSliderTip, 100, &slider))
            << "no speed slider in the widened slate:\n"
            << PanelsText();
        // The ramp runs between the centres of the knob (16 wide) at its two
        // ends.
        int const x = slider.rect.x + kKnobSize / 2 + static_cast<int>((slider.rect.width - kKnobSize) * at);
        std::vector<uint32_t> const before = GrabRegion(slider.rect);
        XDoTool("mousemove --sync " + std::to_string(x) + " " + std::to_string(slider.rect.CentreY()) +
                " click --repeat 2 --delay 100 1");
        // The knob glides to the preset, each step an edit: saved until the
        // file holds the preset.
        ASSERT_TRUE(WaitForRegionChange(slider.rect, before)) << "the slider did not move";
        AKDictionary file;
        EXPECT_TRUE(SaveUntilRead(
            [&](AKDictionary const& saved) { return std::fabs(SavedState(saved, "Solo", "Speed") - expected) < 1e-9; },
            &file))
            << "a double click at " << at << " of the slider took the speed from " << speed << " to "
            << SavedState(file, "Solo", "Speed");
        SaveSnapshot(snapshot);
    }

    static constexpr long kSpeedSliderTip = 55;
    static constexpr long kVolumeSliderTip = 50;
    static constexpr int kKnobSize = 16;

public:
    // The rows (each saves its document, opens a copy of it with
    // OpenRowCopyOf and leaves it saved).
    void ADoubleClickFarLeftOnTheSpeedSliderFromASlowForwardSpeedGivesOne();
    void ADoubleClickLeftOnTheSpeedSliderFromTwoGivesOne();
    void ADoubleClickRightOnTheSpeedSliderFromMinusTwoGivesMinusOne();
    void AMultiPlayersSpeedSliderTipNamesItsDoubleClickWhichGivesZero();
    void APressOnASliderAwayFromItsKnobThenADragSetsTheValueWhereTheDragEnds();
    void EscapeWithCtrlHeldCancelsADragOfTheVolumeSlider();
    void EscapeWithAltHeldPutsEverySubOfAPadDragBack();
};

// From 0.3, the first click at the far left sends the knob gliding toward
// -8, past -1: the double click still means forward.
void OrvelPlayerGestures::ADoubleClickFarLeftOnTheSpeedSliderFromASlowForwardSpeedGivesOne()
{
    DoubleClickTheSpeedSlider(0.3, 0.05, 1.0, "speed-double-click-from-0.3.png");
}

void OrvelPlayerGestures::ADoubleClickLeftOnTheSpeedSliderFromTwoGivesOne()
{
    DoubleClickTheSpeedSlider(2.0, 0.12, 1.0, "speed-double-click-from-2.png");
}

void OrvelPlayerGestures::ADoubleClickRightOnTheSpeedSliderFromMinusTwoGivesMinusOne()
{
    DoubleClickTheSpeedSlider(-2.0, 0.85, -1.0, "speed-double-click-from-minus-2.png");
}

// A multi-player's speed slider carries a tip that names what its double
// click does there (speed 0, where a single player's gives 1 or -1), read
// from the program's own tip texts, and the double click does it.
void OrvelPlayerGestures::AMultiPlayersSpeedSliderTipNamesItsDoubleClickWhichGivesZero()
{
    mMix = std::make_unique<MixDocument>();
    QVObjectPlayable* player = nullptr;
    ASSERT_EQ(mMix->handler->DoEasyNewCursor(&player, AKString("Chorus"), 3, 0.0, nullptr, kAKLinkModeLastChildren), 0);
    player->SetUserSpeed(2.0);
    mMix->document->SynchronizeAllAndNotifyGandlerListeners();
    ProgramSessionFiles::StoreSlateCentre(player, kLayerCentre, kLayerCentre);
    ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 1.0);
    mDocument = SaveDocument(mMix->document, kTitle);
    ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(mDocument, kTitle));
    PanelLine slider;
    ASSERT_TRUE(WidenTheSlateUntil("LSliderLinear", kSpeedSliderTip, 100, &slider))
        << "no speed slider in the widened slate:\n"
        << PanelsText();

    CTooltipMgr tips;
    ASSERT_NO_FATAL_FAILURE(LoadProgramTips(&tips));
    std::string tip = tips.GetTooltipString(static_cast<unsigned int>(slider.tip)).StdString();
    std::replace(tip.begin(), tip.end(), '\n', ' ');
    EXPECT_NE(tip.find("on a multi-player it gives speed 0"), std::string::npos) << tip;

    int const x = slider.rect.x + kKnobSize / 2 + static_cast<int>((slider.rect.width - kKnobSize) * 0.2);
    std::vector<uint32_t> const before = GrabRegion(slider.rect);
    XDoTool("mousemove --sync " + std::to_string(x) + " " + std::to_string(slider.rect.CentreY()) +
            " click --repeat 2 --delay 100 1");
    ASSERT_TRUE(WaitForRegionChange(slider.rect, before)) << "the slider did not move";
    AKDictionary file;
    EXPECT_TRUE(
        SaveUntilRead([&](AKDictionary const& saved) { return SavedState(saved, "Chorus", "Speed") == 0.0; }, &file))
        << "a double click took the multi-player's speed from 2 to " << SavedState(file, "Chorus", "Speed");
    SaveSnapshot("multi-speed-double-click.png");
}

// A press on the volume slider and on the speed slider away from the knob
// sends the knob there, and the drag that follows goes on from there: the
// value saved is the one where the drag let go. Each slider's tip says what
// a press does.
void OrvelPlayerGestures::APressOnASliderAwayFromItsKnobThenADragSetsTheValueWhereTheDragEnds()
{
    ASSERT_NO_FATAL_FAILURE(SaveDocumentWithAPlayer(1.0, 0.0, false, 1.0));
    ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(mDocument, kTitle));
    CTooltipMgr tips;
    ASSERT_NO_FATAL_FAILURE(LoadProgramTips(&tips));

    // Each slider's range (the program's defaults) and response curve.
    struct Case {
        char const* name;
        long tip;
        double start, end;
        LSliderPrecision precision;
        double from, to;  // fractions of the ramp: the press, the release
    };
    Case const cases[] = {
        {"Volume", kVolumeSliderTip, -48.0, 12.0, kLSliderPrecisionEnd, 0.15, 0.6},
        {"Speed", kSpeedSliderTip, -8.0, 8.0, kLSliderPrecisionMiddle, 0.1, 0.7},
    };
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    unsigned long pressed = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        PanelLine slider;
        ASSERT_TRUE(WidenTheSlateUntil("LSliderLinear", c.tip, 100, &slider)) << "no slider in the widened slate:\n"
                                                                              << PanelsText();
        std::string tip = tips.GetTooltipString(static_cast<unsigned int>(slider.tip)).StdString();
        std::replace(tip.begin(), tip.end(), '\n', ' ');
        EXPECT_NE(tip.find("A press on the slider puts the knob there, and a drag goes on from there"),
                  std::string::npos)
            << tip;

        // The ramp runs between the centres of the knob at its two ends.
        int const ramp = slider.rect.width - kKnobSize;
        auto const xAt = [&](double f) { return slider.rect.x + kKnobSize / 2 + static_cast<int>(ramp * f); };
        int const y = slider.rect.CentreY();
        std::string moves;
        for (int step = 1; step <= 5; ++step)
            moves += " mousemove --sync " + std::to_string(xAt(c.from + (c.to - c.from) * step / 5)) + " " +
                     std::to_string(y);
        // No double click with the press before, however near it was.
        if (pressed != 0) {
            ASSERT_TRUE(WaitPastDoubleClickOf(pressed)) << "the X server's clock did not move on";
        }
        // The press sends the knob there; the drag starts once it stands.
        std::vector<uint32_t> const untouched = GrabRegion(slider.rect);
        XDoTool("mousemove --sync " + std::to_string(xAt(c.from)) + " " + std::to_string(y) + " mousedown 1");
        ASSERT_TRUE(ServerTime(&pressed)) << "the X server's time cannot be read";
        EXPECT_TRUE(WaitForRegionChange(slider.rect, untouched)) << "the press did not move the knob";
        ASSERT_TRUE(WaitForRegionStill(slider.rect));
        std::vector<uint32_t> const before = GrabRegion(slider.rect);
        XDoTool(moves);
        EXPECT_TRUE(WaitForRegionChange(slider.rect, before)) << "the drag did not move the knob";
        ASSERT_TRUE(WaitForRegionStill(slider.rect));
        XDoTool("mouseup 1");

        // Where the drag let go, give or take two pixels.
        auto const valueAt = [&](int x) {
            double const p = std::clamp(double(x - slider.rect.x - kKnobSize / 2) / ramp, 0.0, 1.0);
            return c.start + (c.end - c.start) * LSliderCurve(c.precision, p);
        };
        double const low = valueAt(xAt(c.to) - 2), high = valueAt(xAt(c.to) + 2);
        AKDictionary file;
        EXPECT_TRUE(SaveAndRead(
            [&](AKDictionary const& saved) {
                double const v = SavedState(saved, "Solo", c.name);
                return v >= low && v <= high;
            },
            &file))
            << "pressed at " << valueAt(xAt(c.from)) << " and dragged to " << valueAt(xAt(c.to)) << ", the " << c.name
            << " is " << SavedState(file, "Solo", c.name);
    }
    SaveSnapshot("slider-press-then-drag.png");
}

// The knob of the volume slider dragged to the right, Ctrl pressed on the
// way (fine motion from there on), then Escape before the release: the
// volume is the saved one again.
void OrvelPlayerGestures::EscapeWithCtrlHeldCancelsADragOfTheVolumeSlider()
{
    // At -5.574 dB the knob stands in the middle of the slider (its curve
    // gives sin(pi/4) of the range there).
    double const volume = -48.0 + 60.0 * std::sin(M_PI / 4.0);
    ASSERT_NO_FATAL_FAILURE(SaveDocumentWithAPlayer(1.0, volume, false, 1.0));
    ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(mDocument, kTitle));
    PanelLine slider;
    ASSERT_TRUE(WidenTheSlateUntil("LSliderLinear", kVolumeSliderTip, 100, &slider))
        << "no volume slider in the widened slate:\n"
        << PanelsText();
    AKDictionary file;
    ASSERT_TRUE(SaveAndRead([](AKDictionary const&) { return true; }, &file));
    // The file keeps six decimals.
    double const saved = SavedState(file, "Solo", "Volume");
    ASSERT_NEAR(saved, volume, 1e-6);

    int const x = slider.rect.CentreX();
    int const y = slider.rect.CentreY();
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    XDoTool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
    std::string moves;
    for (int step = 1; step <= 4; ++step)
        moves += " mousemove --sync " + std::to_string(x + 10 * step) + " " + std::to_string(y);
    std::vector<uint32_t> const before = GrabRegion(slider.rect);
    XDoTool(moves);
    ASSERT_TRUE(WaitForRegionChange(slider.rect, before)) << "the drag did not move the knob";
    XDoTool("keydown ctrl mousemove --sync " + std::to_string(x + 60) + " " + std::to_string(y));
    std::vector<uint32_t> dragged;
    ASSERT_TRUE(WaitForRegionStill(slider.rect, &dragged));
    SaveSnapshot("escape-ctrl-slider-dragged.png");
    // Escape sends the knob back while the button is still held.
    XDoTool("key Escape");
    EXPECT_TRUE(WaitForRegionChange(slider.rect, dragged)) << "Escape with Ctrl held left the knob where it was";
    ASSERT_TRUE(WaitForRegionStill(slider.rect));
    XDoTool("mouseup 1 keyup ctrl");
    ASSERT_TRUE(WaitForRegionStill(slider.rect));
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s));
    ASSERT_TRUE(ProgramSessionFiles::ReadDocument(mDocument, &file));
    EXPECT_NEAR(SavedState(file, "Solo", "Volume"), saved, 1e-9) << "Escape with Ctrl held kept the dragged volume";
    SaveSnapshot("escape-ctrl-slider-cancelled.png");
}

// The handle of the first sub on the multi-player's pad dragged with Alt
// (every sub follows), then Escape with Alt still held: every sub's speed
// and volume is the saved one again.
void OrvelPlayerGestures::EscapeWithAltHeldPutsEverySubOfAPadDragBack()
{
    ASSERT_NO_FATAL_FAILURE(SaveDocumentWithAPlayer(1.0, 0.0, true, 1.0));
    ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(mDocument, kTitle));
    PanelLine pad;
    ASSERT_TRUE(WidenTheSlateUntil("CPanelCrsMapController", -1, 100, &pad)) << "no pad in the widened slate:\n"
                                                                             << PanelsText();
    AKDictionary file;
    ASSERT_TRUE(SaveAndRead([](AKDictionary const&) { return true; }, &file));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NEAR(SavedState(file, kSubNames[i], "Speed"), kSubSpeeds[i], 1e-9);
        ASSERT_NEAR(SavedState(file, kSubNames[i], "Volume"), kSubVolumes[i], 1e-9);
    }

    // The first sub's handle: speed on a square-root scale of 0..8, volume
    // from -48 to 12 dB upwards.
    double const w = pad.rect.width;
    double const h = pad.rect.height;
    int const x = pad.rect.x + static_cast<int>(std::lround(1.0 + (w - 2.0) * std::sqrt(kSubSpeeds[0] / 8.0)));
    int const y =
        pad.rect.y + pad.rect.height - static_cast<int>(std::lround(1.0 + (h - 2.0) * (kSubVolumes[0] + 48.0) / 60.0));
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    XDoTool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " keydown alt mousedown 1");
    std::string moves;
    for (int step = 1; step <= 4; ++step)
        moves += " mousemove --sync " + std::to_string(x + 6 * step) + " " + std::to_string(y + 6 * step);
    std::vector<uint32_t> const before = GrabRegion(pad.rect);
    XDoTool(moves);
    ASSERT_TRUE(WaitForRegionChange(pad.rect, before)) << "the drag did not move the handles";
    std::vector<uint32_t> dragged;
    ASSERT_TRUE(WaitForRegionStill(pad.rect, &dragged));
    SaveSnapshot("escape-alt-pad-dragged.png");
    // Escape puts the handles back while the button is still held.
    XDoTool("key Escape");
    EXPECT_TRUE(WaitForRegionChange(pad.rect, dragged)) << "Escape with Alt held left the handles where they were";
    ASSERT_TRUE(WaitForRegionStill(pad.rect));
    XDoTool("mouseup 1 keyup alt");
    ASSERT_TRUE(WaitForRegionStill(pad.rect));
    SaveSnapshot("escape-alt-pad-cancelled.png");

    // The drag moved them (checked by a drag without Escape below), and
    // Escape put them back.
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s));
    ASSERT_TRUE(ProgramSessionFiles::ReadDocument(mDocument, &file));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kSubNames[i]);
        EXPECT_NEAR(SavedState(file, kSubNames[i], "Speed"), kSubSpeeds[i], 1e-9);
        EXPECT_NEAR(SavedState(file, kSubNames[i], "Volume"), kSubVolumes[i], 1e-9);
    }

    // The same drag let go without Escape moves every sub.
    std::vector<uint32_t> const saved = GrabRegion(pad.rect);
    XDoTool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " keydown alt mousedown 1");
    XDoTool(moves);
    ASSERT_TRUE(WaitForRegionChange(pad.rect, saved)) << "the drag did not move the handles";
    ASSERT_TRUE(WaitForRegionStill(pad.rect));
    XDoTool("mouseup 1 keyup alt");
    EXPECT_TRUE(SaveAndRead(
        [&](AKDictionary const& saved) {
            for (int i = 0; i < 3; ++i)
                if (SavedState(saved, kSubNames[i], "Speed") == kSubSpeeds[i] ||
                    SavedState(saved, kSubNames[i], "Volume") == kSubVolumes[i])
                    return false;
            return true;
        },
        &file))
        << "the drag with Alt did not move every sub";
}

// The rows above in one started program (see ProgramSharedSession); a
// row's document holds its own player, and the row leaves it saved.
struct GestureRow {
    char const* name;
    void (OrvelPlayerGestures::*body)();
};

GestureRow const kGestureRows[] = {
    {"ADoubleClickFarLeftOnTheSpeedSliderFromASlowForwardSpeedGivesOne",
     &OrvelPlayerGestures::ADoubleClickFarLeftOnTheSpeedSliderFromASlowForwardSpeedGivesOne},
    {"ADoubleClickLeftOnTheSpeedSliderFromTwoGivesOne",
     &OrvelPlayerGestures::ADoubleClickLeftOnTheSpeedSliderFromTwoGivesOne},
    {"ADoubleClickRightOnTheSpeedSliderFromMinusTwoGivesMinusOne",
     &OrvelPlayerGestures::ADoubleClickRightOnTheSpeedSliderFromMinusTwoGivesMinusOne},
    {"AMultiPlayersSpeedSliderTipNamesItsDoubleClickWhichGivesZero",
     &OrvelPlayerGestures::AMultiPlayersSpeedSliderTipNamesItsDoubleClickWhichGivesZero},
    {"APressOnASliderAwayFromItsKnobThenADragSetsTheValueWhereTheDragEnds",
     &OrvelPlayerGestures::APressOnASliderAwayFromItsKnobThenADragSetsTheValueWhereTheDragEnds},
    {"EscapeWithCtrlHeldCancelsADragOfTheVolumeSlider",
     &OrvelPlayerGestures::EscapeWithCtrlHeldCancelsADragOfTheVolumeSlider},
    {"EscapeWithAltHeldPutsEverySubOfAPadDragBack", &OrvelPlayerGestures::EscapeWithAltHeldPutsEverySubOfAPadDragBack},
};

TEST_F(OrvelPlayerGestures, EachRowActsOnItsOwnDocument)
{
    RunRows(
        std::vector<GestureRow>(std::begin(kGestureRows), std::end(kGestureRows)),
        [](GestureRow const& row) { return std::string(row.name); },
        [&](GestureRow const& row) {
            ASSERT_NO_FATAL_FAILURE((this->*row.body)());
            ASSERT_NO_FATAL_FAILURE(CloseRowDocument(false));
        });
}

}  // namespace

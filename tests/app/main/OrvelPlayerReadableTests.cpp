// What a person reads and recognises in the running program, under its own
// Xvfb, checked on screenshots: the command popup of a held and dragged
// sequence title shows its eight commands as eight different icons, and a
// sequence slate wide enough for its parameter column shows every tab's
// label and the track's route popup lit like the controls beside it.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include "tree/objects/AKObjectUIPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ProgramHarness::WaitFor;

// Pixels brighter than `level` on all three channels.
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

// The light pixels of a square, as a mask.
std::vector<bool> LightMask(XWindowPixels const& shot, int x, int y, int side)
{
    std::vector<bool> mask;
    for (int row = y; row < y + side; ++row)
        for (int col = x; col < x + side; ++col)
            mask.push_back(CountLight(shot, col, row, 1, 1, 170) == 1);
    return mask;
}

class OrvelPlayerReadable : public ProgramSequenceSession
{
protected:
    // The fixture's sequence in a slate of that width, shown one to one
    // (the view draws layer units at 1.5 pixels).
    std::filesystem::path SaveWideSlateDocument(double width)
    {
        mMix = std::make_unique<MixDocument>();
        QVProvider* const sound = WriteSound("Strings.wav", 2.0);
        EXPECT_NE(sound, nullptr);
        if (sound != nullptr) {
            QVObjectSequence* const sequence = mMix->AddSequence(sound, 1.0, nullptr);
            sequence->akmSetName(AKString("Strings"), false);
            ProgramSessionFiles::StoreSlateValues(sequence,
                                                  {{"PosX", kLayerCentre}, {"PosY", kLayerCentre}, {"SizeW", width}});
        }
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 1.0 / 1.5);
        mDocument = SaveDocument(mMix->document, kTitle);
        return mDocument;
    }

    // The first panel of class `next` among the three after the first one
    // of class `name`, or an empty line.
    static PanelLine After(std::vector<PanelLine> const& panels, std::string const& name, std::string const& next)
    {
        for (std::size_t i = 0; i < panels.size(); ++i) {
            if (panels[i].name != name)
                continue;
            for (std::size_t j = i + 1; j < panels.size() && j <= i + 3; ++j)
                if (panels[j].name == next)
                    return panels[j];
            return PanelLine();
        }
        return PanelLine();
    }
    static PanelLine First(std::vector<PanelLine> const& panels, std::string const& name)
    {
        for (PanelLine const& panel : panels)
            if (panel.name == name)
                return panel;
        return PanelLine();
    }
};

TEST_F(OrvelPlayerReadable, TheCommandPopupOfAHeldSequenceShowsEightDifferentIcons)
{
    Launch(SaveFixtureDocument(), kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    // A player on the pasteboard can be pasted into the sequence: the popup
    // then offers all eight of its commands. The inspector lets a tap select
    // the player, Ctrl+C copies it.
    OpenInspectorOnTheSequence();
    if (HasFatalFailure())
        return;
    PanelLine playerTitle;
    ASSERT_TRUE(WaitFor(
        [&] {
            playerTitle = After(Panels(), "CPanelCrsPlayable", "CSmartTitleHandle");
            return playerTitle.rect.width > 0;
        },
        30s))
        << "no player strip title:\n"
        << PanelsText();
    ClickOnTitleBar(playerTitle);
    unsigned long tapped = 0;
    ASSERT_TRUE(ServerTime(&tapped)) << "the X server's time cannot be read";
    ASSERT_TRUE(WaitNudging([&] { return FieldText("Name") != "Strings" && FieldText("Name") != "?"; }, 30s))
        << "the player is not selected:\n"
        << ComponentsText();
    TypeKeys("ctrl+c");

    // Held still on the sequence's title, then dragged a little.
    PanelLine title = After(Panels(), "CPanelSeqMain", "CSmartTitleHandle");
    ASSERT_GT(title.rect.width, 0) << PanelsText();
    int const x = title.rect.x + 12, y = title.rect.CentreY();
    // Past the double-click time after the tap on the player's title, on
    // the clock the presses are stamped with.
    ASSERT_TRUE(WaitPastDoubleClickOf(tapped)) << "the X server's clock did not move on";
    XDoTool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
    PanelLine popup;
    bool const opened = WaitFor(
        [&] {
            XDoTool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
            popup = First(Panels(), "CFloatPanelPopupCmd");
            return popup.rect.width > 0;
        },
        30s, 200ms);
    if (opened) {
        for (int step = 1; step <= 3; ++step)
            XDoTool("mousemove --sync " + std::to_string(x + 4 * step) + " " + std::to_string(y + 2 * step));
    }

    // Eight slots of 60 units between margins of 16, each with its icon in
    // a 40-unit square 14 units below the popup's top edge.
    double scale = 0.0;
    std::vector<std::vector<bool>> icons;
    XWindowPixels shot;
    auto const drawn = [&] {
        popup = First(Panels(), "CFloatPanelPopupCmd");
        if (popup.rect.width <= 0)
            return false;
        scale = popup.rect.width / (60.0 * 8 + 32.0);
        shot = mDisplay->Grab(DefaultRootWindow(mDisplay->Get()));
        icons.clear();
        int const side = int(std::lround(40.0 * scale));
        for (int slot = 0; slot < 8; ++slot) {
            int const ix = popup.rect.x + int(std::lround((26.0 + 60.0 * slot) * scale));
            int const iy = popup.rect.y + int(std::lround(14.0 * scale));
            icons.push_back(LightMask(shot, ix, iy, side));
        }
        for (std::vector<bool> const& icon : icons)
            if (std::count(icon.begin(), icon.end(), true) < int(icon.size() / 12))
                return false;
        return true;
    };
    bool const shown = opened && WaitFor(drawn, 20s, 200ms);
    SaveSnapshot(shot, "readable-command-popup.png");
    TypeKeys("Escape");
    XDoTool("mouseup 1");
    ASSERT_TRUE(opened) << "no command popup after holding the title:\n"
                        << PanelsText() << ProgramHarness::Tail(mOutput);
    EXPECT_NEAR(scale * (60.0 * 8 + 32.0), popup.rect.width, 1.0) << "eight slots";
    ASSERT_TRUE(shown) << "an icon of the popup is missing: " << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(mProgram.Output().find("Can't find resource"), std::string::npos) << ProgramHarness::Tail(mOutput);
    for (std::size_t i = 0; i < icons.size(); ++i) {
        for (std::size_t j = i + 1; j < icons.size(); ++j) {
            std::size_t differing = 0;
            for (std::size_t k = 0; k < icons[i].size(); ++k)
                differing += icons[i][k] != icons[j][k] ? 1 : 0;
            EXPECT_GT(differing, icons[i].size() / 10) << "slots " << i << " and " << j << " look alike";
        }
    }
}

}  // namespace

TEST_F(OrvelPlayerReadable, AWideSequenceSlateShowsEveryTabLabelAndTheRoutePopupLit)
{
    Launch(SaveWideSlateDocument(760.0), kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    // The tab row (tooltip 61) with its five tabs after it, the route popup
    // (tooltip 68) and the fill-out toggle beside it (tooltip 67).
    std::vector<PanelLine> tabs;
    PanelLine row, route, fillOut;
    auto const found = [&] {
        std::vector<PanelLine> const panels = Panels();
        tabs.clear();
        for (std::size_t i = 0; i < panels.size(); ++i) {
            if (panels[i].tip == 61 && panels[i].name == "LTabbedControl") {
                row = panels[i];
                for (std::size_t j = i + 1; j < panels.size() && panels[j].name == "LTabbedControlTab"; ++j)
                    tabs.push_back(panels[j]);
            }
            if (panels[i].tip == 68)
                route = panels[i];
            if (panels[i].tip == 67)
                fillOut = panels[i];
        }
        return tabs.size() == 5 && route.rect.width > 0 && fillOut.rect.width > 0;
    };
    ASSERT_TRUE(WaitFor(found, 30s)) << "no tab row or route popup:\n" << PanelsText();
    XDoTool("mousemove --sync 0 0");
    XWindowPixels shot;
    // Each tab shows light glyphs of its own, none running into the next
    // tab's edge.
    // The panels are read again with each look: the slate may still be
    // laid out when they first show.
    auto const tabsRead = [&] {
        shot = mDisplay->Grab(DefaultRootWindow(mDisplay->Get()));
        if (!found())
            return false;
        for (PanelLine const& tab : tabs) {
            ScreenRect const& r = tab.rect;
            if (CountLight(shot, r.x + 1, r.y, r.width - 2, r.height, 100) < 20)
                return false;
            if (CountLight(shot, r.x, r.y, 1, r.height, 100) > 1 ||
                CountLight(shot, r.x + r.width - 1, r.y, 1, r.height, 100) > 1)
                return false;
        }
        return CountLight(shot, route.rect.x, route.rect.y, route.rect.width, route.rect.height, 170) >= 20;
    };
    bool const read = WaitFor(tabsRead, 20s, 200ms);
    SaveSnapshot(shot, "readable-wide-sequence-slate.png");
    EXPECT_TRUE(read) << "a tab's label is missing or cut, or the route popup is dim:\n" << PanelsText();
    for (std::size_t i = 1; i < tabs.size(); ++i)
        EXPECT_GE(tabs[i].rect.x, tabs[i - 1].rect.x + tabs[i - 1].rect.width - 1) << "tabs " << i - 1 << " and " << i;
}

TEST_F(OrvelPlayerReadable, ADocumentThatFailsToOpenShowsItsAlertAloneWithTheIconInsideTheBox)
{
    // Not a document: the open fails at start-up and the document's alert
    // says so, with no blank document window behind it.
    std::filesystem::path const broken = mFolder / "Broken.qvd";
    {
        std::ofstream out(broken);
        out << "not a document";
    }
    mWaitForView = false;
    Launch(broken, "Orvel-Player");
    if (IsSkipped() || HasFatalFailure())
        return;
    ComponentLine alert;
    bool untitled = false;
    bool const shown = WaitFor(
        [&] {
            untitled = untitled || !mDisplay->FindWindows("Untitled").empty();
            std::vector<ComponentLine> const components = Components();
            ComponentLine const* window = ProgramSessionDumps::FindComponent(components, "JCAlertWindow");
            if (window != nullptr)
                alert = *window;
            return window != nullptr;
        },
        30s, 50ms);
    ASSERT_TRUE(shown) << "no alert: " << ComponentsText() << ProgramHarness::Tail(mOutput);
    // Looked at a while: the alert stays alone.
    XWindowPixels shot;
    ASSERT_TRUE(WaitFor(
        [&] {
            untitled = untitled || !mDisplay->FindWindows("Untitled").empty();
            shot = mDisplay->Grab(DefaultRootWindow(mDisplay->Get()));
            return CountLight(shot, alert.rect.x + 90, alert.rect.y + 8, alert.rect.width - 100, 30, 200) > 200;
        },
        20s, 100ms));
    SaveSnapshot(shot, "readable-open-failed-alert.png");
    EXPECT_FALSE(untitled) << "a blank document window showed behind the alert";

    // The icon: the pixels of the alert's left column that differ from its
    // light ground lie inside the box, clear of its edges.
    ScreenRect const& r = alert.rect;
    int x1 = r.x + r.width, y1 = r.y + r.height, x2 = -1, y2 = -1;
    for (int y = r.y + 1; y < r.y + r.height - 1; ++y) {
        for (int x = r.x + 1; x < r.x + 90; ++x) {
            if (CountLight(shot, x, y, 1, 1, 200) == 0) {
                x1 = std::min(x1, x);
                y1 = std::min(y1, y);
                x2 = std::max(x2, x);
                y2 = std::max(y2, y);
            }
        }
    }
    ASSERT_GE(x2, 0) << "no icon";
    EXPECT_GE(x1, r.x + 6) << "the icon touches the alert's left edge";
    EXPECT_GE(y1, r.y + 6) << "the icon touches the alert's top edge";
    EXPECT_GE(x2 - x1, 30) << "the icon is too small";
    EXPECT_LE(y2, r.y + r.height - 6);
}

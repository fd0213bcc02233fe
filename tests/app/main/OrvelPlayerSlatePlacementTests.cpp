// Where slates land and how they stack, end to end: the built Orvel-Player
// on an X server of the test's own opens a saved document.
//
// On an empty layer, "New Sequences With Sounds..." (the Tools menu) with
// five sound files chosen together in the file browser makes five
// sequences whose slates lie apart from one another, each seen whole in the
// view.
//
// Two sequences whose slates overlap: a click on the one behind, on its
// title or its frame, brings it to the front and leaves the document
// unmarked, so that Ctrl+Q asks nothing; brought to the front again, Ctrl+S
// saves, Ctrl+Q ends the program, and the program started again on the
// document shows that slate still in front.
//
// A view full of slates, strips of empty layer between them: a sound file
// dropped on such a strip at each edge of the view, and at each corner,
// makes a slate that covers no other and that the view glides to show
// whole, its name with it, as the screen and the saved document tell.
//
// More sounds dropped at once than the view holds (three at the first
// window size, upright or turned; six on a view zoomed in): the view zooms
// out, and each new slate is seen whole, clear of the buttons.
//
// A sequence selected (a tap on its title, the inspector open) and
// duplicated from the Edit menu: the copy stands beside it, both seen whole;
// Copy and Paste of the sequence put another copy beside them, and a Paste
// of several sequences puts each copy where it covers none of the others.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/app/support/XdndDragSource.h"
#include "tests/app/support/ZenityStandIn.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;
using ProgramSessionDumps::PanelLine;
using ProgramSessionDumps::ScreenRect;

bool Overlap(ScreenRect const& a, ScreenRect const& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Inside(ScreenRect const& inner, ScreenRect const& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

std::string Describe(ScreenRect const& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

bool Contains(ScreenRect const& r, int x, int y)
{
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// A slate's frame on the layer as a saved document keeps it (layer units, y
// upwards): its centre, full size and scale ("UIPeer"."Slate").
struct SavedFrame {
    std::string name;
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

void CollectSavedFrames(AKValue const& value, std::vector<SavedFrame>* frames)
{
    if (value.IsAKDictionary()) {
        AKDictionary const& d = AKValueGetasAKDictionary(value);
        double x = 0.0, y = 0.0, w = 0.0, h = 0.0, scale = 1.5;
        AKString name;
        if (AKValueGetasFloat64(d.GetValue(AKString("UIPeer.Slate.PosX")), &x, false) &&
            AKValueGetasFloat64(d.GetValue(AKString("UIPeer.Slate.PosY")), &y, false) &&
            AKValueGetasFloat64(d.GetValue(AKString("UIPeer.Slate.SizeW")), &w, false) &&
            AKValueGetasFloat64(d.GetValue(AKString("UIPeer.Slate.SizeH")), &h, false) &&
            AKValueGetasAKString(d.GetValue(AKString("Name")), &name)) {
            AKValueGetasFloat64(d.GetValue(AKString("UIPeer.Slate.Scale")), &scale, false);
            frames->push_back(
                {name.StdString(), x - w * scale / 2, y - h * scale / 2, x + w * scale / 2, y + h * scale / 2});
        }
        for (auto const& entry : d.Entries())
            CollectSavedFrames(entry.second, frames);
    } else if (value.IsAKValueArray()) {
        for (AKValue const& item : AKValueGetasAKValueArray(value))
            CollectSavedFrames(item, frames);
    }
}

bool SavedOverlap(SavedFrame const& a, SavedFrame const& b)
{
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

class OrvelPlayerSlatePlacement : public ProgramSequenceSession
{
protected:
    // A sequence slate of a dump and its content panel (the next line).
    struct SlateLine {
        long node;
        ScreenRect rect;
        ScreenRect content;
    };

    // The sequence slates of a dump, back to front (the dump lists the
    // layer's children in their drawing order), and the main panel.
    static std::vector<SlateLine> SequenceSlates(std::vector<PanelLine> const& panels, ScreenRect* main = nullptr)
    {
        std::vector<SlateLine> slates;
        for (std::size_t i = 0; i < panels.size(); ++i) {
            if (panels[i].name == "CSlateSequence" && i + 1 < panels.size())
                slates.push_back({panels[i].node, panels[i].rect, panels[i + 1].rect});
            else if (panels[i].name == "CMainPanel" && main != nullptr)
                *main = panels[i].rect;
        }
        return slates;
    }

    // That many sequence slates, standing still (two dumps half a second
    // apart show them at the same places: new slates play an animation).
    bool WaitForStillSlates(std::size_t count, std::vector<SlateLine>* slates, ScreenRect* main)
    {
        return WaitForStillLines(
            count, [&] { return SequenceSlates(Panels(), main); }, slates);
    }

    std::string SlatesText(std::vector<SlateLine> const& slates) const
    {
        std::string text;
        for (SlateLine const& slate : slates)
            text += "  slate " + std::to_string(slate.node) + " at " + Describe(slate.rect) + "\n";
        return text;
    }

    // The sequence slates of the view once that many stand still, with the
    // main panel; fails the test when they do not.
    void StillSlates(std::size_t count, std::vector<SlateLine>* slates, ScreenRect* main)
    {
        ASSERT_TRUE(WaitForStillSlates(count, slates, main)) << "no " << count << " sequence slates standing still:\n"
                                                             << PanelsText() << ProgramHarness::Tail(mOutput);
    }

    // The rows of a test share one started program, whose start costs more
    // than a row under the sanitizer. The first row starts it on the
    // document; each next row's document, written while none was open,
    // opens as a person opens one: Ctrl+O in the main window and the
    // desktop's chooser (the stand-in, installed before the start) answers
    // its path. The dumps of the document before are no longer read.
    void OpenRowDocument(bool first)
    {
        fs::remove(mDump);
        fs::remove(mDump.string() + ".toolkit");
        if (first) {
            ASSERT_NO_FATAL_FAILURE(Launch(mDocument, kTitle));
            return;
        }
        Window main = 0;
        ASSERT_TRUE(WaitNudging([&] { return FindWindow("Orvel-Player", &main); }, 30s))
            << "no main window once the document closed: " << ProgramHarness::Tail(mOutput);
        TypeKeysInto(main, "ctrl+o");
        std::vector<std::string> args;
        ASSERT_TRUE(mRowChooser.WaitForCall(mRowChooserCalls, &args)) << "Ctrl+O opened no chooser";
        mRowChooser.Answer(mRowChooserCalls++, mDocument.string() + "\n");
        ASSERT_TRUE(WaitNudging([&] { return FindWindow(kTitle, &mWindow); }, 60s))
            << "the document did not open: " << ProgramHarness::Tail(mOutput);
        ASSERT_TRUE(WaitNudging([&] { return ViewFillsItsWindow(); }, 30s))
            << "the document view does not fill its window:\n"
            << PanelsTextOf(mWindow);
    }

    // Ends a row whose document is saved: the last quits the program and
    // checks that nothing is left; the others close the document (Ctrl+W
    // asks nothing of a saved one) for the next row's.
    void EndRow(bool last)
    {
        if (last) {
            ASSERT_NO_FATAL_FAILURE(QuitAndCheckNothingIsLeft());
            return;
        }
        TypeKeys("ctrl+w");
        Window window = 0;
        ASSERT_TRUE(
            WaitNudging([&] { return !FindWindow(kTitle, &window) && !FindWindow("*" + mTitle, &window); }, 30s))
            << "the saved document did not close: " << ComponentsText() << ProgramHarness::Tail(mOutput);
    }

    ZenityStandIn mRowChooser;
    int mRowChooserCalls = 0;

    // The controls over the view (buttons, drawers, meters): every panel of
    // the dump outside the slates that is not one of the layers filling it
    // nor the floating tip.
    std::vector<PanelLine> Controls(std::vector<PanelLine> const& panels) const
    {
        std::set<std::string> const layers = {"CMainPanel", "CLayerSlates", "CLayerControls"};
        std::vector<PanelLine> controls;
        ScreenRect main;
        for (PanelLine const& panel : panels)
            if (panel.name == "CMainPanel")
                main = panel.rect;
        bool inSlate = false;
        for (PanelLine const& panel : panels) {
            if (panel.name == "CSlateSequence" || panel.name == "CSlateCursor")
                inSlate = true;
            else if (panel.name == "CLayerControls")
                inSlate = false;
            // The floating tip over the pointer comes and goes.
            if (inSlate || layers.count(panel.name) != 0 || panel.name.rfind("CFloat", 0) == 0 ||
                panel.rect.width <= 0 || panel.rect.height <= 0)
                continue;
            if (Overlap(panel.rect, main))
                controls.push_back(panel);
        }
        return controls;
    }

    // Whether the view shows the empty layer at that point of the screen:
    // no slate nor control there.
    bool OnEmptyLayer(std::vector<PanelLine> const& panels, int x, int y) const
    {
        for (PanelLine const& panel : panels)
            if ((panel.name == "CSlateSequence" || panel.name == "CSlateCursor") && Contains(panel.rect, x, y))
                return false;
        for (PanelLine const& control : Controls(panels))
            if (Contains(control.rect, x, y))
                return false;
        return true;
    }

    // The new slates of `after` (those not in `before`) each seen whole in
    // the view with their title bar, clear of every other slate and of the
    // controls over the view.
    void ExpectSeenWholeAndApart(std::vector<SlateLine> const& before, std::vector<SlateLine> const& after,
                                 ScreenRect const& main, std::string const& what)
    {
        std::set<long> old;
        for (SlateLine const& slate : before)
            old.insert(slate.node);
        // A new slate's content is built in the frames after it appears,
        // within each frame's render budget: its title bar is waited for.
        auto const built = [&](std::vector<PanelLine> const& lines) {
            for (SlateLine const& slate : after) {
                if (old.count(slate.node) != 0)
                    continue;
                bool titled = false;
                for (std::size_t i = 0; i < lines.size() && !titled; ++i)
                    if (lines[i].name == "CSlateSequence" && lines[i].node == slate.node)
                        for (std::size_t k = i + 1; k < lines.size() && k < i + 4 && !titled; ++k)
                            titled = lines[k].name == "CSmartTitleHandle";
                if (!titled)
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(WaitNudging([&] { return built(Panels()); }, 30s))
            << what << ": a new slate's content is never built:\n"
            << PanelsText();
        std::vector<PanelLine> const panels = Panels();
        std::vector<PanelLine> const controls = Controls(panels);
        std::size_t fresh = 0;
        for (SlateLine const& slate : after) {
            if (old.count(slate.node) != 0)
                continue;
            ++fresh;
            EXPECT_TRUE(Inside(slate.rect, main)) << what << ": the new slate at " << Describe(slate.rect)
                                                  << " is not whole in the view " << Describe(main) << "\n"
                                                  << SlatesText(after) << ProgramHarness::Tail(mOutput);
            for (SlateLine const& other : after) {
                if (other.node != slate.node) {
                    EXPECT_FALSE(Overlap(slate.rect, other.rect))
                        << what << ": the new slate at " << Describe(slate.rect) << " covers the slate at "
                        << Describe(other.rect) << "\n"
                        << SlatesText(after);
                }
            }
            for (PanelLine const& control : controls)
                EXPECT_FALSE(Overlap(slate.rect, control.rect))
                    << what << ": the new slate at " << Describe(slate.rect) << " lies under " << control.name << " at "
                    << Describe(control.rect);
            // Its name: the title bar at the top of its sequence panel.
            bool titled = false;
            for (std::size_t i = 0; i < panels.size(); ++i) {
                if (panels[i].name != "CSlateSequence" || panels[i].node != slate.node)
                    continue;
                for (std::size_t k = i + 1; k < panels.size() && k < i + 4; ++k)
                    if (panels[k].name == "CSmartTitleHandle") {
                        titled = Inside(panels[k].rect, main) && panels[k].rect.width > 0;
                        break;
                    }
            }
            EXPECT_TRUE(titled) << what << ": the new slate's title bar is not seen:\n" << PanelsText();
        }
        EXPECT_GT(fresh, 0u) << what << ": no new slate";
    }

    // Whether the screen shows the new slates of `after` where the view's
    // dump puts them: most pixels of each differ from what the screen
    // showed there before (`earlier`); waited for. The last grab goes to
    // *shot.
    bool ShowsNewSlates(XWindowPixels const& earlier, std::vector<SlateLine> const& before,
                        std::vector<SlateLine> const& after, XWindowPixels* shot)
    {
        std::vector<ScreenRect> fresh;
        for (SlateLine const& slate : after)
            if (std::none_of(before.begin(), before.end(), [&](SlateLine const& b) { return b.node == slate.node; }))
                fresh.push_back(slate.rect);
        return WaitForScreen(
            [&](XWindowPixels const& now) {
                for (ScreenRect const& r : fresh) {
                    long changed = 0, all = 0;
                    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, now.height); ++y)
                        for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, now.width); ++x, ++all)
                            changed += now.At(x, y) != earlier.At(x, y) ? 1 : 0;
                    if (all == 0 || changed * 2 <= all)
                        return false;
                }
                return !fresh.empty();
            },
            shot);
    }

    // Ctrl+S, then the slates' frames as the saved document keeps them, once
    // it holds `count` of them, and the part of the layer its view shows (a
    // view as large as the main panel).
    void SaveAndReadFrames(std::size_t count, ScreenRect const& main, std::vector<SavedFrame>* frames, SavedFrame* view)
    {
        AKDictionary file;
        ASSERT_TRUE(SaveAndRead(
            [&](AKDictionary const& saved) {
                frames->clear();
                CollectSavedFrames(saved.GetValue(AKString("Objects")), frames);
                return frames->size() == count;
            },
            &file))
            << frames->size() << " slates saved, not " << count << ": " << ProgramHarness::Tail(mOutput);
        double cx = 0.0, cy = 0.0, zoom = 0.0;
        ASSERT_TRUE(AKValueGetasFloat64(file.GetValue(AKString("GUI.Layer.PosX")), &cx, false) &&
                    AKValueGetasFloat64(file.GetValue(AKString("GUI.Layer.PosY")), &cy, false) &&
                    AKValueGetasFloat64(file.GetValue(AKString("GUI.Layer.Zoom")), &zoom, false) && zoom > 0.0)
            << "no layer place saved";
        double const halfW = main.width / zoom / 2.0;
        double const halfH = main.height / zoom / 2.0;
        *view = SavedFrame{"view", cx - halfW, cy - halfH, cx + halfW, cy + halfH};
    }

    // The saved frames named so each lie whole in the saved view, and no two
    // saved frames overlap.
    static void ExpectSavedApartAndInView(std::vector<SavedFrame> const& frames, SavedFrame const& view,
                                          std::function<bool(std::string const&)> const& fresh, std::string const& what)
    {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            SavedFrame const& f = frames[i];
            if (fresh(f.name)) {
                EXPECT_TRUE(f.x1 >= view.x1 && f.x2 <= view.x2 && f.y1 >= view.y1 && f.y2 <= view.y2)
                    << what << ": \"" << f.name << "\" saved at " << f.x1 << ".." << f.x2 << " x " << f.y1 << ".."
                    << f.y2 << ", out of the saved view " << view.x1 << ".." << view.x2 << " x " << view.y1 << ".."
                    << view.y2;
            }
            for (std::size_t k = i + 1; k < frames.size(); ++k)
                EXPECT_FALSE(SavedOverlap(f, frames[k]))
                    << what << ": \"" << f.name << "\" is saved over \"" << frames[k].name << "\"";
        }
    }
};

}  // namespace

TEST_F(OrvelPlayerSlatePlacement, FiveSequencesMadeAtOnceLieApartAndWholeInTheView)
{
    // An empty document whose view shows the layer at half size (room for
    // five slates at their default scale), and five sounds in a folder of
    // their own.
    mMix = std::make_unique<MixDocument>();
    fs::create_directories(mFolder / "takes");
    for (int take = 1; take <= 5; ++take)
        ASSERT_NE(WriteSound("takes/Take" + std::to_string(take) + ".wav", 1.0), nullptr);
    ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
    mDocument = SaveDocument(mMix->document, kTitle);
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;

    ASSERT_TRUE(OpenMenu("Tools")) << ComponentsText();
    ASSERT_TRUE(ChooseMenuItem("New Sequences With Sounds...")) << ComponentsText();
    // The browser's file field takes the folder's path: Return shows the
    // folder (its path in the browser's path box).
    ASSERT_TRUE(GoIntoFolderTypedInTheChooser("Load Sound-Files", mFolder / "takes"));

    // The folder's five files listed: a click on the first, a shift-click
    // on the last chooses them all, as the file field then tells; "Open"
    // takes them. Clicks made before the list was read are made again.
    auto chosen = [&](ComponentLine* open) {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* button =
            FindComponent(components, "TextButton", [](ComponentLine const& c) { return c.Text() == "Open"; });
        ComponentLine const* name = ProgramSessionDumps::FindControlOfLabel(components, "file:", "TextEditor");
        if (button != nullptr && open != nullptr)
            *open = *button;
        return button != nullptr && name != nullptr && name->Text().find("Take1.wav") != std::string::npos &&
               name->Text().find("Take5.wav") != std::string::npos;
    };
    ComponentLine open;
    for (int attempt = 0; attempt < 5 && !chosen(&open); ++attempt) {
        std::vector<ComponentLine> rows;
        for (ComponentLine const& c : Components())
            if (c.name.find("JCRawFileBrowser::ItemComponent") != std::string::npos && c.rect.height > 0)
                rows.push_back(c);
        std::sort(rows.begin(), rows.end(),
                  [](ComponentLine const& a, ComponentLine const& b) { return a.rect.y < b.rect.y; });
        ASSERT_GE(rows.size(), 5u) << ComponentsText();
        ClickOn(rows[0]);
        XDoTool("keydown shift mousemove --sync " + std::to_string(rows[4].rect.CentreX()) + " " +
                std::to_string(rows[4].rect.CentreY()) + " click 1 keyup shift");
        WaitNudging([&] { return chosen(nullptr); }, 5s);
    }
    ASSERT_TRUE(chosen(&open)) << "the five files are not chosen:\n" << ComponentsText();
    SaveSnapshot("placement-five-chosen.png");
    ClickOn(open);

    std::vector<SlateLine> slates;
    ScreenRect main;
    bool const five = WaitForStillSlates(5, &slates, &main);
    SaveSnapshot("placement-five-sequences.png");
    ASSERT_TRUE(five) << "no five sequence slates standing still:\n" << PanelsText() << ProgramHarness::Tail(mOutput);
    for (std::size_t i = 0; i < slates.size(); ++i) {
        EXPECT_TRUE(Inside(slates[i].rect, main))
            << "slate " << i << " at " << Describe(slates[i].rect) << " is not whole in the view " << Describe(main);
        for (std::size_t k = i + 1; k < slates.size(); ++k)
            EXPECT_FALSE(Overlap(slates[i].rect, slates[k].rect)) << "slates " << i << " and " << k << " overlap:\n"
                                                                  << SlatesText(slates);
    }
    // Saved, the program ends without asking.
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s))
        << "the edited mark stays after a save: " << ProgramHarness::Tail(mOutput);
    QuitAndCheckNothingIsLeft();
}

// A click that brings a slate to the front, on its title or on its frame,
// changes the view's order only: the document is not marked edited and
// Ctrl+Q asks nothing. The order is kept with the next save: "Strings"
// brought to the front and saved stays in front when the document opens
// again.
TEST_F(OrvelPlayerSlatePlacement, ASlateBroughtToTheFrontMarksNothingAndIsKeptByTheNextSave)
{
    // "Strings" left of and above "Winds", made first (behind it); their
    // slates overlap.
    mMix = std::make_unique<MixDocument>();
    char const* const names[] = {"Strings", "Winds"};
    double const centres[][2] = {{kLayerCentre - 160.0, kLayerCentre + 60.0}, {kLayerCentre + 160.0, kLayerCentre}};
    for (int i = 0; i < 2; ++i) {
        QVProvider* const sound = WriteSound(std::string(names[i]) + ".wav", 1.0);
        ASSERT_NE(sound, nullptr);
        QVObjectSequence* const sequence = mMix->AddSequence(sound, 1.0, nullptr);
        sequence->akmSetName(AKString(names[i]), false);
        ProgramSessionFiles::StoreSlateCentre(sequence, centres[i][0], centres[i][1]);
    }
    ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
    mDocument = SaveDocument(mMix->document, kTitle);
    auto stringsIndex = [](std::vector<SlateLine> const& two) { return two[0].rect.x < two[1].rect.x ? 0 : 1; };
    std::vector<SlateLine> slates;
    ScreenRect main;
    // The title bar of a slate of the dump.
    auto titleOf = [&](long node) {
        std::vector<PanelLine> const panels = Panels();
        for (std::size_t i = 0; i < panels.size(); ++i) {
            if (panels[i].name != "CSlateSequence" || panels[i].node != node)
                continue;
            for (std::size_t k = i + 1; k < panels.size() && k < i + 4; ++k)
                if (panels[k].name == "CSmartTitleHandle")
                    return panels[k].rect;
        }
        return ScreenRect{};
    };
    // Clicks "Strings" (the leftmost) or "Winds" on its title or on the
    // side of its frame the other leaves uncovered, and waits for it in
    // front.
    auto bringToFront = [&](bool strings, bool onTitle) {
        SlateLine const& slate = slates[stringsIndex(slates) == 0 ? (strings ? 0 : 1) : (strings ? 1 : 0)];
        int x = 0, y = 0;
        if (onTitle) {
            ScreenRect const title = titleOf(slate.node);
            ASSERT_GT(title.width, 0) << PanelsText();
            // Left of "Winds" or right of "Strings", over the title's name.
            x = strings ? title.x + title.width / 4 : title.x + title.width * 3 / 4;
            y = title.CentreY();
        } else {
            int const side = strings ? slate.content.x - slate.rect.x
                                     : slate.rect.x + slate.rect.width - slate.content.x - slate.content.width;
            ASSERT_GT(side, 2) << PanelsText();
            x = strings ? slate.rect.x + side / 2 : slate.rect.x + slate.rect.width - side / 2;
            y = slate.rect.y + slate.rect.height / 2;
        }
        // Where the two overlap, the screen shows the other one before.
        ScreenRect const a = slates[0].rect;
        ScreenRect const b = slates[1].rect;
        int const ox = std::max(a.x, b.x), oy = std::max(a.y, b.y);
        ScreenRect const overlap{ox, oy, std::min(a.x + a.width, b.x + b.width) - ox,
                                 std::min(a.y + a.height, b.y + b.height) - oy};
        XWindowPixels const earlier = GrabScreen();
        ClickAt(x, y);
        ASSERT_TRUE(WaitNudging(
            [&] {
                std::vector<SlateLine> const now = SequenceSlates(Panels());
                return now.size() == 2 && stringsIndex(now) == (strings ? 1 : 0);
            },
            30s))
            << "the click did not bring " << (strings ? "\"Strings\"" : "\"Winds\"") << " to the front:\n"
            << PanelsText();
        ASSERT_TRUE(WaitForStillSlates(2, &slates, &main)) << PanelsText();
        XWindowPixels shot;
        EXPECT_TRUE(WaitForScreen(
            [&](XWindowPixels const& now) {
                long changed = 0, all = 0;
                for (int py = std::max(overlap.y, 0); py < std::min(overlap.y + overlap.height, now.height); ++py)
                    for (int px = std::max(overlap.x, 0); px < std::min(overlap.x + overlap.width, now.width);
                         ++px, ++all)
                        changed += now.At(px, py) != earlier.At(px, py) ? 1 : 0;
                return all > 0 && changed * 4 > all;
            },
            &shot))
            << "the screen does not show the slate in front";
        SaveSnapshot(shot, std::string("placement-order-front-") + (onTitle ? "title" : "frame") + ".png");
    };

    // The program started on the document, its dumps fresh.
    auto launch = [&] {
        fs::remove(mDump);
        fs::remove(mDump.string() + ".toolkit");
        ASSERT_NO_FATAL_FAILURE(Launch(mDocument, kTitle));
        if (IsSkipped())
            return;
        ASSERT_TRUE(WaitForStillSlates(2, &slates, &main)) << PanelsText();
    };

    // Each door to the front, in a program of its own; Ctrl+Q then has
    // nothing to ask about (the program reads the document's state as it
    // takes the keys, after the click).
    struct Door {
        char const* what;
        bool onTitle;
    } const doors[] = {
        {"a click on the title of \"Strings\"", true},
        {"a click on the frame of \"Strings\"", false},
    };
    for (Door const& door : doors) {
        SCOPED_TRACE(door.what);
        ASSERT_NO_FATAL_FAILURE(launch());
        if (IsSkipped())
            return;
        ASSERT_TRUE(Overlap(slates[0].rect, slates[1].rect)) << SlatesText(slates);
        ASSERT_EQ(stringsIndex(slates), 0) << "\"Strings\" is not behind at first:\n" << SlatesText(slates);
        SaveSnapshot("placement-order-opened.png");
        ASSERT_NO_FATAL_FAILURE(bringToFront(true, door.onTitle));
        TypeKeys("ctrl+q");
        int status = -1;
        bool asked = false;
        ASSERT_TRUE(WaitNudging(
            [&] {
                ComponentLine question;
                asked = ShownNow("TextButton", "Don't Save", &question);
                return asked || mProgram.WaitForExit(0ms, &status);
            },
            30s))
            << "still running after Ctrl+Q: " << ProgramHarness::Tail(mOutput);
        if (asked) {
            ADD_FAILURE() << "closing asks to save a document no one changed";
            ComponentLine dontSave;
            ASSERT_TRUE(FindShown("TextButton", "Don't Save", &dontSave));
            ClickOn(dontSave);
            ASSERT_TRUE(WaitNudging([&] { return mProgram.WaitForExit(0ms, &status); }, 30s));
        }
        CheckNothingIsLeftAfterExit(status);
        if (HasFatalFailure())
            return;
    }

    // The order goes with the next save: "Strings" brought to the front,
    // Ctrl+S, and the document opened again shows it in front.
    ASSERT_NO_FATAL_FAILURE(launch());
    if (IsSkipped())
        return;
    ASSERT_EQ(stringsIndex(slates), 0) << "unsaved, the order was kept:\n" << SlatesText(slates);
    ASSERT_NO_FATAL_FAILURE(bringToFront(true, true));
    auto const written = fs::last_write_time(mDocument);
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return fs::last_write_time(mDocument) != written; }, 30s))
        << "Ctrl+S saved nothing: " << ProgramHarness::Tail(mOutput);
    QuitAndCheckNothingIsLeft();
    if (HasFatalFailure())
        return;

    ASSERT_NO_FATAL_FAILURE(launch());
    if (IsSkipped())
        return;
    SaveSnapshot("placement-order-reopened.png");
    EXPECT_EQ(stringsIndex(slates), 1) << "\"Strings\" is behind again after the document was opened again:\n"
                                       << SlatesText(slates);
    QuitAndCheckNothingIsLeft();
}

namespace {

// A slate centre and scale that a saved document would hold for an object.
void StoreSlateAt(AKObject* object, double x, double y, double scale)
{
    ProgramSessionFiles::StoreSlateValues(object, {{"PosX", x}, {"PosY", y}, {"Scale", scale}});
}

// Where a sound is dropped on a full view: near the middle of an edge or
// near a corner, as a fraction of the view's width and height.
struct DropCase {
    char const* name;
    double fx;
    double fy;
};

}  // namespace

TEST_F(OrvelPlayerSlatePlacement, SoundsDroppedAtEachEdgeOfAFullViewMakeSlatesSeenWholeWithTheirNames)
{
    DropCase const cases[] = {
        {"Left", 0.0, 0.5},     {"Right", 1.0, 0.5},     {"Top", 0.5, 0.0},         {"Bottom", 0.5, 1.0},
        {"Top left", 0.0, 0.0}, {"Top right", 1.0, 0.0}, {"Bottom left", 0.0, 1.0}, {"Bottom right", 1.0, 1.0},
    };
    mRowChooser.Install(mFolder, &mEnvironment);
    for (DropCase const& c : cases) {
        SCOPED_TRACE(c.name);
        bool const first = &c == &cases[0];
        bool const last = &c == &cases[std::size(cases) - 1];
        // Three columns of five sequences at scale 1 around the view's
        // centre, at zoom 1, reach beyond every edge of the view: no room
        // for a slate in view, only strips of empty layer 60 units wide
        // between them.
        mMix = std::make_unique<MixDocument>();
        // A sound of the row's own: the program may still hold the one of
        // the row before.
        QVProvider* const sound = WriteSound(std::string("Grid ") + c.name + ".wav", 1.0);
        ASSERT_NE(sound, nullptr);
        int made = 0;
        for (int row = -2; row <= 2; ++row) {
            for (int column = -1; column <= 1; ++column) {
                QVObjectSequence* const sequence = mMix->AddSequence(sound, 1.0, nullptr);
                sequence->akmSetName(AKString(("Grid " + std::to_string(++made)).c_str()), false);
                StoreSlateAt(sequence, kLayerCentre + column * 620.0, kLayerCentre + row * 240.0, 1.0);
            }
        }
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 1.0);
        mDocument = SaveDocument(mMix->document, kTitle);
        std::string const soundName = std::string("Drop ") + c.name;
        fs::path const dropped = mFolder / (soundName + ".wav");
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(dropped.string(), SoundFixtures::SoundRecipe{}));
        ASSERT_NO_FATAL_FAILURE(OpenRowDocument(first));
        if (IsSkipped())
            return;

        std::vector<SlateLine> before;
        ScreenRect main;
        ASSERT_NO_FATAL_FAILURE(StillSlates(15, &before, &main));
        SaveSnapshot("placement-full-view.png");
        // The point of empty layer nearest to the edge's middle or the
        // corner, on a strip between the slates, with room around it.
        std::vector<PanelLine> const panels = Panels();
        std::vector<int> rows, columns;
        for (SlateLine const& a : before) {
            for (SlateLine const& b : before) {
                if (b.rect.y > a.rect.y + a.rect.height && std::abs(b.rect.x - a.rect.x) < 4)
                    rows.push_back((a.rect.y + a.rect.height + b.rect.y) / 2);
                if (b.rect.x > a.rect.x + a.rect.width && std::abs(b.rect.y - a.rect.y) < 4)
                    columns.push_back((a.rect.x + a.rect.width + b.rect.x) / 2);
            }
        }
        int const targetX = main.x + static_cast<int>(c.fx * main.width);
        int const targetY = main.y + static_cast<int>(c.fy * main.height);
        auto const clear = [&](int x, int y) {
            constexpr int kRoom = 8;
            return Inside(ScreenRect{x - kRoom, y - kRoom, 2 * kRoom, 2 * kRoom}, main) && OnEmptyLayer(panels, x, y) &&
                   OnEmptyLayer(panels, x - kRoom, y) && OnEmptyLayer(panels, x + kRoom, y) &&
                   OnEmptyLayer(panels, x, y - kRoom) && OnEmptyLayer(panels, x, y + kRoom);
        };
        int dropX = -1, dropY = -1;
        long best = -1;
        auto const consider = [&](int x, int y) {
            long const d = long(x - targetX) * (x - targetX) + long(y - targetY) * (y - targetY);
            if ((best < 0 || d < best) && clear(x, y)) {
                best = d;
                dropX = x;
                dropY = y;
            }
        };
        for (int y : rows)
            for (int x = main.x; x < main.x + main.width; x += 4)
                consider(x, y);
        for (int x : columns)
            for (int y = main.y; y < main.y + main.height; y += 4)
                consider(x, y);
        ASSERT_GE(best, 0) << "no strip of empty layer in the view:\n" << PanelsText();

        XWindowPixels const full = GrabScreen();
        XdndDragSource source(mXServer.Display());
        XdndDropResult const result =
            source.DropFiles(DefaultRootWindow(mDisplay->Get()), dropX, dropY, std::vector<fs::path>{dropped});
        ASSERT_TRUE(result.finished) << result.error;
        std::vector<SlateLine> after;
        ASSERT_NO_FATAL_FAILURE(StillSlates(16, &after, &main));
        XWindowPixels shot;
        EXPECT_TRUE(ShowsNewSlates(full, before, after, &shot)) << "the screen does not show the new slate";
        SaveSnapshot(shot, "placement-drop-" + std::string(c.name) + ".png");
        ExpectSeenWholeAndApart(before, after, main,
                                "dropped at " + std::to_string(dropX) + "," + std::to_string(dropY));

        std::vector<SavedFrame> frames;
        SavedFrame view;
        ASSERT_NO_FATAL_FAILURE(SaveAndReadFrames(16, main, &frames, &view));
        ExpectSavedApartAndInView(
            frames, view, [&](std::string const& name) { return name == soundName; }, "saved");
        ASSERT_NO_FATAL_FAILURE(EndRow(last));
        mMix.reset();
    }
}

// More sounds dropped at once than the view holds at its zoom, at the
// program's first window size, on an upright and on a turned layer: the
// view zooms out as far as it needs, and every new slate is seen whole in
// it, its title with it, clear of the buttons over the view (and, upright,
// of the other new slates).
TEST_F(OrvelPlayerSlatePlacement, MoreSoundsDroppedThanTheViewHoldsAreEachSeenWhole)
{
    struct Row {
        char const* what;
        double zoom;
        double rotation;
        int sounds;
    } const rows[] = {
        {"three sounds, upright", 1.0, 0.0, 3},
        {"three sounds, turned", 1.0, 0.6, 3},
        {"six sounds, zoomed in", 1.5, 0.0, 6},
    };
    mRowChooser.Install(mFolder, &mEnvironment);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        bool const first = &row == &rows[0];
        bool const last = &row == &rows[std::size(rows) - 1];
        std::string const rowName = std::to_string(&row - rows);
        // One sequence far out of view: the view is empty. The row's own
        // sounds: the program may still hold those of the row before.
        mMix = std::make_unique<MixDocument>();
        QVProvider* const sound = WriteSound("Far " + rowName + ".wav", 1.0);
        ASSERT_NE(sound, nullptr);
        QVObjectSequence* const far = mMix->AddSequence(sound, 1.0, nullptr);
        far->akmSetName(AKString("Far"), false);
        StoreSlateAt(far, kLayerCentre + 20000.0, kLayerCentre + 20000.0, 1.0);
        AKDictionary layer;
        layer.SetValue(AKString("PosX"), AKValueSetasFloat64(kLayerCentre));
        layer.SetValue(AKString("PosY"), AKValueSetasFloat64(kLayerCentre));
        layer.SetValue(AKString("Zoom"), AKValueSetasFloat64(row.zoom));
        layer.SetValue(AKString("Rotation"), AKValueSetasFloat64(row.rotation));
        mMix->document->GetHostSettings().SetValue(AKString("Layer"), AKValueSetasAKDictionary(layer));
        mDocument = SaveDocument(mMix->document, kTitle);
        std::vector<fs::path> dropped;
        for (int k = 1; k <= row.sounds; ++k) {
            dropped.push_back(mFolder / ("Dropped " + rowName + "-" + std::to_string(k) + ".wav"));
            ASSERT_TRUE(SoundFixtures::WriteSoundFile(dropped.back().string(), SoundFixtures::SoundRecipe{}));
        }
        ASSERT_NO_FATAL_FAILURE(OpenRowDocument(first));
        if (IsSkipped())
            return;

        std::vector<SlateLine> before;
        ScreenRect main;
        ASSERT_NO_FATAL_FAILURE(StillSlates(1, &before, &main));
        std::vector<PanelLine> const panels = Panels();
        ASSERT_TRUE(OnEmptyLayer(panels, main.CentreX(), main.CentreY())) << PanelsText();
        XWindowPixels const empty = GrabScreen();
        XdndDragSource source(mXServer.Display());
        XdndDropResult const result =
            source.DropFiles(DefaultRootWindow(mDisplay->Get()), main.CentreX(), main.CentreY(), dropped);
        ASSERT_TRUE(result.finished) << result.error;
        std::vector<SlateLine> after;
        ASSERT_NO_FATAL_FAILURE(StillSlates(1 + dropped.size(), &after, &main));
        XWindowPixels shot;
        EXPECT_TRUE(ShowsNewSlates(empty, before, after, &shot)) << "the screen does not show the new slates";
        SaveSnapshot(shot, std::string("placement-many-") + (row.rotation != 0.0 ? "turned-" : "") +
                               std::to_string(row.sounds) + ".png");
        if (row.rotation == 0.0) {
            ExpectSeenWholeAndApart(before, after, main, row.what);
        } else {
            // The dump gives a turned slate's bounding box on the screen:
            // whole in the view.
            for (SlateLine const& slate : after) {
                if (slate.node != before[0].node) {
                    EXPECT_TRUE(Inside(slate.rect, main)) << "the new slate at " << Describe(slate.rect)
                                                          << " is not whole in the view " << Describe(main) << "\n"
                                                          << SlatesText(after);
                }
            }
        }
        TypeKeys("ctrl+s");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << ProgramHarness::Tail(mOutput);
        ASSERT_NO_FATAL_FAILURE(EndRow(last));
        mMix.reset();
    }
}

TEST_F(OrvelPlayerSlatePlacement, DuplicateAndPasteSetTheCopiesBesideTheOriginalsSeenWhole)
{
    // "Strings" in the middle of the view, "Winds" just below it.
    mMix = std::make_unique<MixDocument>();
    char const* const names[] = {"Strings", "Winds"};
    for (int i = 0; i < 2; ++i) {
        QVProvider* const sound = WriteSound(std::string(names[i]) + ".wav", 1.0);
        ASSERT_NE(sound, nullptr);
        QVObjectSequence* const sequence = mMix->AddSequence(sound, 1.0, nullptr);
        sequence->akmSetName(AKString(names[i]), false);
        ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre, kLayerCentre - 310.0 * i);
    }
    ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
    mDocument = SaveDocument(mMix->document, kTitle);
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;

    // The inspector open, a tap on a slate's title bar selects its
    // sequence (shift adds it to the selection); the inspector's Name field
    // tells which one was taken.
    TypeKeys("ctrl+i");
    ASSERT_TRUE(
        WaitNudging([&] { return ProgramSessionDumps::FindComponent(Components(), "CInspView") != nullptr; }, 30s))
        << "no inspector after Ctrl+I:\n"
        << ComponentsText();
    std::vector<SlateLine> slates;
    ScreenRect main;
    ASSERT_NO_FATAL_FAILURE(StillSlates(2, &slates, &main));
    // "Strings" stands above "Winds".
    long const strings = slates[0].rect.y < slates[1].rect.y ? slates[0].node : slates[1].node;
    long const winds = slates[0].node == strings ? slates[1].node : slates[0].node;
    // A tap that a loaded machine drew out into a hold selects nothing: it
    // is made again (a shift-tap only once the name shown changed).
    auto const select = [&](long node, bool adding, std::string const& shown) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            PanelLine title;
            ASSERT_TRUE(FindTitleBarOf("CSlateSequence", &title, node)) << PanelsText();
            MovePointerTo(TitleGripX(title), title.rect.CentreY());
            XDoTool(adding ? "keydown shift click 1 keyup shift" : "click 1");
            if (WaitNudging([&] { return adding ? FieldText("Name") != shown : FieldText("Name") == shown; }, 8s))
                return;
        }
        FAIL() << "the inspector does not show the selection (\"" << shown << "\"):\n" << ComponentsText();
    };
    auto const command = [&](std::string const& item) {
        ASSERT_TRUE(OpenMenu("Edit")) << ComponentsText();
        ASSERT_TRUE(ChooseMenuItem(item)) << "no " << item << " in the Edit menu:\n" << ComponentsText();
    };
    ASSERT_NO_FATAL_FAILURE(select(strings, false, "Strings"));

    // Duplicate: a third slate, beside the others, all three seen whole.
    std::vector<SlateLine> before = slates;
    XWindowPixels earlier = GrabScreen();
    XWindowPixels shot;
    ASSERT_NO_FATAL_FAILURE(command("Duplicate"));
    ASSERT_NO_FATAL_FAILURE(StillSlates(3, &slates, &main));
    EXPECT_TRUE(ShowsNewSlates(earlier, before, slates, &shot)) << "the screen does not show the copy";
    SaveSnapshot(shot, "placement-duplicate.png");
    ExpectSeenWholeAndApart(before, slates, main, "Duplicate");
    for (SlateLine const& slate : slates)
        EXPECT_TRUE(Inside(slate.rect, main)) << "after Duplicate the slate at " << Describe(slate.rect)
                                              << " is not whole in the view " << Describe(main);

    // Copy and Paste of "Strings": a fourth, beside them.
    ASSERT_NO_FATAL_FAILURE(select(strings, false, "Strings"));
    ASSERT_NO_FATAL_FAILURE(command("Copy"));
    before = slates;
    earlier = GrabScreen();
    ASSERT_NO_FATAL_FAILURE(command("Paste"));
    ASSERT_NO_FATAL_FAILURE(StillSlates(4, &slates, &main));
    EXPECT_TRUE(ShowsNewSlates(earlier, before, slates, &shot)) << "the screen does not show the pasted slate";
    SaveSnapshot(shot, "placement-paste.png");
    ExpectSeenWholeAndApart(before, slates, main, "Paste");

    // Both originals copied and pasted at once: two more, covering nothing.
    ASSERT_NO_FATAL_FAILURE(select(strings, false, "Strings"));
    ASSERT_NO_FATAL_FAILURE(select(winds, true, "Strings"));
    ASSERT_NO_FATAL_FAILURE(command("Copy"));
    before = slates;
    earlier = GrabScreen();
    ASSERT_NO_FATAL_FAILURE(command("Paste"));
    ASSERT_NO_FATAL_FAILURE(StillSlates(6, &slates, &main));
    EXPECT_TRUE(ShowsNewSlates(earlier, before, slates, &shot)) << "the screen does not show the pasted slates";
    SaveSnapshot(shot, "placement-paste-two.png");
    ExpectSeenWholeAndApart(before, slates, main, "Paste of two");

    std::vector<SavedFrame> frames;
    SavedFrame view;
    ASSERT_NO_FATAL_FAILURE(SaveAndReadFrames(6, main, &frames, &view));
    ExpectSavedApartAndInView(
        frames, view, [](std::string const&) { return false; }, "saved");
    QuitAndCheckNothingIsLeft();
}

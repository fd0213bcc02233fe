// Where slates land and how they stack, end to end: the built Orvel-Player
// on an X server of the test's own opens a saved document.
//
// On an empty layer, "New Sequences With Sounds..." (the Tools menu) with
// five sound files chosen together in the file browser makes five
// sequences whose slates lie apart from one another, each seen whole in the
// view.
//
// Two sequences whose slates overlap: a click on the one behind brings it
// to the front; Ctrl+S saves, Ctrl+Q ends the program, and the program
// started again on the document shows that slate still in front.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
        return WaitNudging(
            [&] {
                std::vector<SlateLine> const before = SequenceSlates(Panels());
                if (before.size() != count)
                    return false;
                std::this_thread::sleep_for(500ms);
                *slates = SequenceSlates(Panels(), main);
                if (slates->size() != count)
                    return false;
                for (std::size_t i = 0; i < count; ++i) {
                    ScreenRect const& a = before[i].rect;
                    ScreenRect const& b = (*slates)[i].rect;
                    if (a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height)
                        return false;
                }
                return true;
            },
            60s);
    }

    std::string SlatesText(std::vector<SlateLine> const& slates) const
    {
        std::string text;
        for (SlateLine const& slate : slates)
            text += "  slate " + std::to_string(slate.node) + " at " + Describe(slate.rect) + "\n";
        return text;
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
    // folder.
    ASSERT_TRUE(WaitNudging([&] { return FieldHasTheKeys("file:"); }, 30s))
        << "no file browser, or its file field without the keys:\n"
        << ComponentsText();
    std::string const folder = (mFolder / "takes").string() + "/";
    XDoTool("type --clearmodifiers --delay 20 '" + folder + "'");
    XDoTool("key --clearmodifiers Return");

    // The folder shown (its path in the browser's path box), its five files
    // listed: a click on the first, a shift-click on the last chooses them
    // all, as the file field then tells; "Open" takes them. Clicks made
    // before the list was read are made again.
    std::string const shown = (mFolder / "takes").string();
    ASSERT_TRUE(WaitNudging(
        [&] {
            return FindComponent(Components(), "ComboBox", [&](ComponentLine const& c) { return c.Text() == shown; }) !=
                   nullptr;
        },
        30s))
        << "the browser does not show the folder:\n"
        << ComponentsText();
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

TEST_F(OrvelPlayerSlatePlacement, ASlateBroughtToTheFrontStaysInFrontAfterSaveAndReopen)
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
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;

    // The slates back to front; "Strings" is the one more to the left.
    std::vector<SlateLine> slates;
    ScreenRect main;
    ASSERT_TRUE(WaitForStillSlates(2, &slates, &main)) << PanelsText();
    auto stringsIndex = [](std::vector<SlateLine> const& two) { return two[0].rect.x < two[1].rect.x ? 0 : 1; };
    ASSERT_TRUE(Overlap(slates[0].rect, slates[1].rect)) << SlatesText(slates);
    ASSERT_EQ(stringsIndex(slates), 0) << "\"Strings\" is not behind at first:\n" << SlatesText(slates);
    SaveSnapshot("placement-order-opened.png");

    // A click on the frame of "Strings", on its left side (left of its
    // content), which "Winds" leaves uncovered.
    ScreenRect const strings = slates[0].rect;
    ScreenRect const content = slates[0].content;
    int const x = strings.x + (content.x - strings.x) / 2;
    int const y = strings.y + strings.height / 4;
    ASSERT_GT(content.x - strings.x, 2) << PanelsText();
    ASSERT_LT(x, slates[1].rect.x);
    ClickAt(x, y);
    ASSERT_TRUE(WaitNudging(
        [&] {
            std::vector<SlateLine> const now = SequenceSlates(Panels());
            return now.size() == 2 && stringsIndex(now) == 1;
        },
        30s))
        << "the click did not bring \"Strings\" to the front:\n"
        << PanelsText();
    SaveSnapshot("placement-order-front.png");

    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s))
        << "the edited mark stays after a save: " << ProgramHarness::Tail(mOutput);
    QuitAndCheckNothingIsLeft();
    if (HasFatalFailure())
        return;

    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(WaitForStillSlates(2, &slates, &main)) << PanelsText();
    SaveSnapshot("placement-order-reopened.png");
    EXPECT_EQ(stringsIndex(slates), 1) << "\"Strings\" is behind again after the document was opened again:\n"
                                       << SlatesText(slates);
    QuitAndCheckNothingIsLeft();
}

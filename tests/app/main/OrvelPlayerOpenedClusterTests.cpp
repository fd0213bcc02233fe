// A sequence of two players opened in a crowded view, end to end: the built
// Orvel-Player on an X server of the test's own opens a saved document of
// two sequences, "Strings" (two players, "Horn" and "Viola", shown as a
// closed cluster) behind "Winds", whose slate lies just below it.
//
// With the inspector open, a click on the cluster's triangle opens it: the
// slate grows onto "Winds" and comes to the front, so that both player
// strips show. "Winds" brought back to the front by a click on its frame,
// a click on the title of "Strings" brings "Strings" to the front again and
// selects it; a click on a player's title pill selects that player. View >
// Lock Sequence To Fit with "Strings" selected hides "Winds" and keeps
// "Strings" selected, and the same menu item unlocks the view again: the
// slates slide back to where they stood, the document shows edited, Ctrl+S
// clears the mark and saves the view as it was before the lock, and Ctrl+Q
// asks nothing.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;
using ProgramSessionDumps::PanelLine;
using ProgramSessionDumps::ScreenRect;

bool Overlap(ScreenRect const& a, ScreenRect const& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Same(ScreenRect const& a, ScreenRect const& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// A number of the view state a saved document holds: a value of the slate
// of the sequence of that name ("UIPeer"."Slate"), or of the layer ("GUI".
// "Layer") when the name is empty; NaN when absent.
double SavedViewValue(AKDictionary const& file, std::string const& name, char const* key)
{
    AKDictionary const* holder = nullptr;
    if (name.empty()) {
        holder = &AKValueGetasAKDictionary(file.GetValue(AKString("GUI")));
        holder = &AKValueGetasAKDictionary(holder->GetValue(AKString("Layer")));
    } else if (AKDictionary const* object = ProgramSessionFiles::FindSavedObject(file, name)) {
        holder = &AKValueGetasAKDictionary(object->GetValue(AKString("UIPeer")));
        holder = &AKValueGetasAKDictionary(holder->GetValue(AKString("Slate")));
    }
    double value = std::nan("");
    if (holder != nullptr)
        AKValueGetasFloat64(holder->GetValue(AKString(key)), &value, true);
    return value;
}

// One sequence slate of a panel dump, with the panels a person aims at.
struct SeqSlate {
    long node = 0;
    // Its place among the slates, back to front.
    std::size_t order = 0;
    ScreenRect rect;
    ScreenRect content;
    ScreenRect title;         // the sequence's title bar
    ScreenRect clusterTitle;  // the cluster strip's title, with its triangle
    // Each attached player's strip and its title pill, in order.
    std::vector<ScreenRect> strips;
    std::vector<ScreenRect> stripTitles;
};

// The sequence slates of a dump, back to front. A slate's panels follow
// its line until the next slate or the control layer.
std::vector<SeqSlate> ReadSequenceSlates(std::vector<PanelLine> const& panels)
{
    std::vector<SeqSlate> slates;
    SeqSlate* current = nullptr;
    std::string previous;
    bool inCluster = false;
    bool inPlayer = false;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        PanelLine const& p = panels[i];
        if (p.name.rfind("CSlate", 0) == 0 || p.name == "CLayerControls") {
            current = nullptr;
            if (p.name == "CSlateSequence") {
                slates.push_back(SeqSlate());
                current = &slates.back();
                current->node = p.node;
                current->order = slates.size() - 1;
                current->rect = p.rect;
                if (i + 1 < panels.size())
                    current->content = panels[i + 1].rect;
            }
            previous = p.name;
            continue;
        }
        if (current == nullptr)
            continue;
        if (p.name == "CSmartTitleHandle") {
            if (previous == "CPanelSeqMain")
                current->title = p.rect;
            else if (inCluster && current->clusterTitle.width == 0)
                current->clusterTitle = p.rect;
            else if (inPlayer && current->stripTitles.size() < current->strips.size())
                current->stripTitles.push_back(p.rect);
            inCluster = inPlayer = false;
        } else if (p.name == "CPanelCrsPlayable") {
            inCluster = p.node == current->node;
        } else if (p.name == "CPanelCrsMain") {
            current->strips.push_back(p.rect);
            inPlayer = true;
        }
        previous = p.name;
    }
    return slates;
}

class OrvelPlayerOpenedCluster : public ProgramSequenceSession
{
protected:
    // "Strings" and "Winds" as the dump shows them (false when it does not
    // show both).
    bool ReadBoth(SeqSlate* strings, SeqSlate* winds) const
    {
        std::vector<SeqSlate> const slates = ReadSequenceSlates(Panels());
        if (slates.size() != 2 || slates[0].node == slates[1].node)
            return false;
        // "Strings" is the one with the cluster.
        int const s = slates[0].clusterTitle.width > 0 ? 0 : 1;
        *strings = slates[s];
        *winds = slates[1 - s];
        return strings->clusterTitle.width > 0 && strings->title.width > 0 && winds->title.width > 0;
    }

    // Both slates, standing still (two dumps half a second apart agree),
    // and passing `test`.
    template <class Test>
    bool WaitForStill(SeqSlate* strings, SeqSlate* winds, Test&& test, std::chrono::seconds limit = 60s)
    {
        return WaitNudging(
            [&] {
                SeqSlate s0, w0;
                if (!ReadBoth(&s0, &w0))
                    return false;
                std::this_thread::sleep_for(500ms);
                if (!ReadBoth(strings, winds))
                    return false;
                return Same(s0.rect, strings->rect) && Same(w0.rect, winds->rect) &&
                       s0.strips.size() == strings->strips.size() && test(*strings, *winds);
            },
            limit);
    }

    // Clicks at the point `at` gives until `reached` holds; a click that a
    // loaded machine drew out into a hold (or took while the view still
    // moved) is made again, at the place the dump then shows.
    template <class At, class Reached>
    bool ClickUntil(At&& at, Reached&& reached)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (attempt > 0 && reached(8s))
                return true;
            SeqSlate strings, winds;
            if (!ReadBoth(&strings, &winds))
                continue;
            int x = 0, y = 0;
            at(strings, &x, &y);
            ClickAt(x, y);
            if (reached(8s))
                return true;
        }
        return false;
    }

    // The document of "Strings" (the closed cluster of "Horn" and "Viola")
    // and "Winds" ("Oboe"), made second: in front of "Strings", its top edge
    // a little below the bottom of the closed "Strings". The pages stay
    // where the test leaves them while no player plays.
    void SaveTheTwoSequences()
    {
        mMix = std::make_unique<MixDocument>();
        struct Made {
            char const* name;
            double x, y;
            std::vector<char const*> players;
        };
        Made const made[] = {{"Strings", kLayerCentre, kLayerCentre + 90.0, {"Horn", "Viola"}},
                             {"Winds", kLayerCentre + 120.0, kLayerCentre - 90.0, {"Oboe"}}};
        for (Made const& m : made) {
            QVProvider* const sound = WriteSound(std::string(m.name) + ".wav", 1.0);
            ASSERT_NE(sound, nullptr);
            QVObjectTrack* track = AKNew<QVObjectTrack>("%s", "");
            track->InitWithTrackZones(
                TrackReaderFixtures::MakeZones({{sound, 0.0, 1.0, 1.0}}, kQVTrackZoneFadeDurationDefault));
            QVObjectSequence* sequence = nullptr;
            ASSERT_EQ(mMix->handler->DoEasyNewSequenceWithNewTrack(&sequence, AKString(m.name), &track), 0);
            for (char const* player : m.players) {
                QVObjectPlayable* made = nullptr;
                ASSERT_EQ(
                    mMix->handler->DoEasyNewCursor(&made, AKString(player), 0, 0.0, sequence, kAKLinkModeLastChildren),
                    0);
            }
            ProgramSessionFiles::StoreSlateCentre(sequence, m.x, m.y);
        }
        mMix->document->SynchronizeAllAndNotifyGandlerListeners();
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
        mDocument = SaveDocument(mMix->document, kTitle);
        mPreferences.followOnlyWhenPlay = true;
    }

    std::string Describe() const { return PanelsText(); }

    // Ctrl+I: the inspector column shows, the view beside it.
    void OpenInspector()
    {
        TypeKeys("ctrl+i");
        ASSERT_TRUE(WaitNudging(
            [&] {
                std::vector<ComponentLine> const components = Components();
                ComponentLine const* view = FindComponent(components, "CInspView");
                if (view == nullptr)
                    return false;
                for (PanelLine const& panel : Panels())
                    if (panel.name == "CMainPanel")
                        return panel.rect.x == view->rect.x + kInspectorWidth;
                return false;
            },
            30s))
            << "no inspector beside the view after Ctrl+I:\n"
            << ComponentsText();
    }
};

}  // namespace

TEST_F(OrvelPlayerOpenedCluster, AnOpenedClusterShowsItsPlayersInFrontAndItsTitlesSelect)
{
    ASSERT_NO_FATAL_FAILURE(SaveTheTwoSequences());
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenInspector());

    SeqSlate strings, winds;
    ASSERT_TRUE(WaitForStill(&strings, &winds, [](SeqSlate const& s, SeqSlate const&) { return s.strips.empty(); }))
        << "no closed cluster of \"Strings\" beside \"Winds\":\n"
        << Describe();
    ASSERT_LT(strings.order, winds.order) << "\"Strings\" is not behind \"Winds\" at first:\n" << Describe();
    SaveSnapshot("cluster-closed.png");

    // The triangle, at the left end of the cluster's title.
    bool const opened = ClickUntil(
        [](SeqSlate const& s, int* x, int* y) {
            *x = s.clusterTitle.x + s.clusterTitle.height / 2;
            *y = s.clusterTitle.CentreY();
        },
        [&](std::chrono::seconds limit) {
            return WaitForStill(
                &strings, &winds, [](SeqSlate const& s, SeqSlate const&) { return s.strips.size() == 2; }, limit);
        });
    SaveSnapshot("cluster-opened.png");
    ASSERT_TRUE(opened) << "the cluster does not open on its two players:\n" << Describe();
    ASSERT_EQ(strings.stripTitles.size(), 2u) << Describe();
    // The grown slate reaches onto "Winds", and shows in front of it.
    ASSERT_TRUE(Overlap(strings.rect, winds.rect)) << "the opened slate does not reach \"Winds\":\n" << Describe();
    EXPECT_GT(strings.order, winds.order) << "the opened players lie under \"Winds\":\n" << Describe();

    // A click on the frame of "Winds", right of "Strings", brings it back
    // to the front.
    ASSERT_GT(winds.rect.x + winds.rect.width, strings.rect.x + strings.rect.width + 4) << Describe();
    ClickAt(winds.rect.x + winds.rect.width - 2, winds.rect.y + winds.rect.height / 2);
    ASSERT_TRUE(WaitForStill(&strings, &winds, [](SeqSlate const& s, SeqSlate const& w) { return w.order > s.order; }))
        << "a click on its frame does not bring \"Winds\" to the front:\n"
        << Describe();

    // A click on the title of "Strings" (on its name, clear of "Winds")
    // brings it to the front and selects it.
    ASSERT_FALSE(Overlap(strings.title, winds.rect)) << Describe();
    ClickAt(strings.title.x + 12, strings.title.CentreY());
    EXPECT_TRUE(WaitForStill(&strings, &winds, [](SeqSlate const& s, SeqSlate const& w) { return s.order > w.order; }))
        << "a click on its title does not bring \"Strings\" to the front:\n"
        << Describe();
    auto const onTitle = [](SeqSlate const& s, int* x, int* y) {
        *x = s.title.x + 12;
        *y = s.title.CentreY();
    };
    auto const stringsSelected = [&](std::chrono::seconds limit) {
        return WaitNudging([&] { return FieldText("Name") == "Strings"; }, limit);
    };
    EXPECT_TRUE(stringsSelected(8s) || ClickUntil(onTitle, stringsSelected))
        << "the title's click does not select \"Strings\": the inspector shows \"" << FieldText("Name") << "\"";
    SaveSnapshot("cluster-title-front.png");

    // A click on the title pill of a player selects that player.
    ASSERT_TRUE(ReadBoth(&strings, &winds));
    ASSERT_EQ(strings.stripTitles.size(), 2u) << Describe();
    EXPECT_TRUE(ClickUntil(
        [](SeqSlate const& s, int* x, int* y) {
            *x = s.stripTitles.empty() ? 0 : s.stripTitles[0].x + 10;
            *y = s.stripTitles.empty() ? 0 : s.stripTitles[0].CentreY();
        },
        [&](std::chrono::seconds limit) { return WaitNudging([&] { return FieldText("Name") == "Horn"; }, limit); }))
        << "a click on the title pill of \"Horn\" does not select it: the inspector shows \"" << FieldText("Name")
        << "\"";

    // "Strings" selected again, View > Lock Sequence To Fit hides "Winds"
    // and keeps "Strings" selected; the item then unlocks the view. The
    // view state saved first (the opened flag, the slates' order) is what
    // the document holds again after the unlock.
    ASSERT_TRUE(ClickUntil(onTitle, stringsSelected)) << "the inspector shows \"" << FieldText("Name") << "\"";
    ASSERT_TRUE(WaitForStill(&strings, &winds, [](SeqSlate const&, SeqSlate const&) { return true; })) << Describe();
    AKDictionary beforeLock;
    ASSERT_TRUE(SaveAndReadRewritten(&beforeLock)) << ProgramHarness::Tail(mOutput);
    ScreenRect const stringsPlace = strings.rect, windsPlace = winds.rect;
    ASSERT_TRUE(OpenMenu("View")) << ComponentsText();
    ASSERT_TRUE(ChooseMenuItem("Lock Sequence To Fit")) << ComponentsText();
    auto const alone = [&] { return ReadSequenceSlates(Panels()).size() == 1; };
    ASSERT_TRUE(WaitNudging(alone, 30s)) << "\"Winds\" stays shown:\n" << Describe();
    // The hide runs for some frames: the inspector has seen the selection
    // by then.
    std::vector<SeqSlate> before = ReadSequenceSlates(Panels());
    ASSERT_TRUE(WaitNudging(
        [&] {
            std::this_thread::sleep_for(300ms);
            std::vector<SeqSlate> const now = ReadSequenceSlates(Panels());
            bool const still = now.size() == 1 && before.size() == 1 && Same(now[0].rect, before[0].rect);
            before = now;
            return still;
        },
        30s))
        << Describe();
    EXPECT_EQ(FieldText("Name"), "Strings") << "Lock Sequence To Fit changed the selection";
    SaveSnapshot("cluster-locked.png");
    ASSERT_TRUE(OpenMenu("View")) << ComponentsText();
    ASSERT_TRUE(ChooseMenuItem("Lock Sequence To Fit")) << ComponentsText();
    EXPECT_TRUE(WaitNudging([&] { return ReadSequenceSlates(Panels()).size() == 2; }, 30s))
        << "the view stays locked to \"Strings\":\n"
        << Describe();
    // Both slates slide back to where they stood; the lock and its undoing
    // moved slates the document keeps, so it shows edited.
    ASSERT_TRUE(WaitForStill(
        &strings, &winds,
        [&](SeqSlate const& s, SeqSlate const& w) { return Same(s.rect, stringsPlace) && Same(w.rect, windsPlace); }))
        << "the view does not come back to both slates where they stood:\n"
        << Describe();
    EXPECT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s)) << "the lock left no edited mark";
    SaveSnapshot("cluster-unlocked.png");

    // Ctrl+S clears the mark and saves the view as it was before the lock;
    // Ctrl+Q then asks nothing.
    AKDictionary file;
    ASSERT_TRUE(SaveAndReadRewritten(&file)) << ProgramHarness::Tail(mOutput);
    for (std::string const name : {"Strings", "Winds", ""}) {
        for (char const* key : {"Visible", "PosX", "PosY", "Scale", "SizeW", "SizeH", "Zoom", "Rotation"}) {
            double const was = SavedViewValue(beforeLock, name, key);
            if (!std::isnan(was) || !std::isnan(SavedViewValue(file, name, key))) {
                EXPECT_NEAR(SavedViewValue(file, name, key), was, 1e-3)
                    << (name.empty() ? "the layer" : name) << "'s " << key << " is not saved as before the lock";
            }
        }
    }
    EXPECT_EQ(SavedViewValue(file, "Winds", "Visible"), 1.0) << "\"Winds\" is saved hidden";
    EXPECT_FALSE(std::isnan(SavedViewValue(file, "", "Zoom")) || std::isnan(SavedViewValue(file, "Strings", "PosX")))
        << "the view's places are not saved";
    QuitAndCheckNothingIsLeft();
}

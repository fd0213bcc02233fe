// Slates the history brings back, end to end: the built Orvel-Player on an
// X server of the test's own opens a document of a thousand sequences laid
// in a grid, the view over a few of them and the first sequence far out of
// sight. The commands drawer's Select All and Delete take every sequence
// away and its Undo brings them back: the slates in view show their tracks
// again and their names light on their titles, those out of sight hold
// their title only, and the drawer's Reveal takes the view to the first
// sequence, whose slate then shows its track and its name.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::PanelLine;
using ProgramSessionDumps::ScreenRect;

constexpr int kSequences = 1000;
constexpr int kColumns = 40;

bool Overlap(ScreenRect const& a, ScreenRect const& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// A sequence slate of the dump with what its panels hold: the dump lists
// each slate's panels after it, before the next slate.
struct SlateSeen {
    long node = 0;
    ScreenRect rect;
    ScreenRect title;
    int combos = 0;
};

std::vector<SlateSeen> ReadSequenceSlates(std::vector<PanelLine> const& panels, ScreenRect* main)
{
    std::vector<SlateSeen> slates;
    bool inside = false;
    for (PanelLine const& panel : panels) {
        if (panel.name == "CMainPanel") {
            *main = panel.rect;
        } else if (panel.name == "CSlateSequence") {
            slates.push_back({panel.node, panel.rect, ScreenRect{}, 0});
            inside = true;
        } else if (panel.name.rfind("CSlate", 0) == 0 || panel.name.rfind("CPanelDrawer", 0) == 0) {
            inside = false;
        } else if (inside && panel.name == "CSmartTitleHandle" && slates.back().title.width == 0) {
            slates.back().title = panel.rect;
        } else if (inside && panel.name == "CPanelSeqCombo") {
            ++slates.back().combos;
        }
    }
    return slates;
}

// Pixels of the region far lighter than its ground (its most common
// colour): the glyphs of a name drawn light on a title.
int CountLight(XWindowPixels const& shot, ScreenRect const& r)
{
    auto const level = [](uint32_t p) { return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF); };
    std::map<uint32_t, int> colours;
    for (int row = std::max(0, r.y); row < std::min(shot.height, r.y + r.height); ++row)
        for (int col = std::max(0, r.x); col < std::min(shot.width, r.x + r.width); ++col)
            ++colours[shot.At(col, row)];
    if (colours.empty())
        return 0;
    auto const ground = std::max_element(colours.begin(), colours.end(),
                                         [](auto const& a, auto const& b) { return a.second < b.second; });
    int count = 0;
    for (auto const& [colour, pixels] : colours)
        count += level(colour) >= level(ground->first) + 150 ? pixels : 0;
    return count;
}

class OrvelPlayerHistorySlates : public ProgramSequenceSession
{
protected:
    // The sequences "Seq 1" to "Seq 1000" of one track each over one sound;
    // "Seq 1" far left of the others, which lie in rows of forty from the
    // centre the view shows at half size.
    void SaveGridDocument()
    {
        mMix = std::make_unique<MixDocument>();
        QVProvider* const sound = WriteSound("Tone.wav", 1.0);
        ASSERT_NE(sound, nullptr);
        for (int i = 0; i < kSequences; ++i) {
            QVObjectSequence* const sequence = mMix->AddSequence(sound, 1.0, nullptr);
            sequence->akmSetName(AKString(("Seq " + std::to_string(i + 1)).c_str()), false);
            int const k = i - 1;
            if (i == 0)
                ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre - 20000.0, kLayerCentre);
            else
                ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre + (k % kColumns) * 1000.0,
                                                      kLayerCentre - (k / kColumns) * 400.0);
        }
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
        mDocument = SaveDocument(mMix->document, kTitle);
    }

    // The sequence slates of the dump, when there are that many.
    bool ReadSlates(int count, std::vector<SlateSeen>* slates, ScreenRect* main) const
    {
        *slates = ReadSequenceSlates(Panels(), main);
        return int(slates->size()) == count;
    }
    // The slates in view have their tracks and the others none; how many
    // are in view, and how many are built, in *inView and *built.
    static bool OnlyThoseInViewBuilt(std::vector<SlateSeen> const& slates, ScreenRect const& main, int* inView,
                                     int* built)
    {
        *inView = 0;
        *built = 0;
        bool only = true;
        for (SlateSeen const& slate : slates) {
            bool const seen = Overlap(slate.rect, main);
            *inView += seen ? 1 : 0;
            *built += slate.combos == 1 ? 1 : 0;
            only = only && seen == (slate.combos == 1);
        }
        return only && *inView > 0;
    }
};

}  // namespace

TEST_F(OrvelPlayerHistorySlates, SlatesBroughtBackByUndoShowWhenSeenAndARevealReachesOneOutOfSight)
{
    SaveGridDocument();
    ASSERT_FALSE(HasFatalFailure());
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;

    std::vector<SlateSeen> slates;
    ScreenRect main;
    int inView = 0;
    int built = 0;
    ASSERT_TRUE(WaitNudging(
        [&] { return ReadSlates(kSequences, &slates, &main) && OnlyThoseInViewBuilt(slates, main, &inView, &built); },
        120s))
        << "the opened document's slates: " << slates.size() << ", " << inView << " in view, " << built << " built\n"
        << ProgramHarness::Tail(mOutput);
    long const far = slates.front().node;
    EXPECT_FALSE(Overlap(slates.front().rect, main)) << "the first sequence lies out of sight";

    // The commands drawer opened by its opener (the push button of tooltip
    // 4); its command buttons come in their order: Select All, Deselect,
    // Undo, Redo, Cut, Copy, Paste, Duplicate, Delete, and Reveal has
    // tooltip 93.
    PanelLine opener;
    ASSERT_TRUE(WaitForPanels({{"LButtonPush", 4, &opener}})) << PanelsText();
    ClickAt(opener.rect.CentreX(), opener.rect.CentreY());
    std::vector<PanelLine> buttons;
    PanelLine reveal;
    ASSERT_TRUE(WaitNudging(
        [&] {
            buttons.clear();
            bool atTop = false;
            for (PanelLine const& panel : Panels()) {
                if (panel.name == "CPanelDrawerCommands")
                    atTop = panel.rect.y == main.y;
                if (panel.name == "CCommandButton")
                    buttons.push_back(panel);
            }
            return atTop && buttons.size() >= 9 && ShowsPanels({{"LButtonPush", 93, &reveal}});
        },
        30s))
        << "the commands drawer did not open:\n"
        << PanelsText();
    auto const press = [&](PanelLine const& button) {
        ClickAt(button.rect.CentreX(), button.rect.CentreY());
        std::this_thread::sleep_for(300ms);
    };

    // Every sequence deleted, then brought back by one undo.
    // A press the drawer did not take (its buttons still settling) is
    // made again.
    bool deleted = false;
    for (int attempt = 0; attempt < 3 && !deleted; ++attempt) {
        press(buttons[0]);
        press(buttons[8]);
        deleted = WaitNudging([&] { return ReadSlates(0, &slates, &main); }, 60s);
    }
    ASSERT_TRUE(deleted) << "the sequences were not deleted: " << slates.size() << " slates left";
    SaveSnapshot("history-slates-deleted.png");
    press(buttons[2]);
    ASSERT_TRUE(WaitNudging(
        [&] { return ReadSlates(kSequences, &slates, &main) && OnlyThoseInViewBuilt(slates, main, &inView, &built); },
        120s))
        << "the slates brought back: " << slates.size() << ", " << inView << " in view, " << built << " built\n"
        << ProgramHarness::Tail(mOutput);
    EXPECT_LT(inView, 40);

    // Their names drawn light on the titles of the slates whole in view.
    XWindowPixels shot;
    auto const namesDrawn = [&](XWindowPixels const& grab) {
        int named = 0;
        for (SlateSeen const& slate : slates)
            if (slate.title.width > 0 && slate.rect.x >= main.x && slate.rect.y >= main.y &&
                slate.rect.x + slate.rect.width <= main.x + main.width &&
                slate.rect.y + slate.rect.height <= main.y + main.height)
                named += CountLight(grab, slate.title) > 10 ? 1 : 0;
        return named > 0;
    };
    EXPECT_TRUE(WaitForScreen(namesDrawn, &shot)) << PanelsText();
    SaveSnapshot(shot, "history-slates-undone.png");

    // Select All puts the first sequence first: Reveal takes the view to
    // it.
    press(buttons[0]);
    press(reveal);
    SlateSeen revealed;
    ASSERT_TRUE(WaitNudging(
        [&] {
            if (!ReadSlates(kSequences, &slates, &main))
                return false;
            for (SlateSeen const& slate : slates)
                if (slate.node == far)
                    revealed = slate;
            return revealed.combos == 1 && Overlap(revealed.rect, main) && revealed.title.width > 0;
        },
        60s))
        << "the first sequence's slate did not come into view with its track\n"
        << PanelsText();
    EXPECT_TRUE(WaitForScreen([&](XWindowPixels const& grab) { return CountLight(grab, revealed.title) > 10; }, &shot))
        << "no name on the revealed slate";
    SaveSnapshot(shot, "history-slates-revealed.png");

    QuitAndCheckNothingIsLeft();
}

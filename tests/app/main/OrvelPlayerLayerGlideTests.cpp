// The layer of slates glides to a slate out of view and stops there, end to
// end: the built Orvel-Player on an X server of the test's own opens a
// document of the sequence "Strings", the inspector open on it. The reveal
// button of the inspector's Object rubric moves the view until the slate
// stands whole at its centre: after the wheel took the slate out of view,
// and when the view opened far from a slate it never showed (Select All
// chose the sequence), whose content the reveal builds first.
//
// The glide runs on the program's own frames: no pointer moves while it is
// waited for, so that no input wakes the program in its place.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::string Describe(ProgramSessionDumps::ScreenRect const& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

bool Inside(ProgramSessionDumps::ScreenRect const& inner, ProgramSessionDumps::ScreenRect const& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

class OrvelPlayerLayerGlide : public ProgramSequenceSession
{
protected:
    // The sequence's slate and the view (the main panel) in one dump.
    bool SlateAndView(ScreenRect* slate, ScreenRect* view) const
    {
        bool hasSlate = false, hasView = false;
        for (PanelLine const& panel : Panels()) {
            if (panel.name == "CSlateSequence") {
                *slate = panel.rect;
                hasSlate = true;
            } else if (panel.name == "CMainPanel") {
                *view = panel.rect;
                hasView = true;
            }
        }
        return hasSlate && hasView;
    }

    // The slate stands whole in the view, its centre at the view's.
    static bool Arrived(ScreenRect const& slate, ScreenRect const& view)
    {
        return Inside(slate, view) && std::abs(slate.CentreX() - view.CentreX()) <= 2 &&
               std::abs(slate.CentreY() - view.CentreY()) <= 2;
    }

    // A click on the reveal button of the inspector's first rubric: the
    // left one of the two buttons of its head.
    void ClickReveal()
    {
        std::vector<ComponentLine> buttons;
        for (ComponentLine const& c : Components())
            if (c.name.find("JCImageButton") != std::string::npos && c.rect.width == 20 && c.rect.height == 20)
                buttons.push_back(c);
        ASSERT_GE(buttons.size(), 2u) << "no reveal button in the inspector:\n" << ComponentsText();
        ClickOn(buttons[0].rect.x < buttons[1].rect.x ? buttons[0] : buttons[1]);
    }

    // After a reveal: the view glides until the slate stands whole at its
    // centre, and stays there.
    void ExpectGlideToTheSlate(std::string const& door)
    {
        ScreenRect slate, view;
        bool const arrived =
            ProgramHarness::WaitFor([&] { return SlateAndView(&slate, &view) && Arrived(slate, view); }, 60s);
        ASSERT_TRUE(arrived) << door << ": the view does not arrive at the slate: slate at " << Describe(slate)
                             << ", view " << Describe(view) << "\n"
                             << PanelsText() << ProgramHarness::Tail(mOutput);
        // The screen shows it there: most of its pixels are not the
        // empty layer's, read beside the view's left edge.
        XWindowPixels shot;
        bool const drawn = WaitForScreen(
            [&](XWindowPixels const& s) {
                uint32_t const layer = s.At(view.x + 60, view.y + 150);
                long plain = 0, all = 0;
                for (int y = slate.y + 2; y < slate.y + slate.height - 2; y += 2)
                    for (int x = slate.x + 2; x < slate.x + slate.width - 2; x += 2, ++all)
                        plain += s.At(x, y) == layer ? 1 : 0;
                return all > 0 && plain * 4 < all;
            },
            &shot);
        SaveSnapshot(shot, "glide-" + door + ".png");
        EXPECT_TRUE(drawn) << door << ": the screen does not show the slate where the view put it";
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(SlateAndView(&slate, &view));
        EXPECT_TRUE(Arrived(slate, view)) << door << ": the view left the slate: slate at " << Describe(slate);
    }
};

}  // namespace

TEST_F(OrvelPlayerLayerGlide, TheRevealButtonGlidesToASlateTheWheelTookOutOfView)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());
    // The wheel over the empty layer takes the slate out of view.
    ScreenRect slate, view;
    ASSERT_TRUE(SlateAndView(&slate, &view)) << PanelsText();
    XDoTool("mousemove --sync " + std::to_string(view.x + 40) + " " + std::to_string(view.y + view.height - 40));
    for (int notches = 0; notches < 60 && slate.y < view.y + view.height; notches += 10) {
        XDoTool("click --repeat 10 --delay 30 5");
        WaitNudging([&] { return SlateAndView(&slate, &view) && slate.y >= view.y + view.height; }, 5s);
    }
    ASSERT_GE(slate.y, view.y + view.height) << "the wheel did not take the slate out of view:\n" << PanelsText();
    ASSERT_NO_FATAL_FAILURE(ClickReveal());
    ExpectGlideToTheSlate("wheeled-away");
    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerLayerGlide, TheRevealButtonGlidesToASlateTheViewNeverShowed)
{
    // The view opens far from the slate.
    SaveFixtureDocument();
    ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre + 3000.0, kLayerCentre + 3000.0, 0.5);
    mDocument = SaveDocument(mMix->document, kTitle);
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    // The inspector open, Select All chooses the sequence.
    TypeKeys("ctrl+i");
    ASSERT_TRUE(
        WaitNudging([&] { return ProgramSessionDumps::FindComponent(Components(), "CInspView") != nullptr; }, 30s))
        << ComponentsText();
    bool chosen = false;
    for (int attempt = 0; attempt < 3 && !chosen; ++attempt) {
        TypeKeys("ctrl+a");
        chosen = WaitNudging([&] { return FieldText("Name") == "Strings"; }, 10s);
    }
    ASSERT_TRUE(chosen) << "Select All does not show the sequence in the inspector:\n" << ComponentsText();
    ScreenRect slate, view;
    ASSERT_TRUE(SlateAndView(&slate, &view)) << PanelsText();
    ASSERT_FALSE(Inside(slate, view)) << "the view shows the slate already: " << Describe(slate);
    ASSERT_NO_FATAL_FAILURE(ClickReveal());
    ExpectGlideToTheSlate("opened-away");
    QuitAndCheckNothingIsLeft();
}

// A change made in a plug-in's own window is an edit of the document, end
// to end: the effect plugged into the sequence and saved, its window shown
// and the document saved again (showing the window marks the carrier
// modified), a value changed in the effect's editor marks the document
// edited, and Ctrl+S saves the effect's new state, though nothing plays.
// The same holds when the effect comes from the document the program
// opens, the first use of the plug-in formats in that run. On a bare X
// server.

#include "tests/app/support/ProgramEffectSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;

class OrvelPlayerPluginWindowEdits : public ProgramEffectSession
{
protected:
    // The fixture document in a window tall enough for the inspector's
    // plug-in block to show whole, the inspector on the sequence.
    void LaunchWithTheInspector()
    {
        if (!EffectInstalled()) {
            ORVEL_SKIP_FOR_ENVIRONMENT() << "x42-plugins is not installed";
        }
        ASSERT_NO_FATAL_FAILURE(WriteKnownEffect());
        LaunchTallFixtureDocument();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());
    }

    // The effect plugged into the object inspected, then the document
    // saved: it shows no edited mark; `saved`, when given, is the effect's
    // slot in the saved file.
    void PlugAndSave(AKValue* saved = nullptr)
    {
        ASSERT_NO_FATAL_FAILURE(PlugTheEffectFromTheInspector());
        TypeKeys("ctrl+s");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s))
            << "the plugged effect was not saved: " << ProgramHarness::Tail(mOutput);
        ASSERT_FALSE(EffectWindowShown()) << "the effect's window showed before it was asked for";
        if (saved != nullptr) {
            *saved = SavedPluginSlot();
            ASSERT_FALSE(saved->IsEmpty()) << "the saved document holds no plug-in";
        }
    }

    bool EffectWindowShown() const
    {
        Window window = 0;
        return FindWindow(mEffectTitle, &window);
    }

    // Clicks the control until the effect's window shows.
    ::testing::AssertionResult ShowTheEffectWindowWith(std::function<bool(ScreenRect*)> const& find)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            ScreenRect control;
            if (!WaitNudging([&] { return find(&control); }, 30s))
                return ::testing::AssertionFailure() << "no control that shows the window:\n"
                                                     << ComponentsText() << PanelsText();
            ClickAt(control.CentreX(), control.CentreY());
            if (WaitNudging([&] { return EffectWindowShown(); }, 10s))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the effect's window does not show: " << ProgramHarness::Tail(mOutput);
    }

    // The inspector's "Show Window".
    bool FindShowWindowButton(ScreenRect* rect)
    {
        ComponentLine button;
        if (!FindShown("TextButton", "Show Window", &button))
            return false;
        *rect = button.rect;
        return true;
    }

    // With the document saved holding the effect (`before` its slot): the
    // effect's window shown from the inspector and the document saved again
    // (the show marks it), then a click along the first slider of the
    // effect's generic editor marks the document edited, and Ctrl+S saves
    // the effect's new state.
    void ChangeAValueInTheEffectsWindowAndSave(AKValue const& before)
    {
        ASSERT_TRUE(ShowTheEffectWindowWith([&](ScreenRect* rect) { return FindShowWindowButton(rect); }));

        // The show marked the document: saved, so that only the editor's change
        // can mark it again. The title shows the mark some time after the show:
        // the save is typed once it does, or the title's later "*" would pass
        // for the editor's change, and a save typed on it would find nothing to
        // save.
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s))
            << "showing the window left no edited mark";
        TypeKeys("ctrl+s");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << ProgramHarness::Tail(mOutput);
        AKValue const shown = SavedPluginSlot();
        Window effect = 0;
        ASSERT_TRUE(FindWindow(mEffectTitle, &effect));
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(mDisplay->Geometry(effect, &x, &y, &width, &height));
        ComponentLine slider;
        ASSERT_TRUE(WaitNudging(
            [&] {
                return FindComponent(Components(), "Slider", [&](ComponentLine const& c) {
                           // The slider itself, not the row that holds it with its value.
                           bool const own = c.name.size() >= 8 && c.name.compare(c.name.size() - 8, 8, "::Slider") == 0;
                           if (own && c.rect.width > 40 && c.rect.x >= x && c.rect.y >= y && c.rect.x < x + width &&
                               c.rect.y < y + height)
                               slider = c;
                           return slider.rect.width > 0;
                       }) != nullptr;
            },
            30s))
            << "no slider in the effect's editor:\n"
            << ComponentsText();
        ClickAt(slider.rect.x + slider.rect.width * 3 / 4, slider.rect.CentreY());
        EXPECT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s))
            << "the change in the editor left no edited mark:\n"
            << ComponentsText();
        SaveSnapshot("plugin-window-edited.png");
        TypeKeys("ctrl+s");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << ProgramHarness::Tail(mOutput);
        EXPECT_TRUE(WaitNudging([&] { return !SavedPluginSlot().IsEmpty() && !(SavedPluginSlot() == before); }, 30s))
            << "the effect's new state was not saved";
        EXPECT_FALSE(SavedPluginSlot() == shown) << "the state saved after the change is the one saved before it";
    }

    // The plug-in slot ("Plugin": UID, name, bypass, state) of the saved
    // sequence or of its player (the first object holding one).
    AKValue SavedPluginSlot() const
    {
        AKDictionary file;
        if (!ProgramSessionFiles::ReadDocument(mDocument, &file))
            return AKValue();
        AKValue found;
        std::function<void(AKValue const&)> look = [&](AKValue const& value) {
            if (!found.IsEmpty())
                return;
            if (value.IsAKDictionary()) {
                AKDictionary const& dictionary = AKValueGetasAKDictionary(value);
                if (dictionary.ContainsKey(AKString("Plugin"))) {
                    found = dictionary.GetValue(AKString("Plugin"));
                    return;
                }
                for (auto const& entry : dictionary.Entries())
                    look(entry.second);
            } else if (value.IsAKValueArray()) {
                for (AKValue const& item : AKValueGetasAKValueArray(value))
                    look(item);
            }
        };
        look(file.GetValue(AKString("Objects")));
        return found;
    }
};

// A value changed in the effect's generic editor (a click along its first
// slider) is an edit: the document shows the edited mark, and Ctrl+S saves
// the effect's new state.
TEST_F(OrvelPlayerPluginWindowEdits, AValueChangedInThePluginsEditorIsSaved)
{
    LaunchWithTheInspector();
    if (IsSkipped() || HasFatalFailure())
        return;
    AKValue before;
    ASSERT_NO_FATAL_FAILURE(PlugAndSave(&before));
    ASSERT_NO_FATAL_FAILURE(ChangeAValueInTheEffectsWindowAndSave(before));
    mProgram.Kill();
}

// The effect saved in the document, the program started again on it: the
// document's open is the first use of the plug-in formats, which load then
// (once), the effect's window shows its editor, and a value changed there
// is saved.
TEST_F(OrvelPlayerPluginWindowEdits, AnEffectTheOpenedDocumentHoldsIsMadeAndItsValuesSaved)
{
    LaunchWithTheInspector();
    if (IsSkipped() || HasFatalFailure())
        return;
    AKValue before;
    ASSERT_NO_FATAL_FAILURE(PlugAndSave(&before));
    ASSERT_NO_FATAL_FAILURE(QuitAndCheckNothingIsLeft());

    // The window's place and size were saved with the document.
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    EXPECT_EQ(FormatLoadsLogged(), 1u) << "the formats were not loaded once for the document's effect: "
                                       << ProgramHarness::Tail(mOutput);
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());
    ASSERT_NO_FATAL_FAILURE(ChangeAValueInTheEffectsWindowAndSave(before));
    EXPECT_EQ(FormatLoadsLogged(), 1u) << ProgramHarness::Tail(mOutput);
    mProgram.Kill();
}

}  // namespace

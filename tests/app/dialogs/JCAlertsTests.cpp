// Alerts on a display (run under xvfb-run): the text shown, the buttons'
// order and answers, their keys, the ring of the button that holds the
// keys, and the answer when no alert can be shown.

#include "app/dialogs/JCAlertWindow.h"
#include "app/shell/CAppLookAndFeel.h"
#include "tests/app/support/JCModalDriver.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

// What the alert showed.
struct Shown {
    juce::String title;
    juce::String message;
    juce::StringArray buttons;  // left to right
    // In screen coordinates, so it can be compared with a window's getScreenBounds().
    juce::Rectangle<int> bounds;
};

// Answers the next alert: notes what it shows, then presses a button by its
// text, or sends a key when the text is empty.
JCModalDriver Answer(Shown* shown, juce::String const& button, juce::KeyPress const& key = {},
                     char const* snapshot = nullptr)
{
    // Everything is captured by value because Answer has returned by the time an alert comes up.
    // Only the pointer to the Shown is copied, so the test's Shown has to outlive the driver.
    return JCModalDriver([=](juce::Component& modal) {
        auto* alert = dynamic_cast<JCAlertWindow*>(&modal);
        // False means not answered yet: the driver goes on waiting for an alert.
        if (alert == nullptr)
            return false;
        shown->title = alert->getName();
        shown->message = alert->getMessageText();
        shown->bounds = alert->getScreenBounds();
        std::vector<juce::Button*> buttons;
        // The predicate notes each button and refuses it, which keeps the search going through all
        // of them instead of stopping at the first.
        JCFindComponent<juce::Button>(modal, [&](juce::Button& b) {
            buttons.push_back(&b);
            return false;
        });
        // The order in which the search finds the buttons need not be the order on screen. getX()
        // is relative to the parent, so this sorts left to right as long as the buttons share one.
        std::sort(buttons.begin(), buttons.end(),
                  [](juce::Button* a, juce::Button* b) { return a->getX() < b->getX(); });
        // Tests reuse one Shown for several alerts; without this the texts of the last alert would
        // stay in front of the new ones.
        shown->buttons.clear();
        for (juce::Button* b : buttons)
            shown->buttons.add(b->getButtonText());
        // Taken before the answer, while the alert is still up.
        if (snapshot != nullptr)
            JCSaveSnapshot(modal, snapshot);
        if (button.isNotEmpty())
            alert->triggerButtonClick(button);
        else
            JCPressKey(modal, key);
        return true;
    });
}

TEST(JCAlerts, WarningsShowTheStatusAfterABlankLine)
{
    JC_SKIP_WITHOUT_DISPLAY();
    Shown shown;
    {
        // The block destroys this driver before the next one is made, so each alert here has one
        // driver to answer it.
        JCModalDriver const driver = Answer(&shown, "Ok", {}, "alert-warning");
        JCAlertWarning("Can't open \"Take 1.wav\".", -585);
        EXPECT_TRUE(driver.HasActed());
    }
    // A status other than 0 adds an empty line, then the number and its name in brackets.
    EXPECT_EQ(shown.message, "Can't open \"Take 1.wav\".\n\n(Error -585 kQVErrorSoundFileCantOpen)");
    EXPECT_EQ(shown.buttons, juce::StringArray{"Ok"});
    // An empty title shows the application's name (here the test program's).
    EXPECT_EQ(shown.title, juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFileName());

    // With no button text, Answer sends the key, so this alert is closed by Return. The status 0
    // below adds nothing to the message.
    JCModalDriver const plain = Answer(&shown, "", juce::KeyPress(juce::KeyPress::returnKey));
    JCAlertError("Can't save.", 0);
    EXPECT_EQ(shown.message, "Can't save.");
}

TEST(JCAlerts, MessagesAreShownAsGiven)
{
    JC_SKIP_WITHOUT_DISPLAY();
    Shown shown;
    JCModalDriver const driver = Answer(&shown, "Ok", {}, "alert-message");
    // The percent signs would ask for arguments that were never passed if the text were used as a
    // format string.
    JCAlertMessage("100%d done, 50%s left");
    EXPECT_EQ(shown.message, "100%d done, 50%s left");
}

// The call names the buttons as Save, Cancel, Don't Save, but they stand as Cancel, Don't Save,
// Save. The answer follows the place in the call, not on screen: the first gives 1, the second 0,
// the third 2. Return answers as the first button and Escape as the second.
TEST(JCAlerts, ThreeButtonsReadCancelDontSaveSaveAndAnswerZeroTwoOne)
{
    JC_SKIP_WITHOUT_DISPLAY();
    struct Case {
        // Empty when the case is answered by its key.
        char const* pressed;
        juce::KeyPress key;
        int answer;
    };
    Case const cases[] = {
        {"Save", {}, 1},
        {"Cancel", {}, 0},
        {"Don't Save", {}, 2},
        {"", juce::KeyPress(juce::KeyPress::returnKey), 1},
        {"", juce::KeyPress(juce::KeyPress::escapeKey), 0},
    };
    for (Case const& c : cases) {
        Shown shown;
        JCModalDriver const driver = Answer(&shown, c.pressed, c.key, "alert-three-buttons");
        EXPECT_EQ(JCAlertCustom("Save the changes to \"Concert\"?", "Save", "Cancel", "Don't Save", "Closing", true),
                  c.answer)
            << c.pressed;
        // Checked in each round, since the order must not depend on how the alert is answered.
        EXPECT_EQ(shown.buttons, juce::StringArray({"Cancel", "Don't Save", "Save"}));
        EXPECT_EQ(shown.title, "Closing");
    }
}

// A third button is still drawn when the second has no text, but pressing it gives -1 instead of
// 2, the same answer as an alert closed without a button. A caller can't tell the two apart.
TEST(JCAlerts, AThirdButtonWithoutASecondCountsAsNone)
{
    JC_SKIP_WITHOUT_DISPLAY();
    Shown shown;
    {
        JCModalDriver const driver = Answer(&shown, "First");
        EXPECT_EQ(JCAlertCustom("Which?", "First", "", "Third", "", false), 1);
    }
    EXPECT_EQ(shown.buttons, juce::StringArray({"Third", "First"}));
    {
        JCModalDriver const driver = Answer(&shown, "Third");
        EXPECT_EQ(JCAlertCustom("Which?", "First", "", "Third", "", false), -1);
    }
    {
        // The other way round, a second button without a third keeps its usual answer, 0.
        JCModalDriver const driver = Answer(&shown, "Second");
        EXPECT_EQ(JCAlertCustom("Which?", "First", "Second", "", "", false), 0);
    }
    // Closed without a button.
    JCModalDriver const closer([](juce::Component& modal) {
        // The modal loop ends with 0 here, yet the call below must answer -1: the 0 of a dismissed
        // loop must not be taken for the 0 of the second button.
        modal.exitModalState(0);
        return true;
    });
    EXPECT_EQ(JCAlertCustom("Which?", "First", "Second", "", "", false), -1);
}

TEST(JCAlerts, OnlyAnExplicitYesOrOkIsConsent)
{
    JC_SKIP_WITHOUT_DISPLAY();
    Shown shown;
    {
        JCModalDriver const driver = Answer(&shown, "Yes", {}, "alert-yes-no");
        EXPECT_TRUE(JCAlertAskYesNo("Remove the sounds?"));
    }
    EXPECT_EQ(shown.buttons, juce::StringArray({"No", "Yes"}));
    {
        JCModalDriver const driver = Answer(&shown, "No");
        EXPECT_FALSE(JCAlertAskYesNo("Remove the sounds?"));
    }
    {
        // Escape counts as No.
        JCModalDriver const driver = Answer(&shown, "", juce::KeyPress(juce::KeyPress::escapeKey));
        EXPECT_FALSE(JCAlertAskYesNo("Remove the sounds?"));
    }
    {
        JCModalDriver const driver = Answer(&shown, "Ok");
        EXPECT_TRUE(JCAlertAskOkCancel("Replace the preset?"));
    }
    EXPECT_EQ(shown.buttons, juce::StringArray({"Cancel", "Ok"}));
    {
        JCModalDriver const driver = Answer(&shown, "Cancel");
        EXPECT_FALSE(JCAlertAskOkCancel("Replace the preset?"));
    }
    // An alert that cannot be shown (asked from another thread) is no consent.
    bool yes = true, ok = true;
    // The three results start as the opposite of what is expected (true, true and 0), so the
    // checks pass only if the thread has really stored its answers.
    int custom = 0;
    std::thread asker([&] {
        yes = JCAlertAskYesNo("Remove the sounds?");
        ok = JCAlertAskOkCancel("Replace the preset?");
        custom = JCAlertCustom("Which?", "First", "Second", "", "", false);
    });
    // Waits for all three answers before they are read. Meanwhile this thread runs no message
    // loop, so the calls have to return without its help.
    asker.join();
    EXPECT_FALSE(yes);
    EXPECT_FALSE(ok);
    EXPECT_EQ(custom, -1);
}

TEST(JCAlerts, AnAlertIsCentredOnTheCallersWindow)
{
    JC_SKIP_WITHOUT_DISPLAY();
    juce::DocumentWindow window("Document", juce::Colours::darkgrey, 0);
    window.setUsingNativeTitleBar(true);
    juce::Component content;
    content.setSize(700, 500);
    // The true makes the window take its size from the content's 700 by 500.
    window.setContentNonOwned(&content, true);
    window.setTopLeftPosition(20, 30);
    window.setVisible(true);
    Shown shown;
    JCModalDriver const driver = Answer(&shown, "Ok");
    // The caller passed is the content, not the window, yet the alert has to be centred on the
    // window around it. Two pixels of slack allow for rounding when sizes are halved.
    JCAlertMessage("Centred.", &content);
    EXPECT_LE(std::abs(shown.bounds.getCentreX() - window.getScreenBounds().getCentreX()), 2);
    EXPECT_LE(std::abs(shown.bounds.getCentreY() - window.getScreenBounds().getCentreY()), 2);
    // The content is declared after the window and so destroyed before it; the window lets go of
    // it first.
    window.clearContentComponent();
}

// The pixels of the focus ring's colour inside the button, in a picture of
// the alert.
int RingPixels(juce::Image const& shot, juce::Component const& alert, juce::Button const& button)
{
    // The button's area in the alert's coordinates, which are also the picture's pixels because
    // the snapshots are taken at scale 1.
    juce::Rectangle<int> const area = alert.getLocalArea(&button, button.getLocalBounds());
    int count = 0;
    // Only exact matches of the colour count, so pixels blended at a soft edge are left out.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (shot.getPixelAt(x, y).getARGB() == kCAppFocusRingColour)
                ++count;
    return count;
}

// Each alert of the program, stepped through with Tab: a picture after
// each step shows the ring on the button that holds the keys and on no
// other, and Space then presses that very button.
TEST(JCAlerts, EveryAlertShowsTheButtonThatHoldsTheKeysAndSpacePressesIt)
{
    JC_SKIP_WITHOUT_DISPLAY();
    CAppLookAndFeel look;
    // Set before any alert is made, so that the alerts are drawn with this look and its ring.
    juce::LookAndFeel::setDefaultLookAndFeel(&look);
    struct Case {
        char const* name;
        // Gives an int for each kind of alert: the yes-or-no answers are converted, and the alerts
        // that answer nothing give 7 once they have returned.
        std::function<int()> ask;
        int tabs;
        char const* focused;  // after the tabs
        int answer;
    };
    // With three buttons the keys go Save, Cancel, Don't Save and, after the third Tab, back to
    // Save.
    Case const cases[] = {
        {"message", [] { return (JCAlertMessage("Saved."), 7); }, 0, "Ok", 7},
        {"warning", [] { return (JCAlertWarning("Can't open.", -585), 7); }, 1, "Ok", 7},
        // The button Return presses holds the keys first; Tab goes on
        // through the others from the left.
        {"yes-no", [] { return int(JCAlertAskYesNo("Remove the sounds?")); }, 0, "Yes", 1},
        {"yes-no-no", [] { return int(JCAlertAskYesNo("Remove the sounds?")); }, 1, "No", 0},
        {"ok-cancel", [] { return int(JCAlertAskOkCancel("Replace the preset?")); }, 1, "Cancel", 0},
        {"close-question-save",
         [] { return JCAlertCustom("Save the changes?", "Save", "Cancel", "Don't Save", "", false); }, 0, "Save", 1},
        {"close-question-cancel",
         [] { return JCAlertCustom("Save the changes?", "Save", "Cancel", "Don't Save", "", false); }, 1, "Cancel", 0},
        {"close-question-dont-save",
         [] { return JCAlertCustom("Save the changes?", "Save", "Cancel", "Don't Save", "", false); }, 2, "Don't Save",
         2},
        {"close-question-round",
         [] { return JCAlertCustom("Save the changes?", "Save", "Cancel", "Don't Save", "", false); }, 3, "Save", 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        juce::String focused;
        JCModalDriver const driver([&](juce::Component& modal) {
            std::vector<juce::Button*> buttons;
            JCFindComponent<juce::Button>(modal, [&](juce::Button& b) {
                buttons.push_back(&b);
                return false;
            });
            // Looks first and presses Tab afterwards, so a case with 2 tabs checks three pictures,
            // at steps 0, 1 and 2. The break at c.tabs is the only way out.
            for (int step = 0;; ++step) {
                juce::Image const shot = modal.createComponentSnapshot(modal.getLocalBounds(), true, 1.0f);
                juce::Button* holder = nullptr;
                for (juce::Button* b : buttons) {
                    int const ring = RingPixels(shot, modal, *b);
                    // For a button of 80 by 24 the least count is 2 * (2 * 76 + 2 * 16) = 368. A
                    // square-cornered ring two pixels thick along the edge would have 400, which
                    // leaves 32 for rounded corners.
                    if (b->hasKeyboardFocus(false)) {
                        holder = b;
                        // The whole ring: two pixels along each side.
                        EXPECT_GE(ring, 2 * (2 * (b->getWidth() - 4) + 2 * (b->getHeight() - 8))) << step;
                    } else {
                        EXPECT_EQ(ring, 0) << b->getButtonText() << " shows a ring without the keys, step " << step;
                    }
                }
                EXPECT_NE(holder, nullptr) << "no button holds the keys, step " << step;
                if (step == c.tabs) {
                    JCSaveSnapshot(modal, juce::String("alert-focus-") + c.name);
                    // A failed EXPECT_NE doesn't stop the lambda, so a missing holder is handled
                    // here; the empty text then fails the comparison after the alert.
                    focused = holder != nullptr ? holder->getButtonText() : juce::String();
                    break;
                }
                JCPressKey(modal, juce::KeyPress(juce::KeyPress::tabKey));
            }
            JCPressKey(modal, juce::KeyPress(juce::KeyPress::spaceKey));
            return true;
        });
        // Blocks until the driver has answered the alert, so the text in focused is complete when
        // it is compared below.
        EXPECT_EQ(c.ask(), c.answer);
        EXPECT_TRUE(driver.HasActed());
        EXPECT_EQ(focused, c.focused);
    }
    // The default look is a local of this test, so it is given up before it is destroyed; null
    // brings back JUCE's own.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

// Only builds text, so it runs without a display.
TEST(JCAlerts, TheStatusTextNamesTheCode)
{
    EXPECT_EQ(JCAlertMessageWithStatus("Oops.", 0), "Oops.");
    EXPECT_EQ(JCAlertMessageWithStatus("Oops.", -895), "Oops.\n\n(Error -895 kAKErrorCantFindResource)");
}

}  // namespace

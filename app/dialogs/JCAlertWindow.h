#pragma once

// Alerts and questions. Each call shows a modal alert window centred on the
// window of the given component (on the screen without one), waits for the
// user's answer and returns it. An empty title shows the application's name.
// The message is shown as given ("%" included). Message thread only: from
// any other thread, or without a display, nothing is shown and the answer is
// "could not be shown".

#include <juce_gui_basics/juce_gui_basics.h>

// Answers of JCAlertCustom.
enum : int {
    kJCAlertFirstButton = 1,   // the default button, also taken by Return
    kJCAlertSecondButton = 0,  // the second button of two or three
    kJCAlertThirdButton = 2,   // only when three buttons are given
    kJCAlertNotShown = -1,     // not shown, or closed without a counted button
};

// The alert window of these functions, which tests answer through its buttons.
class JCAlertWindow : public juce::AlertWindow
{
public:
    JCAlertWindow(juce::String const& title, juce::String const& message, juce::MessageBoxIconType icon,
                  juce::Component* associated);
    juce::String const& getMessageText() const { return mMessageText; }

    // Shown, the button Return presses holds the keys first and shows the
    // ring, then Tab goes on through the others from the left (an alert
    // with a field leaves the keys to it).
    void visibilityChanged() override;

private:
    juce::String mMessageText;
};

// "Ok" only.
void JCAlertMessage(juce::String const& message, juce::Component const* component = nullptr);
// Critical, "Ok" only; a status other than 0 is shown after the message as
// "(Error -585 kQVErrorSoundFileCantOpen)", a blank line apart.
void JCAlertWarning(juce::String const& message, int status, juce::Component const* component = nullptr);
void JCAlertError(juce::String const& message, int status, juce::Component const* component = nullptr);
// Critical, "Ok" only, without waiting: the alert shows (modal to the
// program's windows) and the call returns at once; Return or "Ok" closes it.
// Without a display it is logged instead.
void JCAlertWarningWithoutWaiting(juce::String const& message);
// The same, not critical.
void JCAlertMessageWithoutWaiting(juce::String const& message);
// "Yes" and "No": true only for "Yes" (an alert that could not be shown
// counts as "No", so nothing runs without consent). The flag is not used.
bool JCAlertAskYesNo(juce::String const& message, bool unused = true, juce::Component const* component = nullptr);
// "Ok" and "Cancel", the engine's questions: true only for "Ok".
bool JCAlertAskOkCancel(juce::String const& message, juce::Component const* component = nullptr);

// Up to three buttons; counting stops at the first empty text (an empty first
// text shows "Ok"). With three, the row reads third-to-last: button2,
// button3, button1 (default, right); the answers are 1, 2 and 0 for button1,
// button3 and button2 (so "Save", "Cancel", "Don't Save" give 1, 0, 2). With
// fewer, button1 gives 1 and button2 0; a button3 given after an empty
// button2 is still shown and gives -1. Return presses button1; Escape presses
// button2, or else button3, or else button1. Closing the alert without a
// button gives -1.
int JCAlertCustom(juce::String const& message, juce::String const& button1, juce::String const& button2,
                  juce::String const& button3, juce::String const& title, bool critical,
                  juce::Component const* component = nullptr);

// The message of JCAlertWarning and JCAlertError.
juce::String JCAlertMessageWithStatus(juce::String const& message, int status);

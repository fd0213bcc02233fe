#include "app/dialogs/JCAlertWindow.h"

#include "app/dialogs/JCModalReturn.h"
#include "app/toolkit/JCButtonKeys.h"
#include "app/toolkit/JCStrings.h"
#include "app/toolkit/JCWindowOnDesktop.h"
#include "foundation/system/AKLog.h"

#include <algorithm>
#include <vector>

namespace {

// The system's button codes: default, alternate, other, and an alert closed
// without a button.
enum : int {
    kCodeDefault = 1,
    kCodeAlternate = 2,
    kCodeOther = 3,
    kCodeNone = 0,
};

juce::String ApplicationName()
{
    if (juce::JUCEApplicationBase* app = juce::JUCEApplicationBase::getInstance())
        return app->getApplicationName();
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFileNameWithoutExtension();
}

bool CanShowAlerts()
{
    juce::MessageManager* const messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || !messages->isThisTheMessageThread())
        return false;
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

}  // namespace

JCAlertWindow::JCAlertWindow(juce::String const& title, juce::String const& message, juce::MessageBoxIconType icon,
                             juce::Component* associated)
    : juce::AlertWindow(title, message, icon, associated), mMessageText(message)
{
    // On the desktop from its construction; kept whole on the screen as
    // every window is.
    JCPutOnDesktopOnce(*this);
}

void JCAlertWindow::visibilityChanged()
{
    // Before the window takes the keys: they go to the first in this order.
    if (isVisible()) {
        std::vector<juce::Button*> buttons;
        juce::TextEditor* field = nullptr;
        for (juce::Component* child : getChildren()) {
            // A long message is a read-only text editor too: not a field.
            auto* const editor = dynamic_cast<juce::TextEditor*>(child);
            if (field == nullptr && editor != nullptr && !editor->isReadOnly())
                field = editor;
            if (auto* button = dynamic_cast<juce::Button*>(child))
                buttons.push_back(button);
        }
        std::sort(buttons.begin(), buttons.end(),
                  [](juce::Button const* a, juce::Button const* b) { return a->getX() < b->getX(); });
        juce::KeyPress const enter(juce::KeyPress::returnKey);
        auto const byReturn = std::find_if(buttons.begin(), buttons.end(),
                                           [&](juce::Button const* b) { return b->isRegisteredForShortcut(enter); });
        if (field != nullptr) {
            // A question with a field takes what is typed at once into it:
            // the toolkit puts its buttons first in the focus order.
            field->setExplicitFocusOrder(1);
            int order = 2;
            for (juce::Button* button : buttons)
                button->setExplicitFocusOrder(order++);
        } else if (byReturn != buttons.end()) {
            // The default button first; then from the left, which is where
            // Tab from the rightmost button goes on.
            std::rotate(buttons.begin(), byReturn, buttons.end());
            int order = 1;
            for (juce::Button* button : buttons)
                button->setExplicitFocusOrder(order++);
        }
    }
    // Kept above the windows it blocks before its native window maps.
    if (isVisible() && isCurrentlyModal(false))
        JCMarkModalWindowsTransient();
    juce::AlertWindow::visibilityChanged();
}

int JCAlertCustom(juce::String const& message, juce::String const& button1, juce::String const& button2,
                  juce::String const& button3, juce::String const& title, bool critical,
                  juce::Component const* component)
{
    if (!CanShowAlerts()) {
        AKLogError(-1, "Can't show the alert \"%s\"", jc_str(message));
        return kJCAlertNotShown;
    }
    int count = 0;
    if (button1.isNotEmpty())
        count = button2.isEmpty() ? 1 : (button3.isEmpty() ? 2 : 3);

    // Centred on the caller's window: the window is only read for placing.
    juce::Component* const window =
        component != nullptr ? const_cast<juce::Component*>(component)->getTopLevelComponent() : nullptr;
    JCModalReturn const back;
    JCAlertWindow alert(title.isNotEmpty() ? title : ApplicationName(), message,
                        critical ? juce::MessageBoxIconType::WarningIcon : juce::MessageBoxIconType::InfoIcon,
                        window != nullptr && window->isShowing() ? window : nullptr);
    alert.setEscapeKeyCancels(false);

    // The default button on the right, the alternate beside it, the other one
    // leftmost; with three buttons the second and third texts change places.
    juce::String const defaultText = button1.isNotEmpty() ? button1 : JCLocalised("Ok");
    juce::String const alternateText = count == 3 ? button3 : button2;
    juce::String const otherText = count == 3 ? button2 : button3;
    juce::KeyPress const escape(juce::KeyPress::escapeKey);
    juce::KeyPress const enter(juce::KeyPress::returnKey);
    bool const escapeOnAlternate = button2.isNotEmpty() && count < 3;
    bool const escapeOnOther = !escapeOnAlternate && otherText.isNotEmpty();
    if (otherText.isNotEmpty())
        alert.addButton(otherText, kCodeOther, escapeOnOther ? escape : juce::KeyPress());
    if (alternateText.isNotEmpty() && count >= 2)
        alert.addButton(alternateText, kCodeAlternate, escapeOnAlternate ? escape : juce::KeyPress());
    bool const escapeOnDefault = !escapeOnAlternate && !escapeOnOther;
    alert.addButton(defaultText, kCodeDefault, enter, escapeOnDefault ? escape : juce::KeyPress());

    // Tab reaches every button and Space clicks the focused one; Return and
    // Escape go to the buttons they name, never to a button that happens to
    // hold the keyboard focus.
    for (juce::Component* child : alert.getChildren()) {
        if (auto* button = dynamic_cast<juce::Button*>(child))
            JCButtonKeys::Install(*button);
    }

    int const code = alert.runModalLoop();
    // The system's answer, mapped as the button count says.
    if (code == kCodeDefault)
        return kJCAlertFirstButton;
    if (count == 3)
        return code == kCodeAlternate ? kJCAlertThirdButton
                                      : (code == kCodeOther ? kJCAlertSecondButton : kJCAlertNotShown);
    return code == kCodeAlternate ? kJCAlertSecondButton : kJCAlertNotShown;
}

juce::String JCAlertMessageWithStatus(juce::String const& message, int status)
{
    if (status == 0)
        return message;
    return message + JCStringFormatted("\n\n(Error %d %s)", status, AKGetStatusRawName(status));
}

void JCAlertMessage(juce::String const& message, juce::Component const* component)
{
    JCAlertCustom(message, JCLocalised("Ok"), {}, {}, {}, false, component);
}

void JCAlertWarning(juce::String const& message, int status, juce::Component const* component)
{
    JCAlertCustom(JCAlertMessageWithStatus(message, status), JCLocalised("Ok"), {}, {}, {}, true, component);
}

void JCAlertError(juce::String const& message, int status, juce::Component const* component)
{
    JCAlertWarning(message, status, component);
}

namespace {

void AlertWithoutWaiting(juce::String const& message, juce::MessageBoxIconType icon)
{
    if (!CanShowAlerts()) {
        AKLogError(-1, "Can't show the alert \"%s\"", jc_str(message));
        return;
    }
    auto* const alert = new JCAlertWindow(ApplicationName(), message, icon, nullptr);
    alert->setEscapeKeyCancels(false);
    alert->addButton(JCLocalised("Ok"), kCodeDefault, juce::KeyPress(juce::KeyPress::returnKey),
                     juce::KeyPress(juce::KeyPress::escapeKey));
    for (juce::Component* child : alert->getChildren()) {
        if (auto* button = dynamic_cast<juce::Button*>(child))
            button->setWantsKeyboardFocus(false);
    }
    // The window deletes itself when its button closes it; the keys then go
    // back to the window people work in.
    alert->enterModalState(true, juce::ModalCallbackFunction::create([](int) {
                               juce::MessageManager::callAsync([] { JCGiveKeysBack(nullptr, nullptr); });
                           }),
                           true);
}

}  // namespace

void JCAlertWarningWithoutWaiting(juce::String const& message)
{
    AlertWithoutWaiting(message, juce::MessageBoxIconType::WarningIcon);
}

void JCAlertMessageWithoutWaiting(juce::String const& message)
{
    AlertWithoutWaiting(message, juce::MessageBoxIconType::InfoIcon);
}

bool JCAlertAskYesNo(juce::String const& message, bool, juce::Component const* component)
{
    return JCAlertCustom(message, JCLocalised("Yes"), JCLocalised("No"), {}, {}, false, component) ==
           kJCAlertFirstButton;
}

bool JCAlertAskOkCancel(juce::String const& message, juce::Component const* component)
{
    return JCAlertCustom(message, JCLocalised("Ok"), JCLocalised("Cancel"), {}, {}, false, component) ==
           kJCAlertFirstButton;
}

/*
 * Manages one current window, reused for whichever instance is shown next, and a list of held
 * windows that each stay with their instance. ShowPluginWindow first looks for a window by
 * instance ID and otherwise puts the editor in mCurrent, making that window if needed.
 * HoldCurrentPluginWindow moves it to mHeld, so the next instance gets a new one. Closing hides
 * and empties the current window but deletes a held one.
 */
#include "app/plugins/CPluginWindowMgr.h"

#include <juce_events/juce_events.h>

#include "app/dialogs/JCModalReturn.h"
#include "app/plugins/CPluginInstance.h"
#include "app/plugins/CPluginWindow.h"
#include "app/plugins/CPluginWindowView.h"
#include "audio/plugins/QVPluginMgr.h"

CPluginWindowMgr CPluginWindowMgr::sShared;

namespace {

// Also null for an instance of another class, for which ShowPluginWindow then returns false.
CPluginInstance* FindToolkitInstance(QVInstanceID id)
{
    return dynamic_cast<CPluginInstance*>(QVPluginMgr::sShared.GetPluginInstance(id));
}

}  // namespace

bool CPluginWindowMgr::ShowPluginWindow(QVInstanceID id, bool show)
{
    CPluginInstance* const instance = FindToolkitInstance(id);
    if (instance == nullptr)
        return false;
    CPluginWindow* window = GetPluginWindow(id, true);
    // Handled before the editor is made, so hiding never creates one.
    if (!show) {
        if (window == nullptr)
            return false;
        ClosePluginWindow(window);
        return true;
    }
    bool place = false;
    if (window == nullptr) {
        // Made before the window, so a plug-in that gives no editor leaves the current window and
        // its content alone.
        juce::AudioProcessorEditor* const editor = instance->CreatePluginEditorIfNeeded();
        if (editor == nullptr)
            return false;
        // A new window opens over the window people work in, below its menu
        // bar; a window shown before stays where it was left.
        place = mCurrent == nullptr;
        if (mCurrent == nullptr)
            mCurrent = new CPluginWindow(this, false);
        window = mCurrent;
        window->SetCurrentEditor(editor, instance);
    }
    if (place)
        JCPlaceOverWorkWindow(*window, nullptr);
    window->setVisible(true);
    JCBringWindowToFront(*window);
    return true;
}

bool CPluginWindowMgr::HoldCurrentPluginWindow()
{
    if (mCurrent == nullptr || mCurrent->GetView()->IsHoldMode())
        return false;
    mCurrent->GetView()->EnterHoldMode();
    mHeld.Push(mCurrent);
    mCurrent = nullptr;
    return true;
}

CPluginWindow* CPluginWindowMgr::GetPluginWindow(QVInstanceID id, bool includeCurrent) const
{
    // An emptied current window carries the null ID as well and would otherwise match.
    if (id == kQVNullInstanceID)
        return nullptr;
    if (includeCurrent && mCurrent != nullptr && mCurrent->GetInstanceID() == id)
        return mCurrent;
    for (CPluginWindow* window : mHeld) {
        if (window->GetInstanceID() == id)
            return window;
    }
    return nullptr;
}

bool CPluginWindowMgr::NotifyPluginBypassHasChanged(QVInstanceID id)
{
    // The ID is captured, not the window, because the window may be gone when the message runs.
    // The value returned here says only whether the message was posted.
    if (!juce::MessageManager::existsAndIsCurrentThread()) {
        // The OSC thread sets bypasses too; windows belong to the
        // message thread, which reads the request again when it gets there.
        return juce::MessageManager::callAsync([id] { sShared.NotifyPluginBypassHasChanged(id); });
    }
    CPluginWindow* const window = GetPluginWindow(id, true);
    QVPluginInstance* const instance = QVPluginMgr::sShared.GetPluginInstance(id);
    if (window == nullptr || instance == nullptr)
        return false;
    window->GetView()->SetBypassButtonState(instance->IsBypassed());
    return true;
}

void CPluginWindowMgr::ForgetPluginInstance(QVInstanceID id)
{
    if (CPluginWindow* const window = GetPluginWindow(id, true))
        ClosePluginWindow(window);
}

void CPluginWindowMgr::ClosePluginWindow(CPluginWindow* window)
{
    if (window == nullptr)
        return;
    // The keys it held go back to the window people work in.
    if (window == mCurrent) {
        JCHideWindowGivingKeysBack(*mCurrent);
        // Also resets the window's instance ID, so later lookups pass over it until it is filled
        // again.
        mCurrent->SetCurrentEditor(nullptr, nullptr);
        return;
    }
    for (unsigned int i = 0; i < mHeld.Count(); ++i) {
        if (mHeld[i] == window) {
            // Taken off the list before hiding, so no lookup returns a window that is about to be
            // deleted. The deletion itself is left to the callback given to the hiding call.
            mHeld.Remove(i);
            JCHideWindowGivingKeysBack(*window, [window] { delete window; });
            return;
        }
    }
}

void CPluginWindowMgr::CloseAllPluginWindows()
{
    while (!mHeld.IsEmpty()) {
        CPluginWindow* const window = mHeld.Last();
        // Popped before the delete, so mHeld holds no dangling pointer while the destructor runs.
        mHeld.Pop();
        delete window;
    }
    delete mCurrent;
    mCurrent = nullptr;
}

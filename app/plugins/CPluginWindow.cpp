/*
 * Fits a floating window around one plug-in editor at a time. SetCurrentEditor records the
 * instance, sizes the window and passes the editor to the view, while mInstanceID is what the
 * window manager finds the window by. The close button, Command-W and the floating-window command
 * all end in closeButtonPressed, where the manager decides whether the window is kept or deleted.
 */
#include "app/plugins/CPluginWindow.h"

#include "app/plugins/CPluginInstance.h"
#include "app/plugins/CPluginWindowMgr.h"
#include "app/plugins/CPluginWindowView.h"
#include "app/shell/CAppLookAndFeel.h"
#include "app/toolkit/JCWindowOnDesktop.h"

namespace {

// Room around the editor: the header bar (30 above) and a 1-pixel border;
// the larger minimum height leaves room for a title bar drawn by the window.
constexpr int kContentExtraWidth = 2;
constexpr int kContentExtraHeight = 31;
constexpr int kMinimumExtraHeight = 53;
constexpr int kMaximumSize = 8192;

}  // namespace

CPluginWindow::CPluginWindow(CPluginWindowMgr* manager, bool hold)
    : juce::DocumentWindow(juce::String(), juce::Colours::lightgrey,
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false),
      mManager(manager), mView(new CPluginWindowView(manager, this, hold))
{
    setUsingNativeTitleBar(kJCAppUseNativeWindows);
    setResizable(true, false);
    setAlwaysOnTop(true);
    setContentOwned(mView, true);
    JCPutOnDesktopOnce(*this);
    setVisible(true);
    FinishSetupCommandTarget();
}

// Deletes the view while this class's members still exist; the base destructor would do it only
// after they are gone.
CPluginWindow::~CPluginWindow() { clearContentComponent(); }

void CPluginWindow::SetCurrentEditor(juce::AudioProcessorEditor* editor, CPluginInstance* instance)
{
    if (mView->IsHoldMode() || (editor != nullptr && mView->GetCurrentEditor() == editor))
        return;
    if (editor == nullptr || instance == nullptr) {
        // An editor without an instance is not shown but still has to be freed, and its processor
        // must drop its pointer to it first.
        if (editor != nullptr)
            editor->processor.editorBeingDeleted(editor);
        delete editor;
        mInstanceID = kQVNullInstanceID;
        setName(juce::String());
        mView->SetCurrentEditor(nullptr, nullptr);
        return;
    }
    mInstanceID = instance->GetInstanceID();
    setName(editor->getName());
    // The old editor leaves before the resize, so it is not laid out at the new one's size.
    mView->SetCurrentEditor(nullptr, nullptr);
    AdjustSizeToEditor(editor);
    mView->SetCurrentEditor(editor, instance);
}

void CPluginWindow::AdjustSizeToEditor(juce::AudioProcessorEditor* editor)
{
    if (editor == nullptr)
        return;
    int const width = editor->getWidth();
    int const height = editor->getHeight();
    // The limits change first, so the previous editor's no longer apply when the content is sized.
    // An editor of 400 by 300 gives minimums of 402 by 353 and asks for content of 402 by 331.
    setResizeLimits(width + kContentExtraWidth, height + kMinimumExtraHeight, kMaximumSize, kMaximumSize);
    setContentComponentSize(width + kContentExtraWidth, height + kContentExtraHeight);
}

void CPluginWindow::closeButtonPressed()
{
    // An emptied window has no instance to hide: it is hidden all the same.
    if (!mManager->ShowPluginWindow(mInstanceID, false))
        mManager->ClosePluginWindow(this);
}

bool CPluginWindow::CloseFloatingWindow()
{
    closeButtonPressed();
    return true;
}

bool CPluginWindow::keyPressed(juce::KeyPress const& key)
{
    if (key == juce::KeyPress('w', juce::ModifierKeys::commandModifier, 0)) {
        // The manager deletes a held window on closing, so no member may be used after this call.
        closeButtonPressed();
        return true;
    }
    return juce::DocumentWindow::keyPressed(key);
}

#pragma once

// CDocument: the program's document: the engine's document with a window.
// The engine makes it for every new or opened document and calls its hooks
// for every document operation; these add what the user sees: the window
// (hidden until the document is made or opened), its title, the warnings of
// interactive operations (flag 0x1000) that fail, the save chooser, the
// question before closing unsaved changes, the recent documents, and the
// edited mark, which an idle pass every 250 ms keeps in step with the
// document. Main thread only.
//
// Closing asks "Save", "Cancel" or "Don't Save" when the close is
// interactive (0x1000 without 0x2000) and the document is modified. A save
// that fails or is cancelled, or an answer that is no button, keeps the
// document open: nothing is lost without the user saying so. A save that
// leaves the document modified (OSC or MIDI changed a value while it wrote:
// QVDocument::MarkSaved) asks again.

#include "app/toolkit/JCIdlingCenter.h"
#include "engine/documents/QVDocument.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CDocViewBridge;
class CDocWindow;
struct QVMidiResult;

// Flags of the document operations.
constexpr unsigned int kCDocFlagInteractive = 0x1000;
constexpr unsigned int kCDocFlagCloseSilently = 0x2000;
constexpr unsigned int kCDocFlagOverwrite = 0x4000;

// The side views that DoCmd_DocumentShowDialogOrView shows or hides.
enum CDocumentViewID : int {
    kCDocumentViewNone = 1,
    kCDocumentViewInspector = 2,
    kCDocumentViewInspectorMidi = 3,
    kCDocumentViewInstantHelp = 4,
};

class CDocument : public QVDocument, public JCIdlingClient
{
public:
    static constexpr int kIdlingPeriodMilliSec = 250;

    // The engine document, its window (with the view), idling started.
    CDocument(unsigned int documentType, unsigned int flags);
    // Deletes the window, stops idling.
    ~CDocument() override;

    int OnDocumentNew(AKString const& name, unsigned int flags, bool option) override;
    int OnDocumentOpen(AKFilePath const& path, unsigned int flags, bool asTemplate) override;
    // Not supported: -1.
    int OnDocumentImport(AKFilePath const& path, unsigned int flags, AKDictionary const* dictionary) override;
    int DoDocumentExport(AKFilePath const& path, unsigned int flags, bool* cancelled) const override;
    int DoDocumentSave(unsigned int flags, bool* cancelled) override;
    int DoDocumentSaveAs(AKFilePath const& path, unsigned int flags, bool* cancelled) override;
    // May delete the document: nothing of it may be used afterwards unless
    // *cancelled is true.
    void DoDocumentClose(unsigned int flags, bool* cancelled) override;
    // Asked interactively of a modified document: save it (true once
    // saved), don't save (true) or cancel (false, as a save cancelled or
    // failed). True at once otherwise.
    bool AskToSaveBeforeClosing(unsigned int flags);
    void DoDocumentActivate() override;
    bool IsDocumentMasterModeLocked() const override;
    // The window, as its juce::Component.
    void* GetUIFrameworkWindowPtr() const override;
    void NotifyGandlerListeners(AKTreeActionParam const& action) override;
    int MakeViewsOfLoadedTree() override;
    void ForceRefreshDocument() override;
    bool ApplyUserSettingsToDocument(AKDictionary const& settings) override;
    bool GrabUserSettingsFromDocument(AKDictionary* settings) const override;

    // MIDI input thread, inside the MIDI handler's hold on the document (the
    // window is deleted only after the document is unregistered): to the
    // window's MIDI inspector.
    void NotifyMidiViewNeedsUpdate(QVMidiResult const& result);
    // The MIDI handler's notifier (QVMidiGandler::SetMidiViewNotifier): to
    // the document when it is one of these.
    static void ForwardMidiViewNotice(void* userData, QVDocument* document, QVMidiResult const& result);
    // 2 inspector, 3 MIDI inspector, 4 instant help (mode: 0 hide, 1 show,
    // 2 toggle), 1 nothing: true; any other view: false.
    bool DoCmd_DocumentShowDialogOrView(int viewID, unsigned int mode);
    void DoCmd_DocumentShowProperties() {}
    // Animate the view to an object's panel or to the selection; with more
    // than one document open, the window then comes to the front.
    bool RevealPanelInRenderer(AKNodeID id);
    bool RevealCurrentSelectionInRenderer();

    // Every 250 ms: the focus after a new or open, the edited mark.
    void idlingCallback() override;

    CDocWindow* GetDocWindow() const { return mWindow; }
    CDocViewBridge* GetRendererBridge() const { return mBridge; }
    // 8219 after a new, 8220 after an open, 0 once the view has the focus.
    int GetPendingFocusCommand() const { return mPendingFocus; }

private:
    void LowUpdateWindowTitle();
    // After a save: the failure shown to the person who asked, or the new
    // title and the recent files menu. Returns the status.
    // After a save to that file: the title and recent files on success, an
    // alert telling the file and why it could not be written on a failure.
    int LowFinishSave(int status, unsigned int flags, AKFilePath const& path);
    // After a successful new or open.
    void ShowWindow(int focusCommand);
    // The warning of a failed interactive operation: the text, the name in
    // double quotes, the code.
    void ShowFailure(char const* text, int status, juce::String const& reason = juce::String()) const;
    // The start of the save chooser: the file given, else the document's
    // own file, else its name in the documents' folder.
    AKFilePath SaveChooserStart(AKFilePath const& path) const;

    CDocWindow* mWindow = nullptr;
    CDocViewBridge* mBridge = nullptr;
    int mPendingFocus = 0;
    bool mModifiedShown = false;
};

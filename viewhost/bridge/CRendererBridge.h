#pragma once

// CRendererBridge: the toolkit component that fills the drawing area of a
// document window. It hosts the OpenGL view, owns the document's renderer,
// drives it with a frame timer, passes the toolkit's keys, mouse, wheel and
// file drags through its conversions (CRendererBridgeInput) and answers the
// calls the window's content view makes on the document view. Every call
// that may draw, create or delete panels runs with the view's OpenGL
// context current (a GL bracket).
//
// It is the document view that the document window's content view gets from
// the view factory (CDocViewFactory), and answers the window through
// CDocViewBridge. Message thread only.

#include "app/documents/CDocViewBridge.h"
#include "app/glview/JCNativeComponent.h"
#include "docview/host/CRenderer.h"
#include "viewhost/bridge/CRendererBridgeInput.h"
#include "foundation/values/AKStamps.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

class CDocWindow;
class CDocument;
class QVDocument;

class CRendererBridge : public JCNativeComponent,
                        public CDocViewBridge,
                        public juce::FileDragAndDropTarget,
                        public juce::Timer,
                        private CRendererBridgeTarget
{
public:
    // The document's view in its window (the view is created in the window;
    // may be null: created when the component is first shown in one).
    CRendererBridge(CDocument* document, CDocWindow* window);
    ~CRendererBridge() override;

    // --- For the window's content view (CDocViewBridge) ---

    bool GetMenuCommandInfo(int commandID, bool* active, bool* ticked) override;
    bool DoMenuCommand(int commandID) override;
    CTreeSelector& GetRendererTreeSelector() { return fRenderer->GetTreeSelector(); }
    bool IsMasterModeLocked() const override { return fRenderer->GetMasterMode() > 0; }
    void NotifyGandlerListeners(AKTreeActionParam const& param) override;
    int MakeViewsOfLoadedTree() override;
    void ApplyUserSettingsToRenderer(AKDictionary const& settings) override;
    void GrabUserSettingsFromRenderer(AKDictionary* settings) const override;
    QVGandlerParam const* GetCurrentGandlerParam() const override;
    AKTreeSel const* GetCurrentTreeSel() const override;
    void UpdateRendererGeoConstraintsFromQVPrefs() override;
    bool RevealPanelInRenderer(AKNodeID id) override;
    bool RevealCurrentSelectionInRenderer() override;
    void SetCanBeOutlined(bool) override {}
    // From the key-pressed handler (pressed) and the key-state handler
    // whenever a key went up (released, code ignored).
    bool DoKeyPressedOrReleased(bool pressed, int keyCode, juce::ModifierKeys modifiers) override;

    CRenderer& GetRenderer() { return *fRenderer; }
    int GetFrameIntervalMs() const { return fFrameIntervalMs; }

    // --- View host ---

    void nativeViewResized(AGSize const& size) override;
    void nativeViewPaint(AGLContext const& context) override;
    void mouseEvent(JCMouseEvent const& event) override;
    void mouseMoved(JCMouseEvent const& event) override;
    void mouseWheelMove(juce::MouseEvent const& event, juce::MouseWheelDetails const& wheel) override;
    void completeDragFileToSystem(juce::File const& folder) override;

    // --- Frame timer ---

    void timerCallback() override;

    // --- Files dragged in from the system ---

    bool isInterestedInFileDrag(juce::StringArray const& files) override;
    void fileDragEnter(juce::StringArray const& files, int x, int y) override;
    void fileDragMove(juce::StringArray const& files, int x, int y) override;
    void fileDragExit(juce::StringArray const& files) override;
    void filesDropped(juce::StringArray const& files, int x, int y) override;

protected:
    // An engine document without the application's document (tests), in any
    // top-level window.
    CRendererBridge(QVDocument* document, juce::TopLevelWindow* window);

private:
    // The conversions' target: the renderer, in a GL bracket.
    bool DoKeyPressedOrReleased(LKeyEvent const& event) override;
    void DoTouchEvent(LTouchState state, unsigned int clicks, LKeyModifier mods, AGPoint p, double time) override;
    void DoMouseMove(LTouchState state, LKeyModifier mods, AGPoint p, double time) override;
    void DoWheelEvent(AGPoint delta, bool smooth, LKeyModifier mods, AGPoint p, double time) override;
    bool StartDragFilesFromSystem(AKFilePathArray const& paths, AGPoint p) override;
    bool IsKeyCurrentlyDown(int keyCode) const override;
    unsigned int GetCurrentToolkitModifiers() const override;

    // Runs the work with the view's context current.
    template <class F>
    auto InGLBracket(F&& work) -> decltype(work());
    CRendererBridgeInput& Input();
    // The test aid: writes the view's panels to the shared file and to the
    // file of its window, each when it changed.
    void WritePanelDumps();
    void RemoveWindowPanelDump();

    std::unique_ptr<CRenderer> fRenderer;
    CRendererBridgeInput fInput;
    unsigned int fMenuStamp = kAKNullStampSync;
    // Whether the last tick put its schedule off for input waiting.
    bool fScheduleDeferred = false;
    // The view has drawn its first frame.
    bool fDrawn = false;
    // With ORVEL_LOG_VIEW_COSTS set, the view's costs are logged once a
    // second when they changed, at a tick that finds every change drawn;
    // when they were last (the input clock's seconds).
    bool fLogCosts = false;
    double fCostsLogged = 0.0;
    // The test aid's shared file (empty: off) and the last text written to
    // it; the file of the view's window and the last text written there.
    // Written by timerCallback, the window's file removed when the window
    // changes or the view goes.
    std::string fPanelDumpPath;
    std::string fPanelDumpLast;
    // What the last dump was made from: the frames drawn until then, the
    // view's place on the screen and its native window. Written by
    // nativeViewPaint (the count) and WritePanelDumps.
    struct PanelDumpState {
        unsigned long frames = 0;
        int x = 0;
        int y = 0;
        int height = 0;
        void* window = nullptr;
        bool operator==(PanelDumpState const& o) const
        {
            return frames == o.frames && x == o.x && y == o.y && height == o.height && window == o.window;
        }
    };
    unsigned long fFramesDrawn = 0;
    PanelDumpState fPanelDumpState;
    bool fPanelDumpMade = false;
    std::string fPanelDumpWindowPath;
    std::string fPanelDumpWindowLast;
    int fFrameIntervalMs = 5;
};

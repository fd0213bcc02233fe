#include "viewhost/bridge/CRendererBridge.h"

#include "app/documents/CDocWindow.h"
#include "app/glview/JCNativeViewDrag.h"
#include "app/documents/CDocument.h"
#include "app/shell/CApplication.h"
#include "app/toolkit/JCRealtimeModifiers.h"
#include "app/toolkit/JCStrings.h"
#include "app/toolkit/JCXEventQueue.h"
#include "docview/host/CRendererPanelDump.h"
#include "engine/documents/QVDocument.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKWorkProgressListener.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/panels/LPanel.h"
#include "widgets/services/LWidgetServices.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Slates made between two tellings of the views' progress.
constexpr unsigned int kSlatesPerStep = 16;
// The time a frame spends on what it meets for the first time (slates to
// build, waveform tiles to render) before it leaves the rest to the next
// frames: a command that brings thousands of slates into view holds the
// window no longer than a few of these at a time.
constexpr double kFrameRenderBudgetSeconds = 0.05;

}  // namespace

template <class F>
auto CRendererBridge::InGLBracket(F&& work) -> decltype(work())
{
    activateGPort();
    struct Deactivate {
        CRendererBridge* bridge;
        ~Deactivate() { bridge->deactivateGPort(); }
    } const deactivate{this};
    return work();
}

CRendererBridge::CRendererBridge(CDocument* document, CDocWindow* window)
    : CRendererBridge(static_cast<QVDocument*>(document), static_cast<juce::TopLevelWindow*>(window))
{}

CRendererBridge::CRendererBridge(QVDocument* document, juce::TopLevelWindow* window)
    : JCNativeComponent(window), fInput(this)
{
    setInterceptsMouseClicks(true, false);
    setMouseClickGrabsKeyboardFocus(true);
    setWantsKeyboardFocus(true);
    InGLBracket([this, document] { fRenderer = std::make_unique<CRenderer>(document); });
    setNativeViewBackground(fRenderer->GetAppearCenter().GetMainBackgroundColor());
    // The frame timer asks for the frames a frame owes.
    fRenderer->SetFrameRenderBudget(kFrameRenderBudgetSeconds);
    fRenderer->GetDragToSysTracker().SetupCallbackToDragFileToSystem(&JCNativeComponent::startDragFileToSystem, this);
    fFrameIntervalMs = CRendererBridgeFrameIntervalMs(QVPrefs::sShared.GetGuiFramesPerSecond());
    if (char const* dump = std::getenv(kCRendererPanelDumpVariable))
        fPanelDumpPath = dump;
    fLogCosts = std::getenv("ORVEL_LOG_VIEW_COSTS") != nullptr;
    startTimer(fFrameIntervalMs);
}

CRendererBridge::~CRendererBridge()
{
    stopTimer();
    RemoveWindowPanelDump();
    InGLBracket([this] { fRenderer.reset(); });
}

CRendererBridgeInput& CRendererBridge::Input()
{
    fInput.SetViewHeight(getHeight());
    return fInput;
}

// --- For the window's content view ---

bool CRendererBridge::GetMenuCommandInfo(int commandID, bool* active, bool* ticked)
{
    return fRenderer->GetMenuCommandInfo(commandID, active, ticked);
}

bool CRendererBridge::DoMenuCommand(int commandID)
{
    return InGLBracket([this, commandID] { return fRenderer->DoMenuCommand(commandID); });
}

void CRendererBridge::NotifyGandlerListeners(AKTreeActionParam const& param)
{
    InGLBracket([this, &param] { fRenderer->NotifyGandlerListeners(param); });
}

int CRendererBridge::MakeViewsOfLoadedTree()
{
    // A few slates at a time, each batch in a bracket of its own; the
    // progress is told between two, outside any: the windows' queue it runs
    // draws every view (this one's contexts made current again after) and
    // finds this one whole.
    double fraction = 0.0;
    while (!InGLBracket([this, &fraction] { return fRenderer->MakeSlatesAhead(kSlatesPerStep, &fraction); })) {
        if (!AKWorkProgressTell(fraction))
            return kAKErrorCancelled;
    }
    return 0;
}

void CRendererBridge::ApplyUserSettingsToRenderer(AKDictionary const& settings)
{
    InGLBracket([this, &settings] { fRenderer->ApplyUserSettingsToRenderer(settings); });
}

void CRendererBridge::GrabUserSettingsFromRenderer(AKDictionary* settings) const
{
    fRenderer->GrabUserSettingsFromRenderer(settings);
}

QVGandlerParam const* CRendererBridge::GetCurrentGandlerParam() const
{
    return &fRenderer->GetTreeSelector().GetCurrentParam();
}

AKTreeSel const* CRendererBridge::GetCurrentTreeSel() const
{
    return &fRenderer->GetTreeSelector().GetCurrentTreeSel();
}

void CRendererBridge::UpdateRendererGeoConstraintsFromQVPrefs()
{
    InGLBracket([this] { fRenderer->GetConstraints().UpdateGeoConstraintsFromQVPrefs(); });
}

bool CRendererBridge::RevealPanelInRenderer(AKNodeID id)
{
    if (id <= kAKNullNodeID)
        return false;
    return InGLBracket([this, id] { return fRenderer->DoAnimatedRevealPanel(id); });
}

bool CRendererBridge::RevealCurrentSelectionInRenderer()
{
    return InGLBracket([this] { return fRenderer->DoAnimatedRevealCurrentSelection(); });
}

bool CRendererBridge::DoKeyPressedOrReleased(bool pressed, int keyCode, juce::ModifierKeys modifiers)
{
    return fInput.DoKeyPressedOrReleased(pressed, keyCode, static_cast<unsigned int>(modifiers.getRawFlags()));
}

// --- View host ---

void CRendererBridge::nativeViewResized(AGSize const& size)
{
    fRenderer->ResizeRenderer(AGRect{0.0, 0.0, size.width, size.height});
}

void CRendererBridge::nativeViewPaint(AGLContext const& context)
{
    fRenderer->DrawRenderer(context);
    ++fFramesDrawn;
    // The sounds of a document just opened wait for its window to come up,
    // which it now has.
    if (!fDrawn) {
        fDrawn = true;
        if (QVDocument* const document = fRenderer->GetDocument())
            document->OnWindowDrawn();
    }
}

void CRendererBridge::mouseEvent(JCMouseEvent const& event)
{
    juce::Point<int> const p = event.getPosition();
    // When the hand acted, by the event's time stamp.
    double const stamp = static_cast<double>(event.getEvent().eventTime.toMilliseconds()) / 1000.0;
    Input().DoMouseButton(event.getState(), p.x, p.y, static_cast<unsigned int>(event.getModifiers().getRawFlags()),
                          stamp);
}

void CRendererBridge::mouseMoved(JCMouseEvent const& event)
{
    juce::Point<int> const p = event.getPosition();
    Input().DoMouseMove(event.getState(), p.x, p.y, static_cast<unsigned int>(event.getModifiers().getRawFlags()));
}

void CRendererBridge::mouseWheelMove(juce::MouseEvent const& event, juce::MouseWheelDetails const& wheel)
{
    Input().DoWheel(wheel.deltaX, wheel.deltaY, wheel.isReversed, QVPrefs::sShared.GetGeneralMouseWheelReversed(),
                    wheel.isSmooth, event.position.x, event.position.y,
                    static_cast<unsigned int>(event.mods.getRawFlags()));
}

void CRendererBridge::completeDragFileToSystem(juce::File const& folder)
{
    AKFilePath const path = JC2AKFilePath(folder, true);
    InGLBracket([this, &path] { fRenderer->GetDragToSysTracker().CompleteDragFileToSystem(path); });
}

// --- Frame timer ---

void CRendererBridge::timerCallback()
{
    // Input that came in while the last frame was drawn goes first: the
    // schedule judges held presses by the clock. The event loop hands the
    // input out before the next tick; a tick is put off once at most, so
    // that a stream of moves never stops the animations.
    bool const inputWaits = !fScheduleDeferred && JCHasReceivedXEvents();
    fScheduleDeferred = inputWaits;
    // Whether every change made so far is drawn: the flag stays set from a
    // change until the frame that shows it (a command's, a long one).
    bool const drawn = !fRenderer->IsShouldRefresh();
    if (!inputWaits) {
        double const now = fInput.Now();
        LKeyModifier const mods = LKeyGetCurrentModifiers();
        InGLBracket([this, now, mods] {
            fRenderer->DoScheduleAll(now, mods);
            if (fRenderer->IsShouldRefresh())
                repaint();
        });
    }
    if (!fPanelDumpPath.empty())
        WritePanelDumps();
    // Once a second: the view's costs change slowly and are read by people
    // and tests, not by frames. Only those of a view drawn as it stands:
    // costs counted by the frame before a change (the slates it showed)
    // would tell a view that is not there.
    if (double const now = fInput.Now(); fLogCosts && drawn && now - fCostsLogged >= 1.0) {
        fCostsLogged = now;
        fRenderer->LogViewCostsIfChanged();
    }
    unsigned int const stamp = fRenderer->GetTreeSelector().GetChangeStamp();
    if (stamp != fMenuStamp) {
        fMenuStamp = stamp;
        if (CApplication::sShared != nullptr)
            CApplication::sShared->UpdateMenuBarCommands();
    }
}

void CRendererBridge::WritePanelDumps()
{
    juce::Point<int> const origin = getScreenPosition();
    // The dump tells what the view drew, where its window stands: it is
    // made again only when a frame was drawn since, or the window moved or
    // changed. Made at every tick, it walked every slate of a large layer
    // many times a second while the view stood still.
    juce::ComponentPeer const* const handle = getPeer();
    PanelDumpState const state{fFramesDrawn, origin.x, origin.y, getHeight(),
                               handle != nullptr ? handle->getNativeHandle() : nullptr};
    if (fPanelDumpMade && state == fPanelDumpState)
        return;
    // Asked only once something changed: whether the window shows is a
    // question to the X server, and the frame timer ticks sixty times a
    // second.
    if (!isShowing())
        return;
    fPanelDumpMade = true;
    fPanelDumpState = state;
    std::string const text = CRendererPanelDumpText(fRenderer->GetMainPanel(), origin.x, origin.y, getHeight());
    CRendererWritePanelDumpIfChanged(fPanelDumpPath, text, &fPanelDumpLast);
    // The window's file follows the native window: when the toolkit makes
    // that again, the old file would describe a window that is gone.
    juce::ComponentPeer const* const peer = getPeer();
    std::string const windowPath =
        peer == nullptr ? std::string()
                        : CRendererPanelDumpWindowPath(
                              fPanelDumpPath,
                              static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle())));
    if (windowPath != fPanelDumpWindowPath) {
        RemoveWindowPanelDump();
        fPanelDumpWindowPath = windowPath;
    }
    CRendererWritePanelDumpIfChanged(fPanelDumpWindowPath, text, &fPanelDumpWindowLast);
}

void CRendererBridge::RemoveWindowPanelDump()
{
    if (!fPanelDumpWindowPath.empty())
        std::remove(fPanelDumpWindowPath.c_str());
    fPanelDumpWindowPath.clear();
    fPanelDumpWindowLast.clear();
}

// --- Files dragged in from the system ---

bool CRendererBridge::isInterestedInFileDrag(juce::StringArray const& files)
{
    return !JCIsOwnDragToSystemUnderWay() && fInput.IsInterestedInFileDrag(files, this);
}

void CRendererBridge::fileDragEnter(juce::StringArray const&, int x, int y) { Input().FileDragEnter(x, y); }

void CRendererBridge::fileDragMove(juce::StringArray const&, int x, int y) { Input().FileDragMove(x, y); }

void CRendererBridge::fileDragExit(juce::StringArray const&) { Input().FileDragExit(); }

void CRendererBridge::filesDropped(juce::StringArray const&, int x, int y) { Input().FilesDropped(x, y); }

// --- The conversions' target ---

bool CRendererBridge::DoKeyPressedOrReleased(LKeyEvent const& event)
{
    return InGLBracket([this, &event] { return fRenderer->DoKeyPressedOrReleased(event); });
}

void CRendererBridge::DoTouchEvent(LTouchState state, unsigned int clicks, LKeyModifier mods, AGPoint p, double time)
{
    InGLBracket([&] { fRenderer->DoTouchEvent(state, clicks, mods, p, time); });
}

void CRendererBridge::DoMouseMove(LTouchState state, LKeyModifier mods, AGPoint p, double time)
{
    InGLBracket([&] { fRenderer->DoMouseMove(state, mods, p, time); });
}

void CRendererBridge::DoWheelEvent(AGPoint delta, bool smooth, LKeyModifier mods, AGPoint p, double time)
{
    InGLBracket([&] { fRenderer->DoWheelEvent(delta, smooth, mods, p, time); });
}

bool CRendererBridge::StartDragFilesFromSystem(AKFilePathArray const& paths, AGPoint p)
{
    return fRenderer->StartDragFilesFromSystem(paths, p);
}

bool CRendererBridge::IsKeyCurrentlyDown(int keyCode) const { return juce::KeyPress::isKeyCurrentlyDown(keyCode); }

unsigned int CRendererBridge::GetCurrentToolkitModifiers() const
{
    return static_cast<unsigned int>(JCRealtimeModifierFlags());
}

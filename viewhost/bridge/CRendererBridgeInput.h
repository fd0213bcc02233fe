#pragma once

// CRendererBridgeInput: what the renderer bridge of a document window does
// to the toolkit's input before the document renderer sees it, kept apart
// from the window so that it runs without one. It turns toolkit positions
// (origin top left, y down) into view points (origin bottom left, y up),
// toolkit key codes and modifier flags into the widget layer's key codes
// and modifiers, counts near clicks, keeps
// the keys held down until the toolkit reports them up, orients the wheel
// and takes the files dragged in from the system. The target is the
// renderer seen through the bridge, which brackets each call with its
// OpenGL context; the clock is injectable (seconds).
//
// On Linux the toolkit folds the command key into control: control becomes
// the command modifier (4), alt the option modifier (2), shift stays 1; the
// control modifier (8) never occurs.
//
// Message thread only.

#include "app/toolkit/JCMouseEvent.h"
#include "foundation/containers/ATArray.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/geometry/AGRect.h"
#include "widgets/events/LKeyEvent.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <limits>
#include <string>

// Near clicks: within 12 units both ways and 0.6 s of the last press.
constexpr double kCRendererBridgeNearClickDistance = 12.0;
constexpr double kCRendererBridgeNearClickDelay = 0.6;
// An event without a time stamp of its own.
constexpr double kCRendererBridgeNoStamp = std::numeric_limits<double>::quiet_NaN();
// Room kept for the keys held at once.
constexpr unsigned int kCRendererBridgeHeldKeysReserve = 20;

// What the conversions drive, and the two questions they ask of the system.
class CRendererBridgeTarget
{
public:
    virtual ~CRendererBridgeTarget() = default;

    virtual bool DoKeyPressedOrReleased(LKeyEvent const& event) = 0;
    virtual void DoTouchEvent(LTouchState state, unsigned int clicks, LKeyModifier mods, AGPoint p, double time) = 0;
    virtual void DoMouseMove(LTouchState state, LKeyModifier mods, AGPoint p, double time) = 0;
    virtual void DoWheelEvent(AGPoint delta, bool smooth, LKeyModifier mods, AGPoint p, double time) = 0;
    virtual bool StartDragFilesFromSystem(AKFilePathArray const& paths, AGPoint p) = 0;

    // The toolkit's answers about the keyboard right now.
    virtual bool IsKeyCurrentlyDown(int keyCode) const = 0;
    virtual unsigned int GetCurrentToolkitModifiers() const = 0;
};

// Toolkit modifier flags (juce::ModifierKeys) to widget modifiers; mouse
// buttons are dropped.
LKeyModifier CRendererBridgeConvertModifiers(unsigned int toolkitFlags);

// A toolkit key code (juce::KeyPress) as the widget layer's (kLKey): the
// keys the view knows by name are mapped; a letter key is its upper-case
// letter, typed with Shift or not (the toolkit gives the character typed);
// every other code passes unchanged.
LKeyCode CRendererBridgeConvertKeyCode(int toolkitKeyCode);

// The frame timer's interval in milliseconds for a frame rate:
// max(5, round(1000 / fps)); a rate of 0 (possible from a preferences file)
// gives 5 ms.
int CRendererBridgeFrameIntervalMs(unsigned int framesPerSecond);

// The log line of the files a drop did not use, as engine text: their names
// (the first kCRendererBridgeRefusedNamesShown of them, then how many more)
// and why.
constexpr int kCRendererBridgeRefusedNamesShown = 8;
std::string CRendererBridgeRefusedFilesLine(juce::StringArray const& refused);

class CRendererBridgeInput
{
public:
    // The clock answers seconds; the default is the application clock.
    explicit CRendererBridgeInput(CRendererBridgeTarget* target, std::function<double()> clock = {});

    // The drawing area's height in toolkit units, for the y flip.
    void SetViewHeight(double height) { fViewHeight = height; }

    // A toolkit position as a view point.
    AGPoint ConvertPosition(double x, double y) const;
    double Now() const;

    // --- Keys ---

    // The key code is the toolkit's; the renderer gets it converted.
    // Pressed: the first press of a key, or a repeat of a held one whose
    // answer replaces the stored one. Released (code ignored): one release
    // for each held key the toolkit reports up; answers the OR of their
    // stored answers.
    bool DoKeyPressedOrReleased(bool pressed, int keyCode, unsigned int toolkitModifiers);
    unsigned int CountHeldKeys() const { return fHeldKeys.Count(); }

    // --- Mouse ---

    // Down, drag, up and double-click (other kinds ignored). `stamp`: the
    // event's own time stamp, in seconds of the toolkit's event clock (none:
    // now). A tap, a double click and a hand's speed are judged by when the
    // hand acted, not by when a busy program came to the event: a frame
    // drawn between a press and its release must not make the click a hold.
    // The event clock's origin is unknown (the toolkit sets it from the
    // first event it takes, however late): the quickest event taken so far
    // ties it to ours. The times given on stay in order.
    void DoMouseButton(JCMouseState kind, double x, double y, unsigned int toolkitModifiers,
                       double stamp = kCRendererBridgeNoStamp);
    // Enter, move and exit (other kinds ignored).
    void DoMouseMove(JCMouseState kind, double x, double y, unsigned int toolkitModifiers);

    // --- Wheel ---

    // The deltas are negated when the toolkit's reversed flag differs from
    // the preference; a smooth (trackpad) horizontal delta never is.
    void DoWheel(double dx, double dy, bool toolkitReversed, bool prefReversed, bool smooth, double x, double y,
                 unsigned int toolkitModifiers);

    // --- Files dragged in from the system ---

    // Every drag of files is taken, whatever it holds: the toolkit keeps a
    // view that once said no as "no target" for the drags that follow, and
    // would ignore the next sound files dropped on it. Each drag is judged
    // on its own files: its sound files make the view's drag, and on the
    // drop the other files are named in one log line saying why they were
    // not used. A drag asked about while another seems under way (one whose
    // end the toolkit never told) ends that one outside every target first.
    // With the drop's target, the files are read by their own bytes from its
    // window (JCDroppedEnginePaths), else from the toolkit's texts.
    bool IsInterestedInFileDrag(juce::StringArray const& files, juce::Component const* target = nullptr);
    void FileDragEnter(double x, double y);
    void FileDragMove(double x, double y);
    void FileDragExit();
    void FilesDropped(double x, double y);
    bool IsFileDragAccepted() const { return fFileDragAccepted; }
    AKFilePathArray const& GetAcceptedPaths() const { return fFileDragPaths; }
    juce::StringArray const& GetRefusedFiles() const { return fFileDragRefused; }

private:
    struct HeldKey {
        int keyCode;
        bool handled;
    };

    LKeyModifier CurrentModifiers() const;
    // The stamp on our clock (now without one).
    double StampedTime(double stamp);
    void EndFileDrag();

    CRendererBridgeTarget* fTarget;
    std::function<double()> fClock;
    double fViewHeight = 0.0;
    // The scale of toolkit coordinates: 1.
    double fScale = 1.0;

    ATArray<HeldKey> fHeldKeys;

    AGPoint fLastMovePosition = kAGNullPoint;
    unsigned int fLastMoveModifiers = 0;

    int fClickCounter = 0;
    AGPoint fLastDownPosition = kAGNullPoint;
    double fLastDownTime = 0.0;
    // The time given with the last button event, which the next one never
    // precedes.
    double fLastButtonTime = 0.0;
    // Our clock minus the event clock, by the quickest stamped event taken.
    double fStampOffset = 0.0;
    bool fHasStampOffset = false;

    // A drag of files is under way over the view; the view's own drag of
    // its sound files has started.
    bool fFileDragAccepted = false;
    bool fFileDragStarted = false;
    AGPoint fFileDragPosition = kAGNullPoint;
    juce::StringArray fFileDragFiles;
    AKFilePathArray fFileDragPaths;
    juce::StringArray fFileDragRefused;
};

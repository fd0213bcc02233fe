/*
 * Turns toolkit input into calls on one target, converting the position, key code and modifier
 * flags on the way. Mouse and drag positions go through the same flip, so the view height has to
 * be set before events arrive. Between calls it remembers the held keys, the last press, the last
 * move and the file drag under way, and each new event is judged against them. Button times come
 * from the event's stamp moved onto the local clock; the other events take the time of the call. A
 * file drag is filtered when first asked about, then played to the target as a touch that drags
 * and ends.
 */
#include "viewhost/bridge/CRendererBridgeInput.h"

#include "app/toolkit/JCDroppedPaths.h"
#include "app/toolkit/JCStrings.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKSys.h"
#include "widgets/services/LWidgetServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <utility>

// Control and command set the same bit, so holding both gives the same result as holding one.
LKeyModifier CRendererBridgeConvertModifiers(unsigned int toolkitFlags)
{
    LKeyModifier mods = 0;
    if (toolkitFlags & juce::ModifierKeys::shiftModifier)
        mods |= kLModifierShift;
    if (toolkitFlags & juce::ModifierKeys::altModifier)
        mods |= kLModifierAlt;
    // The toolkit folds the command key into control on Linux.
    if (toolkitFlags & (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::commandModifier))
        mods |= kLModifierCommand;
    return mods;
}

LKeyCode CRendererBridgeConvertKeyCode(int toolkitKeyCode)
{
    // The toolkit's codes are constants of its library, not compile-time
    // ones: a table rather than a switch.
    struct Named {
        int toolkit;
        LKeyCode widget;
    };
    static Named const kNamed[] = {
        {juce::KeyPress::tabKey, kLKeyTab},
        {juce::KeyPress::returnKey, kLKeyReturn},
        {juce::KeyPress::escapeKey, kLKeyEscape},
        {juce::KeyPress::spaceKey, kLKeySpace},
        {juce::KeyPress::upKey, kLKeyUp},
        {juce::KeyPress::downKey, kLKeyDown},
        {juce::KeyPress::leftKey, kLKeyLeft},
        {juce::KeyPress::rightKey, kLKeyRight},
        {juce::KeyPress::playKey, kLKeyMediaPlay},
        {juce::KeyPress::stopKey, kLKeyMediaStop},
        {juce::KeyPress::fastForwardKey, kLKeyMediaFastForward},
        {juce::KeyPress::rewindKey, kLKeyMediaRewind},
    };
    // Named keys are looked up first; only then does the letter rule apply, so 'a' (97) becomes
    // 'A' (65), while a digit falls through unchanged.
    for (Named const& named : kNamed)
        if (named.toolkit == toolkitKeyCode)
            return named.widget;
    // The toolkit gives a letter key as the character it types: lower case
    // without Shift. The widget layer knows a letter key by its one code,
    // the upper-case letter.
    if (toolkitKeyCode >= 'a' && toolkitKeyCode <= 'z')
        return toolkitKeyCode - 'a' + 'A';
    return toolkitKeyCode;
}

int CRendererBridgeFrameIntervalMs(unsigned int framesPerSecond)
{
    if (framesPerSecond == 0)
        return 5;
    // Adding 0.5 before the floor rounds to the nearest millisecond: 60 frames give 16.67 and so
    // 17 ms, while 240 give 4.17, rounded to 4 and raised to 5.
    return std::max(5, static_cast<int>(std::floor(1000.0 / framesPerSecond + 0.5)));
}

// The target is kept as a plain pointer, not owned, and is not called here, so an object that
// holds this one as a member can pass itself.
CRendererBridgeInput::CRendererBridgeInput(CRendererBridgeTarget* target, std::function<double()> clock)
    : fTarget(target), fClock(std::move(clock))
{
    fHeldKeys.Reserve(kCRendererBridgeHeldKeysReserve);
}

AGPoint CRendererBridgeInput::ConvertPosition(double x, double y) const
{
    // With a height of 600, a toolkit y of 0 becomes 600 and a y of 590 becomes 10.
    return AGPoint{fScale * x, fScale * (fViewHeight - y)};
}

double CRendererBridgeInput::Now() const
{
    if (fClock)
        return fClock();
    return AKSys::GetCurrentApplicationTimeMicroSec() * 1e-6;
}

LKeyModifier CRendererBridgeInput::CurrentModifiers() const
{
    return CRendererBridgeConvertModifiers(fTarget->GetCurrentToolkitModifiers());
}

// Held keys are stored under the toolkit's code, not the converted one, because the release pass
// has to ask the toolkit about that same code.
bool CRendererBridgeInput::DoKeyPressedOrReleased(bool pressed, int keyCode, unsigned int toolkitModifiers)
{
    if (pressed) {
        LKeyEvent event;
        event.pressed = true;
        event.keyCode = CRendererBridgeConvertKeyCode(keyCode);
        event.modifiers = CRendererBridgeConvertModifiers(toolkitModifiers);
        for (unsigned int i = 0; i < fHeldKeys.Count(); ++i) {
            if (fHeldKeys[i].keyCode != keyCode)
                continue;
            // The system repeats a key held down.
            event.repeat = true;
            fHeldKeys[i].handled = fTarget->DoKeyPressedOrReleased(event);
            return fHeldKeys[i].handled;
        }
        bool const handled = fTarget->DoKeyPressedOrReleased(event);
        // The answer to the press is kept, since the release pass reports it to its caller.
        fHeldKeys.Push(HeldKey{keyCode, handled});
        return handled;
    }

    bool handled = false;
    bool released = false;
    for (unsigned int i = 0; i < fHeldKeys.Count(); ++i) {
        HeldKey& key = fHeldKeys[i];
        if (key.keyCode == 0 || fTarget->IsKeyCurrentlyDown(key.keyCode))
            continue;
        LKeyEvent event;
        event.keyCode = CRendererBridgeConvertKeyCode(key.keyCode);
        event.modifiers = CurrentModifiers();
        // The target's answer to the release is not used: the caller hears whether the press was
        // handled.
        fTarget->DoKeyPressedOrReleased(event);
        // Zero marks the entry as released; removal waits until the loop is over so that the
        // indexes stay valid.
        key.keyCode = 0;
        handled = handled || key.handled;
        released = true;
    }
    if (released)
        fHeldKeys.RemoveIf([](HeldKey const& key) { return key.keyCode == 0; });
    return handled;
}

// The result is never later than the current time. For example, stamp 10.0 taken at 110.5 sets the
// offset to 100.5; stamp 11.0 taken at 111.1 lowers it to 100.1; stamp 12.0 taken late, at 113.0,
// then gives 112.1.
double CRendererBridgeInput::StampedTime(double stamp)
{
    double const now = Now();
    if (std::isnan(stamp))
        return now;
    // No event is taken before it happened: the smallest difference seen is
    // the nearest to the clocks' true offset.
    double const offset = now - stamp;
    if (!fHasStampOffset || offset < fStampOffset) {
        fStampOffset = offset;
        fHasStampOffset = true;
    }
    return stamp + fStampOffset;
}

void CRendererBridgeInput::DoMouseButton(JCMouseState kind, double x, double y, unsigned int toolkitModifiers,
                                         double stamp)
{
    if (kind != kJCMouseStateDown && kind != kJCMouseStateDrag && kind != kJCMouseStateUp &&
        kind != kJCMouseStateDoubleClick)
        return;
    AGPoint const p = ConvertPosition(x, y);
    // An event without a stamp gets the current time, so a stamped one that follows could come out
    // earlier; the maximum holds it at the last time given.
    double const time = std::max(StampedTime(stamp), fLastButtonTime);
    fLastButtonTime = time;
    LKeyModifier const mods = CRendererBridgeConvertModifiers(toolkitModifiers);

    // This must be worked out before the switch, where a press overwrites the position and time
    // compared here. Both limits are strict: exactly 12 units away is not near.
    bool near = false;
    if (kind == kJCMouseStateDown || kind == kJCMouseStateDoubleClick)
        near = std::fabs(p.x - fLastDownPosition.x) < kCRendererBridgeNearClickDistance * fScale &&
               std::fabs(p.y - fLastDownPosition.y) < kCRendererBridgeNearClickDistance * fScale &&
               time - fLastDownTime < kCRendererBridgeNearClickDelay;

    LTouchState state = kLTouchDown;
    switch (kind) {
    case kJCMouseStateDown:
        // Each press is compared with the one just before it, so a run of near presses counts 1,
        // 2, 3 and so on. The very first press counts 1 either way, as the counter starts at 0.
        fClickCounter = near ? fClickCounter + 1 : 1;
        fLastDownPosition = p;
        fLastDownTime = time;
        state = kLTouchDown;
        break;
    case kJCMouseStateDrag:
        state = kLTouchDrag;
        break;
    case kJCMouseStateUp:
        state = kLTouchUp;
        break;
    default:
        // A double-click counts only as the second of a pair of near clicks.
        if (!near || fClickCounter % 2 != 0)
            return;
        state = kLTouchRepeatedClick;
        break;
    }
    // A drag or release carries the click count of the press before it.
    fTarget->DoTouchEvent(state, static_cast<unsigned int>(fClickCounter), mods, p, time);
}

void CRendererBridgeInput::DoMouseMove(JCMouseState kind, double x, double y, unsigned int toolkitModifiers)
{
    if (kind != kJCMouseStateEnter && kind != kJCMouseStateMove && kind != kJCMouseStateExit)
        return;
    AGPoint const p = ConvertPosition(x, y);
    unsigned int const keys = toolkitModifiers & kJCModifierKeysMask;
    // Only plain moves are dropped as duplicates; enter and exit always reach the target. A change
    // of the masked flags alone still counts as a move.
    if (kind == kJCMouseStateMove && p == fLastMovePosition && keys == fLastMoveModifiers)
        return;
    // The cast passes the number through, so the enter, move and exit values of both enums must
    // agree.
    fTarget->DoMouseMove(static_cast<LTouchState>(kind), CRendererBridgeConvertModifiers(toolkitModifiers), p, Now());
    if (kind == kJCMouseStateExit) {
        fLastMovePosition = kAGNullPoint;
        fLastMoveModifiers = 0;
    } else {
        fLastMovePosition = p;
        fLastMoveModifiers = keys;
    }
}

void CRendererBridgeInput::DoWheel(double dx, double dy, bool toolkitReversed, bool prefReversed, bool smooth, double x,
                                   double y, unsigned int toolkitModifiers)
{
    double outX = dx;
    double outY = dy;
    if (toolkitReversed != prefReversed) {
        // A zero delta stays a plain zero.
        outX = dx != 0.0 ? -dx : dx;
        outY = dy != 0.0 ? -dy : dy;
    }
    // For deltas (2, 3) with differing flags, a smooth wheel gives (2, -3) and a stepped one (-2,
    // -3).
    if (smooth)
        outX = dx;
    fTarget->DoWheelEvent(AGPoint{outX, outY}, smooth, CRendererBridgeConvertModifiers(toolkitModifiers),
                          ConvertPosition(x, y), Now());
}

std::string CRendererBridgeRefusedFilesLine(juce::StringArray const& refused)
{
    std::string line = "# DROP: Not a sound file the player reads, not used:";
    int const shown = std::min(refused.size(), kCRendererBridgeRefusedNamesShown);
    for (int i = 0; i < shown; ++i) {
        juce::String const& path = refused[i];
        // juce::File expects an absolute path, so any other text is shown whole.
        juce::String const name = juce::File::isAbsolutePath(path) ? juce::File(path).getFileName() : path;
        // The log is engine text: a name keeps every character as the
        // engine's path escapes, which the console shows as characters.
        line += (i == 0 ? " \"" : ", \"") + JC2AKPathText(name).StdString() + "\"";
    }
    if (refused.size() > shown)
        line += " and " + std::to_string(refused.size() - shown) + " more";
    return line + ".\n";
}

bool CRendererBridgeInput::IsInterestedInFileDrag(juce::StringArray const& files, juce::Component const* target)
{
    if (files.isEmpty())
        return false;
    // Asking again with the same list must leave a started drag and its filtered paths as they
    // are.
    if (fFileDragAccepted && files == fFileDragFiles)
        return true;
    if (fFileDragAccepted)
        FileDragExit();
    fFileDragAccepted = true;
    fFileDragFiles = files;
    AKFilePathArray dropped;
    if (target != nullptr)
        JCDroppedEnginePaths(&dropped, *target, files);
    else
        JCDroppedEnginePaths(&dropped, files);
    AKFilePathArray refused;
    JCFilterSoundFilePaths(&fFileDragPaths, dropped, &refused);
    fFileDragRefused.clear();
    for (AKFilePath const& path : refused)
        fFileDragRefused.add(AK2JCPathText(path.String()));
    return true;
}

void CRendererBridgeInput::FileDragEnter(double x, double y)
{
    if (!fFileDragAccepted || fFileDragStarted)
        return;
    fFileDragPosition = ConvertPosition(x, y);
    // If no path passed the filter or the target declines, the drag stays unstarted: moves then
    // send nothing, and a drop only logs the refused files.
    fFileDragStarted =
        fFileDragPaths.Count() > 0 && fTarget->StartDragFilesFromSystem(fFileDragPaths, fFileDragPosition);
}

void CRendererBridgeInput::FileDragMove(double x, double y)
{
    if (!fFileDragStarted)
        return;
    AGPoint const p = ConvertPosition(x, y);
    if (p == fFileDragPosition)
        return;
    fFileDragPosition = p;
    fTarget->DoTouchEvent(kLTouchDrag, 1, CurrentModifiers(), p, Now());
}

void CRendererBridgeInput::FileDragExit()
{
    if (fFileDragStarted) {
        // Ends the drag outside every target.
        fFileDragPosition = AGPoint{-1.0, -1.0};
        fTarget->DoTouchEvent(kLTouchUp, 1, CurrentModifiers(), fFileDragPosition, Now());
    }
    EndFileDrag();
}

void CRendererBridgeInput::FilesDropped(double x, double y)
{
    if (!fFileDragAccepted)
        return;
    if (fFileDragStarted) {
        fFileDragPosition = ConvertPosition(x, y);
        fTarget->DoTouchEvent(kLTouchUp, 1, CurrentModifiers(), fFileDragPosition, Now());
    }
    // The line is written before the state is cleared, which would empty the list. A drag that
    // leaves without a drop logs nothing.
    if (!fFileDragRefused.isEmpty())
        AKLog("%s", CRendererBridgeRefusedFilesLine(fFileDragRefused).c_str());
    EndFileDrag();
}

// Clearing the accepted flag makes the next question filter its files afresh, even for the same
// list, and keeps a late exit from sending a second release.
void CRendererBridgeInput::EndFileDrag()
{
    fFileDragAccepted = false;
    fFileDragStarted = false;
    fFileDragFiles.clear();
    fFileDragPaths.Clear();
    fFileDragRefused.clear();
    fFileDragPosition = kAGNullPoint;
}

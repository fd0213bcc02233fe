#pragma once

// The small value types of input as panels see it: touch states, modifier
// keys, the requirements a catching panel sets and the wheel states.

// Touch states: pointer movement without a button (1 enter, 2 move,
// 3 exit), then the life of a touch: 4 down, 5 hold, 6 drag, 7 drag pause,
// 8 up, 9 abort, 10 repeated click.
typedef unsigned int LTouchState;
constexpr LTouchState kLTouchEnter = 1;
constexpr LTouchState kLTouchMove = 2;
constexpr LTouchState kLTouchExit = 3;
constexpr LTouchState kLTouchDown = 4;
constexpr LTouchState kLTouchHold = 5;
constexpr LTouchState kLTouchDrag = 6;
constexpr LTouchState kLTouchDragPause = 7;
constexpr LTouchState kLTouchUp = 8;
constexpr LTouchState kLTouchAbort = 9;
constexpr LTouchState kLTouchRepeatedClick = 10;

// Modifier keys: the kLModifier bits of the widget services (shift 0x1,
// alt 0x2, command 0x4).
typedef unsigned int LKeyModifier;

// What a panel asks of the touch it catches.
typedef unsigned int LTouchEventRequire;
// Drags wait until the pointer moved more than 3 points; a hold comes 0.5 s
// after the down meanwhile.
constexpr LTouchEventRequire kLTouchRequireThreshold = 0x1;
// A drag pause follows each drag after 0.04 s without another.
constexpr LTouchEventRequire kLTouchRequireDragPause = 0x2;
// An abort asked from outside the delivery is carried out by the frame.
constexpr LTouchEventRequire kLTouchRequireAbortable = 0x4;

typedef unsigned int LWheelState;
constexpr LWheelState kLWheelBegin = 1;
constexpr LWheelState kLWheelContinue = 2;
constexpr LWheelState kLWheelEnd = 3;

// Key codes as the renderer receives them. A printable key is its
// character, letters in upper case ('A' to 'Z'); the keys below have codes
// of their own. The host converts the toolkit's codes to these.
typedef int LKeyCode;
constexpr LKeyCode kLKeyTab = 9;
constexpr LKeyCode kLKeyReturn = 13;
constexpr LKeyCode kLKeyEscape = 27;
constexpr LKeyCode kLKeySpace = 32;
constexpr LKeyCode kLKeyUp = 63232;
constexpr LKeyCode kLKeyDown = 63233;
constexpr LKeyCode kLKeyLeft = 63234;
constexpr LKeyCode kLKeyRight = 63235;
constexpr LKeyCode kLKeyMediaPlay = 196608;
constexpr LKeyCode kLKeyMediaStop = 196609;
constexpr LKeyCode kLKeyMediaFastForward = 196610;
constexpr LKeyCode kLKeyMediaRewind = 196611;

// A key as the renderer receives it: pressed or released, repeated by the
// system while held, the key code (above) and the modifiers.
struct LKeyEvent {
    bool pressed = false;
    bool repeat = false;
    LKeyCode keyCode = 0;
    LKeyModifier modifiers = 0;
};

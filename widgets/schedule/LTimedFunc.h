#pragma once

// LTimedFunc: a value that moves from a start value by a change over a
// duration, eased, once or repeating. Animations read it once a frame with
// SetCurrentTime and take the value field.

// Easing: only the first bit set of the three applies; none is linear.
constexpr unsigned int kLTimedFuncEaseInOut = 0x1;
constexpr unsigned int kLTimedFuncEaseIn = 0x2;
constexpr unsigned int kLTimedFuncEaseOut = 0x4;
// At the end of a cycle the next one starts.
constexpr unsigned int kLTimedFuncRepeat = 0x100;
// Repeats, every odd cycle running backwards.
constexpr unsigned int kLTimedFuncPingPong = 0x200;
// The constant speed form (a marker only).
constexpr unsigned int kLTimedFuncConstantSpeed = 0x400;

class LTimedFunc
{
public:
    explicit LTimedFunc(unsigned int flags = 0);
    // A duration of 0 or less is born started and finished.
    LTimedFunc(unsigned int flags, double start, double end, double duration, bool autoStart);
    // The constant speed form: start + speed × elapsed seconds.
    LTimedFunc(unsigned int flags, double start, double speed, bool autoStart);

    // As the five-argument constructor, keeping the flags; duration > 0.
    bool ReinitValues(double start, double end, double duration, bool autoStart);
    // New flags; everything else cleared.
    void ReinitFunc(unsigned int flags);
    // Everything but the flags cleared.
    void Clear();

    // Nothing once started or finished.
    void SetStartTime(double t);
    // Moves the value to time t (auto start takes the first time given).
    void SetCurrentTime(double t);

    unsigned int flags;
    int cycles = 0;
    bool autoStart = false;
    bool started = false;
    bool finished = false;
    double startTime = 0.0;
    double duration = 0.0;
    double startValue = 0.0;
    double change = 0.0;
    double value = 0.0;
};

// The seconds elapsed since the start (for a million seconds).
extern LTimedFunc const kLTimedFuncStandardInfinite;
// From 1 to 0 with sine ease in, repeating every 1.4 s.
extern LTimedFunc const kLTimedFuncStandardHilite;

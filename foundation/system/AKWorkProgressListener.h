#pragma once

// Long work on the main thread (a document's open) tells how far it has come
// and learns whether the person cancelled it. The host installs a listener
// around work that may run long: the application's shows a progress window
// with Cancel once the work has run half a second, and keeps its windows
// live meanwhile. The layers doing the work only call AKWorkProgressTell at
// points where stopping leaves nothing half made (their error paths undo
// what they did); without a listener a call costs one test.
//
// The work's start is its first step: a listener is told 0 as it is
// installed, before the work has done anything, so that whatever shows the
// work starts from nothing done, whichever work it is and whatever it tells
// next (a wait tells only steps of unknown length, a read may tell its
// first count once most of it is done).
//
// Each piece of the work names its share of the whole with an
// AKWorkProgressPart, so that a reader of bytes need not know it is part of
// a document's open. A cancel is remembered until the listener's scope ends:
// every later call says to stop, and the work returns kAKErrorCancelled.
// Main thread only (the listener is the thread's own).
//
// A wait of unknown length outside any such work (the file layer waiting for
// another program to let a file go) asks the host for a listener of its own
// (AKWorkProgressNewWait): the application's shows the wait like long work,
// on its message thread only.

#include <memory>

class AKWorkProgressListener
{
public:
    virtual ~AKWorkProgressListener() = default;
    // `fraction` of the whole work, 0 to 1, or below 0 while a step of
    // unknown length runs. False: the person cancelled.
    virtual bool OnWorkProgress(double fraction) = 0;
};

// The listener of the work run during its life, on this thread (none
// before it is restored at its end). It is told the work's start (0) at
// once: a cancel there stops the work at its first step.
class AKWorkProgressScope
{
public:
    explicit AKWorkProgressScope(AKWorkProgressListener* listener);
    ~AKWorkProgressScope();
    AKWorkProgressScope(AKWorkProgressScope const&) = delete;
    AKWorkProgressScope& operator=(AKWorkProgressScope const&) = delete;

    bool IsCancelled() const;

private:
    AKWorkProgressListener* mOuterListener;
    bool mOuterCancelled;
    double mOuterFrom;
    double mOuterTo;
};

// The span [from, to] of the current part that the work during its life
// takes: its fractions are told as fractions of that span.
class AKWorkProgressPart
{
public:
    AKWorkProgressPart(double from, double to);
    ~AKWorkProgressPart();
    AKWorkProgressPart(AKWorkProgressPart const&) = delete;
    AKWorkProgressPart& operator=(AKWorkProgressPart const&) = delete;

private:
    double mOuterFrom;
    double mOuterTo;
};

// Whether a listener is installed on this thread.
bool AKWorkProgressIsListened();
// `fraction` of the current part (below 0: unknown). False when the work
// must stop: cancelled now or earlier in the listener's scope.
bool AKWorkProgressTell(double fraction);
// A counted step of `total`: tells only every `every` steps, so that work
// of hundreds of thousands of small steps may call it at each.
bool AKWorkProgressTellStep(unsigned long long step, unsigned long long total, unsigned int every);

// The host's maker of a wait's listener: `fileName` names what is waited
// for; null where nothing is to show (another thread, no display).
// Installed once at start, before any wait, and never changed after.
using AKWorkProgressWaitMaker = std::unique_ptr<AKWorkProgressListener> (*)(char const* fileName);
void AKWorkProgressSetWaitMaker(AKWorkProgressWaitMaker maker);
// A listener for a wait on this thread, null without a maker or when the
// host shows nothing here.
std::unique_ptr<AKWorkProgressListener> AKWorkProgressNewWait(char const* fileName);

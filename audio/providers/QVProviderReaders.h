#pragma once

// QVProviderReaders: the hand-over between the threads that read providers'
// sounds (the audio device thread, the bounce worker, a host pulling blocks)
// and the main thread that deletes the sounds and providers it took back
// (QVProviderReleaseQueue).
//
// A reader reads a sound only inside a read section (Scope), which counts
// itself in the current phase when it starts and out when it ends: two
// atomic operations each way, never a lock, a wait or an allocation, so the
// audio thread may open one per zone it reads. The main thread takes a sound
// back (unpublishes its pointer) before it queues it; the queue then turns
// the phase and deletes what it queued before the turn once no section of
// the previous phase is left. A section that starts after the turn loads the
// pointer after the sound was taken back, so it never sees it; one that
// started before is counted in the previous phase until it ends.

#include <atomic>

class QVProviderReaders
{
public:
    // One read section on any thread; sections nest.
    class Scope
    {
    public:
        Scope() : mPhase(Enter()) {}
        ~Scope() { Leave(mPhase); }
        Scope(Scope const&) = delete;
        Scope& operator=(Scope const&) = delete;

    private:
        unsigned int const mPhase;
    };

    // --- Main thread (the release queue) ---

    // Turns the phase; false (nothing done) while sections of the phase
    // before are still running.
    static bool TurnPhase();
    // Whether no section of the phase before the current one is running:
    // everything taken back before the last turn can go.
    static bool IsPreviousPhaseOver();

private:
    static unsigned int Enter();
    static void Leave(unsigned int phase);

    static std::atomic<unsigned int> sPhase;
    static std::atomic<unsigned int> sSections[2];
};

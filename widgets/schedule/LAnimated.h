#pragma once

// Animations and their hosts. An LAnimated panel hosts running animations,
// at most one live one per identifier. Each animation steps once a frame,
// reports to its host through messages, ends by declaring itself dead, and
// may hand over to one chained successor. Nothing is deleted inside its own
// call chain: terminated animations go to the renderer's deferred deletions,
// emptied at the end of the frame schedule.

#include "foundation/containers/ATArray.h"
#include "widgets/panels/LMessage.h"
#include "widgets/schedule/LScheduleEvent.h"

class LAnimated;
class LRenderer;

// A four-character code naming an animation within its host; 0 is none.
// By convention identifiers end in 'i' and message codes in 'm'.
typedef unsigned int LAnimID;

class LAnimation
{
public:
    LAnimation(LAnimated* host, LAnimID id, unsigned int messageCode);
    // Deletes the successor too.
    virtual ~LAnimation();
    LAnimation(LAnimation const&) = delete;
    LAnimation& operator=(LAnimation const&) = delete;

    virtual void DeclareDead() { fDead = true; }
    // The first successor wins: another one given later is deleted (false).
    virtual bool SetNextAnimation(LAnimation* next);
    // One step.
    virtual void DoScheduleSelf(LScheduleEvent const& event) = 0;
    // The last message, sent when the animation is terminated.
    virtual void DoScheduleEndSelf();
    virtual void NotifyAnimated(LMessage const* message);
    void NotifyAnimated(LMessage const& message) { NotifyAnimated(&message); }

    LAnimID GetID() const { return fID; }
    // Hands the successor over to the caller.
    LAnimation* DetachNextAnimation();
    bool IsDead() const { return fDead; }
    unsigned int GetMessageCode() const { return fMessageCode; }
    LScheduleEvent& GetScheduleEvent() { return fEvent; }

private:
    LAnimID fID;
    LAnimated* fHost;
    LAnimation* fNext = nullptr;
    bool fDead = false;
    unsigned int fMessageCode;
    LScheduleEvent fEvent;
};

class LAnimated
{
public:
    explicit LAnimated(LRenderer* renderer);
    // The animations left go to the deferred deletions without an end
    // message.
    virtual ~LAnimated();
    LAnimated(LAnimated const&) = delete;
    LAnimated& operator=(LAnimated const&) = delete;

    // Takes ownership of a, or deletes it when refused (except when a is in
    // the list already). A live animation of the same identifier is
    // replaced only with replace; a dead one always.
    virtual bool StartAnimation(LAnimation* a, bool replace);
    virtual bool KillAnimationOfID(LAnimID id);
    virtual bool KillAnimations();
    // The host reacts to a step or end message.
    virtual void ListenToAnimation(LAnimation* animation, LMessage const* message) = 0;
    // Told when a live animation is killed before its end.
    virtual void KillAnimationSelf(LAnimation* animation);

    // One frame: ends the dead, steps the live. Called by the renderer.
    void DoSchedule(double now);

    bool IsAnimation() const;
    unsigned int GetAnimationCount() const;
    LAnimation* GetAnimationOfID(LAnimID id) const;
    bool IsAnimationOfID(LAnimID id) const { return GetAnimationOfID(id) != nullptr; }
    // No animation, live or dead, waits for a step: the renderer's schedule
    // passes the host by until one starts.
    bool IsAnimationIdle() const { return fAnimations.Count() == 0; }

    // The host's place in its renderer's list of animated panels (-1: none),
    // set by the renderer when it makes that list.
    int LowGetScheduleSlot() const { return fScheduleSlot; }
    void LowSetScheduleSlot(int slot) { fScheduleSlot = slot; }

private:
    bool LowTerminateAnimationAtIndex(unsigned int index);
    void Discard(LAnimation* animation);

    LRenderer* fRenderer;
    ATArray<LAnimation*> fAnimations;
    // While DoSchedule runs: a flag on its stack that the destructor clears,
    // so that a step that deletes its own host ends the pass safely.
    bool* fScheduleAlive = nullptr;
    int fScheduleSlot = -1;
};

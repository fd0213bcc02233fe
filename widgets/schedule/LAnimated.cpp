/*
 * Keeps a host's list of animations and steps, ends, replaces and chains them. An animation that
 * dies in its step stays listed until the next pass, which sends its end message, discards it and
 * starts its successor. Termination only nulls the entry, because steps and messages can call back
 * into the host while the list is walked by index; DoSchedule sweeps the nulls out at its end.
 */
#include "widgets/schedule/LAnimated.h"

#include "widgets/renderer/LRenderer.h"
#include "widgets/services/LWidgetServices.h"

// --- LAnimation ---

LAnimation::LAnimation(LAnimated* host, LAnimID id, unsigned int messageCode)
    : fID(id), fHost(host), fMessageCode(messageCode)
{}

// The successor's destructor deletes its own successor in turn, so the whole remaining chain goes.
LAnimation::~LAnimation() { delete fNext; }

bool LAnimation::SetNextAnimation(LAnimation* next)
{
    // Giving the same successor again must not reach the delete below, which would leave fNext
    // dangling.
    if (next == fNext)
        return false;
    if (fNext == nullptr) {
        fNext = next;
        return true;
    }
    delete next;
    return false;
}

LAnimation* LAnimation::DetachNextAnimation()
{
    LAnimation* next = fNext;
    fNext = nullptr;
    return next;
}

void LAnimation::DoScheduleEndSelf() {}

void LAnimation::NotifyAnimated(LMessage const* message)
{
    if (fHost != nullptr)
        fHost->ListenToAnimation(this, message);
}

// --- LAnimated ---

LAnimated::LAnimated(LRenderer* renderer) : fRenderer(renderer) { fAnimations.Reserve(4); }

LAnimated::~LAnimated()
{
    // Tells a DoSchedule running further up the stack that its host is gone, so that it touches no
    // member afterwards.
    if (fScheduleAlive != nullptr)
        *fScheduleAlive = false;
    for (LAnimation* animation : fAnimations) {
        if (animation != nullptr)
            Discard(animation);
    }
}

void LAnimated::Discard(LAnimation* animation)
{
    if (fRenderer != nullptr)
        fRenderer->LowDeferDeletion(animation);
    else
        delete animation;
}

bool LAnimated::IsAnimation() const
{
    for (LAnimation const* animation : fAnimations) {
        if (animation != nullptr && !animation->IsDead())
            return true;
    }
    return false;
}

unsigned int LAnimated::GetAnimationCount() const
{
    unsigned int n = 0;
    for (LAnimation const* animation : fAnimations)
        n += animation != nullptr && !animation->IsDead() ? 1 : 0;
    return n;
}

LAnimation* LAnimated::GetAnimationOfID(LAnimID id) const
{
    if (id == 0)
        return nullptr;
    for (LAnimation* animation : fAnimations) {
        if (animation != nullptr && animation->GetID() == id)
            return animation->IsDead() ? nullptr : animation;
    }
    return nullptr;
}

bool LAnimated::StartAnimation(LAnimation* a, bool replace)
{
    // An animation already listed is refused without being deleted, since the list still owns it.
    if (a == nullptr || fAnimations.FindItemIndex(a) != ATArray<LAnimation*>::kNotFound)
        return false;
    if (a->IsDead()) {
        delete a;
        return false;
    }
    if (a->GetID() != 0) {
        for (unsigned int i = 0; i < fAnimations.Count(); ++i) {
            LAnimation* old = fAnimations[i];
            if (old == nullptr || old->GetID() != a->GetID())
                continue;
            if (!old->IsDead() && !replace) {
                delete a;
                return false;
            }
            // The old animation's successor is not detached here, so it is discarded with it and
            // never starts.
            LowTerminateAnimationAtIndex(i);
            break;
        }
    }
    // Ticks restart at 0 and the first step raises them to 1, which is how an animation can
    // recognise its first step.
    a->GetScheduleEvent().SetupForAnimation(LGetCurrentTime(), true);
    fAnimations.Push(a);
    // An idle host is out of the renderer's pass until told.
    if (fAnimations.Count() == 1 && fRenderer != nullptr)
        fRenderer->LowWakeAnimated(this);
    return true;
}

bool LAnimated::LowTerminateAnimationAtIndex(unsigned int index)
{
    if (index >= fAnimations.Count() || fAnimations[index] == nullptr)
        return false;
    LAnimation* a = fAnimations[index];
    // The entry leaves the list first: the end message may start others.
    fAnimations[index] = nullptr;
    // An animation that died by itself only sends its end message; one still alive is declared
    // dead first and is also reported through KillAnimationSelf.
    if (a->IsDead()) {
        a->DoScheduleEndSelf();
    } else {
        a->DeclareDead();
        a->DoScheduleEndSelf();
        KillAnimationSelf(a);
    }
    Discard(a);
    return true;
}

bool LAnimated::KillAnimationOfID(LAnimID id)
{
    if (id == 0)
        return false;
    for (unsigned int i = 0; i < fAnimations.Count(); ++i) {
        if (fAnimations[i] != nullptr && fAnimations[i]->GetID() == id)
            return LowTerminateAnimationAtIndex(i);
    }
    return false;
}

bool LAnimated::KillAnimations()
{
    bool any = false;
    // The count is read again each round, so animations started by an end message are killed too.
    // The call stands before "|| any" because the other order would skip it after the first
    // success.
    for (unsigned int i = 0; i < fAnimations.Count(); ++i)
        any = LowTerminateAnimationAtIndex(i) || any;
    return any;
}

void LAnimated::KillAnimationSelf(LAnimation*) {}

void LAnimated::DoSchedule(double now)
{
    bool alive = true;
    bool* const outer = fScheduleAlive;
    fScheduleAlive = &alive;
    // The count is fixed before the loop, so animations started during the pass, successors
    // included, take their first step in the next frame.
    unsigned int const n = fAnimations.Count();
    for (unsigned int i = 0; i < n && alive; ++i) {
        if (fAnimations[i] == nullptr)
            continue;
        if (fAnimations[i]->IsDead()) {
            // The successor is taken out before termination, or it would be deleted along with its
            // predecessor. If the end message deletes the host, nobody else owns it, hence the
            // delete below.
            LAnimation* next = fAnimations[i]->DetachNextAnimation();
            LowTerminateAnimationAtIndex(i);
            if (!alive) {
                delete next;
                break;
            }
            if (next != nullptr)
                StartAnimation(next, false);
        }
        LAnimation* a = fAnimations[i];
        if (a != nullptr && !a->IsDead()) {
            a->GetScheduleEvent().SetupForAnimation(now, false);
            a->DoScheduleSelf(a->GetScheduleEvent());
            if (!alive)
                break;
        }
        // The entry is read again because the step may have killed its own animation, which leaves
        // null here.
        a = fAnimations[i];
        if (a != nullptr && !a->IsDead()) {
            if (LAnimated* nested = dynamic_cast<LAnimated*>(a))
                nested->DoSchedule(now);
        }
    }
    // The destructor clears only the innermost flag, so a pass that was entered from another one
    // on the same host hands the news outwards.
    if (!alive) {
        if (outer != nullptr)
            *outer = false;
        return;
    }
    fScheduleAlive = outer;
    fAnimations.RemoveIf([](LAnimation* a) { return a == nullptr; });
}

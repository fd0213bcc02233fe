/*
 * Passes a notifier's messages to its single delegate, and before that to the notifier itself when
 * it is also a delegate and has asked for it.
 */
#include "widgets/panels/LMessage.h"

LMessage const kLNullMessage(0);

LDelegate* LNotifier::SetDelegate(LDelegate* delegate)
{
    // A refused call returns the delegate that stays installed, so the result alone does not tell
    // whether the new one was taken.
    LDelegate* previous = fDelegate;
    if (delegate == nullptr || fDelegate == nullptr)
        fDelegate = delegate;
    return previous;
}

void LNotifier::NotifyDelegate(LMessage const* message)
{
    LDelegate* self = fDelegateSelf ? dynamic_cast<LDelegate*>(this) : nullptr;
    if (self != nullptr)
        self->ListenToNotifier(this, message);
    if (fDelegate != nullptr && fDelegate != self)
        fDelegate->ListenToNotifier(this, message);
}

void LDelegate::AddNotifier(LNotifier* n)
{
    if (n == nullptr || n->fDelegate == this)
        return;
    if (n->fDelegate == nullptr)
        n->fDelegate = this;
}

void LDelegate::AddNotifierSelf(bool on)
{
    if (LNotifier* self = dynamic_cast<LNotifier*>(this))
        self->SetDelegateSelf(on);
}

void LDelegate::RemoveNotifier(LNotifier* n)
{
    if (n != nullptr)
        n->fDelegate = nullptr;
}

/*
 * Keeps two scale pointers in step with the listener lists that the scales hold. An attach or
 * detach on either side that passes its own checks goes through LowAttach, which takes this object
 * off the old scale's list, puts it on the new one's and then recomputes fScale. Detaching is
 * attaching null, so both share that path. The static read-outs accept a null scale, so the
 * header's getters need no check of their own.
 */
#include "widgets/scales/LScalable.h"

#include "widgets/scales/LSharedScale.h"

LScalable::LScalable(LSharedScale* scale)
{
    if (scale != nullptr) {
        if (scale->IsHorizontal())
            LScalable::AttachScaleX(scale);
        else
            LScalable::AttachScaleY(scale);
    }
}

LScalable::LScalable(LSharedScale* x, LSharedScale* y)
{
    if (x != nullptr)
        LScalable::AttachScaleX(x);
    if (y != nullptr)
        LScalable::AttachScaleY(y);
}

LScalable::~LScalable()
{
    LScalable::DetachScaleX();
    LScalable::DetachScaleY();
}

// The duplicate test comes before any change, so a refused scale leaves the old one attached. side
// has to point to fScaleX or fScaleY, because UpdateUniqueScale reads those two right after the
// write.
bool LScalable::LowAttach(LSharedScale** side, LSharedScale* s)
{
    if (s != nullptr && s->LowContainsScalable(this))
        return false;
    if (*side != nullptr)
        (*side)->LowRemoveScalable(this);
    if (s != nullptr)
        s->LowAddScalable(this);
    *side = s;
    UpdateUniqueScale();
    return true;
}

bool LScalable::AttachScaleX(LSharedScale* s)
{
    if (s == fScaleX || (s != nullptr && !s->IsHorizontal()))
        return false;
    return LowAttach(&fScaleX, s);
}

bool LScalable::DetachScaleX() { return fScaleX != nullptr && AttachScaleX(nullptr); }

bool LScalable::AttachScaleY(LSharedScale* s)
{
    if (s == fScaleY || (s != nullptr && s->IsHorizontal()))
        return false;
    return LowAttach(&fScaleY, s);
}

bool LScalable::DetachScaleY() { return fScaleY != nullptr && AttachScaleY(nullptr); }

bool LScalable::AttachScale(LSharedScale* s)
{
    if (s == nullptr)
        return false;
    return s->IsHorizontal() ? AttachScaleX(s) : AttachScaleY(s);
}

bool LScalable::DetachScale()
{
    // fScale is also null while both sides are attached, so in that state the call detaches
    // nothing and returns false.
    if (fScale == nullptr)
        return false;
    return fScale == fScaleX ? DetachScaleX() : DetachScaleY();
}

void LScalable::UpdateUniqueScale()
{
    if (fScaleX != nullptr && fScaleY == nullptr)
        fScale = fScaleX;
    else if (fScaleX == nullptr && fScaleY != nullptr)
        fScale = fScaleY;
    else
        fScale = nullptr;
}

bool LScalable::IsScrollable(LSharedScale const* s) { return s != nullptr && s->IsScrollable(); }

AGInterval const& LScalable::FullInterval(LSharedScale const* s)
{
    return s != nullptr ? s->GetFullInterval() : kAGNullInterval;
}

AGInterval const& LScalable::PageInterval(LSharedScale const* s)
{
    return s != nullptr ? s->GetPageInterval() : kAGNullInterval;
}

double LScalable::PageSize(LSharedScale const* s)
{
    return s != nullptr ? s->GetPageInterval().end - s->GetPageInterval().beg : 0.0;
}

AGInterval LScalable::NormalizedPageInterval(LSharedScale const* s)
{
    return s != nullptr ? s->NormalizedPageInterval() : kAGNullInterval;
}

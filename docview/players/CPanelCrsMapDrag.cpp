#include "docview/players/CPanelCrsMapDrag.h"

#include "engine/objects/QVObjectCursor.h"
#include "widgets/services/LWidgetServices.h"

#include <cmath>

bool CPanelCrsMapDrag::Begin(QVObjectCursor* multi, std::vector<AGRect> const& handles, AGPoint const& p,
                             LKeyModifier modifiers)
{
    Clear();
    if (multi == nullptr)
        return false;
    QVObjectPlayableArray const& subs = multi->GetFLSubAtomics();
    int const index = CPanelCrsMapHitHandle(handles, p);
    if (index < 0 || unsigned(index) >= subs.Count() || subs[unsigned(index)] == nullptr)
        return false;
    QVObjectPlayable* const sub = subs[unsigned(index)];
    AGRect const& r = handles[size_t(index)];
    fMulti = multi;
    fSubLinksStamp = multi->PoolableStampSubLinks();
    fGrabbed = sub;
    fTogether = modifiers == kLModifierAlt;
    fOffset = AGPoint{p.x - (r.x1 + r.x2) / 2.0, p.y - (r.y1 + r.y2) / 2.0};
    fStartSpeed = sub->GetUserSpeed();
    fStartVolume = sub->GetUserVolume();
    if (fTogether) {
        fSaved.reserve(subs.Count());
        for (unsigned int i = 0; i < subs.Count(); ++i) {
            if (subs[i] != nullptr)
                fSaved.push_back(Saved{subs[i], subs[i]->GetUserSpeed(), subs[i]->GetUserVolume()});
        }
    }
    return true;
}

bool CPanelCrsMapDrag::Move(AGPoint const& p, AGSize const& size)
{
    if (fGrabbed == nullptr || DropIfSubsChanged())
        return false;
    double const speed = CPanelCrsMapSpeedAtX(fRange, size.width, p.x - fOffset.x, fGrabbed->GetUserSpeed());
    double const volume = CPanelCrsMapVolumeAtY(fRange, size.height, p.y - fOffset.y);
    fGrabbed->SetUserSpeed(speed);
    fGrabbed->SetUserVolume(volume);
    if (!fTogether || fSaved.empty())
        return true;

    // Volumes scale about -Vmin: v + Vmin is never 0 within the range, but
    // a speed of 0 at the grab (set by a box or by OSC) gives no ratio; the
    // other subs' speeds then stay as they are.
    double const minimum = fRange.volumeMin;
    double const startVolume = fStartVolume + minimum;
    bool const scaleSpeeds = fStartSpeed != 0.0;
    bool const scaleVolumes = startVolume != 0.0;
    double const rs = scaleSpeeds ? fGrabbed->GetUserSpeed() / fStartSpeed : 1.0;
    double const rv = scaleVolumes ? (fGrabbed->GetUserVolume() + minimum) / startVolume : 1.0;
    for (Saved const& saved : fSaved) {
        if (saved.sub == fGrabbed)
            continue;
        if (scaleSpeeds && std::isfinite(rs))
            saved.sub->SetUserSpeed(saved.speed * rs);
        if (scaleVolumes && std::isfinite(rv))
            saved.sub->SetUserVolume((saved.volume + minimum) * rv - minimum);
    }
    return true;
}

bool CPanelCrsMapDrag::Abort()
{
    if (fGrabbed == nullptr || DropIfSubsChanged())
        return false;
    // The values kept at the grab go back as they were read, not through
    // the drag's scales, so each comes back exactly.
    if (fTogether) {
        for (Saved const& saved : fSaved) {
            saved.sub->SetUserSpeed(saved.speed);
            saved.sub->SetUserVolume(saved.volume);
        }
    } else {
        fGrabbed->SetUserSpeed(fStartSpeed);
        fGrabbed->SetUserVolume(fStartVolume);
    }
    Clear();
    return true;
}

bool CPanelCrsMapDrag::DropIfSubsChanged()
{
    if (fGrabbed == nullptr || !SubsChanged())
        return false;
    Clear();
    return true;
}

bool CPanelCrsMapDrag::SubsChanged() const
{
    return fMulti == nullptr || fMulti->PoolableStampSubLinks() != fSubLinksStamp;
}

void CPanelCrsMapDrag::Clear()
{
    fMulti = nullptr;
    fSubLinksStamp = 0;
    fTogether = false;
    fGrabbed = nullptr;
    fOffset = AGPoint{0.0, 0.0};
    fStartSpeed = 0.0;
    fStartVolume = 0.0;
    fSaved.clear();
}

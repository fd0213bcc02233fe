/*
 * Turns pointer motion over a pad's handles into speeds and volumes written to the subs of one
 * multi-player. Begin takes down the grabbed sub, its starting values and the multi-player's
 * sub-link stamp; Move and Abort work from that record and first compare the stamp, so neither
 * writes after the sub list has changed. Every way out of a drag runs through Clear, which resets
 * the grabbed ID to the null ID that IsDragging tests.
 */
#include "docview/players/CPanelCrsMapDrag.h"

#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVPlayerLink.h"
#include "widgets/services/LWidgetServices.h"

#include <cmath>

bool CPanelCrsMapDrag::Begin(QVObjectCursor* multi, std::vector<AGRect> const& handles, AGPoint const& p,
                             LKeyModifier modifiers)
{
    // Clearing comes before any test, so a Begin that fails still ends an earlier drag.
    Clear();
    if (multi == nullptr)
        return false;
    QVObjectPlayableArray const& subs = multi->GetFLSubAtomics();
    int const index = CPanelCrsMapHitHandle(handles, p);
    // The handles come from an earlier drawing, so the index may lie past the present subs. The
    // negative case is tested first because -1 would turn into a huge unsigned number.
    if (index < 0 || unsigned(index) >= subs.Count() || subs[unsigned(index)] == nullptr)
        return false;
    QVObjectPlayable* const sub = subs[unsigned(index)];
    AGRect const& r = handles[size_t(index)];
    fMulti = QVObjectLink<QVObjectCursor>(multi);
    fSubLinksStamp = multi->PoolableStampSubLinks();
    fGrabbedID = sub->GetID();
    // The test is for equality, so Alt together with another modifier starts a plain drag.
    fTogether = modifiers == kLModifierAlt;
    // With a handle from x 10 to 22 grabbed at 19, the offset is 3; Move takes it off again, so
    // the centre does not jump to the pointer.
    fOffset = AGPoint{p.x - (r.x1 + r.x2) / 2.0, p.y - (r.y1 + r.y2) / 2.0};
    fStartSpeed = sub->GetUserSpeed();
    fStartVolume = sub->GetUserVolume();
    if (fTogether) {
        fSaved.reserve(subs.Count());
        for (unsigned int i = 0; i < subs.Count(); ++i) {
            if (subs[i] != nullptr)
                fSaved.push_back(Saved{subs[i]->GetID(), subs[i]->GetUserSpeed(), subs[i]->GetUserVolume()});
        }
    }
    return true;
}

QVObjectPlayable* CPanelCrsMapDrag::GetGrabbed() const
{
    return QVPlayerLink(fMulti.GetTree(), fGrabbedID, QVPlayerControl::Speed).Find();
}

void CPanelCrsMapDrag::SetSub(AKNodeID sub, double speed, double volume) const
{
    QVPlayerLink(fMulti.GetTree(), sub, QVPlayerControl::Speed).Act(speed);
    QVPlayerLink(fMulti.GetTree(), sub, QVPlayerControl::Volume).Act(volume);
}

bool CPanelCrsMapDrag::Move(AGPoint const& p, AGSize const& size)
{
    if (!IsDragging() || DropIfSubsChanged())
        return false;
    QVObjectPlayable const* const grabbed = GetGrabbed();
    if (grabbed == nullptr) {
        Clear();
        return false;
    }
    double const speed = CPanelCrsMapSpeedAtX(fRange, size.width, p.x - fOffset.x, grabbed->GetUserSpeed());
    double const volume = CPanelCrsMapVolumeAtY(fRange, size.height, p.y - fOffset.y);
    SetSub(fGrabbedID, speed, volume);
    if (!fTogether || fSaved.empty())
        return true;

    // Volumes scale about -Vmin: v + Vmin is never 0 within the range, but
    // a speed of 0 at the grab (set by a box or by OSC) gives no ratio; the
    // other subs' speeds then stay as they are.
    double const minimum = fRange.volumeMin;
    double const startVolume = fStartVolume + minimum;
    bool const scaleSpeeds = fStartSpeed != 0.0;
    bool const scaleVolumes = startVolume != 0.0;
    // Both ratios use what the sub reports after SetSub, not the values asked for. A start speed
    // of 1 now at 2 gives 2, so a saved 0.5 becomes 1.
    double const rs = scaleSpeeds ? grabbed->GetUserSpeed() / fStartSpeed : 1.0;
    double const rv = scaleVolumes ? (grabbed->GetUserVolume() + minimum) / startVolume : 1.0;
    for (Saved const& saved : fSaved) {
        if (saved.sub == fGrabbedID)
            continue;
        // Scaling starts from the saved values, not the current ones, so rounding does not build
        // up from motion to motion.
        if (scaleSpeeds && std::isfinite(rs))
            QVPlayerLink(fMulti.GetTree(), saved.sub, QVPlayerControl::Speed).Act(saved.speed * rs);
        // With a minimum of -48, a grab at 0 dB moved to -12 gives -60 / -48 = 1.25; a sub saved
        // at -6 then goes to -54 * 1.25 + 48 = -19.5.
        if (scaleVolumes && std::isfinite(rv))
            QVPlayerLink(fMulti.GetTree(), saved.sub, QVPlayerControl::Volume)
                .Act((saved.volume + minimum) * rv - minimum);
    }
    return true;
}

bool CPanelCrsMapDrag::Abort()
{
    if (!IsDragging() || DropIfSubsChanged())
        return false;
    // The values kept at the grab go back as they were read, not through
    // the drag's scales, so each comes back exactly.
    if (fTogether) {
        for (Saved const& saved : fSaved)
            SetSub(saved.sub, saved.speed, saved.volume);
    } else {
        SetSub(fGrabbedID, fStartSpeed, fStartVolume);
    }
    Clear();
    return true;
}

bool CPanelCrsMapDrag::DropIfSubsChanged()
{
    if (!IsDragging() || !SubsChanged())
        return false;
    Clear();
    return true;
}

bool CPanelCrsMapDrag::SubsChanged() const
{
    QVObjectCursor const* const multi = fMulti.Find();
    // A multi-player that can't be found counts as changed, which spares the callers a null test
    // of their own.
    return multi == nullptr || multi->PoolableStampSubLinks() != fSubLinksStamp;
}

void CPanelCrsMapDrag::Clear()
{
    fMulti = QVObjectLink<QVObjectCursor>();
    fSubLinksStamp = 0;
    fTogether = false;
    fGrabbedID = kAKNullNodeID;
    fOffset = AGPoint{0.0, 0.0};
    fStartSpeed = 0.0;
    fStartVolume = 0.0;
    fSaved.clear();
}

/*
 * Holds the constraint and master mode state of one renderer and tells its panels about changes.
 * Each setter compares first, stores the new state, then broadcasts, so a panel that queries this
 * object while handling the message already sees the new values. Master mode changes also ask for
 * a menu bar update after the broadcast. With a null renderer the state still changes but nobody
 * is told.
 */
#include "widgets/renderer/LRendConstraints.h"

#include "widgets/renderer/LRenderer.h"
#include "widgets/services/LWidgetServices.h"
#include "widgets/slates/LSlate.h"

// Uses the Low variant, so the initial read sends no message and asks for no refresh.
LRendConstraints::LRendConstraints(LRenderer* renderer) : fRenderer(renderer) { LowUpdateGeoConstraintsFromQVPrefs(); }

LGeoConstraint LRendConstraints::LayerConstraintFromPref(unsigned int value)
{
    if (value == 1)
        return LGeoConstraint{0, 1, 1};
    if (value == 2)
        return LGeoConstraint{0, 2, 2};
    return LGeoConstraint{0, 0, 0};
}

LGeoConstraint LRendConstraints::SlateConstraintFromPref(unsigned int value)
{
    if (value == 1)
        return LGeoConstraint{1, 1, 1};
    if (value == 2)
        return LGeoConstraint{1, 2, 2};
    return LGeoConstraint{0, 0, 0};
}

bool LRendConstraints::LowUpdateGeoConstraintsFromQVPrefs()
{
    LWidgetServices const& services = LWidgetServices::Get();
    LGeoConstraint const layer = LayerConstraintFromPref(services.GetPrefLayerConstraint());
    LGeoConstraint const slate = SlateConstraintFromPref(services.GetPrefSlateConstraint());
    // Compared before the fields are overwritten, and against the current values, which a setter
    // may have changed since the last read.
    bool const changed = layer != fLayerConstraint || slate != fSlateConstraint;
    fLayerConstraint = layer;
    fSlateConstraint = slate;
    return changed;
}

bool LRendConstraints::UpdateGeoConstraintsFromQVPrefs()
{
    bool const changed = LowUpdateGeoConstraintsFromQVPrefs();
    if (changed)
        Broadcast(kLRendConstraintsChanged, 0.0);
    if (fRenderer != nullptr)
        fRenderer->SetShouldRefresh();
    return changed;
}

// Not written back to the preferences: the next preference read replaces it.
bool LRendConstraints::SetLayerGeoConstraint(LGeoConstraint constraint)
{
    if (constraint == fLayerConstraint)
        return false;
    fLayerConstraint = constraint;
    Broadcast(kLRendConstraintsChanged, 0.0);
    return true;
}

bool LRendConstraints::SetSlateGeoConstraint(LGeoConstraint constraint)
{
    if (constraint == fSlateConstraint)
        return false;
    fSlateConstraint = constraint;
    Broadcast(kLRendConstraintsChanged, 0.0);
    return true;
}

bool LRendConstraints::SetMasterModeLocked(unsigned int mode)
{
    bool lock = mode == 1;
    // A toggle locks only from off. From exclusive, mode 2 gives lock = false, so it ends the
    // exclusive mode, whereas mode 1 is refused below.
    if (mode > 1)
        lock = fMasterMode == kLMasterModeOff;
    if (lock && fMasterMode == kLMasterModeExclusive)
        return false;
    int const next = lock ? kLMasterModeLocked : kLMasterModeOff;
    if (next == fMasterMode)
        return false;
    // Saved before the reset, since they choose the end message and supply its slate ID.
    int const previous = fMasterMode;
    int const exclusiveID = fExclusiveSlateID;
    fMasterMode = next;
    fExclusiveSlateID = 0;
    if (lock)
        Broadcast(kLRendMasterLockBegan, 0.0);
    else if (previous == kLMasterModeExclusive)
        Broadcast(kLRendMasterExclusiveEnded, exclusiveID);
    else
        Broadcast(kLRendMasterLockEnded, 0.0);
    if (fRenderer != nullptr)
        fRenderer->SetDocumentNeedsUpdateMenuBar();
    return true;
}

bool LRendConstraints::SetMasterModeExclusive(LSlate* slate)
{
    // ID 0 is refused because fExclusiveSlateID uses 0 for no slate.
    if (slate == nullptr || fMasterMode != kLMasterModeOff || slate->GetUserID() == 0 ||
        (slate->GetOptions() & kLSlateOptionCanBeExclusive) == 0)
        return false;
    fMasterMode = kLMasterModeExclusive;
    fExclusiveSlateID = slate->GetUserID();
    Broadcast(kLRendMasterExclusiveBegan, fExclusiveSlateID);
    if (fRenderer != nullptr)
        fRenderer->SetDocumentNeedsUpdateMenuBar();
    return true;
}

bool LRendConstraints::IsMasterModeExclusive(LSlate const* slate) const
{
    // Matches by user ID, so no slate pointer is kept that could outlive its slate.
    return slate != nullptr && fMasterMode == kLMasterModeExclusive && fExclusiveSlateID != 0 &&
           slate->GetUserID() == fExclusiveSlateID;
}

void LRendConstraints::Broadcast(unsigned int code, double value)
{
    if (fRenderer != nullptr)
        fRenderer->NotifyAllPanels(LMessage(code, value), true);
}

#pragma once

// LRendConstraints: the renderer's record of what the user may do to the
// slates layer and its slates: the geometry constraints of each (from the
// preferences "Gui.LayerConstraint" and "Gui.SlateConstraint") and the
// master mode, off, locked (no navigation and no slate gestures) or
// exclusive (one slate shown alone across the view). Every change is
// broadcast to the panels of the renderer.

#include "widgets/geometry/LGeoPlace.h"
#include "widgets/panels/LMessage.h"

class LRenderer;
class LSlate;

// Renderer messages of the constraints ('RMEB' and 'RMEE' carry the
// slate's user ID).
constexpr unsigned int kLRendConstraintsChanged = LFourCC("RCHC");
constexpr unsigned int kLRendMasterLockBegan = LFourCC("RMLB");
constexpr unsigned int kLRendMasterLockEnded = LFourCC("RMLE");
constexpr unsigned int kLRendMasterExclusiveBegan = LFourCC("RMEB");
constexpr unsigned int kLRendMasterExclusiveEnded = LFourCC("RMEE");

constexpr int kLMasterModeOff = 0;
constexpr int kLMasterModeLocked = 1;
constexpr int kLMasterModeExclusive = 2;

// The slate option that lets a slate become the exclusive one.
constexpr unsigned int kLSlateOptionCanBeExclusive = 0x40000;

class LRendConstraints
{
public:
    // Mode off, no exclusive slate, the constraints from the preferences.
    explicit LRendConstraints(LRenderer* renderer);
    LRendConstraints(LRendConstraints const&) = delete;
    LRendConstraints& operator=(LRendConstraints const&) = delete;

    // Reads both preferences: 1 steps, 2 fixed, any other value free. True
    // when either constraint changed.
    bool LowUpdateGeoConstraintsFromQVPrefs();
    // The same, then 'RCHC' when something changed, and a refresh always.
    bool UpdateGeoConstraintsFromQVPrefs();
    // False when unchanged; otherwise 'RCHC'.
    bool SetLayerGeoConstraint(LGeoConstraint constraint);
    bool SetSlateGeoConstraint(LGeoConstraint constraint);

    // 0 unlocks, 1 locks, more toggles. Locking is refused while exclusive;
    // leaving the exclusive mode sends 'RMEE' with the slate's ID.
    bool SetMasterModeLocked(unsigned int mode);
    // Only from mode off, for a slate with a user ID and the exclusive
    // option; 'RMEB' with the ID.
    bool SetMasterModeExclusive(LSlate* slate);
    bool IsMasterModeExclusive(LSlate const* slate) const;

    int GetMasterMode() const { return fMasterMode; }
    bool IsMasterModeOn() const { return fMasterMode != kLMasterModeOff; }
    int GetExclusiveSlateID() const { return fExclusiveSlateID; }
    LGeoConstraint GetLayerConstraint() const { return fLayerConstraint; }
    LGeoConstraint GetSlateConstraint() const { return fSlateConstraint; }

    // The constraint of a preference value.
    static LGeoConstraint LayerConstraintFromPref(unsigned int value);
    static LGeoConstraint SlateConstraintFromPref(unsigned int value);

private:
    void Broadcast(unsigned int code, double value);

    LRenderer* fRenderer;
    int fMasterMode = kLMasterModeOff;
    int fExclusiveSlateID = 0;
    LGeoConstraint fLayerConstraint{0, 0, 0};
    LGeoConstraint fSlateConstraint{0, 0, 0};
};

// The parameter rows that end in the presets of a sequence.

#include "engine/objects/QVObjectSequence.h"
#include "engine/params/internal/QVParamValue.h"

// The index picks the preset to clear, save or recall, and only the duration uses x. False tells
// SetPlayable that the ID is no preset row.
bool QVParamSetPreset(QVObjectSequence* sequence, unsigned int id, unsigned int index, double x)
{
    switch (id) {
    case kQVPrmID_PresetClear:
        sequence->DoUserPresetClear(index);
        return true;
    case kQVPrmID_PresetSave:
        sequence->DoUserPresetSave(index);
        return true;
    case kQVPrmID_PresetCall:
        sequence->DoUserPresetRecall(index, nullptr);
        return true;
    case kQVPrmID_PresetDur:
        sequence->SetUserPresetDur(x);
        return true;
    default:
        return false;
    }
}

bool QVParamGetPreset(QVObjectSequence const* sequence, unsigned int id, double* x)
{
    // The other preset rows only act and have nothing to read; x is then left untouched.
    if (id != kQVPrmID_PresetDur)
        return false;
    *x = sequence->GetPresetsBlock().GetRecallDuration();
    return true;
}

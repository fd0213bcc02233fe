/*
 * Keeps the window length and window step of the Stretch-Test transform and moves them to and from
 * their dictionary record. Reading resets both fields, takes the keys found and then applies
 * Check; writing stores the fields as they stand, without checking them.
 */
#include "engine/tracks/QVTrackParamZxperStretch.h"

#include "foundation/values/AKValueTyped.h"
#include "engine/environment/QVLocale.h"
#include "engine/tracks/QVTrackZxperValues.h"

namespace {

char const* const kRecordKey = "ZxperStretch";
char const* const kKeyWindowDur = "WindowDur";
char const* const kKeyWindowStep = "WindowStep";

}  // namespace

char const* QVTrackParamZxperStretch::Name() { return QVLocaleGetString("Stretch-Test"); }

void QVTrackParamZxperStretch::SetupDefault() { *this = QVTrackParamZxperStretch(); }

void QVTrackParamZxperStretch::SetupFromDictionary(AKDictionary const& options)
{
    SetupDefault();
    AKDictionary const& record = QVZxperGetRecordDictionary(options, kRecordKey);
    // With no record the defaults stay, and the two reads and Check are skipped.
    if (record.IsEmpty())
        return;
    QVZxperReadReal(record, kKeyWindowDur, &windowDur);
    QVZxperReadReal(record, kKeyWindowStep, &windowStep);
    Check();
}

void QVTrackParamZxperStretch::WriteToDictionary(AKDictionary* options) const
{
    AKDictionary record;
    record.SetValue(kKeyWindowDur, AKValueSetasFloat64(windowDur));
    record.SetValue(kKeyWindowStep, AKValueSetasFloat64(windowStep));
    options->SetValue(kRecordKey, AKValueSetasAKDictionary(record));
}

void QVTrackParamZxperStretch::Check()
{
    // A fresh object supplies the fallback values, so they follow the initialisers in the struct.
    // The two fields are limited independently: Check does not keep the step below the window
    // length.
    QVTrackParamZxperStretch const defaults;
    windowDur = QVZxperClampAbs(windowDur, kQVZxperStretchMin, kQVZxperStretchMax, defaults.windowDur);
    windowStep = QVZxperClampAbs(windowStep, kQVZxperStretchMin, kQVZxperStretchMax, defaults.windowStep);
}

/*
 * Implements one MIDI mapping: editing, learning, matching against messages, reading and writing.
 * The mapping setters share a pattern: take the patcher's lock, bring the value into range, return
 * false when nothing differs, else store it and report through Changed. Reading takes two steps:
 * the static readers fill a QVMidiPatchRecord with unlimited values, and LowSetupFromRecord then
 * applies the limits. A loose patch has a null mPatcher, so it takes no lock and reports to
 * nobody.
 */
#include "control/midi/QVMidiParamPatch.h"

#include "foundation/values/AKDictionary.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/values/AKValueTyped.h"
#include "control/midi/QVMidiPatcher.h"
#include "engine/objects/QVObjectPoolable.h"
#include "engine/params/QVParams.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

char const* const kKey_ID = "ID";
char const* const kKey_MidiType = "MidiType";
char const* const kKey_MidiChannel = "MidiChannel";
char const* const kKey_MidiNumber = "MidiNumber";
char const* const kKey_MidiNumMore = "MidiNumMore";
char const* const kKey_Behavior = "Behavior";
char const* const kKey_ValueBeg = "ValueBeg";
char const* const kKey_ValueEnd = "ValueEnd";

// The lock of the patcher a patch belongs to; none for a loose patch.
class PatchLock
{
public:
    // The mutex is recursive because QVMidiPatcher holds it in ClearAllParams and
    // PastePatcherFromPasteboard while it calls Clear and CopyFrom, which lock it again.
    explicit PatchLock(QVMidiPatcher const* patcher)
    {
        if (patcher != nullptr)
            mLock = std::unique_lock<std::recursive_mutex>(patcher->GetLock());
    }

private:
    std::unique_lock<std::recursive_mutex> mLock;
};

double DefaultBegin(QVMidiParamTemplate const* tmpl) { return tmpl != nullptr ? tmpl->mDefaultValueBegin : 0.0; }
double DefaultEnd(QVMidiParamTemplate const* tmpl) { return tmpl != nullptr ? tmpl->mDefaultValueEnd : 0.0; }

// Into the template's range; NaN, which no range holds, becomes the minimum.
double LimitValue(QVMidiParamTemplate const* tmpl, double value)
{
    // The bounds are sorted because std::clamp needs low <= high and a template may give its range
    // backwards. Without a template both are 0, so every value becomes 0.
    double const low = tmpl != nullptr ? std::min(tmpl->mMinimum, tmpl->mMaximum) : 0.0;
    double const high = tmpl != nullptr ? std::max(tmpl->mMinimum, tmpl->mMaximum) : 0.0;
    // A stored NaN would not even equal itself, so later comparisons in the setters and IsEqual
    // would report a difference each time.
    if (std::isnan(value))
        return low;
    return std::clamp(value, low, high);
}

uint32_t LimitNumMore(QVMidiParamTemplate const* tmpl, uint32_t more)
{
    if (tmpl == nullptr || tmpl->mExtraNumbers == 0)
        return 0;
    // With mExtraNumbers 10 the largest result is 9: the first number plus nine more, ten in all.
    return std::min(more, tmpl->mExtraNumbers - 1);
}

}  // namespace

// The numbers must equal QVMidiMessageType, as ItMatchMidiMessage compares the stored type
// directly with a decoded message's type.
AKValueEnums const kEnums_MidiType[] = {
    {0, "None"},       {1, "Note"},       {2, "AfterTouch"}, {3, "Controller"},
    {4, "ProgChange"}, {5, "ChannPress"}, {6, "PitchBend"},  {0, ""},
};

QVMidiParamPatch const kQVNullMidiParamPatch;

QVMidiParamPatch::QVMidiParamPatch() : QVMidiParamPatch(&kQVMidiParamTemplate_None, false) {}

// Parameter ID and start values are copied from the template once, so a template filled later does
// not reach patches that already exist. mPatcher stays null until the patcher sets it.
QVMidiParamPatch::QVMidiParamPatch(QVMidiParamTemplate const* tmpl, bool enabled)
    : mTemplate(tmpl), mParamID(tmpl != nullptr ? tmpl->mParamID : 0), mEnabled(enabled), mValueBeg(DefaultBegin(tmpl)),
      mValueEnd(DefaultEnd(tmpl))
{}

// countChanged makes the patcher's cached count stale. It is needed where mMatchType may change,
// since the type alone decides IsMapped.
void QVMidiParamPatch::Changed(bool countChanged)
{
    if (mPatcher != nullptr)
        mPatcher->SetPatcherModified(countChanged);
}

bool QVMidiParamPatch::SetMatchMidiType(uint32_t type)
{
    PatchLock lock(mPatcher);
    // Type 0 unmaps the patch but leaves channel, number and values in place, so setting the type
    // again brings the old mapping back.
    type = std::min(type, kQVMidiMatchTypeMax);
    if (type == mMatchType)
        return false;
    mMatchType = type;
    Changed(true);
    return true;
}

bool QVMidiParamPatch::SetMatchMidiChannel(uint32_t channel)
{
    PatchLock lock(mPatcher);
    channel = std::min(channel, kQVMidiMatchChannelMax);
    if (channel == mMatchChannel)
        return false;
    mMatchChannel = channel;
    Changed(false);
    return true;
}

bool QVMidiParamPatch::SetMatchMidiNumber(uint32_t number)
{
    PatchLock lock(mPatcher);
    number = std::min(number, kQVMidiMatchNumberMax);
    if (number == mMatchNumber)
        return false;
    mMatchNumber = number;
    Changed(false);
    return true;
}

bool QVMidiParamPatch::SetMatchMidiNumMore(uint32_t more)
{
    PatchLock lock(mPatcher);
    if (mTemplate == nullptr || mTemplate->mExtraNumbers == 0)
        return false;
    more = LimitNumMore(mTemplate, more);
    if (more == mMatchNumMore)
        return false;
    mMatchNumMore = more;
    Changed(false);
    return true;
}

bool QVMidiParamPatch::SetDestBehavior(uint32_t behavior)
{
    PatchLock lock(mPatcher);
    behavior = std::min(behavior, kQVMidiBehaviorMax);
    if (behavior == mBehavior)
        return false;
    mBehavior = behavior;
    Changed(false);
    return true;
}

// Begin and end are limited separately and are not put in order, so a begin above the end is kept
// and gives a reversed range.
bool QVMidiParamPatch::SetDestValueBeg(double value)
{
    PatchLock lock(mPatcher);
    value = LimitValue(mTemplate, value);
    if (value == mValueBeg)
        return false;
    mValueBeg = value;
    Changed(false);
    return true;
}

bool QVMidiParamPatch::SetDestValueEnd(double value)
{
    PatchLock lock(mPatcher);
    value = LimitValue(mTemplate, value);
    if (value == mValueEnd)
        return false;
    mValueEnd = value;
    Changed(false);
    return true;
}

bool QVMidiParamPatch::SetModeLearn(bool on)
{
    PatchLock lock(mPatcher);
    if (on == mModeLearn)
        return false;
    mModeLearn = on;
    return true;
}

// Resets the mapping without locking or reporting; Clear does both around it. Template, parameter
// ID, enabled flag and patcher stay.
void QVMidiParamPatch::LowClear()
{
    mMatchType = 0;
    mMatchChannel = 0;
    mMatchNumber = 0;
    mMatchNumMore = 0;
    mBehavior = 0;
    mValueBeg = DefaultBegin(mTemplate);
    mValueEnd = DefaultEnd(mTemplate);
}

bool QVMidiParamPatch::Clear()
{
    PatchLock lock(mPatcher);
    mModeLearn = false;
    // A fresh patch of the same template is the reference for the cleared state, so clearing an
    // untouched patch returns false. LowClear must set the same values as the constructor, or each
    // further Clear would report a change.
    QVMidiParamPatch const fresh(mTemplate, mEnabled);
    if (IsEqual(fresh))
        return false;
    LowClear();
    Changed(true);
    return true;
}

bool QVMidiParamPatch::CopyFrom(QVMidiParamPatch const& other)
{
    if (&other == this) {
        SetModeLearn(false);
        return false;
    }
    // The source is copied under its own patcher's lock, which is released before this patch's
    // lock is taken. CopyFrom itself therefore never holds two patchers' locks, so opposite copies
    // cannot block each other here.
    QVMidiParamPatch const source = [&other] {
        PatchLock otherLock(other.mPatcher);
        return other;
    }();
    PatchLock lock(mPatcher);
    mModeLearn = false;
    if (IsEqual(source))
        return false;
    mMatchType = source.mMatchType;
    mMatchChannel = source.mMatchChannel;
    mMatchNumber = source.mMatchNumber;
    mMatchNumMore = source.mMatchNumMore;
    mBehavior = source.mBehavior;
    mValueBeg = source.mValueBeg;
    mValueEnd = source.mValueEnd;
    Changed(true);
    return true;
}

bool QVMidiParamPatch::IsEqual(QVMidiParamPatch const& other) const
{
    return mMatchType == other.mMatchType && mMatchChannel == other.mMatchChannel &&
           mMatchNumber == other.mMatchNumber && mMatchNumMore == other.mMatchNumMore && mBehavior == other.mBehavior &&
           mValueBeg == other.mValueBeg && mValueEnd == other.mValueEnd;
}

bool QVMidiParamPatch::SetupFromLearnedMidiMessage(QVMidiMessage const& message, bool anyChannel)
{
    PatchLock lock(mPatcher);
    uint32_t const type = std::min<uint32_t>(message.mType, kQVMidiMatchTypeMax);
    // A message channel of 0 to 15 is stored one higher: 0 becomes 1 and 15 becomes 16, which
    // leaves 0 free for any channel.
    uint32_t const channel = anyChannel ? 0 : std::min<uint32_t>(message.mChannel + 1u, kQVMidiMatchChannelMax);
    uint32_t const number = std::min<uint32_t>(message.mNumber, kQVMidiMatchNumberMax);
    // mMatchNumMore takes part in the test because learning also drops the extra numbers: a patch
    // that covered ten numbers from this same note still changes.
    if (type == mMatchType && channel == mMatchChannel && number == mMatchNumber && mMatchNumMore == 0)
        return false;
    mMatchType = type;
    mMatchChannel = channel;
    mMatchNumber = number;
    mMatchNumMore = 0;
    Changed(true);
    return true;
}

bool QVMidiParamPatch::ItMatchMidiMessage(QVMidiMessage const& message) const
{
    // An unmapped patch must be refused first, or it could match a message that decoded as None.
    if (mMatchType == kQVMidiMessageType_None || mMatchType != message.mType)
        return false;
    if (mMatchChannel != 0 && mMatchChannel != uint32_t(message.mChannel) + 1u)
        return false;
    // Number 20 with 9 more matches 20 to 29. The sum is made in 64 bits so that it cannot wrap.
    return message.mNumber >= mMatchNumber && message.mNumber <= uint64_t(mMatchNumber) + mMatchNumMore;
}

// --- Persistence ---

void QVMidiParamPatch::LowSetupFromRecord(QVMidiPatchRecord const& record)
{
    // The fields are set directly, without lock or Changed: SetupAndPushReadedParam holds the lock
    // and resets the count. The record's parameter ID is not taken, since the patch has its
    // template's.
    mEnabled = true;
    mModeLearn = false;
    mMatchType = std::min(record.mMatchType, kQVMidiMatchTypeMax);
    mMatchChannel = std::min(record.mMatchChannel, kQVMidiMatchChannelMax);
    mMatchNumber = std::min(record.mMatchNumber, kQVMidiMatchNumberMax);
    mMatchNumMore = LimitNumMore(mTemplate, record.mMatchNumMore);
    mBehavior = std::min(record.mBehavior, kQVMidiBehaviorMax);
    mValueBeg = LimitValue(mTemplate, record.mValueBeg);
    mValueEnd = LimitValue(mTemplate, record.mValueEnd);
}

int QVMidiParamPatch::ReadFromFile(AKFile const& file, QVMidiPatchRecord* record)
{
    // A local record is filled first, so a failure half way leaves the caller's record as it was.
    // The field order, six 32-bit numbers and then two 64-bit values, must stay the same as in
    // WriteToFile.
    QVMidiPatchRecord read;
    int status = AKFileReadUInt32(file, &read.mParamID);
    if (status == 0)
        status = AKFileReadUInt32(file, &read.mMatchType);
    if (status == 0)
        status = AKFileReadUInt32(file, &read.mMatchChannel);
    if (status == 0)
        status = AKFileReadUInt32(file, &read.mMatchNumber);
    if (status == 0)
        status = AKFileReadUInt32(file, &read.mMatchNumMore);
    if (status == 0)
        status = AKFileReadUInt32(file, &read.mBehavior);
    if (status == 0)
        status = AKFileReadFloat64(file, &read.mValueBeg);
    if (status == 0)
        status = AKFileReadFloat64(file, &read.mValueEnd);
    if (status == 0 && record != nullptr)
        *record = read;
    return status;
}

int QVMidiParamPatch::WriteToFile(AKFile& file) const
{
    int status = AKFileWriteUInt32(file, mParamID);
    if (status == 0)
        status = AKFileWriteUInt32(file, mMatchType);
    if (status == 0)
        status = AKFileWriteUInt32(file, mMatchChannel);
    if (status == 0)
        status = AKFileWriteUInt32(file, mMatchNumber);
    if (status == 0)
        status = AKFileWriteUInt32(file, mMatchNumMore);
    if (status == 0)
        status = AKFileWriteUInt32(file, mBehavior);
    if (status == 0)
        status = AKFileWriteFloat64(file, mValueBeg);
    if (status == 0)
        status = AKFileWriteFloat64(file, mValueEnd);
    return status;
}

bool QVMidiParamPatch::ReadFromValue(AKValue const& value, QVMidiPatchRecord* record)
{
    AKDictionary dictionary;
    if (!AKValueGetasAKDictionary(value, &dictionary) || dictionary.IsEmpty())
        return false;
    QVMidiPatchRecord read;
    AKString name;
    // A missing or empty name leaves the ID 0, which SetupAndPushReadedParam refuses with a
    // warning.
    if (AKValueGetasAKString(dictionary.GetValue(kKey_ID), &name) && !name.IsEmpty())
        read.mParamID = QVParams::GetByXmlName(name, kQVPrmGroupAll);
    // No result is checked, so one bad key does not cost the rest of the patch. A missing ValueBeg
    // stays 0 and is later limited to the template's range, not replaced by the template's
    // default.
    AKValueGetasEnum(dictionary.GetValue(kKey_MidiType), &read.mMatchType, kEnums_MidiType);
    AKValueGetasUInt(dictionary.GetValue(kKey_MidiChannel), &read.mMatchChannel, false);
    AKValueGetasUInt(dictionary.GetValue(kKey_MidiNumber), &read.mMatchNumber, false);
    AKValueGetasUInt(dictionary.GetValue(kKey_MidiNumMore), &read.mMatchNumMore, false);
    AKValueGetasEnum(dictionary.GetValue(kKey_Behavior), &read.mBehavior, kEnums_Behavior);
    AKValueGetasFloat64(dictionary.GetValue(kKey_ValueBeg), &read.mValueBeg, false);
    AKValueGetasFloat64(dictionary.GetValue(kKey_ValueEnd), &read.mValueEnd, false);
    if (record != nullptr)
        *record = read;
    return true;
}

AKDictionary QVMidiParamPatch::WriteToValue() const
{
    AKDictionary dictionary;
    dictionary.SetValue(kKey_ID, AKValueSetasAKString(QVParams::GetByID(mParamID).GetXmlName()));
    dictionary.SetValue(kKey_MidiType, AKValueSetasEnum(mMatchType, kEnums_MidiType));
    dictionary.SetValue(kKey_MidiChannel, AKValueSetasUInt(mMatchChannel));
    dictionary.SetValue(kKey_MidiNumber, AKValueSetasUInt(mMatchNumber));
    dictionary.SetValue(kKey_MidiNumMore, AKValueSetasUInt(mMatchNumMore));
    dictionary.SetValue(kKey_Behavior, AKValueSetasEnum(mBehavior, kEnums_Behavior));
    dictionary.SetValue(kKey_ValueBeg, AKValueSetasFloat64(mValueBeg));
    dictionary.SetValue(kKey_ValueEnd, AKValueSetasFloat64(mValueEnd));
    return dictionary;
}

#include "control/osc/QVOscArgIter.h"

#include "foundation/files/AKFileSystemText.h"
#include "foundation/text/AKStringEncoding.h"
#include "foundation/text/AKUniString.h"

#include <cmath>

namespace {

constexpr int kStatusTooFew = -1988;
constexpr int kStatusBadType = -1989;

using Argument = osc::ReceivedMessageArgument;

// Conversions of one argument; false (nothing written) when its type does
// not fit.

bool AsInteger(Argument const& argument, int32_t* value)
{
    if (argument.IsInt32())
        *value = argument.AsInt32Unchecked();
    else if (argument.IsInt64())
        *value = int32_t(uint32_t(uint64_t(argument.AsInt64Unchecked())));
    else if (argument.IsBool())
        *value = argument.AsBoolUnchecked() ? 1 : 0;
    else
        return false;
    return true;
}

// An ID; texts are read by the iterator itself.
bool AsReferenceID(Argument const& argument, QVTPRef* reference)
{
    int32_t id = 0;
    if (!AsInteger(argument, &id))
        return false;
    *reference = QVTPRef{id, AKString(), AKString()};
    return true;
}

bool AsBoolean(Argument const& argument, bool* value)
{
    int64_t number = -1;
    if (argument.IsBool())
        number = argument.AsBoolUnchecked() ? 1 : 0;
    else if (argument.IsInt32())
        number = argument.AsInt32Unchecked();
    else if (argument.IsInt64())
        number = argument.AsInt64Unchecked();
    if (number != 0 && number != 1)
        return false;
    *value = number == 1;
    return true;
}

// The integers and the booleans as reals.
bool AsWholeReal(Argument const& argument, double* value)
{
    if (argument.IsInt64())
        *value = double(argument.AsInt64Unchecked());
    else if (argument.IsInt32())
        *value = argument.AsInt32Unchecked();
    else if (argument.IsBool())
        *value = argument.AsBoolUnchecked() ? 1.0 : 0.0;
    else
        return false;
    return true;
}

// A double or float that is no finite number (NaN, an infinity) is no real
// that any key takes.
bool AsReal(Argument const& argument, double* value)
{
    double real = 0.0;
    if (argument.IsDouble())
        real = argument.AsDoubleUnchecked();
    else if (argument.IsFloat())
        real = argument.AsFloatUnchecked();
    else
        return AsWholeReal(argument, value);
    if (!std::isfinite(real))
        return false;
    *value = real;
    return true;
}

// The engine text of a client's text. UTF-8 converts as all text entering
// the engine does (false when it is not UTF-8: the conversion then gives
// nothing); other bytes are shown as the display shows a name holding them,
// with "?" for each byte that is no character.
bool EngineTextOfArgument(char const* utf8, AKString* text)
{
    AKString const bytes(utf8);
    *text = AKStringCopyWithEncoding(bytes, kAKStringEncodingUTF8, kAKStringEncodingMacRoman);
    if (bytes.IsEmpty() || !text->IsEmpty())
        return true;
    *text = AKAsciiStringFromUniString(AKDisplayUniCharsOfEngineText(AKEnginePathTextFromSystemText(utf8)));
    return false;
}

}  // namespace

QVOscArgIter::QVOscArgIter(osc::ReceivedMessage const& message)
    : mCurrent(message.ArgumentsBegin()), mEnd(message.ArgumentsEnd())
{
    LowTakeText();
}

void QVOscArgIter::Next()
{
    if (!AtEnd())
        ++mCurrent;
    mKeyCached = false;
    LowTakeText();
}

void QVOscArgIter::LowTakeText()
{
    mText = AKString();
    mTextIsUTF8 = false;
    if (IsText())
        mTextIsUTF8 = EngineTextOfArgument(mCurrent->AsStringUnchecked(), &mText);
}

AKKeyC15 const& QVOscArgIter::CurrentKey()
{
    if (!mKeyCached) {
        mKey.Set(IsText() && mTextIsUTF8 ? mText.c_str() : nullptr);
        mKeyCached = true;
    }
    return mKey;
}

bool QVOscArgIter::IsKey(AKKeyC15 const& key) { return IsText() && mTextIsUTF8 && CurrentKey() == key; }

char const* QVOscArgIter::TextForLog() const { return IsText() ? mText.c_str() : "not_string"; }

template <class Value>
int QVOscArgIter::Read(bool (*convert)(osc::ReceivedMessageArgument const&, Value*), Value* value)
{
    if (AtEnd())
        return kStatusTooFew;
    if (!convert(*mCurrent, value))
        return kStatusBadType;
    Next();
    return 0;
}

int QVOscArgIter::ReadReference(QVTPRef* reference)
{
    if (!IsText())
        return Read(AsReferenceID, reference);
    if (!mTextIsUTF8)
        return kStatusBadType;
    // The same name with every character kept, as names made from a file's
    // name hold them.
    *reference = QVTPRef{0, mText, AKEnginePathTextFromSystemText(mCurrent->AsStringUnchecked())};
    Next();
    return 0;
}

int QVOscArgIter::ReadBoolean(bool* value) { return Read(AsBoolean, value); }

int QVOscArgIter::ReadInteger(int32_t* value) { return Read(AsInteger, value); }

int QVOscArgIter::ReadReal(double* value) { return Read(AsReal, value); }

int QVOscArgIter::ReadText(AKString* value)
{
    if (AtEnd())
        return kStatusTooFew;
    if (!IsText() || !mTextIsUTF8)
        return kStatusBadType;
    *value = mText;
    Next();
    return 0;
}

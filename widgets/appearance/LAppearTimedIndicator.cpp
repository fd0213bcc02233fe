/*
 * Reads and writes one time in seconds under a key chosen by the derived class, so blink and
 * hilite share this code.
 */
#include "widgets/appearance/LAppearTimedIndicator.h"

#include "foundation/values/AKDictionary.h"
#include "widgets/appearance/internal/LAppearenceValues.h"

using namespace LAppearenceValues;

// Only the pointer is kept, so the key text must outlive the record and its copies.
LAppearTimedIndicator::LAppearTimedIndicator(char const* key) : fKey(key)
{
    fBorderShape = kLAppearShapeFullyRounded;
    fNormalFillColor = AGColor::FromRGBA(255, 255, 255, 255);
}

void LAppearTimedIndicator::SetAsDictionary(AKDictionary const& dictionary)
{
    LAppearBase::SetAsDictionary(dictionary);
    ReadReal(dictionary, fKey, &fSeconds);
    fSeconds = ClampRange(fSeconds, 0.05, 60.0);
}

void LAppearTimedIndicator::GetAsDictionary(AKDictionary* dictionary) const
{
    LAppearBase::GetAsDictionary(dictionary);
    WriteReal(dictionary, fKey, fSeconds);
}

/*
 * Reads and writes the one time value that a blink or hilite indicator adds to the base record,
 * and gives both a round, white start. The constructors run before a dictionary is read, so a
 * style can still override shape and colour.
 */
#include "widgets/appearance/LAppearIndicators.h"

#include "foundation/values/AKDictionary.h"
#include "widgets/appearance/internal/LAppearenceValues.h"

using namespace LAppearenceValues;

LAppearSimpleBlink::LAppearSimpleBlink()
{
    fBorderShape = kLAppearShapeFullyRounded;
    fNormalFillColor = AGColor::FromRGBA(255, 255, 255, 255);
}

void LAppearSimpleBlink::SetAsDictionary(AKDictionary const& dictionary)
{
    LAppearBase::SetAsDictionary(dictionary);
    ReadReal(dictionary, kLAppearKey_BlinkPeriod, &fBlinkPeriod);
    // The limits are applied after the read: a style with 0.0 seconds gets 0.05, one with 100.0
    // gets 60.
    fBlinkPeriod = ClampRange(fBlinkPeriod, 0.05, 60.0);
}

void LAppearSimpleBlink::GetAsDictionary(AKDictionary* dictionary) const
{
    LAppearBase::GetAsDictionary(dictionary);
    WriteReal(dictionary, kLAppearKey_BlinkPeriod, fBlinkPeriod);
}

LAppearSimpleHilite::LAppearSimpleHilite()
{
    fBorderShape = kLAppearShapeFullyRounded;
    fNormalFillColor = AGColor::FromRGBA(255, 255, 255, 255);
}

void LAppearSimpleHilite::SetAsDictionary(AKDictionary const& dictionary)
{
    LAppearBase::SetAsDictionary(dictionary);
    ReadReal(dictionary, kLAppearKey_HiliteDuration, &fHiliteDuration);
    // This also covers a value kept from before, as the clamp runs whether or not the key was
    // found.
    fHiliteDuration = ClampRange(fHiliteDuration, 0.05, 60.0);
}

void LAppearSimpleHilite::GetAsDictionary(AKDictionary* dictionary) const
{
    LAppearBase::GetAsDictionary(dictionary);
    WriteReal(dictionary, kLAppearKey_HiliteDuration, fHiliteDuration);
}

/*
 * Transfers slider and sandwich scroller records to and from style dictionaries. Each record has
 * one field list, a template that hands key and field pairs to a walker; FieldReader fills the
 * fields and FieldWriter stores them. Limits are applied only after reading, so writing puts out
 * the fields as they stand.
 */
#include "widgets/appearance/LAppearSlider.h"

#include "foundation/values/AKDictionary.h"
#include "widgets/appearance/internal/LAppearenceValues.h"

using namespace LAppearenceValues;

namespace {

// Record is deduced as const when called from GetAsDictionary, so one list serves both directions.
// A pair added here is both read and written; a limit for it belongs in SetAsDictionary.
template <class Record, class Walk>
void SliderFields(Record& r, Walk const& walk)
{
    walk(kLAppearKey_RampThickness, r.fRampThickness);
    walk(kLAppearKey_KnobShape, r.fKnobShape);
    walk(kLAppearKey_KnobSize, r.fKnobSize);
    walk(kLAppearKey_KnobNormalColor, r.fKnobNormalColor);
    walk(kLAppearKey_KnobPushedColor, r.fKnobPushedColor);
    walk(kLAppearKey_KnobPictureName, r.fKnobPictureName);
}

template <class Record, class Walk>
void ScrollerFields(Record& r, Walk const& walk)
{
    walk(kLAppearKey_KnobMargin, r.fKnobMargin);
    walk(kLAppearKey_KnobThickness, r.fKnobThickness);
}

}  // namespace

void LAppearSlider::SetAsDictionary(AKDictionary const& dictionary)
{
    LAppearBase::SetAsDictionary(dictionary);
    SliderFields(*this, FieldReader{dictionary});
    // A thickness of 0.0 becomes 1 and 300.0 becomes 256.
    fRampThickness = ClampRange(fRampThickness, 1.0, 256.0);
    fKnobSize = ClampRange(fKnobSize, 2.0, 256.0);
}

void LAppearSlider::GetAsDictionary(AKDictionary* dictionary) const
{
    LAppearBase::GetAsDictionary(dictionary);
    SliderFields(*this, FieldWriter{dictionary});
}

double LAppearSlider::GetKnobRounding() const { return ShapeRounding(fKnobShape); }

LAppearSandwichScroller::LAppearSandwichScroller()
{
    fBorderShape = kLAppearShapeFullyRounded;
    fNormalFillColor = AGColor::FromRGBA(255, 255, 255, 220);
}

void LAppearSandwichScroller::SetAsDictionary(AKDictionary const& dictionary)
{
    LAppearBase::SetAsDictionary(dictionary);
    ScrollerFields(*this, FieldReader{dictionary});
    // The margin may be 0, but the knob keeps a thickness of at least 2.
    fKnobMargin = ClampRange(fKnobMargin, 0.0, 64.0);
    fKnobThickness = ClampRange(fKnobThickness, 2.0, 64.0);
}

void LAppearSandwichScroller::GetAsDictionary(AKDictionary* dictionary) const
{
    LAppearBase::GetAsDictionary(dictionary);
    ScrollerFields(*this, FieldWriter{dictionary});
}

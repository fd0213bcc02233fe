#include "widgets/appearance/LAppearSlider.h"

#include "foundation/values/AKDictionary.h"
#include "widgets/appearance/internal/LAppearenceValues.h"

using namespace LAppearenceValues;

void LAppearSlider::SetAsDictionary(AKDictionary const& dictionary)
{
    LAppearBase::SetAsDictionary(dictionary);
    ReadReal(dictionary, kLAppearKey_RampThickness, &fRampThickness);
    ReadUnsigned(dictionary, kLAppearKey_KnobShape, &fKnobShape);
    ReadReal(dictionary, kLAppearKey_KnobSize, &fKnobSize);
    ReadColor(dictionary, kLAppearKey_KnobNormalColor, &fKnobNormalColor);
    ReadColor(dictionary, kLAppearKey_KnobPushedColor, &fKnobPushedColor);
    ReadString(dictionary, kLAppearKey_KnobPictureName, &fKnobPictureName);
    fRampThickness = ClampRange(fRampThickness, 1.0, 256.0);
    fKnobSize = ClampRange(fKnobSize, 2.0, 256.0);
}

void LAppearSlider::GetAsDictionary(AKDictionary* dictionary) const
{
    LAppearBase::GetAsDictionary(dictionary);
    WriteReal(dictionary, kLAppearKey_RampThickness, fRampThickness);
    WriteInteger(dictionary, kLAppearKey_KnobShape, fKnobShape);
    WriteReal(dictionary, kLAppearKey_KnobSize, fKnobSize);
    WriteColor(dictionary, kLAppearKey_KnobNormalColor, fKnobNormalColor);
    WriteColor(dictionary, kLAppearKey_KnobPushedColor, fKnobPushedColor);
    WriteString(dictionary, kLAppearKey_KnobPictureName, fKnobPictureName);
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
    ReadReal(dictionary, kLAppearKey_KnobMargin, &fKnobMargin);
    ReadReal(dictionary, kLAppearKey_KnobThickness, &fKnobThickness);
    fKnobMargin = ClampRange(fKnobMargin, 0.0, 64.0);
    fKnobThickness = ClampRange(fKnobThickness, 2.0, 64.0);
}

void LAppearSandwichScroller::GetAsDictionary(AKDictionary* dictionary) const
{
    LAppearBase::GetAsDictionary(dictionary);
    WriteReal(dictionary, kLAppearKey_KnobMargin, fKnobMargin);
    WriteReal(dictionary, kLAppearKey_KnobThickness, fKnobThickness);
}

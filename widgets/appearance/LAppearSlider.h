#pragma once

// Records of sliders and of the sandwich scroller (the overlay scroller's
// knob between two margins).

#include "widgets/appearance/LAppearence.h"

class LAppearSlider : public LAppearBase
{
public:
    void SetAsDictionary(AKDictionary const& dictionary) override;
    void GetAsDictionary(AKDictionary* dictionary) const override;

    // The rounding factor of the knob shape, as for the border.
    double GetKnobRounding() const;

    double fRampThickness = 12.0;                                      // "RampThickness", 1 to 256
    uint32_t fKnobShape = kLAppearShapeSquare;                         // "KnobShape"
    double fKnobSize = 32.0;                                           // "KnobSize", 2 to 256
    AGColor fKnobNormalColor = AGColor::FromRGBA(160, 160, 160, 255);  // "KnobNormalColor"
    AGColor fKnobPushedColor = AGColor::FromRGBA(255, 255, 255, 255);  // "KnobPushedColor"
    AKString fKnobPictureName;                                         // "KnobPictureName"
};

class LAppearSandwichScroller : public LAppearBase
{
public:
    LAppearSandwichScroller();

    void SetAsDictionary(AKDictionary const& dictionary) override;
    void GetAsDictionary(AKDictionary* dictionary) const override;

    double fKnobMargin = 2.0;      // "KnobMargin", 0 to 64
    double fKnobThickness = 12.0;  // "KnobThickness", 2 to 64
};

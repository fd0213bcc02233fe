#pragma once

// Records of the blink and hilite indicators, and of the panels that add
// no keys of their own (scrollbars, rule bars, separators, drawers) but
// start from other colours.

#include "widgets/appearance/LAppearence.h"

class LAppearSimpleBlink : public LAppearBase
{
public:
    LAppearSimpleBlink();

    void SetAsDictionary(AKDictionary const& dictionary) override;
    void GetAsDictionary(AKDictionary* dictionary) const override;

    double fBlinkPeriod = 0.4;  // "BlinkPeriod", seconds, 0.05 to 60
};

class LAppearSimpleHilite : public LAppearBase
{
public:
    LAppearSimpleHilite();

    void SetAsDictionary(AKDictionary const& dictionary) override;
    void GetAsDictionary(AKDictionary* dictionary) const override;

    double fHiliteDuration = 0.4;  // "HiliteDuration", seconds, 0.05 to 60
};

class LAppearScrollbar : public LAppearBase
{};

class LAppearRulebar : public LAppearBase
{
public:
    LAppearRulebar() { fNormalBackColor = AGColor::FromRGBA(20, 20, 20, 255); }
};

class LAppearSeparator : public LAppearBase
{
public:
    LAppearSeparator() { fNormalStrokeColor = AGColor::FromRGBA(40, 40, 40, 255); }
};

class LAppearDrawer : public LAppearBase
{
public:
    LAppearDrawer()
    {
        fBorderColor = AGColor::FromRGBA(255, 255, 255, 40);
        fNormalBackColor = AGColor::FromRGBA(24, 24, 32, 255);
    }
};

#pragma once

// Records of the blink and hilite indicators, and of the panels that add
// no keys of their own (scrollbars, rule bars, separators, drawers) but
// start from other colours.

#include "widgets/appearance/LAppearence.h"

// The blink and hilite indicators: round and white, with one time in
// seconds under a key of their own (the blink's period, the hilite's
// duration).
class LAppearTimedIndicator : public LAppearBase
{
public:
    void SetAsDictionary(AKDictionary const& dictionary) override;
    void GetAsDictionary(AKDictionary* dictionary) const override;

    double fSeconds = 0.4;  // 0.05 to 60

protected:
    explicit LAppearTimedIndicator(char const* key);

private:
    char const* fKey;
};

class LAppearSimpleBlink : public LAppearTimedIndicator
{
public:
    LAppearSimpleBlink() : LAppearTimedIndicator(kLAppearKey_BlinkPeriod) {}
};

class LAppearSimpleHilite : public LAppearTimedIndicator
{
public:
    LAppearSimpleHilite() : LAppearTimedIndicator(kLAppearKey_HiliteDuration) {}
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

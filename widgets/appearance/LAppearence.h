#pragma once

// Appearance records: the whole look of one widget (border, inset, line
// width, colours and, by widget kind, font, pictures, knob geometry, blink
// period or hilite duration). Every widget owns one record of its kind by
// value and draws only from it. A record is filled from a style dictionary
// (one resolved style of "Appearence.plist", see LAppearenceCenter) and can
// write itself back into one.
//
// Records are plain value holders: they know their keys, defaults and
// clamps. Value typing is strict: a key that is missing, holds another kind
// of value (an integer for a real key or the reverse), a negative number
// for an unsigned key or a colour text that does not parse leaves the field
// as it was, so a record keeps its defaults, or earlier values, for every
// key a dictionary does not set. Nothing fails.
//
// SetAsDictionary reads the base class's keys first, then the record's own,
// then applies the record's clamps. GetAsDictionary writes every field, base
// fields first, replacing existing entries; colours as "(rrr;ggg;bbb;aaa)".

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "widgets/appearance/LAppearenceKeys.h"

#include <cstdint>

class AKDictionary;
class AGFont;

// Border and knob shapes.
constexpr uint32_t kLAppearShapeSquare = 0;
constexpr uint32_t kLAppearShapeSlightlyRounded = 1;
constexpr uint32_t kLAppearShapeFullyRounded = 2;

class LAppearence
{
public:
    LAppearence() = default;
    LAppearence(LAppearence const&) = default;
    LAppearence& operator=(LAppearence const&) = default;
    virtual ~LAppearence() = default;

    virtual void SetAsDictionary(AKDictionary const& dictionary);
    virtual void GetAsDictionary(AKDictionary* dictionary) const;

    // "BaseStyle": the style whose keys fill in the ones this style leaves out.
    AKString fBaseStyle;
};

class LAppearBase : public LAppearence
{
public:
    void SetAsDictionary(AKDictionary const& dictionary) override;
    void GetAsDictionary(AKDictionary* dictionary) const override;

    // The factor given to rounded-rectangle paths for the border shape.
    double GetBorderRounding() const;

    uint32_t fBorderShape = kLAppearShapeSquare;  // "BorderShape"
    double fBorderSize = 1.0;                     // "BorderSize", 0 to 3
    AGColor fBorderColor = AGColor::FromRGBA(0, 0, 0, 0);
    double fContentInset = 2.0;  // "ContentInset", points, at least 0
    double fNormalSize = 1.0;    // "NormalSize", line width, 0 to 3
    AGColor fNormalBackColor = AGColor::FromRGBA(0, 0, 0, 255);
    AGColor fNormalFillColor = AGColor::FromRGBA(0, 0, 0, 255);
    AGColor fNormalStrokeColor = AGColor::FromRGBA(255, 255, 255, 255);
};

// The family that "DEFAULT" stands for in a style.
constexpr char const* kLAppearDefaultFontAlias = "DEFAULT";
constexpr char const* kLAppearDefaultFontName = "Futura";

class LAppearWithText : public LAppearBase
{
public:
    void SetAsDictionary(AKDictionary const& dictionary) override;
    void GetAsDictionary(AKDictionary* dictionary) const override;

    // The font the record names (the font layer maps the family name to an
    // installed one).
    AGFont GetFont() const;

    AKString fTextFontName = AKString("Lucida Grande");  // "TextFontName"
    double fTextFontSize = 12.0;                         // "TextFontSize", 1 to 256
};

#pragma once

// AGNativeFont: the platform font behind an AGFont. A reference-counted
// scalable face found through fontconfig and read with FreeType, at one size
// in points. Faces are shared by every native font made from the same file,
// whatever its size; metrics and glyph measures are read unhinted in the
// face's design units and scaled to the size, so they are exact fractions.
//
// The system asks for a few families by the names it was designed with; a
// small table maps those to families installed here ("Lucida Grande" is
// "DejaVu Sans"). All of this runs on the main thread only.

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "foundation/text/AKStringArray.h"

struct AGNativeFontRec;
typedef AGNativeFontRec* AGNativeFont;

// FreeType's face record, for the drawing code.
struct FT_FaceRec_;

class AGGlyphOutlineSink;

// Traits asked of a family.
typedef unsigned int AGNativeFontTraits;
constexpr AGNativeFontTraits kAGNativeFontTraitItalic = 1;
constexpr AGNativeFontTraits kAGNativeFontTraitBold = 2;

// The family installed here for a family name the system asks for: the
// alias when there is one, otherwise the name itself.
AKString AGNativeFontInstalledFamily(AKString const& requested);

// A new font (one reference, for the caller) of the installed family closest
// to the requested one with the traits, at the size; null when the name is
// empty or nothing scalable can be found. The match may be of another family:
// check it with AGNativeFontHasFamily.
AGNativeFont AGNativeFontCreate(AKString const& family, AGNativeFontTraits traits, double size);

// A new font of the same face at another size; null for a null font.
AGNativeFont AGNativeFontCreateCopyWithSize(AGNativeFont font, double size);

// Reference counting; both accept null. Retain returns its argument.
AGNativeFont AGNativeFontRetain(AGNativeFont font);
void AGNativeFontRelease(AGNativeFont font);

// Whether one of the face's family names is exactly this one (letter case
// counts).
bool AGNativeFontHasFamily(AGNativeFont font, AKString const& family);
// The face's first family name.
AKString AGNativeFontFamilyName(AGNativeFont font);
// The traits the face really has.
AGNativeFontTraits AGNativeFontGetTraits(AGNativeFont font);

// Metrics in points at the font's size: the ascent above the baseline and the
// descent below it (both positive) and the extra gap between lines.
double AGNativeFontGetSize(AGNativeFont font);
double AGNativeFontGetAscent(AGNativeFont font);
double AGNativeFontGetDescent(AGNativeFont font);
double AGNativeFontGetLeading(AGNativeFont font);

// The glyph of one Unicode code point; 0 (the missing glyph) when the face
// lacks it.
unsigned int AGNativeFontGetGlyph(AGNativeFont font, unsigned int codePoint);
// The font a character is drawn with: this one when its face has the glyph;
// otherwise the first installed font, in fontconfig's order for the face's
// family and traits, that has it, at the same size; this one again when none
// has it (its missing glyph is drawn). Control characters stay with this
// font. The fallback is kept with this font (not retained for the caller).
AGNativeFont AGNativeFontForCharacter(AGNativeFont font, unsigned int codePoint);
// The horizontal advance of a glyph in points.
double AGNativeFontGetAdvance(AGNativeFont font, unsigned int glyph);
// The ink rectangle of a glyph with its origin at (0, 0), y upwards; false,
// with an empty rectangle at the origin, for a glyph without ink. Advances
// and ink are read from the face once per glyph and kept with it.
bool AGNativeFontGetGlyphBounds(AGNativeFont font, unsigned int glyph, AGRect* bounds);
// The middle of the underline stroke (negative: below the baseline) and its
// thickness, in points.
double AGNativeFontGetUnderlinePosition(AGNativeFont font);
double AGNativeFontGetUnderlineThickness(AGNativeFont font);
// Adds the glyph's outline, its origin moved to `at`, to the sink: one
// closed sub-path per contour, quadratic or cubic curves as the face has
// them. False, adding nothing, for a glyph without an outline.
bool AGNativeFontAddGlyphOutline(AGNativeFont font, unsigned int glyph, AGPoint const& at, AGGlyphOutlineSink* sink);

// The FreeType face, owned by the font; its size is not set for this font.
FT_FaceRec_* AGNativeFontGetFace(AGNativeFont font);

// Every family name of the installed scalable fonts, unsorted, converted to
// engine text.
AKStringArray AGNativeFontCopyAvailableFamilyNames();

// Releases the system's font configuration; it is loaded again when next
// needed. Fonts already made keep working.
void AGNativeFontReleaseConfiguration();

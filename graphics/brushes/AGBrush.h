#pragma once

// AGBrush: how an area is filled. Nothing, a solid colour, a two-colour 8 x 8
// pattern, or a linear or radial gradient between two colours, optionally
// with custom stops. Every setter clamps or normalises what it is given, and
// so do the readers, so a brush never holds an out-of-range field.

#include "foundation/geometry/AGRect.h"
#include "graphics/brushes/AGOwnedCopy.h"
#include "graphics/brushes/ATBrushCustomGradient.h"

#include <cstdint>

class AKFile;
class AKValue;
struct AKValueEnums;

typedef unsigned int AGBrushStyle;
constexpr AGBrushStyle kAGBrushStyleNone = 0;
constexpr AGBrushStyle kAGBrushStyleSolid = 1;
constexpr AGBrushStyle kAGBrushStylePattern = 2;
constexpr AGBrushStyle kAGBrushStyleLinearGradient = 3;
constexpr AGBrushStyle kAGBrushStyleRadialGradient = 4;

typedef unsigned int AGBrushFillMode;
constexpr AGBrushFillMode kAGBrushFillModeEvenOdd = 0;
constexpr AGBrushFillMode kAGBrushFillModeNonZero = 1;

// Patterns are 1 to 53; indices beyond are brought to the nearest end.
constexpr unsigned int kAGBrushPatternCount = 53;

// Bytes of the file form.
constexpr unsigned int kAGBrushFileSize = 36;

// The words of the styles in the value form.
extern AKValueEnums const kEnums_AGBrush_Style[];

class AGBrush
{
public:
    AGBrush() = default;
    AGBrush(AGBrushStyle style, AGColor color, AGColor color2);
    AGBrush(AGBrush const& other) = default;
    AGBrush& operator=(AGBrush const& other) = default;
    ~AGBrush() = default;

    // Equal in every field, custom stops included.
    bool operator==(AGBrush const& other) const;
    bool operator!=(AGBrush const& other) const { return !(*this == other); }

    // --- Whole styles (each deletes the custom gradient unless it installs one) ---

    void SetStyleNone();
    void SetStyleSolid(AGColor color);
    void SetStylePattern(AGColor color, AGColor color2, unsigned int patternIndex);
    void SetStyleLinearGradient(AGColor color, AGColor color2, double blend, double angle);
    void SetStyleLinearGradient(AGColor color, AGColor color2, AGBrushCustomGradient const& custom, double angle);
    void SetStyleRadialGradient(AGColor color, AGColor color2, double blend, double centerX, double centerY);
    void SetStyleRadialGradient(AGColor color, AGColor color2, AGBrushCustomGradient const& custom, double centerX,
                                double centerY);

    // --- One field each ---

    // The style only (min(style, 4)); deletes the custom gradient.
    void SetStyle(AGBrushStyle style);
    // 0 even-odd; any other value non-zero winding.
    void SetFillMode(AGBrushFillMode mode) { fFillMode = mode != 0 ? 1 : 0; }
    void SetPatternIndex(unsigned int index);
    void SetColor(AGColor color) { fColor = color; }
    void SetColor2(AGColor color) { fColor2 = color; }
    // [0, 1]; a value that is not a number gives the default 0.5.
    void SetGradientBlend(double blend);
    // Normalised into [0, 2 pi).
    void SetGradientAngle(double angle);
    // Fractions of the gradient rectangle, [0, 1]; not a number gives 0.5.
    void SetGradientCenterX(double x);
    void SetGradientCenterY(double y);
    void ResetCustomGradient() { fCustomGradient.Reset(); }

    AGBrushStyle GetStyle() const { return fStyle; }
    AGBrushFillMode GetFillMode() const { return fFillMode; }
    unsigned int GetPatternIndex() const { return fPatternIndex; }
    AGColor GetColor() const { return fColor; }
    AGColor GetColor2() const { return fColor2; }
    float GetGradientBlend() const { return fBlend; }
    float GetGradientAngle() const { return fAngle; }
    float GetGradientCenterX() const { return fCenterX; }
    float GetGradientCenterY() const { return fCenterY; }
    // Null when the brush has no custom stops.
    AGBrushCustomGradient const* GetCustomGradient() const { return fCustomGradient.Get(); }

    // Whether filling with the brush paints anything.
    bool Appears() const;

    // Replaces fields by random values near the current ones; an amount of
    // 0.4 or more also draws a new style.
    void Randomize(double amount);

    // --- Value form: a dictionary with "Style" and the keys of that style ---

    // An empty value, or one without a "Style" word, changes nothing. Only
    // the keys of the style read are taken; `lenient` accepts numbers held
    // in other kinds. Never fails.
    void ReadFromValue(AKValue const& value, bool lenient);
    void WriteToValue(AKValue* value) const;

    // --- File form: 36 bytes ---

    // A failed read gives the status and leaves the null brush.
    int ReadFromFile(AKFile const& file);
    int WriteToFile(AKFile& file) const;

private:
    void InstallCustomGradient(AGBrushCustomGradient const& custom);

    uint16_t fStyle = kAGBrushStyleNone;
    uint16_t fFillMode = kAGBrushFillModeEvenOdd;
    uint16_t fPatternIndex = 1;
    AGColor fColor;
    AGColor fColor2;
    float fBlend = 0.5f;
    float fAngle = 0.0f;
    float fCenterX = 0.5f;
    float fCenterY = 0.5f;
    AGOwnedCopy<AGBrushCustomGradient> fCustomGradient;
};

// A default brush (style None), the fallback of failed reads.
AGBrush const& AGNullBrushShared();
#define kAGNullBrush (AGNullBrushShared())

// The 53 patterns of 8 x 8 pixels: byte k is pixel row k from the bottom,
// the most significant bit the leftmost pixel; a set bit is painted in the
// brush's colour, a clear one in colour 2.
extern unsigned char const kAGBrushPatterns[kAGBrushPatternCount][8];

// The 8 bytes of pattern `index` (1 to 53; indices beyond select the nearest end).
unsigned char const* AGBrushGetPattern(unsigned int index);

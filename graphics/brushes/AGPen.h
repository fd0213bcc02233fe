#pragma once

// AGPen: how an outline is stroked. A width that is used as given or follows
// the drawing transform, caps, joins, a flattened nib (ratio and angle) and
// the brush the stroke is painted with. It also carries arrow settings,
// which no drawing reads. Setters and readers clamp every field.

#include "graphics/brushes/AGBrush.h"

#include <cstdint>

typedef unsigned int AGPenSizeMode;
// The width is used as given.
constexpr AGPenSizeMode kAGPenSizeModeAbsolute = 0;
// The width is multiplied by the drawing transform's mean scale.
constexpr AGPenSizeMode kAGPenSizeModeRelative = 1;

typedef unsigned int AGPenLineCap;
constexpr AGPenLineCap kAGPenLineCapButt = 0;
constexpr AGPenLineCap kAGPenLineCapSquare = 1;
constexpr AGPenLineCap kAGPenLineCapRound = 2;

typedef unsigned int AGPenLineJoin;
constexpr AGPenLineJoin kAGPenLineJoinMiter = 0;
constexpr AGPenLineJoin kAGPenLineJoinBevel = 1;
constexpr AGPenLineJoin kAGPenLineJoinRound = 2;

// The widest stroke.
constexpr double kAGPenMaxSize = 96.0;

// Bytes of the file form: 36 of the pen's own, then the brush's 36.
constexpr unsigned int kAGPenFileSize = 72;

// The words of the size modes in the value form.
extern AKValueEnums const kEnums_AGPen_SizeMode[];

// Arrow settings carried with a pen: sizes within [0, 20], ratios within [0, 1].
struct AGPenCustomArrow {
    bool hasBegArrow = false;
    bool hasEndArrow = false;
    float begSize = 0.0f;
    float begRatio = 0.0f;
    float endSize = 0.0f;
    float endRatio = 0.0f;

    void SetBegArrow(double size, double ratio);
    void SetEndArrow(double size, double ratio);
    void SetNotBegArrow();
    void SetNotEndArrow();

    bool operator==(AGPenCustomArrow const& other) const;
    bool operator!=(AGPenCustomArrow const& other) const { return !(*this == other); }
};

class AGPen
{
public:
    AGPen() = default;
    AGPen(AGBrushStyle brushStyle, AGColor color, AGColor color2, double size, AGPenSizeMode sizeMode);
    AGPen(AGPen const& other) = default;
    AGPen& operator=(AGPen const& other) = default;
    ~AGPen() = default;

    bool operator==(AGPen const& other) const;
    bool operator!=(AGPen const& other) const { return !(*this == other); }

    // The brush's style becomes None.
    void SetStyleNone() { fBrush.SetStyleNone(); }
    void SetStyleSolid(AGColor color, double size);
    void SetStyleSolid(AGColor color, double size, AGPenSizeMode sizeMode);

    // 0 absolute; any other value relative.
    void SetSizeMode(AGPenSizeMode mode) { fSizeMode = mode != 0 ? 1 : 0; }
    void SetLineCap(AGPenLineCap cap);
    void SetLineJoin(AGPenLineJoin join);
    // [0, 96]; a value that is not a number gives the default 1.
    void SetSize(double size);
    // [0, 1]; not a number gives 1.
    void SetRatio(double ratio);
    // Normalised into [0, pi).
    void SetAngle(double angle);
    void SetBrush(AGBrush const& brush) { fBrush = brush; }
    void SetCustomArrow(AGPenCustomArrow const& arrow);
    void ResetCustomArrow() { fCustomArrow.Reset(); }

    AGPenSizeMode GetSizeMode() const { return fSizeMode; }
    AGPenLineCap GetLineCap() const { return fLineCap; }
    AGPenLineJoin GetLineJoin() const { return fLineJoin; }
    float GetSize() const { return fSize; }
    float GetRatio() const { return fRatio; }
    float GetAngle() const { return fAngle; }
    AGBrush const& GetBrush() const { return fBrush; }
    AGBrush& GetBrush() { return fBrush; }
    // Null when the pen carries no arrow settings.
    AGPenCustomArrow const* GetCustomArrow() const { return fCustomArrow.Get(); }

    // A width above 0 and a brush that appears.
    bool Appears() const;

    // Size, ratio and angle near their current values, then the brush.
    void Randomize(double amount);

    // Value form: "Brush" and, unless the brush's style is None, "SizeMode",
    // "Size", "Ratio" and "Angle" (degrees). Never fails.
    void ReadFromValue(AKValue const& value, bool lenient);
    void WriteToValue(AKValue* value) const;

    // File form: 72 bytes, without the arrow. A failed read gives the
    // status and leaves the null pen; a good one keeps the arrow.
    int ReadFromFile(AKFile const& file);
    int WriteToFile(AKFile& file) const;

private:
    uint16_t fSizeMode = kAGPenSizeModeRelative;
    uint16_t fLineCap = kAGPenLineCapButt;
    uint16_t fLineJoin = kAGPenLineJoinMiter;
    float fSize = 1.0f;
    float fRatio = 1.0f;
    float fAngle = 0.0f;
    AGBrush fBrush;
    AGOwnedCopy<AGPenCustomArrow> fCustomArrow;
};

// A default pen (its brush is None: it draws nothing), the fallback of failed reads.
AGPen const& AGNullPenShared();
#define kAGNullPen (AGNullPenShared())

#pragma once

// AGFont: the font value every text drawing and measuring call takes. A
// family name, a size in points and style bits, plus a native font made from
// them on demand.
//
// Native fonts are costly to make, so all fonts share them through one cache
// keyed by family name and style; each font keeps only a copy resized to its
// own size. Fonts made before the graphics layer starts are remembered on a
// pre-start list and get their native fonts when it starts
// (LowInitialize); LowTerminate releases them again. A font on that list
// takes itself off when it is destroyed, so temporaries are harmless.
//
// Main thread only: the cache, the list and the options are not locked.

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "foundation/text/AKStringArray.h"
#include "foundation/text/AKUniString.h"
#include "graphics/text/AGNativeFont.h"

#include <cstdint>

typedef uint32_t AGFontStyle;
constexpr AGFontStyle kAGFontStyleRegular = 0;
constexpr AGFontStyle kAGFontStyleBold = 1;
constexpr AGFontStyle kAGFontStyleItalic = 2;
// Drawn by the text drawing code; it does not change the native font.
constexpr AGFontStyle kAGFontStyleUnderline = 4;

// Option bits of the font machinery (the low byte of the graphics start-up
// options). The program starts with 0x07.
typedef unsigned int AGFontOptions;
// Share native fonts through the cache.
constexpr AGFontOptions kAGFontOptionShareNative = 0x01;
// Make the native font at once whenever a font is made or changed, not on
// first use.
constexpr AGFontOptions kAGFontOptionEagerNative = 0x02;
// A family that cannot be made falls back to the default font's face.
constexpr AGFontOptions kAGFontOptionFallbackToDefault = 0x04;
// Accept whatever family the system finds; otherwise a font whose family
// differs from the one asked for counts as not made.
constexpr AGFontOptions kAGFontOptionAcceptOtherFamily = 0x08;
// The OpenGL back end draws text as glyph outlines, not bitmap glyphs.
constexpr AGFontOptions kAGFontOptionGLOutlines = 0x10;

// What changed, for invalidating the native font.
typedef unsigned int AGFontChange;
constexpr AGFontChange kAGFontChangeName = 1;
constexpr AGFontChange kAGFontChangeSize = 2;
constexpr AGFontChange kAGFontChangeStyle = 4;
constexpr AGFontChange kAGFontChangeAll = 255;

// Actions of LowOutOfGlobalScopeFontsSmartHandler.
typedef int AGFontListAction;
constexpr AGFontListAction kAGFontListQuery = 0;
constexpr AGFontListAction kAGFontListRegister = 1;
constexpr AGFontListAction kAGFontListStart = 2;
constexpr AGFontListAction kAGFontListTerminate = 3;
constexpr AGFontListAction kAGFontListForget = 4;

class AGFont
{
public:
    // No name, size 0, style 0: never valid.
    AGFont();
    AGFont(AKString const& name, double size, AGFontStyle style = kAGFontStyleRegular);
    AGFont(AGFont const& font);
    ~AGFont();
    AGFont& operator=(AGFont const& font)
    {
        Assign(font);
        return *this;
    }

    void Assign(AGFont const& font);
    // Releases the native font and empties every field.
    void Clear();

    // --- Fields ---

    AKString const& GetName() const { return fName; }
    double GetSize() const { return fSize; }
    AGFontStyle GetStyle() const { return fStyle; }
    bool IsUnderline() const { return (fStyle & kAGFontStyleUnderline) != 0; }

    void SetName(AKString const& name);
    void SetName(AKString const& name, double size);
    void SetSize(double size);
    // Size × factor, to whole points when `round` is set.
    void MulSize(double factor, bool round = true);
    void SetStyle(AGFontStyle style);
    void SetRegular() { SetStyle(kAGFontStyleRegular); }
    void SetBold(bool on = true) { SetStyleBit(kAGFontStyleBold, on); }
    void SetItalic(bool on = true) { SetStyleBit(kAGFontStyleItalic, on); }
    void SetUnderline(bool on = true) { SetStyleBit(kAGFontStyleUnderline, on); }

    // Same object, or byte-wise equal names and equal sizes and styles.
    bool IsEqual(AGFont const& font) const;
    bool operator==(AGFont const& font) const { return IsEqual(font); }
    bool operator!=(AGFont const& font) const { return !IsEqual(font); }

    // --- Native font and metrics (each makes the native font when needed) ---

    AGNativeFont NativeFont() const;
    // A native font and a positive size.
    bool IsValid() const;
    // Whether the native field is up to date (it may still be null).
    bool IsNativeComputed() const { return fNativeComputed; }

    // In points; 0 for an invalid font.
    double GetAscent() const;
    double GetDescent() const;
    double GetLeading() const;
    // Distance between two baselines, measured once and kept.
    double GetLineHeight() const;
    // Width and height of a text (engine text is converted to UTF-16).
    AGSize GetTextExtent(AKString const& text) const;
    AGSize GetUTextExtent(AKUniChars const& text) const;

    // The baseline start of a text line in a box (y upwards): horizontal and
    // vertical < 0 hug the left or bottom, > 0 the right or top, 0 centres.
    AGPoint GetTextPosInBounds(AGRect const& bounds, int horizontal, int vertical) const;
    // The same placement from given metrics.
    static AGPoint LowTextPosInBounds(AGRect const& bounds, int horizontal, int vertical, double ascent,
                                      double descent);

    // The text cut in proportion to fit about `width`, ending in "...". The cut
    // is made once, not measured again.
    AKString GetTextTruncated(AKString const& text, double width) const;

    // --- The font machinery ---

    // The installed family names, sorted and unique; read once, kept until
    // LowTerminate.
    static AKStringArray const& GetFontNameList();
    static void DebugPrintFontNameList() {}

    static void SetOption(AGFontOptions bits, bool on);
    static AGFontOptions GetOptions();

    // Stores the low byte of the options; the first call after a stop makes
    // the native fonts of the default font and of every font on the
    // pre-start list, and starts the layer.
    static void LowInitialize(unsigned int options);
    // Releases the cache, the name list and the pre-start fonts' native fonts,
    // empties the list, clears the options and stops the layer.
    static void LowTerminate();
    // Keeps the started flag and the pre-start list; answers whether the
    // layer is started.
    static bool LowOutOfGlobalScopeFontsSmartHandler(AGFontListAction action, AGFont* font);

    // The cache key of a family and style: the name, then " B", " I", " IB" or
    // " ?" (underline does not count).
    static AKString LowCacheKey(AKString const& name, AGFontStyle style);
    // The cached native font of a key (not retained), or null; the entry count.
    static AGNativeFont LowCachedNativeFont(AKString const& key);
    static unsigned int LowCacheCount();

private:
    void SetStyleBit(AGFontStyle bit, bool on);
    void LowAfterCopy();
    void LowComputeNative() const;
    void LowInvalidateNative(AGFontChange what, bool noRecompute);

    mutable AGNativeFont fNative = nullptr;
    mutable bool fNativeComputed = true;
    AKString fName;
    double fSize = 0.0;
    AGFontStyle fStyle = kAGFontStyleRegular;
    mutable double fLineHeight = -1.0;
};

// "Lucida Grande" 24 and 12 points, and a default (empty) font. Built on
// first use; the graphics start-up makes the default's native font first.
AGFont const& AGFontDefaultShared();
AGFont const& AGFontDefaultMiniShared();
AGFont const& AGNullFontShared();
#define kAGFontDefault (AGFontDefaultShared())
#define kAGFontDefaultMini (AGFontDefaultMiniShared())
#define kAGNullFont (AGNullFontShared())

/*
 * Keeps a font's name, size and style together with a native font derived from them. Setters
 * change a field and then call LowInvalidateNative, which resizes or drops the native font;
 * LowComputeNative makes it again, at once under the eager option after start-up, else when
 * NativeFont is called. A null fNative with fNativeComputed set means that there is none to be
 * had, and no further attempt is made until the name or style changes.
 */
#include "graphics/text/AGFont.h"

#include "graphics/text/internal/AGFontState.h"

#include <cmath>

namespace {

bool IsStarted() { return AGFont::LowOutOfGlobalScopeFontsSmartHandler(kAGFontListQuery, nullptr); }

bool HasOption(AGFontOptions bit) { return (AGFontOptionWord() & bit) != 0; }

AGNativeFontTraits TraitsOfStyle(AGFontStyle style)
{
    AGNativeFontTraits traits = 0;
    if (style & kAGFontStyleBold)
        traits |= kAGNativeFontTraitBold;
    if (style & kAGFontStyleItalic)
        traits |= kAGNativeFontTraitItalic;
    return traits;
}

// Replaces a native font by a copy at another size.
AGNativeFont Resized(AGNativeFont font, double size)
{
    AGNativeFont copy = AGNativeFontCreateCopyWithSize(font, size);
    AGNativeFontRelease(font);
    return copy;
}

}  // namespace

// fNativeComputed starts out true here, so no native font is tried for the empty name.
AGFont::AGFont() { LowAfterCopy(); }

AGFont::AGFont(AKString const& name, double size, AGFontStyle style)
    : fNativeComputed(false), fName(name), fSize(size), fStyle(style)
{
    LowAfterCopy();
}

AGFont::AGFont(AGFont const& font)
    : fNative(AGNativeFontRetain(font.fNative)), fNativeComputed(font.fNativeComputed), fName(font.fName),
      fSize(font.fSize), fStyle(font.fStyle), fLineHeight(font.fLineHeight)
{
    LowAfterCopy();
}

AGFont::~AGFont()
{
    // A font made before start-up is on the pre-start list by address.
    LowOutOfGlobalScopeFontsSmartHandler(kAGFontListForget, this);
    AGNativeFontRelease(fNative);
}

void AGFont::Assign(AGFont const& font)
{
    if (&font == this)
        return;
    AGNativeFont native = AGNativeFontRetain(font.fNative);
    AGNativeFontRelease(fNative);
    fNative = native;
    fNativeComputed = font.fNativeComputed;
    fName = font.fName;
    fSize = font.fSize;
    fStyle = font.fStyle;
    fLineHeight = font.fLineHeight;
    LowAfterCopy();
}

// Before start-up the font is remembered; after it, option 2 makes its native
// font now.
void AGFont::LowAfterCopy()
{
    if (!LowOutOfGlobalScopeFontsSmartHandler(kAGFontListRegister, this))
        return;
    if (!fNativeComputed && HasOption(kAGFontOptionEagerNative))
        LowComputeNative();
}

void AGFont::Clear()
{
    AGNativeFontRelease(fNative);
    fNative = nullptr;
    fNativeComputed = false;
    fName.Clear();
    fSize = 0.0;
    fStyle = kAGFontStyleRegular;
    fLineHeight = -1.0;
}

void AGFont::SetName(AKString const& name)
{
    if (name == fName)
        return;
    fName = name;
    LowInvalidateNative(kAGFontChangeName, false);
}

void AGFont::SetName(AKString const& name, double size)
{
    AGFontChange what = 0;
    if (name != fName) {
        fName = name;
        what |= kAGFontChangeName;
    }
    if (size != fSize) {
        fSize = size;
        what |= kAGFontChangeSize;
    }
    if (what)
        LowInvalidateNative(what, false);
}

void AGFont::SetSize(double size)
{
    if (size == fSize)
        return;
    fSize = size;
    LowInvalidateNative(kAGFontChangeSize, false);
}

void AGFont::MulSize(double factor, bool round)
{
    double size = fSize * factor;
    // Halves go up: 13 points times 1.5 is 19.5 and becomes 20.
    if (round)
        size = std::floor(size + 0.5);
    SetSize(size);
}

void AGFont::SetStyle(AGFontStyle style)
{
    if (style == fStyle)
        return;
    fStyle = style;
    LowInvalidateNative(kAGFontChangeStyle, false);
}

void AGFont::SetStyleBit(AGFontStyle bit, bool on) { SetStyle(on ? (fStyle | bit) : (fStyle & ~bit)); }

bool AGFont::IsEqual(AGFont const& font) const
{
    return &font == this || (fName == font.fName && fSize == font.fSize && fStyle == font.fStyle);
}

AGNativeFont AGFont::NativeFont() const
{
    LowComputeNative();
    return fNative;
}

bool AGFont::IsValid() const { return NativeFont() != nullptr && fSize > 0.0; }

void AGFont::LowComputeNative() const
{
    if (fNativeComputed)
        return;
    // Marked as computed with fNative still null, so later calls return at the first test.
    if (fName.IsEmpty()) {
        fNativeComputed = true;
        return;
    }

    // The key holds no size: a 12-point font may find a native font made at 24 points and takes a
    // copy resized to 12.
    bool share = HasOption(kAGFontOptionShareNative);
    AKString key;
    if (share) {
        key = LowCacheKey(fName, fStyle);
        if (AGNativeFont cached = AGFontCacheFind(key)) {
            fNative = AGNativeFontCreateCopyWithSize(cached, fSize);
            fNativeComputed = true;
            return;
        }
    }

    AGNativeFont native = AGNativeFontCreate(fName, TraitsOfStyle(fStyle), fSize);
    // The system may answer with a substitute family; unless that is accepted, it is dropped here
    // so that the fallback below can apply.
    if (native && !HasOption(kAGFontOptionAcceptOtherFamily) &&
        !AGNativeFontHasFamily(native, AGNativeFontInstalledFamily(fName))) {
        AGNativeFontRelease(native);
        native = nullptr;
    }
    // Reads the default's fNative directly instead of computing it, so the fallback works only
    // once the default font has its native font. The address test keeps the default from falling
    // back to itself.
    AGFont const& fallback = kAGFontDefault;
    if (!native && HasOption(kAGFontOptionFallbackToDefault) && this != &fallback && fallback.fNative)
        native = AGNativeFontCreateCopyWithSize(fallback.fNative, fSize);
    // A fallback copy is cached under the requested key too, so later fonts of that name and style
    // find it without a new attempt.
    if (native && share)
        AGFontCacheAdd(key, native);

    fNative = native;
    fNativeComputed = true;
}

void AGFont::LowInvalidateNative(AGFontChange what, bool noRecompute)
{
    // A new name or style needs another face, so the flag is cleared and the native font released
    // below; a size change alone keeps the face and resizes it.
    if (fNativeComputed) {
        if (what & (kAGFontChangeName | kAGFontChangeStyle))
            fNativeComputed = false;
        else if ((what & kAGFontChangeSize) && fNative)
            fNative = Resized(fNative, fSize);
    }
    if (what & (kAGFontChangeName | kAGFontChangeSize))
        fLineHeight = -1.0;
    if (!fNativeComputed) {
        AGNativeFontRelease(fNative);
        fNative = nullptr;
    }
    // LowTerminate passes noRecompute because the started flag and the eager option can still be
    // set at that point, and the font would be rebuilt at once.
    if (!noRecompute && !fNativeComputed && HasOption(kAGFontOptionEagerNative) && IsStarted())
        LowComputeNative();
}

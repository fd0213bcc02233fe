// The font machinery: options, the shared native-font cache, the pre-start
// list, the family name list, start and stop, and the shared fonts.

#include "graphics/text/AGFont.h"

#include "foundation/containers/ATFastMap.h"
#include "graphics/text/internal/AGFontState.h"

namespace {

// Plain pointers and words: constant-initialised, so fonts built by static
// initialisation in any order find them ready. Each container is made on
// first use and deleted when it empties or the machinery stops.
AGFontOptions sOptions = kAGFontOptionShareNative | kAGFontOptionEagerNative | kAGFontOptionFallbackToDefault;
bool sStarted = false;
// Holds addresses only; the fonts belong to their makers, hence the Forget call in the AGFont
// destructor.
ATArray<AGFont*>* sPreStartFonts = nullptr;
// Owns one reference to each native font in it, taken in AGFontCacheAdd and given back in
// ReleaseNativeCache.
ATFastMap<AKString, AGNativeFont>* sNativeCache = nullptr;
AKStringArray* sFontNames = nullptr;

constexpr unsigned int kPreStartReserve = 30;

void ReleaseNativeCache()
{
    if (!sNativeCache)
        return;
    for (auto const& pair : sNativeCache->GetPairs())
        AGNativeFontRelease(pair.fValue);
    delete sNativeCache;
    sNativeCache = nullptr;
}

}  // namespace

AGFontOptions& AGFontOptionWord() { return sOptions; }

AGNativeFont AGFontCacheFind(AKString const& key)
{
    if (!sNativeCache)
        return nullptr;
    AGNativeFont const* found = sNativeCache->LowFindPair(key);
    return found ? *found : nullptr;
}

void AGFontCacheAdd(AKString const& key, AGNativeFont font)
{
    if (!sNativeCache)
        sNativeCache = new ATFastMap<AKString, AGNativeFont>;
    // Retains only when the map reports that it took the pair, so that the one release per entry
    // in ReleaseNativeCache balances.
    if (sNativeCache->LowAddOrReplacePair(key, font, false))
        AGNativeFontRetain(font);
}

AGNativeFont AGFont::LowCachedNativeFont(AKString const& key) { return AGFontCacheFind(key); }

unsigned int AGFont::LowCacheCount() { return sNativeCache ? sNativeCache->Count() : 0; }

AKString AGFont::LowCacheKey(AKString const& name, AGFontStyle style)
{
    // Indexed by the style bits, 1 bold, 2 italic and 4 underline. The second four repeat the
    // first, so bold and bold underlined (1 and 5) share a cache entry; styles from 8 up use the
    // last suffix.
    static char const* const kSuffixes[9] = {"", " B", " I", " IB", "", " B", " I", " IB", " ?"};
    return name + AKString(kSuffixes[style < 8 ? style : 8]);
}

// Affects later computations only; native fonts already made stay as they are.
void AGFont::SetOption(AGFontOptions bits, bool on)
{
    if (on)
        sOptions |= bits;
    else
        sOptions &= ~bits;
}

AGFontOptions AGFont::GetOptions() { return sOptions; }

// Start leaves the list standing, since LowTerminate walks it to release those fonts' native
// fonts; until then Forget still takes destroyed fonts off. A query falls to the default case and
// just reads the flag.
bool AGFont::LowOutOfGlobalScopeFontsSmartHandler(AGFontListAction action, AGFont* font)
{
    switch (action) {
    case kAGFontListRegister:
        if (!sStarted && font) {
            if (!sPreStartFonts) {
                sPreStartFonts = new ATArray<AGFont*>;
                sPreStartFonts->Reserve(kPreStartReserve);
            }
            // Assign runs LowAfterCopy again, so one font can register many times.
            sPreStartFonts->PushUniqueItem(font);
        }
        break;
    case kAGFontListStart:
        sStarted = true;
        break;
    case kAGFontListTerminate:
        delete sPreStartFonts;
        sPreStartFonts = nullptr;
        sStarted = false;
        break;
    case kAGFontListForget:
        if (sPreStartFonts && font) {
            sPreStartFonts->RemoveItems(font);
            if (sPreStartFonts->IsEmpty()) {
                delete sPreStartFonts;
                sPreStartFonts = nullptr;
            }
        }
        break;
    default:
        break;
    }
    return sStarted;
}

void AGFont::LowInitialize(unsigned int options)
{
    sOptions = options & 0xFF;
    if (sStarted)
        return;
    // Comes first because other fonts may copy the default's native font when their own family
    // fails.
    kAGFontDefault.LowComputeNative();
    if (sPreStartFonts) {
        // Making a native font never adds to or removes from the list.
        for (AGFont* font : *sPreStartFonts)
            font->LowComputeNative();
    }
    LowOutOfGlobalScopeFontsSmartHandler(kAGFontListStart, nullptr);
}

void AGFont::LowTerminate()
{
    ReleaseNativeCache();
    if (sStarted) {
        if (sPreStartFonts) {
            // Needs the list, so it runs before the Terminate action deletes it.
            for (unsigned int i = sPreStartFonts->Count(); i-- > 0;)
                (*sPreStartFonts)[i]->LowInvalidateNative(kAGFontChangeAll, true);
        }
        LowOutOfGlobalScopeFontsSmartHandler(kAGFontListTerminate, nullptr);
    }
    sOptions = 0;
    delete sFontNames;
    sFontNames = nullptr;
    AGNativeFontReleaseConfiguration();
}

AKStringArray const& AGFont::GetFontNameList()
{
    if (!sFontNames)
        sFontNames = new AKStringArray;
    // An empty result is asked for again on the next call. Sorting has to precede the duplicate
    // removal, which compares neighbours only. The returned reference is good until LowTerminate,
    // which deletes the list.
    if (sFontNames->IsEmpty()) {
        *sFontNames = AGNativeFontCopyAvailableFamilyNames();
        sFontNames->Sort([](AKString const& a, AKString const& b) { return a < b; }, false);
        sFontNames->RemoveConsecutiveDuplicates();
        sFontNames->Shrink();
    }
    return *sFontNames;
}

AGFont const& AGFontDefaultShared()
{
    // Construction goes through LowAfterCopy, so when first used before start-up this font joins
    // the pre-start list as well.
    static AGFont const sFont(AKString("Lucida Grande"), 24.0);
    return sFont;
}

AGFont const& AGFontDefaultMiniShared()
{
    static AGFont const sFont(AKString("Lucida Grande"), 12.0);
    return sFont;
}

AGFont const& AGNullFontShared()
{
    static AGFont const sFont;
    return sFont;
}

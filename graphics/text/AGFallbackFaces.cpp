#include "graphics/text/AGFallbackFaces.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <strings.h>
#include <tuple>
#include <utility>

bool AGFaceFile::OfPattern(FcPattern* pattern, AGFaceFile* face)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch)
        return false;
    face->path = reinterpret_cast<char const*>(file);
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, &face->index) != FcResultMatch)
        face->index = 0;
    face->families.clear();
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        face->families.emplace_back(reinterpret_cast<char const*>(family));
    face->traits = 0;
    // These defaults stand when the pattern has no weight or slant. A medium weight lies below
    // demi-bold and stays plain, while any slant other than roman counts as italic.
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    if (FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch && weight >= FC_WEIGHT_DEMIBOLD)
        face->traits |= kAGNativeFontTraitBold;
    if (FcPatternGetInteger(pattern, FC_SLANT, 0, &slant) == FcResultMatch && slant != FC_SLANT_ROMAN)
        face->traits |= kAGNativeFontTraitItalic;
    return true;
}

bool AGFaceFile::OfFamilyAndStyle(FcConfig* config, std::string const& family, std::string const& style,
                                  AGFaceFile* face)
{
    FcPattern* const pattern = FcPatternCreate();
    if (pattern != nullptr)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8 const*>(family.c_str()));
    // FcFontList returns patterns holding just the listed properties, so whatever the loop or
    // OfPattern reads has to be named here.
    FcObjectSet* const objects =
        FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, FC_OUTLINE, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* const fonts = pattern != nullptr && objects != nullptr ? FcFontList(config, pattern, objects) : nullptr;
    // The rank of the style (0 the one asked for, 1 "Regular", 2 another),
    // then the path and index: the least wins.
    std::tuple<int, std::string, int> best{3, std::string(), 0};
    FcPattern* bestFont = nullptr;
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
        FcPattern* const font = fonts->fonts[i];
        FcBool outline = FcTrue;
        if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline)
            continue;
        // fontconfig matches family names without regard to case, so the names are compared again
        // byte for byte.
        bool named = false;
        FcChar8* text = nullptr;
        for (int k = 0; !named && FcPatternGetString(font, FC_FAMILY, k, &text) == FcResultMatch; ++k)
            named = family == reinterpret_cast<char const*>(text);
        FcChar8* path = nullptr;
        if (!named || FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch)
            continue;
        // A face can carry several style names and keeps its best rank: asked for "Bold", the
        // names "Fett" and "Bold" give 2, then 0.
        int rank = 2;
        for (int k = 0; FcPatternGetString(font, FC_STYLE, k, &text) == FcResultMatch; ++k) {
            char const* const name = reinterpret_cast<char const*>(text);
            rank = std::min(rank, strcasecmp(name, style.c_str()) == 0 ? 0 : strcasecmp(name, "Regular") == 0 ? 1 : 2);
        }
        int index = 0;
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
        std::tuple<int, std::string, int> candidate{rank, reinterpret_cast<char const*>(path), index};
        if (candidate < best) {
            best = std::move(candidate);
            bestFont = font;
        }
    }
    // bestFont points into fonts, so the face must be read before the set is destroyed.
    bool const found = bestFont != nullptr && OfPattern(bestFont, face);
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    if (objects != nullptr)
        FcObjectSetDestroy(objects);
    if (pattern != nullptr)
        FcPatternDestroy(pattern);
    return found;
}

AGFallbackFaces::AGFallbackFaces(FcConfig* config, std::string const& family, AGFaceFile primary)
    : mPrimary(std::move(primary))
{
    FcPattern* const pattern = FcPatternCreate();
    if (pattern == nullptr)
        return;
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8 const*>(family.c_str()));
    if (mPrimary.traits & kAGNativeFontTraitBold)
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    if (mPrimary.traits & kAGNativeFontTraitItalic)
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
    // The configuration's rules go in before the defaults, which fill in what is still unset;
    // FcFontSort expects both to have run.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcTrue trims the list: a font that adds no characters beyond those of the fonts before it is
    // left out.
    mOrder = FcFontSort(config, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
}

AGFallbackFaces::~AGFallbackFaces()
{
    if (mOrder != nullptr)
        FcFontSetDestroy(mOrder);
}

// A false from take moves the search on to the next candidate. If the constructor got no sorted
// list, the answer is false and take is not called.
bool AGFallbackFaces::Find(unsigned int codePoint, std::function<bool(AGFaceFile const&)> const& take)
{
    for (int i = 0; mOrder != nullptr && i < mOrder->nfont; ++i) {
        FcPattern* const candidate = mOrder->fonts[i];
        FcCharSet* charset = nullptr;
        FcBool outline = FcTrue;
        AGFaceFile face;
        if (FcPatternGetCharSet(candidate, FC_CHARSET, 0, &charset) != FcResultMatch ||
            !FcCharSetHasChar(charset, codePoint) ||
            (FcPatternGetBool(candidate, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline) ||
            !AGFaceFile::OfPattern(candidate, &face) || face.IsSameFace(mPrimary))
            continue;
        if (take(face))
            return true;
    }
    return false;
}

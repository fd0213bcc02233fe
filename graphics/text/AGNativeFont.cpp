#include "graphics/text/AGNativeFont.h"

#include "foundation/text/AKStringEncoding.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <string>
#include <vector>

// One face file opened with FreeType, shared by every size made from it. The
// FreeType library lives while any face does.
struct AGNativeFaceRec {
    std::string file;
    int index = 0;
    FT_Face face = nullptr;
    AKStringArray families;  // engine text, in the face's order
    AGNativeFontTraits traits = 0;
    int refs = 0;
};

struct AGNativeFontRec {
    AGNativeFaceRec* face = nullptr;
    double size = 0.0;
    int refs = 1;
};

namespace {

FT_Library sLibrary = nullptr;
FcConfig* sConfig = nullptr;                      // the system's font configuration, loaded on first use
std::vector<AGNativeFaceRec*>* sFaces = nullptr;  // open faces; deleted when the last one closes

AKString EngineText(char const* utf8)
{
    return AKStringCopyWithEncoding(AKString(utf8), kAKStringEncodingUTF8, kAKStringEncodingMacRoman);
}

AKString PlatformText(AKString const& text)
{
    return AKStringCopyWithEncoding(text, kAKStringEncodingMacRoman, kAKStringEncodingUTF8);
}

FcConfig* Config()
{
    if (!sConfig)
        sConfig = FcInitLoadConfigAndFonts();
    return sConfig;
}

AKStringArray FamiliesOfPattern(FcPattern* pattern)
{
    AKStringArray families;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        AKString name = EngineText(reinterpret_cast<char const*>(family));
        if (!name.IsEmpty())
            families.Push(name);
    }
    return families;
}

// Demi-bold and heavier faces are bold; oblique ones italic.
AGNativeFontTraits TraitsOfPattern(FcPattern* pattern)
{
    AGNativeFontTraits traits = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    if (FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch && weight >= FC_WEIGHT_DEMIBOLD)
        traits |= kAGNativeFontTraitBold;
    if (FcPatternGetInteger(pattern, FC_SLANT, 0, &slant) == FcResultMatch && slant != FC_SLANT_ROMAN)
        traits |= kAGNativeFontTraitItalic;
    return traits;
}

// The open face of that file and index, or a newly opened one; null when
// FreeType cannot read it or it is not scalable.
AGNativeFaceRec* RetainFace(std::string const& file, int index, FcPattern* match)
{
    if (sFaces) {
        for (AGNativeFaceRec* face : *sFaces) {
            if (face->file == file && face->index == index) {
                ++face->refs;
                return face;
            }
        }
    }
    if (!sLibrary && FT_Init_FreeType(&sLibrary) != 0) {
        sLibrary = nullptr;
        return nullptr;
    }
    FT_Face ftFace = nullptr;
    if (FT_New_Face(sLibrary, file.c_str(), index, &ftFace) != 0 || !FT_IS_SCALABLE(ftFace) ||
        ftFace->units_per_EM == 0) {
        if (ftFace)
            FT_Done_Face(ftFace);
        if (!sFaces) {
            FT_Done_FreeType(sLibrary);
            sLibrary = nullptr;
        }
        return nullptr;
    }
    FT_Select_Charmap(ftFace, FT_ENCODING_UNICODE);

    AGNativeFaceRec* face = new AGNativeFaceRec;
    face->file = file;
    face->index = index;
    face->face = ftFace;
    face->families = FamiliesOfPattern(match);
    face->traits = TraitsOfPattern(match);
    face->refs = 1;
    if (!sFaces)
        sFaces = new std::vector<AGNativeFaceRec*>;
    sFaces->push_back(face);
    return face;
}

void ReleaseFace(AGNativeFaceRec* face)
{
    if (--face->refs > 0)
        return;
    for (auto it = sFaces->begin(); it != sFaces->end(); ++it) {
        if (*it == face) {
            sFaces->erase(it);
            break;
        }
    }
    FT_Done_Face(face->face);
    delete face;
    if (sFaces->empty()) {
        delete sFaces;
        sFaces = nullptr;
        FT_Done_FreeType(sLibrary);
        sLibrary = nullptr;
    }
}

AGNativeFont NewFont(AGNativeFaceRec* face, double size)
{
    AGNativeFontRec* font = new AGNativeFontRec;
    font->face = face;
    font->size = size;
    return font;
}

// Design units to points at the font's size.
double Scaled(AGNativeFont font, double units) { return units * font->size / font->face->face->units_per_EM; }

}  // namespace

AKString AGNativeFontInstalledFamily(AKString const& requested)
{
    // The families the system was designed with, and what stands for them here.
    static char const* const kAliases[][2] = {
        {"Lucida Grande", "DejaVu Sans"},
        {"Futura", "URW Gothic"},
    };
    for (auto const& alias : kAliases) {
        if (requested == alias[0])
            return AKString(alias[1]);
    }
    return requested;
}

AGNativeFont AGNativeFontCreate(AKString const& family, AGNativeFontTraits traits, double size)
{
    if (family.IsEmpty())
        return nullptr;
    AKString installed = PlatformText(AGNativeFontInstalledFamily(family));
    if (installed.IsEmpty())
        return nullptr;

    FcConfig* config = Config();
    FcPattern* pattern = config ? FcPatternCreate() : nullptr;
    if (!pattern)
        return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8 const*>(installed.c_str()));
    if (traits & kAGNativeFontTraitBold)
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    if (traits & kAGNativeFontTraitItalic)
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return nullptr;

    AGNativeFaceRec* face = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
        face = RetainFace(reinterpret_cast<char const*>(file), index, match);
    }
    FcPatternDestroy(match);
    return face ? NewFont(face, size) : nullptr;
}

AGNativeFont AGNativeFontCreateCopyWithSize(AGNativeFont font, double size)
{
    if (!font)
        return nullptr;
    ++font->face->refs;
    return NewFont(font->face, size);
}

AGNativeFont AGNativeFontRetain(AGNativeFont font)
{
    if (font)
        ++font->refs;
    return font;
}

void AGNativeFontRelease(AGNativeFont font)
{
    if (!font || --font->refs > 0)
        return;
    ReleaseFace(font->face);
    delete font;
}

bool AGNativeFontHasFamily(AGNativeFont font, AKString const& family)
{
    return font && font->face->families.FindItemIndex(family) != ATArray<AKString>::kNotFound;
}

AKString AGNativeFontFamilyName(AGNativeFont font)
{
    if (!font || font->face->families.IsEmpty())
        return AKString();
    return font->face->families[0];
}

AGNativeFontTraits AGNativeFontGetTraits(AGNativeFont font) { return font ? font->face->traits : 0; }

double AGNativeFontGetSize(AGNativeFont font) { return font ? font->size : 0.0; }

double AGNativeFontGetAscent(AGNativeFont font) { return font ? Scaled(font, font->face->face->ascender) : 0.0; }

double AGNativeFontGetDescent(AGNativeFont font) { return font ? Scaled(font, -font->face->face->descender) : 0.0; }

double AGNativeFontGetLeading(AGNativeFont font)
{
    if (!font)
        return 0.0;
    FT_Face face = font->face->face;
    double gap = double(face->height) - (double(face->ascender) - double(face->descender));
    return gap > 0.0 ? Scaled(font, gap) : 0.0;
}

unsigned int AGNativeFontGetGlyph(AGNativeFont font, unsigned int codePoint)
{
    return font ? FT_Get_Char_Index(font->face->face, codePoint) : 0;
}

void AGNativeFontGetGlyphs(AGNativeFont font, unsigned short const* units, unsigned int count, unsigned int* glyphs)
{
    for (unsigned int i = 0; i < count; ++i) {
        unsigned int unit = units[i];
        glyphs[i] = 0;
        if (unit >= 0xD800 && unit < 0xDC00) {
            if (i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
                unsigned int codePoint = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
                glyphs[i] = AGNativeFontGetGlyph(font, codePoint);
                glyphs[++i] = 0;
            }
        } else if (unit < 0xDC00 || unit >= 0xE000) {
            glyphs[i] = AGNativeFontGetGlyph(font, unit);
        }
    }
}

double AGNativeFontGetAdvance(AGNativeFont font, unsigned int glyph)
{
    if (!font)
        return 0.0;
    FT_Fixed advance = 0;
    if (FT_Get_Advance(font->face->face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance) != 0)
        return 0.0;
    return Scaled(font, double(advance));
}

bool AGNativeFontGetGlyphBounds(AGNativeFont font, unsigned int glyph, AGRect* bounds)
{
    *bounds = AGRect{0.0, 0.0, 0.0, 0.0};
    if (!font)
        return false;
    FT_Face face = font->face->face;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
        return false;
    FT_Glyph_Metrics const& m = face->glyph->metrics;
    if (m.width <= 0 || m.height <= 0)
        return false;
    double left = Scaled(font, double(m.horiBearingX));
    double top = Scaled(font, double(m.horiBearingY));
    *bounds = AGRect{left, top - Scaled(font, double(m.height)), left + Scaled(font, double(m.width)), top};
    return true;
}

FT_FaceRec_* AGNativeFontGetFace(AGNativeFont font) { return font ? font->face->face : nullptr; }

AKStringArray AGNativeFontCopyAvailableFamilyNames()
{
    AKStringArray names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, nullptr);
    FcConfig* config = Config();
    FcFontSet* fonts = config && pattern && objects ? FcFontList(config, pattern, objects) : nullptr;
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcBool scalable = FcFalse;
            if (FcPatternGetBool(fonts->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable)
                continue;
            AKStringArray families = FamiliesOfPattern(fonts->fonts[i]);
            for (AKString const& family : families)
                names.Push(family);
        }
        FcFontSetDestroy(fonts);
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return names;
}

void AGNativeFontReleaseConfiguration()
{
    if (sConfig)
        FcConfigDestroy(sConfig);
    sConfig = nullptr;
}

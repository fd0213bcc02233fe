#include "graphics/text/AGNativeFont.h"

#include "foundation/text/AKStringEncoding.h"
#include "graphics/text/AGFallbackFaces.h"
#include "graphics/text/AGGlyphOutlineSink.h"
#include "graphics/text/internal/AGNativeFontCairo.h"

#include <cairo/cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// What the text code asks of a glyph again and again, read once from the
// face in design units: its advance and its ink box.
struct AGNativeGlyphUnits {
    int32_t advance = 0;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint8_t state = 0;  // 0 not read yet, 1 no ink, 2 ink
};

// One face file opened with FreeType, shared by every size made from it. The
// FreeType library lives while any face does.
struct AGNativeFaceRec {
    std::string file;
    int index = 0;
    FT_Face face = nullptr;
    AKStringArray families;  // engine text, in the face's order
    AGNativeFontTraits traits = 0;
    int refs = 0;
    std::vector<AGNativeGlyphUnits> glyphs;      // by glyph index, sized on first use
    std::vector<uint32_t> latinGlyphs;           // glyphs of code points below 256, kLatinUnknown until read
    cairo_font_face_t* cairoFace = nullptr;      // made on first drawing
    std::unique_ptr<AGFallbackFaces> fallbacks;  // made on first fallback
};

struct AGNativeFontRec {
    AGNativeFaceRec* face = nullptr;
    double size = 0.0;
    int refs = 1;
    // The fonts of characters the face lacks, by code point (this font when
    // none has it); each fallback is retained once, in `held`.
    std::unordered_map<unsigned int, AGNativeFont> fallbacks;
    std::vector<AGNativeFont> held;
};

namespace {

constexpr uint32_t kLatinUnknown = 0xFFFFFFFFu;

// The FreeType library lives while an open face or a face handed to Cairo
// needs it.
FT_Library sLibrary = nullptr;
int sLibraryUsers = 0;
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

AKStringArray EngineFamilies(std::vector<std::string> const& utf8)
{
    AKStringArray families;
    for (std::string const& family : utf8) {
        AKString name = EngineText(family.c_str());
        if (!name.IsEmpty())
            families.Push(name);
    }
    return families;
}

bool RetainLibrary()
{
    if (!sLibrary && FT_Init_FreeType(&sLibrary) != 0) {
        sLibrary = nullptr;
        return false;
    }
    ++sLibraryUsers;
    return true;
}

void ReleaseLibrary()
{
    if (--sLibraryUsers > 0)
        return;
    FT_Done_FreeType(sLibrary);
    sLibrary = nullptr;
}

// The open face of that file and index, or a newly opened one; null when
// FreeType cannot read it or it is not scalable.
AGNativeFaceRec* RetainFace(AGFaceFile const& found)
{
    std::string const& file = found.path;
    int const index = found.index;
    if (sFaces) {
        for (AGNativeFaceRec* face : *sFaces) {
            if (face->file == file && face->index == index) {
                ++face->refs;
                return face;
            }
        }
    }
    if (!RetainLibrary())
        return nullptr;
    FT_Face ftFace = nullptr;
    if (FT_New_Face(sLibrary, file.c_str(), index, &ftFace) != 0 || !FT_IS_SCALABLE(ftFace) ||
        ftFace->units_per_EM == 0) {
        if (ftFace)
            FT_Done_Face(ftFace);
        ReleaseLibrary();
        return nullptr;
    }
    FT_Select_Charmap(ftFace, FT_ENCODING_UNICODE);

    AGNativeFaceRec* face = new AGNativeFaceRec;
    face->file = file;
    face->index = index;
    face->face = ftFace;
    face->families = EngineFamilies(found.families);
    face->traits = found.traits;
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
    // Cairo may keep its face a while longer in its caches: it holds its
    // own reference to the FreeType face (see AGNativeFontGetCairoFace).
    if (face->cairoFace)
        cairo_font_face_destroy(face->cairoFace);
    FT_Done_Face(face->face);
    delete face;
    if (sFaces->empty()) {
        delete sFaces;
        sFaces = nullptr;
    }
    ReleaseLibrary();
}

AGNativeFont NewFont(AGNativeFaceRec* face, double size)
{
    AGNativeFontRec* font = new AGNativeFontRec;
    font->face = face;
    font->size = size;
    return font;
}

// How glyphs are read for measuring and outlines: in design units, and
// without the transform Cairo leaves on the face after drawing turned or
// mirrored text.
constexpr FT_Int32 kDesignLoad = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM;

// Design units to points at the font's size.
double Scaled(AGNativeFont font, double units) { return units * font->size / font->face->face->units_per_EM; }

// The glyph's advance and ink in design units, read from the face once.
AGNativeGlyphUnits const& GlyphUnits(AGNativeFaceRec* rec, unsigned int glyph)
{
    static AGNativeGlyphUnits const kNone = {0, 0, 0, 0, 0, 1};
    FT_Face face = rec->face;
    if (glyph >= static_cast<unsigned int>(face->num_glyphs))
        return kNone;
    if (rec->glyphs.empty())
        rec->glyphs.resize(static_cast<size_t>(face->num_glyphs));
    AGNativeGlyphUnits& units = rec->glyphs[glyph];
    if (units.state != 0)
        return units;
    units.state = 1;
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, glyph, kDesignLoad, &advance) == 0)
        units.advance = static_cast<int32_t>(advance);
    if (FT_Load_Glyph(face, glyph, kDesignLoad) == 0) {
        FT_Glyph_Metrics const& m = face->glyph->metrics;
        if (m.width > 0 && m.height > 0) {
            units.x1 = static_cast<int32_t>(m.horiBearingX);
            units.y2 = static_cast<int32_t>(m.horiBearingY);
            units.x2 = static_cast<int32_t>(m.horiBearingX + m.width);
            units.y1 = static_cast<int32_t>(m.horiBearingY - m.height);
            units.state = 2;
        }
    }
    return units;
}

// Walks an outline in design units into a sink, scaled and moved.
struct OutlineWalk {
    AGGlyphOutlineSink* sink;
    double scale;
    AGPoint at;
    bool open;

    AGPoint Point(FT_Vector const* v) const { return AGPoint{at.x + v->x * scale, at.y + v->y * scale}; }

    static OutlineWalk* Of(void* user) { return static_cast<OutlineWalk*>(user); }
    static int Move(FT_Vector const* to, void* user)
    {
        OutlineWalk* walk = Of(user);
        if (walk->open)
            walk->sink->Close();
        walk->sink->MoveTo(walk->Point(to));
        walk->open = true;
        return 0;
    }
    static int Line(FT_Vector const* to, void* user)
    {
        Of(user)->sink->LineTo(Of(user)->Point(to));
        return 0;
    }
    static int Conic(FT_Vector const* control, FT_Vector const* to, void* user)
    {
        Of(user)->sink->QuadTo(Of(user)->Point(control), Of(user)->Point(to));
        return 0;
    }
    static int Cubic(FT_Vector const* control1, FT_Vector const* control2, FT_Vector const* to, void* user)
    {
        OutlineWalk* walk = Of(user);
        walk->sink->CubicTo(walk->Point(control1), walk->Point(control2), walk->Point(to));
        return 0;
    }
};

// Called when Cairo frees a face made here: drops the references it held.
void ReleaseCairoFaceHold(void* data)
{
    FT_Done_Face(static_cast<FT_Face>(data));
    ReleaseLibrary();
}

cairo_user_data_key_t const kCairoFaceHoldKey = {};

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
    AGFaceFile file;
    if (AGFaceFile::OfPattern(match, &file))
        face = RetainFace(file);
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
    for (AGNativeFont fallback : font->held)
        AGNativeFontRelease(fallback);
    ReleaseFace(font->face);
    delete font;
}

AGNativeFont AGNativeFontForCharacter(AGNativeFont font, unsigned int codePoint)
{
    if (!font || codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0) || AGNativeFontGetGlyph(font, codePoint))
        return font;
    auto const known = font->fallbacks.find(codePoint);
    if (known != font->fallbacks.end())
        return known->second;
    AGNativeFaceRec* const face = font->face;
    FcConfig* const config = Config();
    if (!face->fallbacks && config) {
        AGFaceFile primary;
        primary.path = face->file;
        primary.index = face->index;
        primary.traits = face->traits;
        AKString const family = face->families.IsEmpty() ? AKString() : PlatformText(face->families[0]);
        face->fallbacks = std::make_unique<AGFallbackFaces>(config, std::string(family.c_str()), primary);
    }
    AGNativeFont found = font;
    if (face->fallbacks) {
        face->fallbacks->Find(codePoint, [&](AGFaceFile const& other) {
            // A face this font already falls back on serves again.
            for (AGNativeFont held : font->held)
                if (held->face->file == other.path && held->face->index == other.index)
                    found = held;
            if (found == font) {
                AGNativeFaceRec* const opened = RetainFace(other);
                if (!opened)
                    return false;
                found = NewFont(opened, font->size);
                font->held.push_back(found);
            }
            if (!AGNativeFontGetGlyph(found, codePoint))
                found = font;
            return found != font;
        });
    }
    font->fallbacks.emplace(codePoint, found);
    return found;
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
    if (!font)
        return 0;
    AGNativeFaceRec* face = font->face;
    if (codePoint >= 256)
        return FT_Get_Char_Index(face->face, codePoint);
    if (face->latinGlyphs.empty())
        face->latinGlyphs.assign(256, kLatinUnknown);
    uint32_t& glyph = face->latinGlyphs[codePoint];
    if (glyph == kLatinUnknown)
        glyph = FT_Get_Char_Index(face->face, codePoint);
    return glyph;
}

double AGNativeFontGetAdvance(AGNativeFont font, unsigned int glyph)
{
    return font ? Scaled(font, double(GlyphUnits(font->face, glyph).advance)) : 0.0;
}

bool AGNativeFontGetGlyphBounds(AGNativeFont font, unsigned int glyph, AGRect* bounds)
{
    *bounds = AGRect{0.0, 0.0, 0.0, 0.0};
    if (!font)
        return false;
    AGNativeGlyphUnits const& units = GlyphUnits(font->face, glyph);
    if (units.state != 2)
        return false;
    *bounds = AGRect{Scaled(font, units.x1), Scaled(font, units.y1), Scaled(font, units.x2), Scaled(font, units.y2)};
    return true;
}

double AGNativeFontGetUnderlinePosition(AGNativeFont font)
{
    return font ? Scaled(font, font->face->face->underline_position) : 0.0;
}

double AGNativeFontGetUnderlineThickness(AGNativeFont font)
{
    if (!font)
        return 0.0;
    // A face without the measure gets the usual stem of a twentieth of the
    // size.
    int thickness = font->face->face->underline_thickness;
    return thickness > 0 ? Scaled(font, thickness) : font->size / 20.0;
}

bool AGNativeFontAddGlyphOutline(AGNativeFont font, unsigned int glyph, AGPoint const& at, AGGlyphOutlineSink* sink)
{
    if (!font || !sink)
        return false;
    FT_Face face = font->face->face;
    if (FT_Load_Glyph(face, glyph, kDesignLoad | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    static FT_Outline_Funcs const kFuncs = {
        &OutlineWalk::Move, &OutlineWalk::Line, &OutlineWalk::Conic, &OutlineWalk::Cubic, 0, 0};
    OutlineWalk walk = {sink, font->size / face->units_per_EM, at, false};
    if (FT_Outline_Decompose(&face->glyph->outline, &kFuncs, &walk) != 0)
        return false;
    // FreeType's contours are closed shapes.
    if (walk.open)
        sink->Close();
    return true;
}

cairo_font_face_t* AGNativeFontGetCairoFace(AGNativeFont font)
{
    if (!font)
        return nullptr;
    AGNativeFaceRec* rec = font->face;
    if (rec->cairoFace)
        return rec->cairoFace;
    // Glyphs are drawn unhinted, as they are measured.
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(rec->face, FT_LOAD_NO_HINTING);
    if (cairo_font_face_status(cairoFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairoFace);
        return nullptr;
    }
    // Cairo keeps faces in its caches after we let go of them: until it
    // frees its own, it holds a reference to the FreeType face and keeps the
    // library.
    if (cairo_font_face_set_user_data(cairoFace, &kCairoFaceHoldKey, rec->face, &ReleaseCairoFaceHold) !=
        CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairoFace);
        return nullptr;
    }
    FT_Reference_Face(rec->face);
    ++sLibraryUsers;
    rec->cairoFace = cairoFace;
    return cairoFace;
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

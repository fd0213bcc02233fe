/*
 * Wraps a toolkit typeface so that characters its face file lacks are measured and drawn from
 * other installed fonts. SourceOf chooses a face for a character, the layout methods pack that
 * face and the character into one glyph number, and the outline methods unpack it again. Font
 * metrics and the primary's own glyphs come from the wrapped typeface. Opened faces are shared
 * between instances through Fonts, while chosen sources and finished outlines are cached in each
 * instance; the methods that reach either do so under one lock.
 */
#include "app/toolkit/JCFallbackTypeface.h"

#include "graphics/text/AGFallbackFaces.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A character drawn from a fallback face has a glyph number of its own: the
// character in the low bits, the face's number plus one above them (the
// primary's glyph numbers are characters, all below 2^21).
constexpr int kFaceShift = 21;
// The low 21 bits, 0x1FFFFF; the highest Unicode character, 0x10FFFF, fits in them.
constexpr int kCharacterMask = (1 << kFaceShift) - 1;
// Keeps glyph numbers within a positive int: the last face, 999, gives 1000 shifted left by 21, or
// 2,097,152,000, and the character still fits below 2^31. Such face numbers also fit the int16_t
// entries of latinSources.
constexpr int kMostFaces = 1000;

// Plus one, this gives 0 in the high bits, which is how a glyph number of the primary looks.
constexpr int kFromPrimary = -1;
// Marks an entry of latinSources not looked up yet; it has to differ from kFromPrimary, which is a
// finished answer.
constexpr int16_t kUnknown = -2;

// FreeType faces are not safe across threads, and the toolkit may lay text
// out on any: every instance's work on fonts goes under one lock. Recursive:
// the toolkit's typeface may ask for its own fallback font, which comes back
// through the look and feel to Wrap.
std::recursive_mutex& FontsLock()
{
    static std::recursive_mutex sLock;
    return sLock;
}

// Control characters are the toolkit's business (line breaks, tabs): they
// stay with the primary, whatever it draws for them.
bool IsControl(juce::juce_wchar c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Walks a FreeType outline into a toolkit path, y downwards, scaled.
struct OutlineWalk {
    juce::Path* path;
    float scale;
    bool open;

    float X(FT_Vector const* v) const { return static_cast<float>(v->x) * scale; }
    float Y(FT_Vector const* v) const { return -static_cast<float>(v->y) * scale; }
    static OutlineWalk* Of(void* user) { return static_cast<OutlineWalk*>(user); }
    static int Move(FT_Vector const* to, void* user)
    {
        OutlineWalk* const walk = Of(user);
        // FreeType reports where a contour starts but not where it ends, so each new start closes
        // the one before. The last contour is left open for the caller to close.
        if (walk->open)
            walk->path->closeSubPath();
        walk->path->startNewSubPath(walk->X(to), walk->Y(to));
        walk->open = true;
        // Zero tells FreeType to go on; another value would stop the walk.
        return 0;
    }
    static int Line(FT_Vector const* to, void* user)
    {
        Of(user)->path->lineTo(Of(user)->X(to), Of(user)->Y(to));
        return 0;
    }
    static int Conic(FT_Vector const* control, FT_Vector const* to, void* user)
    {
        OutlineWalk* const walk = Of(user);
        walk->path->quadraticTo(walk->X(control), walk->Y(control), walk->X(to), walk->Y(to));
        return 0;
    }
    static int Cubic(FT_Vector const* control1, FT_Vector const* control2, FT_Vector const* to, void* user)
    {
        OutlineWalk* const walk = Of(user);
        walk->path->cubicTo(walk->X(control1), walk->Y(control1), walk->X(control2), walk->Y(control2), walk->X(to),
                            walk->Y(to));
        return 0;
    }
};

}  // namespace

// The FreeType library and every face opened for the typefaces, numbered in
// the order they were opened; it lives while any typeface does.
struct JCFallbackTypeface::Fonts {
    struct Face {
        std::string file;
        int index = 0;
        // Stays null for a file that could not be used; the entry is kept so that the file is not
        // tried again.
        FT_Face face = nullptr;
        juce::String family;
    };

    FT_Library library = nullptr;
    std::vector<Face> faces;

    Fonts() = default;
    Fonts(Fonts const&) = delete;
    Fonts& operator=(Fonts const&) = delete;
    ~Fonts()
    {
        // Faces go before the library, because FT_Done_FreeType frees the faces it still has and
        // their handles would then be dead.
        for (Face& face : faces)
            FT_Done_Face(face.face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }

    // Returns the living set or makes a new one, null when fontconfig or FreeType cannot start.
    // The static pointer is weak, so the set ends with its last user. The function takes no lock
    // itself: Wrap calls it under FontsLock.
    static std::shared_ptr<Fonts> Shared()
    {
        static std::weak_ptr<Fonts> sShared;
        std::shared_ptr<Fonts> fonts = sShared.lock();
        if (fonts != nullptr)
            return fonts;
        if (!FcInit())
            return nullptr;
        fonts = std::make_shared<Fonts>();
        if (FT_Init_FreeType(&fonts->library) != 0) {
            // The destructor must not release a library that was never set up.
            fonts->library = nullptr;
            return nullptr;
        }
        sShared = fonts;
        return fonts;
    }

    // The number of the face of that file and index, opened on first use;
    // -1 when FreeType cannot read it as a scalable face.
    int Open(std::string const& file, int index)
    {
        // A face's number is its place in the vector. Entries are never removed or reordered, as
        // cached sources and glyph numbers given out depend on them.
        for (size_t k = 0; k < faces.size(); ++k)
            if (faces[k].file == file && faces[k].index == index)
                return faces[k].face != nullptr ? static_cast<int>(k) : -1;
        Face face;
        face.file = file;
        face.index = index;
        if (FT_New_Face(library, file.c_str(), index, &face.face) != 0)
            face.face = nullptr;
        // The em and the height from ascender to descender are divisors later on, so a face where
        // either is unusable is turned away here.
        if (face.face != nullptr && (!FT_IS_SCALABLE(face.face) || face.face->units_per_EM == 0 ||
                                     face.face->ascender - face.face->descender <= 0)) {
            FT_Done_Face(face.face);
            face.face = nullptr;
        }
        if (face.face != nullptr) {
            // A face without a Unicode map gets its first map instead, so that character lookups
            // have a table to search.
            if (FT_Select_Charmap(face.face, FT_ENCODING_UNICODE) != 0 && face.face->num_charmaps > 0)
                FT_Set_Charmap(face.face, face.face->charmaps[0]);
            face.family = juce::String::fromUTF8(face.face->family_name != nullptr ? face.face->family_name : "");
        }
        // Failures are stored too: the next request for the same file and index gets -1 without
        // reading it again.
        faces.push_back(std::move(face));
        return faces.back().face != nullptr ? static_cast<int>(faces.size() - 1) : -1;
    }
};

// A finished outline and advance, already scaled to a font height of 1. An empty path is valid, as
// for a space.
struct JCFallbackTypeface::FallbackGlyph {
    juce::Path path;
    float advance = 0.0f;
};

struct JCFallbackTypeface::State {
    juce::Typeface::Ptr primary;
    // Holding a share keeps the FreeType faces open for as long as this typeface may use them.
    std::shared_ptr<Fonts> fonts;
    int primaryFace = -1;
    // The primary's em in the toolkit's units (a font height of 1 spans its
    // ascender to its descender): fallback glyphs take the same em.
    float em = 1.0f;
    AGFaceFile primaryFile;
    // The installed fonts that stand in for the primary's missing
    // characters, made when a character first needs one.
    std::unique_ptr<AGFallbackFaces> fallbacks;
    std::array<int16_t, 256> latinSources;
    std::unordered_map<juce::juce_wchar, int> sources;
    // References to elements of an unordered_map survive later insertions, which lets
    // FindFallbackGlyph hand out pointers into it.
    std::unordered_map<int, FallbackGlyph> glyphs;
};

// Gives back the typeface it was passed when there is nothing to wrap, when it is already a
// wrapper, or when its face file cannot be found or opened. Callers therefore cannot count on
// getting a JCFallbackTypeface.
juce::Typeface::Ptr JCFallbackTypeface::Wrap(juce::Typeface::Ptr primary)
{
    if (primary == nullptr || dynamic_cast<JCFallbackTypeface*>(primary.get()) != nullptr)
        return primary;
    std::lock_guard<std::recursive_mutex> const lock(FontsLock());
    std::shared_ptr<Fonts> fonts = Fonts::Shared();
    // The face file the toolkit reads for the typeface's family and style.
    AGFaceFile file;
    if (fonts == nullptr || !AGFaceFile::OfFamilyAndStyle(nullptr, primary->getName().toStdString(),
                                                          primary->getStyle().toStdString(), &file))
        return primary;
    int const face = fonts->Open(file.path, file.index);
    if (face < 0)
        return primary;
    return new JCFallbackTypeface(primary, std::move(fonts), face, file);
}

JCFallbackTypeface::JCFallbackTypeface(juce::Typeface::Ptr primary, std::shared_ptr<Fonts> fonts, int primaryFace,
                                       AGFaceFile const& primaryFile)
    : juce::Typeface(primary->getName(), primary->getStyle()), mState(std::make_unique<State>())
{
    // Read before fonts is moved into the state below; the handle stays valid because the state
    // keeps the set alive.
    FT_Face const face = fonts->faces[static_cast<size_t>(primaryFace)].face;
    mState->primary = primary;
    mState->primaryFile = primaryFile;
    mState->fonts = std::move(fonts);
    mState->primaryFace = primaryFace;
    // With 2048 units to the em, ascender 1900 and descender -500, this is 2048 / 2400, about
    // 0.853.
    mState->em = static_cast<float>(face->units_per_EM) / static_cast<float>(face->ascender - face->descender);
    // Zero is a valid face number, so the table must hold kUnknown before the first lookup.
    mState->latinSources.fill(kUnknown);
}

JCFallbackTypeface::~JCFallbackTypeface()
{
    std::lock_guard<std::recursive_mutex> const lock(FontsLock());
    // Released by hand while the lock is held: left to the member's own destructor, the faces
    // could be closed after the lock was gone.
    mState.reset();
}

juce::Typeface::Ptr JCFallbackTypeface::GetPrimary() const { return mState->primary; }

// This and the three methods below ask the primary alone, so fallback characters do not change the
// font's metrics.
float JCFallbackTypeface::getAscent() const { return mState->primary->getAscent(); }

float JCFallbackTypeface::getDescent() const { return mState->primary->getDescent(); }

float JCFallbackTypeface::getHeightToPointsFactor() const { return mState->primary->getHeightToPointsFactor(); }

bool JCFallbackTypeface::isHinted() const { return mState->primary->isHinted(); }

// Returns the number of the face that draws the character, or kFromPrimary. The answer is cached,
// also when no font has the character, so the costly search runs once per character. The callers
// hold FontsLock.
int JCFallbackTypeface::SourceOf(juce::juce_wchar character)
{
    if (IsControl(character))
        return kFromPrimary;
    // The lower bound matters because juce_wchar can be signed, and a negative value must not
    // index the array.
    bool const latin = character >= 0 && character < 256;
    if (latin && mState->latinSources[static_cast<size_t>(character)] != kUnknown)
        return mState->latinSources[static_cast<size_t>(character)];
    if (!latin) {
        auto const known = mState->sources.find(character);
        if (known != mState->sources.end())
            return known->second;
    }
    Fonts& fonts = *mState->fonts;
    int source = kFromPrimary;
    Fonts::Face const& primary = fonts.faces[static_cast<size_t>(mState->primaryFace)];
    // FreeType's glyph index 0 stands for a missing character.
    if (FT_Get_Char_Index(primary.face, static_cast<FT_ULong>(character)) == 0) {
        if (mState->fallbacks == nullptr)
            mState->fallbacks =
                std::make_unique<AGFallbackFaces>(nullptr, getName().toStdString(), mState->primaryFile);
        // The callback answers true once an opened face really has the character. If none does,
        // source stays kFromPrimary and the primary draws what it has for it. Open may grow the
        // vector of faces and so invalidate the reference primary, which must not be used from
        // here on.
        mState->fallbacks->Find(static_cast<unsigned int>(character), [&](AGFaceFile const& other) {
            int const face = fonts.Open(other.path, other.index);
            if (face >= 0 && face < kMostFaces &&
                FT_Get_Char_Index(fonts.faces[static_cast<size_t>(face)].face, static_cast<FT_ULong>(character)) != 0)
                source = face;
            return source != kFromPrimary;
        });
    }
    if (latin)
        mState->latinSources[static_cast<size_t>(character)] = static_cast<int16_t>(source);
    else
        mState->sources.emplace(character, source);
    return source;
}

// Builds the glyph on first request and keeps it. The pointer belongs to this typeface's cache; it
// is null when the number names no opened face. The callers hold FontsLock.
JCFallbackTypeface::FallbackGlyph const* JCFallbackTypeface::FindFallbackGlyph(int glyphNumber)
{
    auto const known = mState->glyphs.find(glyphNumber);
    if (known != mState->glyphs.end())
        return &known->second;
    // Undoes the packing: face 2 with U+3042 is (3 << 21) | 0x3042 = 6303810, and shifting back
    // gives 3, less one is 2. A primary glyph number would give -1, which as size_t is huge and
    // fails the next test.
    size_t const source = static_cast<size_t>((glyphNumber >> kFaceShift) - 1);
    if (source >= mState->fonts->faces.size())
        return nullptr;
    FT_Face const face = mState->fonts->faces[source].face;
    FallbackGlyph glyph;
    FT_UInt const index = FT_Get_Char_Index(face, static_cast<FT_ULong>(glyphNumber & kCharacterMask));
    // Brings the face's own units to the primary's em. With an em of 0.853 and 1000 units, an
    // advance of 500 becomes about 0.427.
    float const scale = mState->em / static_cast<float>(face->units_per_EM);
    // Unscaled and unhinted, as the toolkit reads its own glyphs.
    if (FT_Load_Glyph(face, index,
                      FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) == 0) {
        glyph.advance = static_cast<float>(face->glyph->metrics.horiAdvance) * scale;
        // A glyph in another format keeps its advance but has an empty path, so it takes up room
        // without being drawn.
        if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            static FT_Outline_Funcs const kFuncs = {
                &OutlineWalk::Move, &OutlineWalk::Line, &OutlineWalk::Conic, &OutlineWalk::Cubic, 0, 0};
            OutlineWalk walk{&glyph.path, scale, false};
            // Closes the last contour after a complete walk; a walk that broke off is cleared, so
            // no partial shape is drawn.
            if (FT_Outline_Decompose(&face->glyph->outline, &kFuncs, &walk) == 0 && walk.open)
                glyph.path.closeSubPath();
            else if (walk.open)
                glyph.path.clear();
        }
    }
    // A glyph that failed to load is cached as well, empty and with no advance, so it is not
    // loaded again.
    return &mState->glyphs.emplace(glyphNumber, std::move(glyph)).first->second;
}

// Adds up the text in stretches: runs of primary characters are measured by the primary as a
// whole, fallback characters one at a time by their advance.
float JCFallbackTypeface::getStringWidth(juce::String const& text)
{
    std::lock_guard<std::recursive_mutex> const lock(FontsLock());
    float width = 0.0f;
    for (auto t = text.getCharPointer(); !t.isEmpty();) {
        auto const start = t;
        juce::juce_wchar const c = *t;
        int const source = SourceOf(c);
        if (source == kFromPrimary) {
            // A run of the primary's characters keeps its kerning.
            while (!t.isEmpty() && SourceOf(*t) == kFromPrimary)
                ++t;
            // The run covers the whole text, so the primary can measure the original string
            // without a copy.
            if (start == text.getCharPointer() && t.isEmpty())
                return mState->primary->getStringWidth(text);
            width += mState->primary->getStringWidth(juce::String(start, t));
            continue;
        }
        ++t;
        if (FallbackGlyph const* glyph = FindFallbackGlyph(((source + 1) << kFaceShift) | static_cast<int>(c)))
            width += glyph->advance;
    }
    return width;
}

// Appends to both arrays, leaving one more offset than glyphs: each glyph's start, then the end of
// the text. Text is split into runs as in getStringWidth, so that widths and positions agree.
void JCFallbackTypeface::getGlyphPositions(juce::String const& text, juce::Array<int>& glyphs,
                                           juce::Array<float>& xOffsets)
{
    std::lock_guard<std::recursive_mutex> const lock(FontsLock());
    int const firstGlyph = glyphs.size();
    int const firstOffset = xOffsets.size();
    xOffsets.add(0.0f);
    float x = 0.0f;
    for (auto t = text.getCharPointer(); !t.isEmpty();) {
        auto const start = t;
        juce::juce_wchar const c = *t;
        int const source = SourceOf(c);
        if (source == kFromPrimary) {
            while (!t.isEmpty() && SourceOf(*t) == kFromPrimary)
                ++t;
            if (start == text.getCharPointer() && t.isEmpty()) {
                // All of it from the primary: its own positions, untouched.
                glyphs.removeRange(firstGlyph, glyphs.size() - firstGlyph);
                // The leading zero added above has to go too, since the primary adds its own.
                xOffsets.removeRange(firstOffset, xOffsets.size() - firstOffset);
                mState->primary->getGlyphPositions(text, glyphs, xOffsets);
                return;
            }
            juce::Array<int> runGlyphs;
            juce::Array<float> runOffsets;
            mState->primary->getGlyphPositions(juce::String(start, t), runGlyphs, runOffsets);
            glyphs.addArray(runGlyphs);
            // Skips the run's first offset, which is the position already stored as x. A run with
            // offsets 0, 0.6 and 1.1 placed at x = 2 adds 2.6 and 3.1, and x moves on to 3.1.
            for (int i = 1; i < runOffsets.size(); ++i)
                xOffsets.add(x + runOffsets[i]);
            x += runOffsets.isEmpty() ? 0.0f : runOffsets.getLast();
            continue;
        }
        ++t;
        int const number = ((source + 1) << kFaceShift) | static_cast<int>(c);
        FallbackGlyph const* const glyph = FindFallbackGlyph(number);
        // The number is added even without a glyph, together with an offset, to keep the two
        // arrays in step.
        glyphs.add(number);
        x += glyph != nullptr ? glyph->advance : 0.0f;
        xOffsets.add(x);
    }
}

bool JCFallbackTypeface::getOutlineForGlyph(int glyphNumber, juce::Path& path)
{
    std::lock_guard<std::recursive_mutex> const lock(FontsLock());
    // High bits of zero mean a number of the primary's own, which it must resolve itself.
    if ((glyphNumber >> kFaceShift) <= 0)
        return mState->primary->getOutlineForGlyph(glyphNumber, path);
    FallbackGlyph const* const glyph = FindFallbackGlyph(glyphNumber);
    if (glyph == nullptr)
        return false;
    // Replaces what the caller's path held with a copy, so the cached outline stays untouched by
    // later changes to it.
    path = glyph->path;
    return true;
}

juce::EdgeTable* JCFallbackTypeface::getEdgeTableForGlyph(int glyphNumber, juce::AffineTransform const& transform,
                                                          float fontHeight)
{
    std::lock_guard<std::recursive_mutex> const lock(FontsLock());
    if ((glyphNumber >> kFaceShift) <= 0)
        return mState->primary->getEdgeTableForGlyph(glyphNumber, transform, fontHeight);
    FallbackGlyph const* const glyph = FindFallbackGlyph(glyphNumber);
    // Nothing to fill for a blank glyph such as a space, so there is no table.
    if (glyph == nullptr || glyph->path.isEmpty())
        return nullptr;
    // The bounds are taken after the transform and widened by one pixel on the left and right. The
    // new table is the caller's to delete.
    return new juce::EdgeTable(glyph->path.getBoundsTransformed(transform).getSmallestIntegerContainer().expanded(1, 0),
                               glyph->path, transform);
}

juce::String JCFallbackTypeface::GetFamilyOfCharacter(juce::juce_wchar character)
{
    std::lock_guard<std::recursive_mutex> const lock(FontsLock());
    int const source = SourceOf(character);
    // Control characters, and characters found in no installed font, report this typeface's own
    // name.
    return source == kFromPrimary ? getName() : mState->fonts->faces[static_cast<size_t>(source)].family;
}

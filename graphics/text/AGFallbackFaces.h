#pragma once

// AGFallbackFaces: where a character a font's face lacks is drawn from. One
// search for the document view's native fonts (AGNativeFont) and the
// toolkit's typefaces alike: the installed fonts in fontconfig's order for
// the face's family, weight and slant, so that a bold or italic font takes a
// bold or italic face where one has the character (as a font made with
// those traits asks for them), then the plainer ones. Faces are found through
// fontconfig only; opening and reading them stays with the caller.

#include "graphics/text/AGNativeFont.h"

#include <functional>
#include <string>
#include <vector>

struct _FcConfig;
struct _FcPattern;
struct _FcFontSet;

// An installed face: its file, its index in the file, and what fontconfig
// says of it.
struct AGFaceFile {
    std::string path;                   // UTF-8
    int index = 0;                      // the face in a collection file
    std::vector<std::string> families;  // UTF-8, in the face's order
    AGNativeFontTraits traits = 0;

    bool IsSameFace(AGFaceFile const& other) const { return path == other.path && index == other.index; }

    // The face a fontconfig pattern names; false when it names no file.
    // Demi-bold and heavier faces are bold; oblique and italic ones italic.
    static bool OfPattern(_FcPattern* pattern, AGFaceFile* face);

    // The installed outline face of exactly that family (UTF-8) with the
    // style name (letter case aside), else its "Regular" one, else any of its
    // styles (the first file by path among equals); false when the family has
    // none. Config null: fontconfig's current one.
    static bool OfFamilyAndStyle(_FcConfig* config, std::string const& family, std::string const& style,
                                 AGFaceFile* face);
};

class AGFallbackFaces
{
public:
    // The faces that stand in for `primary`'s missing characters, in the
    // order fontconfig sorts its fonts for `family` (UTF-8, the primary's)
    // and the primary's traits, read here. Config null: fontconfig's current
    // one.
    AGFallbackFaces(_FcConfig* config, std::string const& family, AGFaceFile primary);
    ~AGFallbackFaces();
    AGFallbackFaces(AGFallbackFaces const&) = delete;
    AGFallbackFaces& operator=(AGFallbackFaces const&) = delete;

    // Offers `take` each installed outline face other than the primary whose
    // character set has the code point, best first, until it takes one (it
    // answers true once it has opened the face and found the glyph); whether
    // one was taken.
    bool Find(unsigned int codePoint, std::function<bool(AGFaceFile const&)> const& take);

private:
    AGFaceFile mPrimary;
    _FcFontSet* mOrder = nullptr;
};

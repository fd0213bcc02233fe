#pragma once

// Our own line layout: text cut into lines at every CR and every LF, each
// character mapped alone to a glyph of the font, or of the installed font
// that has it when the font lacks it (no shaping, no ligatures), glyphs
// placed by their advances. Each line knows its typographic width
// (the sum of its advances) and its ink box. The break characters belong to
// no line and are neither drawn nor measured.

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "foundation/text/AKUniString.h"
#include "graphics/text/AGNativeFont.h"
#include "graphics/text/AGTextAlignment.h"

#include <vector>

// The UTF-16 units of a text given in either form: the engine (Mac Roman)
// string when it is not empty, converted through the foundation, otherwise
// the UTF-16 array itself.
class AGTextUnits
{
public:
    AGTextUnits(AKString const& text, AKUniChars const& utext);
    AGTextUnits(AGTextUnits const&) = delete;
    AGTextUnits& operator=(AGTextUnits const&) = delete;

    unsigned short const* Data() const { return fData; }
    unsigned int Count() const { return fCount; }

private:
    static constexpr unsigned int kLocalUnits = 128;
    unsigned short fLocal[kLocalUnits];
    std::vector<unsigned short> fHeap;
    unsigned short const* fData = nullptr;
    unsigned int fCount = 0;
};

struct AGTextLine {
    unsigned int first;  // index of the line's first glyph
    unsigned int count;  // glyphs in the line
    double width;        // sum of the advances
    AGRect ink;          // ink box from the line's origin (pen at 0 on the baseline); all zero without ink
    bool hasInk;
};

class AGTextLayout
{
public:
    // Lays the units out with the font (which must exist). Without
    // breakLines the CR and LF characters are left out and the text stays on
    // one line.
    void Layout(AGNativeFont font, unsigned short const* units, unsigned int count, bool breakLines);

    std::vector<AGTextLine> const& Lines() const { return fLines; }
    bool IsMultiLine() const { return fLines.size() > 1; }
    // Each glyph, the font it is drawn from (the layout's or a fallback kept
    // with it) and its pen position from its line's origin.
    std::vector<unsigned int> const& Glyphs() const { return fGlyphs; }
    std::vector<AGNativeFont> const& Fonts() const { return fFonts; }
    std::vector<double> const& Positions() const { return fPositions; }

private:
    void StartLine();

    std::vector<AGTextLine> fLines;
    std::vector<unsigned int> fGlyphs;
    std::vector<AGNativeFont> fFonts;
    std::vector<double> fPositions;
};

// Where a line's origin goes from its anchor along x, for drawing: one line
// alone moves left by the width of its ink (half of it for centre); the
// lines of a multi-line text by their typographic width.
double AGTextLineDrawOffset(AGTextLine const& line, bool multiLine, AGTextAlignment alignment);

#pragma once

// JCFallbackTypeface: the toolkit typeface of a font that draws every
// character it can. The toolkit's own typeface on Linux reads one face file
// with FreeType and draws its missing-glyph box for a character the face
// lacks (a Chinese ideograph in DejaVu Sans). This one draws each character
// from that typeface when its face has the glyph, and otherwise from the
// first installed font that has it, in fontconfig's order for the family
// and the face's weight and slant (AGFallbackFaces, the document view's
// search too); the character's advance is then that font's, scaled to the same
// em. A text whose characters the face all has is measured and drawn by the
// toolkit's typeface alone, so it looks exactly as it did. Safe on any
// thread (one lock for the fonts of every instance).

#include <juce_graphics/juce_graphics.h>

#include <memory>

struct AGFaceFile;

class JCFallbackTypeface : public juce::Typeface
{
public:
    // The typeface to draw with instead of `primary` (a typeface the toolkit
    // made for a font): a fallback typeface over it when its face file is
    // found through fontconfig, otherwise `primary` itself (also when it is
    // null or already one of these).
    static juce::Typeface::Ptr Wrap(juce::Typeface::Ptr primary);

    ~JCFallbackTypeface() override;

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth(juce::String const& text) override;
    void getGlyphPositions(juce::String const& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph(int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph(int glyphNumber, juce::AffineTransform const& transform,
                                          float fontHeight) override;
    bool isHinted() const override;

    // The typeface the toolkit made, which draws what its face has.
    juce::Typeface::Ptr GetPrimary() const;
    // The family a character is drawn from: the primary's name when its face
    // has the glyph (or when no installed font has it: the box stays), else
    // the fallback font's family.
    juce::String GetFamilyOfCharacter(juce::juce_wchar character);

    struct Fonts;

private:
    JCFallbackTypeface(juce::Typeface::Ptr primary, std::shared_ptr<Fonts> fonts, int primaryFace,
                       AGFaceFile const& primaryFile);

    // -1: from the primary; otherwise the fallback face's number in Fonts.
    int SourceOf(juce::juce_wchar character);
    // The glyph drawn for a character taken from a fallback face, read once.
    struct FallbackGlyph;
    FallbackGlyph const* FindFallbackGlyph(int glyphNumber);

    struct State;
    std::unique_ptr<State> mState;

    JUCE_DECLARE_NON_COPYABLE(JCFallbackTypeface)
};

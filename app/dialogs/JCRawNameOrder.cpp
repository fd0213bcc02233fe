/*
 * Orders file names for a list and folds them for finding by their first letters. JCRawFolded maps
 * a name character by character through FoldedChar. JCRawCompareNames runs CompareNatural on the
 * folded names, then on the names as given when the folded ones tie. Nothing is kept between
 * calls.
 */
#include "app/dialogs/JCRawNameOrder.h"

namespace {

// A character folded for ordering and finding: the base letter of the
// accented Latin ones, lower case.
juce::juce_wchar FoldedChar(juce::juce_wchar c)
{
    // U+00C0 to U+00FF, then U+0100 to U+017F; "*" keeps the character.
    static char const kLatin1[] = "aaaaaaaceeeeiiiidnooooo*ouuuuytsaaaaaaaceeeeiiiidnooooo*ouuuuyty";
    static char const kExtendedA[] =
        "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiiijjkkkllllllllllnnnnnnnnnoooooo"
        "oorrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
    // The character's distance from U+00C0 is its place in the table: U+00E9 is place 41, an "e".
    // The range is tested first, so the index stays within the 64 entries.
    if (c >= 0xC0 && c <= 0xFF && kLatin1[c - 0xC0] != '*')
        return static_cast<juce::juce_wchar>(kLatin1[c - 0xC0]);
    if (c >= 0x100 && c <= 0x17F)
        return static_cast<juce::juce_wchar>(kExtendedA[c - 0x100]);
    if (c >= 'A' && c <= 'Z')
        return c + ('a' - 'A');
    return c < 0x80 ? c : juce::CharacterFunctions::toLowerCase(c);
}

bool IsDigit(juce::juce_wchar c) { return c >= '0' && c <= '9'; }

// Natural order by code points: a run of digits by its value (then by its
// length, so that "07" follows "7").
int CompareNatural(juce::String const& a, juce::String const& b)
{
    juce::String::CharPointerType p = a.getCharPointer();
    juce::String::CharPointerType q = b.getCharPointer();
    for (;;) {
        juce::juce_wchar const c = *p;
        juce::juce_wchar const d = *q;
        if (c == 0 || d == 0)
            return c == d ? 0 : (c == 0 ? -1 : 1);
        if (IsDigit(c) && IsDigit(d)) {
            juce::String::CharPointerType endP = p;
            juce::String::CharPointerType endQ = q;
            while (*endP == '0')
                ++endP;
            while (*endQ == '0')
                ++endQ;
            juce::String::CharPointerType const startP = endP;
            juce::String::CharPointerType const startQ = endQ;
            while (IsDigit(*endP))
                ++endP;
            while (IsDigit(*endQ))
                ++endQ;
            // The digits are compared as text, so a long run cannot overflow a number: without
            // leading zeros the longer run is the larger, as 10 (two digits) after 9 (one).
            auto const lengthP = startP.lengthUpTo(endP);
            auto const lengthQ = startQ.lengthUpTo(endQ);
            if (lengthP != lengthQ)
                return lengthP < lengthQ ? -1 : 1;
            for (juce::String::CharPointerType x = startP, y = startQ; x != endP; ++x, ++y) {
                if (*x != *y)
                    return *x < *y ? -1 : 1;
            }
            auto const zerosP = p.lengthUpTo(startP);
            auto const zerosQ = q.lengthUpTo(startQ);
            // Equal values are settled here, before the rest of the names is read: "1b" comes
            // before "01a".
            if (zerosP != zerosQ)
                return zerosP < zerosQ ? -1 : 1;
            p = endP;
            q = endQ;
            continue;
        }
        if (c != d)
            return c < d ? -1 : 1;
        ++p;
        ++q;
    }
}

}  // namespace

juce::String JCRawFolded(juce::String const& name)
{
    juce::String folded;
    folded.preallocateBytes(name.getNumBytesAsUTF8() + 8);
    for (juce::juce_wchar c : name)
        folded += juce::String::charToString(FoldedChar(c));
    return folded;
}

int JCRawCompareNames(juce::String const& a, juce::String const& b)
{
    int const folded = CompareNatural(JCRawFolded(a), JCRawFolded(b));
    // Names that fold alike still get a fixed order, "etude" before "Étude" (U+0065 is below
    // U+00C9); zero is left for identical names only.
    return folded != 0 ? folded : CompareNatural(a, b);
}

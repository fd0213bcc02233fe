#pragma once

// The order of the names the program's own browser lists, and the names its
// type-to-find matches: case and the accents of Latin letters aside
// ("Étude" and "etude" fold alike), numbers in their value ("take 9" before
// "take 10"), every other character by its code point, so that Latin names
// come before Greek, Cyrillic and CJK ones.

#include <juce_core/juce_core.h>

// The name folded: accented Latin letters to their base letter, lower case.
juce::String JCRawFolded(juce::String const& name);

// Negative, zero or positive as a lists before, with or after b: folded
// first, then as typed.
int JCRawCompareNames(juce::String const& a, juce::String const& b);

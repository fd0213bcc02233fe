/*
 * Adds the two text alignments to the text record's keys, stored as signed integers.
 */
#include "widgets/appearance/LAppearStaticText.h"

#include "foundation/values/AKDictionary.h"
#include "widgets/appearance/internal/LAppearenceValues.h"

using namespace LAppearenceValues;

void LAppearStaticText::SetAsDictionary(AKDictionary const& dictionary)
{
    LAppearWithText::SetAsDictionary(dictionary);
    // The limits -1 and 1 go in with the read, so no clamp follows as it does for real values in
    // other records.
    ReadSignedClamped(dictionary, kLAppearKey_TextAlignHor, -1, 1, &fTextAlignHor);
    ReadSignedClamped(dictionary, kLAppearKey_TextAlignVer, -1, 1, &fTextAlignVer);
}

void LAppearStaticText::GetAsDictionary(AKDictionary* dictionary) const
{
    LAppearWithText::GetAsDictionary(dictionary);
    WriteInteger(dictionary, kLAppearKey_TextAlignHor, fTextAlignHor);
    WriteInteger(dictionary, kLAppearKey_TextAlignVer, fTextAlignVer);
}

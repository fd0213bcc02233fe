/*
 * Implements the shared levels of the appearance records: the base style name, then border, inset
 * and colours, then the font. Each level calls the one below before handling its own keys, and
 * derived records continue that chain. BaseFields lists the middle level's pairs once for both
 * reading and writing.
 */
#include "widgets/appearance/LAppearence.h"

#include "foundation/values/AKDictionary.h"
#include "graphics/text/AGFont.h"
#include "widgets/appearance/internal/LAppearenceValues.h"

using namespace LAppearenceValues;

namespace {

// The walker decides the direction: FieldReader assigns to the fields, FieldWriter takes them from
// a const record.
template <class Record, class Walk>
void BaseFields(Record& r, Walk const& walk)
{
    walk(kLAppearKey_BorderShape, r.fBorderShape);
    walk(kLAppearKey_BorderSize, r.fBorderSize);
    walk(kLAppearKey_BorderColor, r.fBorderColor);
    walk(kLAppearKey_ContentInset, r.fContentInset);
    walk(kLAppearKey_NormalSize, r.fNormalSize);
    walk(kLAppearKey_NormalBackColor, r.fNormalBackColor);
    walk(kLAppearKey_NormalFillColor, r.fNormalFillColor);
    walk(kLAppearKey_NormalStrokeColor, r.fNormalStrokeColor);
}

}  // namespace

void LAppearence::SetAsDictionary(AKDictionary const& dictionary)
{
    ReadString(dictionary, kLAppearKey_BaseStyle, &fBaseStyle);
}

void LAppearence::GetAsDictionary(AKDictionary* dictionary) const
{
    WriteString(dictionary, kLAppearKey_BaseStyle, fBaseStyle);
}

void LAppearBase::SetAsDictionary(AKDictionary const& dictionary)
{
    LAppearence::SetAsDictionary(dictionary);
    BaseFields(*this, FieldReader{dictionary});
    fBorderSize = ClampLineWidth(fBorderSize);
    // A negative inset becomes 0, and so does a NaN, because it fails the comparison. There is no
    // upper limit.
    fContentInset = fContentInset > 0.0 ? fContentInset : 0.0;
    fNormalSize = ClampLineWidth(fNormalSize);
}

void LAppearBase::GetAsDictionary(AKDictionary* dictionary) const
{
    LAppearence::GetAsDictionary(dictionary);
    BaseFields(*this, FieldWriter{dictionary});
}

double LAppearBase::GetBorderRounding() const { return ShapeRounding(fBorderShape); }

void LAppearWithText::SetAsDictionary(AKDictionary const& dictionary)
{
    LAppearBase::SetAsDictionary(dictionary);
    ReadString(dictionary, kLAppearKey_TextFontName, &fTextFontName);
    ReadReal(dictionary, kLAppearKey_TextFontSize, &fTextFontSize);
    // The alias is replaced in the field itself, so a record read with "DEFAULT" is written back
    // with "Futura". The default family set in the header is not the alias and stays.
    if (fTextFontName == AKString(kLAppearDefaultFontAlias))
        fTextFontName = kLAppearDefaultFontName;
    // A size of 0.0 becomes 1, so GetFont gets a size within 1 to 256 after any read.
    fTextFontSize = ClampRange(fTextFontSize, 1.0, 256.0);
}

void LAppearWithText::GetAsDictionary(AKDictionary* dictionary) const
{
    LAppearBase::GetAsDictionary(dictionary);
    WriteString(dictionary, kLAppearKey_TextFontName, fTextFontName);
    WriteReal(dictionary, kLAppearKey_TextFontSize, fTextFontSize);
}

AGFont LAppearWithText::GetFont() const { return AGFont(fTextFontName, fTextFontSize); }

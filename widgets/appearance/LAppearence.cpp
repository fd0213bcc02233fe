#include "widgets/appearance/LAppearence.h"

#include "foundation/values/AKDictionary.h"
#include "graphics/text/AGFont.h"
#include "widgets/appearance/internal/LAppearenceValues.h"

using namespace LAppearenceValues;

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
    ReadUnsigned(dictionary, kLAppearKey_BorderShape, &fBorderShape);
    ReadReal(dictionary, kLAppearKey_BorderSize, &fBorderSize);
    ReadColor(dictionary, kLAppearKey_BorderColor, &fBorderColor);
    ReadReal(dictionary, kLAppearKey_ContentInset, &fContentInset);
    ReadReal(dictionary, kLAppearKey_NormalSize, &fNormalSize);
    ReadColor(dictionary, kLAppearKey_NormalBackColor, &fNormalBackColor);
    ReadColor(dictionary, kLAppearKey_NormalFillColor, &fNormalFillColor);
    ReadColor(dictionary, kLAppearKey_NormalStrokeColor, &fNormalStrokeColor);
    fBorderSize = ClampLineWidth(fBorderSize);
    fContentInset = fContentInset > 0.0 ? fContentInset : 0.0;
    fNormalSize = ClampLineWidth(fNormalSize);
}

void LAppearBase::GetAsDictionary(AKDictionary* dictionary) const
{
    LAppearence::GetAsDictionary(dictionary);
    WriteInteger(dictionary, kLAppearKey_BorderShape, fBorderShape);
    WriteReal(dictionary, kLAppearKey_BorderSize, fBorderSize);
    WriteColor(dictionary, kLAppearKey_BorderColor, fBorderColor);
    WriteReal(dictionary, kLAppearKey_ContentInset, fContentInset);
    WriteReal(dictionary, kLAppearKey_NormalSize, fNormalSize);
    WriteColor(dictionary, kLAppearKey_NormalBackColor, fNormalBackColor);
    WriteColor(dictionary, kLAppearKey_NormalFillColor, fNormalFillColor);
    WriteColor(dictionary, kLAppearKey_NormalStrokeColor, fNormalStrokeColor);
}

double LAppearBase::GetBorderRounding() const { return ShapeRounding(fBorderShape); }

void LAppearWithText::SetAsDictionary(AKDictionary const& dictionary)
{
    LAppearBase::SetAsDictionary(dictionary);
    ReadString(dictionary, kLAppearKey_TextFontName, &fTextFontName);
    ReadReal(dictionary, kLAppearKey_TextFontSize, &fTextFontSize);
    if (fTextFontName == AKString(kLAppearDefaultFontAlias))
        fTextFontName = kLAppearDefaultFontName;
    fTextFontSize = ClampRange(fTextFontSize, 1.0, 256.0);
}

void LAppearWithText::GetAsDictionary(AKDictionary* dictionary) const
{
    LAppearBase::GetAsDictionary(dictionary);
    WriteString(dictionary, kLAppearKey_TextFontName, fTextFontName);
    WriteReal(dictionary, kLAppearKey_TextFontSize, fTextFontSize);
}

AGFont LAppearWithText::GetFont() const { return AGFont(fTextFontName, fTextFontSize); }

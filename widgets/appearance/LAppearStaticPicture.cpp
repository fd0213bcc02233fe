/*
 * Transfers static picture and slate records to and from style dictionaries, base keys first. A
 * static picture has two written forms, chosen by which of its names are filled; a slate adds a
 * single picture name.
 */
#include "widgets/appearance/LAppearStaticPicture.h"

#include "foundation/values/AKDictionary.h"
#include "widgets/appearance/internal/LAppearenceValues.h"

using namespace LAppearenceValues;

void LAppearStaticPicture::SetAsDictionary(AKDictionary const& dictionary)
{
    LAppearBase::SetAsDictionary(dictionary);
    for (unsigned int i = 0; i < 4; ++i) {
        char const* key = kLAppearKey_PictureNameAt[i];
        // The unnumbered key replaces "PictureName0" for the first picture only; pictures 1 to 3
        // are still looked up by number beside it.
        if (i == 0 && dictionary.ContainsKey(kLAppearKey_PictureName))
            key = kLAppearKey_PictureName;
        ReadString(dictionary, key, &fPictureNames[i]);
    }
}

void LAppearStaticPicture::GetAsDictionary(AKDictionary* dictionary) const
{
    LAppearBase::GetAsDictionary(dictionary);
    // With only picture 2 named, the test fails and all four numbered keys are written, the empty
    // ones too, so each name keeps its index.
    if (fPictureNames[1].IsEmpty() && fPictureNames[2].IsEmpty() && fPictureNames[3].IsEmpty()) {
        WriteString(dictionary, kLAppearKey_PictureName, fPictureNames[0]);
        return;
    }
    for (unsigned int i = 0; i < 4; ++i)
        WriteString(dictionary, kLAppearKey_PictureNameAt[i], fPictureNames[i]);
}

LAppearSlate::LAppearSlate()
{
    fBorderColor = AGColor::FromRGBA(255, 255, 255, 40);
    fNormalBackColor = AGColor::FromRGBA(20, 20, 20, 255);
}

void LAppearSlate::SetAsDictionary(AKDictionary const& dictionary)
{
    LAppearBase::SetAsDictionary(dictionary);
    ReadString(dictionary, kLAppearKey_BackPictureName, &fBackPictureName);
}

void LAppearSlate::GetAsDictionary(AKDictionary* dictionary) const
{
    LAppearBase::GetAsDictionary(dictionary);
    WriteString(dictionary, kLAppearKey_BackPictureName, fBackPictureName);
}

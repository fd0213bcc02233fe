#pragma once

// Records of static pictures and slates.

#include "widgets/appearance/LAppearence.h"

// Up to four pictures; the first is read from "PictureName" when the style
// has that key, otherwise from "PictureName0". Written back as a lone
// "PictureName" when pictures 1 to 3 are empty, else as "PictureName0" to
// "PictureName3".
class LAppearStaticPicture : public LAppearBase
{
public:
    void SetAsDictionary(AKDictionary const& dictionary) override;
    void GetAsDictionary(AKDictionary* dictionary) const override;

    AKString fPictureNames[4];
};

class LAppearSlate : public LAppearBase
{
public:
    LAppearSlate();

    void SetAsDictionary(AKDictionary const& dictionary) override;
    void GetAsDictionary(AKDictionary* dictionary) const override;

    AKString fBackPictureName;  // "BackPictureName"
};

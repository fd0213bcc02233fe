#pragma once

// Records of static texts and numeric boxes.

#include "widgets/appearance/LAppearence.h"

// Horizontal alignment: -1 left, 0 centred, 1 right. Vertical: -1 bottom,
// 0 centred, 1 top (y grows upwards).
class LAppearStaticText : public LAppearWithText
{
public:
    void SetAsDictionary(AKDictionary const& dictionary) override;
    void GetAsDictionary(AKDictionary* dictionary) const override;

    int32_t fTextAlignHor = -1;  // "TextAlignHor", -1 to 1
    int32_t fTextAlignVer = 1;   // "TextAlignVer", -1 to 1
};

class LAppearNumericBox : public LAppearWithText
{};

/*
 * Moves a button's pictures and pushed look between its fields and a style dictionary, after the
 * base class has handled the text and border keys. Both directions loop over fPictureCount, which
 * the constructors set, so the two agree on which entries of fPictureNames are in use.
 */
#include "widgets/appearance/LAppearButton.h"

#include "foundation/values/AKDictionary.h"
#include "widgets/appearance/internal/LAppearenceValues.h"

#include <algorithm>

using namespace LAppearenceValues;

// A count of 0 becomes 1 and 5 becomes 3, which keeps the loops below inside the three entries of
// fPictureNames.
LAppearButton::LAppearButton(uint32_t pictureCount) : fPictureCount(std::clamp<uint32_t>(pictureCount, 1, 3)) {}

void LAppearButton::SetAsDictionary(AKDictionary const& dictionary)
{
    LAppearWithText::SetAsDictionary(dictionary);
    for (uint32_t i = 0; i < fPictureCount; ++i) {
        char const* key = kLAppearKey_PictureNameAt[i];
        // Only picture 0 has an unnumbered key, and that key wins when both forms are present.
        if (i == 0 && dictionary.ContainsKey(kLAppearKey_PictureName))
            key = kLAppearKey_PictureName;
        ReadString(dictionary, key, &fPictureNames[i]);
    }
    ReadString(dictionary, kLAppearKey_PushedMaskPictureName, &fPushedMaskPictureName);
    ReadColor(dictionary, kLAppearKey_PushedMaskColor, &fPushedMaskColor);
    ReadBool(dictionary, kLAppearKey_PushedExpanded, &fPushedExpanded);
}

void LAppearButton::GetAsDictionary(AKDictionary* dictionary) const
{
    LAppearWithText::GetAsDictionary(dictionary);
    if (fPictureCount == 1) {
        WriteString(dictionary, kLAppearKey_PictureName, fPictureNames[0]);
    } else {
        // With a count of 0, as in a popup menu, this loop writes no picture key.
        for (uint32_t i = 0; i < fPictureCount; ++i)
            WriteString(dictionary, kLAppearKey_PictureNameAt[i], fPictureNames[i]);
    }
    WriteString(dictionary, kLAppearKey_PushedMaskPictureName, fPushedMaskPictureName);
    WriteColor(dictionary, kLAppearKey_PushedMaskColor, fPushedMaskColor);
    WriteBool(dictionary, kLAppearKey_PushedExpanded, fPushedExpanded);
}

LAppearPopupMenu::LAppearPopupMenu() : LAppearButton(NoPictures{}) { fContentInset = 6.0; }

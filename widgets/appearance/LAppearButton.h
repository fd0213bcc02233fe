#pragma once

// Records of buttons and popup menus. A button has one to three pictures
// (one per state it shows); the first is read from "PictureName" when the
// style has that key, otherwise from "PictureName0". Only as many picture
// keys are read and written as the record has pictures; a one-picture
// record writes "PictureName", others "PictureName0" onwards. The picture
// count itself is never written.

#include "widgets/appearance/LAppearence.h"

class LAppearButton : public LAppearWithText
{
public:
    // The picture count is brought into 1..3.
    explicit LAppearButton(uint32_t pictureCount);

    void SetAsDictionary(AKDictionary const& dictionary) override;
    void GetAsDictionary(AKDictionary* dictionary) const override;

    uint32_t GetPictureCount() const { return fPictureCount; }

    AKString fPictureNames[3];
    AKString fPushedMaskPictureName;                                  // "PushedMaskPictureName"
    AGColor fPushedMaskColor = AGColor::FromRGBA(255, 255, 255, 80);  // "PushedMaskColor"
    bool fPushedExpanded = false;                                     // "PushedExpanded"

protected:
    // For records without pictures (the popup menu).
    struct NoPictures {};
    explicit LAppearButton(NoPictures) : fPictureCount(0) {}

private:
    uint32_t fPictureCount;
};

// A button without pictures whose content sits 6 points in.
class LAppearPopupMenu : public LAppearButton
{
public:
    LAppearPopupMenu();
};

#pragma once

// LStaticPicture: shows one of four pictures, chosen by its state. A path
// picture is filled with the fill colour and outlined with the stroke
// colour; an image is drawn as it is.

#include "graphics/gl/AGLPath.h"
#include "graphics/gl/AGLPicture.h"
#include "widgets/appearance/LAppearStaticPicture.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/panels/LPanel.h"

class LStaticPicture : public LPanel, public LAppearenceClient
{
public:
    LStaticPicture(LPanel* parent, AKString const& style);

    // Clamped to 3; true when it changed.
    virtual bool SetState(unsigned int state);
    // For an index below 4; ignored otherwise.
    virtual void SetPicture(AGLPicture const& picture, unsigned int index);
    virtual void SetPictureName(AKString const& name, unsigned int index);
    void ListenToAppearenceChanged() override;

    unsigned int GetState() const { return fState; }

    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;

private:
    unsigned int fState = 0;
    unsigned int fCount = 4;
    LAppearStaticPicture fAppearence;
    AGLPicture fPictures[4];
    AGLPath fBorderPath;
};

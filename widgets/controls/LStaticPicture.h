#pragma once

// LStaticPicture: shows one of four pictures, chosen by its state. A path
// picture is filled with the fill colour and outlined with the stroke
// colour; an image is drawn as it is.
//
// One made to load when shown loads the pictures its appearance names only
// once it is first visible in its chain (a large picture in a closed drawer
// costs nothing as the window is made, only as the drawer first opens),
// and again at an appearance change while shown; until then it draws
// nothing. The renderer's entries (frames, events, commands) run in its GL
// context, where the pictures are made.

#include "graphics/gl/AGLPath.h"
#include "graphics/gl/AGLPicture.h"
#include "widgets/appearance/LAppearStaticPicture.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/panels/LPanel.h"

class LStaticPicture : public LPanel, public LAppearenceClient
{
public:
    LStaticPicture(LPanel* parent, AKString const& style, bool loadWhenShown = false);

    // Clamped to 3; true when it changed.
    virtual bool SetState(unsigned int state);
    // For an index below 4; ignored otherwise.
    virtual void SetPicture(AGLPicture const& picture, unsigned int index);
    virtual void SetPictureName(AKString const& name, unsigned int index);
    void ListenToAppearenceChanged() override;
    void VisibleOrEnabledStateHasChangedSelf() override;

    unsigned int GetState() const { return fState; }
    // Whether the pictures its appearance names are loaded.
    bool ArePicturesLoaded() const { return fPicturesLoaded; }

    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;

private:
    void LoadPictures();

    bool fLoadWhenShown;
    bool fPicturesLoaded = false;
    unsigned int fState = 0;
    unsigned int fCount = 4;
    LAppearStaticPicture fAppearence;
    AGLPicture fPictures[4];
    AGLPath fBorderPath;
};

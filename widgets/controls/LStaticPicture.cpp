/*
 * Paints a background, then the picture chosen by fState, then a border over both. Pictures are
 * loaded at an appearance change or, for a hidden panel with fLoadWhenShown, put off until it
 * shows. fPicturesLoaded carries that pending work from ListenToAppearenceChanged to
 * VisibleOrEnabledStateHasChangedSelf.
 */
#include "widgets/controls/LStaticPicture.h"

#include "graphics/gl/AGLContext.h"
#include "widgets/controls/LControlResources.h"
#include "widgets/controls/LControlSupport.h"

LStaticPicture::LStaticPicture(LPanel* parent, AKString const& style, bool loadWhenShown)
    : LPanel(parent, 0), LAppearenceClient(fAppearence, style), fLoadWhenShown(loadWhenShown)
{
    UpdatePanelFromAppearence();
}

bool LStaticPicture::SetState(unsigned int state)
{
    if (!LControlSetPictureState(&fState, state, fCount))
        return false;
    SetShouldRefresh();
    return true;
}

void LStaticPicture::SetPicture(AGLPicture const& picture, unsigned int index)
{
    if (LControlSetPictureAt(fPictures, fAppearence.fPictureNames, fCount, index, picture))
        SetShouldRefresh();
}

void LStaticPicture::SetPictureName(AKString const& name, unsigned int index)
{
    if (LControlLoadPictureAt(*this, fPictures, fAppearence.fPictureNames, fCount, index, name))
        SetShouldRefresh();
}

void LStaticPicture::LoadPictures()
{
    for (unsigned int i = 0; i < fCount; ++i)
        LControlLoadPicture(*this, fAppearence.fPictureNames[i], &fPictures[i]);
    fPicturesLoaded = true;
}

void LStaticPicture::ListenToAppearenceChanged()
{
    // The hidden case clears the flag without touching fPictures, so what was set there before
    // stays until LoadPictures runs.
    if (!fLoadWhenShown || IsVisibleInChain())
        LoadPictures();
    else
        fPicturesLoaded = false;
    LControlBuildBorderPath(*this, &fBorderPath, GetLocalBounds(), fAppearence);
    SetShouldRefresh();
}

void LStaticPicture::VisibleOrEnabledStateHasChangedSelf()
{
    // The flag keeps later changes of visibility or enabling from loading the same pictures again.
    if (!fPicturesLoaded && IsVisibleInChain()) {
        LoadPictures();
        SetShouldRefresh();
    }
}

void LStaticPicture::ResizePanelSelf() { LControlBuildBorderPath(*this, &fBorderPath, GetLocalBounds(), fAppearence); }

void LStaticPicture::DrawPanelSelf(AGLContext const& context) const
{
    LControlFillPath(context, fBorderPath, fAppearence.fNormalBackColor);
    // There is no range check here: SetState must stay the one place that changes fState, as it
    // hands fCount to its helper as the limit.
    AGLPicture const& picture = fPictures[fState];
    if (IsBigEnough() && !picture.IsEmpty()) {
        AGLContext copy(context);
        copy.brush.SetStyleSolid(fAppearence.fNormalFillColor);
        copy.pen.SetStyleSolid(fAppearence.fNormalStrokeColor, fAppearence.fNormalSize);
        copy.DrawPicture(picture, GetLocalBounds(), true, 3);
    }
    if (LControlDrawsBorder(fAppearence, *this))
        LControlStrokePath(context, fBorderPath, fAppearence.fBorderColor, fAppearence.fBorderSize);
}

/*
 * Paints a background and border from one stored path, fBorderPath. Appearance changes and resizes
 * rebuild that path, and drawing only chooses a brush and a pen for it.
 */
#include "widgets/controls/LStaticPanel.h"

#include "graphics/gl/AGLContext.h"
#include "widgets/controls/LControlSupport.h"

LStaticPanel::LStaticPanel(LPanel* parent, AKString const& style)
    : LPanel(parent, 0), LAppearenceClient(fAppearence, style)
{
    // Bases are constructed before members, so the appearance and the path exist only from here
    // on.
    UpdatePanelFromAppearence();
}

void LStaticPanel::ListenToAppearenceChanged()
{
    LControlBuildBorderPath(*this, &fBorderPath, GetLocalBounds(), fAppearence);
    SetShouldRefresh();
}

void LStaticPanel::ResizePanelSelf() { LControlBuildBorderPath(*this, &fBorderPath, GetLocalBounds(), fAppearence); }

void LStaticPanel::DrawPanelSelf(AGLContext const& context) const
{
    if (fBorderPath.IsEmpty())
        return;
    AGLContext copy(context);
    // A part that does not show keeps its null brush or pen, so one DrawPath call serves fill,
    // border or both.
    copy.brush = kAGNullBrush;
    copy.pen = kAGNullPen;
    if (LColorShows(fAppearence.fNormalBackColor))
        copy.brush.SetStyleSolid(fAppearence.fNormalBackColor);
    if (LControlDrawsBorder(fAppearence, *this))
        copy.pen.SetStyleSolid(fAppearence.fBorderColor, fAppearence.fBorderSize);
    copy.DrawPath(fBorderPath);
}

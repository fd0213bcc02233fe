/*
 * Gives the controls one set of rules for border paths, fills, strokes, fonts, rectangles and
 * value glides. The drawing helpers return early when the colour is transparent or the path empty,
 * and otherwise change the brush and pen on a copy of the context. The font helpers keep an
 * appearance record and a live font in agreement, so both must be passed from the same control.
 */
#include "widgets/controls/LControlSupport.h"

#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLPath.h"
#include "widgets/appearance/LAppearence.h"
#include "widgets/appearance/LAppearenceCenter.h"
#include "widgets/panels/LPanel.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/drawers/LLayerControls.h"
#include "widgets/slates/LLayerSlates.h"

#include <algorithm>
#include <cmath>

// Does nothing for a panel without a renderer.
void LControlShowHint(LPanel const& panel, char const* hint)
{
    if (LRenderer* renderer = panel.GetRenderer())
        renderer->ShowCurrentUsefullKeyModifiers(AKString(hint), false);
}

AGColor LColorScaleAlpha(AGColor color, double factor)
{
    // The half makes the cast round to nearest: alpha 255 with factor 0.4 gives 102. Clamping
    // first keeps the cast within range.
    double const a = std::clamp(color.GetAlpha() * factor + 0.5, 0.0, 255.0);
    color.SetAlpha(static_cast<unsigned int>(a));
    return color;
}

namespace {

// The order of the values is fixed by LControlBuildBorderPath: x1, y1, x2, y2, then the rounding.
void BuildRoundedRect(AGLPath* path, LAppearShapeValues const& v)
{
    path->AddRoundedRect(AGRect{v[0], v[1], v[2], v[3]}, v[4], true);
}

}  // namespace

void LControlBuildBorderPath(LPanel const& panel, AGLPath* path, AGRect const& localBounds, LAppearBase const& record)
{
    // A cleared path makes the later fills and strokes return early, so an empty panel draws no
    // outline of its former size.
    if (LRectIsEmpty(localBounds)) {
        path->Clear();
        return;
    }
    // Panels of one shape and size share the renderer's path (and its
    // display lists): a document of many slates builds each shape once.
    LAppearShareShape(panel, &BuildRoundedRect,
                      {localBounds.x1, localBounds.y1, localBounds.x2, localBounds.y2, record.GetBorderRounding()},
                      path);
}

bool LControlDrawsBorder(LAppearBase const& record, LPanel const& panel)
{
    return LColorShows(record.fBorderColor) && record.fBorderSize > 0.0 &&
           (panel.GetOptions() & kLControlOptionNoBorder) == 0;
}

void LControlFillPath(AGLContext const& context, AGLPath const& path, AGColor color)
{
    if (!LColorShows(color) || path.IsEmpty())
        return;
    AGLContext copy(context);
    copy.brush.SetStyleSolid(color);
    copy.pen = kAGNullPen;
    copy.DrawPath(path);
}

void LControlFillPathIn(AGLContext const& context, AGLPath const& path, AGRect const& rect, bool keepAspect,
                        AGColor color)
{
    if (!LColorShows(color) || path.IsEmpty() || LRectIsEmpty(rect))
        return;
    AGLContext copy(context);
    copy.brush.SetStyleSolid(color);
    copy.pen = kAGNullPen;
    copy.DrawPath(path, rect, keepAspect);
}

void LControlStrokePath(AGLContext const& context, AGLPath const& path, AGColor color, double width)
{
    // A width of 0 or less draws nothing.
    if (!LColorShows(color) || width <= 0.0 || path.IsEmpty())
        return;
    AGLContext copy(context);
    copy.brush = kAGNullBrush;
    copy.pen.SetStyleSolid(color, width);
    copy.DrawPath(path);
}

void LControlSetFontFromRecord(LAppearWithText* record, AGFont* font)
{
    *font = record->GetFont();
    record->fTextFontSize = font->GetSize();
}

bool LControlSetFont(LAppearWithText* record, AGFont* font, AGFont const& newFont)
{
    // Compares with the live font, whereas the overload by name compares with the record.
    if (newFont == *font)
        return false;
    record->fTextFontName = newFont.GetName();
    record->fTextFontSize = newFont.GetSize();
    *font = newFont;
    return true;
}

bool LControlSetFont(LAppearWithText* record, AGFont* font, AKString const& name, double size)
{
    if (name == record->fTextFontName && size == record->fTextFontSize)
        return false;
    record->fTextFontName = name;
    record->fTextFontSize = size;
    font->SetName(name, size);
    // The font may settle on another size than the one asked for; GetFont and the record then
    // agree.
    record->fTextFontSize = font->GetSize();
    return true;
}

AGRect LRectScaledAboutCentre(AGRect const& rect, double factor)
{
    // Scaling 0..100 by 1.4 keeps the centre at 50 and gives half a width of 70, so -20..120.
    double const cx = (rect.x1 + rect.x2) * 0.5;
    double const cy = (rect.y1 + rect.y2) * 0.5;
    double const hw = (rect.x2 - rect.x1) * 0.5 * factor;
    double const hh = (rect.y2 - rect.y1) * 0.5 * factor;
    return AGRect{cx - hw, cy - hh, cx + hw, cy + hh};
}

AGRect LRectInset(AGRect const& rect, double dx, double dy)
{
    // Negative distances enlarge the rectangle. Distances above half its size turn it inside out,
    // which LRectIsEmpty reports as empty.
    return AGRect{rect.x1 + dx, rect.y1 + dy, rect.x2 - dx, rect.y2 - dy};
}

// --- Glides ---

LAnimation* LControlNewGlide(LAnimated* host, LAnimID id, unsigned int messageCode, double from, double to)
{
    LTimedFunc const glide(kLTimedFuncEaseOut, from, to, kLControlGlideDuration, true);
    return new LAnimationTimedFunc(host, id, messageCode, glide);
}

bool LControlIsLayerPanel(LPanel const* panel)
{
    // A null panel gives false, since dynamic_cast of null is null.
    return dynamic_cast<LLayerSlates const*>(panel) != nullptr || dynamic_cast<LLayerControls const*>(panel) != nullptr;
}

bool LControlAnimationCarriesValue(LAnimation const* animation)
{
    // An animation of another type, or a null one, carries no value.
    auto const* timed = dynamic_cast<LAnimationTimedFunc const*>(animation);
    return timed != nullptr && timed->GetTimedFunc().started;
}

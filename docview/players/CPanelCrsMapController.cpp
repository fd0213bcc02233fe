/*
 * Draws the subs of a multi-player as handles over a cached grid and turns touches into changes of
 * their speed and volume. Each drawing works out the handle squares from the subs' present values,
 * and a touch down gives those same squares to fDrag, which then follows the moves until the touch
 * ends or is aborted. ListenToGandler watches the stamp of the sub links and drops a drag when
 * they change. The pads share one set of pictures and count themselves, so that the last one to go
 * clears it.
 */
#include "docview/players/CPanelCrsMapController.h"

#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVPlayerLink.h"
#include "foundation/values/AKStamps.h"
#include "graphics/geometry/AGGeometryArrays.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLImage.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/renderer/LRenderer.h"

#include <cmath>

unsigned int CPanelCrsMapController::sPadCount = 0;

namespace {

// Lines across [from, to] at the positions, joined into one zigzag: up one
// line, along the edge to the next, down that one, and so on.
AGPointArray Zigzag(std::vector<double> const& positions, double from, double to, bool vertical)
{
    // Vertical positions 10 and 20 from 1 to 99 give (10,1), (10,99), (20,99), (20,1). The joins
    // run along the edge, where DrawGrid's frame later covers them.
    AGPointArray points;
    bool up = true;
    for (double const at : positions) {
        double const a = up ? from : to;
        double const b = up ? to : from;
        points.Push(vertical ? AGPoint{at, a} : AGPoint{a, at});
        points.Push(vertical ? AGPoint{at, b} : AGPoint{b, at});
        up = !up;
    }
    return points;
}

void StrokeLines(AGLContext const& context, AGPointArray const& points, AGColor color, double width)
{
    // One position already yields two points, so fewer means there was no position at all.
    if (points.Count() < 2)
        return;
    AGLContext copy(context);
    copy.brush.SetStyleNone();
    copy.pen.SetStyleSolid(color, width);
    copy.DrawLines(points, false);
}

}  // namespace

// fDrag is built from fRange, so fRange must stay declared before it.
CPanelCrsMapController::CPanelCrsMapController(LPanel* parent, QVObjectCursor* multi)
    : LPanel(parent, 0), fMulti(multi), fRange(CPanelCrsMapSharedRange()), fSubLinksStamp(kAKNullStampSync),
      fGrid(&CPanelCrsMapController::DrawGrid, kAGImageQualityBest, AKString("MapController")), fDrag(fRange)
{
    fHandlePath.AddEllipseInRect(AGRect{0.0, 0.0, kCPanelCrsMapHandleSize, kCPanelCrsMapHandleSize}, false);
    if (multi != nullptr)
        fSubLinksStamp = multi->PoolableStampSubLinks();
    ++sPadCount;
}

QVObjectCursor* CPanelCrsMapController::GetMultiPlayer() const { return fMulti.Find(); }

CPanelCrsMapController::~CPanelCrsMapController()
{
    // The textures are made from the shared pictures, so they go before Clear may drop those.
    for (auto& texture : fTextures)
        texture.reset();
    // The first test keeps the unsigned count from wrapping below 0.
    if (sPadCount > 0 && --sPadCount == 0)
        CPanelCrsMapImages::sShared.Clear();
}

AGSize CPanelCrsMapController::PadSize() const
{
    AGRect const& r = GetLocalBounds();
    return AGSize{r.x2 - r.x1, r.y2 - r.y1};
}

bool CPanelCrsMapController::IsDrawable() const
{
    AGSize const size = PadSize();
    // The grid's frame is inset by 1 from each edge, so at a size of 2 nothing would be left
    // between its sides.
    return GetMultiPlayer() != nullptr && size.width > 2.0 && size.height > 2.0;
}

void CPanelCrsMapController::RebuildHandleRects() const
{
    fHandleRects.clear();
    QVObjectCursor const* const multi = GetMultiPlayer();
    if (multi == nullptr)
        return;
    AGSize const size = PadSize();
    QVObjectPlayableArray const& subs = multi->GetFLSubAtomics();
    fHandleRects.reserve(subs.Count());
    for (unsigned int i = 0; i < subs.Count(); ++i) {
        QVObjectPlayable const* const sub = subs[i];
        // A null sub still gets a square, at speed 0 and the lowest volume, so that square k keeps
        // belonging to sub k.
        double const speed = sub != nullptr ? sub->GetUserSpeed() : 0.0;
        double const volume = sub != nullptr ? sub->GetUserVolume() : fRange.volumeMin;
        fHandleRects.push_back(CPanelCrsMapHandleRect(fRange, size, speed, volume));
    }
}

void CPanelCrsMapController::ResizePanelSelf() { fGrid.Invalidate(); }

void CPanelCrsMapController::VisibleOrEnabledStateHasChangedSelf()
{
    // Only hiding drops the grid; a pad shown again gets a new one at its next drawing.
    if (!IsVisibleInChain())
        fGrid.Invalidate();
}

void CPanelCrsMapController::DrawGrid(AGLContext const& context, double, AGRect const& bounds, void const* userData)
{
    // The cache calls this as a plain function, so the pad comes back through userData, where
    // DrawPanelSelf passed it.
    auto const* pad = static_cast<CPanelCrsMapController const*>(userData);
    CPanelCrsMapRange const& range = pad->fRange;
    double const w = bounds.x2 - bounds.x1;
    double const h = bounds.y2 - bounds.y1;
    // Half of the frame's 2-wide line falls on each side of its path, so an inset of 1 keeps it
    // inside the image.
    AGPoint const p0{1.0, 1.0};
    AGPoint const p1{w - 1.0, h - 1.0};

    AGLContext back(context);
    back.pen.SetStyleNone();
    back.brush.SetStyleSolid(kCPanelCrsMapBackColor);
    back.DrawRect(bounds);

    // Fine speed lines every 0.1 below speed 1 (the one at 0 lies under the
    // frame, the last under the axis).
    std::vector<double> fine;
    // Counting in whole steps avoids adding up rounding errors: k runs from 0 to 9, for speeds 0.0
    // to 0.9, and the slack keeps out 1.0.
    for (int k = 0; k * 0.1 < 1.0 - 1e-9; ++k)
        fine.push_back(CPanelCrsMapXOfSpeed(range, w, k * 0.1));
    StrokeLines(context, Zigzag(fine, p0.y, p1.y, true), kCPanelCrsMapGridSubColor, 1.0);

    // Every 6 dB across, every whole speed up and down.
    std::vector<double> volumes;
    // The slack keeps a line that falls on volumeMax from being lost to rounding.
    for (double v = range.volumeMin; v <= range.volumeMax + 1e-9; v += 6.0)
        volumes.push_back(CPanelCrsMapYOfVolume(range, h, v));
    StrokeLines(context, Zigzag(volumes, p0.x, p1.x, false), kCPanelCrsMapGridColor, 1.0);
    std::vector<double> speeds;
    for (double s = 0.0; s <= range.speedMax + 1e-9; s += 1.0)
        speeds.push_back(CPanelCrsMapXOfSpeed(range, w, s));
    StrokeLines(context, Zigzag(speeds, p0.y, p1.y, true), kCPanelCrsMapGridColor, 1.0);

    // The axes: speed 1 and 0 dB.
    double const x1 = CPanelCrsMapXOfSpeed(range, w, 1.0);
    double const y0 = CPanelCrsMapYOfVolume(range, h, 0.0);
    // Drawn after the grid so that the axes cover plain lines at the same place.
    StrokeLines(context, Zigzag({x1}, p0.y, p1.y, true), kCPanelCrsMapGridAxesColor, 1.0);
    StrokeLines(context, Zigzag({y0}, p0.x, p1.x, false), kCPanelCrsMapGridAxesColor, 1.0);

    AGPointArray frame;
    frame.Push(p0);
    frame.Push(AGPoint{p1.x, p0.y});
    frame.Push(p1);
    frame.Push(AGPoint{p0.x, p1.y});
    AGLContext pen(context);
    pen.brush.SetStyleNone();
    pen.pen.SetStyleSolid(kCPanelCrsMapGridAxesColor, 2.0);
    pen.DrawLines(frame, true);
}

// Null tells the caller to draw the plain round handle. A missing picture is asked for again at
// the next drawing, while an empty texture is kept and not rebuilt.
AGLImage const* CPanelCrsMapController::HandleTexture(unsigned int index) const
{
    if (index >= kCPanelCrsMapNumberedHandles)
        return nullptr;
    if (fTextures[index] == nullptr) {
        AGImage const* const picture = CPanelCrsMapImages::sShared.GetHandleImage(index);
        if (picture == nullptr)
            return nullptr;
        fTextures[index] = std::make_unique<AGLImage>(*picture);
    }
    return fTextures[index]->IsEmpty() ? nullptr : fTextures[index].get();
}

void CPanelCrsMapController::DrawPanelSelf(AGLContext const& context) const
{
    // This check also establishes that the multi-player exists, which the unchecked
    // GetMultiPlayer() below relies on.
    if (!IsDrawable())
        return;
    fGrid.Draw(context, GetLocalBounds(), this);
    // These squares stay for the next touch down, which is therefore tested against what was last
    // drawn.
    RebuildHandleRects();
    QVObjectPlayableArray const& subs = GetMultiPlayer()->GetFLSubAtomics();
    // The index is tested before it is lowered, so three handles are drawn as 2, 1, 0 and an empty
    // list draws none.
    for (size_t k = fHandleRects.size(); k-- > 0;) {
        QVObjectPlayable const* const sub = k < subs.Count() ? subs[unsigned(k)] : nullptr;
        AGLContext copy(context);
        // In a context of opacity 0.8 an active sub's handle gets 0.6 and any other 0.2.
        copy.opacity = context.opacity * (sub != nullptr && sub->IsRActive() ? 0.75 : 0.25);
        AGRect const& r = fHandleRects[k];
        if (AGLImage const* const texture = HandleTexture(unsigned(k))) {
            copy.DrawImage(*texture, r, false, kAGImageQualityBest);
            continue;
        }
        copy.pen.SetStyleNone();
        copy.brush.SetStyleSolid(kCPanelCrsMapHandleBackColor);
        copy.DrawPath(fHandlePath, r, false);
    }
}

bool CPanelCrsMapController::DoTouchCatchSelf(AGPoint const&, unsigned int, LKeyModifier,
                                              LTouchEventRequire* require) const
{
    if (require != nullptr)
        *require |= kLTouchRequireAbortable;
    // Touches that miss the handles are caught as well; whether one is held is decided at touch
    // down.
    return true;
}

void CPanelCrsMapController::DoTouchEventSelf(LTouchEvent const& event)
{
    switch (event.state) {
    case kLTouchDown:
        // Begin is tested first, so the modifier help appears only when a drag has started.
        if (fDrag.Begin(GetMultiPlayer(), fHandleRects, event.localPosition, event.modifiers) &&
            GetRenderer() != nullptr)
            GetRenderer()->ShowCurrentUsefullKeyModifiers(AKString(kCPanelCrsMapModifierHelp), false);
        break;
    case kLTouchDrag:
        // The pad's size is read at each move, so a resize during the drag is taken into account.
        if (fDrag.Move(event.finePosition, PadSize()))
            SetShouldRefresh();
        break;
    case kLTouchUp:
        fDrag.End();
        SetShouldRefresh();
        break;
    case kLTouchAbort:
        fDrag.Abort();
        SetShouldRefresh();
        break;
    default:
        break;
    }
}

void CPanelCrsMapController::ListenToGandler(AKTreeActionParam const&)
{
    QVObjectCursor const* const multi = GetMultiPlayer();
    if (multi == nullptr)
        return;
    unsigned int const stamp = multi->PoolableStampSubLinks();
    if (stamp == fSubLinksStamp)
        return;
    // Stored even when nothing is dragged, so that an earlier change cannot drop a later drag.
    fSubLinksStamp = stamp;
    if (fDrag.IsDragging()) {
        // The drag began with the subs as they were then, so it must not outlive a change of the
        // links.
        fDrag.Drop();
        SetShouldRefresh();
    }
}

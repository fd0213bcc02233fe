/*
 * Keeps an array of rows and shows it as a scrolled page, with an outer panel that owns the two
 * scales and stacks the rows panel with its scroller. New rows go through LowUpdateScales, which
 * sets the scales' intervals, and then ContentChanged, which drops the cached drawing.
 * DrawPanelSelf draws the cache, filled by DrawContent, and adds the loading overlays live on top.
 * Touches go the other way, from a local point through the inverse map to a row index, and leave
 * as a message to the owner's delegate.
 */
#include "docview/drawers/CSimpleList.h"

#include "graphics/cairo/AGContext.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/text/AGFont.h"
#include "widgets/appearance/LAppearenceCenter.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/scales/LSandwichScroller.h"
#include "widgets/scales/LScaleCacheInvalidation.h"
#include "widgets/scales/LSharedScale.h"

#include <algorithm>
#include <cmath>

char const* const kCSimpleListWarningIconName = "LayIconWarning.png";

namespace {

constexpr char kItemFontName[] = "Lucida Grande";
constexpr double kItemFontSize = 18.0;
// These insets are added to rectangles already mapped, so they are in drawing units, unlike the
// row pitch and height.
constexpr double kTextInset = 14.0;
constexpr double kTagInset = 8.0;
constexpr double kTagGap = 8.0;
constexpr double kIconRightInset = 8.0;
// The scroller catches the wheel and shows only its right knob.
constexpr unsigned int kScrollerOptions = 0x100 | 0x2000;

AGFont const& ItemFont()
{
    static AGFont const font(AKString(kItemFontName), kItemFontSize, kAGFontStyleRegular);
    return font;
}

// The rectangle through an axis-aligned map (scales and offsets only).
AGRect Mapped(AGAffineTransform const& t, AGRect const& r)
{
    // The corners are sorted again because a map with a negative scale swaps them.
    AGPoint const p1 = AGAffineTransformApply(t, AGPoint{r.x1, r.y1});
    AGPoint const p2 = AGAffineTransformApply(t, AGPoint{r.x2, r.y2});
    return AGRect{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x), std::max(p1.y, p2.y)};
}

// One pitch more than the rows: 3 rows give (3 + 1) × 32 = 128.
double FullHeight(unsigned int rows) { return (double(rows) + 1.0) * kCSimpleListRowPitch; }

// The pitch index under a map height (rows and the empty pitches below).
long PitchAt(unsigned int rows, double y)
{
    // Indices grow downward while y grows upward. With 3 rows, y = 100 gives 28 / 32, pitch 0, and
    // y = 10 gives 118 / 32, pitch 3, the empty one. Floor, unlike a plain cast, makes y = 130
    // give -1 instead of 0.
    return static_cast<long>(std::floor((FullHeight(rows) - y) / kCSimpleListRowPitch));
}

double PitchBottom(unsigned int rows, long pitch) { return (double(rows) - double(pitch)) * kCSimpleListRowPitch; }

}  // namespace

// --- Rows panel ---

CInternalList::CInternalList(CSimpleList* owner, LSharedScale* x, LSharedScale* y, AKString const& style)
    : LPanelScalable(owner, x, y, 0), LAppearenceClient(fAppear, style), fOwner(owner),
      fCache(&CInternalList::DrawContentProc, kAGImageQualityHigh, kAGOrientationVertical)
{
    UpdatePanelFromAppearence();
}

void CInternalList::ContentChanged()
{
    // Needed after a change to anything DrawContent paints: names, tags, warnings or the icon.
    // Progress is not painted there.
    fCache.Invalidate(false);
    SetShouldRefresh();
}

void CInternalList::LowUpdateScales(bool toTop)
{
    LSharedScale* const sx = GetScaleX();
    LSharedScale* const sy = GetScaleY();
    AGRect const& b = GetLocalBounds();
    double const width = b.x2 - b.x1;
    double const height = b.y2 - b.y1;
    bool changed = false;
    if (sx != nullptr) {
        // The setter stands before the || so that it runs even when changed is already true;
        // swapped, a first change would skip the later setters. Full and page are equal here, so
        // nothing scrolls sideways.
        changed = sx->SetFullInterval(AGInterval{0.0, width}) || changed;
        changed = sx->SetPageInterval(AGInterval{0.0, width}) || changed;
    }
    if (sy != nullptr) {
        double const full = FullHeight(fRows.Count());
        changed = sy->SetFullInterval(AGInterval{0.0, full}) || changed;
        // A page taller than the rows is pinned to their top: 3 rows in a height of 200 give the
        // page -72 to 128, and the stripes fill the part below 0. Otherwise the kept top is a map
        // height, which counts from the bottom of the list.
        double const top = (height >= full || toTop) ? full : sy->GetPageInterval().end;
        changed = sy->SetPageInterval(AGInterval{top - height, top}) || changed;
    }
    // The scroller rebuilds its knob; this panel drops its tiles.
    if (changed && sy != nullptr)
        sy->NotifyScaleHasChanged(this, LMessage(kLScaleMessageFull));
}

bool CInternalList::SwapList(CSimpleListRowArray* rows)
{
    unsigned int const before = fRows.Count();
    // A list seen whole had no page of the person's own to keep: grown past
    // its height, it shows its top, as a first fill does.
    AGRect const& b = GetLocalBounds();
    // Measured with the old row count, before the array is replaced: 5 rows need 192 and are seen
    // whole in a height of 200.
    bool const seenWhole = FullHeight(before) <= b.y2 - b.y1;
    // Clearing before the swap is what hands the caller back an empty array.
    fRows.Clear();
    if (rows != nullptr)
        std::swap(fRows, *rows);
    // The scales come first, as the page they set is what gets redrawn. An equal or larger count
    // keeps the page unless the old list was empty or seen whole.
    LowUpdateScales(before == 0 || seenWhole || fRows.Count() < before);
    ContentChanged();
    return true;
}

bool CInternalList::SetProgresses(CSimpleListProgressArray const& values)
{
    // Values are matched to rows by index alone, so they must follow the order of the last
    // SwapList. Surplus values are ignored, and rows beyond the values keep their progress.
    unsigned int const n = std::min(fRows.Count(), values.Count());
    for (unsigned int i = 0; i < n; ++i)
        fRows[i].progress = values[i];
    SetShouldRefresh();
    return true;
}

bool CInternalList::ResetList()
{
    if (fRows.IsEmpty())
        return false;
    fRows.Clear();
    LowUpdateScales(true);
    ContentChanged();
    return true;
}

bool CInternalList::SetShowLeftTags(bool show)
{
    if (show == fShowLeftTags)
        return false;
    // Only the names' left edge moves; row heights stay the same, so the scales need no update.
    fShowLeftTags = show;
    ContentChanged();
    return true;
}

int CInternalList::RowAtMapY(double y) const
{
    // Casting a NaN or an infinity to an integer in PitchAt would be undefined.
    if (!std::isfinite(y))
        return -1;
    long const row = PitchAt(fRows.Count(), y);
    return row >= 0 && row < long(fRows.Count()) ? int(row) : -1;
}

AGRect CInternalList::RowMapRect(int row, AGRect const& page) const
{
    // The index is not checked here; the drawing methods clamp it first. Row 1 of 3 covers 64 to
    // 95, leaving one unit free below row 0.
    double const bottom = PitchBottom(fRows.Count(), row);
    return AGRect{page.x1, bottom, page.x2, bottom + kCSimpleListRowHeight};
}

int CInternalList::RowAtLocal(AGPoint const& local) const
{
    AGAffineTransform inverse;
    // Inverts the same transform that places the overlays, so hits follow the scroll position.
    AGAffineTransformInvert(GetMapToCtxAFT(), &inverse);
    AGPoint const map = AGAffineTransformApply(inverse, local);
    return RowAtMapY(map.y);
}

AGPoint CInternalList::GetDragSourceWindowPos(int row) const
{
    if (row < 0 || row >= int(fRows.Count()))
        return kAGNullPoint;
    // Row 0 of 3 gives y = 96 + 16 = 112. The point is not limited to the visible page, so a row
    // scrolled out gives a point outside it.
    AGPoint const map{2.0, PitchBottom(fRows.Count(), row) + kCSimpleListRowPitch / 2.0};
    AGPoint const window = ConvertCoordinatesForWindow(AGAffineTransformApply(GetMapToCtxAFT(), map));
    return AGPoint{std::floor(window.x + 0.5), std::floor(window.y + 0.5)};
}

void CInternalList::ResizePanelSelf()
{
    // The page interval depends on the panel's height, so it is recomputed at each resize, keeping
    // its top where it can.
    LowUpdateScales(false);
    ContentChanged();
}

void CInternalList::VisibleOrEnabledStateHasChangedSelf()
{
    // Hiding a parent counts too. The tiles are dropped while nothing shows them and are made
    // again at the next draw.
    if (!IsVisibleInChain())
        fCache.Invalidate(false);
}

void CInternalList::ListenToSharedScale(LScalable*, LSharedScale*, LMessage const* message)
{
    if (LInvalidateCacheForScale(fCache, message))
        SetShouldRefresh();
}

void CInternalList::ListenToAppearenceChanged()
{
    // Without a centre the previous icon stays; DrawContent leaves the icon out while it is empty.
    if (LAppearenceCenter const* center = AppearCenter())
        center->GetImageFromResources(AKString(kCSimpleListWarningIconName), &fWarningIcon);
    ContentChanged();
}

// --- Drawing ---

void CInternalList::DrawContentProc(AGContext const& context, double, AGRect const& bounds, AGRect const& content,
                                    void const* self)
{
    // The pointer is the one DrawPanelSelf gives to the cache's Draw.
    static_cast<CInternalList const*>(self)->DrawContent(context, bounds, content);
}

void CInternalList::DrawContent(AGContext const& context, AGRect const& bounds, AGRect const& m) const
{
    double const mw = m.x2 - m.x1;
    double const mh = m.y2 - m.y1;
    // Written as a negation so that NaN sizes also return, and the divisions below never see zero.
    if (!(mw > 0.0) || !(mh > 0.0))
        return;
    AGAffineTransform map = kAGAffineTransformIdentity;
    // Maps the area m onto bounds: for map heights 152 to 352 drawn on 0 to 400, d = 2 and ty =
    // -304, so 352 lands on 704 - 304 = 400.
    map.a = (bounds.x2 - bounds.x1) / mw;
    map.d = (bounds.y2 - bounds.y1) / mh;
    map.tx = bounds.x1 - m.x1 * map.a;
    map.ty = bounds.y1 - m.y1 * map.d;

    unsigned int const n = fRows.Count();
    long const topIndex = PitchAt(n, m.y2);
    long const bottomIndex = PitchAt(n, m.y1);
    if (bottomIndex < topIndex)
        return;

    // Stripes, continuing below the last row down to the page's bottom.
    AGContext stripes(context);
    stripes.pen = kAGNullPen;
    for (long k = topIndex; k <= bottomIndex + 1 && PitchBottom(n, k) + kCSimpleListRowHeight > m.y1; ++k) {
        double const bottom = PitchBottom(n, k);
        // Compared with != 0 because a pitch above the first row is negative and -1 % 2 is -1; the
        // stripes keep alternating there.
        stripes.brush.SetStyleSolid((k % 2) != 0 ? kCSimpleListColorBackground1 : kCSimpleListColorBackground0);
        stripes.DrawRect(Mapped(map, AGRect{m.x1, bottom, m.x2, bottom + kCSimpleListRowHeight}));
    }
    // An empty list is stripes only, and the clamps below would have an upper limit of -1, under
    // their lower one.
    if (n == 0)
        return;

    // Clamped to real rows, as the area may reach above the first or below the last. An area
    // wholly below them still picks the last row, which then falls outside it.
    long const first = std::clamp(topIndex, 0L, long(n) - 1);
    long const last = std::clamp(bottomIndex, 0L, long(n) - 1);
    for (long k = first; k <= last; ++k) {
        CSimpleListRow const& row = fRows[unsigned(k)];
        AGRect const r = Mapped(map, RowMapRect(int(k), m));
        double x = kTextInset;
        if (fShowLeftTags) {
            // The square fills the row's height less both insets: at a scale of 1, 31 - 16 = 15,
            // so the name starts at 14 + 15 + 8 = 37.
            double const s = (r.y2 - r.y1) - 2.0 * kTagInset;
            AGContext tag(context);
            tag.pen.SetStyleSolid(kCSimpleListColorTagBorder, 1.0);
            tag.brush.SetStyleSolid(row.tagColor);
            tag.DrawRect(AGRect{r.x1 + kTextInset, r.y1 + kTagInset, r.x1 + kTextInset + s, r.y1 + kTagInset + s});
            x = kTextInset + s + kTagGap;
        }
        AGContext text(context);
        text.pen = kAGNullPen;
        text.brush.SetStyleSolid(kCSimpleListColorText);
        // The name's rectangle runs to the row's right edge, so the icon, drawn afterwards, lies
        // over a long name.
        text.DrawText(row.name, ItemFont(), AGRect{r.x1 + x, r.y1, r.x2, r.y2}, -1, 0);
        if (row.warned && !fWarningIcon.IsEmpty()) {
            // Shown at half its image size: an icon 32 high is placed 16 high, (32 - 16) / 2 = 8
            // above the row's bottom.
            double const w = fWarningIcon.GetWidth() / 2.0;
            double const h = fWarningIcon.GetHeight() / 2.0;
            double const bottom = r.y1 + (kCSimpleListRowPitch - h) / 2.0;
            AGRect const place{r.x2 - kIconRightInset - w, bottom, r.x2 - kIconRightInset, bottom + h};
            context.DrawImage(fWarningIcon, place, true, kAGImageQualityDefault);
        }
    }
}

void CInternalList::DrawPanelSelf(AGLContext const& context) const
{
    // Set before Draw, so that tiles made there have the renderer's scale.
    if (LRenderer const* renderer = GetRenderer())
        fCache.SetImageScale(renderer->GetMainScaleFactor());
    AGRect const& b = GetLocalBounds();
    AGRect const page = GetPageMapBounds();
    AGLContext placed(context);
    placed.transform = AGAffineTransformConcat(AGAffineTransformMakeTranslation(b.x1, b.y1), context.transform);
    fCache.Draw(placed, b, page, this);

    // Loading overlays, live: the part of each visible row still to load.
    unsigned int const n = fRows.Count();
    if (n == 0)
        return;
    long const first = std::clamp(PitchAt(n, page.y2), 0L, long(n) - 1);
    long const last = std::clamp(PitchAt(n, page.y1), 0L, long(n) - 1);
    AGAffineTransform const toLocal = GetMapToCtxAFT();
    AGLContext overlay(context);
    overlay.pen = kAGNullPen;
    overlay.brush.SetStyleSolid(kCSimpleListColorProgress);
    for (long k = first; k <= last; ++k) {
        // Stored values are unchecked, so they are limited here: 1.2 counts as complete and draws
        // nothing, while -0.1 dims the whole row.
        double const p = std::clamp(fRows[unsigned(k)].progress, 0.0, 1.0);
        if (!(p < 1.0))
            continue;
        AGRect const r = Mapped(toLocal, RowMapRect(int(k), page));
        double const left = r.x1 + 1.0;
        double const right = r.x2 - 1.0;
        // Starts where the loaded part ends: in a row from 0 to 202 with p = 0.25, 1 + 200 × 0.25
        // = 51, so 51 to 201 is dimmed.
        AGRect dim{left + (right - left) * p, r.y1 + 1.0, right, r.y2 - 1.0};
        // Cut to the panel, since the first and last rows may be partly scrolled out; a row left
        // with no area is skipped.
        dim.x1 = std::max(dim.x1, b.x1);
        dim.y1 = std::max(dim.y1, b.y1);
        dim.x2 = std::min(dim.x2, b.x2);
        dim.y2 = std::min(dim.y2, b.y2);
        if (dim.x1 < dim.x2 && dim.y1 < dim.y2)
            overlay.DrawRect(dim);
    }
}

// --- Touches ---

bool CInternalList::DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier,
                                     LTouchEventRequire* require) const
{
    *require = 0;
    // Single presses are not claimed here; DoTouchEventSelf gets them when the scroller's strip
    // passes them on.
    if (clicks < 2)
        return false;
    int const row = RowAtLocal(local);
    return row >= 0 && fRows[unsigned(row)].warned;
}

void CInternalList::DoTouchEventSelf(LTouchEvent const& event)
{
    if (fRows.IsEmpty())
        return;
    // Moves and releases are ignored, so a press sends one message.
    if (event.state != kLTouchDown && event.state != kLTouchRepeatedClick)
        return;
    // The row pressed: a touch passed on by the scroller's strip after a
    // sideways flick arrives where the pointer has gone since, maybe over
    // another row; its down point is where the press began.
    int const row = RowAtLocal(event.localDown);
    if (row < 0)
        return;
    unsigned int const code = event.state == kLTouchRepeatedClick ? kCSimpleListMsgDoubleClick : kCSimpleListMsgPress;
    fOwner->NotifyDelegate(LMessage(code, double(row)));
}

// --- List panel ---

CSimpleList::CSimpleList(LPanel* parent, AKString const& style) : LPanel(parent, 0)
{
    // The scales come before the panels, which take them in their constructors; likewise fBottom
    // must exist before the scroller.
    fScaleX = new LSharedScale(kLScaleHorizontal, kAGRulebarStyle_Raw, nullptr);
    fScaleY = new LSharedScale(kLScaleVertical, kAGRulebarStyle_Raw, nullptr);
    fBottom = new LSandwichScrollerBottom(this, fScaleY);
    fList = new CInternalList(this, fScaleX, fScaleY, style);
    fScroller = new LSandwichScroller(this, fScaleY, fBottom, AKString(""));
    fList->SetOption(kCSimpleListRowsOptionNoBorder, true);
    fScroller->SetOption(kScrollerOptions, true);
    fScroller->SetContentPanel(fList);
    // Gives the scales valid intervals while the list is empty, with a full height of one pitch,
    // 32.
    fList->LowUpdateScales(true);
}

CSimpleList::~CSimpleList()
{
    delete fScaleY;
    delete fScaleX;
}

void CSimpleList::ResizePanelSelf()
{
    // All three cover the same area, because the scroller lies over the rows instead of taking a
    // column beside them.
    AGRect const& b = GetLocalBounds();
    fBottom->SetBounds(b);
    fList->SetBounds(b);
    fScroller->SetBounds(b);
}

void CSimpleList::DrawPanelSelf(AGLContext const&) const {}

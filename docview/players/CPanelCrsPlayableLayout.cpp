// The strip's layout: five column blocks from the slate's column table,
// each laid out from a reference block 140 x 50 (y up).

#include "docview/controls/CSlateContentHelpers.h"
#include "docview/controls/CSmartButtonRotor.h"
#include "docview/controls/CSmartTitleHandle.h"
#include "docview/players/CPanelCrsPlayable.h"
#include "docview/players/CPanelInspext.h"
#include "engine/objects/QVObjectPlayable.h"
#include "widgets/controls/LButton.h"
#include "widgets/controls/LNumericBox.h"
#include "widgets/controls/LSeparator.h"
#include "widgets/controls/LSimpleHilite.h"
#include "widgets/controls/LSlider.h"
#include "widgets/controls/LStaticPicture.h"
#include "widgets/controls/LStaticText.h"
#include "widgets/layout/LAutoResizer.h"
#include "widgets/layout/LConstrainedMultiResizer.h"

namespace {

// Coordinates given to Place are in this block, whatever the real column width. A widget at x 55
// and 30 wide is centred in it, since 55 + 30 / 2 = 70, half of 140.
constexpr AGRect kReferenceBlock = {0.0, 0.0, 140.0, 50.0};
constexpr unsigned int L = kLAutoResizeLeft;
constexpr unsigned int R = kLAutoResizeRight;
constexpr unsigned int T = kLAutoResizeTop;
constexpr unsigned int C = kLAutoResizeHCenter;

double Width(AGRect const& r) { return r.x2 - r.x1; }

// Shows the widget, placed, or hides it.
void Place(LAutoResizer const& resizer, LPanel* widget, bool shown, double x, double y, double w, double h,
           unsigned int anchors)
{
    // A hidden widget keeps its earlier bounds, so nothing may rely on them until a layout shows
    // it again.
    widget->SetVisible(shown);
    if (shown)
        resizer.SetBounds(widget, x, y, w, h, anchors);
}

void Hide(std::initializer_list<LPanel*> widgets)
{
    for (LPanel* widget : widgets)
        widget->SetVisible(false);
}

void PlaceSeparator(LSeparator* separator, AGRect const& block, bool shown)
{
    separator->SetVisible(shown);
    if (shown)
        separator->SetPlaceInBounds(block, kLSeparatorEdgeX1);
}

}  // namespace

void CPanelCrsPlayable::ResizePanelSelf()
{
    AGRect const bounds = GetLocalBounds();
    LSubBlocksBounds const& blocks = Columns().GetSubBlocksBounds(bounds);
    auto block = [&](unsigned int i) {
        // A column the table does not have becomes a block of zero width at the left edge. Each
        // layout method below then finds it under its minimum width and hides its widgets, so no
        // caller needs a special case.
        if (i >= blocks.Count())
            return AGRect{bounds.x1, bounds.y1, bounds.x1, bounds.y2};
        AGRect b = blocks[i];
        // The shift by bounds.x1 takes the table's horizontal positions into the strip's local
        // bounds; the vertical extent is used as it comes.
        b.x1 += bounds.x1;
        b.x2 += bounds.x1;
        return b;
    };
    LayoutTitleBlock(block(kCSlateColumnTitle));
    LayoutPlayBlock(block(kCSlateColumnPlay));
    LayoutSpeedBlock(block(kCSlateColumnSpeed));
    LayoutVolumeBlock(block(kCSlateColumnVolume));
    LayoutInspextBlock(block(kCSlateColumnInspext));
    // These two separators follow the edges of the whole strip, not a column, so they stay in
    // place however narrow the columns get.
    fW.rightSeparator->SetPlaceInBounds(bounds, kLSeparatorEdgeX2);
    fW.topSeparator->SetPlaceInBounds(bounds, kLSeparatorEdgeY2);
    SetShouldRefresh();
}

void CPanelCrsPlayable::LayoutTitleBlock(AGRect const& block)
{
    Widgets const& w = fW;
    double const width = Width(block);
    bool const shown = width > 32.0;
    PlaceSeparator(w.titleSeparator, block, shown);
    if (!shown) {
        Hide({w.title, w.pluginShow, w.pluginBypass, w.pluginName, w.followHilite, w.follow, w.followSide});
        return;
    }
    // A sub's title block is indented by 10 and its plug-in row raised by 3. Widths shrink by the
    // same i, so right edges stay put: the title spans 2..137 normally and 12..137 on a sub.
    double const i = fIsSub ? 10.0 : 0.0;
    double const j = fIsSub ? 3.0 : 0.0;
    QVObjectPlayable const* const playable = GetPlayable();
    // The two tests differ: a UID alone is enough to show the plug-in's name, while the show and
    // bypass buttons need a live instance to act on. A playable that left the tree shows none of
    // the three.
    bool const instance = playable != nullptr && playable->GetPluginInstance() != nullptr;
    bool const attached = playable != nullptr && playable->GetPluginUID() != kQVNullPluginDescUID;
    bool const follow = fIsMulti || fIsStandalone;
    LAutoResizer const r(kReferenceBlock, block, 0);
    Place(r, w.title, true, 2.0 + i, 34.0, 135.0 - i, 15.0, L | R | T);
    Place(r, w.pluginShow, instance, 1.0 + i, 12.0 + j, 16.0, 16.0, L | T);
    Place(r, w.pluginBypass, instance, 17.0 + i, 12.0 + j, 24.0, 16.0, L | T);
    Place(r, w.pluginName, attached, 43.0 + i, 14.0 + j, 94.0 - i, 12.0, L | R | T);
    // The hilite is one unit larger than the follow button on each side (113..135 around
    // 114..134), so its flash shows as a rim; move them together.
    Place(r, w.followHilite, follow, 113.0, 20.0, 22.0, 22.0, R | T);
    Place(r, w.follow, follow, 114.0, 21.0, 20.0, 20.0, R | T);
    Place(r, w.followSide, follow, 114.0, 21.0, 20.0, 20.0, R | T);
}

void CPanelCrsPlayable::LayoutPlayBlock(AGRect const& block)
{
    Widgets const& w = fW;
    double const width = Width(block);
    bool const shown = width > 32.0;
    PlaceSeparator(w.playSeparator, block, shown);
    std::initializer_list<LPanel*> const transport = {w.toBegin, w.rewind, w.play, w.rotor,    w.forward,
                                                      w.toEnd,   w.stop,   w.time, w.loopLeft, w.loopRight};
    // A sub has no transport of its own, yet its separator was placed above, so the column lines
    // run on through the sub strips.
    if (!shown || fIsSub) {
        Hide(transport);
        return;
    }
    LAutoResizer const r(kReferenceBlock, block, 0);
    if (fIsCluster) {
        // A cluster swaps the rewind, rotor, forward, time and loop controls for a large stop
        // button. Play and stop span 36..66 and 74..104, which centres the pair on 70.
        Hide({w.rewind, w.rotor, w.forward, w.time, w.loopLeft, w.loopRight});
        Place(r, w.toBegin, width > 110.0, 7.0, 15.0, 20.0, 20.0, C | T);
        Place(r, w.play, true, 36.0, 10.0, 30.0, 30.0, C | T);
        Place(r, w.stop, true, 74.0, 10.0, 30.0, 30.0, C | T);
        Place(r, w.toEnd, width > 110.0, 113.0, 15.0, 20.0, 20.0, C | T);
        return;
    }
    // As the column narrows, the outer controls go first: at width 100 the begin, end and loop
    // buttons are hidden while rewind, forward and time remain; at 60 just play and its rotor are
    // left.
    Place(r, w.toBegin, width > 130.0, 7.0, 21.0, 20.0, 20.0, C | T);
    Place(r, w.rewind, width > 86.0, 29.0, 19.0, 24.0, 24.0, C | T);
    Place(r, w.play, true, 55.0, 16.0, 30.0, 30.0, C | T);
    // The rotor has exactly the bounds of the play button, so the two must be changed together.
    Place(r, w.rotor, true, 55.0, 16.0, 30.0, 30.0, C | T);
    Place(r, w.forward, width > 86.0, 87.0, 19.0, 24.0, 24.0, C | T);
    Place(r, w.toEnd, width > 130.0, 113.0, 21.0, 20.0, 20.0, C | T);
    w.stop->SetVisible(false);
    Place(r, w.time, width > 64.0, 40.0, 4.0, 60.0, 10.0, C | T);
    Place(r, w.loopLeft, width > 130.0, 24.0, 4.0, 16.0, 10.0, C | T);
    Place(r, w.loopRight, width > 130.0, 100.0, 4.0, 16.0, 10.0, C | T);
}

void CPanelCrsPlayable::LayoutSpeedBlock(AGRect const& block)
{
    Widgets const& w = fW;
    double const width = Width(block);
    bool const shown = width > 110.0;
    PlaceSeparator(w.speedSeparator, block, shown);
    // On a cluster this is false at each width, so the column shows its separator alone. No
    // separate Hide is needed for a narrow column either, because Place hides whatever is not
    // shown.
    bool const active = shown && !fIsCluster;
    LAutoResizer const r(kReferenceBlock, block, 0);
    // A sub gets the numeric box between 74 and 130 in place of the slider and its text; reverse,
    // slower and faster are common to both.
    Place(r, w.speedSlider, active && !fIsSub, 2.0, 5.0, 136.0, 16.0, L | R | T);
    Place(r, w.reverse, active, 9.0, 23.0, 16.0, 16.0, L | T);
    Place(r, w.slower, active, 30.0, 23.0, 16.0, 16.0, L | T);
    Place(r, w.faster, active, 50.0, 23.0, 16.0, 16.0, L | T);
    Place(r, w.speedBox, active && width > 108.0 && fIsSub, 74.0, 23.0, 56.0, 16.0, L | R | T);
    Place(r, w.speedText, active && !fIsSub, 92.0, 26.0, 40.0, 10.0, R | T);
}

void CPanelCrsPlayable::LayoutVolumeBlock(AGRect const& block)
{
    Widgets const& w = fW;
    double const width = Width(block);
    bool const shown = width > 66.0;
    PlaceSeparator(w.volumeSeparator, block, shown);
    // Between 66 and 108 the number is dropped first: at width 100 a sub keeps just mute and solo,
    // and the other kinds keep the slider as well.
    bool const wide = width > 108.0;
    LAutoResizer const r(kReferenceBlock, block, 0);
    Place(r, w.volumeBox, shown && wide && fIsSub, 10.0, 23.0, 56.0, 16.0, L | R | T);
    Place(r, w.volumeSlider, shown && !fIsSub, 2.0, 5.0, 136.0, 16.0, L | R | T);
    // Wide enough for "+12dB" at the style's 9 points.
    Place(r, w.volumeText, shown && wide && !fIsSub, 8.0, 26.0, 40.0, 10.0, L | T);
    Place(r, w.mute, shown, 76.0, 23.0, 24.0, 16.0, R | T);
    Place(r, w.solo, shown, 106.0, 23.0, 24.0, 16.0, R | T);
}

void CPanelCrsPlayable::LayoutInspextBlock(AGRect const& block)
{
    // The panel gets the raw block instead of reference coordinates, because it arranges its own
    // controls in its ResizePanelSelf.
    bool const shown = Width(block) > 40.0;
    fW.inspext->SetVisible(shown);
    if (shown)
        fW.inspext->SetBounds(block);
}

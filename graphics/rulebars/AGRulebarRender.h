#pragma once

// Drawing rule bars: where the ticks of a visible map interval go and which
// of them carry labels, then the bar itself (background, highlighted
// interval, ticks hanging from the top edge, labels, unit label, frame)
// through a drawing context.

#include "foundation/containers/ATArray.h"
#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKStringArray.h"
#include "foundation/values/AKValueTyped.h"
#include "graphics/rulebars/AGRulebarStyle.h"

class AGContext;
class AGFont;

// Text, ticks, background, highlight.
struct AGRulebarColors {
    AGColor text;
    AGColor ticks;
    AGColor background;
    AGColor highlight;
};
constexpr AGRulebarColors kAGRulebarColorsDefault = {0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFC8C8C8u};

// "Lucida Grande" at 11 points, built on first use.
AGFont const& AGRulebarTextFontDefaultShared();
#define kAGRulebarTextFontDefault (AGRulebarTextFontDefaultShared())

// Flags of the drawing.
constexpr unsigned int kAGRulebarFlagNoFrame = 0x1;
constexpr unsigned int kAGRulebarFlagNoUnitLabel = 0x2;
// The bar is one tile of a longer strip that goes on before its start (or
// after its end), drawn by a neighbour tile: labels near that edge stand at
// their ticks and are cut by it, and a label whose tick lies beyond it is
// drawn for the part that reaches into the bar. Tiles put side by side then
// show every label once and whole, beside its tick.
constexpr unsigned int kAGRulebarFlagContinuesBefore = 0x4;
constexpr unsigned int kAGRulebarFlagContinuesAfter = 0x8;

// One tick: its x in the bar (a whole number, from the bar's start; it may
// lie outside the bar) and its label, empty for an unlabelled tick, cut to
// 23 characters.
struct LRulerTick {
    double position;
    char label[24];
};
static_assert(sizeof(LRulerTick) == 32, "a tick is 32 bytes");

class AGRulebarRender
{
public:
    // Draws the bar into rect; `visible` is the map interval shown from its
    // left edge to its right one, `highlight` a map interval painted in the
    // highlight colour (an empty one paints nothing).
    static void DrawHorizontalRulebar(AGContext const& context, AGRulebarStyle const& style, AGRect const& rect,
                                      AGInterval const& visible, AGInterval const& highlight, unsigned int flags,
                                      AGFont const& font, AGRulebarColors const& colors);
    // The same bar turned a quarter turn: it runs upwards from rect's bottom
    // and its top edge lies on rect's left side.
    static void DrawVerticalRulebar(AGContext const& context, AGRulebarStyle const& style, AGRect const& rect,
                                    AGInterval const& visible, AGInterval const& highlight, unsigned int flags,
                                    AGFont const& font, AGRulebarColors const& colors);

    // The ticks, in increasing order, of a bar of that size (length along
    // the axis, thickness across) over the visible interval, labels being
    // sized for digits of that width. None for a degenerate bar or interval,
    // for a ruler range under one pixel or one the numbers cannot step
    // through; at most px / 2 + 2 ticks for a range of px pixels.
    static void ComputeTicks(AGRulebarStyle const& style, AGSize const& size, AGInterval const& visible,
                             double digitWidth, ATArray<LRulerTick>* ticks);

    // Draws computed ticks in the bar's own space (0 to width along it, 0 to
    // height across, y up).
    static void DrawTicks(AGContext const& context, AGRulebarStyle const& style, ATArray<LRulerTick> const& ticks,
                          AGSize const& size, AGInterval const& visible, AGInterval const& highlight,
                          unsigned int flags, AGFont const& font, AGRulebarColors const& colors);

    // The labels a bar of that length shows, with the x of each label's
    // centre (y is 0): each stands at its own tick, whole inside the bar, or
    // is left out. At an edge where the flags say the strip goes on, a label
    // stands at its tick and may cross the edge, and one whose tick lies
    // beyond the edge is kept when part of it reaches into the bar.
    static void PlaceLabels(ATArray<LRulerTick> const& ticks, double width, AGFont const& font, AKStringArray* labels,
                            AGPointArray* centres, unsigned int flags = 0);
};

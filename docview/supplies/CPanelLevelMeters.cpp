/*
 * Draws level bars in two layers: a cached picture of background, labels and unlit segments, and
 * the lit segments painted over it on each draw. The watcher feeds the source into fStates, and
 * both layers take their channel count from there, so they agree with each other. A changed level
 * only asks for a refresh, while a changed channel count also resizes the panel and renders the
 * cached layer again.
 */
#include "docview/supplies/CPanelLevelMeters.h"

#include "engine/audio/QVAudioSource.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/text/AGFont.h"

#include <cstdio>

namespace {

AGColor const kBackgroundColor(0xdc282828u);
AGColor const kTextColor(0xffffffffu);
AGColor const kBarColorGray(0xff323232u);

constexpr double kChannelPitch = 28.0;
constexpr double kHeight = 156.0;

AGFont const& NumbersFont()
{
    static AGFont const font(AKString("Lucida Grande"), 16.0);
    return font;
}

}  // namespace

// The source is kept as a plain pointer and read on watcher events, so it must outlive the panel
// or be null. With null the watcher does nothing and the expected size is 0 x 0.
CPanelLevelMeters::CPanelLevelMeters(LPanel* parent, QVAudioSource const* source, AKString const& style)
    : LPanel(parent, 0), LWatcher(0.0), LAppearenceClient(fAppearence, style), fSource(source),
      fCache(&CPanelLevelMeters::DrawStatic, 4, AKString("LevelMeters"))
{
    UpdatePanelFromAppearence();
}

AGSize CPanelLevelMeters::GetPanelContentExpectedSize() const
{
    unsigned int const channels = fSource != nullptr ? fSource->GetMeterCount() : 0;
    if (channels == 0)
        return AGSize{0.0, 0.0};
    // Two channels give 68 by 156. The extra 12 leaves a margin of 10 on both sides, as the last
    // segment ends at 58.
    return AGSize{kChannelPitch * channels + 12.0, kHeight};
}

// Segments are 4 high with a gap of 2, and bars 20 wide with a gap of 8. Segment 19 of channel 1
// lies at x 38 to 58 and y 142 to 146, still inside the height of 156.
AGRect CPanelLevelMeters::SegmentRect(unsigned int channel, unsigned int segment)
{
    double const x = 10.0 + kChannelPitch * channel;
    double const y = 28.0 + 6.0 * segment;
    return AGRect{x, y, x + 20.0, y + 4.0};
}

AKString CPanelLevelMeters::ChannelLabel(unsigned int channel, unsigned int count)
{
    // Only exactly two channels get letters; a single channel is labelled 1, as numbers count from
    // 1.
    if (count == 2)
        return AKString(channel == 0 ? "L" : "R");
    char text[16];
    std::snprintf(text, sizeof text, "%u", channel + 1);
    return AKString(text);
}

AGColor CPanelLevelMeters::SegmentColor(unsigned int segment)
{
    // The highest threshold is tested first, because segment 19 would also pass the test for 14.
    if (segment >= 19)
        return AGColor(0xff0000ffu);
    if (segment >= 14)
        return AGColor(0xff00ffffu);
    return AGColor(0xff00ff00u);
}

void CPanelLevelMeters::ListenToAppearenceChanged()
{
    // Clearing first keeps repeated appearance changes from piling up rectangles. The path sits at
    // the origin in the size of a SegmentRect, and DrawPanelSelf places it for each lit segment.
    fSegmentPath.Clear();
    fSegmentPath.AddRect(AGRect{0.0, 0.0, 20.0, 4.0}, true);
    fSegmentPath.Precompute();
    fCache.Invalidate();
    SetShouldRefresh();
}

void CPanelLevelMeters::ResizePanelSelf() { fCache.Invalidate(); }

void CPanelLevelMeters::VisibleOrEnabledStateHasChangedSelf()
{
    if (!IsVisibleInChain())
        fCache.Invalidate();
}

void CPanelLevelMeters::ListenToWatcher(LScheduleEvent const& event)
{
    if (fSource == nullptr)
        return;
    switch (fStates.Watch(*fSource, event.time)) {
    case QVLevelMeterWatch::kChannelsChanged: {
        AGSize const size = GetPanelContentExpectedSize();
        AGRect const& b = GetBounds();
        // The panel keeps its x1, y1 corner and grows or shrinks from there. Labels and unlit bars
        // depend on the channel count, so the cached picture is stale too.
        SetBounds(AGRect{b.x1, b.y1, b.x1 + size.width, b.y1 + size.height});
        fCache.Invalidate();
        SetShouldRefresh();
        break;
    }
    // The cached layer holds nothing that depends on levels, so it stays valid here.
    case QVLevelMeterWatch::kChanged:
        SetShouldRefresh();
        break;
    case QVLevelMeterWatch::kUnchanged:
        break;
    }
}

bool CPanelLevelMeters::DoTouchCatchSelf(AGPoint const&, unsigned int, LKeyModifier, LTouchEventRequire*) const
{
    return true;
}

// Called by the cache, with self being the panel that DrawPanelSelf passes in.
void CPanelLevelMeters::DrawStatic(AGContext const& context, double, AGRect const& bounds, void const* self)
{
    auto const* meters = static_cast<CPanelLevelMeters const*>(self);
    unsigned int const channels = meters->fStates.GetChannelCount();
    AGContext copy(context);
    copy.pen = kAGNullPen;
    copy.brush.SetStyleSolid(kBackgroundColor);
    copy.DrawRect(bounds);
    AGPoint const origin{bounds.x1, bounds.y1};
    copy.brush.SetStyleSolid(kTextColor);
    for (unsigned int j = 0; j < channels; ++j) {
        // The centre of the channel's bar: 10 to its left edge plus half its width of 20. The
        // label box is 28 wide like the pitch, so neighbouring boxes meet without overlapping, and
        // it ends at y 18, below the first segment at 28.
        double const x = origin.x + 20.0 + kChannelPitch * j;
        double const y = origin.y + 8.0;
        copy.DrawText(ChannelLabel(j, channels), NumbersFont(), AGRect{x - 14.0, y - 10.0, x + 14.0, y + 10.0}, 0, 0);
    }
    copy.brush.SetStyleSolid(kBarColorGray);
    for (unsigned int j = 0; j < channels; ++j) {
        for (unsigned int k = 0; k < kQVLevelMeterSegments; ++k) {
            AGRect const r = SegmentRect(j, k);
            copy.DrawRect(AGRect{origin.x + r.x1, origin.y + r.y1, origin.x + r.x2, origin.y + r.y2});
        }
    }
}

void CPanelLevelMeters::DrawPanelSelf(AGLContext const& context) const
{
    AGRect const& b = GetLocalBounds();
    if (b.x2 <= b.x1 || b.y2 <= b.y1)
        return;
    // The cached layer has to come first: its opaque unlit segments would cover the lit ones.
    fCache.Draw(context, b, this);
    AGLContext copy(context);
    copy.pen = kAGNullPen;
    for (unsigned int j = 0; j < fStates.GetChannelCount(); ++j) {
        QVLevelMeterChannel const& c = fStates.GetChannel(j);
        for (unsigned int k = 0; k < kQVLevelMeterSegments; ++k) {
            // With litSegments 5 and peakSegment 9, segments 0 to 4 and 9 are drawn. Comparing as
            // int means a negative peak matches no segment.
            if (int(k) >= c.litSegments && int(k) != c.peakSegment)
                continue;
            AGRect const r = SegmentRect(j, k);
            copy.brush.SetStyleSolid(SegmentColor(k));
            copy.DrawPath(fSegmentPath, AGRect{b.x1 + r.x1, b.y1 + r.y1, b.x1 + r.x2, b.y1 + r.y2}, false);
        }
    }
}

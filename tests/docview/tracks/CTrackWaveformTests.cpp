// The track panel's lanes and waveform tiles: where each channel lane sits
// and how opaque it is, the image scale for a zoom of the layer, the zone
// regions and marker positions, and a tile of a known sine file read back
// pixel by pixel (peaks at the rows of their amplitude).

#include "docview/host/CRenderer.h"
#include "docview/tracks/CTrackLane.h"
#include "docview/tracks/CTrackTileInputs.h"
#include "audio/providers/QVProvider.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/tracks/QVTrackZoneArray.h"
#include "graphics/cairo/AGBitmap.h"
#include "graphics/images/AGImage.h"
#include "graphics/images/AGImageProcs.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/ShippedResources.h"
#include "tests/support/SoundFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace SoundFixtures;

struct TrackDeleter {
    void operator()(AKObject* object) const { AKClass::DeleteObject(object); }
};
using TrackPtr = std::unique_ptr<QVObjectTrack, TrackDeleter>;

TrackPtr NewTrack() { return TrackPtr(AKNew<QVObjectTrack>("%s", "")); }

// A track over a whole sound file, loaded.
TrackPtr TrackWithSound(std::string const& path)
{
    TrackPtr track = NewTrack();
    QVProvider* provider = nullptr;
    track->InitWithSound(EnginePath(path), &provider, nullptr);
    EXPECT_NE(provider, nullptr);
    if (provider != nullptr) {
        EXPECT_EQ(provider->LoadSoundSync(), 0);
    }
    return track;
}

struct TileCall {
    CTrackTileInputs inputs;
    CTrackZoneHints hints;
    bool drew = false;
};

void DrawTileProc(AGContext const& context, double, AGRect const& bounds, AGRect const& content, void const* data)
{
    auto* call = const_cast<TileCall*>(static_cast<TileCall const*>(data));
    call->drew = CTrackWaveformDrawTile(context, bounds, content, call->inputs, &call->hints);
}

// The tile of the map rectangle over width x height pixels, as the track
// panel's image cache renders it.
std::unique_ptr<AGBitmap> RenderTile(TileCall* call, AGRect const& map, double width, double height)
{
    std::unique_ptr<AGImage> image(
        AGImageScrolledCreateWithProc(&DrawTileProc, AGSize{width, height}, map, 1.0, 1.0, call));
    if (image == nullptr)
        return nullptr;
    if (char const* dump = std::getenv("ORVEL_TRACK_TILE_DUMP")) {
        static int n = 0;
        std::string const path = std::string(dump) + "/tile" + std::to_string(n++) + ".png";
        image->SaveToFile(AKFilePath(path.c_str()), kAGImageFileFormatPNG, 1.0, false);
    }
    return std::make_unique<AGBitmap>(*image, 0);
}

// Drawn in the waveform's colour, anti-aliased edges included.
bool IsWaveform(AGColor c) { return c.GetBlue() > 0 && c.GetBlue() + 2 >= 2 * c.GetRed(); }
bool IsBlack(AGColor c) { return c.GetRed() == 0 && c.GetGreen() == 0 && c.GetBlue() == 0; }

}  // namespace

TEST(CTrackLanesTest, LanesFollowTheChannelCountAndTheDualBit)
{
    AGRect const rect{0.0, 0.0, 300.0, 100.0};
    struct Case {
        unsigned int channels;
        unsigned int route;
        unsigned int lanes;
        unsigned int width;
    } const cases[] = {
        {0, 0, 0, 0},
        {1, kCTrackRouteDualChannels, 1, 1},  // mono: the whole rectangle
        {2, 0, 2, 1},
        {2, kCTrackRouteDualChannels, 1, 2},  // stereo, dual: one lane of two
        {3, kCTrackRouteDualChannels, 2, 2},  // rounded up to 4 channels
        {20, 0, 16, 1},                       // at most 16 channels
        {20, kCTrackRouteDualChannels, 8, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, route " << c.route);
        std::vector<CTrackLane> const lanes = CTrackLanesLayout(c.channels, c.route, rect);
        ASSERT_EQ(lanes.size(), c.lanes);
        for (unsigned int i = 0; i < lanes.size(); ++i) {
            EXPECT_EQ(lanes[i].channel, i * c.width);
            EXPECT_EQ(lanes[i].width, c.width);
        }
    }
    // One channel: the whole rectangle, no inset.
    EXPECT_EQ(CTrackLanesLayout(1, 0, rect)[0].rect, rect);
    // Three channels in [10, 90]: floor(80 / 3) = 26 each, from the top down.
    std::vector<CTrackLane> const three = CTrackLanesLayout(3, 0, rect);
    EXPECT_EQ(three[0].rect, (AGRect{0.0, 64.0, 300.0, 90.0}));
    EXPECT_EQ(three[1].rect, (AGRect{0.0, 38.0, 300.0, 64.0}));
    EXPECT_EQ(three[2].rect, (AGRect{0.0, 12.0, 300.0, 38.0}));
    // A pair takes two lane heights: [10, 90] for 4 channels, 20 each.
    std::vector<CTrackLane> const pairs = CTrackLanesLayout(3, kCTrackRouteDualChannels, rect);
    EXPECT_EQ(pairs[0].rect, (AGRect{0.0, 50.0, 300.0, 90.0}));
    EXPECT_EQ(pairs[1].rect, (AGRect{0.0, 10.0, 300.0, 50.0}));
    // Edges of the inset rounded to whole pixels.
    std::vector<CTrackLane> const odd = CTrackLanesLayout(2, 0, AGRect{0.0, 0.0, 10.0, 33.0});
    EXPECT_EQ(odd[0].rect.y2, 30.0);
    EXPECT_EQ(odd[1].rect.y1, 4.0);
}

TEST(CTrackLanesTest, LanesAreMutedWhenSilentOrBeyondTheOutput)
{
    struct Case {
        unsigned int channel;
        unsigned int outputs;
        double gain;
        bool fillOut;
        double opacity;
    } const cases[] = {
        {0, 2, 1.0, false, 1.0},  {1, 2, 1.0, false, 1.0},
        {2, 2, 1.0, false, 0.25}, {3, 2, 1.0, false, 0.25},  // a 4-channel track on 2 outputs
        {2, 2, 1.0, true, 1.0},   {3, 2, 1.0, true, 1.0},    // unless it fills further out
        {0, 2, 0.0, false, 0.25}, {0, 2, 5e-7, true, 0.25},  // gain 0: every lane
        {0, 0, 1.0, true, 0.25},                             // no output yet
        {0, 2, 2e-6, false, 1.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " of " << c.outputs << ", gain " << c.gain);
        EXPECT_EQ(CTrackLaneOpacity(c.channel, c.outputs, c.gain, c.fillOut), c.opacity);
    }
    EXPECT_EQ(CTrackRouteState(true, true, 1.0), 7u);
    EXPECT_EQ(CTrackRouteState(false, true, 0.0), 2u);
    EXPECT_EQ(CTrackRouteState(true, false, 1e-7), 4u);
}

TEST(CTrackLanesTest, ImageScaleTakesFiveBandsAndStaysAtOneWithoutHighDefinition)
{
    struct Case {
        double ratio;
        double hd;
        double plain;
    } const cases[] = {
        {0.1, 0.5, 0.5},  {0.74, 0.5, 0.5}, {0.75, 0.75, 0.75}, {0.99, 0.75, 0.75},   {1.0, 1.0, 1.0},
        {1.49, 1.0, 1.0}, {1.5, 1.5, 1.0},  {1.99, 1.5, 1.0},   {2.0, 2.0, 1.0},      {9.0, 2.0, 1.0},
        {0.0, 0.0, 0.0},  {-1.0, 0.0, 0.0}, {NAN, 0.0, 0.0},    {HUGE_VAL, 0.0, 0.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(CTrackImageScaleForRatio(c.ratio, true), c.hd);
        EXPECT_EQ(CTrackImageScaleForRatio(c.ratio, false), c.plain);
    }
}

class CTrackWaveformTest : public ::testing::Test
{
protected:
    // A track over a 441 Hz sine at half scale of that many channels and
    // seconds, written as "sine.wav" in the test's folder.
    void MakeSineTrack(unsigned int channels, unsigned int seconds, TrackPtr* track)
    {
        SoundRecipe recipe;
        recipe.channels = channels;
        recipe.frames = seconds * 44100;
        recipe.signal = Signal::Sine;
        ASSERT_TRUE(WriteSoundFile(mFolder.File("sine.wav"), recipe));
        *track = TrackWithSound(mFolder.File("sine.wav"));
        ASSERT_EQ((*track)->GetChannelCount(), channels);
    }

    TempFolder mFolder;
};

TEST_F(CTrackWaveformTest, RegionsJoinRunsOfOneSoundAndSilenceIsBlack)
{
    SoundRecipe recipe;
    recipe.frames = 44100;  // 1 s each
    ASSERT_TRUE(WriteSoundFile(mFolder.File("a.wav"), recipe));
    ASSERT_TRUE(WriteSoundFile(mFolder.File("b.wav"), recipe));
    TrackPtr track = TrackWithSound(mFolder.File("a.wav"));
    // a [0, 1], a [1, 1.5], silence [1.5, 2], b [2, 3]
    ASSERT_TRUE(track->InsertSound(EnginePath(mFolder.File("a.wav")), AKTimeIntv{0.0, 0.5}, -1.0));
    ASSERT_TRUE(track->DoTrackPartSilent(1.5, 0.5));
    ASSERT_TRUE(track->InsertSound(EnginePath(mFolder.File("b.wav")), AKTimeIntv{0.0, 0.0}, -1.0));
    QVTrackZoneArray const& zones = track->GetTrackZones();
    ASSERT_EQ(zones.Count(), 4u);
    QVProvider const* const a = zones[0].GetProvider();
    QVProvider const* const b = zones[3].GetProvider();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    // 100 pixels a second.
    AGRect const pixel{0.0, 0.0, 300.0, 40.0};
    AGRect const map{0.0, -1.2, 300.0, 1.2};
    std::vector<CTrackRegion> const regions = CTrackRegionsOfZones(zones, 0, 3, pixel, map);
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0].rect, (AGRect{0.0, 0.0, 150.0, 40.0}));
    EXPECT_EQ(regions[1].rect, (AGRect{150.0, 0.0, 200.0, 40.0}));
    EXPECT_EQ(regions[2].rect, (AGRect{200.0, 0.0, 300.0, 40.0}));
    auto darker = [](AGColor c) {
        return AGColor::FromRGBA(unsigned(std::lround(c.GetRed() * 0.7)), unsigned(std::lround(c.GetGreen() * 0.7)),
                                 unsigned(std::lround(c.GetBlue() * 0.7)), c.GetAlpha());
    };
    EXPECT_EQ(regions[0].color, darker(a->GetColor()));
    EXPECT_EQ(regions[1].color, kCTrackBackgroundColor);
    EXPECT_EQ(regions[2].color, darker(b->GetColor()));

    // Clipped to the tile; a run wholly outside it is left out.
    std::vector<CTrackRegion> const clipped =
        CTrackRegionsOfZones(zones, 0, 1, AGRect{0.0, 0.0, 100.0, 40.0}, AGRect{120.0, -1.2, 220.0, 1.2});
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_EQ(clipped[0].rect, (AGRect{0.0, 0.0, 30.0, 40.0}));
    EXPECT_TRUE(CTrackRegionsOfZones(zones, 2, 1, pixel, map).empty());
    EXPECT_TRUE(CTrackRegionsOfZones(zones, 0, 4, pixel, map).empty());

    // Markers: every zone's begin, then the last one's end.
    std::vector<double> const markers = CTrackMarkerPositions(zones, 1, 3, pixel, map);
    EXPECT_EQ(markers, (std::vector<double>{100.0, 150.0, 200.0, 300.0}));

    // The tile's zone search starts from the hints and keeps its result.
    CTrackZoneHints hints{3, 0};
    EXPECT_TRUE(CTrackFindTileZones(track.get(), AKTimeIntv{1.2, 2.5}, &hints));
    EXPECT_EQ(hints.first, 1u);
    EXPECT_EQ(hints.last, 3u);
    EXPECT_TRUE(CTrackFindTileZones(track.get(), AKTimeIntv{-5.0, 50.0}, &hints));  // clamped
    EXPECT_EQ(hints.first, 0u);
    EXPECT_EQ(hints.last, 3u);
    EXPECT_FALSE(CTrackFindTileZones(track.get(), AKTimeIntv{2.0, 2.0}, &hints));
    EXPECT_EQ(hints.first, kCTrackNoZone);
    EXPECT_EQ(hints.last, kCTrackNoZone);
    TrackPtr empty = NewTrack();
    EXPECT_FALSE(CTrackFindTileZones(empty.get(), AKTimeIntv{0.0, 1.0}, &hints));
}

TEST_F(CTrackWaveformTest, ASineTileShowsItsPeaksAtTheRowsOfItsAmplitude)
{
    // A 441 Hz sine at half scale, mono, 2 s.
    TrackPtr track;
    ASSERT_NO_FATAL_FAILURE(MakeSineTrack(1, 2, &track));

    TileCall call;
    call.inputs.track = track.get();
    call.inputs.routeBits = track->GetUserRouteOptions();
    call.inputs.outputChannels = 2;
    // 96 rows over the amplitudes [-1.2, 1.2]: 0.5 falls on row 68, -0.5 on
    // row 28.
    double const height = 96.0;
    struct Zoom {
        char const* name;
        AGRect map;
    } const zooms[] = {
        {"whole sound, drawn from the envelope", AGRect{0.0, -1.2, 200.0, 1.2}},
        {"10 ms, drawn as a waveform", AGRect{0.0, -1.2, 1.0, 1.2}},
    };
    for (Zoom const& zoom : zooms) {
        SCOPED_TRACE(zoom.name);
        std::unique_ptr<AGBitmap> tile = RenderTile(&call, zoom.map, 200.0, height);
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(call.drew);
        unsigned int topmost = 0;
        unsigned int bottommost = 1000;
        for (unsigned int x = 0; x < 200; ++x)
            for (unsigned int y = 0; y < unsigned(height); ++y) {
                AGColor const c = tile->GetPixelColor(x, y);
                if (IsBlack(c))
                    continue;
                EXPECT_TRUE(IsWaveform(c)) << x << ", " << y;
                topmost = std::max(topmost, y);
                bottommost = std::min(bottommost, y);
            }
        // The peaks reach the rows of +0.5 and -0.5 and go no further.
        EXPECT_GE(topmost, 66u);
        EXPECT_LE(topmost, 69u);
        EXPECT_GE(bottommost, 27u);
        EXPECT_LE(bottommost, 30u);
    }

    // Zoomed in, the first maximum lies a quarter period in: 0.567 ms, at
    // x = 11.3 of 200 pixels for 10 ms; the first minimum at 34.0.
    std::unique_ptr<AGBitmap> tile = RenderTile(&call, AGRect{0.0, -1.2, 1.0, 1.2}, 200.0, height);
    ASSERT_NE(tile, nullptr);
    // The columns where the curve reaches its highest and lowest rows.
    auto columnOfExtreme = [&](bool highest) {
        int best = -1;
        int bestRow = highest ? -1 : 1000;
        for (unsigned int x = 0; x < 44; ++x)
            for (unsigned int y = 0; y < unsigned(height); ++y)
                if (IsWaveform(tile->GetPixelColor(x, y)) && (highest ? int(y) > bestRow : int(y) < bestRow)) {
                    bestRow = int(y);
                    best = int(x);
                }
        return best;
    };
    EXPECT_NEAR(columnOfExtreme(true), 11, 2);
    EXPECT_NEAR(columnOfExtreme(false), 34, 2);

    // A muted lane (gain 0) is drawn at a quarter of its opacity.
    ASSERT_TRUE(track->SetUserTrackVolume(kQVTrackVolumeMin));
    tile = RenderTile(&call, AGRect{0.0, -1.2, 200.0, 1.2}, 200.0, height);
    AGColor const dim = tile->GetPixelColor(100, 48);
    EXPECT_NEAR(double(dim.GetBlue()), 0.25 * 255, 3.0);
    EXPECT_EQ(dim.GetAlpha(), 255u);
}

TEST_F(CTrackWaveformTest, MarkersAreWhiteLinesAtEveryBoundary)
{
    SoundRecipe recipe;
    recipe.channels = 1;
    recipe.frames = 44100;
    recipe.signal = Signal::Silence;
    ASSERT_TRUE(WriteSoundFile(mFolder.File("quiet.wav"), recipe));
    TrackPtr track = TrackWithSound(mFolder.File("quiet.wav"));
    ASSERT_TRUE(track->InsertSound(EnginePath(mFolder.File("quiet.wav")), AKTimeIntv{0.0, 0.5}, -1.0));
    // Zones [0, 1] and [1, 1.5]; the tile shows [-0.25, 1.75] over 200 pixels.
    TileCall call;
    call.inputs.track = track.get();
    call.inputs.outputChannels = 2;
    AGRect const map{-25.0, -1.2, 175.0, 1.2};
    std::unique_ptr<AGBitmap> plain = RenderTile(&call, map, 200.0, 40.0);
    call.inputs.viewModes = kCRendererViewMarkers;
    std::unique_ptr<AGBitmap> marked = RenderTile(&call, map, 200.0, 40.0);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(marked, nullptr);
    for (unsigned int x : {25u, 125u, 175u}) {
        SCOPED_TRACE(x);
        // A line one pixel wide on either side of the boundary's pixel edge.
        AGColor const left = marked->GetPixelColor(x - 1, 30);
        AGColor const right = marked->GetPixelColor(x, 30);
        EXPECT_TRUE(left.GetRed() > 0x60 || right.GetRed() > 0x60);
        EXPECT_EQ(left.GetRed(), left.GetBlue());
        EXPECT_TRUE(IsBlack(plain->GetPixelColor(x - 1, 30)));
        EXPECT_TRUE(IsBlack(plain->GetPixelColor(x, 30)));
    }
    EXPECT_TRUE(IsBlack(marked->GetPixelColor(75, 35)));

    // The buttons: the marker picture, 8 wide, at the top of each line;
    // the one at the tile's right edge still shows its left half.
    AGImage picture;
    ASSERT_TRUE(picture.SetupFromFile(AKFilePath((ShippedResourcesFolder() + "/IconZoneMarker.png").c_str())));
    call.inputs.markerImage = &picture;
    std::unique_ptr<AGBitmap> buttons = RenderTile(&call, AGRect{-25.0, -1.2, 150.0, 1.2}, 175.0, 40.0);
    ASSERT_NE(buttons, nullptr);
    for (unsigned int x : {25u, 125u}) {
        SCOPED_TRACE(x);
        EXPECT_FALSE(IsBlack(buttons->GetPixelColor(x - 3, 38))) << "the button's left side";
        EXPECT_FALSE(IsBlack(buttons->GetPixelColor(x + 2, 38))) << "the button's right side";
        EXPECT_TRUE(IsBlack(buttons->GetPixelColor(x - 3, 30))) << "below the button";
    }
    EXPECT_FALSE(IsBlack(buttons->GetPixelColor(173, 38))) << "the clipped button at the edge";
}

TEST_F(CTrackWaveformTest, AConstantSineFillsEveryColumnBetweenItsPeaks)
{
    // A 441 Hz sine at half scale, stereo, 10 s: every envelope entry spans
    // the whole period, so the band between the peaks' rows is solid.
    TrackPtr track;
    ASSERT_NO_FATAL_FAILURE(MakeSineTrack(2, 10, &track));

    TileCall call;
    call.inputs.track = track.get();
    call.inputs.routeBits = track->GetUserRouteOptions();
    call.inputs.outputChannels = 2;
    double const height = 96.0;
    // Widths that give entries closer than a pixel, about one a pixel, and
    // further apart.
    for (double const width : {171.0, 333.0, 505.0, 700.0, 1024.0}) {
        SCOPED_TRACE(width);
        std::unique_ptr<AGBitmap> tile = RenderTile(&call, AGRect{0.0, -1.2, 1000.0, 1.2}, width, height);
        ASSERT_NE(tile, nullptr);
        for (CTrackLane const& lane : CTrackLanesLayout(2, call.inputs.routeBits, AGRect{0.0, 0.0, width, height})) {
            SCOPED_TRACE(lane.channel);
            // Rows well inside the band of [-0.5, 0.5] of the lane.
            double const mid = (lane.rect.y1 + lane.rect.y2) * 0.5;
            double const quarter = (lane.rect.y2 - lane.rect.y1) * 0.5 * 0.5 / 1.2 * 0.5;
            unsigned int empty = 0;
            for (unsigned int x = 1; x + 1 < unsigned(width); ++x)
                for (double const y : {mid - quarter, mid + quarter})
                    if (IsBlack(tile->GetPixelColor(x, unsigned(y))))
                        ++empty;
            EXPECT_EQ(empty, 0u);
        }
    }
}

// Level meters in a document window: the segments lit and the peak marker
// of the levels a meter is known by, read back from the frame; the size
// and labels that follow the prepared channel count; nothing at all
// without a prepared format; touches that stop at the meters.

#include "docview/supplies/CPanelLevelMeters.h"

#include "engine/audio/QVAudioSource.h"
#include "engine/documents/QVDocument.h"

#include "tests/viewhost/support/DocviewWindowFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Meters shown at fixed levels instead of the source's.
class FedMeters : public CPanelLevelMeters
{
public:
    FedMeters(LPanel* parent, QVAudioSource const* source) : CPanelLevelMeters(parent, source, AKString()) {}
    void Feed(std::vector<double> const& levels, double now)
    {
        LevelStates().Update(levels.data(), unsigned(levels.size()), now);
        SetBounds(AGRect{20, 20, 20 + 28.0 * levels.size() + 12, 176});
        SetShouldRefresh();
    }
    void ListenToWatcher(LScheduleEvent const&) override {}
};

constexpr uint32_t kGreen = 0x00ff00;
constexpr uint32_t kYellow = 0xffff00;
constexpr uint32_t kRed = 0xff0000;
constexpr uint32_t kGray = 0x323232;

uint32_t LitColour(unsigned int k) { return k == 19 ? kRed : k >= 14 ? kYellow : kGreen; }

void Prepare(QVDocument& document, unsigned int channels)
{
    QVAudioInfo info;
    ASSERT_TRUE(info.Setup(channels, 256, 44100.0));
    static_cast<QVAudioSource*>(document.GetAudioSource())->PrepareAudioResources(info);
}

}  // namespace

TEST_F(DocviewWindowTest, MetersLightTheSegmentsAndPeakOfEachLevel)
{
    auto* const meters = new FedMeters(Controls(), static_cast<QVAudioSource*>(mDoc.document.GetAudioSource()));
    // Full scale, clipping, half, and a quiet level without a marker.
    std::vector<double> const levels = {1.0, 1.2, 0.5, 0.15};
    struct Lit {
        int below;
        int peak;
    };
    std::vector<Lit> const expected = {{18, 19}, {19, 19}, {10, 10}, {3, -1}};
    meters->Feed(levels, 1.0);
    for (unsigned int j = 0; j < levels.size(); ++j) {
        for (unsigned int k = 0; k < 20; ++k) {
            AGRect const r = CPanelLevelMeters::SegmentRect(j, k);
            mBridge->points.push_back(AGPoint{20 + (r.x1 + r.x2) / 2, 20 + (r.y1 + r.y2) / 2});
        }
    }
    Frame();
    mBridge->dumpName = "level-meters";
    Frame();
    for (unsigned int j = 0; j < levels.size(); ++j) {
        for (unsigned int k = 0; k < 20; ++k) {
            bool const lit = int(k) < expected[j].below || int(k) == expected[j].peak;
            EXPECT_EQ(mBridge->probes[j * 20 + k], lit ? LitColour(k) : kGray)
                << "level " << levels[j] << " segment " << k;
        }
    }

    // Half a second later the half level falls (0.35: 7 lit) under its held
    // peak; past the hold the marker has gone.
    meters->Feed({1.0, 1.2, 0.0, 0.15}, 1.5);
    Frame();
    EXPECT_EQ(mBridge->probes[2 * 20 + 6], kGreen);
    EXPECT_EQ(mBridge->probes[2 * 20 + 7], kGray);
    EXPECT_EQ(mBridge->probes[2 * 20 + 10], kGreen) << "peak held";
    meters->Feed({1.0, 1.2, 0.0, 0.15}, 2.6);
    Frame();
    EXPECT_EQ(mBridge->probes[2 * 20 + 10], kGray) << "peak gone 1 s after";
}

TEST_F(DocviewWindowTest, MetersFollowThePreparedChannelCount)
{
    auto* const source = static_cast<QVAudioSource*>(mDoc.document.GetAudioSource());
    source->ReleaseAudioResources();
    // The view's ground where the meters would lie, before and after.
    mBridge->points = {AGPoint{30, 60}, AGPoint{20, 20}};
    Frame();
    std::vector<uint32_t> const ground = mBridge->probes;
    auto* const meters = new CPanelLevelMeters(Controls(), source, AKString());
    meters->SetBounds(AGRect{20, 20, 20, 20});
    EXPECT_EQ(meters->GetPanelContentExpectedSize().width, 0.0);
    EXPECT_EQ(meters->GetPanelContentExpectedSize().height, 0.0);
    Frame();
    EXPECT_EQ(mBridge->probes, ground) << "nothing drawn without a format";

    struct Case {
        unsigned int channels;
        std::vector<char const*> labels;
    };
    for (Case const& c : {Case{1, {"1"}}, Case{2, {"L", "R"}}, Case{4, {"1", "2", "3", "4"}}}) {
        Prepare(mDoc.document, c.channels);
        ASSERT_TRUE(docview_window::PumpUntil([&] { return meters->GetStates().GetChannelCount() == c.channels; }));
        SCOPED_TRACE(c.channels);
        EXPECT_EQ(meters->GetBounds().x1, 20.0) << "origin kept";
        EXPECT_EQ(meters->GetBounds().y1, 20.0);
        EXPECT_EQ(meters->GetBounds().x2 - meters->GetBounds().x1, 28.0 * c.channels + 12);
        EXPECT_EQ(meters->GetBounds().y2 - meters->GetBounds().y1, 156.0);
        for (unsigned int j = 0; j < c.channels; ++j)
            EXPECT_EQ(CPanelLevelMeters::ChannelLabel(j, c.channels).StdString(), c.labels[j]);
    }
    // Silent: settled meters, every segment unlit.
    mBridge->points = {AGPoint{40, 50}};
    Frame();
    EXPECT_EQ(mBridge->probes[0], kGray);
    EXPECT_FALSE(meters->GetStates().IsActive());

    ATArray<LPanel*> chain;
    EXPECT_TRUE(Controls()->GrabPanelsChainAtPosition(&chain, AGPoint{40, 50}));
    ASSERT_GT(chain.Count(), 0u);
    EXPECT_EQ(chain[0], meters) << "the meters take the touch";
}

// The recorder panel drawn in a document window, read back: its dark
// ground where no control lies, the red record button, and the pause
// button's two bars.

#include "docview/supplies/CPanelRecorder.h"

#include "engine/audio/QVAudioSource.h"
#include "engine/documents/QVDocument.h"
#include "widgets/controls/LButton.h"

#include "tests/viewhost/support/DocviewWindowFixture.h"
#include "tests/support/ShippedResources.h"

#include <gtest/gtest.h>

namespace {

// The shipped styles, named before any environment looks up the resources.
bool const kResources = (UseShippedResources(), true);

}  // namespace

TEST_F(DocviewWindowTest, TheRecorderPanelDrawsItsGroundRecordButtonAndPauseBars)
{
    auto* const source = static_cast<QVAudioSource*>(mDoc.document.GetAudioSource());
    auto* const recorder = new CPanelRecorder(Controls(), source, mDoc.document.GetAudioRecorder());
    recorder->SetBounds(AGRect{10, 20, 290, 170});
    AGRect const r = recorder->GetRecordButton()->GetBounds();
    // Between the record button and the time, and the record button's middle.
    // The pause button's middle (between its bars) and a point on its left
    // bar.
    AGRect const p = recorder->GetPauseButton()->GetBounds();
    double const pauseX = 10 + (p.x1 + p.x2) / 2, pauseY = 20 + (p.y1 + p.y2) / 2;
    mBridge->points = {AGPoint{10 + 140, 20 + 80}, AGPoint{10 + (r.x1 + r.x2) / 2, 20 + (r.y1 + r.y2) / 2},
                       AGPoint{pauseX, pauseY}, AGPoint{pauseX - 4.5, pauseY}};
    Frame();
    mBridge->dumpName = "recorder";
    Frame();
    uint32_t const ground = mBridge->probes[0];
    EXPECT_LT((ground >> 16) & 0xff, 0x40u) << std::hex << ground;
    EXPECT_LT(ground & 0xff, 0x50u) << std::hex << ground;
    uint32_t const button = mBridge->probes[1];
    EXPECT_GT((button >> 16) & 0xff, 0x60u) << std::hex << button << ": a red record button";
    EXPECT_GT((button >> 16) & 0xff, 3 * ((button >> 8) & 0xff)) << std::hex << button;
    auto const sum = [](uint32_t c) { return ((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff); };
    uint32_t const gap = mBridge->probes[2], bar = mBridge->probes[3];
    EXPECT_GT(sum(bar), sum(gap) + 120) << std::hex << "pause bar " << bar << " between the bars " << gap;
}

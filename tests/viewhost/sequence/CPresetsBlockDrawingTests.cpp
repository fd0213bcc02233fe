// The presets block drawn in a document window on an X server of the
// test's own and read back from the frame: each disc's texture lands under
// its button, in the empty or the stored shade, and a recall half done
// shows its ring on the right half of the disc only.

#include "docview/sequence/CPanelSeqPresetUnit.h"
#include "docview/sequence/CPanelSeqPresetsBlock.h"
#include "engine/objects/QVObjectSequence.h"
#include "widgets/controls/LButton.h"

#include "tests/viewhost/support/DocviewWindowFixture.h"
#include "tests/support/ShippedResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Mesa's software rasteriser through GLX leaves LeakSanitizer's tracer
// crashing now and then after the tests passed (as in the layer's drawing
// tests): no leak check in this program.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

using docview_window::PumpUntil;

bool IsGrey(uint32_t c, int level)
{
    int const r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
    return std::abs(r - level) <= 3 && std::abs(g - level) <= 3 && std::abs(b - level) <= 3;
}

bool IsLight(uint32_t c) { return ((c >> 16) & 0xFF) > 0xA0 && ((c >> 8) & 0xFF) > 0xA0 && (c & 0xFF) > 0xA0; }

// A 400 x 200 view read back whole, with the presets block the test puts
// on top of its layers.
class CPresetsBlockDrawingTest : public DocumentWindowTest<docview_window::FrameGrabBridge>
{
protected:
    CPresetsBlockDrawingTest() : DocumentWindowTest(400, 200) {}
    void SetUp() override
    {
        // The styles of the program's resources.
        UseShippedResources();
        DocumentWindowTest::SetUp();
    }
    void TearDown() override
    {
        delete mBlock;
        DocumentWindowTest::TearDown();
    }
    // The centre of a unit in the window.
    AGPoint Centre(unsigned int i) const
    {
        AGRect const& w = mBlock->GetUnit(i)->GetWindowBounds();
        return AGPoint{(w.x1 + w.x2) / 2, (w.y1 + w.y2) / 2};
    }
    QVObjectSequence* Sequence() const { return mDoc.sequences[0]; }

    CPanelSeqPresetsBlock* mBlock = nullptr;
};

}  // namespace

TEST_F(CPresetsBlockDrawingTest, DiscsShowTheirStateUnderTheirButtons)
{
    ASSERT_TRUE(PumpUntil([&] { return mBridge->paints > 0; }));
    // The block on top of the layers, wide enough for its ten discs.
    mBlock = new CPanelSeqPresetsBlock(mBridge->GetRenderer().GetMainPanel(), Sequence());
    mBlock->SetBounds(AGRect{40, 60, 250, 110});
    Sequence()->SetUserVolume(-6.0);
    ASSERT_TRUE(Sequence()->DoUserPresetSave(2));
    Sequence()->SetUserVolume(0.0);
    Sequence()->SetUserPresetDur(4.0);
    ASSERT_TRUE(Sequence()->DoUserPresetRecall(2, nullptr));
    // No audio runs in this test: the recall is advanced by hand, half way.
    for (int i = 0; i < 200; ++i)
        Sequence()->GetPresetsBlock().DoSchedul(0.01);
    ASSERT_NEAR(Sequence()->GetPresetsBlock().GetRecallProgress(), 0.5, 1e-9);
    Frame();
    Frame();
    if (char const* dump = std::getenv("ORVEL_PRESETS_FRAME_DUMP"))
        mBridge->Save(std::string(dump) + "/presets-frame.png");

    // Under every button a disc: the empty shade left of the letter, the
    // stored one for C.
    for (unsigned int i = 0; i < kCPresetsBlockCount; ++i) {
        SCOPED_TRACE(i);
        AGPoint const c = Centre(i);
        // The button covers its disc, centred in the disc's unit.
        AGRect const& b = mBlock->GetButton(i)->GetWindowBounds();
        AGRect const& unit = mBlock->GetUnit(i)->GetWindowBounds();
        EXPECT_EQ(b.x1 + b.x2, unit.x1 + unit.x2);
        EXPECT_EQ(b.y1 + b.y2, unit.y1 + unit.y2);
        uint32_t const disc = mBridge->Pixel(c.x - 4.5, c.y);
        EXPECT_TRUE(IsGrey(disc, i == 2 ? 0x3C : 0x32)) << std::hex << disc;
    }
    // The running recall's ring: from the top clockwise to the bottom, on
    // the right half only.
    AGPoint const c = Centre(2);
    EXPECT_TRUE(IsLight(mBridge->Pixel(c.x + 6.5, c.y))) << std::hex << mBridge->Pixel(c.x + 6.5, c.y);
    EXPECT_FALSE(IsLight(mBridge->Pixel(c.x - 6.5, c.y))) << std::hex << mBridge->Pixel(c.x - 6.5, c.y);
    EXPECT_FALSE(IsLight(mBridge->Pixel(Centre(4).x + 6.5, Centre(4).y))) << "no ring on another disc";
}

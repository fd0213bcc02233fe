// Plug-in instances: identity, the bypass request, parameters by name, and
// the real-time filtering with its bypass crossfade and its tail.

#include "tests/support/LogCapture.h"
#include "tests/audio/plugins/PluginFilterFixture.h"
#include "tests/audio/plugins/PluginTestFixtures.h"
#include "audio/format/QVAudioResourcePrefs.h"
#include "audio/signal/QVSig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using PluginFilterFixture::PrefsGuard;
using PluginFilterFixture::QVPluginInstanceFilterTest;

TEST(QVPluginInstanceTest, CopiesItsDescriptionAndTakesIncreasingIDs)
{
    FakePluginInstance first(
        QVPluginDesc(0x61756678626C6E6Bull, kQVPluginFormatAudioUnit, "Blink", "aufx,blnk/", 1, 2));
    FakePluginInstance second(FakeDesc(7, "Other"));
    EXPECT_NE(first.GetInstanceID(), kQVNullInstanceID);
    // IDs come from a counter shared by instances, so this holds only while no other instance is
    // made between the two.
    EXPECT_EQ(second.GetInstanceID(), first.GetInstanceID() + 1);
    EXPECT_EQ(first.GetUID(), 0x61756678626C6E6Bull);
    EXPECT_EQ(first.GetFormat(), kQVPluginFormatAudioUnit);
    EXPECT_EQ(first.GetName(), "AU-Blink");
    EXPECT_EQ(first.GetFileID(), "aufx,blnk/");
    EXPECT_EQ(first.GetInputChannelCount(), 1u);
    EXPECT_EQ(first.GetOutputChannelCount(), 2u);
    EXPECT_EQ(first.GetHoldCount(), 0);
    EXPECT_FALSE(first.IsBypassed());
    EXPECT_EQ(first.GetTailDuration(), 0.0);
    EXPECT_EQ(first.GetOwnerDocumentID(), kQVNullDocumentID);
    EXPECT_EQ(first.GetOwnerNodeID(), kAKNullNodeID);
}

// Request 0 clears and 1 sets, while the other values tried, 2 and 9, toggle. The result tells
// whether the request changed anything, so setting a bypass that is already set answers false.
TEST(QVPluginInstanceTest, BypassRequestsSetClearOrToggle)
{
    struct Case {
        bool before;
        unsigned int request;
        bool changed;
        bool after;
    };
    Case const cases[] = {
        {false, 0, false, false}, {false, 1, true, true}, {true, 1, false, true}, {true, 0, true, false},
        {false, 2, true, true},   {true, 2, true, false}, {true, 9, true, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " then " << c.request);
        FakePluginInstance instance(FakeDesc(1, "Fx"));
        instance.SetBypassed(c.before ? 1 : 0);
        EXPECT_EQ(instance.SetBypassed(c.request), c.changed);
        EXPECT_EQ(instance.IsBypassed(), c.after);
        EXPECT_FALSE(instance.IsAppliedBypass());  // only a block applies it
    }
}

TEST(QVPluginInstanceTest, InitWithStateRestoresStateAndBypassWithoutTail)
{
    FakePluginInstance instance(FakeDesc(1, "Fx"));
    unsigned char const bytes[] = {1, 2, 3};
    // Unlike SetBypassed, this puts the bypass in force at once as well as requesting it. A
    // restored instance thus starts bypassed on its first block, with no crossfade from processed
    // sound.
    EXPECT_TRUE(instance.InitWithState(AKMemoryBlock(bytes, 3), true));
    EXPECT_EQ(instance.mState, AKMemoryBlock(bytes, 3));
    EXPECT_TRUE(instance.IsBypassed());
    EXPECT_TRUE(instance.IsAppliedBypass());
    EXPECT_EQ(instance.GetTailDuration(), 0.0);
}

TEST(QVPluginInstanceTest, ParametersByNameTakeTheLastOfAName)
{
    FakePluginInstance instance(FakeDesc(1, "Fx"));
    // This lookup comes before the names are filled in on purpose: an empty mapping must not be
    // kept, or the lookups below would find nothing.
    EXPECT_EQ(instance.GetParameterValue(AKString("Gain")), 0.0);  // no parameters yet: nothing mapped

    instance.mParamNames = {"Gain", "Mix", "Gain"};
    instance.mParamValues = {1.0, 2.0, 3.0};
    EXPECT_EQ(instance.GetParameterValue(AKString("Gain")), 3.0);
    EXPECT_EQ(instance.GetParameterValue(AKString("Mix")), 2.0);
    EXPECT_EQ(instance.GetParameterValue(AKString("Unknown")), 0.0);
    instance.SetParameterValue(AKString("Mix"), 5.0);
    instance.SetParameterValue(AKString("Unknown"), 9.0);
    // "Gain" is at index 0 and 2, and its lookup gave 3.0, the value at index 2. Comparing the
    // whole list shows that setting "Mix" changed only index 1 and that the unknown name wrote
    // nowhere.
    EXPECT_EQ(instance.mParamValues, (std::vector<double>{1.0, 5.0, 3.0}));

    LogCapture capture;
    instance.LogInfoAndParameters();
    std::vector<std::string> const expected = {
        "# Plugin [VST3-Fx] [2|2] has 3 Parameters:\n",
        "[00] Gain                     1.000000\n",
        "[01] Mix                      5.000000\n",
        "[02] Gain                     3.000000\n",
        "# Ok\n\n",
    };
    EXPECT_EQ(capture.Lines(), expected);
}

TEST_F(QVPluginInstanceFilterTest, BypassOnCrossfadesTheLastFramesOfTheNextBlockToDry)
{
    PrefsGuard prefs(0.01, 10.0);
    Prepare(512);
    ASSERT_TRUE(Run(true));
    // With a count of 0 no crossfade is mixed in, so the whole block is expected to be inverted.
    ExpectBlock(0, 0, 0, 0);

    ASSERT_TRUE(mInstance->SetBypassed(1));
    ASSERT_TRUE(Run(true));
    // 0.01 s at 48000 Hz: the last 480 of 512 frames go from processed to dry.
    ExpectBlock(32, 480, 1.0, 0.0);
    EXPECT_FALSE(mInstance->mLastRenderBypassed);  // the block of the change runs normally
    EXPECT_TRUE(mInstance->IsAppliedBypass());
    // Frame 511 of channel 0 has the input 0.5, as 511 is a multiple of 7, and would be -0.5 if
    // processed. Being within 0.01 of the input shows that the fade arrives at dry by the block's
    // end, so the next, wholly dry block follows without a jump.
    EXPECT_NEAR(*mBlock.SamplePtrConst(0, 511), Input(0, 511), 0.01);

    int const bypassedBefore = mInstance->mBypassedCount;
    ASSERT_TRUE(Run(true));
    ExpectDry();
    EXPECT_EQ(mInstance->mBypassedCount, bypassedBefore + 1);
    EXPECT_TRUE(mInstance->mLastAppliedBypass);
    // The single buffer must be back after each block; if one were kept, the next block would have
    // none to borrow.
    EXPECT_EQ(mMemory->mLent, 0u);
}

TEST_F(QVPluginInstanceFilterTest, BypassOffCrossfadesTheFirstFramesFromDry)
{
    PrefsGuard prefs(0.01, 10.0);
    Prepare(512);
    // Starting with the bypass already in force makes the first block dry throughout, so the fade
    // tested below is the first one.
    mInstance->InitWithState(AKMemoryBlock(), true);
    ASSERT_TRUE(Run(true));
    ExpectDry();

    ASSERT_TRUE(mInstance->SetBypassed(0));
    ASSERT_TRUE(Run(true));
    // Turning the bypass off fades at the start of the block, turning it on at the end. Here
    // frames 0 to 479 go from dry to processed and the last 32 are fully processed.
    ExpectBlock(0, 480, 0.0, 1.0);
    EXPECT_TRUE(mInstance->mLastAppliedBypass);  // still in force while the block ran
    EXPECT_FALSE(mInstance->mLastRenderBypassed);
    EXPECT_FALSE(mInstance->IsAppliedBypass());
}

TEST_F(QVPluginInstanceFilterTest, AFadeLongerThanTheBlockCoversTheWholeBlock)
{
    PrefsGuard prefs(0.01, 10.0);
    Prepare(256);
    ASSERT_TRUE(Run(true));
    mInstance->SetBypassed(1);
    ASSERT_TRUE(Run(true));
    // The fade would need 480 frames but the block has 256, so the count is limited to 256 and the
    // full way from processed to dry is covered within them.
    ExpectBlock(0, 256, 1.0, 0.0);
}

TEST_F(QVPluginInstanceFilterTest, TheRequestIsReadOncePerBlock)
{
    PrefsGuard prefs(0.01, 10.0);
    Prepare(512);
    ASSERT_TRUE(Run(true));
    mInstance->SetBypassed(1);
    // The request goes back while the block of the change runs: that block
    // still completes the change it read, and the next one undoes it.
    mInstance->mChangeRequestWhileProcessing = 0;
    ASSERT_TRUE(Run(true));
    ExpectBlock(32, 480, 1.0, 0.0);
    EXPECT_TRUE(mInstance->IsAppliedBypass());
    EXPECT_FALSE(mInstance->IsBypassed());

    // The request is now off while the applied bypass is still on, so this block fades in from dry
    // like any other release of the bypass.
    ASSERT_TRUE(Run(true));
    ExpectBlock(0, 480, 0.0, 1.0);
    EXPECT_FALSE(mInstance->IsAppliedBypass());
}

TEST_F(QVPluginInstanceFilterTest, AChangeWhileIdleTakesEffectSilently)
{
    PrefsGuard prefs(0.01, 10.0);
    Prepare(512);
    mInstance->SetBypassed(1);
    // The block is filled although it is announced as silent, so that a write to it would show.
    // Run would not fill it in this case.
    FillInput();
    EXPECT_FALSE(mInstance->ApplyRTFilter(&mBlock, false, *mMemory));
    EXPECT_EQ(mInstance->mProcessCount, 0);
    ExpectDry();  // left as it is
    EXPECT_TRUE(mInstance->IsAppliedBypass());

    ASSERT_TRUE(Run(true));
    ExpectDry();
    EXPECT_TRUE(mInstance->mLastRenderBypassed);
}

TEST_F(QVPluginInstanceFilterTest, TheTailRunsForTheWorkDurationRoundedUpToWholeBlocks)
{
    PrefsGuard prefs(0.01, 1.0);
    Prepare(512);
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(mInstance->GetTailDuration(), 1.0);

    // 1 s in blocks of 512 / 48000 s is 93.75 blocks: 94 silent blocks run.
    int const processedBefore = mInstance->mProcessCount;
    int answeredTrue = 0;
    // Run fills nothing for a silent block, so the block still holds the sound of the previous
    // call, and ending at exact zero means it was cleared. The block that uses up the tail is
    // still processed but answers false, hence 94 processed blocks and 93 true answers.
    while (Run(false))
        ++answeredTrue;
    EXPECT_EQ(answeredTrue, 93);
    EXPECT_EQ(mInstance->mProcessCount - processedBefore, 94);
    EXPECT_EQ(mInstance->GetTailDuration(), 0.0);
    EXPECT_TRUE(mBlock.IsAlmostZero(kQVSampleRangeAll, 0.0));  // rendered from silence

    // Idle now: nothing runs and the block is left alone.
    FillInput();
    EXPECT_FALSE(mInstance->ApplyRTFilter(&mBlock, false, *mMemory));
    EXPECT_EQ(mInstance->mProcessCount - processedBefore, 94);
    ExpectDry();
}

TEST_F(QVPluginInstanceFilterTest, AnEffectThatKeepsSoundingKeepsItsTailAtTheMaximum)
{
    PrefsGuard prefs(0.01, 1.0);
    Prepare(512);
    mInstance->mRingForever = true;
    ASSERT_TRUE(Run(true));
    // 500 blocks of 512 frames last about 5.3 s, well beyond the maximum of 1 s, so a tail that
    // was not renewed would have run out.
    for (int block = 0; block < 500; ++block) {
        ASSERT_TRUE(Run(false));
        ASSERT_EQ(mInstance->GetTailDuration(), 1.0);
    }

    // Three more ringing blocks, then the countdown starts from the maximum.
    mInstance->mRingForever = false;
    mInstance->mRinging = 3;
    int blocks = 0;
    while (Run(false))
        ++blocks;
    // Each ringing block sets the tail back to 1 s and answers true. The count then goes on as
    // after a block with sound, with 93 more true answers.
    EXPECT_EQ(blocks, 3 + 93);
}

TEST_F(QVPluginInstanceFilterTest, WithoutAWorkingBufferTheBlockIsLeftAlone)
{
    PrefsGuard prefs(0.01, 1.0);
    Prepare(512, 0);
    // The request is made before the failing block to show that a block which could not be
    // filtered does not use it up.
    mInstance->SetBypassed(1);
    EXPECT_FALSE(Run(true));
    ExpectDry();
    EXPECT_EQ(mInstance->mProcessCount, 0);
    EXPECT_FALSE(mInstance->IsAppliedBypass());  // still pending
}

}  // namespace

// What a host's audio thread asks of the document manager allocates
// nothing: holds on documents and the mix of a block.

#include "tests/support/AllocationProbe.h"
#include "engine/documents/QVDocumentHold.h"
#include "engine/documents/QVDocumentMgr.h"
#include "tests/engine/documents/DocumentMgrFixture.h"
#include "tests/engine/documents/DocumentTestObjects.h"

#include <gtest/gtest.h>

namespace {

using DocumentMgrFixture::Format;
using DocumentMgrFixture::kPrivateRealTime;
using DocumentMgrFixture::QVDocumentMgrTest;

// A hold finds the registered documents only, by ID, in the table and
// beyond it, gives them up at their removal and finds them again when they
// come back; taking and dropping holds allocates nothing (a host's audio
// thread takes them).
TEST_F(QVDocumentMgrTest, HoldsFindRegisteredDocumentsOnlyAndAllocateNothing)
{
    QVDocument* const a = NewDocument(0);
    QVDocument* const b = NewDocument(0);
    QVDocument* const outside = NewDocument(0, kPrivateRealTime, false);
    {
        AllocationProbe probe;
        for (int round = 0; round < 3; ++round) {
            QVDocumentHold const holdA(a->GetDocumentID(), mMgr);
            QVDocumentHold const holdB(b->GetDocumentID(), mMgr);
            QVDocumentHold const again(b->GetDocumentID(), mMgr);
            EXPECT_EQ(holdA.Get(), a);
            EXPECT_EQ(holdB.Get(), b);
            EXPECT_EQ(again.Get(), b);
            EXPECT_EQ(QVDocumentHold(outside->GetDocumentID(), mMgr).Get(), nullptr);
            EXPECT_EQ(QVDocumentHold(kQVNullDocumentID, mMgr).Get(), nullptr);
        }
        EXPECT_EQ(AllocationProbe::Count(), 0u);
        EXPECT_EQ(AllocationProbe::Releases(), 0u);
    }
    // The shared manager holds none of this manager's documents.
    EXPECT_EQ(QVDocumentHold(a->GetDocumentID()).Get(), nullptr);

    mMgr.RemoveDocument(a);
    EXPECT_EQ(QVDocumentHold(a->GetDocumentID(), mMgr).Get(), nullptr);
    EXPECT_EQ(QVDocumentHold(b->GetDocumentID(), mMgr).Get(), b);
    // Cells are given again: many documents registered and removed one
    // after another, each held while registered.
    for (int i = 0; i < 200; ++i) {
        QVDocument* const passing = NewDocument(0, kPrivateRealTime, false);
        Register(passing);
        EXPECT_EQ(QVDocumentHold(passing->GetDocumentID(), mMgr).Get(), passing);
        mMgr.RemoveDocument(passing);
        EXPECT_EQ(QVDocumentHold(passing->GetDocumentID(), mMgr).Get(), nullptr);
    }
    Register(a);
    EXPECT_EQ(QVDocumentHold(a->GetDocumentID(), mMgr).Get(), a);
}

TEST_F(QVDocumentMgrTest, MixingABlockAllocatesNothing)
{
    NewDocument(0.25);
    NewDocument(0.5);
    mMgr.PrepareRealTimeAudioResources(Format(2, 256, 48000.0));
    QXSampleBuffer<double> output;
    output.AllocateClean(3, 300, 48000.0);
    double last = 0.0;
    unsigned long long lastFrames = 0;
    auto const read = [&](QXSampleBuffer<double> const& mix, QVAudioInfo const&) {
        last = *mix.SamplePtrConst(1, mix.FrameCount() - 1);
        lastFrames = mix.FrameCount();
    };
    ASSERT_TRUE(mMgr.PullRealTimeAudioBlockWith(0, read));
    {
        AllocationProbe probe;
        for (unsigned long long frames : {0ull, 100ull, 256ull, 0ull})
            mMgr.PullRealTimeAudioBlockWith(frames, read);
        mMgr.CopyNextRealTimeAudioBlock(&output, 0);
        EXPECT_EQ(AllocationProbe::Count(), 0u);
        EXPECT_EQ(AllocationProbe::Releases(), 0u);
    }
    EXPECT_EQ(last, 0.75);
    EXPECT_EQ(lastFrames, 256u);
    // The copy pairs the mix's channels and frames; the rest is silence.
    EXPECT_EQ(*output.SamplePtrConst(1, 255), 0.75);
    EXPECT_EQ(*output.SamplePtrConst(1, 256), 0.0);
    EXPECT_EQ(*output.SamplePtrConst(2, 0), 0.0);
}

}  // namespace

// The headers of a batch of sound files, read by worker threads for a
// command that makes something of each: nothing is listed while they read,
// whoever looks at the list then, nor after a cancel; once taken, each
// sound is listed and described as RegisterProvider would have it, the
// files that cannot be read among them.

#include "foundation/system/AKStatus.h"
#include "foundation/system/AKWorkProgressListener.h"
#include "audio/providers/QVProviderHeaderBatch.h"
#include "audio/providers/QVProviderMgr.h"
#include "tests/audio/providers/ProviderTestSupport.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

using namespace SoundFixtures;

namespace {

// A listener that runs `act` at each tell, as the windows' queue run by the
// program's listener would run another actor's requests; false once `act`
// says so (the person's Cancel).
class ActingListener final : public AKWorkProgressListener
{
public:
    explicit ActingListener(std::function<bool(double)> act) : mAct(std::move(act)) {}
    bool OnWorkProgress(double fraction) override
    {
        ++tells;
        return mAct(fraction);
    }
    int tells = 0;

private:
    std::function<bool(double)> mAct;
};

class ProviderHeaderBatchTest : public ::testing::Test
{
protected:
    static constexpr int kSounds = 300;

    void SetUp() override
    {
        QVAudioResourcePrefs::sShared.providerUseMemoryMapping = false;
        Reset();
        std::vector<AKFilePath> paths;
        ASSERT_TRUE(WriteSinesBadAndMissing(mFolder, kSounds, &paths));
        for (AKFilePath const& path : paths)
            mPaths.Push(path);
        // The same file twice, and an empty path.
        mPaths.Push(mPaths[0]);
        mPaths.Push(AKFilePath());
    }
    void TearDown() override { Reset(); }

    void Reset()
    {
        mMgr.RemoveAllProviders(nullptr);
        DrainReleaseQueue();
    }

    QVProviderMgr& mMgr = QVProviderMgr::sShared;
    ProviderTestServices mServices;
    ScopedAudioPrefs mPrefs;
    TempFolder mFolder;
    AKFilePathArray mPaths;
};

// Another actor looks at the list at every tell of the read: it holds only
// the one sound listed before, and then one a script registers meanwhile.
// Each sound taken is then listed and described, with its own length; the
// files that are no sounds stay listed with their errors, as when
// registered at once; a path given twice, or registered meanwhile, is one
// sound.
TEST_F(ProviderHeaderBatchTest, NothingIsListedWhileTheHeadersReadThenEachTakenIsDescribed)
{
    QVProvider* const before = mMgr.RegisterProvider(mPaths[5]);
    ASSERT_NE(before, nullptr);
    QVProvider* meanwhile = nullptr;
    int acts = 0;
    ActingListener listener([&](double) {
        EXPECT_EQ(mMgr.GetProviders().Count(), meanwhile != nullptr ? 2u : 1u);
        // The work's start is told as the listener is installed, before
        // the read.
        if (++acts == 1)
            return true;
        if (meanwhile == nullptr)
            meanwhile = mMgr.RegisterProvider(mPaths[7]);
        return true;
    });
    QVProviderHeaderBatch batch(mPaths);
    {
        AKWorkProgressScope const scope(&listener);
        ASSERT_EQ(batch.Read(), 0);
    }
    EXPECT_GE(listener.tells, 1);
    ASSERT_NE(meanwhile, nullptr);
    EXPECT_EQ(mMgr.GetProviders().Count(), 2u);
    // Every path but the listed one and the empty one (a path given twice
    // is read twice, and listed once).
    EXPECT_EQ(batch.GetReadCount(), static_cast<unsigned int>(kSounds + 2)) << "the listed one is not read again";

    for (unsigned int i = 0; i < batch.Count(); ++i) {
        QVProvider* const provider = batch.Take(i);
        if (mPaths[i].IsEmpty()) {
            EXPECT_EQ(provider, nullptr);
            continue;
        }
        ASSERT_NE(provider, nullptr) << i;
        EXPECT_TRUE(provider->IsDescribed()) << i;
        EXPECT_EQ(mMgr.GetProviderByPath(mPaths[i], false), provider) << i;
        if (i < static_cast<unsigned int>(kSounds)) {
            EXPECT_EQ(provider->GetError(), kQVProviderErrorNone) << i;
            EXPECT_EQ(provider->GetFileInfo().frameCount, 100u + i) << i;
        }
    }
    EXPECT_EQ(mMgr.GetProviderByPath(mPaths[5], false), before);
    EXPECT_EQ(mMgr.GetProviderByPath(mPaths[7], false), meanwhile);
    EXPECT_EQ(mMgr.GetProviderByPath(mPaths[kSounds], false)->GetError(), kQVProviderErrorUnusable);
    EXPECT_EQ(mMgr.GetProviderByPath(mPaths[kSounds + 1], false)->GetError(), kQVProviderErrorNotFound);
    EXPECT_EQ(mMgr.GetProviders().Count(), static_cast<unsigned int>(kSounds + 2));
    EXPECT_EQ(mMgr.GetUndescribedCount(), 0u);
}

// Cancelled at its first tell, or at the last, or without a listener at
// all: the read stops or runs through, and a batch dropped untaken leaves
// the list as it was.
TEST_F(ProviderHeaderBatchTest, ACancelledOrUntakenBatchListsNothing)
{
    struct Case {
        char const* name;
        bool listened;
        double cancelFrom;  // the first fraction told that cancels
        int status;
    };
    Case const cases[] = {
        {"cancelled at once", true, 0.0, kAKErrorCancelled},
        {"cancelled at its end", true, 1.0, kAKErrorCancelled},
        {"read through, untaken", true, 2.0, 0},
        {"no listener, untaken", false, 2.0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(mMgr.RegisterProvider(mPaths[0]), nullptr);
        ActingListener listener([&](double fraction) { return fraction < c.cancelFrom; });
        {
            QVProviderHeaderBatch batch(mPaths);
            AKWorkProgressScope const scope(c.listened ? &listener : nullptr);
            EXPECT_EQ(batch.Read(), c.status);
            EXPECT_EQ(mMgr.GetProviders().Count(), 1u);
        }
        EXPECT_EQ(mMgr.GetProviders().Count(), 1u);
        EXPECT_EQ(mMgr.GetProviderByPath(mPaths[1], false), nullptr);
        Reset();
    }
}

}  // namespace

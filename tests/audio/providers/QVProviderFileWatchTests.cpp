// Which samples a sound holds (its generation): every sound made has one no
// other sound had, even at a freed sound's address, and a mapped sound gets
// a new one when its file is written in place while it is published, the
// length kept (its samples change under the readers): taken on the main
// thread before a block, or by the watch's own thread alone where blocks
// are read off the main thread. A decoded sound, or a sound taken back, is
// not watched. Where the system leases the file, any writer (another
// process, another user, this one) goes on at once and leaves the sound
// unguarded; its close leases the file again when the header is the one the
// sound was read with.

#include "audio/providers/QVProviderFileWatch.h"
#include "audio/providers/QVProviderMgr.h"
#include "foundation/files/AKFileKinds.h"
#include "foundation/system/AKWorkProgressListener.h"
#include "tests/audio/providers/ProviderTestSupport.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace SoundFixtures;

namespace {

constexpr unsigned long long kFrames = 4410;

class ProviderFileWatchTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        Reset();
        QVProviderFileWatch::Shared().Stop();
    }
    static void Reset()
    {
        QVProviderMgr::sShared.RemoveAllProviders(nullptr);
        DrainReleaseQueue();
    }
    QVProvider* Load(std::string const& name, int format)
    {
        std::string const path = mFolder.File(name);
        EXPECT_TRUE(WriteSoundFile(path, SoundRecipe{SF_FORMAT_WAV | format, 2, kFrames}));
        QVProvider* const provider = QVProviderMgr::sShared.RegisterProvider(EnginePath(path));
        EXPECT_NE(provider, nullptr);
        if (provider != nullptr) {
            EXPECT_EQ(provider->LoadSoundSync(), 0);
        }
        return provider;
    }
    // The file's samples written over, in place, with other values.
    bool Rewrite(std::string const& name) const
    {
        SF_INFO info = {};
        SNDFILE* const file = sf_open(mFolder.File(name).c_str(), SFM_RDWR, &info);
        if (file == nullptr)
            return false;
        std::vector<float> samples(static_cast<size_t>(info.frames * info.channels), -0.5f);
        bool const done = sf_writef_float(file, samples.data(), info.frames) == info.frames;
        return sf_close(file) == 0 && done;
    }
    static unsigned long long Generation(QVProvider const* provider)
    {
        QVProviderSound const* const sound = provider != nullptr ? provider->GetSound() : nullptr;
        return sound != nullptr ? sound->generation.load() : 0;
    }

    ProviderTestServices mServices;
    ScopedAudioPrefs mPrefs;
    TempFolder mFolder;
};

}  // namespace

TEST_F(ProviderFileWatchTest, ASoundWrittenInPlaceGetsANewGenerationByEitherTaker)
{
    struct Case {
        char const* label;
        int format;
        bool threaded;  // blocks read off the main thread: the watch's thread takes the reports
    };
    Case const cases[] = {
        {"16-bit, on the main thread", SF_FORMAT_PCM_16, false},
        {"floats, on the main thread", SF_FORMAT_FLOAT, false},
        {"16-bit, by the watch's thread", SF_FORMAT_PCM_16, true},
        {"floats, by the watch's thread", SF_FORMAT_FLOAT, true},
    };
    int index = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        Reset();
        mServices.readOffMainThread = c.threaded;
        std::string const name = "s" + std::to_string(index++) + ".wav";
        QVProvider* const written = Load(name, c.format);
        QVProvider* const other = Load("other" + name, c.format);
        ASSERT_EQ(written->GetMode(), kQVProviderModeMapped);
        unsigned long long const before = Generation(written);
        unsigned long long const otherBefore = Generation(other);
        ASSERT_NE(before, 0u);
        ASSERT_NE(otherBefore, 0u);
        EXPECT_NE(before, otherBefore);
        EXPECT_EQ(QVProviderFileWatch::Shared().WatchedCount(), 2u);

        ASSERT_TRUE(Rewrite(name));
        if (c.threaded) {
            // Nothing on this thread looks at the files: wait for the watch's
            // thread (bounded, so that a watch that never comes fails).
            auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (Generation(written) == before && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            EXPECT_EQ(Generation(written), before);
            EXPECT_GE(QVProviderFileWatch::Shared().TakeReports(), 1u);
        }
        unsigned long long const after = Generation(written);
        EXPECT_NE(after, before);
        EXPECT_NE(after, 0u);
        EXPECT_NE(after, otherBefore);
        // The other file was not written: its sound keeps its samples' generation.
        EXPECT_EQ(Generation(other), otherBefore);
        QVProviderFileWatch::Shared().Stop();
    }
}

TEST_F(ProviderFileWatchTest, EverySoundMadeHasAGenerationNoneHadAndOnlyPublishedMappedOnesAreWatched)
{
    // Sounds freed at once (no block reads off the main thread): the next
    // sound made may take the memory of the last one freed.
    mServices.readOffMainThread = false;
    QVProvider* const provider = Load("a.wav", SF_FORMAT_PCM_16);
    ASSERT_TRUE(WriteSoundFile(mFolder.File("b.wav"), SoundRecipe{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kFrames}));
    std::set<unsigned long long> seen{Generation(provider)};
    for (int round = 0; round < 8; ++round) {
        // Pointed at the other file and read again (Replace Sound, Retrieve Lost Sounds).
        std::string const next = round % 2 == 0 ? "b.wav" : "a.wav";
        ASSERT_EQ(provider->Reinit(EnginePath(mFolder.File(next))), 0);
        EXPECT_EQ(QVProviderFileWatch::Shared().WatchedCount(), 0u);
        ASSERT_EQ(provider->LoadSoundSync(), 0);
        EXPECT_EQ(QVProviderFileWatch::Shared().WatchedCount(), 1u);
        unsigned long long const generation = Generation(provider);
        EXPECT_NE(generation, 0u);
        EXPECT_TRUE(seen.insert(generation).second) << "round " << round;
    }
    // A sound taken back is no longer watched: its file's writes renew nothing.
    QVProviderMgr::sShared.RemoveProvider(provider);
    EXPECT_EQ(QVProviderFileWatch::Shared().WatchedCount(), 0u);
    ASSERT_TRUE(Rewrite("a.wav"));
    ASSERT_TRUE(Rewrite("b.wav"));
    EXPECT_EQ(QVProviderFileWatch::Shared().TakeReports(), 0u);

    // A decoded sound holds its own copy of the samples: not watched.
    QVAudioResourcePrefs::sShared.providerUseMemoryMapping = false;
    QVProvider* const decoded = Load("c.wav", SF_FORMAT_PCM_16);
    ASSERT_EQ(decoded->GetMode(), kQVProviderModeDecoded);
    EXPECT_NE(Generation(decoded), 0u);
    EXPECT_EQ(QVProviderFileWatch::Shared().WatchedCount(), 0u);
}

TEST_F(ProviderFileWatchTest, WithoutADescriptorTheFileIsWatchedByTheSystemFormOfItsPath)
{
    // Engine text spells "é" in its own byte and escapes "♫": the file the
    // system watches is the one the text names.
    for (std::string const name : {"plain.wav", "\xC3\xA9t\xC3\xA9.wav", "\xE2\x99\xAB.wav"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WriteSoundFile(mFolder.File(name), SoundRecipe{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kFrames}));
        QVProviderSound sound(kQVProviderModeMapped, 2, kFrames, 48000.0);
        ASSERT_TRUE(QVProviderFileWatch::Shared().Watch(&sound, -1, EnginePath(mFolder.File(name)), false));
        unsigned long long const before = sound.generation.load();
        ASSERT_TRUE(Rewrite(name));
        EXPECT_GE(QVProviderFileWatch::Shared().TakeReports(), 1u);
        EXPECT_NE(sound.generation.load(), before);
        QVProviderFileWatch::Shared().Unwatch(&sound);
    }
    // A file that is not there cannot be watched: nothing kept of the sound
    // is reused.
    QVProviderSound lost(kQVProviderModeMapped, 2, kFrames, 48000.0);
    EXPECT_FALSE(QVProviderFileWatch::Shared().Watch(&lost, -1, EnginePath(mFolder.File("gone.wav")), false));
    EXPECT_EQ(lost.generation.load(), 0u);
}

namespace {

// The system's lease-break-time, in seconds (45 unless an administrator set
// another): a writer held that long was let through by the system, not by
// the watch.
long LeaseBreakSeconds() { return QVProviderLeases::ReadBreakSeconds(); }

// Runs a shell command; whether it succeeded before the lease-break-time.
bool RunBeforeTheSystemLetsItThrough(std::string const& command)
{
    auto const start = std::chrono::steady_clock::now();
    bool const done = std::system((command + " 2>/dev/null").c_str()) == 0;
    return done && std::chrono::steady_clock::now() - start < std::chrono::seconds(LeaseBreakSeconds());
}

std::string Quoted(std::string const& path) { return "'" + path + "'"; }

// Another program cuts the file through its path to its own length
// (truncate(2): a write with no open, so no close is reported).
bool CutThroughItsPath(std::string const& path)
{
    return RunBeforeTheSystemLetsItThrough("perl -e 'truncate($ARGV[0], -s $ARGV[0]) or exit 1' " + Quoted(path));
}

}  // namespace

TEST_F(ProviderFileWatchTest, ALeasedSoundIsUnguardedByEveryWriterAtOnceAndGuardedAgainOnlyWithItsHeader)
{
    ASSERT_GE(LeaseBreakSeconds(), 10) << "the system lets writers through too soon for leases";
    struct Case {
        char const* label;
        // Writes the file at `path` (a copy of the sound's bytes at `same`,
        // a float sound at `other`); false when the writer failed or was let
        // through by the system.
        std::function<bool(std::string const& path, std::string const& same, std::string const& other)> write;
        // Guarded again once the reports after the writer are taken.
        bool guardedAgain;
    };
    auto const asNobody = [](std::string const& path) {
        return ::chmod(path.c_str(), 0666) == 0 && ::chmod(path.substr(0, path.rfind('/')).c_str(), 0755) == 0;
    };
    Case const cases[] = {
        {"dd of the same bytes in place, another process",
         [](std::string const& path, std::string const& same, std::string const&) {
             return RunBeforeTheSystemLetsItThrough("dd if=" + Quoted(same) + " of=" + Quoted(path) +
                                                    " conv=notrunc status=none");
         },
         true},
        {"the same bytes in place by this process",
         [](std::string const& path, std::string const& same, std::string const&) {
             std::vector<unsigned char> const bytes = SoundFixtures::ReadBytes(same);
             auto const start = std::chrono::steady_clock::now();
             int const writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
             bool const wrote =
                 writer >= 0 && ::pwrite(writer, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
             return writer >= 0 && ::close(writer) == 0 && wrote &&
                    std::chrono::steady_clock::now() - start < std::chrono::seconds(LeaseBreakSeconds());
         },
         true},
        {"dd of the same bytes in place by another user",
         [asNobody](std::string const& path, std::string const& same, std::string const&) {
             return asNobody(path) && ::chmod(same.c_str(), 0644) == 0 &&
                    RunBeforeTheSystemLetsItThrough("setpriv --reuid=nobody --regid=nogroup --clear-groups dd if=" +
                                                    Quoted(same) + " of=" + Quoted(path) + " conv=notrunc status=none");
         },
         true},
        {"its path cut to its own length, another process (no close is reported)",
         [](std::string const& path, std::string const&, std::string const&) { return CutThroughItsPath(path); }, true},
        {"cp of a float sound over it, another process",
         [](std::string const& path, std::string const&, std::string const& other) {
             return RunBeforeTheSystemLetsItThrough("cp " + Quoted(other) + " " + Quoted(path));
         },
         false},
    };
    mServices.readOffMainThread = false;
    int index = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        Reset();
        std::string const name = "leased" + std::to_string(index++) + ".wav";
        QVProvider* const provider = Load(name, SF_FORMAT_PCM_16);
        ASSERT_EQ(provider->GetMode(), kQVProviderModeMapped);
        std::string const same = mFolder.File("same-" + name);
        SoundFixtures::WriteBytes(same, SoundFixtures::ReadBytes(mFolder.File(name)));
        std::string const other = mFolder.File("other-" + name);
        ASSERT_TRUE(WriteSoundFile(other, SoundRecipe{SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, kFrames}));
        EXPECT_EQ(QVProviderFileWatch::Shared().GuardedCount(), 1u);

        // The writer went on as soon as the watch's thread answered the
        // break, before anything here took a report.
        ASSERT_TRUE(c.write(mFolder.File(name), same, other));
        EXPECT_EQ(QVProviderFileWatch::Shared().GuardedCount(), 0u);
        QVProviderFileWatch::Shared().TakeReports();
        // Where no close is reported, the lease is asked for again when due,
        // by whichever report taking comes then (a render's next blocks).
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (c.guardedAgain && QVProviderFileWatch::Shared().GuardedCount() == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            QVProviderFileWatch::Shared().TakeReports();
        }
        EXPECT_EQ(QVProviderFileWatch::Shared().GuardedCount(), c.guardedAgain ? 1u : 0u);
        EXPECT_EQ(provider->IsFileRewritten(), !c.guardedAgain);
    }
}

TEST_F(ProviderFileWatchTest, AFileOpenForWritingIsNotLeasedUntilItsWriterClosesIt)
{
    for (bool const threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "by the watch's thread" : "on the main thread");
        Reset();
        mServices.readOffMainThread = threaded;
        std::string const path = mFolder.File(threaded ? "held1.wav" : "held0.wav");
        ASSERT_TRUE(WriteSoundFile(path, SoundRecipe{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kFrames}));
        int const writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        QVProvider* const provider = QVProviderMgr::sShared.RegisterProvider(EnginePath(path));
        ASSERT_NE(provider, nullptr);
        ASSERT_EQ(provider->LoadSoundSync(), 0);
        ASSERT_EQ(provider->GetMode(), kQVProviderModeMapped);
        EXPECT_EQ(QVProviderFileWatch::Shared().GuardedCount(), 0u);
        ASSERT_EQ(::close(writer), 0);
        if (threaded) {
            auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (QVProviderFileWatch::Shared().GuardedCount() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            QVProviderFileWatch::Shared().TakeReports();
        }
        EXPECT_EQ(QVProviderFileWatch::Shared().GuardedCount(), 1u);
        QVProviderFileWatch::Shared().Stop();
        // No lease stands without the thread that answers its breaks.
        EXPECT_EQ(QVProviderFileWatch::Shared().GuardedCount(), 0u);
    }
}

TEST_F(ProviderFileWatchTest, ARenderTakingTheReportsAtEachBlockAsksForALeaseAWriterHoldsOnlyNowAndThen)
{
    // The offline render takes the reports at each of its blocks: while a
    // writer holds a sound's file, the lease is asked for again now and
    // then, after twice as long each time, not at every block.
    std::string const name = "holder.wav";
    QVProvider* const provider = Load(name, SF_FORMAT_PCM_16);
    ASSERT_EQ(provider->GetMode(), kQVProviderModeMapped);
    ASSERT_EQ(QVProviderFileWatch::Shared().GuardedCount(), 1u);
    int const writer = ::open(mFolder.File(name).c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    unsigned long long const before = QVProviderFileWatch::Shared().RetakeCount();
    auto const start = std::chrono::steady_clock::now();
    for (int block = 0; block < 2000; ++block)
        QVProviderFileWatch::Shared().TakeReports();
    double const elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    unsigned long long const tries = QVProviderFileWatch::Shared().RetakeCount() - before;
    EXPECT_EQ(QVProviderFileWatch::Shared().GuardedCount(), 0u);
    // Tries at most at 5, 15, 35... ms after the break: log2 of the time
    // taken, with a margin for the coarse clock.
    EXPECT_LE(static_cast<double>(tries), std::log2(1.0 + elapsed / 0.005) + 2.0) << elapsed << " s";
    ASSERT_EQ(::close(writer), 0);
    QVProviderFileWatch::Shared().TakeReports();
    EXPECT_EQ(QVProviderFileWatch::Shared().GuardedCount(), 1u);
    EXPECT_FALSE(provider->IsFileRewritten());
}

// The message thread that writes over a playing sound (a bounce, a save)
// keeps its windows live between its tries at the open (a sanitized program
// on a loaded machine took tens of milliseconds to draw them).
class SlowWindowsListener : public AKWorkProgressListener
{
public:
    bool OnWorkProgress(double) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return true;
    }
};

std::unique_ptr<AKWorkProgressListener> MakeSlowWindowsListener(char const*)
{
    return std::make_unique<SlowWindowsListener>();
}

TEST_F(ProviderFileWatchTest, AWriterOfThisProgramGetsPastTheLeaseOfASoundItPlaysHoweverSlowlyItTriesAgain)
{
    // Its open meets the lease, which the watch's thread gives back; the
    // lease is not asked for again before the writer has had its turn.
    mServices.readOffMainThread = true;
    std::string const name = "played.wav";
    QVProvider* const provider = Load(name, SF_FORMAT_PCM_16);
    ASSERT_EQ(provider->GetMode(), kQVProviderModeMapped);
    ASSERT_EQ(QVProviderFileWatch::Shared().GuardedCount(), 1u);
    AKWorkProgressSetWaitMaker(&MakeSlowWindowsListener);
    errno = 0;
    int const writer =
        AKFileOpenAtPastLeaseBreak(AT_FDCWD, mFolder.File(name).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    int const reason = errno;
    AKWorkProgressSetWaitMaker(nullptr);
    ASSERT_GE(writer, 0) << "errno " << reason << ": "
                         << (AKFileHeldByReaderText(reason) ? AKFileHeldByReaderText(reason) : "");
    ASSERT_EQ(::close(writer), 0);
    // Once the writer is gone, the lease stands again.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (QVProviderFileWatch::Shared().GuardedCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(QVProviderFileWatch::Shared().GuardedCount(), 1u);
}

TEST_F(ProviderFileWatchTest, TheWatchsThreadLeasesTheFileAgainOnceTheLastWriterIsGone)
{
    ASSERT_GE(LeaseBreakSeconds(), 10) << "the system lets writers through too soon for leases";
    struct Case {
        char const* label;
        int rounds;
        // One writer's turn on the file at `path`; false when it failed or
        // was let through by the system.
        std::function<bool(std::string const& path)> write;
    };
    Case const cases[] = {
        // The system reports a close before it counts the writer gone: a
        // watch that asks for the lease at once can be refused.
        {"opened for writing and closed at once, this process", 200,
         [](std::string const& path) {
             auto const start = std::chrono::steady_clock::now();
             int const writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
             return writer >= 0 && ::close(writer) == 0 &&
                    std::chrono::steady_clock::now() - start < std::chrono::seconds(LeaseBreakSeconds());
         }},
        // A cut through the path writes without an open: no close is reported.
        {"its path cut to its own length, another process", 3,
         [](std::string const& path) { return CutThroughItsPath(path); }},
    };
    mServices.readOffMainThread = true;
    int index = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        Reset();
        std::string const name = "again" + std::to_string(index++) + ".wav";
        QVProvider* const provider = Load(name, SF_FORMAT_PCM_16);
        ASSERT_EQ(provider->GetMode(), kQVProviderModeMapped);
        ASSERT_EQ(QVProviderFileWatch::Shared().GuardedCount(), 1u);
        for (int round = 0; round < c.rounds; ++round) {
            ASSERT_TRUE(c.write(mFolder.File(name))) << "round " << round;
            // Nothing on this thread takes reports: the watch's thread alone
            // leases the file again (bounded, so that one that never does fails).
            auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (QVProviderFileWatch::Shared().GuardedCount() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_EQ(QVProviderFileWatch::Shared().GuardedCount(), 1u) << "round " << round;
        }
        EXPECT_FALSE(provider->IsFileRewritten());
        QVProviderFileWatch::Shared().Stop();
    }
}

// Tens of thousands of sounds open at once: a loaded sound holds no file
// descriptor, so that with the descriptor limit far below the sounds' count
// every sound loads and plays, and the document saves and bounces. When the
// system really refuses to open a file, the log and the sound's info say
// why rather than calling the sound of an unknown format.
//
// Past the budget of memory mappings the sounds may hold (lowered here), a
// sound that would be mapped is decoded, or refused with its reason when it
// needs mappings of its own, and the program goes on: documents still open.
//
// A host that holds most of the system's mappings itself: the sounds count
// the process's real mappings, not only their own, so that they are decoded
// where that needs no mapping and refused with their reason otherwise, and
// nothing reaches the system's limit.
//
// The program lowers its own descriptor limit before the engine starts: it
// runs alone, in a process of its own.

#include "control/cstyle/QVUniversalProcs.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKUserNotices.h"
#include "audio/providers/QVProviderMapBudget.h"
#include "audio/providers/QVProviderMgr.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr rlim_t kDescriptorLimit = 1024;
constexpr unsigned int kSoundCount = 10000;
constexpr unsigned long long kSoundFrames = 300;
constexpr unsigned int kBlock = 256;

std::mutex sLogLock;
std::vector<std::string> sLog;

void CaptureLog(char const* text)
{
    std::lock_guard<std::mutex> const lock(sLogLock);
    sLog.emplace_back(text);
}

std::vector<std::string> TakeLog()
{
    std::lock_guard<std::mutex> const lock(sLogLock);
    std::vector<std::string> lines;
    lines.swap(sLog);
    return lines;
}

bool AnyLineHas(std::vector<std::string> const& lines, std::string const& a, std::string const& b)
{
    return std::any_of(lines.begin(), lines.end(), [&](std::string const& line) {
        return line.find(a) != std::string::npos && line.find(b) != std::string::npos;
    });
}

// The error lines of a log, joined: empty when nothing failed.
std::string ErrorLines(std::vector<std::string> const& lines)
{
    std::string errors;
    for (std::string const& line : lines)
        if (line.find(" Error ") != std::string::npos)
            errors += line;
    return errors;
}

class LowDescriptorLimitEngine : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &mSaved), 0);
        rlimit lowered = mSaved;
        lowered.rlim_cur = std::min(mSaved.rlim_max, kDescriptorLimit);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        ASSERT_EQ(_QX_initialize("RealTime=0;UndoRedo=1;", &CaptureLog), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(_QX_terminate(), 0);
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &mSaved), 0);
    }

private:
    rlimit mSaved{};
};

::testing::Environment* const kEngine = ::testing::AddGlobalTestEnvironment(new LowDescriptorLimitEngine());

// Descriptors taken until the system refuses one, given back at the end.
class DescriptorHog
{
public:
    DescriptorHog()
    {
        for (;;) {
            int const fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd == -1)
                break;
            mHeld.push_back(fd);
        }
    }
    ~DescriptorHog()
    {
        for (int fd : mHeld)
            ::close(fd);
    }
    DescriptorHog(DescriptorHog const&) = delete;
    size_t Count() const { return mHeld.size(); }
    DescriptorHog& operator=(DescriptorHog const&) = delete;

private:
    std::vector<int> mHeld;
};

// The peak of each channel over a few blocks of a document playing.
std::vector<double> PlayPeaks(int document)
{
    std::vector<double> peaks(2, 0.0);
    EXPECT_EQ(_QX_audioPrepareResources(document, 2, kBlock, 44100.0), 0);
    std::vector<double> samples[2] = {std::vector<double>(kBlock), std::vector<double>(kBlock)};
    double levels[2] = {};
    for (int block = 0; block < 2; ++block) {
        double* channels[2] = {samples[0].data(), samples[1].data()};
        EXPECT_EQ(_QX_audioCopyNextBuffer64(document, channels, levels, 2, kBlock), 0);
        for (unsigned int c = 0; c < 2; ++c)
            for (double sample : samples[c])
                peaks[c] = std::max(peaks[c], std::fabs(sample));
    }
    EXPECT_EQ(_QX_audioReleaseResources(document), 0);
    return peaks;
}

TEST(QVUProcsManySounds, TenThousandMappedSoundsLoadPlayAndSaveUnderALowDescriptorLimit)
{
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_LE(limit.rlim_cur, kDescriptorLimit);

    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = kSoundFrames;
    recipe.signal = SoundFixtures::Signal::Extremes;
    std::vector<std::string> paths;
    for (unsigned int i = 0; i < kSoundCount; ++i) {
        paths.push_back(folder.File("s" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(paths.back(), recipe));
    }

    std::vector<int> providers;
    for (std::string const& path : paths) {
        int provider = 0;
        ASSERT_EQ(_QX_newProviderWithSound(path.c_str(), &provider), 0) << path;
        ASSERT_NE(provider, 0) << path;
        providers.push_back(provider);
    }
    // Every sound loaded, none of an "unknown format".
    unsigned int loaded = 0;
    std::string firstFailed;
    for (size_t i = 0; i < providers.size(); ++i) {
        int state = 0;
        double progress = 0.0;
        ASSERT_EQ(_QX_getProviderState(providers[i], &state, &progress), 0);
        if (state == 2)
            ++loaded;
        else if (firstFailed.empty())
            firstFailed = paths[i] + " in state " + std::to_string(state);
    }
    EXPECT_EQ(loaded, kSoundCount) << "first not loaded: " << firstFailed;
    // The loaded sounds hold no descriptor: the system still opens files.
    {
        DescriptorHog const hog;
        ASSERT_GT(hog.Count(), kDescriptorLimit / 2) << "descriptors left free by the loaded sounds";
    }
    EXPECT_EQ(ErrorLines(TakeLog()), "") << "nothing failed while loading";

    // A document playing sounds spread over the whole list, heard.
    int document = 0;
    ASSERT_EQ(_QX_newDocument("Many", &document), 0);
    for (size_t i = 0; i < providers.size(); i += 97) {
        int sequence = 0;
        int* players = nullptr;
        int count = 0;
        ASSERT_EQ(_QX_createSequenceWithProvider(document, "", static_cast<unsigned int>(providers[i]), &sequence), 0);
        ASSERT_EQ(_QX_getAttachedPlayers(document, sequence, &players, &count), 0);
        ASSERT_EQ(count, 1);
        ASSERT_EQ(_QX_setObjectParameter(document, players[0], "playable", "play", 0, 1.0, 0.0), 0);
    }
    std::vector<double> const peaks = PlayPeaks(document);
    EXPECT_GT(peaks[0], 0.5) << "the sounds are heard";
    EXPECT_GT(peaks[1], 0.5) << "the sounds are heard";

    // Saved twice (Save As, then Save of the edited document) and bounced.
    std::string const documentPath = folder.File("many.qvd");
    EXPECT_EQ(_QX_saveAsDocument(document, documentPath.c_str(), 1), 0);
    int sequence = 0;
    ASSERT_EQ(_QX_createSequenceWithProvider(document, "", static_cast<unsigned int>(providers.back()), &sequence), 0);
    EXPECT_EQ(_QX_saveDocument(document), 0);
    // A bounce lasts some time at least: it plays one longer sound besides.
    recipe.frames = 44100;
    std::string const longPath = folder.File("long.wav");
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(longPath, recipe));
    int longSequence = 0;
    ASSERT_EQ(_QX_createSequenceWithSound(document, "", longPath.c_str(), &longSequence), 0);
    std::string const bouncePath = folder.File("bounce.wav");
    QXBounceParam const param = {0.5, 44100.0, 2, 16};
    EXPECT_EQ(_QX_commandBounceOnTracks(document, longSequence, bouncePath.c_str(), &param), 0);
    SF_INFO info = {};
    std::vector<float> const bounced = SoundFixtures::ReadSoundFile(bouncePath, &info);
    float peak = 0.0f;
    for (float sample : bounced)
        peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.5f) << "the bounce holds the sound";
    EXPECT_EQ(_QX_saveDocument(document), 0);
    EXPECT_EQ(ErrorLines(TakeLog()), "") << "nothing failed while saving";

    // The saved document opens again with its sounds.
    EXPECT_EQ(_QX_closeDocument(document), 0);
    int reopened = 0;
    ASSERT_EQ(_QX_openDocument(documentPath.c_str(), &reopened), 0);
    int* sequences = nullptr;
    int count = 0;
    ASSERT_EQ(_QX_getDocumentSequences(reopened, &sequences, &count), 0);
    EXPECT_EQ(count, static_cast<int>((kSoundCount + 96) / 97 + 2));
    EXPECT_EQ(_QX_closeDocument(reopened), 0);
    EXPECT_EQ(_QX_purgeUnusedSounds(), 0);
}

TEST(QVUProcsManySounds, WhenTheSystemRefusesToOpenFilesTheLogAndTheSoundSayWhy)
{
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = kSoundFrames;
    std::string const soundPath = folder.File("refused.wav");
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(soundPath, recipe));
    std::string const otherPath = folder.File("other.wav");
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(otherPath, recipe));
    int document = 0;
    ASSERT_EQ(_QX_newDocument("Refused", &document), 0);
    // The same steps succeed while descriptors are free (which also lets the
    // sanitizers' checks of these paths run before none is left to them).
    int other = 0;
    ASSERT_EQ(_QX_newProviderWithSound(otherPath.c_str(), &other), 0);
    int sequence = 0;
    ASSERT_EQ(_QX_createSequenceWithProvider(document, "", static_cast<unsigned int>(other), &sequence), 0);
    ASSERT_EQ(_QX_saveAsDocument(document, folder.File("first.qvd").c_str(), 1), 0);
    ASSERT_EQ(_QX_createSequenceWithProvider(document, "", static_cast<unsigned int>(other), &sequence), 0);
    TakeLog();

    // Nothing is checked while the descriptors are taken: a failed check's
    // report needs descriptors of its own.
    int provider = 0;
    int made = 0;
    int saved = 0;
    {
        DescriptorHog const hog;
        made = _QX_newProviderWithSound(soundPath.c_str(), &provider);
        saved = _QX_saveAsDocument(document, folder.File("refused.qvd").c_str(), 1);
    }
    std::vector<std::string> const log = TakeLog();
    EXPECT_LT(made, 0) << "a sound refused by the system is not loaded";
    EXPECT_EQ(provider, 0);
    EXPECT_LT(saved, 0) << "a save refused by the system fails";
    EXPECT_TRUE(AnyLineHas(log, "refused.qvd", "Too many open files")) << "the save's failure says why";
    EXPECT_TRUE(AnyLineHas(log, "refused.wav", "Too many open files")) << "the sound's failure says why";
    EXPECT_EQ(_QX_closeDocument(document), 0);
    EXPECT_EQ(_QX_purgeUnusedSounds(), 0);
}

TEST(QVUProcsManySounds, MappedSoundsPastTheMappingBudgetAreDecodedOrRefusedAndDocumentsStillOpen)
{
    constexpr unsigned int kWithin = 150;
    constexpr unsigned int kPast = 100;
    constexpr unsigned int kLong = 3;
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = 4410;
    recipe.signal = SoundFixtures::Signal::Extremes;
    std::vector<std::string> paths;
    for (unsigned int i = 0; i < kWithin + kPast; ++i) {
        paths.push_back(folder.File("m" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(paths.back(), recipe));
    }
    // Each channel's samples large enough to be mapped apart when decoded.
    recipe.frames = 2 * QVProviderMapBudget::kSeparateMappingBytes / sizeof(float);
    std::vector<std::string> longPaths;
    for (unsigned int i = 0; i < kLong; ++i) {
        longPaths.push_back(folder.File("long" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(longPaths.back(), recipe));
    }
    // A document saved before, to open once the budget is spent.
    std::string const documentPath = folder.File("before.qvd");
    {
        int document = 0;
        ASSERT_EQ(_QX_newDocument("Before", &document), 0);
        int sequence = 0;
        ASSERT_EQ(_QX_createSequenceWithSound(document, "", paths[0].c_str(), &sequence), 0);
        ASSERT_EQ(_QX_saveAsDocument(document, documentPath.c_str(), 1), 0);
        ASSERT_EQ(_QX_closeDocument(document), 0);
        ASSERT_EQ(_QX_purgeUnusedSounds(), 0);
    }
    AKUserNotices::sShared.Take();
    TakeLog();
    unsigned long long const heldBefore = QVProviderMapBudget::Held();
    QVProviderMapBudget::SetBudgetForTesting(heldBefore + kWithin);

    std::vector<int> providers;
    for (std::string const& path : paths) {
        int provider = 0;
        ASSERT_EQ(_QX_newProviderWithSound(path.c_str(), &provider), 0) << path;
        providers.push_back(provider);
    }
    for (std::string const& path : longPaths) {
        int provider = 0;
        EXPECT_EQ(_QX_newProviderWithSound(path.c_str(), &provider), 0) << path;
        providers.push_back(provider);
    }
    std::vector<std::string> const log = TakeLog();
    for (size_t i = 0; i < providers.size(); ++i) {
        int state = 0;
        double progress = 0.0;
        ASSERT_EQ(_QX_getProviderState(providers[i], &state, &progress), 0);
        QVProvider const* const provider =
            QVProviderMgr::sShared.GetProviderByID(static_cast<QVProviderID>(providers[i]));
        ASSERT_NE(provider, nullptr);
        if (i < kWithin) {
            EXPECT_EQ(state, 2) << i;
            EXPECT_EQ(provider->GetMode(), kQVProviderModeMapped) << i;
        } else if (i < kWithin + kPast) {
            EXPECT_EQ(state, 2) << i << ": past the budget, decoded";
            EXPECT_EQ(provider->GetMode(), kQVProviderModeDecoded) << i;
        } else {
            EXPECT_EQ(state, -1) << i << ": past the budget, refused";
            EXPECT_TRUE(AnyLineHas(log, longPaths[i - kWithin - kPast], "vm.max_map_count")) << "the reason is logged";
            EXPECT_NE(std::string(provider->GetInfoString().c_str()).find(AKGetErrnoWords(ENOMEM)), std::string::npos)
                << "the sound's info says why";
        }
    }
    EXPECT_EQ(QVProviderMapBudget::Held(), heldBefore + kWithin);
    std::string notices;
    for (AKString const& notice : AKUserNotices::sShared.Take())
        notices += notice.StdString();
    EXPECT_NE(notices.find("vm.max_map_count"), std::string::npos) << notices;
    EXPECT_NE(notices.find("long0.wav"), std::string::npos) << notices;

    // The budget spent, a document still opens and plays.
    int reopened = 0;
    ASSERT_EQ(_QX_openDocument(documentPath.c_str(), &reopened), 0);
    int* sequences = nullptr;
    int count = 0;
    ASSERT_EQ(_QX_getDocumentSequences(reopened, &sequences, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(_QX_closeDocument(reopened), 0);
    EXPECT_EQ(_QX_purgeUnusedSounds(), 0);
    EXPECT_EQ(QVProviderMapBudget::Held(), heldBefore);
    QVProviderMapBudget::SetBudgetForTesting(0);
}

// Mappings of the host's own: one region of pages whose protection
// alternates, each page a mapping of its own, until the process holds all
// but `left` of the system's count.
class MappingHog
{
public:
    explicit MappingHog(unsigned long long left)
    {
        unsigned long long const limit = QVProviderMapBudget::SystemLimit();
        unsigned long long const now = QVProviderMapBudget::ProcessMappings();
        if (now + left >= limit)
            return;
        mPages = static_cast<size_t>(limit - now - left);
        long const page = ::sysconf(_SC_PAGESIZE);
        mBytes = mPages * static_cast<size_t>(page);
        mBase = static_cast<char*>(::mmap(nullptr, mBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (mBase == MAP_FAILED) {
            mBase = nullptr;
            return;
        }
        for (size_t i = 1; i < mPages; i += 2)
            ::mprotect(mBase + i * static_cast<size_t>(page), static_cast<size_t>(page), PROT_READ);
    }
    ~MappingHog()
    {
        if (mBase != nullptr)
            ::munmap(mBase, mBytes);
    }
    MappingHog(MappingHog const&) = delete;
    MappingHog& operator=(MappingHog const&) = delete;
    bool IsHolding() const { return mBase != nullptr; }

private:
    char* mBase = nullptr;
    size_t mBytes = 0;
    size_t mPages = 0;
};

TEST(QVUProcsManySounds, AHostHoldingMostMappingsLoadsSoundsDecodedOrRefusedWithTheirReason)
{
    // More sounds than the mappings the host leaves, had each been mapped.
    constexpr unsigned long long kLeft = 1500;
    constexpr unsigned int kShort = 2500;
    constexpr unsigned int kLong = 3;
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = 2000;
    recipe.signal = SoundFixtures::Signal::Extremes;
    std::vector<std::string> paths;
    for (unsigned int i = 0; i < kShort; ++i) {
        paths.push_back(folder.File("h" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(paths.back(), recipe));
    }
    recipe.frames = 2 * QVProviderMapBudget::kSeparateMappingBytes / sizeof(float);
    for (unsigned int i = 0; i < kLong; ++i) {
        paths.push_back(folder.File("hlong" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(paths.back(), recipe));
    }
    AKUserNotices::sShared.Take();
    TakeLog();
    unsigned long long const heldBefore = QVProviderMapBudget::Held();

    std::vector<int> providers;
    {
        MappingHog hog(kLeft);
        ASSERT_TRUE(hog.IsHolding());
        for (std::string const& path : paths) {
            int provider = 0;
            ASSERT_EQ(_QX_newProviderWithSound(path.c_str(), &provider), 0) << path;
            providers.push_back(provider);
        }
        std::vector<std::string> const log = TakeLog();
        for (size_t i = 0; i < providers.size(); ++i) {
            int state = 0;
            double progress = 0.0;
            ASSERT_EQ(_QX_getProviderState(providers[i], &state, &progress), 0);
            QVProvider const* const provider =
                QVProviderMgr::sShared.GetProviderByID(static_cast<QVProviderID>(providers[i]));
            ASSERT_NE(provider, nullptr);
            if (i < kShort) {
                ASSERT_EQ(state, 2) << i << ": a short sound needs no mapping decoded";
                ASSERT_EQ(provider->GetMode(), kQVProviderModeDecoded) << i;
            } else {
                EXPECT_EQ(state, -1) << i << ": it needs mappings the host holds";
                EXPECT_TRUE(AnyLineHas(log, paths[i], "vm.max_map_count")) << "the reason is logged";
                EXPECT_NE(std::string(provider->GetInfoString().c_str()).find(AKGetErrnoWords(ENOMEM)),
                          std::string::npos)
                    << "the sound's info says why";
            }
        }
        EXPECT_EQ(QVProviderMapBudget::Held(), heldBefore);
    }
    EXPECT_EQ(_QX_purgeUnusedSounds(), 0);
}

}  // namespace

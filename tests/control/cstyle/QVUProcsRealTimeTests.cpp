// The C-style interface started with real time and without host idling
// idles the engine itself: what a host's last call changed reaches the audio
// side without the host idling, so a player set to play sounds within a few
// blocks pulled on the host's audio thread.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/CStyleRealTimeEngine.h"
#include "audio/providers/QVProviderMgr.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerLibext.h"
#include "control/handler/QVGandlerParam.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/tracks/QVObjectTrack.h"
#include "tree/AKTree.h"
#include "tree/nodes/AKNode.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr unsigned int kBlock = 256;

// Sounds load on the engine's loader: asking for the state is a call of the
// host like any other.
bool WaitLoaded(int provider)
{
    for (int i = 0; i < 500; ++i) {
        int state = 0;
        EXPECT_EQ(_QX_getProviderState(provider, &state, nullptr), 0);
        if (state == 2)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The index of the first of `blocks` blocks pulled on a thread of its own
// that sounds, or -1. The main thread meanwhile calls `meanwhile` every
// 10 ms, when given.
int FirstSoundingBlock(int document, int blocks, void (*meanwhile)())
{
    std::atomic<int> first{-1};
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> left(kBlock), right(kBlock);
        float* channels[2] = {left.data(), right.data()};
        for (int b = 0; b < blocks; ++b) {
            float levels[2] = {0.0f, 0.0f};
            EXPECT_EQ(_QX_audioCopyNextBuffer32(document, channels, levels, 2, 0), 0);
            if (levels[0] > 0.01f && first.load() < 0)
                first = b;
            // About the pace of a device.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        done = true;
    });
    while (!done.load()) {
        if (meanwhile != nullptr)
            meanwhile();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    audio.join();
    return first.load();
}

void NothingMeanwhile() {}
void HostIdles() { _QX_globalIdle(); }

// A new sequence of a loaded sound, prepared and set to play at once, then
// pulled while the main thread makes no call or keeps calling the idle
// function it was not asked to call: both sound within a few blocks.
TEST(QVUProcsRealTime, APlayerSetToPlaySoundsWithoutTheHostIdling)
{
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = static_cast<unsigned long long>(kRate);
    recipe.signal = SoundFixtures::Signal::Sine;
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(folder.File("tone.wav"), recipe));
    int provider = 0;
    ASSERT_EQ(_QX_newProviderWithSound(folder.File("tone.wav").c_str(), &provider), 0);
    ASSERT_TRUE(WaitLoaded(provider));

    for (void (*meanwhile)() : {&NothingMeanwhile, &HostIdles}) {
        SCOPED_TRACE(meanwhile == &HostIdles ? "host idles" : "no call");
        int document = 0;
        int sequence = 0;
        ASSERT_EQ(_QX_newDocument("live", &document), 0);
        ASSERT_EQ(_QX_createSequenceWithProvider(document, "", static_cast<unsigned int>(provider), &sequence), 0);
        int* ids = nullptr;
        int count = 0;
        ASSERT_EQ(_QX_getAttachedPlayers(document, sequence, &ids, &count), 0);
        ASSERT_EQ(count, 1);
        int const player = ids[0];
        ASSERT_EQ(_QX_setObjectParameter(document, player, "playable", "loop", 0, 1.0, 0.0), 0);
        ASSERT_EQ(_QX_audioPrepareResources(document, 2, kBlock, kRate), 0);
        ASSERT_EQ(_QX_setObjectParameter(document, player, "playable", "play", 0, 1.0, 0.0), 0);

        int const first = FirstSoundingBlock(document, 100, meanwhile);
        EXPECT_GE(first, 0) << "never sounded";
        EXPECT_LE(first, 4);
        EXPECT_EQ(_QX_audioReleaseResources(document), 0);
        EXPECT_EQ(_QX_closeDocument(document), 0);
    }
}

// A host whose open dialog chooses the files it was given, as a person does.
class ChoosingHost final : public QVGandlerLibext
{
public:
    explicit ChoosingHost(AKFilePathArray chosen) : mChosen(std::move(chosen)) {}
    bool DoDialogOpenSoundFiles(AKFilePathArray* paths, AKString const&, bool) override
    {
        *paths = mChosen;
        return true;
    }

private:
    AKFilePathArray mChosen;
};

// Sounds a person chose in the Load Sounds dialog are read by the loader
// after the command returns. A host asking about any of them at once, while
// the loader reads the others, gets its shape; a sound the host loads
// itself and uses right away is described too, and every sound loads.
TEST(QVUProcsRealTime, SoundsUsedAtOnceAfterALoadAreDescribed)
{
    constexpr int kChosen = 300;
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.signal = SoundFixtures::Signal::Sine;
    AKFilePathArray chosen;
    for (int i = 0; i <= kChosen; ++i) {
        recipe.frames = 1000 + static_cast<unsigned long long>(i);
        std::string const path = folder.File("S" + std::to_string(i) + ".wav");
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(path, recipe));
        if (i < kChosen)
            chosen.Push(SoundFixtures::EnginePath(path));
    }
    QVGandler::sShared.SetQVLibExtendedFunctions(new ChoosingHost(chosen));
    QVGandlerParam none;
    ASSERT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_ApplicationLoadSounds, none, QVGandlerDoor::kGivenWithDialogs), 0);
    QVGandler::sShared.SetQVLibExtendedFunctions(nullptr);
    EXPECT_GT(QVProviderMgr::sShared.GetUndescribedCount(), 0u) << "the command read the headers itself";

    auto expectShape = [](int provider, int i) {
        int channels = 0;
        double duration = 0.0;
        double rate = 0.0;
        ASSERT_EQ(_QX_getProviderSoundInfo(provider, &channels, &duration, &rate), 0);
        EXPECT_EQ(channels, 2) << i;
        EXPECT_EQ(rate, 44100.0) << i;
        EXPECT_NEAR(duration, (1000.0 + i) / 44100.0, 1e-9) << i;
    };
    std::vector<int> ids;
    for (int i = kChosen - 1; i >= 0; --i) {
        QVProvider const* const sound = QVProviderMgr::sShared.GetProviderByPath(chosen[unsigned(i)], false);
        ASSERT_NE(sound, nullptr) << i;
        ids.push_back(static_cast<int>(sound->GetID()));
        if (i % 3 == 0)
            expectShape(ids.back(), i);
    }
    int own = 0;
    ASSERT_EQ(_QX_newProviderWithSound(folder.File("S" + std::to_string(kChosen) + ".wav").c_str(), &own), 0);
    expectShape(own, kChosen);
    ids.push_back(own);
    for (int id : ids)
        ASSERT_TRUE(WaitLoaded(id)) << id;
    EXPECT_EQ(QVProviderMgr::sShared.GetUndescribedCount(), 0u);
}

// The open of a document leaves its sounds' headers to the loader and
// returns; a host thread pulls blocks of every player playing meanwhile,
// reading each sound's description as the main thread writes it. Once the
// loader has read them, each track counts the channels of its sound, the
// file gone is a lost sound and the one rewritten as no sound is kept with
// its error (the tracks name both), and the document is as it was saved.
TEST(QVUProcsRealTime, AnOpenedDocumentsSoundsAreDescribedWhileItPlays)
{
    constexpr int kSounds = 120;
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.signal = SoundFixtures::Signal::Sine;
    recipe.frames = 4000;
    std::vector<std::string> paths;
    std::map<std::string, unsigned int> channelsOf;  // by the sound's short name
    for (int i = 0; i < kSounds + 2; ++i) {
        recipe.channels = i % 3 == 0 ? 1u : 2u;
        channelsOf["S" + std::to_string(i)] = recipe.channels;
        paths.push_back(folder.File("S" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(paths.back(), recipe));
    }
    std::string const documentPath = folder.File("many.qvd");
    int document = 0;
    ASSERT_EQ(_QX_newDocument("many", &document), 0);
    for (std::string const& path : paths) {
        int sequence = 0;
        ASSERT_EQ(_QX_createSequenceWithSound(document, "", path.c_str(), &sequence), 0);
    }
    ASSERT_EQ(_QX_saveAsDocument(document, documentPath.c_str(), 1), 0);
    ASSERT_EQ(_QX_closeDocument(document), 0);
    ASSERT_EQ(_QX_purgeUnusedSounds(), 0);
    ASSERT_EQ(QVProviderMgr::sShared.GetProviders().Count(), 0u);
    std::ofstream(paths[kSounds], std::ios::binary | std::ios::trunc) << "no sound in here";
    ASSERT_EQ(std::remove(paths[kSounds + 1].c_str()), 0);

    ASSERT_EQ(_QX_openDocument(documentPath.c_str(), &document), 0);
    EXPECT_EQ(QVProviderMgr::sShared.GetUndescribedCount(), static_cast<unsigned int>(kSounds + 2))
        << "the open read headers itself";
    ASSERT_EQ(_QX_audioPrepareResources(document, 2, kBlock, kRate), 0);
    int* ids = nullptr;
    int count = 0;
    ASSERT_EQ(_QX_getDocumentSequences(document, &ids, &count), 0);
    ASSERT_EQ(count, kSounds + 2);
    std::vector<int> const sequences(ids, ids + count);
    std::vector<int> playing;
    for (int sequence : sequences) {
        ASSERT_EQ(_QX_getAttachedPlayers(document, sequence, &ids, &count), 0);
        ASSERT_EQ(count, 1);
        playing.push_back(ids[0]);
    }
    for (int player : playing) {
        ASSERT_EQ(_QX_setObjectParameter(document, player, "playable", "loop", 0, 1.0, 0.0), 0);
        ASSERT_EQ(_QX_setObjectParameter(document, player, "playable", "play", 0, 1.0, 0.0), 0);
    }

    std::atomic<bool> stop{false};
    std::atomic<int> sounding{0};
    std::thread audio([&] {
        std::vector<float> left(kBlock), right(kBlock);
        float* channels[2] = {left.data(), right.data()};
        while (!stop.load()) {
            float levels[2] = {0.0f, 0.0f};
            EXPECT_EQ(_QX_audioCopyNextBuffer32(document, channels, levels, 2, 0), 0);
            if (levels[0] > 0.01f)
                sounding.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    QVProviderMgr& providers = QVProviderMgr::sShared;
    for (int i = 0; i < 3000 && (providers.GetUndescribedCount() != 0 || providers.IsLoaderRunning()); ++i) {
        _QX_globalIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop = true;
    audio.join();
    EXPECT_GT(sounding.load(), 0) << "never sounded";
    EXPECT_EQ(providers.GetUndescribedCount(), 0u);

    ASSERT_EQ(providers.GetProviders().Count(), static_cast<unsigned int>(kSounds + 2));
    EXPECT_EQ(providers.GetTotalLostSoundCount(), 1u);
    QVProvider const* const rewritten = providers.GetProviderByPath(SoundFixtures::EnginePath(paths[kSounds]), false);
    ASSERT_NE(rewritten, nullptr);
    EXPECT_EQ(rewritten->GetError(), kQVProviderErrorUnusable);
    QVDocument* const opened = QVDocumentMgr::sShared.GetActiveDocument();
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->IsModified());
    std::set<std::string> wrong;
    unsigned int tracks = 0;
    for (AKNode const* node : opened->GetTree()->GetNodes()) {
        AKObject const* const object = node->GetObject();
        if (object == nullptr || !object->IsKindOfT<QVObjectTrack>())
            continue;
        auto const* const track = static_cast<QVObjectTrack const*>(object);
        ++tracks;
        QVTrackZoneArray const& zones = track->GetTrackZones();
        ASSERT_EQ(zones.Count(), 1u);
        QVProvider const* const sound = zones[0].GetProvider();
        ASSERT_NE(sound, nullptr);
        std::string const name = sound->GetShortName().StdString();
        unsigned int const expected = sound->GetError() != kQVProviderErrorNone ? 0u : channelsOf[name];
        if (track->GetChannelCount() != expected)
            wrong.insert(name + ": " + std::to_string(track->GetChannelCount()));
    }
    EXPECT_EQ(tracks, static_cast<unsigned int>(kSounds + 2));
    EXPECT_TRUE(wrong.empty()) << *wrong.begin();
    EXPECT_EQ(_QX_audioReleaseResources(document), 0);
    EXPECT_EQ(_QX_closeDocument(document), 0);
    EXPECT_EQ(_QX_purgeUnusedSounds(), 0);
}

}  // namespace

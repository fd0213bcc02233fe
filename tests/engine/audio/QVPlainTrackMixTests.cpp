// A single player's block that continues the previous one frame for frame
// takes its first frames from the overlap tail that block kept, instead of
// reading them again, whether its sounds are copied exactly or resampled
// (other rates, other speeds). It must keep the bits of reading every block whole:
// two documents built alike, one of which reads every block whole, follow
// one long script of random changes (starts, stops, jumps, speeds exact and
// resampled, backwards, scrubbing, loops, mutes, player and track volumes,
// pans, edits of the zones, players added and deleted, another block size)
// and give the same bits at every frame of every block, the first without
// an allocation. The script also rewrites sound files in place while they
// play (their mapped samples change under the players), writes one through
// a mapping of its own (a write the system never reports: only the block
// itself can see it), writes others over in another sample format and with
// a chunk put before their data (read through their old header they would
// be noise: they turn to silence and are dropped with the notice), and
// points a playing sound at another file: a tail kept of the old samples
// must not stand for the new ones. The same at the size of a concert:
// hundreds of player-tracks over thousands of zones.

#include "audio/providers/QVProviderFileWatch.h"
#include "audio/providers/QVProviderFrameReader.h"
#include "tests/support/AllocationProbe.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/WavChunkEdits.h"
#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace TrackReaderFixtures;
using namespace WavChunkEdits;

namespace {

constexpr double kSoundSeconds = 6.0;

// Distinct values at every frame of every channel.
Signal Texture(double seed)
{
    return [=](unsigned long long frame, unsigned int channel) {
        double const t = static_cast<double>(frame) / kMixRate;
        return 0.3 * std::sin(2.0 * M_PI * (220.0 + 37.0 * seed) * t + channel) +
               0.2 * std::sin(2.0 * M_PI * (1234.5 + seed) * t * (1.0 + 0.01 * channel));
    };
}

// One document of the script: its sounds, sequences, players and tracks, in
// the order they were made.
struct Scene {
    explicit Scene(bool reuse) { mix.source->GetCallback().SetTailReuse(reuse); }

    QVProvider* Load(Signal const& signal, unsigned int channels, double rate, int subtype)
    {
        auto const frames = static_cast<unsigned long long>(kSoundSeconds * rate);
        QVProvider* const made = mix.bank.Make(signal, channels, frames, static_cast<int>(rate), subtype);
        EXPECT_NE(made, nullptr);
        QVProvider* const sound = made != nullptr ? QVProviderMgr::sShared.RegisterProvider(made->GetPath()) : nullptr;
        EXPECT_NE(sound, nullptr);
        if (sound != nullptr) {
            EXPECT_EQ(sound->LoadSoundSync(), 0);
            mix.sounds.push_back(sound);
        }
        return sound;
    }

    QVTrackZone Zone(unsigned int sound, double begin, double duration, double scale) const
    {
        QVTrackZone zone = QVTrackZone::MakeSafe(sounds[sound]->GetID(), begin, duration, scale);
        zone.SetProvider(sounds[sound]);
        return zone;
    }

    // A sequence of tracks made of the zones, with its single players (and
    // a multi-player of two subs when asked).
    void AddSequence(std::vector<std::vector<ZonePart>> const& trackZones, unsigned int players, bool multi)
    {
        QVObjectTrackArray list;
        for (std::vector<ZonePart> const& parts : trackZones) {
            QVTrackZoneArray zones;
            for (ZonePart const& part : parts) {
                QVTrackZone zone = QVTrackZone::MakeSafe(part.provider->GetID(), part.begin, part.duration, part.scale);
                zone.SetProvider(part.provider);
                zones.Push(zone);
            }
            zones.UpdateZonesLocalTime(nullptr, nullptr, kQVTrackZoneFadeDurationDefault);
            QVObjectTrack* track = AKNew<QVObjectTrack>("%s", "");
            track->InitWithTrackZones(zones);
            list.Push(track);
            tracks.push_back(track);
        }
        QVObjectSequence* sequence = nullptr;
        ASSERT_EQ(mix.handler->DoEasyNewSequenceWithNewTracks(&sequence, AKString("Seq"), &list), 0);
        // A span over most of the tracks: the players loop in it.
        sequence->LowSetUserTimeAndSpan(2.9, 5.6, false);
        sequences.push_back(sequence);
        for (unsigned int p = 0; p < players + (multi ? 1 : 0); ++p) {
            QVObjectPlayable* player = nullptr;
            ASSERT_EQ(mix.handler->DoEasyNewCursor(&player, AKString(), p < players ? 0 : 2, 0.25 + 0.37 * p, sequence,
                                                   kAKLinkModeLastChildren),
                      0);
            this->players.push_back(player);
        }
        mix.document->SynchronizeAllAndNotifyGandlerListeners();
    }

    MixDocument mix;
    std::vector<QVProvider*> sounds;
    std::vector<QVObjectSequence*> sequences;
    std::vector<QVObjectPlayable*> players;
    std::vector<QVObjectTrack*> tracks;
};

// Writes the signal over the samples of a sound's file, in place: the same
// file, its format and length kept.
bool RewriteInPlace(QVProvider const& sound, Signal const& signal)
{
    SF_INFO info = {};
    SNDFILE* const file = sf_open(sound.GetPath().c_str(), SFM_RDWR, &info);
    if (file == nullptr)
        return false;
    auto const channels = static_cast<unsigned int>(info.channels);
    auto const frames = static_cast<unsigned long long>(info.frames);
    std::vector<float> samples(frames * channels);
    for (unsigned long long f = 0; f < frames; ++f)
        for (unsigned int c = 0; c < channels; ++c)
            samples[f * channels + c] = static_cast<float>(signal(f, c));
    bool const done =
        sf_seek(file, 0, SEEK_SET) == 0 && sf_writef_float(file, samples.data(), info.frames) == info.frames;
    return sf_close(file) == 0 && done;
}

// Writes the signal over the samples of a sound's 16-bit file through a
// shared mapping of the file, as a program that maps it writes: the system
// reports no such write, so the sound's generation is never renewed.
bool RewriteThroughMapping(QVProvider const& sound, Signal const& signal)
{
    QVAudioFileInfo const& info = sound.GetFileInfo();
    int const fd = ::open(sound.GetPath().c_str(), O_RDWR | O_CLOEXEC);
    struct stat status = {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || info.rawDataOffset < 0 || info.bitsPerSample != 16) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    void* const mapped =
        ::mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED)
        return false;
    auto* const samples = reinterpret_cast<int16_t*>(static_cast<char*>(mapped) + info.rawDataOffset);
    for (unsigned long long f = 0; f < info.frameCount; ++f)
        for (unsigned int c = 0; c < info.channelCount; ++c)
            samples[f * info.channelCount + c] = static_cast<int16_t>(std::lrint(signal(f, c) * 32767.0));
    return ::munmap(mapped, static_cast<size_t>(status.st_size)) == 0;
}

// A write of another program that lands inside a block, between the moment
// the block looks at a sound's file and its read of the samples: a page of
// the program's own mapping of the sound is made unreadable, and the first
// read of it (a fault) writes the new samples over the file through a
// mapping of the trap's own, then gives the page back; the read then goes
// on with the new samples.
namespace WriteTrap {

long sPageBytes = 0;
unsigned char* sPage = nullptr;
unsigned char* sTarget = nullptr;
unsigned char const* sBytes = nullptr;
size_t sCount = 0;
volatile sig_atomic_t sSprung = 0;
struct sigaction sPrevious = {};

void OnFault(int, siginfo_t* info, void*)
{
    auto* const at = static_cast<unsigned char*>(info->si_addr);
    if (sPage == nullptr || at < sPage || at >= sPage + sPageBytes) {
        // Not the trap's: the fault again, under the handler before it.
        ::sigaction(SIGSEGV, &sPrevious, nullptr);
        return;
    }
    for (size_t i = 0; i < sCount; ++i)
        sTarget[i] = sBytes[i];
    ::mprotect(sPage, static_cast<size_t>(sPageBytes), PROT_READ);
    sPage = nullptr;
    sSprung = 1;
}

// Sets the trap on the page at `page` of a mapping of the program: `count`
// bytes written at `target` when it is first read.
bool Set(unsigned char* page, unsigned char* target, unsigned char const* bytes, size_t count)
{
    sPageBytes = ::sysconf(_SC_PAGESIZE);
    sTarget = target;
    sBytes = bytes;
    sCount = count;
    sSprung = 0;
    struct sigaction action = {};
    action.sa_sigaction = &OnFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (::sigaction(SIGSEGV, &action, &sPrevious) != 0)
        return false;
    sPage = page;
    return ::mprotect(page, static_cast<size_t>(sPageBytes), PROT_NONE) == 0;
}

void Clear()
{
    if (sPage != nullptr)
        ::mprotect(sPage, static_cast<size_t>(sPageBytes), PROT_READ);
    sPage = nullptr;
    ::sigaction(SIGSEGV, &sPrevious, nullptr);
}

}  // namespace WriteTrap

// Pulls one block of both scenes and compares every sample and every
// player's report; false at the first difference.
bool PullAlike(Scene* reusing, Scene* whole, int block, unsigned long long* heard)
{
    // The block is made on the pulling thread alone; the file watch's thread
    // runs meanwhile (the writes of the script are reported to it, and it
    // asks again for the leases they broke), and may allocate. (Start checks
    // that this program counts allocations at all.)
    AllocationProbe::Start();
    unsigned long const before = AllocationProbe::ThisThreadCount();
    QXSampleBuffer<double>* const got = reusing->mix.Pull();
    unsigned long const allocated = AllocationProbe::ThisThreadCount() - before;
    AllocationProbe::Stop();
    EXPECT_EQ(allocated, 0u) << "block " << block;
    QXSampleBuffer<double>* const expected = whole->mix.Pull();
    EXPECT_NE(got, nullptr);
    EXPECT_NE(expected, nullptr);
    if (got == nullptr || expected == nullptr)
        return false;
    EXPECT_EQ(got->FrameCount(), expected->FrameCount());
    for (unsigned int c = 0; c < got->ChannelCount(); ++c)
        for (unsigned long long f = 0; f < got->FrameCount(); ++f) {
            if (std::memcmp(got->SamplePtrConst(c, f), expected->SamplePtrConst(c, f), sizeof(double)) != 0) {
                ADD_FAILURE() << "block " << block << ", channel " << c << ", frame " << f << ": " << At(got, c, f)
                              << " against " << At(expected, c, f);
                return false;
            }
            if (At(got, c, f) != 0.0)
                ++*heard;
        }
    for (std::size_t p = 0; p < reusing->players.size(); ++p) {
        QVPlayableRTInfo const a = reusing->players[p]->GetRTInfo();
        QVPlayableRTInfo const b = whole->players[p]->GetRTInfo();
        EXPECT_EQ(a.rtSounding, b.rtSounding) << "block " << block << ", player " << p;
        EXPECT_EQ(a.rtTrackMask, b.rtTrackMask) << "block " << block << ", player " << p;
        EXPECT_EQ(a.rtMarkTime != 0.0, b.rtMarkTime != 0.0) << "block " << block << ", player " << p;
    }
    return !::testing::Test::HasFailure();
}

// The scratch of standalone players reads the clock: the script scrubs
// with the clock-free scrubber, alike in both documents.
class NoScratch
{
public:
    NoScratch() : mSaved(QVPrefs::sShared.GetPlayerScratchEnabled())
    {
        QVPrefs::sShared.SetPlayerScratchEnabled(false);
    }
    ~NoScratch() { QVPrefs::sShared.SetPlayerScratchEnabled(mSaved); }
    NoScratch(NoScratch const&) = delete;
    NoScratch& operator=(NoScratch const&) = delete;

private:
    bool const mSaved;
};

TEST(PlainTrackMixTest, ARandomScriptKeepsTheBitsOfBlocksReadWhole)
{
    NoScratch const noScratch;
    Scene reusing(true);
    Scene whole(false);
    Scene* const scenes[] = {&reusing, &whole};
    for (Scene* scene : scenes) {
        scene->mix.Prepare(512);
        // Sounds read exactly (floats and 16-bit integers), resampled
        // (other rates, down and up), one routed (mono on the stereo device).
        scene->sounds.push_back(scene->Load(Texture(0.0), 2, kMixRate, SF_FORMAT_FLOAT));
        scene->sounds.push_back(scene->Load(Texture(1.0), 2, kMixRate, SF_FORMAT_PCM_16));
        scene->sounds.push_back(scene->Load(Texture(2.0), 2, 44100.0, SF_FORMAT_FLOAT));
        scene->sounds.push_back(scene->Load(Texture(3.0), 1, kMixRate, SF_FORMAT_FLOAT));
        scene->sounds.push_back(scene->Load(Texture(4.0), 2, 32000.0, SF_FORMAT_PCM_16));
        scene->sounds.push_back(scene->Load(Texture(5.0), 2, 96000.0, SF_FORMAT_FLOAT));
        ASSERT_FALSE(::testing::Test::HasFailure());
        QVProvider* const* const s = scene->sounds.data();
        // Long zones read plainly, joins, a zone backwards, a scaled one.
        scene->AddSequence({{{s[0], 0.0, 5.5, 1.0}},
                            {{s[1], 0.5, 2.0, 1.0}, {s[0], 1.0, 3.0, 1.0}},
                            {{s[0], 0.0, 2.0, 1.0}, {s[1], 0.0, 2.0, -1.0}, {s[1], 2.0, 1.5, 1.0}}},
                           3, false);
        scene->AddSequence({{{s[1], 0.0, 5.0, 1.0}}, {{s[2], 0.0, 4.0, 1.0}, {s[0], 0.0, 1.5, 1.0}}}, 2, true);
        scene->AddSequence({{{s[3], 0.0, 4.0, 1.0}}, {{s[0], 0.3, 4.0, 1.0}}, {{s[1], 1.0, 2.0, 0.5}}}, 2, false);
        scene->AddSequence({{{s[0], 0.0, 5.8, 1.0}}, {{s[1], 0.2, 5.8, 1.0}}}, 3, true);
        // Resampled reads only: long zones at other rates, one scaled.
        scene->AddSequence({{{s[2], 0.0, 5.8, 1.0}},
                            {{s[4], 0.1, 5.7, 1.0}},
                            {{s[5], 0.0, 2.5, 1.0}, {s[2], 0.5, 3.5, 1.0}},
                            {{s[0], 0.0, 2.9, 1.1}}},
                           3, false);
        // Most players loop: they play on through the whole script.
        for (std::size_t p = 0; p < scene->players.size(); ++p) {
            scene->players[p]->SetUserLoop(p % 4 != 3 ? 1 : 0);
            scene->players[p]->SetUserPlay(1);
        }
    }
    AKIdlingCenter::sShared.DoGlobalIdling();

    std::mt19937 random(20261214);
    auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
    auto chance = [&](unsigned int percent) { return random() % 100 < percent; };
    double const speeds[] = {1.0, 1.0, 1.0, 0.75, 1.0, 1.0000004, 0.9, -1.0, 2.0, 0.0};
    double const pans[] = {0.0, 0.0, 0.5, -1.0};
    unsigned int const inserted[] = {0, 1, 0, 4, 0, 1, 5, 1, 2, 3};
    constexpr int kBlocks = 2500;
    unsigned long long heard = 0;
    for (int b = 0; b < kBlocks; ++b) {
        // Most blocks change nothing: the players play on.
        bool structural = false;
        if (chance(12)) {
            std::size_t const p = pick(reusing.players.size());
            std::size_t const t = pick(reusing.tracks.size());
            unsigned int const action = static_cast<unsigned int>(pick(14));
            double const value = static_cast<double>(random() % 1000) / 1000.0;
            std::size_t const choice = pick(10);
            for (Scene* scene : scenes) {
                QVObjectPlayable* const player = scene->players[p];
                QVObjectTrack* const track = scene->tracks[t];
                switch (action) {
                case 0:
                    player->SetUserPlay(player->IsUserPlay() ? 0 : 1);
                    break;
                case 1:
                    player->LowSetUserTimeAndSpan(value * 5.0, player->GetUserSpan(), false);
                    break;
                case 2:
                    player->SetUserSpeed(speeds[choice]);
                    break;
                case 3:
                    player->SetUserLoop(choice % 4 != 0 ? 1 : 0);
                    break;
                case 4:
                    player->SetUserMute(choice % 3 == 0 ? 1 : 0);
                    break;
                case 5:
                    player->SetUserVolume(-12.0 + 18.0 * value);
                    break;
                case 6:
                    track->SetUserTrackVolume(choice % 2 == 0 ? 0.0 : -20.0 + 24.0 * value);
                    break;
                case 7:
                    player->SetUserPanora(pans[choice % 4]);
                    break;
                case 8:
                    // Scrubbing towards a time, and back to playing.
                    player->SetUserScrubMode(choice % 2);
                    player->LowSetUserTimeAndSpan(value * 5.0, player->GetUserSpan(), false);
                    break;
                case 9:
                    track->DoTrackPartInsert(scene->Zone(inserted[choice], value, 0.5 + value, 1.0), value * 4.0, 1);
                    break;
                case 10:
                    track->DoTrackPartErase({value * 4.0, value * 4.0 + 0.3});
                    break;
                case 11:
                    // Kept at its length, or fitted to the track's (resampled).
                    track->DoTrackPartReplace(scene->Zone(choice % 2, 0.0, 4.0, 1.0), track->GetTrackTimeIntv(),
                                              choice < 8);
                    break;
                case 12:
                    player->SetUserFadio(choice % 2 == 0 ? 0.0 : value);
                    break;
                case 13:
                    track->SetUserRouteOffset(choice % 3 == 0 ? 1 : 0);
                    break;
                }
            }
        }
        if (chance(1)) {
            // A player added to a sequence, or the last one added deleted.
            std::size_t const s = pick(reusing.sequences.size());
            bool const add = reusing.players.size() < 12 && chance(60);
            double const time = static_cast<double>(random() % 1000) / 250.0;
            for (Scene* scene : scenes) {
                if (add) {
                    QVObjectPlayable* player = nullptr;
                    ASSERT_EQ(scene->mix.handler->DoEasyNewCursor(&player, AKString(), 0, time, scene->sequences[s],
                                                                  kAKLinkModeLastChildren),
                              0);
                    player->SetUserLoop(0);
                    player->SetUserPlay(1);
                    scene->players.push_back(player);
                    scene->mix.document->SynchronizeAllAndNotifyGandlerListeners();
                } else if (scene->players.size() > 4) {
                    scene->mix.DeleteObject(scene->players.back());
                    scene->players.pop_back();
                }
            }
            structural = true;
        }
        if (b % 400 == 399) {
            // Back to playing plainly: the changes of the script pile up.
            for (Scene* scene : scenes) {
                for (QVObjectPlayable* player : scene->players) {
                    player->SetUserScrubMode(0);
                    player->SetUserSpeed(1.0);
                    player->SetUserPanora(0.0);
                    player->SetUserMute(0);
                    player->SetUserLoop(1);
                    player->SetUserPlay(1);
                }
                for (QVObjectTrack* track : scene->tracks)
                    track->SetUserRouteOffset(0);
                // The tracks of the last sequence read long zones again.
                for (std::size_t t = 8; t < 10; ++t) {
                    scene->tracks[t]->DoTrackPartDelete(scene->tracks[t]->GetTrackTimeIntv());
                    scene->tracks[t]->DoTrackPartInsert(scene->Zone(t % 2, 0.1, 5.8, 1.0), 0.0, 1);
                }
                // And the first resampled ones; the last three players at another speed.
                for (std::size_t t = 10; t < 12; ++t) {
                    scene->tracks[t]->DoTrackPartDelete(scene->tracks[t]->GetTrackTimeIntv());
                    scene->tracks[t]->DoTrackPartInsert(scene->Zone(t == 10 ? 2 : 4, 0.1, 5.8, 1.0), 0.0, 1);
                }
                for (std::size_t p = scene->players.size() - 3; p < scene->players.size(); ++p)
                    scene->players[p]->SetUserSpeed(0.9);
            }
        }
        if (b == 600) {
            // Two playing sounds rewritten in place, floats and 16-bit
            // integers; the reports of the writes taken before the block.
            for (Scene* scene : scenes) {
                ASSERT_TRUE(RewriteInPlace(*scene->sounds[0], Texture(6.0)));
                ASSERT_TRUE(RewriteInPlace(*scene->sounds[1], Texture(7.0)));
            }
            QVProviderFileWatch::Shared().TakeReports();
        }
        if (b == 1300) {
            // A playing sound pointed at another file of its shape.
            for (Scene* scene : scenes) {
                QVProvider* const made =
                    scene->mix.bank.Make(Texture(8.0), 2, static_cast<unsigned long long>(kSoundSeconds * kMixRate),
                                         static_cast<int>(kMixRate), SF_FORMAT_PCM_16);
                ASSERT_NE(made, nullptr);
                char old[32];
                std::snprintf(old, sizeof old, "#%u", scene->sounds[0]->GetID());
                ASSERT_EQ(QVProviderMgr::sShared.ReplaceSoundProvider(AKFilePath(old), made->GetPath(), false), 0);
                ASSERT_EQ(scene->sounds[0]->LoadSoundSync(), 0);
            }
        }
        if (b == 2000) {
            // A playing 16-bit sound written through a mapping: no report.
            for (Scene* scene : scenes)
                ASSERT_TRUE(RewriteThroughMapping(*scene->sounds[1], Texture(9.0)));
        }
        if (b == 2200) {
            // Playing sounds written over, cut first: the 16-bit one (since
            // block 1300) by floats, the one read at 32 kHz with a chunk
            // before its data; the reports left to the puller.
            for (Scene* scene : scenes) {
                QVProvider* const floats =
                    scene->mix.bank.Make(Texture(8.0), 2, static_cast<unsigned long long>(kSoundSeconds * kMixRate),
                                         static_cast<int>(kMixRate), SF_FORMAT_FLOAT);
                ASSERT_NE(floats, nullptr);
                SoundFixtures::WriteBytes(scene->sounds[0]->GetPath().c_str(),
                                          SoundFixtures::ReadBytes(floats->GetPath().c_str()));
                std::vector<unsigned char> const listed =
                    WithListChunk(SoundFixtures::ReadBytes(scene->sounds[4]->GetPath().c_str()));
                ASSERT_FALSE(listed.empty());
                SoundFixtures::WriteBytes(scene->sounds[4]->GetPath().c_str(), listed);
            }
        }
        if (b == 900 || b == 1700) {
            // The device asks for other blocks.
            for (Scene* scene : scenes)
                scene->mix.Prepare(b == 900 ? 256 : 512);
        }
        if (structural || chance(5))
            AKIdlingCenter::sShared.DoGlobalIdling();
        ASSERT_TRUE(PullAlike(&reusing, &whole, b, &heard));
    }
    EXPECT_GT(heard, 0u);
    // The sounds written over in another layout were marked for the manager
    // to drop them with the notice; the one whose samples alone changed
    // plays on.
    EXPECT_EQ(QVProviderMgr::sShared.DropDamagedSounds(), 4u);
    for (Scene* scene : scenes) {
        EXPECT_EQ(scene->sounds[0]->GetError(), kQVProviderErrorUnusable);
        EXPECT_EQ(scene->sounds[4]->GetError(), kQVProviderErrorUnusable);
        EXPECT_EQ(scene->sounds[1]->GetError(), kQVProviderErrorNone);
    }
    // The reference read every block whole; the other took the tail in many
    // blocks and read others whole: both ways ran.
    EXPECT_EQ(whole.mix.source->GetCallback().GetContinuedBlockCount(), 0u);
    EXPECT_GT(reusing.mix.source->GetCallback().GetContinuedBlockCount(), static_cast<unsigned long long>(kBlocks));
}

TEST(PlainTrackMixTest, ManyPlayersOverThousandsOfZonesKeepTheBitsOfBlocksReadWhole)
{
    constexpr unsigned int kSequences = 4;
    constexpr unsigned int kPlayers = 8;
    constexpr unsigned int kTracks = 16;
    constexpr unsigned int kZones = 60;  // short zones on every other track
    Scene reusing(true);
    Scene whole(false);
    Scene* const scenes[] = {&reusing, &whole};
    for (Scene* scene : scenes) {
        scene->mix.Prepare(512);
        scene->sounds.push_back(scene->Load(Texture(0.0), 2, kMixRate, SF_FORMAT_FLOAT));
        scene->sounds.push_back(scene->Load(Texture(1.0), 2, kMixRate, SF_FORMAT_PCM_16));
        scene->sounds.push_back(scene->Load(Texture(2.0), 2, 44100.0, SF_FORMAT_FLOAT));
        ASSERT_FALSE(::testing::Test::HasFailure());
        for (unsigned int s = 0; s < kSequences; ++s) {
            std::vector<std::vector<ZonePart>> trackZones;
            for (unsigned int t = 0; t < kTracks; ++t) {
                // Long zones copied exactly or resampled, short ones.
                QVProvider* const sound = scene->sounds[(s + t / 2) % 3];
                if (t % 2 == 0) {
                    trackZones.push_back({{sound, 0.0, 5.5, 1.0}});
                    continue;
                }
                std::vector<ZonePart> parts;
                for (unsigned int z = 0; z < kZones; ++z)
                    parts.push_back({scene->sounds[(s + t + z) % 2], 0.05 * z, 0.09, 1.0});
                trackZones.push_back(parts);
            }
            scene->AddSequence(trackZones, kPlayers, false);
        }
        for (QVObjectPlayable* player : scene->players) {
            player->SetUserLoop(1);
            player->SetUserPlay(1);
        }
    }
    AKIdlingCenter::sShared.DoGlobalIdling();

    std::mt19937 random(1214);
    unsigned long long heard = 0;
    for (int b = 0; b < 200; ++b) {
        for (int n = 0; n < 3; ++n) {
            std::size_t const p = random() % reusing.players.size();
            std::size_t const t = random() % reusing.tracks.size();
            unsigned int const action = random() % 10;
            double const value = static_cast<double>(random() % 1000) / 1000.0;
            for (Scene* scene : scenes) {
                switch (action) {
                case 0:
                    scene->players[p]->LowSetUserTimeAndSpan(value * 5.0, scene->players[p]->GetUserSpan(), false);
                    break;
                case 1:
                    scene->players[p]->SetUserVolume(-6.0 * value);
                    break;
                case 2:
                    scene->tracks[t]->SetUserTrackVolume(-6.0 * value);
                    break;
                case 3:
                    scene->players[p]->SetUserSpeed(value < 0.5 ? 1.0 : 0.9);
                    break;
                default:
                    break;  // plays on
                }
            }
        }
        ASSERT_TRUE(PullAlike(&reusing, &whole, b, &heard));
    }
    EXPECT_GT(heard, 0u);
    EXPECT_GT(reusing.mix.source->GetCallback().GetContinuedBlockCount(),
              static_cast<unsigned long long>(kSequences * kPlayers * 20));
}

TEST(PlainTrackMixTest, ResampledPlayersTakeTheirTailAtEveryRatio)
{
    // Sound rate and player speed: down and up, near 1 but not a copy, and
    // a speed and a rate together.
    struct Case {
        double rate;
        double speed;
    };
    Case const cases[] = {{44100.0, 1.0}, {kMixRate, 0.9},       {32000.0, 1.5},
                          {96000.0, 0.5}, {kMixRate, 1.0000004}, {44100.0, 1.25}};
    constexpr int kBlocks = 300;
    constexpr unsigned int kPlayers = 2;
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rate " << c.rate << ", speed " << c.speed);
        Scene reusing(true);
        Scene whole(false);
        Scene* const scenes[] = {&reusing, &whole};
        for (Scene* scene : scenes) {
            scene->mix.Prepare(512);
            scene->sounds.push_back(scene->Load(Texture(0.0), 2, c.rate, SF_FORMAT_FLOAT));
            scene->sounds.push_back(scene->Load(Texture(1.0), 2, c.rate, SF_FORMAT_PCM_16));
            ASSERT_FALSE(::testing::Test::HasFailure());
            QVProvider* const* const s = scene->sounds.data();
            scene->AddSequence({{{s[0], 0.0, 5.9, 1.0}}, {{s[1], 0.1, 5.8, 1.0}}, {{s[0], 0.3, 5.6, 1.0}}}, kPlayers,
                               false);
            for (QVObjectPlayable* player : scene->players) {
                player->SetUserSpeed(c.speed);
                player->SetUserLoop(1);
                player->SetUserPlay(1);
            }
        }
        AKIdlingCenter::sShared.DoGlobalIdling();
        unsigned long long heard = 0;
        for (int b = 0; b < kBlocks; ++b) {
            if (b == 150) {
                // A jump, another gain: the next block is read whole, and the one after continues.
                for (Scene* scene : scenes) {
                    scene->players[0]->LowSetUserTimeAndSpan(1.0, scene->players[0]->GetUserSpan(), false);
                    scene->tracks[1]->SetUserTrackVolume(-6.0);
                }
            }
            ASSERT_TRUE(PullAlike(&reusing, &whole, b, &heard));
        }
        EXPECT_GT(heard, 0u);
        // Most blocks of both players took their tail (the loop's points and
        // the changes above read theirs whole).
        EXPECT_EQ(whole.mix.source->GetCallback().GetContinuedBlockCount(), 0u);
        EXPECT_GT(reusing.mix.source->GetCallback().GetContinuedBlockCount(),
                  static_cast<unsigned long long>(kPlayers * kBlocks * 8 / 10));
    }
}

TEST(PlainTrackMixTest, AWriteBetweenTheLookAtTheFileAndTheReadIsRenderedAsAChange)
{
    // A lone 16-bit track plays on (its blocks go straight into the block
    // and the overlap), or after a track of another sound; another program
    // writes other samples over its file in place (no report reaches the
    // block in time) at the worst moment of a continued block: after the
    // block looked at the frames its kept tail was read from, before it read
    // the frames after them. The block must not start with the old tail and go on with the
    // new samples: it is the block the reference renders, whose file was
    // written before it, read whole and crossfaded from the tail.
    constexpr unsigned long long kFrames = 512;
    constexpr int kTrapBlock = 10;
    constexpr double kSeconds = 2.0;
    // The overlap tail's frames, from a player of a document of its own.
    unsigned long long tailFrames = 0;
    {
        MixDocument probe;
        probe.Prepare(kFrames);
        QVObjectAtomic* player = nullptr;
        probe.AddSequence(probe.Sound(Texture(0.0), 1.0), 1.0, &player);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(player->GetOverlapBuffer(), nullptr);
        tailFrames = player->GetOverlapBuffer()->FrameCount();
    }
    ASSERT_GT(tailFrames, 0u);
    for (unsigned int const trackCount : {1u, 2u}) {
        SCOPED_TRACE(trackCount);
        SoundFixtures::TempFolder folder;
        Scene reusing(true);
        Scene whole(false);
        Scene* const scenes[] = {&reusing, &whole};
        QVObjectAtomic* players[2] = {};
        for (int i = 0; i < 2; ++i) {
            Scene* const scene = scenes[i];
            scene->mix.Prepare(kFrames);
            QVProvider* const made =
                scene->mix.bank.Make(Texture(0.0), 2, static_cast<unsigned long long>(kSeconds * kMixRate),
                                     static_cast<int>(kMixRate), SF_FORMAT_PCM_16);
            ASSERT_NE(made, nullptr);
            // A chunk before the data puts the first frame a continued block
            // reads after the tail at the start of a page.
            std::vector<unsigned char> const bytes = SoundFixtures::ReadBytes(made->GetPath().c_str());
            size_t const offset = DataOffsetOf(bytes);
            ASSERT_GT(offset, 0u);
            size_t const junk = (4096 - (offset + 8 + 4 * tailFrames) % 4096) % 4096;
            std::string const path = folder.File("padded" + std::to_string(i) + ".wav");
            SoundFixtures::WriteBytes(path, WithJunkChunk(bytes, static_cast<uint32_t>(junk)));
            QVProvider* const sound = QVProviderMgr::sShared.RegisterProvider(AKFilePath(path.c_str()));
            ASSERT_NE(sound, nullptr);
            ASSERT_EQ(sound->LoadSoundSync(), 0);
            scene->mix.sounds.push_back(sound);
            scene->sounds.push_back(sound);
            // Of two tracks, the written one is the last: the first one's
            // block has continued by then.
            QVProvider* const other =
                trackCount == 2 ? scene->Load(Texture(1.0), 2, kMixRate, SF_FORMAT_FLOAT) : nullptr;
            QVObjectTrackArray list;
            for (unsigned int k = 0; k < trackCount; ++k) {
                QVProvider* const read = k + 1 < trackCount ? other : sound;
                ASSERT_NE(read, nullptr);
                QVObjectTrack* const track = AKNew<QVObjectTrack>("%s", "");
                track->InitWithTrackZones(MakeZones({{read, 0.0, kSeconds, 1.0}}, kQVTrackZoneFadeDurationDefault));
                list.Push(track);
            }
            QVObjectSequence* sequence = nullptr;
            ASSERT_EQ(scene->mix.handler->DoEasyNewSequenceWithNewTracks(&sequence, AKString("Seq"), &list), 0);
            QVObjectPlayable* player = nullptr;
            ASSERT_EQ(
                scene->mix.handler->DoEasyNewCursor(&player, AKString(), 0, 0.0, sequence, kAKLinkModeLastChildren), 0);
            scene->mix.document->SynchronizeAllAndNotifyGandlerListeners();
            players[i] = static_cast<QVObjectAtomic*>(player);
            ASSERT_NE(players[i], nullptr);
            players[i]->SetUserPlay(1);
        }
        AKIdlingCenter::sShared.DoGlobalIdling();
        // The new samples, as the file holds them.
        QVProvider const& sound = *reusing.sounds[0];
        QVAudioFileInfo const& info = sound.GetFileInfo();
        std::vector<int16_t> samples(static_cast<size_t>(info.frameCount) * 2);
        for (unsigned long long f = 0; f < info.frameCount; ++f)
            for (unsigned int c = 0; c < 2; ++c)
                samples[f * 2 + c] = static_cast<int16_t>(std::lrint(Texture(5.0)(f, c) * 32767.0));
        int const fd = ::open(sound.GetPath().c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct stat status = {};
        ASSERT_EQ(::fstat(fd, &status), 0);
        void* const mapped =
            ::mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        ASSERT_NE(mapped, MAP_FAILED);
        unsigned long long heard = 0;
        for (int b = 0; b < 20; ++b) {
            if (b == kTrapBlock) {
                // The reference's file written before its block; the reusing
                // one's during its block, at its first read of the page past
                // the frames the tail was read from.
                ASSERT_TRUE(RewriteThroughMapping(*whole.sounds[0], Texture(5.0)));
                QVProviderReaders::Scope const reading;
                QVProviderFrameReader const frames(sound, &reading);
                ASSERT_NE(frames.GetSound(), nullptr);
                auto* const data = const_cast<unsigned char*>(frames.GetSound()->rawData.Data());
                unsigned char* const page = data + 4 * (kTrapBlock * kFrames + tailFrames);
                ASSERT_EQ(reinterpret_cast<uintptr_t>(page) % static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE)), 0u);
                ASSERT_TRUE(WriteTrap::Set(page, static_cast<unsigned char*>(mapped) + info.rawDataOffset,
                                           reinterpret_cast<unsigned char const*>(samples.data()),
                                           samples.size() * sizeof(int16_t)));
            }
            bool const alike = PullAlike(&reusing, &whole, b, &heard);
            if (b == kTrapBlock) {
                WriteTrap::Clear();
                EXPECT_EQ(WriteTrap::sSprung, 1) << "the block never read the page";
            }
            ASSERT_TRUE(alike);
        }
        ::munmap(mapped, static_cast<size_t>(status.st_size));
        EXPECT_GT(heard, 0u);
        EXPECT_GT(reusing.mix.source->GetCallback().GetContinuedBlockCount(), 10u);
    }
}

TEST(PlainTrackMixTest, PlayersOfOneTrackKeepTheBitsOfBlocksReadWhole)
{
    // A player of one track renders its continued blocks straight into the
    // block and the overlap: single players (the first one of a sequence
    // writes the sum, the next one adds into it) and the subs of a
    // multi-player, of sounds copied (floats, 16-bit integers) or
    // resampled. Each case changes every player or track at block 20 and
    // back at block 40: the blocks there are read whole, and the next ones
    // go straight again.
    struct Case {
        char const* what;
        unsigned long long frames;
        int action;
    };
    Case const cases[] = {
        {"playing on", 512, 0},         {"playing on in blocks of 128 frames", 128, 0},
        {"a track's gain", 512, 1},     {"a track routed further", 512, 2},
        {"a zone moved", 512, 3},       {"a jump", 512, 4},
        {"another speed", 512, 5},      {"a player's volume", 512, 6},
        {"a stop and a start", 512, 7},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Scene reusing(true);
        Scene whole(false);
        Scene* const scenes[] = {&reusing, &whole};
        for (Scene* scene : scenes) {
            scene->mix.Prepare(c.frames);
            scene->sounds.push_back(scene->Load(Texture(0.0), 2, kMixRate, SF_FORMAT_FLOAT));
            scene->sounds.push_back(scene->Load(Texture(1.0), 2, kMixRate, SF_FORMAT_PCM_16));
            scene->sounds.push_back(scene->Load(Texture(2.0), 2, 44100.0, SF_FORMAT_FLOAT));
            ASSERT_FALSE(::testing::Test::HasFailure());
            // Track t reads sound t from 0.1 t s.
            for (unsigned int t = 0; t < 3; ++t)
                scene->AddSequence({{{scene->sounds[t], 0.1 * t, 5.5, 1.0}}}, 2, true);
            for (QVObjectPlayable* player : scene->players) {
                player->SetUserLoop(1);
                player->SetUserPlay(1);
            }
        }
        AKIdlingCenter::sShared.DoGlobalIdling();
        unsigned long long heard = 0;
        for (int b = 0; b < 60; ++b) {
            if (c.action != 0 && (b == 20 || b == 40)) {
                bool const back = b == 40;
                for (Scene* scene : scenes) {
                    for (std::size_t t = 0; t < scene->tracks.size(); ++t) {
                        QVObjectTrack* const track = scene->tracks[t];
                        if (c.action == 1)
                            track->SetUserTrackVolume(back ? 0.0 : -6.0);
                        else if (c.action == 2)
                            track->SetUserRouteOffset(back ? 0 : 1);
                        else if (c.action == 3)
                            track->DoTrackPartReplace(
                                scene->Zone(static_cast<unsigned int>(t), 0.1 * t + (back ? 0.0 : 0.25), 5.0, 1.0),
                                track->GetTrackTimeIntv(), true);
                    }
                    for (QVObjectPlayable* player : scene->players) {
                        if (c.action == 4)
                            player->LowSetUserTimeAndSpan(back ? 1.0 : 3.0, player->GetUserSpan(), false);
                        else if (c.action == 5)
                            player->SetUserSpeed(back ? 1.0 : 0.9);
                        else if (c.action == 6)
                            player->SetUserVolume(back ? 0.0 : -9.0);
                        else if (c.action == 7)
                            player->SetUserPlay(back ? 1 : 0);
                    }
                }
            }
            ASSERT_TRUE(PullAlike(&reusing, &whole, b, &heard));
        }
        EXPECT_GT(heard, 0u);
        EXPECT_EQ(whole.mix.source->GetCallback().GetContinuedBlockCount(), 0u);
        // Twelve players (two single ones and two subs a sequence), most of
        // whose blocks continued: a third of them at least (a routing that is
        // not plain, or a stop, reads or silences its 20 blocks).
        EXPECT_GT(reusing.mix.source->GetCallback().GetContinuedBlockCount(), 12u * 20u);
    }
}

TEST(PlainTrackMixTest, AResampledReadCarriesOnOnlyFromWhereTheTimelineStands)
{
    // The kept read: 44.1 kHz on 48 kHz, its next block's first frame 1024
    // read frames on, which stands at 1000 + 1024 x ratio + 0.25.
    // Two sounds at their addresses, each with the generation of the
    // samples it holds.
    static long long const sounds[2] = {0, 0};
    QVProviderSound const* const sound = reinterpret_cast<QVProviderSound const*>(&sounds[0]);
    QVProviderSound const* const other = reinterpret_cast<QVProviderSound const*>(&sounds[1]);
    double const ratio = 44100.0 / kMixRate;
    QVPlainTrackRead kept;
    kept.resampled = true;
    kept.sound = sound;
    kept.generation = 7;
    kept.ratio = ratio;
    kept.origin = 1000;
    kept.phase = 0.25;
    kept.quality = 3;
    kept.next = 1024;
    double const stands = 1000.0 + 1024.0 * ratio + 0.25;
    struct Case {
        char const* what;
        double position;  // where the block's timeline puts its first frame
        QVProviderSound const* sound;
        unsigned long long generation;
        double ratio;
        unsigned int quality;
        long long next;
        bool carried;
    };
    Case const cases[] = {
        {"where it stands", stands, sound, 7, ratio, 3, 1024, true},
        {"within the drift", stands + 0.9e-6, sound, 7, ratio, 3, 1024, true},
        {"within the drift, before", stands - 0.9e-6, sound, 7, ratio, 3, 1024, true},
        {"a jump of a hundredth of a frame", stands + 0.01, sound, 7, ratio, 3, 1024, false},
        {"a jump of a frame back", stands - 1.0, sound, 7, ratio, 3, 1024, false},
        {"another sound", stands, other, 7, ratio, 3, 1024, false},
        // A new sound at the address, or the samples rewritten.
        {"another generation at the address", stands, sound, 8, ratio, 3, 1024, false},
        {"another ratio", stands, sound, 7, 0.9, 3, 1024, false},
        {"another quality", stands, sound, 7, ratio, 4, 1024, false},
        {"far into the read", 1000.0 + 20000000.0 * ratio + 0.25, sound, 7, ratio, 3, 20000000, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QVPlainTrackRead k = kept;
        k.next = c.next;
        QVPlainTrackRead read;
        read.resampled = true;
        read.sound = c.sound;
        read.generation = c.generation;
        read.ratio = c.ratio;
        read.quality = c.quality;
        read.origin = static_cast<long long>(std::floor(c.position));
        read.phase = c.position - std::floor(c.position);
        QVPlainTrackRead const planned = read;
        EXPECT_EQ(QVTrackReader::CarryPlainRead(k, &read, 752), c.carried);
        if (c.carried) {
            EXPECT_EQ(read.origin, 1000);
            EXPECT_EQ(read.phase, 0.25);
            EXPECT_EQ(read.start, c.next);
        } else {
            EXPECT_EQ(read.origin, planned.origin);
            EXPECT_EQ(read.phase, planned.phase);
            EXPECT_EQ(read.start, 0);
        }
    }
    // A copy carries nothing on.
    QVPlainTrackRead copy;
    copy.sound = sound;
    EXPECT_FALSE(QVTrackReader::CarryPlainRead(kept, &copy, 752));
}

}  // namespace

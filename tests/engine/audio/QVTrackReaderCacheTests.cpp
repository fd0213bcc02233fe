// What a player's reads of a track keep from block to block (the zone that
// alone fills the block) must give the bits of reads that keep nothing:
// block after block across thousands of short zones and their joins, and
// across every kind of change that reaches the zones between two blocks
// (an edit of the zone being played, an edit before it, a new zone fade).

#include "engine/audio/QVAudioMemory.h"
#include "tests/engine/tracks/QVObjectTrackTestFixtures.h"
#include "audio/providers/QVProviderFrameReader.h"
#include "audio/providers/QVProviderMgr.h"
#include "audio/providers/QVProviderReaders.h"
#include "audio/signal/QVSig.h"
#include "engine/audio/QVTrackReader.h"
#include "engine/preferences/QVRealTimePrefs.h"
#include "tests/engine/audio/TrackReaderFixtures.h"
#include "tests/engine/tracks/TrackTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace TrackReaderFixtures;

namespace {

constexpr double kCacheRate = 48000.0;
constexpr unsigned long long kCacheFrames = 256;
constexpr unsigned int kCacheZones = 2000;
constexpr double kCacheZoneSeconds = 0.1;

// The first sample that differs, or "" when the buffers hold the same bits.
std::string FirstCacheDifference(QXSampleBuffer<double> const& got, QXSampleBuffer<double> const& expected)
{
    for (unsigned int c = 0; c < expected.ChannelCount(); ++c)
        for (unsigned long long f = 0; f < expected.FrameCount(); ++f)
            if (std::memcmp(got.SamplePtrConst(c, f), expected.SamplePtrConst(c, f), sizeof(double)) != 0)
                return "channel " + std::to_string(c) + ", frame " + std::to_string(f) + ": " +
                       std::to_string(*got.SamplePtrConst(c, f)) + " against " +
                       std::to_string(*expected.SamplePtrConst(c, f));
    return "";
}

class TrackReaderCacheTest : public ::testing::Test
{
protected:
    // A second of stereo at 48 kHz of that signal, registered and loaded:
    // the last of the sounds.
    void AddLoadedSound(Signal const& signal)
    {
        QVProvider* const made = mBank.Make(signal, 2, 48000, 48000);
        ASSERT_NE(made, nullptr);
        QVProvider* const sound = QVProviderMgr::sShared.RegisterProvider(made->GetPath());
        ASSERT_NE(sound, nullptr);
        ASSERT_EQ(sound->LoadSoundSync(), 0);
        mSounds.push_back(sound);
    }

    void SetUp() override
    {
        ASSERT_EQ(QVSig::InitTables(), 0);
        // Two sounds told apart by their level, and a third for the edits.
        for (double level : {0.25, -0.5, 0.75})
            ASSERT_NO_FATAL_FAILURE(AddLoadedSound(Dc(level)));
        // Thousands of short zones, the two sounds by turns, each from
        // another place in its sound.
        QVTrackZoneArray zones;
        for (unsigned int z = 0; z < kCacheZones; ++z) {
            QVProvider* const provider = mSounds[z % 2];
            QVTrackZone zone = QVTrackZone::MakeSafe(provider->GetID(), 0.05 * (z % 9), kCacheZoneSeconds, 1.0);
            zone.SetProvider(provider);
            zones.Push(zone);
        }
        zones.UpdateZonesLocalTime(nullptr, nullptr, kQVTrackZoneFadeDurationDefault);
        mTrack = NewTrack();
        ASSERT_NE(mTrack, nullptr);
        mTrack->InitWithTrackZones(zones);
        ASSERT_EQ(mTrack->GetTrackZones().Count(), kCacheZones);

        QVAudioInfo info;
        ASSERT_TRUE(info.Setup(2, kCacheFrames, kCacheRate));
        ASSERT_TRUE(mMemory.PrepareAudioResources(info));
        mKeptFade = QVRealTimePrefs::sShared.engineZoneFadeDuration.Get();
    }

    void TearDown() override
    {
        QVRealTimePrefs::sShared.engineZoneFadeDuration.Set(mKeptFade);
        mTrack.reset();
        for (QVProvider* sound : mSounds)
            QVProviderMgr::sShared.RemoveProvider(sound);
    }

    SoundBank mBank;
    std::vector<QVProvider*> mSounds;
    TrackPtr mTrack;
    QVAudioMemory mMemory{nullptr};
    double mKeptFade = 0.0;
};

// One change of the zones or of their fade, made before block `at`.
struct CacheChange {
    char const* name;
    int at;
    std::function<void(QVObjectTrack*, std::vector<QVProvider*> const&, double time)> make;
};

TEST_F(TrackReaderCacheTest, KeptZonesReadTheBitsOfAFreshSearch)
{
    QVTrackZone const other = [&] {
        QVTrackZone zone = QVTrackZone::MakeSafe(mSounds[2]->GetID(), 0.3, kCacheZoneSeconds, 1.0);
        zone.SetProvider(mSounds[2]);
        return zone;
    }();
    std::vector<CacheChange> const changes = {
        // The zone being played takes the third sound, at the same times.
        {"replace the zone played", 40,
         [&](QVObjectTrack* track, std::vector<QVProvider*> const&, double time) {
             unsigned int index = 0;
             ASSERT_TRUE(track->BSearchTrackZone(time, 0, &index, true));
             AKTimeIntv const local = track->GetTrackZones()[index].GetLocalTimeIntv();
             ASSERT_TRUE(track->DoTrackPartReplace(other, local, true));
         }},
        // Everything after the start moves later by a fraction of a zone.
        {"insert before the zone played", 90,
         [&](QVObjectTrack* track, std::vector<QVProvider*> const&, double) {
             QVTrackZone shifted = QVTrackZone::MakeSafe(mSounds[2]->GetID(), 0.1, 0.0071, 1.0);
             shifted.SetProvider(mSounds[2]);
             ASSERT_TRUE(track->DoTrackPartInsert(shifted, 0.0, 1));
         }},
        // A longer zone fade: the quiet part of every zone shrinks.
        {"longer zone fade", 140,
         [&](QVObjectTrack*, std::vector<QVProvider*> const&, double) {
             QVRealTimePrefs::sShared.engineZoneFadeDuration.Set(0.04);
         }},
        {"no zone fade", 180,
         [&](QVObjectTrack*, std::vector<QVProvider*> const&, double) {
             QVRealTimePrefs::sShared.engineZoneFadeDuration.Set(0.0);
         }},
    };

    QXSampleBuffer<double> buffers[5];
    for (QXSampleBuffer<double>& buffer : buffers)
        ASSERT_TRUE(buffer.AllocateClean(2, kCacheFrames, kCacheRate));
    QXSampleBuffer<double>* const kept = &buffers[0];
    QXSampleBuffer<double>* const added = &buffers[1];
    QXSampleBuffer<double>* const fresh = &buffers[2];
    QXSampleBuffer<double>* const spare = &buffers[3];
    QXSampleBuffer<double>* const freshAdded = &buffers[4];
    QVTrackReader reader(mMemory);
    // The first player's read writes the block, a later one adds into it:
    // each keeps its own cache.
    QVTrackReadCache grabCache;
    QVTrackReadCache addCache;
    unsigned int grabHint = 0;
    unsigned int addHint = 0;
    unsigned int freshHint = 0;
    double const dt = static_cast<double>(kCacheFrames) / kCacheRate;
    // A little less than a block a block: every block meets the zones at
    // another place, and some blocks fall on joins.
    double const step = dt * 0.97;
    int const blocks = 240;
    std::size_t next = 0;
    double time = 0.013;
    std::map<double, bool> heard;
    for (int b = 0; b < blocks; ++b, time += step) {
        while (next < changes.size() && changes[next].at == b) {
            SCOPED_TRACE(changes[next].name);
            changes[next].make(mTrack.get(), mSounds, time);
            ++next;
        }
        AKTimeIntv const span = {time, time + dt};
        bool freshExact = false;
        bool const freshRead =
            reader.GrabAudioBlockOfTrack(fresh, mTrack.get(), span, 1.0, 0.0, &freshHint, true, &freshExact);
        bool keptExact = false;
        bool const keptRead =
            reader.GrabAudioBlockOfTrack(kept, mTrack.get(), span, 1.0, 0.0, &grabHint, true, &keptExact, &grabCache);
        ASSERT_EQ(keptRead, freshRead) << "block " << b;
        EXPECT_EQ(keptExact, freshExact) << "block " << b;
        ASSERT_EQ(FirstCacheDifference(*kept, *fresh), "") << "block " << b << " at " << time;

        // Added into silence: the bits of the fresh block added there.
        ASSERT_TRUE(freshAdded->Zeroset(kQVSampleRangeAll));
        ASSERT_TRUE(freshAdded->CopyAdd(*fresh, kQVSampleRangeAll));
        ASSERT_TRUE(added->Zeroset(kQVSampleRangeAll));
        bool addExact = false;
        bool const addRead = reader.AddAudioBlockOfTrack(added, spare, mTrack.get(), span, 1.0, 0.0, &addHint, true,
                                                         &addExact, &addCache);
        ASSERT_EQ(addRead, freshRead) << "block " << b;
        EXPECT_EQ(addExact, freshExact) << "block " << b;
        ASSERT_EQ(FirstCacheDifference(*added, *freshAdded), "") << "block " << b << " at " << time;
        for (unsigned long long f = 0; freshRead && f < kCacheFrames; ++f)
            heard[*fresh->SamplePtrConst(0, f)] = true;
    }
    EXPECT_EQ(next, changes.size());
    // The walk heard each sound, the third one given by the edits too.
    for (double level : {0.25, -0.5, 0.75})
        EXPECT_TRUE(heard[level]) << level;
}

// A plain read (one zone over the whole block, read straight from its
// sound) planned from the zone the cache keeps starts where a fresh search
// says: its frames are the fresh read's, block after block over zones of a
// sound whose every frame differs, and after an edit that moves every zone.
TEST_F(TrackReaderCacheTest, PlainReadsOfAKeptZoneReadTheBitsOfAFreshSearch)
{
    ASSERT_NO_FATAL_FAILURE(AddLoadedSound(Ramp()));
    QVProvider* const sound = mSounds.back();
    QVTrackZoneArray zones;
    for (unsigned int z = 0; z < 200; ++z) {
        QVTrackZone zone = QVTrackZone::MakeSafe(sound->GetID(), 0.05 * (z % 9), kCacheZoneSeconds, 1.0);
        zone.SetProvider(sound);
        zones.Push(zone);
    }
    zones.UpdateZonesLocalTime(nullptr, nullptr, kQVTrackZoneFadeDurationDefault);
    TrackPtr const track = NewTrack();
    ASSERT_NE(track, nullptr);
    track->InitWithTrackZones(zones);

    QXSampleBuffer<double> plain;
    QXSampleBuffer<double> fresh;
    ASSERT_TRUE(plain.AllocateClean(2, kCacheFrames, kCacheRate));
    ASSERT_TRUE(fresh.AllocateClean(2, kCacheFrames, kCacheRate));
    QVTrackReader reader(mMemory);
    QVProviderReaders::Scope const section;
    reader.SetReadSection(&section);
    QVTrackReadCache cache;
    unsigned int hint = 0;
    unsigned int freshHint = 0;
    double const dt = static_cast<double>(kCacheFrames) / kCacheRate;
    int kept = 0;
    double time = 0.013;
    for (int b = 0; b < 600; ++b, time += dt * 0.97) {
        if (b == 300) {
            // Every zone after the start moves later by a fraction of a block.
            QVTrackZone shifted = QVTrackZone::MakeSafe(sound->GetID(), 0.1, 0.0017, 1.0);
            shifted.SetProvider(sound);
            ASSERT_TRUE(track->DoTrackPartInsert(shifted, 0.0, 1));
        }
        AKTimeIntv const span = {time, time + dt};
        QVTrackReadSource source;
        source.zones = track->LockTrackZonesForAudioCallback();
        source.revision = QVObjectTrack::GetLockedTrackZonesRevision(source.zones);
        source.cache = &cache;
        source.zoneFade = track->GetZoneFadeDuration();
        source.gain = track->GetUserTrackGain();
        source.routeOptions = track->GetUserRouteOptions();
        source.routeOffset = track->GetUserRouteOffset();
        unsigned int zone = 0;
        kept += QVTrackReader::FindQuietZone(source, span, &zone) ? 1 : 0;
        QVPlainTrackRead read;
        std::optional<QVProviderFrameReader> frames;
        bool const planned = reader.PlanPlainRead(source, span, 1.0, 0.0, &hint, true, plain, true, &read, &frames);
        if (planned)
            reader.RenderPlainRead(&plain, read, 0, kCacheFrames, *frames);
        track->UnlockTrackZonesForAudioCallback(source.zones);
        if (!planned)
            continue;
        bool exact = false;
        ASSERT_TRUE(reader.GrabAudioBlockOfTrack(&fresh, track.get(), span, 1.0, 0.0, &freshHint, true, &exact));
        EXPECT_TRUE(exact) << "block " << b;
        ASSERT_EQ(FirstCacheDifference(plain, fresh), "") << "block " << b << " at " << time;
    }
    // Most blocks were planned from the kept zone.
    EXPECT_GT(kept, 300);
}

}  // namespace

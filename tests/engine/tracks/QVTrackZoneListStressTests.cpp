// A track's zone lists under audio-like readers and a publishing editor:
// each reader locks, reads the live list and unlocks, block after block,
// while the message thread publishes 10,000 edits. Every list a reader gets
// must be one that was published, whole and in order, under a revision that
// names that list alone; a reader never waits (its longest lock is
// recorded, not judged) and allocates nothing. One reader is the audio
// thread of a document; several stand for bounce workers reading the same
// track at once. The forms saved after the run load back and save to the
// same bytes.

#include "foundation/values/AKDictionary.h"
#include "tests/support/AllocationProbe.h"
#include "tests/engine/tracks/QVObjectTrackTestFixtures.h"
#include "tests/engine/tracks/TrackTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr unsigned int kEditCount = 10000;

// Edit n publishes (n % 7) + 1 zones, all of sound n, 0.5 s each.
unsigned int ZoneCountOfEdit(QVProviderID edit) { return edit % 7 + 1; }

QVTrackZoneArray ZonesOfEdit(QVProviderID edit)
{
    QVTrackZoneArray zones;
    for (unsigned int index = 0; index < ZoneCountOfEdit(edit); ++index)
        zones.Push(QVTrackZone::Make(edit, 0.0, 0.5));
    return zones;
}

// What the reader found wrong, 0 for nothing.
enum ReadFault : int { kFine = 0, kWrongCount, kMixedZones, kBrokenTimes, kWentBack };

ReadFault CheckList(QVTrackZoneArray const& zones, QVProviderID* lastSeen)
{
    if (zones.IsEmpty())
        return *lastSeen == 0 ? kFine : kWentBack;
    QVProviderID const edit = zones[0].GetProviderID();
    if (zones.Count() != ZoneCountOfEdit(edit))
        return kWrongCount;
    double time = 0.0;
    for (QVTrackZone const& zone : zones) {
        if (zone.GetProviderID() != edit)
            return kMixedZones;
        if (zone.GetLocalTimeIntv().beg != time || zone.GetLocalTimeIntv().end != time + 0.5)
            return kBrokenTimes;
        time += 0.5;
    }
    if (edit < *lastSeen)
        return kWentBack;
    *lastSeen = edit;
    return kFine;
}

// A reader's last revision and the edit it held: a revision read again
// must hold the same edit, and revisions never go back.
ReadFault CheckRevision(unsigned long long revision, QVTrackZoneArray const& zones, unsigned long long* lastRevision,
                        QVProviderID* editOfLast)
{
    QVProviderID const edit = zones.IsEmpty() ? 0 : zones[0].GetProviderID();
    if (revision < *lastRevision)
        return kWentBack;
    if (revision == *lastRevision && edit != *editOfLast)
        return kMixedZones;
    *lastRevision = revision;
    *editOfLast = edit;
    return kFine;
}

TEST(QVTrackZoneListStress, ReaderSeesOnlyWholePublishedListsAndNeverWaits)
{
    for (unsigned int const readerCount : {1u, 3u}) {
        SCOPED_TRACE(readerCount);
        TrackPtr track = NewTrack();
        ASSERT_NE(track, nullptr);
        QVObjectTrack const* const reader = track.get();
        std::atomic<unsigned int> started{0};
        std::atomic<bool> done{false};
        std::atomic<int> fault{kFine};
        std::atomic<unsigned long> reads{0};
        std::atomic<long long> longestLockNanoseconds{0};

        auto read = [&] {
            QVProviderID lastSeen = 0;
            unsigned long long lastRevision = 0;
            QVProviderID editOfLast = 0;
            long long longest = 0;
            unsigned long count = 0;
            while (!done.load(std::memory_order_acquire) && fault.load(std::memory_order_relaxed) == kFine) {
                auto const before = std::chrono::steady_clock::now();
                QVTrackZoneArray const* zones = reader->LockTrackZonesForAudioCallback();
                auto const after = std::chrono::steady_clock::now();
                longest = std::max<long long>(
                    longest, std::chrono::duration_cast<std::chrono::nanoseconds>(after - before).count());
                ReadFault found = CheckList(*zones, &lastSeen);
                if (found == kFine)
                    found = CheckRevision(QVObjectTrack::GetLockedTrackZonesRevision(zones), *zones, &lastRevision,
                                          &editOfLast);
                reader->UnlockTrackZonesForAudioCallback(zones);
                if (found != kFine)
                    fault.store(found, std::memory_order_relaxed);
                if (count++ == 0)
                    started.fetch_add(1, std::memory_order_release);
            }
            reads.fetch_add(count);
            long long seen = longestLockNanoseconds.load();
            while (seen < longest && !longestLockNanoseconds.compare_exchange_weak(seen, longest)) {
            }
        };
        std::vector<std::thread> audio;
        for (unsigned int r = 0; r < readerCount; ++r)
            audio.emplace_back(read);

        // The edits start once every reader runs.
        while (started.load(std::memory_order_acquire) < readerCount)
            std::this_thread::yield();
        for (QVProviderID edit = 1; edit <= kEditCount; ++edit)
            track->InitWithTrackZones(ZonesOfEdit(edit));
        done.store(true, std::memory_order_release);
        for (std::thread& thread : audio)
            thread.join();

        EXPECT_EQ(fault.load(), kFine);
        EXPECT_GE(reads.load(), readerCount);
        ::testing::Test::RecordProperty("Reads", static_cast<int>(std::min<unsigned long>(reads.load(), 0x7FFFFFFF)));
        ::testing::Test::RecordProperty(
            "LongestLockNanoseconds", static_cast<int>(std::min<long long>(longestLockNanoseconds.load(), 0x7FFFFFFF)));

        // Nothing holds the old lists any more: every one of them goes.
        track->ReclaimRetiredZoneLists();
        EXPECT_EQ(track->CountRetiredZoneLists(), 0u);
        EXPECT_EQ(track->GetTrackZones().Count(), ZoneCountOfEdit(kEditCount));
    }
}

TEST(QVTrackZoneListStress, ReadersAllocateNothing)
{
    TrackPtr track = NewTrack();
    track->InitWithTrackZones(ZonesOfEdit(3));
    AllocationProbe probe;
    for (int block = 0; block < 100; ++block) {
        QVTrackZoneArray const* zones = track->LockTrackZonesForAudioCallback();
        QVProviderID lastSeen = 0;
        EXPECT_EQ(CheckList(*zones, &lastSeen), kFine);
        unsigned int index = 0;
        track->BSearchTrackZone(0.7, 1, &index, true);
        track->UnlockTrackZonesForAudioCallback(zones);
    }
    AllocationProbe::Stop();
    EXPECT_EQ(AllocationProbe::Count(), 0u);
}

TEST(QVTrackZoneListStress, EditedTrackSavesToTheSameBytesTwice)
{
    TrackPtr track = NewTrack();
    for (QVProviderID edit = 1; edit <= 200; ++edit) {
        track->InitWithTrackZones(ZonesOfEdit(edit));
        track->DoTrackPartSilent(0.25, 0.5);
        track->DoTrackPartScale({0.0, 1.0}, edit % 2 == 0 ? 2.0 : -0.5);
    }
    std::vector<unsigned char> const bytes = FileFormOf(track.get());
    TrackPtr fromFile = TrackFromFileForm(bytes);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(FileFormOf(fromFile.get()), bytes);

    AKDictionary first;
    ASSERT_EQ(AKClass::WriteObjectToDictionary(track.get(), first), 0);
    TrackPtr fromDictionary(
        dynamic_cast<QVObjectTrack*>(AKClass::NewObjectFromDictionary(nullptr, first, AKReadKind::Load)));
    ASSERT_NE(fromDictionary, nullptr);
    AKDictionary second;
    ASSERT_EQ(AKClass::WriteObjectToDictionary(fromDictionary.get(), second), 0);
    EXPECT_TRUE(second == first);
    EXPECT_EQ(FileFormOf(fromDictionary.get()), bytes);
}

}  // namespace

/*
 * Remembers the exact frame count of MP3 files, so that an unchanged file is counted once. Entries
 * are found by path and trusted only while file size and modification time both match. A miss
 * counts the stream without the lock, then takes it again to store the result.
 */
#include "audio/soundfiles/QVMP3FileCache.h"

#include "foundation/files/AKFileUtils.h"
#include "audio/soundfiles/QVSoundFileReaderLibMadLow.h"

#include <mutex>

// Room reserved at the first insertion.
static constexpr unsigned int kInitialEntries = 20;

ATArray<QVMP3FileEntry> QVMP3FileCache::sEntries;

namespace {

// The entries are looked up and stored under it; a count is made outside.
std::mutex sEntriesLock;

}  // namespace

// Returns 0, or -1 with the count left at 0. The stream is used only on a miss.
int QVMP3FileCache::GetExactFrameCount(AKFilePath const& path, FILE* stream, unsigned long long* count)
{
    *count = 0;
    // Read before counting, so a file modified during the count keeps its old stamp and is counted
    // again next time.
    unsigned long long size = 0;
    unsigned long long modified = 0;
    if (AKFileUtils::GetFileInfo(path, &size, nullptr, &modified) != 0)
        return -1;

    // Call only with the lock held.
    auto find = [&path] {
        unsigned int index = ATArray<QVMP3FileEntry>::kNotFound;
        sEntries.FindIf([&path](QVMP3FileEntry const& entry) { return entry.path == path; }, &index);
        return index;
    };
    {
        std::lock_guard<std::mutex> const lock(sEntriesLock);
        unsigned int const index = find();
        if (index != ATArray<QVMP3FileEntry>::kNotFound) {
            QVMP3FileEntry const& entry = sEntries[index];
            if (entry.fileSize == size && entry.modificationTime == modified) {
                *count = entry.exactFrameCount;
                return 0;
            }
        }
    }

    unsigned long long counted = 0;
    if (LowComputeExactFrameCountOfMp3File(stream, &counted) != 0)
        return -1;
    std::lock_guard<std::mutex> const lock(sEntriesLock);
    // Searched again because another thread may have added this path, or moved entries, while the
    // lock was free.
    unsigned int const index = find();
    if (index != ATArray<QVMP3FileEntry>::kNotFound) {
        QVMP3FileEntry& entry = sEntries[index];
        entry.fileSize = size;
        entry.modificationTime = modified;
        entry.exactFrameCount = counted;
    } else {
        if (sEntries.IsEmpty())
            sEntries.Reserve(kInitialEntries);
        QVMP3FileEntry entry;
        entry.path = path;
        entry.fileSize = size;
        entry.modificationTime = modified;
        entry.exactFrameCount = counted;
        sEntries.Push(entry);
    }
    *count = counted;
    return 0;
}

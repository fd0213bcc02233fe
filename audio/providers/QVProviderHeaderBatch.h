#pragma once

// QVProviderHeaderBatch: the sounds of many files, for a command that makes
// something of each at once (New Sequences With Sounds, a drop of files),
// described without reading their headers one after another on the main
// thread. Read hands the headers of the files no sound is listed at yet to
// worker threads, on sounds nobody else sees (QVProviderMgr::
// NewUnlistedProvider), while the main thread waits in steps and tells its
// progress between them (AKWorkProgressTell): with a listener installed the
// program's windows stay live and the person may cancel. Nothing is listed
// before Take: a cancelled read, or a batch dropped untaken, leaves the
// list as it was, and whoever looks at the sounds meanwhile (a view, OSC,
// the C-style interface) sees none of them.
//
// Main thread only, but for the workers Read starts and ends. The workers
// read only the unlisted sounds' headers (QVProvider::ReadHeader, under
// each sound's own lock) and the batch's counters; the main thread takes
// nothing of a sound before they are all joined.

#include "foundation/files/AKFilePath.h"

#include <vector>

class QVProvider;

class QVProviderHeaderBatch
{
public:
    explicit QVProviderHeaderBatch(AKFilePathArray const& paths);
    // The sounds never taken are deleted, unlisted.
    ~QVProviderHeaderBatch();
    QVProviderHeaderBatch(QVProviderHeaderBatch const&) = delete;
    QVProviderHeaderBatch& operator=(QVProviderHeaderBatch const&) = delete;

    // Reads the headers of the files not listed yet, on worker threads; 0,
    // or kAKErrorCancelled when the work was cancelled (the reads stopped).
    int Read();
    // After Read: the sound of the `index`th path, listed and described
    // (QVProviderMgr::RegisterProvider's answer for that path, its header
    // read by then); null where that answers null.
    QVProvider* Take(unsigned int index);
    unsigned int Count() const { return mPaths.Count(); }
    // Headers the last Read had to read (the files not listed before).
    unsigned int GetReadCount() const { return mToRead; }

private:
    AKFilePathArray mPaths;
    // Per path, its unlisted sound, null when the path is left to
    // RegisterProvider (listed already, empty, "#" form) or taken.
    std::vector<QVProvider*> mUnlisted;
    unsigned int mToRead = 0;
};

#include "audio/providers/QVProviderHeaderBatch.h"

#include "foundation/system/AKStatus.h"
#include "foundation/system/AKWorkProgressListener.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderMgr.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Header reads wait mostly on the disk: a few workers overlap them, more
// only crowd a loaded machine.
constexpr unsigned int kMostWorkers = 4;
// How often the main thread tells the progress while the workers read: the
// listener keeps the windows live at each tell.
constexpr auto kTellEvery = std::chrono::milliseconds(20);

}  // namespace

QVProviderHeaderBatch::QVProviderHeaderBatch(AKFilePathArray const& paths) : mPaths(paths)
{
    mUnlisted.assign(mPaths.Count(), nullptr);
}

QVProviderHeaderBatch::~QVProviderHeaderBatch()
{
    for (QVProvider* const provider : mUnlisted)
        delete provider;
}

int QVProviderHeaderBatch::Read()
{
    std::vector<QVProvider*> toRead;
    for (unsigned int i = 0; i < mPaths.Count(); ++i) {
        if (mUnlisted[i] == nullptr)
            mUnlisted[i] = QVProviderMgr::sShared.NewUnlistedProvider(mPaths[i]);
        if (mUnlisted[i] != nullptr)
            toRead.push_back(mUnlisted[i]);
    }
    mToRead = static_cast<unsigned int>(toRead.size());
    // Its first step, nothing read yet; cancelled at the work's start, it
    // reads nothing.
    if (!AKWorkProgressTell(0.0))
        return kAKErrorCancelled;
    if (toRead.empty())
        return AKWorkProgressTell(1.0) ? 0 : kAKErrorCancelled;

    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable doneChanged;
    std::size_t done = 0;  // under the lock
    auto work = [&] {
        for (;;) {
            std::size_t const at = next.fetch_add(1);
            if (at >= toRead.size() || stop.load(std::memory_order_relaxed))
                return;
            toRead[at]->ReadHeader();
            std::lock_guard<std::mutex> const held(lock);
            ++done;
            doneChanged.notify_one();
        }
    };
    unsigned int const hardware = std::max(1u, std::thread::hardware_concurrency());
    std::size_t const count = std::min<std::size_t>({kMostWorkers, hardware, toRead.size()});
    std::vector<std::thread> workers;
    workers.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        workers.emplace_back(work);

    bool cancelled = false;
    for (;;) {
        std::size_t read;
        {
            std::unique_lock<std::mutex> held(lock);
            doneChanged.wait_for(held, kTellEvery, [&] { return done == toRead.size(); });
            read = done;
        }
        if (read == toRead.size())
            break;
        if (!AKWorkProgressTell(double(read) / double(toRead.size()))) {
            cancelled = true;
            stop.store(true, std::memory_order_relaxed);
            break;
        }
    }
    for (std::thread& worker : workers)
        worker.join();
    if (cancelled || !AKWorkProgressTell(1.0))
        return kAKErrorCancelled;
    return 0;
}

QVProvider* QVProviderHeaderBatch::Take(unsigned int index)
{
    if (index >= mPaths.Count())
        return nullptr;
    QVProvider* const unlisted = mUnlisted[index];
    mUnlisted[index] = nullptr;
    if (unlisted == nullptr)
        return QVProviderMgr::sShared.RegisterProvider(mPaths[index]);
    // A second path of the same file meets the sound listed by the first.
    return QVProviderMgr::sShared.ListProviderRead(unlisted);
}

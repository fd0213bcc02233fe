#include "foundation/files/AKSettingsWrites.h"

#include "foundation/files/AKFileReplacement.h"
#include "foundation/files/AKSettingsSaves.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"

#include <utility>

AKSettingsWrites AKSettingsWrites::sShared;

namespace {

// Set on the writing thread: its own saves are made, never queued again.
thread_local bool tOnWritingThread = false;

}  // namespace

AKSettingsWrites::~AKSettingsWrites() { Stop(); }

int AKSettingsWrites::Start()
{
    if (mRunning.load())
        return 0;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mEnding = false;
    }
    if (pthread_create(&mThread, nullptr, &AKSettingsWrites::Run, this) != 0)
        return AKLogError(kAKErrorCantStartThread, "Can't start the thread that writes the settings files");
    mRunning.store(true);
    return 0;
}

void AKSettingsWrites::Stop()
{
    if (!mRunning.load())
        return;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mEnding = true;
    }
    mWake.notify_one();
    pthread_join(mThread, nullptr);
    // Taken from here on: written at once by the caller.
    mRunning.store(false);
}

bool AKSettingsWrites::Take(AKFilePath const& path, void const* data, unsigned long long size)
{
    if (tOnWritingThread || !mRunning.load() || !AKSettingsSaves::sShared.IsSettingsFile(path))
        return false;
    std::string content(static_cast<char const*>(data), static_cast<size_t>(size));
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Stopping: the thread may already have left; the caller writes.
        if (mEnding)
            return false;
        bool replaced = false;
        for (Pending& pending : mQueue) {
            if (pending.path == path) {
                pending.content = std::move(content);
                replaced = true;
                break;
            }
        }
        if (!replaced)
            mQueue.push_back({path, std::move(content)});
    }
    mWake.notify_one();
    return true;
}

void AKSettingsWrites::WaitUntilWritten()
{
    std::unique_lock<std::mutex> lock(mLock);
    mIdle.wait(lock, [this] { return mQueue.empty() && !mWriting; });
}

void* AKSettingsWrites::Run(void* self)
{
    tOnWritingThread = true;
    static_cast<AKSettingsWrites*>(self)->WriteQueued();
    return nullptr;
}

void AKSettingsWrites::WriteQueued()
{
    std::unique_lock<std::mutex> lock(mLock);
    for (;;) {
        mWake.wait(lock, [this] { return !mQueue.empty() || mEnding; });
        // What was queued before the end is written before the thread leaves.
        if (mQueue.empty())
            break;
        Pending pending = std::move(mQueue.front());
        mQueue.pop_front();
        mWriting = true;
        lock.unlock();
        // A failure is logged and noted by the safe save.
        AKFileReplaceContent(pending.path, pending.content.data(), pending.content.size());
        lock.lock();
        mWriting = false;
        if (mQueue.empty())
            mIdle.notify_all();
    }
    mIdle.notify_all();
}

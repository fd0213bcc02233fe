// QVProvider: the header of a provider described later, read on any thread
// and turned into its description on the main thread.

#include "audio/providers/QVProvider.h"

#include "audio/soundfiles/QVSoundFileReader.h"

void QVProvider::ReadHeader()
{
    std::lock_guard<std::mutex> const lock(mLoadLock);
    if (IsDescribed() || mHeaderRead.load(std::memory_order_acquire))
        return;
    mHeaderStatus = QVSoundFileReader::ReadSoundInfo(mPath, &mHeaderInfo, &mHeaderReaderName, nullptr);
    mHeaderRead.store(true, std::memory_order_release);
}

int QVProvider::SettleHeader()
{
    // Waits for a read in progress on the loader thread, which holds the lock.
    std::lock_guard<std::mutex> const lock(mLoadLock);
    if (IsDescribed())
        return 0;
    if (!mHeaderRead.load(std::memory_order_acquire))
        mHeaderStatus = QVSoundFileReader::ReadSoundInfo(mPath, &mHeaderInfo, &mHeaderReaderName, nullptr);
    mHeaderRead.store(false, std::memory_order_release);
    int const status = LockedDescribe(mHeaderStatus, mHeaderInfo, mHeaderReaderName);
    mHeaderInfo.Clear();
    mHeaderReaderName.Clear();
    return status;
}

// QVProvider: identity, file info, texts, queries and memory release.

#include "audio/providers/QVProvider.h"

#include "foundation/files/AKFileKinds.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/files/AKMappingGuard.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "audio/format/QVAudioResourcePrefs.h"
#include "audio/services/QVAudioServices.h"
#include "audio/providers/QVProviderFileWatch.h"
#include "audio/providers/QVProviderReaders.h"
#include "audio/providers/QVProviderReleaseQueue.h"
#include "audio/soundfiles/QVSoundFileReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

std::atomic<QVProviderID> QVProvider::sNextID{1};
QVAudioFileInfo const QVProvider::sUndescribedInfo;

QVProviderID QVProvider::PeekNextID() { return sNextID.load(); }

void QVProvider::SetNextIDForTesting(QVProviderID id) { sNextID.store(id); }

QVProvider::QVProvider(AKFilePath const& path, bool describeNow) : mID(sNextID.fetch_add(1)), mColor(kAGColorBlack)
{
    if (describeNow) {
        Reinit(path);
    } else {
        mDescribed.store(false, std::memory_order_release);
        mPath = path;
        mShortName = mPath.ShortFileName();
        LowBuildStatusStrings();
    }
    mColor = QVProviderGetUIDataColor(mID & 7u, nullptr);
}

QVProvider::~QVProvider()
{
    // Deleted only once no reader is left (the manager defers it), so the
    // sound goes at once.
    delete mReader;
    delete mUncheckedSound;
    QVProviderSound* const sound = mSound.exchange(nullptr);
    QVProviderFileWatch::Shared().Unwatch(sound);
    delete sound;
}

unsigned int QVProvider::MissingOrUnusable() const
{
    // Only an entry that is not there is lost: a named pipe or a folder
    // where the sound was, or a loop of links, is there and unreadable.
    char const* kind = nullptr;
    if (AKFileLookRegular(mPath, &kind) == 0 || kind != nullptr)
        return kQVProviderErrorUnusable;
    return errno == ENOENT || errno == ENOTDIR ? kQVProviderErrorNotFound : kQVProviderErrorUnusable;
}

unsigned int QVProvider::NoteFailure()
{
    unsigned int const error = MissingOrUnusable();
    mRefusal.store(0, std::memory_order_release);
    mStillBeingWritten.store(false, std::memory_order_release);
    char const* kind = nullptr;
    if (error == kQVProviderErrorUnusable && AKFileLookRegular(mPath, &kind) != 0 && kind != nullptr) {
        // Not opened: a read of a pipe waits for a writer, one of a device
        // may never end.
        mIrregularKind.store(kind, std::memory_order_release);
        AKLogError(kAKErrorFileCantOpen, "Can't read sound file \"%s\": it is %s, not a regular file", mPath.c_str(),
                   kind);
        return error;
    }
    mIrregularKind.store(nullptr, std::memory_order_release);
    if (error == kQVProviderErrorUnusable && QVSoundFileReader::IsStillBeingWritten(mPath)) {
        mStillBeingWritten.store(true, std::memory_order_release);
        AKLogError(kAKErrorFileCantOpen,
                   "Can't read sound file \"%s\": it is still being written (its header announces no samples yet)",
                   mPath.c_str());
        return error;
    }
    if (error == kQVProviderErrorUnusable) {
        // A file that is there but cannot be read: the system may be
        // refusing it (too many open files, no permission), which a person
        // can mend, rather than its format being unknown.
        char systemPath[kAKSystemPathMaxSize];
        if (AKFileUtils::GetAsSystemPath(systemPath, mPath, false)) {
            errno = 0;
            int const fd = ::open(systemPath, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd == -1)
                mRefusal.store(errno, std::memory_order_release);
            else
                ::close(fd);
        }
    }
    if (GetRefusal() != 0) {
        errno = GetRefusal();
        AKLogErrorWithErrno(kAKErrorFileCantOpen, "Can't read sound file the system refuses to open \"%s\"",
                            mPath.c_str());
    }
    return error;
}

std::string QVProvider::GetErrorReason() const
{
    unsigned int const error = GetError();
    if (error == kQVProviderErrorNone)
        return std::string();
    if (error == kQVProviderErrorNotFound)
        return "not found";
    if (char const* const kind = GetIrregularKind())
        return std::string(kind) + ", not a regular file";
    if (IsStillBeingWritten())
        return "still being written";
    return "not a sound it can read";
}

int QVProvider::Reinit(AKFilePath const& path)
{
    std::lock_guard<std::mutex> const lock(mLoadLock);
    // Unreadable first: neither the loader nor the audio thread may reach
    // the old sound once it is handed to the release queue.
    mState.store(kQVProviderStateDone, std::memory_order_release);
    LockedFreeMemory(false);
    mPath = path;
    mShortName = mPath.ShortFileName();
    mRefusal.store(0, std::memory_order_release);
    mIrregularKind.store(nullptr, std::memory_order_release);
    mStillBeingWritten.store(false, std::memory_order_release);
    mMapBudgetOutcome.store(kQVProviderWithinMapBudget, std::memory_order_release);
    mTextsStale = false;
    mLoadReaderName.Clear();
    mNonFiniteSamples.store(false, std::memory_order_release);
    mHeaderRead.store(false, std::memory_order_release);

    QVAudioFileInfo info;
    AKString readerName;
    int const status = QVSoundFileReader::ReadSoundInfo(mPath, &info, &readerName, nullptr);
    return LockedDescribe(status, info, readerName);
}

int QVProvider::LockedDescribe(int readStatus, QVAudioFileInfo const& info, AKString const& readerName)
{
    if (readStatus != 0) {
        // Done, as Reinit leaves it: a provider described later was idle.
        mState.store(kQVProviderStateDone, std::memory_order_release);
        mFileInfo.Clear();
        mReaderName.Clear();
        mMode.store(kQVProviderModeNone, std::memory_order_release);
        unsigned int error = NoteFailure();
        mError.store(error, std::memory_order_release);
        mDescribed.store(true, std::memory_order_release);
        LowBuildStatusStrings();
        if (GetRefusal() != 0 || GetIrregularKind() != nullptr || IsStillBeingWritten())
            return kAKErrorFileCantOpen;
        if (error == kQVProviderErrorUnusable)
            return AKLogError(kQVErrorProviderSoundFileUnknownFormat,
                              "Can't build provider with unknown format sound file \"%s\"", mPath.c_str());
        return AKLogError(kQVErrorProviderSoundFileNotFound, "Can't build provider with not found sound file \"%s\"",
                          mPath.c_str());
    }
    mFileInfo = info;
    mReaderName = readerName;
    bool mapped = QVAudioResourcePrefs::sShared.providerUseMemoryMapping && QVAudioPCMInfoIsValid(info.pcmInfo) &&
                  info.rawDataOffset >= 0;
    mMode.store(mapped ? kQVProviderModeMapped : kQVProviderModeDecoded, std::memory_order_release);
    mError.store(kQVProviderErrorNone, std::memory_order_release);
    // Published once the info is written (GetDescribedInfo).
    mDescribed.store(true, std::memory_order_release);
    LowBuildStatusStrings();
    mState.store(kQVProviderStateIdle, std::memory_order_release);
    return 0;
}

bool QVProvider::IsMappedSoundDamaged() const
{
    QVProviderSound const* const sound = GetSound();
    return sound != nullptr && sound->mode == kQVProviderModeMapped && AKMappingGuard::IsDamaged(sound->guardSlot);
}

bool QVProvider::IsFileRewritten() const
{
    QVAudioFileInfo info;
    AKString readerName;
    if (QVSoundFileReader::ReadSoundInfo(mPath, &info, &readerName, nullptr) != 0)
        return true;
    if (std::memcmp(&info.format, &mFileInfo.format, sizeof info.format) != 0 ||
        info.channelCount != mFileInfo.channelCount || info.frameCount != mFileInfo.frameCount ||
        info.sampleRate != mFileInfo.sampleRate || info.pcmInfo != mFileInfo.pcmInfo ||
        info.rawDataOffset != mFileInfo.rawDataOffset)
        return true;
    QVProviderReaders::Scope const reading;
    QVProviderSound const* const sound = GetSound();
    return sound != nullptr && !QVProviderSoundHeaderHolds(*sound);
}

bool QVProvider::DropDamagedSound()
{
    std::lock_guard<std::mutex> const lock(mLoadLock);
    if (!IsMappedSoundDamaged())
        return false;
    // Unreadable first, as in Reinit: the sound goes to the release queue,
    // and its zero pages are read until then.
    mState.store(kQVProviderStateDone, std::memory_order_release);
    LockedFreeMemory(false);
    mError.store(NoteFailure(), std::memory_order_release);
    LowBuildStatusStrings();
    // The file holds fewer frames than it did, or other bytes.
    AKLogWarning(kQVWarningProviderSoundDurationLower,
                 "Sound file cut or rewritten on disk while it was in use, it plays as silence \"%s\"", mPath.c_str());
    return true;
}

void QVProvider::PublishSound(QVProviderSound* sound)
{
    // A mapped sound's file is watched before any reader sees the sound:
    // a write made while it plays renews its generation.
    if (sound->mode == kQVProviderModeMapped)
        QVProviderFileWatch::Shared().Watch(sound,
                                            sound->mappedFile != nullptr ? sound->mappedFile->GetDescriptor() : -1,
                                            mPath, QVAudioServices::Get().AreSoundsReadOffMainThread());
    mSound.store(sound, std::memory_order_release);
}

void QVProvider::UnpublishSound()
{
    QVProviderSound* const sound = mSound.exchange(nullptr);
    QVProviderFileWatch::Shared().Unwatch(sound);
    QVProviderReleaseQueue::sShared.Push(sound);
}

QVProviderSound* QVProvider::LoadingSound() const
{
    return mUncheckedSound != nullptr ? mUncheckedSound : mSound.load(std::memory_order_acquire);
}

void QVProvider::LowFreeMemory(bool keep)
{
    std::lock_guard<std::mutex> const lock(mLoadLock);
    LockedFreeMemory(keep);
}

void QVProvider::LockedFreeMemory(bool keep)
{
    if (keep) {
        // A mapping stays valid without its descriptor: a loaded sound holds
        // none, so that tens of thousands of them stay open at once.
        QVProviderSound* const sound = mSound.load(std::memory_order_acquire);
        if (sound != nullptr && sound->mappedFile != nullptr)
            sound->mappedFile->CloseKeepingMappings();
    }
    delete mReader;
    mReader = nullptr;
    mReadBlock.Free();
    mStagingBlock.Free();
    std::vector<unsigned char>().swap(mStagingBytes);
    if (!keep) {
        // Never published: no reader but the loader, which is done with it.
        delete mUncheckedSound;
        mUncheckedSound = nullptr;
        mDecodeInstead = false;
        UnpublishSound();
    }
    mBlockFrames = 0;
    mLoadedFrames.store(0, std::memory_order_relaxed);
    mEmptyReads = 0;
}

void QVProvider::SettleLoad()
{
    std::unique_lock<std::mutex> const lock(mLoadLock, std::try_to_lock);
    if (lock.owns_lock())
        LockedSettleLoad();
}

void QVProvider::LockedSettleLoad()
{
    if (!mLoadReaderName.IsEmpty()) {
        mReaderName = mLoadReaderName;
        mLoadReaderName.Clear();
    }
    if (mTextsStale) {
        mTextsStale = false;
        LowBuildStatusStrings();
    }
}

void QVProvider::LowBuildStatusStrings()
{
    if (!IsDescribed()) {
        mInfoString.Clear();
    } else if (GetRefusal() != 0) {
        mInfoString.Clear();
        mInfoString.Appendf("(%s)", AKGetErrnoWords(GetRefusal()));
    } else if (GetIrregularKind() != nullptr) {
        mInfoString.Clear();
        mInfoString.Appendf("(%s, not a regular file)", GetIrregularKind());
    } else if (IsStillBeingWritten()) {
        mInfoString = QVAudioServices::Get().LocaleGetString("(Still Being Written)");
    } else if (mFileInfo.IsValid())
        mInfoString = mFileInfo.GetShortInfoString();
    else if (!mShortName.IsEmpty())
        mInfoString = QVAudioServices::Get().LocaleGetString("(Unknown Format)");
    else
        mInfoString.Clear();

    mNameAndInfoString = mShortName;
    if (!mInfoString.IsEmpty()) {
        mNameAndInfoString.Append(" / ");
        mNameAndInfoString.Append(mInfoString);
    }
}

QVSampleEnvelope const* QVProvider::GetEnvelope() const
{
    QVProviderSound const* sound = GetSound();
    return sound != nullptr ? sound->envelope : nullptr;
}

unsigned long long QVProvider::LoadingFrameCount() const
{
    switch (GetState()) {
    case kQVProviderStateLoading:
        return mLoadedFrames.load(std::memory_order_relaxed);
    case kQVProviderStateLoaded:
    case kQVProviderStateDone:
        return GetError() != kQVProviderErrorNone ? 0 : mFileInfo.frameCount;
    default:
        return 0;
    }
}

double QVProvider::LoadingProgress() const
{
    switch (GetState()) {
    case kQVProviderStateLoading:
        return mFileInfo.frameCount > 0 ? static_cast<double>(mLoadedFrames.load(std::memory_order_relaxed)) /
                                              static_cast<double>(mFileInfo.frameCount)
                                        : 0.0;
    case kQVProviderStateLoaded:
    case kQVProviderStateDone:
        return GetError() != kQVProviderErrorNone ? 0.0 : 1.0;
    default:
        return 0.0;
    }
}

bool QVProvider::IsSoundDataCompletelyAvailable() const
{
    if (GetError() != kQVProviderErrorNone)
        return false;
    // A mapped sound is whole once published: at the start of its load, or
    // for floats once they are checked.
    if (GetMode() == kQVProviderModeMapped)
        return GetState() > kQVProviderStateIdle && GetSound() != nullptr;
    // A decoded one once done, and still published: a re-pointed or
    // dropped sound is done before its new error is known.
    if (GetMode() == kQVProviderModeDecoded)
        return GetState() == kQVProviderStateDone && GetSound() != nullptr;
    return false;
}

unsigned long long QVProvider::GetUsedMemory() const
{
    QVProviderSound const* sound = GetSound();
    if (sound == nullptr)
        return 0;
    unsigned long long bytes = sound->envelope != nullptr ? sound->envelope->UsedMemory() : 0;
    if (sound->mode == kQVProviderModeDecoded)
        bytes += sound->samples.UsedMemory();
    else if (sound->mode == kQVProviderModeMapped)
        bytes += sound->rawData.ByteCount();
    return bytes;
}

void QVProvider::LogInfo(unsigned int level) const
{
    AKString format;
    if (level > 1) {
        format.Appendf("[%s]  PCM:[%s]  Pos:%d", QVAudioFormatToAKString(mFileInfo.format).c_str(),
                       QVAudioPCMInfoToAKString(mFileInfo.pcmInfo, false).c_str(), mFileInfo.rawDataOffset);
        if (GetMode() == kQVProviderModeMapped)
            format.Append("  (Mapped)");
    }
    AKLog("| ID:       %04u\n", mID);
    AKLog("| Data:     \"%s\" %s\n", mShortName.c_str(), mInfoString.c_str());
    if (level >= 1)
        AKLog("| File:     \"%s\"\n", mPath.c_str());
    if (level > 1)
        AKLog("| Format:   %s\n", format.c_str());
    AKString frame("+");
    for (int i = 0; i < 82; ++i)
        frame.Append("-");
    frame.Append("+\n");
    AKLog("%s", frame.c_str());
}

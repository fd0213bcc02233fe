// QVProvider: the loading steps, decoded or mapped.

#include "foundation/files/AKFileUtils.h"
#include "foundation/files/AKMappingGuard.h"
#include "foundation/system/AKMemory.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "audio/format/QVAudioResourcePrefs.h"
#include "audio/services/QVAudioServices.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderFiniteSamples.h"
#include "audio/providers/QVProviderFrameReader.h"
#include "audio/providers/QVProviderMapBudget.h"
#include "audio/providers/QVProviderPrepareWindow.h"
#include "audio/providers/QVProviderReaderFactory.h"
#include "audio/soundfiles/QVSoundFileReader.h"
#include "audio/signal/QVSig.h"
#include "audio/buffers/QVSampleRawPCMData.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>

namespace {

// A mapping that does not hold every sample its header announces.
constexpr int kMappingTooShort = 1;
// A mapped sound that holds non-finite samples, which the mix would read.
constexpr int kMappingNotFinite = 2;
// A mapping the bus error guard cannot take: a cut of its file would end
// the process.
constexpr int kMappingUnguarded = 3;
// A mapping the budget of mappings has no room for, or that the system
// refused: the sound is decoded instead.
constexpr int kMappingPastBudget = 4;
constexpr int kMappingRefused = 5;
// A decoded sound whose samples need mappings the budget has no room for.
constexpr int kDecodedPastBudget = 6;

// Frames converted and integrated into the envelope at a time within a
// loading block: small enough for the samples to stay in the nearest cache
// between the conversion and the envelope, a whole number of the envelope's
// first-group runs.
constexpr unsigned long long kEnvelopeFeedFrames = 4096;

// Frames the decoder writes at a time within a loading block: the decoded
// run is spread into the sound while it is still in the second-level cache,
// where a whole block of interleaved floats would have left it.
constexpr unsigned long long kDecodeRunFrames = 8 * kEnvelopeFeedFrames;

// Bytes of a mapped sound read at a time for its envelope: each read is a
// system call, which costs far more than its bytes on some machines, and the
// envelope still finds most of a run this size in the nearer caches.
constexpr unsigned long long kMappedReadBytes = 512 * 1024;

bool IsVerbose() { return QVAudioResourcePrefs::sShared.internalVerboseLevel >= 2; }

// The mapped samples from a frame on as floats, when they are 32-bit floats
// in this machine's byte order at a float's alignment; null otherwise.
float const* NativeFloats(QVSampleRawPCMData const& raw, unsigned long long frame)
{
    // The raw kernels read a layout without the big-endian flag as little-endian.
    constexpr bool kHostBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
    QVAudioPCMInfo const info = raw.PCMInfo();
    unsigned char const* const bytes = raw.FramePtrConst(frame);
    if (!QVSig::IsPCMLayoutSupported(info) || !QVAudioPCMInfoIsFloat(info) ||
        QVAudioPCMInfoGetBitsPerSample(info) != 32 || QVAudioPCMInfoIsBigEndian(info) != kHostBigEndian ||
        bytes == nullptr || reinterpret_cast<uintptr_t>(bytes) % alignof(float) != 0)
        return nullptr;
    return reinterpret_cast<float const*>(bytes);
}

// The layout of the raw frames a reader delivers for a sound of
// `channelCount` channels, when it reads raw frames the conversion kernels
// know and whose frames are no wider than the floats a decoded frame takes;
// 0 when the reader's floats are to be read.
QVAudioPCMInfo RawReadLayout(QVSoundFileReader const& reader, unsigned int channelCount)
{
    QVAudioFileInfo const& info = reader.GetFileInfo();
    if (!reader.CanReadRawFrames() || info.channelCount != channelCount || !QVSig::IsPCMLayoutSupported(info.pcmInfo))
        return 0;
    unsigned int const bytes = QVAudioPCMInfoGetBytesPerSample(info.pcmInfo);
    return bytes > 0 && bytes <= sizeof(float) ? info.pcmInfo : 0;
}

// Sets up the pages of the mapping that frames [loaded, loaded + n) lie in
// (see QVProviderPrepareWindow.h).
void PrepareMappedBlock(QVSampleRawPCMData const& raw, unsigned long long loaded, unsigned long long n)
{
    uintptr_t const frameBytes = static_cast<uintptr_t>(raw.BytesPerSample()) * raw.ChannelCount();
    uintptr_t const soundStart = reinterpret_cast<uintptr_t>(raw.FramePtrConst(0));
    uintptr_t const window = std::max<uintptr_t>(kQVProviderPrepareWindowBytes, AKFileMmap::GetLargePageSize());
    uintptr_t start = 0;
    uintptr_t end = 0;
    if (QVProviderPrepareRange(soundStart, soundStart + raw.FrameCount() * frameBytes, soundStart + loaded * frameBytes,
                               soundStart + (loaded + n) * frameBytes, window, &start, &end))
        AKFileMmap::PrepareForRead(reinterpret_cast<void const*>(start), end - start);
}

}  // namespace

int QVProvider::LockedLoadStart()
{
    if (GetState() != kQVProviderStateIdle || !mFileInfo.IsValid())
        return kQVErrorProviderInternalBadState;

    unsigned int const channels = mFileInfo.channelCount;
    unsigned long long const frames = mFileInfo.frameCount;
    // Unsigned 32-bit arithmetic: one block of interleaved floats weighs
    // about the preference in megabytes.
    unsigned int const blockBytes = QVAudioResourcePrefs::sShared.providerReadBlockSizeMB * 1048576u;
    mBlockFrames = blockBytes / (4u * channels);

    unsigned int mode = GetMode();
    int status = 0;
    QVProviderSound* sound = nullptr;
    if (mode != kQVProviderModeMapped && mode != kQVProviderModeDecoded) {
        status = kQVErrorProviderInternalError;
    } else if (frames == 0) {
        // An empty sound loads empty: nothing to map, decode or envelope.
        sound = new (std::nothrow) QVProviderSound(mode, channels, 0, mFileInfo.sampleRate);
        if (sound == nullptr)
            status = kQVErrorProviderCantAllocateMem;
    } else {
        if (mode == kQVProviderModeMapped) {
            sound = new (std::nothrow) QVProviderSound(mode, channels, frames, mFileInfo.sampleRate);
            status = sound != nullptr ? LowLoadStartMapped(sound) : kQVErrorProviderCantAllocateMem;
            if (status == kMappingPastBudget)
                mMapBudgetOutcome.store(kQVProviderDecodedPastMapBudget, std::memory_order_release);
            if (status == kMappingTooShort || status == kMappingUnguarded || status == kMappingPastBudget ||
                status == kMappingRefused) {
                // The file shrank or its header lies, another program could
                // not cut it safely under the mapping, or the system's
                // mappings are (nearly) all taken: decode it.
                delete sound;
                sound = nullptr;
                mStagingBlock.Free();
                mode = kQVProviderModeDecoded;
                mMode.store(mode, std::memory_order_release);
                status = 0;
            }
        }
        if (mode == kQVProviderModeDecoded) {
            sound = new (std::nothrow) QVProviderSound(mode, channels, frames, mFileInfo.sampleRate);
            status = sound != nullptr ? LowLoadStartDecoded(sound) : kQVErrorProviderCantAllocateMem;
        }
        if (status == 0 && QVAudioServices::Get().IsWaveformBuildingOn()) {
            sound->envelope = new (std::nothrow) QVSampleEnvelope();
            if (sound->envelope == nullptr || !sound->envelope->AllocateClean(channels, frames, mFileInfo.sampleRate))
                status = kQVErrorProviderCantAllocateMem;
        }
    }

    if (status != 0) {
        delete sound;
        // The error before the state: another thread that sees the load
        // done sees why, and never takes it for a sound loaded whole.
        bool const pastBudget = status == kDecodedPastBudget;
        if (pastBudget) {
            // The file is fine: the system has no mappings left to give.
            mMapBudgetOutcome.store(kQVProviderRefusedPastMapBudget, std::memory_order_release);
            mError.store(kQVProviderErrorUnusable, std::memory_order_release);
            mRefusal.store(ENOMEM, std::memory_order_release);
            status = AKLogError(kQVErrorProviderCantAllocateMem,
                                "Can't load sound file, the sounds hold the %llu memory mappings the system's "
                                "limit (vm.max_map_count) leaves them \"%s\"",
                                QVProviderMapBudget::Budget(), mPath.c_str());
        } else {
            mError.store(NoteFailure(), std::memory_order_release);
        }
        mState.store(kQVProviderStateDone, std::memory_order_release);
        LockedFreeMemory(false);
        // The views read the texts on the main thread: SettleLoad rebuilds them.
        mTextsStale = true;
        if (status == kQVErrorProviderCantAllocateMem && !pastBudget)
            AKLogError(status, "Can't allocate memory for provider \"%s\"", mPath.c_str());
        return status;
    }

    mLoadedFrames.store(0, std::memory_order_relaxed);
    mEmptyReads = 0;
    QVProviderFrameReader::DescribeSound(sound);
    if (sound->mode == kQVProviderModeMapped && QVProviderCanHoldNonFinite(sound->rawData.PCMInfo()))
        mUncheckedSound = sound;
    else
        PublishSound(sound);
    mState.store(kQVProviderStateLoading, std::memory_order_release);
    if (IsVerbose())
        AKLog("- QVProvider::LowLoadStart() sta:%u total:%llu path:\"%s\"\n", GetState(), frames, mPath.c_str());
    return 0;
}

int QVProvider::LowLoadStartMapped(QVProviderSound* sound)
{
    if (mFileInfo.rawDataOffset < 0)
        return kQVErrorProviderInternalError;
    unsigned long long const stagingFrames = std::min({mBlockFrames, kEnvelopeFeedFrames, sound->frameCount});
    if (!mStagingBlock.AllocateClean(sound->channelCount, stagingFrames, mFileInfo.sampleRate))
        return kQVErrorProviderCantAllocateMem;
    // Whole runs of the envelope's feed, at least one.
    unsigned long long const readFrameBytes =
        static_cast<unsigned long long>(QVAudioPCMInfoGetBytesPerSample(mFileInfo.pcmInfo)) * sound->channelCount;
    unsigned long long const feeds = readFrameBytes > 0 ? kMappedReadBytes / readFrameBytes / kEnvelopeFeedFrames : 0;
    // A short sound's run is the sound: thousands of them load one after
    // the other, and a run sized for a long one would be cleared each time.
    unsigned long long const readFrames =
        std::max(std::min({mBlockFrames, std::max(feeds, 1ull) * kEnvelopeFeedFrames, sound->frameCount}), 1ull);
    mStagingBytes.resize(static_cast<size_t>(readFrames * readFrameBytes));

    // Taken before the mapping, given back with the sound.
    if (!QVProviderMapBudget::Claim(1))
        return kMappingPastBudget;
    sound->budgetMappings = 1;
    sound->mappedFile = new (std::nothrow) AKFile(mPath);
    if (sound->mappedFile == nullptr)
        return kQVErrorProviderCantAllocateMem;
    int status = sound->mappedFile->OpenForRead();
    if (status != 0)
        return status;
    unsigned long long mappedSize = 0;
    auto const* base = static_cast<unsigned char const*>(sound->mappedFile->MemMapAll(&mappedSize));
    if (base == nullptr)
        return kMappingRefused;

    // Never trust the header over the mapping: every announced sample must
    // lie inside the mapped bytes.
    unsigned int const bytesPerSample = QVAudioPCMInfoGetBytesPerSample(mFileInfo.pcmInfo);
    unsigned long long const offset = static_cast<unsigned long long>(mFileInfo.rawDataOffset);
    unsigned long long const frameBytes = static_cast<unsigned long long>(bytesPerSample) * sound->channelCount;
    if (bytesPerSample == 0 || offset > mappedSize || (mappedSize - offset) / frameBytes < sound->frameCount)
        return kMappingTooShort;

    if (!sound->rawData.AttachPCMData(base + offset, mFileInfo.pcmInfo, sound->channelCount, sound->frameCount,
                                      mFileInfo.sampleRate))
        return kQVErrorProviderInternalError;
    // Other programs rewrite sounds while they are open here: a read of the
    // pages the file lost then gives silence rather than a bus error.
    sound->guardSlot = AKMappingGuard::Guard(base, mappedSize);
    if (sound->guardSlot < 0)
        return kMappingUnguarded;
    // Read only while the file keeps this header (a cut header reads zeros).
    QVProviderSoundKeepHeader(sound, base, offset);
    return 0;
}

int QVProvider::LowLoadStartDecoded(QVProviderSound* sound)
{
    unsigned long long const maxBytes =
        static_cast<unsigned long long>(QVAudioResourcePrefs::sShared.providerSoundMaxSizeMB) * 1048576ull;
    if (sound->frameCount * 4ull > maxBytes)
        return AKLogError(kQVErrorProviderSoundFileTooBig, "Can't build provider with biggest sound file \"%s\"",
                          mPath.c_str());
    unsigned int const mappings = QVProviderMapBudget::DecodedMappings(sound->channelCount, sound->frameCount);
    if (!QVProviderMapBudget::Claim(mappings))
        return kDecodedPastBudget;
    sound->budgetMappings = mappings;
    // The decoder's runs: nothing reads a run beyond what the decoder wrote,
    // so it needs no clearing.
    if (!mReadBlock.Allocate(sound->channelCount, std::min(mBlockFrames, kDecodeRunFrames), mFileInfo.sampleRate,
                             false) ||
        !sound->samples.AllocateClean(sound->channelCount, sound->frameCount, mFileInfo.sampleRate))
        return kQVErrorProviderCantAllocateMem;
    // The loader, not the audio thread reading frames not yet loaded, takes
    // the page faults of a sound's fresh memory, in large pages where it can.
    for (unsigned int c = 0; c < sound->channelCount; ++c)
        AKMemory::PrepareLargeBlock(sound->samples.SamplePtr(c, 0), sound->frameCount * sizeof(float));
    mReader = QVProviderReaderFactory::NewReader(mPath);
    // A file whose channels changed since its info was read would be read
    // into runs and samples shaped for the old count.
    if (mReader == nullptr || mReader->GetFileInfo().channelCount != sound->channelCount)
        return kQVErrorProviderInternalError;
    // The views read the reader's name: SettleLoad takes it on the main thread.
    mLoadReaderName = mReader->GetName();
    return 0;
}

int QVProvider::LockedLoadNext()
{
    if (GetState() != kQVProviderStateLoading)
        return kQVErrorProviderInternalBadState;
    QVProviderSound* const sound = LoadingSound();
    unsigned long long loaded = mLoadedFrames.load(std::memory_order_relaxed);
    if (sound == nullptr || loaded >= sound->frameCount) {
        mState.store(kQVProviderStateLoaded, std::memory_order_release);
        if (IsVerbose())
            AKLog("- QVProvider::LowLoadNext()  sta:%u fra:%llu\n", kQVProviderStateLoaded, loaded);
        return 0;
    }

    unsigned long long delivered = 0;
    int status = 0;
    if (sound->mode == kQVProviderModeMapped) {
        status = LowLoadNextMapped(sound, &delivered);
    } else if (sound->mode == kQVProviderModeDecoded) {
        status = LowLoadNextDecoded(sound, &delivered);
    } else {
        status = kQVErrorProviderInternalError;
    }
    if (status == kMappingNotFinite) {
        // Ended here; the end step starts it again, decoded.
        NoteNonFiniteSamples();
        mDecodeInstead = true;
        mState.store(kQVProviderStateLoaded, std::memory_order_release);
        if (IsVerbose())
            AKLog("- QVProvider::LowLoadNext()  sta:%u fra:%llu\n", kQVProviderStateLoaded, loaded);
        return 0;
    }
    if (status != 0) {
        mError.store(kQVProviderErrorUnusable, std::memory_order_release);
        mState.store(kQVProviderStateLoaded, std::memory_order_release);
        return status;
    }

    if (delivered > 0) {
        loaded += delivered;
        // Published after the frames: readers of a loading sound take them.
        mLoadedFrames.store(loaded, std::memory_order_release);
        mEmptyReads = 0;
    } else if (++mEmptyReads >= kQVProviderMaxEmptyReads) {
        AKLogWarning(kQVWarningProviderSoundDurationLower,
                     "Real duration is lower (-%d frames) than the expected in sound file \"%s\"",
                     static_cast<int>(sound->frameCount - loaded), mPath.c_str());
        // The frames never read stay silent: the samples were allocated clean.
        loaded = sound->frameCount;
        mLoadedFrames.store(loaded, std::memory_order_release);
        mState.store(kQVProviderStateLoaded, std::memory_order_release);
    }
    if (IsVerbose())
        AKLog("- QVProvider::LowLoadNext()  sta:%u fra:%llu\n", GetState(), loaded);
    return 0;
}

// The envelope of a run of raw frames read from the file at `frame`: floats
// as this machine stores them go as they are; other layouts are converted
// through the staging block a few thousand frames at a time, each part
// integrated while it is still in the cache.
bool QVProvider::IntegrateRun(QVSampleEnvelope& envelope, QVSampleRawPCMData const& run, unsigned long long frame)
{
    if (float const* const floats = NativeFloats(run, 0))
        return envelope.IntegrateInterleavedSamples(floats, run.ChannelCount(), frame, run.FrameCount());
    for (unsigned long long done = 0; done < run.FrameCount();) {
        unsigned long long const m = std::min(mStagingBlock.FrameCount(), run.FrameCount() - done);
        QVSampleRange const staging = QVSampleRangeMake(-1, 0, m);
        if (!mStagingBlock.CopyCastDeinterleavePCMData(run, staging, QVSampleRangeMake(-1, done, m)) ||
            !envelope.IntegrateSamples(mStagingBlock, QVSampleRangeMake(-1, frame + done, m), staging))
            return false;
        done += m;
    }
    return true;
}

int QVProvider::LowLoadNextMapped(QVProviderSound* sound, unsigned long long* delivered)
{
    unsigned long long const loaded = mLoadedFrames.load(std::memory_order_relaxed);
    unsigned long long const n = std::min(mBlockFrames, sound->frameCount - loaded);
    QVSampleRawPCMData const& raw = sound->rawData;
    // The mapping's pages are set up here, for the audio thread to play
    // without a page fault, with or without an envelope. The envelope reads
    // the same bytes through the system's copy: first touches of a fresh
    // mapping cost far more than that copy on some machines.
    if (n > 0)
        PrepareMappedBlock(raw, loaded, n);
    // Floats not yet checked are read like the envelope's feed, through the
    // system's copy, with or without an envelope.
    bool const check = sound == mUncheckedSound;
    if ((sound->envelope == nullptr && !check) || n == 0) {
        *delivered = n;
        return 0;
    }
    if (mStagingBlock.FrameCount() == 0 || mStagingBytes.empty())
        return kQVErrorProviderInternalError;
    unsigned long long const frameBytes = static_cast<unsigned long long>(raw.BytesPerSample()) * raw.ChannelCount();
    unsigned long long const readFrames = mStagingBytes.size() / frameBytes;
    if (sound->mappedFile->SetPos(static_cast<unsigned long long>(mFileInfo.rawDataOffset) + loaded * frameBytes) != 0)
        return kQVErrorProviderInternalError;
    for (unsigned long long done = 0; done < n;) {
        unsigned long long const m = std::min(readFrames, n - done);
        QVSampleRawPCMData run;
        if (sound->mappedFile->Read(mStagingBytes.data(), m * frameBytes) != 0)
            return kQVErrorProviderInternalError;
        if (check && QVProviderHasNonFinite(mStagingBytes.data(), m * raw.ChannelCount(), raw.PCMInfo()))
            return kMappingNotFinite;
        if (sound->envelope != nullptr &&
            (!run.AttachPCMData(mStagingBytes.data(), raw.PCMInfo(), raw.ChannelCount(), m, raw.SampleRate()) ||
             !IntegrateRun(*sound->envelope, run, loaded + done)))
            return kQVErrorProviderInternalError;
        done += m;
    }
    *delivered = n;
    return 0;
}

int QVProvider::LowLoadNextDecoded(QVProviderSound* sound, unsigned long long* delivered)
{
    unsigned long long const loaded = mLoadedFrames.load(std::memory_order_relaxed);
    unsigned long long const left = sound->frameCount - loaded;
    // Raw PCM files are read as the bytes they hold and converted here, a
    // cache-sized run at a time, where a decoder would convert them to
    // interleaved floats first and the run be read again.
    QVAudioPCMInfo const rawInfo = RawReadLayout(*mReader, sound->channelCount);
    unsigned long long const runFrames =
        rawInfo != 0 ? mReadBlock.FrameCount() * sizeof(float) / QVAudioPCMInfoGetBytesPerSample(rawInfo)
                     : mReadBlock.FrameCount();
    auto* const runBytes = reinterpret_cast<unsigned char*>(mReadBlock.FramePtr(0));
    QVSampleRawPCMData rawRun;
    // A whole block is asked of the decoder even near the end: a file longer
    // than its header shows itself by delivering more than is left.
    unsigned long long read = 0;
    while (read < mBlockFrames) {
        unsigned long long n = std::min(runFrames, mBlockFrames - read);
        int const status = rawInfo != 0 ? mReader->ReadNextRawFrames(runBytes, &n)
                                        : mReader->ReadNextFrames(mReadBlock.FramePtr(0), &n);
        if (status != 0)
            return status;
        if (n == 0)
            break;
        // Floats are made finite before anything reads them.
        QVAudioPCMInfo const runLayout = rawInfo != 0 ? rawInfo : QVProviderNativeFloatLayout();
        if (QVProviderCanHoldNonFinite(runLayout) &&
            QVProviderZeroNonFinite(runBytes, n * sound->channelCount, runLayout) > 0)
            NoteNonFiniteSamples();
        if (rawInfo != 0 && !rawRun.AttachPCMData(runBytes, rawInfo, sound->channelCount, n, mFileInfo.sampleRate))
            return kQVErrorProviderInternalError;
        // Floats as this machine stores them feed the envelope from the whole
        // run at once, every channel in one pass.
        float const* const runFloats = rawInfo != 0 ? NativeFloats(rawRun, 0) : nullptr;
        unsigned long long const kept = read < left ? std::min(n, left - read) : 0;
        if (sound->envelope != nullptr && runFloats != nullptr && kept > 0 &&
            !sound->envelope->IntegrateInterleavedSamples(runFloats, sound->channelCount, loaded + read, kept))
            return kQVErrorProviderInternalError;
        // Spread into the sound a few thousand frames at a time, each run
        // integrated into the envelope while it is still in the cache.
        for (unsigned long long done = 0; done < kept;) {
            unsigned long long const m = std::min(kEnvelopeFeedFrames, kept - done);
            QVSampleRange const range = QVSampleRangeMake(-1, loaded + read + done, m);
            QVSampleRange const source = QVSampleRangeMake(-1, done, m);
            bool const spread = rawInfo != 0 ? sound->samples.CopyCastDeinterleavePCMData(rawRun, range, source)
                                             : sound->samples.CopyCastDeinterleave(mReadBlock, range, source);
            if (!spread)
                return kQVErrorProviderInternalError;
            if (sound->envelope != nullptr && runFloats == nullptr &&
                !sound->envelope->IntegrateSamples(sound->samples, range))
                return kQVErrorProviderInternalError;
            done += m;
        }
        read += n;
    }
    if (read > left) {
        AKLogWarning(kQVWarningProviderSoundDurationGreater,
                     "Real duration is greater (+%d frames) than the expected in sound file \"%s\"",
                     static_cast<int>(read - left), mPath.c_str());
        read = left;
    }
    *delivered = read;
    return 0;
}

void QVProvider::LockedLoadEnd()
{
    if (GetState() != kQVProviderStateLoaded)
        return;
    if (mDecodeInstead) {
        // Its non-finite samples are made silent where they are decoded;
        // the next load step starts it so.
        LockedFreeMemory(false);
        mMode.store(kQVProviderModeDecoded, std::memory_order_release);
        mState.store(kQVProviderStateIdle, std::memory_order_release);
        if (IsVerbose())
            AKLog("- QVProvider::LowLoadEnd()   sta:%u decoded instead\n", GetState());
        return;
    }
    bool const keep = GetError() == kQVProviderErrorNone;
    if (keep && mUncheckedSound != nullptr) {
        // Every sample was found finite: the mix may read the mapping now.
        PublishSound(mUncheckedSound);
        mUncheckedSound = nullptr;
    }
    mState.store(kQVProviderStateDone, std::memory_order_release);
    LockedFreeMemory(keep);
    if (IsVerbose())
        AKLog("- QVProvider::LowLoadEnd()   sta:%u err:%d\n", GetState(), static_cast<int>(GetError()));
}

int QVProvider::LowLoadStart()
{
    std::unique_lock<std::mutex> const lock(mLoadLock, std::try_to_lock);
    if (!lock.owns_lock())
        return kQVErrorProviderInternalBadState;
    return LockedLoadStart();
}

int QVProvider::LowLoadNext()
{
    // Held by a synchronous load, which runs every step itself.
    std::unique_lock<std::mutex> const lock(mLoadLock, std::try_to_lock);
    if (!lock.owns_lock())
        return kQVErrorProviderInternalBadState;
    return LockedLoadNext();
}

void QVProvider::LowLoadEnd()
{
    std::unique_lock<std::mutex> const lock(mLoadLock, std::try_to_lock);
    if (lock.owns_lock())
        LockedLoadEnd();
}

int QVProvider::LoadSoundSync()
{
    // Its caller waits for the description too (see the threads above).
    if (!IsDescribed())
        SettleHeader();
    // Held to the end: the loader thread skips this provider meanwhile, and
    // a step it is taking ends before this goes on.
    std::lock_guard<std::mutex> const lock(mLoadLock);
    int status = 0;
    // Twice at most: a mapped sound found to hold non-finite samples comes
    // back idle, to be decoded.
    while (status == 0 && GetState() != kQVProviderStateDone) {
        if (GetState() == kQVProviderStateIdle)
            status = LockedLoadStart();
        while (status == 0 && GetState() == kQVProviderStateLoading)
            status = LockedLoadNext();
        LockedLoadEnd();
    }
    LockedSettleLoad();
    return status;
}

void QVProvider::NoteNonFiniteSamples()
{
    if (mNonFiniteSamples.exchange(true, std::memory_order_acq_rel))
        return;
    AKLogWarning(kQVWarningProviderNonFiniteSamples, "Non-finite samples read as silence in sound file \"%s\"",
                 mPath.c_str());
}

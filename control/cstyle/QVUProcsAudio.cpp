// Audio of a document pulled by the host through the C-style interface:
// preparation, block pulls, offline render and the bounce manager's state.

#include "foundation/files/AKFilePath.h"
#include "foundation/files/AKFileReplacement.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKSys.h"
#include "foundation/text/AKTextForms.h"
#include "audio/format/QVAudioFormat.h"
#include "audio/format/QVAudioInfo.h"
#include "audio/format/QVAudioPCMInfo.h"
#include "audio/providers/QVProviderFileWatch.h"
#include "engine/bounce/QVBounceMgr.h"
#include "engine/bounce/QVBounceParam.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentAudioSource.h"
#include "engine/documents/QVDocumentHold.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "engine/objects/QVObjectPoolable.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/handler/QVTreeHandler.h"
#include "tree/selection/AKTreeSel.h"
#include "tree/selection/AKTreeActionParam.h"
#include "audio/soundfiles/QVSoundFileWriter.h"
#include "control/cstyle/internal/QVUProcCall.h"
#include "control/cstyle/QVUniversalProcs.h"
#include "audio/buffers/QXSampleBuffer.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kCmdSequenceBounce = 8266;

// A host may pull a real-time document's blocks on a thread of its own
// while its main thread prepares, releases and closes documents. The pull
// holds the document (QVDocumentHold) for its whole length, so a close
// waits for it, and reads the prepared format and the block through the
// source's pull, under the source's gate: preparing and releasing wait for
// the one pull in progress, and a pull that finds the gate taken gives
// silence without waiting.

int Prepare(QVDocument* document, unsigned int channels, unsigned long long frames, double rate)
{
    QVDocumentAudioSource* const source = document->GetAudioSource();
    if (source == nullptr)
        return 0;
    QVAudioInfo info;
    info.Setup(channels, frames, rate);
    source->PrepareAudioResources(info);
    return 0;
}

void Release(QVDocument* document)
{
    if (document->GetAudioSource() != nullptr)
        document->GetAudioSource()->ReleaseAudioResources();
}

// Silence for a document without a block: the frames and levels asked.
template <class T>
void CopySilence(T** buffers, T* levels, unsigned int channelCount, int frameCount)
{
    unsigned long long const frames = frameCount > 0 ? static_cast<unsigned long long>(frameCount) : 0;
    for (unsigned int j = 0; j < channelCount; ++j) {
        for (unsigned long long f = 0; buffers[j] != nullptr && f < frames; ++f)
            buffers[j][f] = T(0);
        if (levels != nullptr)
            levels[j] = T(0);
    }
}

// The copy out of one block into the host's buffers, with the channels and
// frames asked clamped to the format the block was prepared with.
template <class T>
class HostCopy final : public QVDocumentAudioSource::BlockReader
{
public:
    HostCopy(T** buffers, T* levels, unsigned int channelCount, int frameCount)
        : mBuffers(buffers), mLevels(levels), mChannelCount(channelCount), mFrameCount(frameCount)
    {}

    void ReadBlock(QXSampleBuffer<double>& block, QVAudioInfo const& format) override
    {
        unsigned int const channels =
            mChannelCount > 0 && mChannelCount < format.channelCount ? mChannelCount : format.channelCount;
        unsigned long long const frames =
            mFrameCount > 0 && static_cast<unsigned long long>(mFrameCount) < format.frameCount
                ? static_cast<unsigned long long>(mFrameCount)
                : format.frameCount;
        for (unsigned int j = 0; j < channels; ++j) {
            bool const hasChannel = j < block.ChannelCount();
            double const* const samples = hasChannel ? block.SamplePtrConst(j, 0) : nullptr;
            unsigned long long const available = hasChannel ? std::min(frames, block.FrameCount()) : 0;
            T* const out = mBuffers[j];
            double peak = 0.0;
            for (unsigned long long f = 0; f < frames; ++f) {
                double const sample = f < available ? samples[f] : 0.0;
                peak = std::max(peak, std::fabs(sample));
                if (out != nullptr && static_cast<void const*>(out) != static_cast<void const*>(samples))
                    out[f] = static_cast<T>(sample);
            }
            if (mLevels != nullptr)
                mLevels[j] = static_cast<T>(peak);
        }
    }

private:
    T** const mBuffers;
    T* const mLevels;
    unsigned int const mChannelCount;
    int const mFrameCount;
};

template <class T>
int CopyNextBuffer(int documentID, T** buffers, T* levels, unsigned int channelCount, int frameCount)
{
    bool const mainThread = AKSys::IsMainThread();
    if (mainThread) {
        QVUProcEnter();
        QVDocument* checked = nullptr;
        int status = QVUProcCheckDocument(documentID, &checked);
        if (status == 0)
            status = QVUProcCheckPointer(buffers);
        if (status != 0)
            return status;
    } else if (buffers == nullptr) {
        // Off the main thread nothing is logged: the log sink is the main
        // thread's.
        return kQVErrorUProcParamPointerNull;
    }
    // The document stays until the block is copied: its close waits for the
    // hold, which never waits itself.
    QVDocumentHold const hold(documentID > 0 ? static_cast<QVDocumentID>(documentID) : kQVNullDocumentID);
    QVDocument* const document = hold.Get();
    if (document == nullptr && !mainThread)
        return kQVErrorUProcDocumentUnknown;
    QVDocumentAudioSource* const source = document != nullptr ? document->GetAudioSource() : nullptr;
    // Off the main thread only a real-time document may be pulled: its
    // source reads a live copy of the objects that main-thread edits never
    // touch while a block runs. Any other document's objects change under
    // the block, so that pull is refused.
    if (source != nullptr && !mainThread && !document->IsRealTimeAudio())
        return kQVErrorUProcObjectWrongType;
    // A document pulled on the main thread has no other thread to take the
    // reports of sound files written in place: they are taken before its
    // block, so that nothing the block keeps of old samples outlives them.
    if (source != nullptr && mainThread && !document->IsRealTimeAudio())
        QVProviderFileWatch::Shared().TakeReports();
    HostCopy<T> copy(buffers, levels, channelCount, frameCount);
    // Not prepared, or being prepared or released: silence.
    if (source == nullptr || !source->PullAudioBlock(0, copy))
        CopySilence(buffers, levels, channelCount, frameCount);
    return 0;
}

// The render settings, checked in order; the first fault is reported.
int CheckBounceSettings(int channels, int bits, int blockFrames, double duration, double rate)
{
    char const* const kPrefix = "Can't bounce: ";
    if (QVUProcRealTime())
        return AKLogError(kQVErrorUProcCantBounce, "%sBounce can be only used in NOT real-time document", kPrefix);
    if (channels < 1)
        return AKLogError(kQVErrorUProcCantBounce, "%sNo channel (1 at least)", kPrefix);
    if (channels > 16)
        return AKLogError(kQVErrorUProcCantBounce, "%sToo many channels (%d at maximum)", kPrefix, 16);
    if (!(duration >= 0.01))
        return AKLogError(kQVErrorUProcCantBounce, "%sDuration is too small (%.3lf second at least)", kPrefix, 0.01);
    if (duration > 7200.0)
        return AKLogError(kQVErrorUProcCantBounce, "%sDuration is too big (%.0lf seconds at maximum)", kPrefix, 7200.0);
    if (!(rate >= 8000.0))
        return AKLogError(kQVErrorUProcCantBounce, "%sSample-Rate is too small (%.0lf at least)", kPrefix, 8000.0);
    if (rate > 192000.0)
        return AKLogError(kQVErrorUProcCantBounce, "%sSample-Rate is too big (%.0lf at maximum)", kPrefix, 192000.0);
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != -32 && bits != -64)
        return AKLogError(kQVErrorUProcCantBounce, "%sBit-Depth is wrong (8,16,24,32 for int or -32,-64 for float)",
                          kPrefix);
    if (blockFrames > 0 && blockFrames < 16)
        return AKLogError(kQVErrorUProcCantBounce, "%sFrame-Count is too small (%d at least)", kPrefix, 16);
    if (blockFrames > 16384)
        return AKLogError(kQVErrorUProcCantBounce, "%sFrame-Count is too big (%d at maximum)", kPrefix, 16384);
    return 0;
}

bool IsSilent(QXSampleBuffer<double> const& block, unsigned long long frames)
{
    for (unsigned int c = 0; c < block.ChannelCount(); ++c) {
        if (block.IsChannelKnownZero(c))
            continue;
        double const* const samples = block.SamplePtrConst(c, 0);
        for (unsigned long long f = 0; f < frames; ++f) {
            if (samples[f] != 0.0)
                return false;
        }
    }
    return true;
}

// One block of the offline render, interleaved for the file: the frames
// still missing at most, and whether they are all silent.
class RenderCopy final : public QVDocumentAudioSource::BlockReader
{
public:
    RenderCopy(std::vector<double>& interleaved, unsigned int channels) : mInterleaved(interleaved), mChannels(channels)
    {}
    void Start(unsigned long long wanted)
    {
        mWanted = wanted;
        mCount = 0;
        mSilent = true;
    }
    void ReadBlock(QXSampleBuffer<double>& block, QVAudioInfo const&) override
    {
        mCount = std::min(mWanted, block.FrameCount());
        for (unsigned int c = 0; c < mChannels; ++c) {
            bool const has = c < block.ChannelCount();
            double const* const samples = has ? block.SamplePtrConst(c, 0) : nullptr;
            for (unsigned long long f = 0; f < mCount; ++f)
                mInterleaved[f * mChannels + c] = has ? samples[f] : 0.0;
        }
        mSilent = IsSilent(block, mCount);
    }
    unsigned long long Count() const { return mCount; }
    bool Silent() const { return mSilent; }

private:
    std::vector<double>& mInterleaved;
    unsigned int const mChannels;
    unsigned long long mWanted = 0;
    unsigned long long mCount = 0;
    bool mSilent = true;
};

}  // namespace

extern "C" {

int _QX_audioPrepareResources(int document, unsigned int channels, unsigned int blockFrames, double sampleRate)
{
    QVUProcCall const call;
    QVDocument* found = nullptr;
    int const status = QVUProcCheckDocument(document, &found);
    if (status != 0)
        return status;
    // A stream without channels, frames or rate has no blocks to give.
    if (!(sampleRate > 0.0) || std::isinf(sampleRate))
        return AKLogError(kQVErrorUProcParamFloatWrong, "Detect parameter double %lf wrong", sampleRate);
    if (channels == 0 || blockFrames == 0)
        return AKLogError(kQVErrorUProcParamIntegerWrong, "Detect parameter integer %u wrong",
                          channels == 0 ? channels : blockFrames);
    return Prepare(found, channels, blockFrames, sampleRate);
}

int _QX_audioReleaseResources(int document)
{
    QVUProcCall const call;
    QVDocument* found = nullptr;
    int const status = QVUProcCheckDocument(document, &found);
    if (status != 0)
        return status;
    Release(found);
    return 0;
}

int _QX_audioCopyNextBuffer32(int document, float** buffers, float* levels, unsigned int channels, int frames)
{
    return CopyNextBuffer(document, buffers, levels, channels, frames);
}

int _QX_audioCopyNextBuffer64(int document, double** buffers, double* levels, unsigned int channels, int frames)
{
    return CopyNextBuffer(document, buffers, levels, channels, frames);
}

int _QX_audioBounce(int document, char const* path, int channels, int bits, unsigned int overwrite, int blockFrames,
                    double duration, double sampleRate, QXBounceProgressProc progress, intptr_t user)
{
    QVUProcCall const call;
    QVDocument* found = nullptr;
    int status = QVUProcCheckDocument(document, &found);
    if (status == 0)
        status = QVUProcCheckString(path, kQVUProcStringRequired | kQVUProcStringLimited, kQVUProcPathMax);
    if (status == 0)
        status = QVUProcCheckBoolean(overwrite);
    if (status == 0)
        status = CheckBounceSettings(channels, bits, blockFrames, duration, sampleRate);
    if (status != 0)
        return status;

    AKFilePath file(QVUProcText(path));
    if (!file.HasExtension())
        file.AddExtension("wav");
    AKString extension = file.Extension();
    extension.ToLowerCase();
    QVAudioFormat const format = QVAudioFormatFromAKString(extension);
    if (overwrite == 0 && AKFileUtils::FileExists(file))
        return AKLogError(kQVErrorUProcCantBounce, "Can't bounce: Can't overwrite an existing sound file");
    QVAudioPCMInfo const pcm =
        bits > 0 ? static_cast<QVAudioPCMInfo>(bits) : static_cast<QVAudioPCMInfo>(-bits) | kQVAudioPCMInfoFloat;
    // The render goes to a hidden file beside the target, renamed over it
    // once whole: a render that fails leaves the previous file as it was and
    // nothing of its own.
    AKFileReplacement replacement;
    status = replacement.Begin(file);
    if (status != 0)
        return status;
    QVSoundFileWriter* const writer = QVSoundFileWriter::New(replacement.GetHiddenPath(), format,
                                                             static_cast<unsigned int>(channels), sampleRate, pcm, 0.0);
    if (writer == nullptr)
        return -1;
    status = writer->Open();
    if (status != 0) {
        delete writer;
        return status;
    }
    char durationText[64];
    AKLog("# Document:\"%s\" Bounce %s to \"%s\" (%uCh %.0lfHz %sBits).\n", found->GetDocumentName().c_str(),
          strSetasDuration(durationText, duration, -1), file.FileName().c_str(), static_cast<unsigned int>(channels),
          sampleRate, QVAudioPCMInfoToAKString(pcm, false).c_str());

    unsigned long long const block = blockFrames > 0 ? static_cast<unsigned long long>(blockFrames) : 512;
    status = Prepare(found, static_cast<unsigned int>(channels), block, sampleRate);
    if (status != 0) {
        delete writer;
        return status;
    }
    QVDocumentAudioSource* const source = found->GetAudioSource();
    if (source != nullptr)
        source->ForceUpdatePoolsRTState();
    unsigned long long const total = static_cast<unsigned long long>(std::floor(duration * sampleRate + 0.5));
    std::vector<double> interleaved(block * static_cast<unsigned long long>(channels));
    RenderCopy copy(interleaved, static_cast<unsigned int>(channels));
    unsigned long long done = 0;
    while (done < total && status == 0) {
        if (progress != nullptr)
            progress(user, static_cast<uint32_t>(done), static_cast<uint32_t>(total));
        QVProviderFileWatch::Shared().TakeReports();
        copy.Start(std::min(block, total - done));
        if (source == nullptr || !source->PullAudioBlock(block, copy)) {
            status = -1;
            break;
        }
        unsigned long long const count = copy.Count();
        status = writer->WriteNextFrames(interleaved.data(), count);
        done += count;
        // Nothing of the document sounds any more: the file ends here.
        if (count == 0 || copy.Silent())
            break;
    }
    delete writer;
    Release(found);
    if (status == 0)
        status = replacement.Commit();
    if (status == 0)
        AKLog("# Ok\n\n");
    return status;
}

int _QX_commandBounceOnTracks(int document, int object, char const* path, QXBounceParam const* param)
{
    QVUProcCall const call;
    QVDocument* found = nullptr;
    QVObjectPoolable* target = nullptr;
    int status = QVUProcCheckDocumentObjectT(document, object, &found, &target);
    if (status == 0)
        status = QVUProcCheckString(path, kQVUProcStringRequired | kQVUProcStringLimited, kQVUProcPathMax);
    if (status != 0)
        return status;

    // A null record is all zeros: whole length, 44100 Hz, 2 channels, 16 bits.
    QXBounceParam const record = param != nullptr ? *param : QXBounceParam{0.0, 0.0, 0, 0};
    AKFilePath const file(QVUProcText(path));
    AKString extension = file.Extension();
    extension.ToLowerCase();
    QVBounceParam bounce;
    bounce.soundFormat = QVAudioFormatFromAKString(extension);
    bounce.pcmInfo = record.bits > 0 ? static_cast<QVAudioPCMInfo>(record.bits & 0xFF) : 16;
    bounce.channelCount = record.channels > 0 ? static_cast<unsigned int>(record.channels) : 2;
    bounce.sampleRate = record.sampleRate > 0.0 ? record.sampleRate : 44100.0;
    bounce.duration = record.duration > 0.0 ? record.duration : 0.0;
    AKString message;
    if (!bounce.CanApply(&message))
        return AKLogError(kQVErrorBouncerInvalidParameter, "Can't bounce: %s", message.c_str());
    if (QVBounceMgr::sShared.IsWorkerRunning())
        return AKLogError(kQVErrorBouncerBadState, "Can't execute several bounces simultaneously");

    QVGandlerParam command(found);
    command.GetTreeActionParam().WithTreeObject(target);
    // The bounce command renders a time selection: the duration asked for,
    // else the whole length of the object's sequence.
    QVObjectSequence* const sequence = QVObject_ResolveSequenceAndTracks(target, nullptr, false);
    AKTreeSel timed = command.GetTreeActionParam().GetTreeSel();
    timed.SetTimeSel(bounce.duration > 0.0 || sequence == nullptr ? AKTimeIntv{0.0, bounce.duration}
                                                                  : sequence->GetFLFullIntv());
    command.GetTreeActionParam().WithTreeSel(timed);
    command.WithOptionAsAKFilePath("ExportPath", file);
    command.WithOptionAsBool("Overwrite", true);
    command.WithOptionAsAKString("Bounce.SoundFormat", QVAudioFormatToAKString(bounce.soundFormat));
    command.WithOptionAsAKString("Bounce.SoundFormatInfo", QVAudioPCMInfoToAKString(bounce.pcmInfo, false));
    command.WithOptionAsUInt("Bounce.ChannelCount", bounce.channelCount);
    command.WithOptionAsFloat64("Bounce.SampleRate", bounce.sampleRate);
    command.WithOptionAsFloat64("Bounce.Duration", bounce.duration);
    return QVGandler::sShared.DoCommand(kCmdSequenceBounce, command, QVGandlerDoor::kSelectionNoDialogs);
}

int _QX_getCurrentBounceState(int* running, double* progress)
{
    QVUProcCall const call;
    QVUProcPut(running, QVBounceMgr::sShared.IsWorkerRunning() ? 1 : 0);
    QVUProcPut(progress, QVBounceMgr::sShared.GetCurrentProcessingBouncerProgress());
    return 0;
}

int _QX_stopCurrentBounce(void)
{
    QVUProcCall const call;
    QVBounceMgr::sShared.AbortAllUncompletedBouncers();
    return 0;
}

}  // extern "C"

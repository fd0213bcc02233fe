/*
 * Holds what the sound-file writers share: the description of the file, the count of written
 * frames, and the buffer writes. A buffer write checks its range, brings the samples into
 * interleaved order if they are planar, and ends in the raw WriteNextFrames of the implementation.
 * That raw write reports its success through AddWrittenFrames, so the buffer writes never count
 * frames themselves.
 */
#include "audio/soundfiles/QVSoundFileWriter.h"

#include "foundation/system/AKLog.h"
#include "audio/buffers/QXSampleBuffer.h"
#include "audio/buffers/QXSampleInterleaved.h"

QVSoundFileWriter::QVSoundFileWriter(AKString const& name, AKFilePath const& path, QVAudioFileInfo const& info)
    : mName(name), mPath(path), mFileInfo(info)
{
    // The description may come from an existing file and carry its length; the count must start at
    // 0 because AddWrittenFrames adds to it.
    mFileInfo.SetFrameCount(0);
}

QVSoundFileWriter::~QVSoundFileWriter() = default;

bool QVSoundFileWriter::SetMoreOption(unsigned int, int) { return false; }

int QVSoundFileWriter::GetMoreOption(unsigned int) const { return 0; }

void QVSoundFileWriter::AddWrittenFrames(unsigned long long count)
{
    mFileInfo.SetFrameCount(mFileInfo.frameCount + count);
}

int QVSoundFileWriter::CheckWriteRange(QVSampleRange* range, unsigned int channelCount,
                                       unsigned long long frameCount) const
{
    // A refused range is a failed write, never an empty success: the caller
    // would otherwise count frames that never reached the file.
    if (!QVSampleRangeCheckCounts("WriteNextFrames", "Src", range, channelCount, frameCount) ||
        range->channel != kQVSampleRangeAllChannels || channelCount != mFileInfo.channelCount)
        return AKLogError(kQVErrorSoundFileCantWrite, "Can't write to sound-file \"%s\"", mPath.c_str());
    return 0;
}

template <typename T>
int QVSoundFileWriter::WriteNextFrames(QXSampleInterleaved<T> const& source, QVSampleRange const& range)
{
    // The check takes the range by pointer and may adjust it, so it works on a copy; only the
    // checked values are used from here on.
    QVSampleRange checked = range;
    int const status = CheckWriteRange(&checked, source.ChannelCount(), source.FrameCount());
    if (status != 0)
        return status;
    // An empty range still goes to the raw write, so the implementation's own checks, such as for
    // a closed writer, decide the status.
    if (checked.frameCount == 0)
        return WriteNextFrames(static_cast<T const*>(nullptr), 0);
    return WriteNextFrames(source.FramePtrConst(checked.firstFrame), checked.frameCount);
}

template <typename T>
int QVSoundFileWriter::WriteNextFrames(QXSampleBuffer<T> const& source, QVSampleRange const& range)
{
    QVSampleRange checked = range;
    int const status = CheckWriteRange(&checked, source.ChannelCount(), source.FrameCount());
    if (status != 0)
        return status;
    if (checked.frameCount == 0)
        return WriteNextFrames(static_cast<T const*>(nullptr), 0);
    // The raw writes take interleaved frames only, so the planar range is gathered in a temporary
    // block. The block holds just the checked range, hence the write starts at its frame 0.
    QXSampleInterleaved<T> block;
    if (!block.Allocate(source.ChannelCount(), checked.frameCount, source.SampleRate(), false))
        return AKLogError(kAKErrorNoMemory, "Can't write to sound-file \"%s\"", mPath.c_str());
    block.CopyCastInterleave(source, kQVSampleRangeAll, checked);
    return WriteNextFrames(block.FramePtrConst(0), checked.frameCount);
}

// The template bodies live in this source file, so other sources can link only to the instances
// named here.
template int QVSoundFileWriter::WriteNextFrames<float>(QXSampleInterleaved<float> const&, QVSampleRange const&);
template int QVSoundFileWriter::WriteNextFrames<double>(QXSampleInterleaved<double> const&, QVSampleRange const&);
template int QVSoundFileWriter::WriteNextFrames<float>(QXSampleBuffer<float> const&, QVSampleRange const&);
template int QVSoundFileWriter::WriteNextFrames<double>(QXSampleBuffer<double> const&, QVSampleRange const&);

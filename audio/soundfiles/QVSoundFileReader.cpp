/*
 * Holds what the readers share: refusing paths that are not regular files, the checks before a
 * transfer, silencing undelivered frames and building the info text. Reads into sample buffers
 * check and resolve the range, then end in the implementation's virtual float read, directly for
 * interleaved storage and through a temporary block for planar storage. Nothing here moves the
 * position or the end flag; the implementation's reads and skips do.
 */
#include "audio/soundfiles/QVSoundFileReader.h"

#include "foundation/files/AKFileKinds.h"
#include "foundation/system/AKLog.h"
#include "audio/buffers/QXSampleBuffer.h"
#include "audio/buffers/QXSampleInterleaved.h"

#include <cstdarg>
#include <cstring>

// Column at which the values of info lines start.
static constexpr int kInfoLabelWidth = 20;

QVSoundFileReader::QVSoundFileReader(AKString const& name, AKFilePath const& path)
    : mName(name), mPath(path), mFileInfo(kQVNullAudioFileInfo)
{}

QVSoundFileReader::~QVSoundFileReader() = default;

int QVSoundFileReader::OpenRegularFile(int* descriptor) const
{
    char const* kind = nullptr;
    if (AKFileOpenRegularForRead(mPath, descriptor, &kind) == 0)
        return 0;
    if (kind != nullptr)
        return AKLogError(kQVErrorSoundFileCantOpen,
                          "Can't open (for read) sound-file \"%s\": it is %s, not a regular file", mPath.c_str(), kind);
    return AKLogError(kQVErrorSoundFileCantOpen, "Can't open (for read) sound-file \"%s\"", mPath.c_str());
}

bool QVSoundFileReader::IsSkipNextFramesSafe() const { return mFileInfo.pcmInfo > 0; }

// The number of frames skipped is dropped, so a short skip can also return 0; comparing
// GetPosition before and after shows it.
int QVSoundFileReader::SkipNextFrames(unsigned long long count) const { return SkipNextFrames(&count); }

bool QVSoundFileReader::CanReadRawFrames() const { return false; }

// Fallback for readers without raw access: a closed reader gets the not-opened error from
// BeginTransfer, an open one given a count gets the read error and 0 frames.
int QVSoundFileReader::ReadNextRawFrames(unsigned char* bytes, unsigned long long* count) const
{
    (void)bytes;
    int refused = 0;
    if (!BeginTransfer(count, &refused))
        return refused;
    *count = 0;
    return AKLogError(kQVErrorSoundFileCantRead, "Can't read sound-file \"%s\"", mPath.c_str());
}

bool QVSoundFileReader::BeginTransfer(unsigned long long* count, int* status) const
{
    *status = 0;
    // Tested before the open state, so a call without a count gives status 0 even on a closed
    // reader, with nothing logged.
    if (count == nullptr)
        return false;
    if (!IsOpened()) {
        *count = 0;
        *status = AKLogError(kQVErrorSoundFileNotOpened, "The sound-file \"%s\" is not opened", mPath.c_str());
        return false;
    }
    return true;
}

void QVSoundFileReader::ZeroTail(float* frames, unsigned long long wanted, unsigned long long delivered) const
{
    // Also keeps the unsigned difference below from wrapping. With 2 channels, 512 frames wanted
    // and 500 delivered, clearing starts at float 1000 and covers 24 floats, 96 bytes.
    if (frames == nullptr || delivered >= wanted)
        return;
    unsigned long long const channels = mFileInfo.channelCount;
    std::memset(frames + delivered * channels, 0, (wanted - delivered) * channels * sizeof(float));
}

// A refused or failed buffer read delivers nothing: the caller's range says 0 frames.
static int RefuseBufferRead(int status, QVSampleRange* range)
{
    if (range != nullptr)
        range->frameCount = 0;
    return status;
}

template <typename T>
int QVSoundFileReader::ReadNextFrames(QXSampleInterleaved<T>* buffer, QVSampleRange* range) const
{
    QVSampleRange checked = range != nullptr ? *range : kQVSampleRangeAll;
    // The channel counts must agree because the float read writes one value per file channel for
    // each frame straight into this buffer; a narrower one would be overrun.
    if (buffer == nullptr || !QVSampleRangeCheck("ReadNextFrames", "Des", &checked, *buffer) ||
        checked.channel != kQVSampleRangeAllChannels || buffer->ChannelCount() != mFileInfo.channelCount)
        return RefuseBufferRead(AKLogError(kQVErrorSoundFileCantRead, "Can't read sound-file \"%s\"", mPath.c_str()),
                                range);

    unsigned long long count = checked.frameCount;
    // A count of 0 still makes the call, so that a closed reader is reported, but passes null
    // instead of asking for a frame that need not exist.
    int const status = ReadNextFrames(count > 0 ? buffer->FramePtr(checked.firstFrame) : nullptr, &count);
    if (status != 0)
        return RefuseBufferRead(status, range);
    checked.frameCount = count;
    if (range != nullptr)
        *range = checked;
    return 0;
}

template <typename T>
int QVSoundFileReader::ReadNextFrames(QXSampleBuffer<T>* buffer, QVSampleRange* range) const
{
    QVSampleRange checked = range != nullptr ? *range : kQVSampleRangeAll;
    if (buffer == nullptr || !QVSampleRangeCheck("ReadNextFrames", "Des", &checked, *buffer) ||
        checked.channel != kQVSampleRangeAllChannels || buffer->ChannelCount() != mFileInfo.channelCount)
        return RefuseBufferRead(AKLogError(kQVErrorSoundFileCantRead, "Can't read sound-file \"%s\"", mPath.c_str()),
                                range);

    unsigned long long count = checked.frameCount;
    if (count == 0) {
        int const status = ReadNextFrames(static_cast<float*>(nullptr), &count);
        if (status != 0)
            return RefuseBufferRead(status, range);
    } else {
        QXSampleInterleaved<float> block;
        // Allocated before the read, so running out of memory leaves the reading position where it
        // was.
        if (!block.Allocate(mFileInfo.channelCount, count, buffer->SampleRate(), false))
            return RefuseBufferRead(AKLogError(kAKErrorNoMemory, "Can't read sound-file \"%s\"", mPath.c_str()), range);
        int const status = ReadNextFrames(block.FramePtr(0), &count);
        if (status != 0)
            return RefuseBufferRead(status, range);
        QVSampleRange destination = checked;
        destination.isNormalised = false;
        // Only the delivered frames are copied on, so the caller must go by the returned frame
        // count.
        destination.frameCount = count;
        buffer->CopyCastDeinterleave(block, destination, QVSampleRangeMake(kQVSampleRangeAllChannels, 0, count));
    }
    checked.frameCount = count;
    if (range != nullptr)
        *range = checked;
    return 0;
}

// The template bodies are in this file alone, so other files can use just the sample types
// instantiated here.
template int QVSoundFileReader::ReadNextFrames<float>(QXSampleInterleaved<float>*, QVSampleRange*) const;
template int QVSoundFileReader::ReadNextFrames<float>(QXSampleBuffer<float>*, QVSampleRange*) const;

void QVSoundFileReader::AppendRawInfoLine(AKString* text, char const* label, char const* format, ...)
{
    // Pads but never cuts: "layer:" gets 14 spaces, while a label of 20 characters or more runs
    // straight into its value.
    text->Appendf("%-*s", kInfoLabelWidth, label);
    va_list args;
    va_start(args, format);
    text->Appendv(format, args);
    va_end(args);
    text->Append("\n");
}

AKString QVSoundFileReader::GetAllInfoString() const
{
    // Uses stored fields only, so it also works on a reader that has been closed again.
    AKString text;
    text.SetCapacity(800);
    text.Append("SOUND:\n");
    AppendRawInfoLine(&text, "Reader:", "[%s]", mName.c_str());
    AppendRawInfoLine(&text, "Path:", "\"%s\"", mPath.c_str());
    AppendRawInfoLine(&text, "Name:", "\"%s\"", mPath.ShortFileName().c_str());
    AppendRawInfoLine(&text, "Exts:", "\"%s\"", mPath.Extension().c_str());
    AppendRawInfoLine(&text, "ShortInfo:", "\"%s\"", mFileInfo.GetShortInfoString().c_str());
    text.Append("INFO:\n");
    text.Append(mFileInfo.GetFullInfoString());
    text.Append("RAW INFO:\n");
    text.Append(mRawInfo);
    return text;
}

// The text goes in as an argument, not as the format, because a path may contain percent signs.
void QVSoundFileReader::LogAllInfoString() const { AKLog("%s\n", GetAllInfoString().c_str()); }

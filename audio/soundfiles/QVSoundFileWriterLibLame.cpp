/*
 * Encodes interleaved float or double frames to MP3 with LAME and appends the result to a stdio
 * stream. Options are set while the writer is closed, and Open turns them and the file info into
 * encoder settings. Both raw writes share one template that feeds the encoder slice by slice. The
 * encoder holds frames back between calls, so the file is complete only after Close has flushed
 * them and rewritten the information frame at the start.
 */
#include "audio/soundfiles/QVSoundFileWriterLibLame.h"

#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"

#include <lame/lame.h>

#include <climits>
#include <cstdlib>

// Bit rate in kbit/s of each quality, used when the file info gives none;
// quality 0 leaves the encoder's own.
static constexpr int kDefaultBitRates[kQVLameQualityMax + 1] = {0, 32, 48, 64, 96, 128, 160, 192, 224, 256, 320};

// Frames given to the encoder per call: its counts and the output size are
// ints, so a long write is cut into slices.
static constexpr unsigned long long kSliceFrames = 1u << 16;

// Output bytes the encoder may need for a slice (its documented worst case).
static int OutputSizeFor(unsigned long long frames) { return static_cast<int>(frames * 1.25 + 7200); }

// Room for what the final flush emits.
static constexpr int kFlushSize = 16384;

bool QVSoundFileWriterLibLame::IsSupportedFileFormat(QVAudioFileInfo const& info)
{
    return info.format == QVAudioFormatFromAKString("mp3");
}

QVSoundFileWriterLibLame::QVSoundFileWriterLibLame(AKFilePath const& path, QVAudioFileInfo const& info)
    : QVSoundFileWriter("Lame", path, info)
{}

QVSoundFileWriterLibLame::~QVSoundFileWriterLibLame() { Close(); }

bool QVSoundFileWriterLibLame::SetMoreOption(unsigned int option, int value)
{
    // Open reads the options once to configure the encoder, so a change on an open writer could
    // have no effect and is refused.
    if (IsOpened())
        return false;
    switch (option) {
    case kQVLameOptionQuality:
        // Values are clamped, not refused: -3 becomes 0 and anything above the maximum becomes the
        // maximum. This keeps mQuality a valid index into kDefaultBitRates.
        mQuality = value < 1 ? 0 : (value > kQVLameQualityMax ? kQVLameQualityMax : static_cast<unsigned int>(value));
        return true;
    case kQVLameOptionJointStereo:
        mJointStereo = value > 0;
        return true;
    default:
        return false;
    }
}

int QVSoundFileWriterLibLame::GetMoreOption(unsigned int option) const
{
    switch (option) {
    case kQVLameOptionQuality:
        return static_cast<int>(mQuality);
    case kQVLameOptionJointStereo:
        return mJointStereo ? 1 : 0;
    default:
        return 0;
    }
}

// Copes with either handle being null, as after an Open that got its stream but no encoder. It
// writes nothing, so pending frames must be flushed before it is called.
void QVSoundFileWriterLibLame::LowRelease()
{
    if (mStream != nullptr)
        fclose(mStream);
    if (mEncoder != nullptr)
        lame_close(mEncoder);
    mStream = nullptr;
    mEncoder = nullptr;
}

int QVSoundFileWriterLibLame::Open()
{
    if (IsOpened())
        return AKLogError(kQVErrorSoundFileYetOpened, "The sound-file \"%s\" is already opened", mPath.c_str());
    if (mPath.IsEmpty())
        return AKLogError(kQVErrorSoundFileCantOpen, "Can't open (for write) sound-file \"%s\"", mPath.c_str());

    char systemPath[kAKSystemPathMaxSize];
    // The mode "wb" empties a file that already exists at this path.
    if (AKFileUtils::GetAsSystemPath(systemPath, mPath, false))
        mStream = fopen(systemPath, "wb");
    if (mStream != nullptr)
        mEncoder = lame_init();
    if (mStream == nullptr || mEncoder == nullptr) {
        LowRelease();
        return AKLogError(kQVErrorSoundFileCantOpen, "Can't open (for write) sound-file \"%s\"", mPath.c_str());
    }

    MPEG_mode const mode = mFileInfo.channelCount == 1 ? MONO : (mJointStereo ? JOINT_STEREO : STEREO);
    // The cast drops the fraction, so a rate below 1 kbit/s also counts as none given. Quality 5
    // then selects 128 kbit/s, while quality 0 leaves bitRate at 0 and the call to lame_set_brate
    // is skipped.
    int bitRate = static_cast<int>(mFileInfo.bitRate);
    if (bitRate == 0)
        bitRate = kDefaultBitRates[mQuality > kQVLameQualityMax ? kQVLameQualityMax : mQuality];
    int const rate = static_cast<int>(mFileInfo.sampleRate);
    int channels = mFileInfo.channelCount > INT_MAX ? INT_MAX : static_cast<int>(mFileInfo.channelCount);

    // Each step runs only if the ones before it succeeded, so result keeps the first error code
    // for the log. lame_init_params must come last, as it applies the settings made before it.
    int result = lame_set_mode(mEncoder, mode);
    if (result == 0)
        result = lame_set_num_channels(mEncoder, channels);
    if (result == 0)
        result = lame_set_in_samplerate(mEncoder, rate);
    // Input and output rates are equal, so the encoder is not left to choose another rate and
    // resample.
    if (result == 0)
        result = lame_set_out_samplerate(mEncoder, rate);
    if (result == 0 && bitRate > 0)
        result = lame_set_brate(mEncoder, bitRate);
    if (result == 0)
        result = lame_init_params(mEncoder);
    if (result != 0) {
        // LowRelease and not Close, because Close would flush an encoder whose setup has failed.
        LowRelease();
        return AKLogError(kQVErrorSoundFileCantOpen,
                          "Can't open (for write) sound-file \"%s\" (lame-encoder returns error %d)", mPath.c_str(),
                          result);
    }
    return 0;
}

template <>
int QVSoundFileWriterLibLame::LowEncodeSlice(float const* frames, int count, unsigned char* output, int outputSize)
{
    // The interleaved entry points take two channels: one channel goes
    // through the planar one, as its left (and only) channel.
    if (mFileInfo.channelCount == 1)
        return lame_encode_buffer_ieee_float(mEncoder, frames, frames, count, output, outputSize);
    return lame_encode_buffer_interleaved_ieee_float(mEncoder, frames, count, output, outputSize);
}

template <>
int QVSoundFileWriterLibLame::LowEncodeSlice(double const* frames, int count, unsigned char* output, int outputSize)
{
    if (mFileInfo.channelCount == 1)
        return lame_encode_buffer_ieee_double(mEncoder, frames, frames, count, output, outputSize);
    return lame_encode_buffer_interleaved_ieee_double(mEncoder, frames, count, output, outputSize);
}

template <typename T>
int QVSoundFileWriterLibLame::LowWriteFrames(T const* frames, unsigned long long count)
{
    // This test comes before the one for 0 frames, so even an empty write on a closed writer
    // reports an error.
    if (!IsOpened())
        return AKLogError(kQVErrorSoundFileNotOpened, "The sound-file \"%s\" is not opened", mPath.c_str());
    if (count == 0)
        return 0;
    if (frames == nullptr)
        return AKLogError(kQVErrorSoundFileCantWrite, "Can't write to sound-file \"%s\"", mPath.c_str());

    // One buffer, sized for the largest slice, serves every pass. For 100000 frames the slices are
    // 65536 and 34464, and the buffer has 65536 * 1.25 + 7200 = 89120 bytes.
    unsigned long long const largestSlice = count < kSliceFrames ? count : kSliceFrames;
    int const outputSize = OutputSizeFor(largestSlice);
    unsigned char* output = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(outputSize), 1));
    if (output == nullptr)
        return AKLogError(kAKErrorNoMemory, "Can't write to sound-file \"%s\"", mPath.c_str());

    int status = 0;
    unsigned long long const channels = mFileInfo.channelCount;
    for (unsigned long long done = 0; done < count && status == 0;) {
        unsigned long long const slice = count - done < kSliceFrames ? count - done : kSliceFrames;
        // The offset is in samples, hence the factor channels, while the count handed over is in
        // frames. A result of 0 bytes is normal: the encoder has kept the frames for a later call.
        int const bytes = LowEncodeSlice(frames + done * channels, static_cast<int>(slice), output, outputSize);
        if (bytes < 0) {
            status =
                AKLogError(kQVErrorSoundFileCantWrite,
                           "Can't write to sound-file \"%s\" (lame-encoder returns error %d)", mPath.c_str(), bytes);
        } else if (fwrite(output, 1, static_cast<size_t>(bytes), mStream) != static_cast<size_t>(bytes)) {
            status = AKLogError(kQVErrorSoundFileCantWrite, "Can't write to sound-file \"%s\"", mPath.c_str());
        }
        done += slice;
    }
    std::free(output);
    // The frames are counted only when every slice was encoded and stored; an error in a later
    // slice leaves the count untouched.
    if (status == 0)
        AddWrittenFrames(count);
    return status;
}

int QVSoundFileWriterLibLame::WriteNextFrames(float const* frames, unsigned long long count)
{
    return LowWriteFrames(frames, count);
}

int QVSoundFileWriterLibLame::WriteNextFrames(double const* frames, unsigned long long count)
{
    return LowWriteFrames(frames, count);
}

// Runs once, from Close, while stream and encoder both still exist. It must be the last write,
// since the information frame moves the stream back to the start of the file. Errors are only
// logged, as Close has no status to return.
void QVSoundFileWriterLibLame::LowFlushMp3Datas()
{
    unsigned char* output = static_cast<unsigned char*>(std::calloc(kFlushSize, 1));
    if (output == nullptr) {
        AKLogError(kAKErrorNoMemory, "Can't write to sound-file \"%s\"", mPath.c_str());
        return;
    }
    int const bytes = lame_encode_flush(mEncoder, output, kFlushSize);
    if (bytes < 0) {
        AKLogError(kQVErrorSoundFileCantWrite, "Can't write to sound-file \"%s\" (lame-encoder returns error %d)",
                   mPath.c_str(), bytes);
    } else if (fwrite(output, 1, static_cast<size_t>(bytes), mStream) != static_cast<size_t>(bytes)) {
        AKLogError(kQVErrorSoundFileCantWrite, "Can't write to sound-file \"%s\"", mPath.c_str());
    } else {
        // The encoder opened the file with a blank information frame; now
        // that the length is known, write the real one over it, so that
        // readers skip it instead of playing it as a frame of silence.
        size_t const tagBytes = lame_get_lametag_frame(mEncoder, output, kFlushSize);
        // LAME returns 0 when there is no such frame, and the size it would need when the buffer
        // is too small. In that second case the buffer was not filled, so the size is checked
        // before anything is written.
        if (tagBytes > 0 && tagBytes <= static_cast<size_t>(kFlushSize) && fseek(mStream, 0, SEEK_SET) == 0 &&
            fwrite(output, 1, tagBytes, mStream) != tagBytes)
            AKLogError(kQVErrorSoundFileCantWrite, "Can't write to sound-file \"%s\"", mPath.c_str());
    }
    std::free(output);
}

// The flush needs both handles and so comes before the release. Afterwards both are null, which
// makes the destructor's call after an explicit Close harmless.
void QVSoundFileWriterLibLame::Close()
{
    if (mStream != nullptr && mEncoder != nullptr)
        LowFlushMp3Datas();
    LowRelease();
}

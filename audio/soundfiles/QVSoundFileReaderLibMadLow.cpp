/*
 * Turns an MP3 stream into interleaved float frames with libmad, or walks its frames only to count
 * or skip them. DecodeStart measures the tags, probes the first header and sets the bounds of the
 * sound. DecodeNextFrames then loops over LowNextFrame, which draws bytes through LowRefill, and
 * when skipping or decoding trims what it gets with LowSoundPart. mFrameTotal is the position in
 * the decoded stream that this trimming relies on. Samples beyond a request wait in mPending for
 * the next one. DecodeStart must come first; DecodeFinish releases everything but the caller's
 * FILE, which is never closed here.
 */
#include "audio/soundfiles/QVSoundFileReaderLibMadLow.h"

#include "foundation/system/AKLog.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// Sample conversion: libmad's fixed point (28 fraction bits) to float. A
// value beyond ±0x0FFFFFFF counts as ±0x7FFFFFFF, any other is multiplied by
// 8, and that 32-bit number times 2^-31 is the sample. In float, ±0x7FFFFFFF
// and ±0x0FFFFFFF × 8 both round to ±2^31, so clamping to ±0x0FFFFFFF gives
// the same samples without a branch; scaling by a power of two is exact.
static inline float ConvertMadSample(mad_fixed_t value)
{
    // For example 0x08000000, libmad's 0.5, times 8 is 0x40000000 and gives 0.5 again. Full scale,
    // 0x10000000, is clamped to 0x0FFFFFFF, becomes 0x7FFFFFF8 and rounds to 2^31 as a float, so
    // it gives exactly 1.0. The clamp also keeps the int multiplication from overflowing.
    mad_fixed_t const clamped = std::min<mad_fixed_t>(std::max<mad_fixed_t>(value, -0x0FFFFFFF), 0x0FFFFFFF);
    return static_cast<float>(static_cast<int>(clamped) * 8) * (1.0f / 2147483648.0f);
}

// PCM frames one MP3 frame of this header synthesises.
static inline unsigned int HeaderFrameCount(mad_header const& header) { return 32 * MAD_NSBSAMPLES(&header); }

static bool SeekTo(FILE* stream, unsigned long long offset)
{
    return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

QVSoundFileReaderLibMadLow::QVSoundFileReaderLibMadLow()
{
    std::memset(&mFirstHeader, 0, sizeof(mFirstHeader));
    std::memset(&mMadStream, 0, sizeof(mMadStream));
    std::memset(&mMadFrame, 0, sizeof(mMadFrame));
    std::memset(&mMadSynth, 0, sizeof(mMadSynth));
}

QVSoundFileReaderLibMadLow::~QVSoundFileReaderLibMadLow() { DecodeFinish(); }

// Measures by seeking to the end, and on success leaves the stream at its start. On failure the
// size stays 0.
int QVSoundFileReaderLibMadLow::LowComputeFileSize(FILE* stream, unsigned long long* size)
{
    *size = 0;
    if (fseeko(stream, 0, SEEK_END) != 0)
        return -1;
    off_t const end = ftello(stream);
    if (end < 0 || fseeko(stream, 0, SEEK_SET) != 0)
        return -1;
    *size = static_cast<unsigned long long>(end);
    return 0;
}

// The size can exceed both the probe and the file, since a tag is measured from its own header
// alone. A tag that fills the probe hides the frame after it, so gaps then stays zero.
int QVSoundFileReaderLibMadLow::LowComputeMetadataSize(FILE* stream, unsigned long long* size, QVMadEncoderGaps* gaps)
{
    *size = 0;
    if (gaps != nullptr)
        *gaps = QVMadEncoderGaps();
    if (!SeekTo(stream, 0))
        return -1;
    // Zeroed beyond what is read: a file read whole ends with libmad's guard.
    std::vector<unsigned char> data(kQVMadMetadataProbeSize + MAD_BUFFER_GUARD, 0);
    size_t length = fread(data.data(), 1, kQVMadMetadataProbeSize, stream);
    if (ferror(stream))
        return -1;
    // Only a short read has reached the end of the file and may be followed by the guard; a full
    // probe is just a prefix. An empty file keeps length 0, for which nothing is skipped.
    if (length < kQVMadMetadataProbeSize && length > 0)
        length += MAD_BUFFER_GUARD;
    unsigned long skipped = mad_skip_metadata(data.data(), length, gaps);
    *size = skipped;
    return 0;
}

int QVSoundFileReaderLibMadLow::LowDecodeHeader(FILE* stream, unsigned long long offset, mad_header* header)
{
    if (!SeekTo(stream, offset))
        return -1;
    std::vector<unsigned char> data(kQVMadHeaderProbeSize + MAD_BUFFER_GUARD, 0);
    size_t length = fread(data.data(), 1, kQVMadHeaderProbeSize, stream);
    if (length == 0)
        return -1;
    // The stream's end is followed by the guard, so a last frame decodes.
    if (length < kQVMadHeaderProbeSize)
        length += MAD_BUFFER_GUARD;

    mad_stream madStream;
    mad_header_init(header);
    mad_stream_init(&madStream);
    mad_stream_buffer(&madStream, data.data(), length);
    int const result = mad_header_decode(header, &madStream);
    mad_stream_finish(&madStream);
    // Anything but a frame header right at the offset fails here. The bit rate must not be 0
    // because DecodeStart divides by it.
    if (result != 0 || header->bitrate == 0 || header->samplerate == 0)
        return -1;
    return 0;
}

// All probing works on locals, and members are set only once nothing more can fail. A failed start
// therefore leaves the object not started, though the stream's position has moved.
int QVSoundFileReaderLibMadLow::DecodeStart(FILE* stream, mad_header* header, unsigned long long* estimate)
{
    if (header != nullptr)
        std::memset(header, 0, sizeof(*header));
    if (estimate != nullptr)
        *estimate = 0;
    if (mStream != nullptr || stream == nullptr)
        return -1;

    unsigned long long fileSize = 0;
    unsigned long long dataOffset = 0;
    QVMadEncoderGaps gaps;
    mad_header first;
    if (LowComputeFileSize(stream, &fileSize) != 0 || LowComputeMetadataSize(stream, &dataOffset, &gaps) != 0)
        return -1;
    if (fileSize < dataOffset)
        return -1;
    if (LowDecodeHeader(stream, dataOffset, &first) != 0)
        return -1;
    // The header probe has read past the first frame, so the stream goes back for LowRefill to
    // begin with that frame.
    if (!SeekTo(stream, dataOffset))
        return -1;

    // The guard's room comes on top of the input size, so LowRefill can append it even behind a
    // full block of kept bytes.
    mInput = static_cast<unsigned char*>(std::calloc(kQVMadInputSize + MAD_BUFFER_GUARD, 1));
    mPending = static_cast<float*>(std::calloc(kQVMadPendingCapacity, sizeof(float)));
    if (mInput == nullptr || mPending == nullptr) {
        std::free(mInput);
        std::free(mPending);
        mInput = nullptr;
        mPending = nullptr;
        return -1;
    }
    mStream = stream;
    mDataOffset = dataOffset;
    mDataSize = fileSize - dataOffset;
    // The first header fixes the interleaving for the whole stream; LowConvertSynth fits later
    // frames with another channel count to it.
    mChannelCount = first.mode == MAD_MODE_SINGLE_CHANNEL ? 1 : 2;
    mFirstSampleRate = first.samplerate;
    mFirstHeader = first;
    mGuardGiven = false;
    mPendingSamples = 0;
    mBytesRead = 0;
    mDuration = 0.0;
    mFrameTotal = 0;
    mSynthesisedFrames = 0;
    // Bytes times 8 over the bit rate are seconds, times the sample rate frames: 1,000,000 bytes
    // at 128,000 bit/s and 44,100 Hz last 62.5 s, or 2,756,250 frames. With a variable bit rate
    // this is only as good as the first frame's rate.
    mEstimatedFrameCount =
        static_cast<unsigned long long>(static_cast<double>(mDataSize) * first.samplerate * 8.0 / first.bitrate);
    // The sound the encoder was given comes after its delay and libmad's
    // own, and ends the encoder's padding before the end of the stream it
    // recorded, moved by libmad's delay too. Figures that leave no sound
    // are not believed.
    mSoundStart = 0;
    mSoundEnd = kQVMadNoSoundEnd;
    // With 11520 frames, a delay of 576 and a padding of 1000, the sound runs from 1105 to 11049,
    // which is 9944 frames or 11520 - 576 - 1000. A padding below 529 puts the end past the
    // recorded frames, so users of mSoundEnd must also bound it by what was decoded.
    if (gaps.frames > static_cast<unsigned long long>(gaps.delay) + gaps.padding) {
        mSoundStart = gaps.delay + kQVMadDecoderDelay;
        mSoundEnd = gaps.frames - gaps.padding + kQVMadDecoderDelay;
    }
    mad_stream_init(&mMadStream);
    mad_frame_init(&mMadFrame);
    mad_synth_init(&mMadSynth);

    if (header != nullptr)
        *header = first;
    if (estimate != nullptr)
        *estimate = mEstimatedFrameCount + 0x400000;
    return 0;
}

// The null test on mStream makes a second call harmless, which the destructor needs after an
// explicit finish. With the state back at its initial values, DecodeStart can be called again.
void QVSoundFileReaderLibMadLow::DecodeFinish()
{
    if (mStream == nullptr)
        return;
    mad_synth_finish(&mMadSynth);
    mad_frame_finish(&mMadFrame);
    mad_stream_finish(&mMadStream);
    std::free(mInput);
    std::free(mPending);
    mStream = nullptr;
    mInput = nullptr;
    mPending = nullptr;
    mDataOffset = 0;
    mDataSize = 0;
    mChannelCount = 0;
    mFirstSampleRate = 0;
    mGuardGiven = false;
    mPendingSamples = 0;
    mBytesRead = 0;
    mDuration = 0.0;
    mFrameTotal = 0;
    mSynthesisedFrames = 0;
    mEstimatedFrameCount = 0;
    mSoundStart = 0;
    mSoundEnd = kQVMadNoSoundEnd;
    std::memset(&mFirstHeader, 0, sizeof(mFirstHeader));
    std::memset(&mMadStream, 0, sizeof(mMadStream));
    std::memset(&mMadFrame, 0, sizeof(mMadFrame));
    std::memset(&mMadSynth, 0, sizeof(mMadSynth));
}

bool QVSoundFileReaderLibMadLow::LowRefill()
{
    size_t kept = 0;
    // From next_frame on lies what libmad has not used, usually a frame cut by the end of the
    // block. It moves to the front so that the bytes read next complete it; the regions may
    // overlap, hence memmove.
    if (mMadStream.buffer != nullptr && mMadStream.next_frame != nullptr) {
        kept = static_cast<size_t>(mMadStream.bufend - mMadStream.next_frame);
        if (kept > kQVMadInputSize)
            kept = 0;
        std::memmove(mInput, mMadStream.next_frame, kept);
    }
    // The guard is given once. Coming back for more after it means that the last frame has been
    // tried, so the stream is over.
    if (mGuardGiven)
        return false;
    size_t const read = fread(mInput + kept, 1, kQVMadInputSize - kept, mStream);
    size_t length = kept + read;
    // A short read does not count as the end; only a read of nothing does, so the guard follows
    // the very last byte.
    if (read == 0) {
        // The end of the stream: libmad decodes a frame only when
        // MAD_BUFFER_GUARD bytes follow it, so the last one needs these.
        std::memset(mInput + kept, 0, MAD_BUFFER_GUARD);
        length = kept + MAD_BUFFER_GUARD;
        mGuardGiven = true;
    }
    mBytesRead += read;
    mad_stream_buffer(&mMadStream, mInput, length);
    // mad_stream_buffer leaves the old error in place. A stale MAD_ERROR_BUFLEN would make
    // LowNextFrame refill before the next frame too, and once the guard is given that would end
    // the stream with frames still in the buffer.
    mMadStream.error = MAD_ERROR_NONE;
    return true;
}

// Loops until a frame succeeds, the stream ends or libmad gives up. Frames that fail with a
// recoverable error are passed over and add nothing to the totals.
int QVSoundFileReaderLibMadLow::LowNextFrame(unsigned int mode)
{
    for (;;) {
        if (mMadStream.buffer == nullptr || mMadStream.error == MAD_ERROR_BUFLEN) {
            if (!LowRefill())
                return 0;
        }
        int result;
        if (mode == kQVMadDecodeSynth) {
            result = mad_frame_decode(&mMadFrame, &mMadStream);
        } else {
            // The header part of mad_frame_decode, without the audio.
            mMadFrame.options = mMadStream.options;
            result = 0;
            if (!(mMadFrame.header.flags & MAD_FLAG_INCOMPLETE)) {
                result = mad_header_decode(&mMadFrame.header, &mMadStream);
                if (result != 0)
                    mMadStream.anc_bitlen = 0;
            }
            // mad_header_decode sets this flag on success to say that the audio is still to be
            // decoded. Left set, it would make the next call take the header as already read and
            // return the same frame forever.
            mMadFrame.header.flags &= ~MAD_FLAG_INCOMPLETE;
        }
        if (result == 0)
            break;
        if (MAD_RECOVERABLE(mMadStream.error)) {
            if (mMadStream.error != MAD_ERROR_LOSTSYNC)
                AKLogWarning(1, "Mad recoverable frame level error (%s)", mad_stream_errorstr(&mMadStream));
            continue;
        }
        // Running out of bytes is not recoverable by libmad's macro, yet it is no failure: the
        // next turn of the loop refills or ends the stream.
        if (mMadStream.error == MAD_ERROR_BUFLEN)
            continue;
        return AKLogError(kAKErrorMiscellaneous, "Mad unrecoverable frame level error (%s)",
                          mad_stream_errorstr(&mMadStream));
    }

    mad_header const& header = mMadFrame.header;
    mDuration += header.duration.seconds + static_cast<double>(header.duration.fraction) / MAD_TIMER_RESOLUTION;
    // An MPEG-1 Layer III frame adds 32 * 36 = 1152, an MPEG-2 one 32 * 18 = 576. This happens
    // before synthesis, so a caller that needs the frame's start must read mFrameTotal beforehand.
    mFrameTotal += HeaderFrameCount(header);
    return 1;
}

void QVSoundFileReaderLibMadLow::LowConvertSynth(float* destination, unsigned int first, unsigned int count) const
{
    mad_pcm const& pcm = mMadSynth.pcm;
    mad_fixed_t const* left = pcm.samples[0] + first;
    // In a one-channel stream, a two-channel frame gives only its left samples.
    if (mChannelCount == 1) {
        for (unsigned int i = 0; i < count; ++i)
            destination[i] = ConvertMadSample(left[i]);
        return;
    }
    // A one-channel frame inside a two-channel stream fills both channels.
    mad_fixed_t const* right = pcm.channels >= 2 ? pcm.samples[1] + first : left;
    for (unsigned int i = 0; i < count; ++i) {
        destination[2 * i] = ConvertMadSample(left[i]);
        destination[2 * i + 1] = ConvertMadSample(right[i]);
    }
}

unsigned long long QVSoundFileReaderLibMadLow::SoundFrameTotal() const
{
    // The total stops at the stream's real end when that comes before mSoundEnd. With a sound of
    // 1105 to 11049 and 5000 frames decoded, the result is 3895; up to 1105 it is 0 instead of
    // wrapping around.
    unsigned long long const end = std::min(mFrameTotal, mSoundEnd);
    return end > mSoundStart ? end - mSoundStart : 0;
}

void QVSoundFileReaderLibMadLow::LowSoundPart(unsigned long long start, unsigned int length, unsigned int* first,
                                              unsigned int* last) const
{
    unsigned long long const end = start + length;
    // Both bounds are clamped into the frame, and `to` never falls below `from`, so a frame
    // outside the sound gives an empty range. With a sound of 1105 to 11049, a frame of 1152 at 0
    // keeps [1105, 1152), and one at 10368 keeps [0, 681).
    unsigned long long const from = std::min(std::max(start, mSoundStart), end);
    unsigned long long const to = std::max(std::min(end, mSoundEnd), from);
    *first = static_cast<unsigned int>(from - start);
    *last = static_cast<unsigned int>(to - start);
}

unsigned long long QVSoundFileReaderLibMadLow::LowTakePending(float* destination, unsigned long long wanted)
{
    unsigned long long const pendingFrames = mPendingSamples / mChannelCount;
    unsigned long long const taken = pendingFrames < wanted ? pendingFrames : wanted;
    if (taken == 0)
        return 0;
    // mPendingSamples counts floats, not frames, hence the factor. What remains moves to the
    // front, so the oldest pending sample is always at mPending[0].
    unsigned int const takenSamples = static_cast<unsigned int>(taken * mChannelCount);
    std::memcpy(destination, mPending, takenSamples * sizeof(float));
    mPendingSamples -= takenSamples;
    std::memmove(mPending, mPending + takenSamples, mPendingSamples * sizeof(float));
    return taken;
}

// Count mode ignores `wanted` and runs to the stream's end. An unrecoverable error returns at once
// with done at 0, even if frames were passed or written before it.
int QVSoundFileReaderLibMadLow::DecodeNextFrames(unsigned int mode, float* destination, unsigned long long wanted,
                                                 unsigned long long* done, bool* end)
{
    if (done != nullptr)
        *done = 0;
    if (end != nullptr)
        *end = false;
    if (mStream == nullptr || mode > kQVMadDecodeSynth)
        return -1;
    if (mode != kQVMadDecodeCount && wanted == 0)
        return 0;
    if (mode == kQVMadDecodeSynth && destination == nullptr)
        return -1;

    unsigned long long frames = 0;
    bool over = false;
    for (;;) {
        if (mode == kQVMadDecodeSynth) {
            // What is pending goes first; decoding resumes only once it is
            // all delivered, so nothing ever waits behind a full block.
            frames += LowTakePending(destination + frames * mChannelCount, wanted - frames);
            if (frames >= wanted)
                break;
        }
        // Past the sound's end only the encoder's padding is left.
        if (mode != kQVMadDecodeCount && mFrameTotal >= mSoundEnd) {
            over = true;
            break;
        }
        unsigned long long const start = mFrameTotal;
        int const next = LowNextFrame(mode);
        if (next < 0)
            return next;
        if (next == 0) {
            over = true;
            break;
        }
        if (mode == kQVMadDecodeCount)
            continue;
        unsigned int first = 0;
        unsigned int last = 0;
        if (mode == kQVMadDecodeSkip) {
            LowSoundPart(start, HeaderFrameCount(mMadFrame.header), &first, &last);
            // Skipping does not split an MP3 frame, so done may exceed `wanted`: a request for
            // 2000 within the sound passes two frames of 1152 and reports 2304.
            frames += last - first;
            if (frames >= wanted)
                break;
            continue;
        }

        mad_synth_frame(&mMadSynth, &mMadFrame);
        unsigned int const length = mMadSynth.pcm.length;
        mSynthesisedFrames += length;
        LowSoundPart(start, length, &first, &last);
        // Straight to the request what it still wants, the rest pending.
        unsigned long long const left = wanted - frames;
        // If 953 frames are still wanted and the MP3 frame has 1152 in the sound, 953 go straight
        // to the destination and 199 are left pending.
        unsigned int const direct = left < last - first ? static_cast<unsigned int>(left) : last - first;
        LowConvertSynth(destination + frames * mChannelCount, first, direct);
        frames += direct;
        // mPending is empty here, as LowTakePending either emptied it or filled the request. It
        // thus holds at most one MP3 frame, 2304 floats in stereo, well within its capacity.
        if (first + direct < last) {
            LowConvertSynth(mPending + mPendingSamples, first + direct, last - first - direct);
            mPendingSamples += (last - first - direct) * mChannelCount;
        }
        if (frames >= wanted)
            break;
    }

    if (done != nullptr)
        *done = frames;
    // A request filled exactly at the sound's end still reports false; the next call then delivers
    // 0 frames and reports true.
    if (end != nullptr)
        *end = over;
    return 0;
}

int LowComputeExactFrameCountOfMp3File(FILE* stream, unsigned long long* count)
{
    *count = 0;
    QVSoundFileReaderLibMadLow low;
    mad_header header;
    if (low.DecodeStart(stream, &header, nullptr) != 0)
        return -1;
    // Count mode needs no destination and reports through mFrameTotal, which SoundFrameTotal trims
    // to the sound. The count thus matches what decoding delivers rather than the raw length of
    // the stream.
    int const status = low.DecodeNextFrames(kQVMadDecodeCount, nullptr, 0, nullptr, nullptr);
    if (status == 0)
        *count = low.SoundFrameTotal();
    low.DecodeFinish();
    return status;
}

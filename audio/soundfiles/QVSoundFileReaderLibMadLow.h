#pragma once

// QVSoundFileReaderLibMadLow: the decoding state of the MP3 reader over one C
// stream, in three modes that walk the frames the same way, so that what the
// count pass finds is what decoding delivers:
//   0 count: reads every frame header to the end of the stream;
//   1 skip: reads frame headers until the wanted frames are passed;
//   2 decode: decodes and synthesises frames into interleaved floats.
//
// When the encoder's information frame records its delay and padding, only
// the sound it was given is delivered, skipped and counted: the decoded
// stream less the delay and libmad's own delay at the start, and less what
// follows the sound's end once the stream reaches it. A stream cut short
// keeps its end.
//
// At the end of the stream libmad is given MAD_BUFFER_GUARD zero bytes once,
// without which it never decodes the last frame. Decoded samples that do not
// fit a request stay pending, in order, for the next one.

#include <cstdio>

#include <mad.h>

// Bytes of MP3 data read from the stream at a time.
constexpr unsigned int kQVMadInputSize = 40960;
// Decoded samples are handed over in runs of this many floats; the pending
// block also has room for one more MP3 frame of two channels.
constexpr unsigned int kQVMadOutputRun = 4096;
constexpr unsigned int kQVMadPendingCapacity = kQVMadOutputRun + 2 * 1152;
// Bytes read from the start of a file to measure its tags.
constexpr unsigned int kQVMadMetadataProbeSize = 262144;
// Bytes read to decode the first frame header.
constexpr unsigned int kQVMadHeaderProbeSize = 8192;
// Bytes of an information frame's ancillary data read for the encoder's
// figures: enough for every field of the Xing header and its extension.
constexpr unsigned int kQVMadInfoFrameProbeSize = 256;
// PCM frames libmad's synthesis puts before the first frame it is given.
constexpr unsigned int kQVMadDecoderDelay = 529;
// The end of a sound that lasts as long as its stream.
constexpr unsigned long long kQVMadNoSoundEnd = ~0ull;

// What an encoder's information frame says of the stream after it: PCM
// frames of its audio frames (0 when not said), and of those the frames the
// encoder put before and after the sound it was given.
struct QVMadEncoderGaps {
    unsigned long long frames = 0;
    unsigned int delay = 0;
    unsigned int padding = 0;
};

enum QVMadDecodeMode : unsigned int {
    kQVMadDecodeCount = 0,
    kQVMadDecodeSkip = 1,
    kQVMadDecodeSynth = 2,
};

class QVSoundFileReaderLibMadLow
{
public:
    QVSoundFileReaderLibMadLow();
    ~QVSoundFileReaderLibMadLow();

    QVSoundFileReaderLibMadLow(QVSoundFileReaderLibMadLow const&) = delete;
    QVSoundFileReaderLibMadLow& operator=(QVSoundFileReaderLibMadLow const&) = delete;

    // Starts decoding the stream after its tags; header and estimate (may be
    // null) receive the first frame's header and an estimated frame count.
    // -1 when already started or when no first frame with a bit rate is
    // found right after the tags.
    int DecodeStart(FILE* stream, mad_header* header, unsigned long long* estimate);
    // Runs one mode (see above) into `destination` (interleaved floats of
    // the stream's channel count, mode 2 only) for up to `wanted` frames.
    // done and end (may be null) receive the frames delivered or skipped and
    // whether the stream is over. -1 for an unrecoverable decoding error or
    // when not started.
    int DecodeNextFrames(unsigned int mode, float* destination, unsigned long long wanted, unsigned long long* done,
                         bool* end);
    // Ends decoding and zeroes the state; nothing when not started.
    void DecodeFinish();

    unsigned long long DataOffset() const { return mDataOffset; }
    // Of the PCM frames of every frame decoded (mode 2) or passed (modes 0
    // and 1), the frames of the sound (all of them when the stream has no
    // encoder's figures).
    unsigned long long SoundFrameTotal() const;

    // Steps of DecodeStart, each 0 or -1.
    static int LowComputeFileSize(FILE* stream, unsigned long long* size);
    // gaps (may be null) receives the encoder's figures, zero when none.
    static int LowComputeMetadataSize(FILE* stream, unsigned long long* size, QVMadEncoderGaps* gaps = nullptr);
    static int LowDecodeHeader(FILE* stream, unsigned long long offset, mad_header* header);

private:
    // Refills the input after the bytes libmad has not used; at the end of
    // the stream adds the guard once. False when the stream is over.
    bool LowRefill();
    // Reads the next frame header (modes 0 and 1) or decodes the next frame
    // (mode 2). 1 a frame, 0 the stream is over, -1 an unrecoverable error.
    int LowNextFrame(unsigned int mode);
    // Moves up to `wanted` pending frames to the destination.
    unsigned long long LowTakePending(float* destination, unsigned long long wanted);
    // Converts the synthesised frame, frames from `first` on, to `destination`.
    void LowConvertSynth(float* destination, unsigned int first, unsigned int count) const;
    // The frames [first, last) of an MP3 frame of `length` PCM frames
    // starting at `start` in the stream that belong to the sound.
    void LowSoundPart(unsigned long long start, unsigned int length, unsigned int* first, unsigned int* last) const;

    FILE* mStream = nullptr;
    unsigned long long mDataOffset = 0;
    unsigned long long mDataSize = 0;
    unsigned int mChannelCount = 0;
    unsigned int mFirstSampleRate = 0;
    unsigned char* mInput = nullptr;  // kQVMadInputSize + MAD_BUFFER_GUARD bytes
    bool mGuardGiven = false;
    float* mPending = nullptr;  // kQVMadPendingCapacity floats
    unsigned int mPendingSamples = 0;
    unsigned long long mBytesRead = 0;
    double mDuration = 0.0;
    unsigned long long mFrameTotal = 0;
    unsigned long long mSynthesisedFrames = 0;
    unsigned long long mEstimatedFrameCount = 0;
    // The sound's frames [start, end) in the decoded stream.
    unsigned long long mSoundStart = 0;
    unsigned long long mSoundEnd = kQVMadNoSoundEnd;
    mad_header mFirstHeader;
    mad_stream mMadStream;
    mad_frame mMadFrame;
    mad_synth mMadSynth;
};

// Counts the PCM frames of an MP3 stream by reading every frame header.
// 0 with the count, or a negative status with a count of 0. The stream is
// left anywhere.
int LowComputeExactFrameCountOfMp3File(FILE* stream, unsigned long long* count);

// Bytes to skip at the start of MP3 data: a leading ID3v1 or ID3v2 tag, and
// the first frame after it when it carries a Xing, Info or LAME header. The
// data should end with MAD_BUFFER_GUARD zero bytes when it holds the whole
// file, so that a file of a single frame can still be probed. gaps (may be
// null) receives what that frame records of the encoder's delay and padding.
unsigned long mad_skip_metadata(unsigned char const* data, unsigned long length);
unsigned long mad_skip_metadata(unsigned char const* data, unsigned long length, QVMadEncoderGaps* gaps);

/*
 * Reads MP3 files by driving a low-level libmad decoder over a stdio stream, whose pointer also
 * tells whether the reader is open. Open counts the frames exactly, starts the decoder and turns
 * the first header into the raw info and the file info. Reads take decoded frames and, once the
 * decoder gives none, silence up to the exact count; skips move the same position through the same
 * decoder. Close ends decoding before it releases the stream, and every failure after the stream
 * step in Open goes through it.
 */
#include "audio/soundfiles/QVSoundFileReaderLibMad.h"

#include "foundation/system/AKLog.h"
#include "audio/soundfiles/QVMP3FileCache.h"
#include "audio/soundfiles/QVSoundFileReaderLibMadLow.h"

#include <unistd.h>

static char const* LayerName(unsigned int layer)
{
    switch (layer) {
    case MAD_LAYER_I:
        return "MPEG layer I";
    case MAD_LAYER_II:
        return "MPEG layer II";
    case MAD_LAYER_III:
        return "MPEG layer III";
    default:
        return "unexpected value";
    }
}

static char const* ModeName(unsigned int mode)
{
    // Indexed by libmad's own mode numbers, so the order must follow its enumeration, from 0 for
    // single channel to 3 for normal stereo.
    static char const* const kNames[] = {"single channel", "dual channel", "joint stereo", "normal LR stereo"};
    return mode < 4 ? kNames[mode] : "unexpected value";
}

static char const* EmphasisName(unsigned int emphasis)
{
    // In libmad's numbering too, where the reserved value 2 comes before CCITT J.17 at 3.
    static char const* const kNames[] = {"no", "50/15 us", "reserved", "CCITT J.17"};
    return emphasis < 4 ? kNames[emphasis] : "unexpected value";
}

// The header's flags in hexadecimal, then the names of those set.
static AKString FlagsText(int flags)
{
    struct FlagName {
        int flag;
        char const* name;
    };
    static FlagName const kNames[] = {
        {MAD_FLAG_INCOMPLETE, "INCOMPLETE"}, {MAD_FLAG_PROTECTION, "PROTECTION"},     {MAD_FLAG_COPYRIGHT, "COPYRIGHT"},
        {MAD_FLAG_ORIGINAL, "ORIGINAL"},     {MAD_FLAG_PADDING, "PADDING"},           {MAD_FLAG_I_STEREO, "I_STEREO"},
        {MAD_FLAG_MS_STEREO, "MS_STEREO"},   {MAD_FLAG_FREEFORMAT, "FREEFORMAT"},     {MAD_FLAG_LSF_EXT, "LSF_EXT"},
        {MAD_FLAG_MC_EXT, "MC_EXT"},         {MAD_FLAG_MPEG_2_5_EXT, "MPEG_2_5_EXT"},
    };
    AKString names;
    // This mask spans several bits, so it is compared whole; the single-bit flags in the table
    // need only a nonzero test. Padding (0x0080) with MS stereo (0x0200) gives "0280 (PADDING /
    // MS_STEREO)".
    if ((flags & MAD_FLAG_NPRIVATE_III) == MAD_FLAG_NPRIVATE_III)
        names.Append("NPRIVATE_III");
    for (FlagName const& entry : kNames) {
        if ((flags & entry.flag) == 0)
            continue;
        if (!names.IsEmpty())
            names.Append(" / ");
        names.Append(entry.name);
    }
    if (names.IsEmpty())
        names = "no flag";
    AKString text;
    text.Assignf("%04X (%s)", static_cast<unsigned int>(flags) & 0xFFFF, names.c_str());
    return text;
}

QVSoundFileReader* QVSoundFileReaderLibMad::New(AKFilePath const& path) { return new QVSoundFileReaderLibMad(path); }

AKStringArray QVSoundFileReaderLibMad::GetRecognizedFileExtensions()
{
    AKStringArray extensions;
    // Lower case, because the factory lowers a path's extension before looking it up here.
    extensions.Push(AKString("mp3"));
    return extensions;
}

QVSoundFileReaderLibMad::QVSoundFileReaderLibMad(AKFilePath const& path)
    : QVSoundFileReader("Mad", path), mLow(new QVSoundFileReaderLibMadLow)
{}

QVSoundFileReaderLibMad::~QVSoundFileReaderLibMad()
{
    // Must come before the delete: closing an open reader still calls the decoder.
    Close();
    delete mLow;
}

int QVSoundFileReaderLibMad::Open()
{
    if (IsOpened())
        return AKLogError(kQVErrorSoundFileYetOpened, "The sound-file \"%s\" is already opened", mPath.c_str());
    if (mPath.IsEmpty())
        return AKLogError(kQVErrorSoundFileCantOpen, "Can't open (for read) sound-file \"%s\"", mPath.c_str());

    int descriptor = -1;
    // The helper has already logged the reason, so its status is passed on as it is.
    if (int const status = OpenRegularFile(&descriptor); status != 0)
        return status;
    // On success the stream owns the descriptor and fclose releases it; on failure the descriptor
    // is still ours and would leak without the close below.
    mStream = fdopen(descriptor, "rb");
    if (mStream == nullptr)
        ::close(descriptor);
    if (mStream == nullptr) {
        Close();
        return AKLogError(kQVErrorSoundFileCantOpen, "Can't open (for read) sound-file \"%s\"", mPath.c_str());
    }

    unsigned long long exactFrameCount = 0;
    mad_header header;
    unsigned long long estimate = 0;
    // Counting comes first, and a failed count leaves the decoder unstarted. The Close below calls
    // DecodeFinish in either case, so DecodeFinish has to accept a decoder that did not start.
    if (QVMP3FileCache::GetExactFrameCount(mPath, mStream, &exactFrameCount) != 0 ||
        mLow->DecodeStart(mStream, &header, &estimate) != 0) {
        Close();
        return AKLogError(kQVErrorSoundFileCantInit, "Can't init the MP3 decoder for sound-file \"%s\"", mPath.c_str());
    }

    // The fraction is in units of 1/MAD_TIMER_RESOLUTION second. A block of 1152 frames at 44100
    // Hz has 9216000 of 352800000 units, about 0.0261 s, shown as 0.026.
    double const blockDuration =
        header.duration.seconds + static_cast<double>(header.duration.fraction) / MAD_TIMER_RESOLUTION;
    // Cleared so that reopening does not add to the previous lines. Close keeps this text, so it
    // can still be read after the rate check below refuses the file.
    mRawInfo.Clear();
    AppendRawInfoLine(&mRawInfo, "layer:", "%u (%s)", static_cast<unsigned int>(header.layer), LayerName(header.layer));
    AppendRawInfoLine(&mRawInfo, "mode:", "%u (%s)", static_cast<unsigned int>(header.mode), ModeName(header.mode));
    AppendRawInfoLine(&mRawInfo, "mode_ext:", "%d", header.mode_extension);
    AppendRawInfoLine(&mRawInfo, "emphasis:", "%u (%s)", static_cast<unsigned int>(header.emphasis),
                      EmphasisName(header.emphasis));
    AppendRawInfoLine(&mRawInfo, "bitrate:", "%lu", header.bitrate);
    AppendRawInfoLine(&mRawInfo, "samplerate:", "%u", header.samplerate);
    AppendRawInfoLine(&mRawInfo, "crc_check:", "%u", static_cast<unsigned int>(header.crc_check));
    AppendRawInfoLine(&mRawInfo, "crc_target:", "%u", static_cast<unsigned int>(header.crc_target));
    AppendRawInfoLine(&mRawInfo, "flags:", "%s", FlagsText(header.flags).c_str());
    AppendRawInfoLine(&mRawInfo, "priv_bits:", "%d", header.private_bits);
    AppendRawInfoLine(&mRawInfo, "block_duration:", "%.3f", blockDuration);
    AppendRawInfoLine(&mRawInfo, "block_frame_count:", "%llu",
                      static_cast<unsigned long long>(header.samplerate * blockDuration));
    AppendRawInfoLine(&mRawInfo, "exact_frame_count:", "%llu", exactFrameCount);
    AppendRawInfoLine(&mRawInfo, "estim_frame_count:", "%llu", estimate);
    AppendRawInfoLine(&mRawInfo, "file_data_pos:", "%llu", mLow->DataOffset());

    if (header.samplerate == 0 || header.bitrate == 0) {
        Close();
        return AKLogError(kQVErrorSoundFileCantGetInfo, "Can't get info of sound-file \"%s\"", mPath.c_str());
    }

    // Every mode but single channel counts as two channels, dual channel included.
    unsigned int const channels = header.mode == MAD_MODE_SINGLE_CHANNEL ? 1 : 2;
    mFileInfo.Clear();
    // The exact count stored here is the total that ReadNextFrames fills up to with silence. The
    // bit rate goes in as thousands: 128000 becomes 128.
    mFileInfo.SetupForRead(QVAudioFormatFromAKString("mp3"), channels, exactFrameCount, header.samplerate, 0,
                           header.bitrate * 0.001);
    mPosition = 0;
    mEndReached = false;
    return 0;
}

void QVSoundFileReaderLibMad::Close()
{
    if (mStream != nullptr) {
        // Before fclose, since the decoder was started on this stream. The null pointer then makes
        // a repeated Close skip both steps.
        mLow->DecodeFinish();
        fclose(mStream);
        mStream = nullptr;
    }
    mPosition = 0;
    mEndReached = false;
}

int QVSoundFileReaderLibMad::ReadNextFrames(float* frames, unsigned long long* count) const
{
    unsigned long long const wanted = count != nullptr ? *count : 0;
    if (count != nullptr)
        *count = 0;
    if (!IsOpened())
        return AKLogError(kQVErrorSoundFileNotOpened, "The sound-file \"%s\" is not opened", mPath.c_str());
    if (wanted > 0 && frames == nullptr)
        return AKLogError(kQVErrorSoundFileCantRead, "Can't read sound-file \"%s\"", mPath.c_str());

    unsigned long long delivered = 0;
    if (wanted > 0 && !mEndReached) {
        bool end = false;
        if (mLow->DecodeNextFrames(kQVMadDecodeSynth, frames, wanted, &delivered, &end) != 0) {
            // Nothing more can be decoded: what follows is made up of silence.
            mEndReached = true;
            // Clears the whole buffer, whatever the decoder wrote before failing; the position
            // stays unchanged.
            ZeroTail(frames, wanted, 0);
            return AKLogError(kQVErrorSoundFileCantRead, "Can't read sound-file \"%s\"", mPath.c_str());
        }
        mEndReached = end;
        mPosition += delivered;
    }
    if (delivered > 0) {
        // A partly filled read is not topped up in the same call: with 512 wanted and 300 decoded,
        // the last 212 frames are zeroed but the count says 300.
        ZeroTail(frames, wanted, delivered);
        *count = delivered;
        return 0;
    }

    // The decoder gave fewer frames than the exact count (damaged frames were
    // dropped): silence makes up the difference. It counts as delivered, so
    // a caller reading until it gets no frame comes to an end.
    ZeroTail(frames, wanted, 0);
    // With an exact count of 10000 and a decoder that ended at 9400, reads of 512 deliver 512
    // silent frames, then 88, then 0. The comparison keeps the subtraction from wrapping if the
    // position is past the total.
    unsigned long long const total = mFileInfo.frameCount;
    unsigned long long const owed = total > mPosition ? total - mPosition : 0;
    unsigned long long const silence = owed < wanted ? owed : wanted;
    if (silence > 0) {
        AKLogWarning(1, "Mad can't decode the current MP3 chunk, pass a zero buffer");
        mPosition += silence;
    }
    *count = silence;
    return 0;
}

int QVSoundFileReaderLibMad::SkipNextFrames(unsigned long long* count) const
{
    unsigned long long const wanted = count != nullptr ? *count : 0;
    if (count != nullptr)
        *count = 0;
    if (!IsOpened())
        return AKLogError(kQVErrorSoundFileNotOpened, "The sound-file \"%s\" is not opened", mPath.c_str());
    if (wanted == 0 || mEndReached)
        return 0;
    // The decoder skips whole MP3 frames, so the result can differ from the number asked for. The
    // position moves by what it reports, which keeps it in step with the next read.
    unsigned long long skipped = 0;
    if (mLow->DecodeNextFrames(kQVMadDecodeSkip, nullptr, wanted, &skipped, nullptr) != 0)
        return AKLogError(kQVErrorSoundFileCantSkip, "Can't skip in sound-file \"%s\"", mPath.c_str());
    mPosition += skipped;
    *count = skipped;
    return 0;
}

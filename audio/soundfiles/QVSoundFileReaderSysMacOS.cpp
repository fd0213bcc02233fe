/*
 * Opens a sound file through the system audio services and delivers its frames as interleaved
 * 32-bit floats, whatever layout the file itself uses. Open gets a plain file handle, wraps it in
 * a converting reader, reads properties from both and describes the file before it asks for float
 * output. Reads and skips then move the converting reader, while mPosition and mEndReached follow
 * what was really delivered. Once a handle may exist, a failure in Open goes through Close, so a
 * half-opened file never stays behind. The recognized extensions are asked from the same services,
 * independently of any open file.
 */
#include "audio/soundfiles/QVSoundFileReaderSysMacOS.h"

#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "audio/soundfiles/internal/QVSoundFileExtensions.h"
#include "audio/soundfiles/platform/QVSysAudioFile.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

struct TFileTypeFormat {
    unsigned int fileType;
    char const* format;
};

constexpr TFileTypeFormat kFileTypeFormats[] = {
    {QVSysFourCC("WAVE"), "wav"}, {QVSysFourCC("AIFF"), "aiff"}, {QVSysFourCC("AIFC"), "aifc"},
    {QVSysFourCC("caff"), "caf"}, {QVSysFourCC("NeXT"), "au"},   {QVSysFourCC("Sd2f"), "sd2"},
    {QVSysFourCC("MPG1"), "mp1"}, {QVSysFourCC("MPG2"), "mp2"},  {QVSysFourCC("MPG3"), "mp3"},
    {QVSysFourCC("adts"), "aac"}, {QVSysFourCC("ac-3"), "ac3"},  {QVSysFourCC("m4af"), "m4a"},
    {QVSysFourCC("mp4f"), "mp4"}, {QVSysFourCC("3gpp"), "3gp"},  {QVSysFourCC("3gp2"), "3g2"},
    {QVSysFourCC("amrf"), "amr"},
};

// A linear search is enough for a table this short. A type that is not listed gives the null
// format rather than an error, and Open carries on with it.
QVAudioFormat FormatOfFileType(unsigned int fileType)
{
    for (TFileTypeFormat const& entry : kFileTypeFormats) {
        if (entry.fileType == fileType)
            return QVAudioFormatFromAKString(entry.format);
    }
    return kQVNullAudioFormat;
}

// A compressed stream describes no bits per channel. The lossless format
// carries its source depth in its flags (1 to 4); other compressed formats
// have none to tell.
unsigned int BitsOfCompressedFormat(unsigned int formatID, unsigned int formatFlags)
{
    if (formatID != QVSysFourCC("alac"))
        return 0;
    switch (formatFlags) {
    case 1:
        return 16;
    case 2:
        return 20;
    case 3:
        return 24;
    case 4:
        return 32;
    // Flags outside 1 to 4 give 0, the same answer as for a format that has no depth to tell.
    default:
        return 0;
    }
}

// The four bytes of a code as they lie in memory.
AKString CodeBytes(unsigned int code)
{
    // The code has no terminating zero, so the length 4 must be passed along with the bytes.
    char bytes[4];
    std::memcpy(bytes, &code, sizeof(bytes));
    return AKString(bytes, 4);
}

// One converting read carries at most this many bytes (a 32-bit size).
constexpr unsigned long long kMaxReadBytes = 0xFFFFFFFFull;

}  // namespace

QVSoundFileReader* QVSoundFileReaderSysMacOS::New(AKFilePath const& path)
{
    return new QVSoundFileReaderSysMacOS(path);
}

AKStringArray QVSoundFileReaderSysMacOS::GetRecognizedFileExtensions()
{
    // The function-local static runs the lambda once, on the first call. Later calls copy the
    // stored list, even when it came out empty, so services installed afterwards do not change it.
    static AKStringArray const sExtensions = [] {
        AKStringArray extensions;
        // A failed query may have left part of a list behind; it is dropped so that the result is
        // either complete or empty.
        if (QVSysAudioFile::Get().GetAllExtensions(&extensions) != 0)
            extensions.Clear();
        QVSoundFileExtensionsNormalize(&extensions);
        return extensions;
    }();
    return sExtensions;
}

QVSoundFileReaderSysMacOS::QVSoundFileReaderSysMacOS(AKFilePath const& path) : QVSoundFileReader("CoreAudio", path) {}

QVSoundFileReaderSysMacOS::~QVSoundFileReaderSysMacOS() { Close(); }

// Clearing first keeps a reopened file from listing its properties twice. Open calls this before
// it judges the values, so the raw lines also describe a file refused for its channels, frame
// count or rate.
void QVSoundFileReaderSysMacOS::FillRawInfo(unsigned int fileType, unsigned int bitRate, long long dataOffset,
                                            long long frames, QVSysStreamDescription const& d)
{
    mRawInfo.Clear();
    AppendRawInfoLine(&mRawInfo, "Format:", "[%s]", CodeBytes(fileType).c_str());
    AppendRawInfoLine(&mRawInfo, "FormatID:", "[%s]", CodeBytes(d.formatID).c_str());
    AppendRawInfoLine(&mRawInfo, "FormatFlags:", "%u", d.formatFlags);
    AppendRawInfoLine(&mRawInfo, "BytesPerPacket:", "%u", d.bytesPerPacket);
    AppendRawInfoLine(&mRawInfo, "FramesPerPacket:", "%u", d.framesPerPacket);
    AppendRawInfoLine(&mRawInfo, "BytesPerFrame:", "%u", d.bytesPerFrame);
    AppendRawInfoLine(&mRawInfo, "ChannelsPerFrame:", "%u", d.channelsPerFrame);
    AppendRawInfoLine(&mRawInfo, "BitsPerChannel:", "%u", d.bitsPerChannel);
    AppendRawInfoLine(&mRawInfo, "Reserved:", "%u", d.reserved);
    AppendRawInfoLine(&mRawInfo, "SampleRate:", "%.3lf", d.sampleRate);
    AppendRawInfoLine(&mRawInfo, "FrameOffset:", "%lld", dataOffset);
    AppendRawInfoLine(&mRawInfo, "FrameCount:", "%lld", frames);
    AppendRawInfoLine(&mRawInfo, "BitRate:", "%u", bitRate);
}

int QVSoundFileReaderSysMacOS::Open()
{
    if (IsOpened())
        return AKLogError(kQVErrorSoundFileYetOpened, "The sound-file \"%s\" is already opened", mPath.c_str());
    if (mPath.IsEmpty())
        return AKLogError(kQVErrorSoundFileCantOpen, "Can't open (for read) sound-file \"%s\"", mPath.c_str());

    // The services are remembered before the first call, because Close needs them to release
    // whatever the chain below managed to open.
    mServices = &QVSysAudioFile::Get();
    char systemPath[kAKSystemPathMaxSize];
    // The order matters: the converting reader wraps the plain handle, so it can only be made once
    // OpenFile has succeeded. If the wrapping fails, Close still finds mFile and closes it.
    if (!AKFileUtils::GetAsSystemPath(systemPath, mPath, false) || mServices->OpenFile(systemPath, &mFile) != 0 ||
        mServices->WrapFile(mFile, &mExtFile) != 0) {
        Close();
        return AKLogError(kQVErrorSoundFileCantOpen, "Can't open (for read) sound-file \"%s\"", mPath.c_str());
    }

    unsigned int fileType = 0;
    unsigned int bitRate = 0;
    long long dataOffset = 0;
    long long frames = 0;
    QVSysStreamDescription description;
    // Starts from zeros so that a field the services leave alone reads as 0 and not as stray
    // memory.
    std::memset(&description, 0, sizeof(description));
    if (mServices->GetFileType(mFile, &fileType) != 0 || mServices->GetBitRate(mFile, &bitRate) != 0 ||
        mServices->GetDataOffset(mFile, &dataOffset) != 0 || mServices->GetFileLengthFrames(mExtFile, &frames) != 0 ||
        mServices->GetFileDataFormat(mExtFile, &description) != 0) {
        Close();
        return AKLogError(kQVErrorSoundFileCantGetInfo, "Can't get info of sound-file \"%s\"", mPath.c_str());
    }

    FillRawInfo(fileType, bitRate, dataOffset, frames, description);

    unsigned int const channels = description.channelsPerFrame;
    double const rate = description.sampleRate;
    // Written as a negated comparison so that a NaN rate is refused too; rate <= 0.0 would let it
    // through. The sign of frames must be checked here, before the cast to unsigned below turns a
    // negative count into a huge one.
    if (channels == 0 || frames < 0 || !(rate > 0.0)) {
        Close();
        return AKLogError(kQVErrorSoundFileCantGetInfo, "Can't get info of sound-file \"%s\"", mPath.c_str());
    }

    QVAudioFormat const format = FormatOfFileType(fileType);
    // The services report bits per second and the file info takes kbit/s: 128000 becomes 128.
    double const kbitRate = bitRate * 0.001;
    unsigned long long const frameCount = static_cast<unsigned long long>(frames);
    if (description.formatID == kQVSysAudioFormatLinearPCM) {
        // The bit count is the base value and the flags are added to it. Float is tested first, so
        // a float file without the signed flag is not marked unsigned. For example, 8-bit samples
        // with no flag set become 8 with the unsigned and little-endian marks.
        QVAudioPCMInfo pcmInfo = static_cast<QVAudioPCMInfo>(description.bitsPerChannel);
        if (description.formatFlags & kQVSysAudioFormatFlagIsFloat)
            pcmInfo |= kQVAudioPCMInfoFloat;
        else if (!(description.formatFlags & kQVSysAudioFormatFlagIsSignedInteger))
            pcmInfo |= kQVAudioPCMInfoUnsigned;
        pcmInfo |= (description.formatFlags & kQVSysAudioFormatFlagIsBigEndian) ? kQVAudioPCMInfoBigEndian
                                                                                : kQVAudioPCMInfoLittleEndian;
        // An offset beyond 31 bits cannot be mapped: the file is decoded instead.
        int const offset = dataOffset >= 0 && dataOffset <= INT_MAX ? static_cast<int>(dataOffset) : -1;
        mFileInfo.SetupForMemMap(format, channels, frameCount, rate, pcmInfo, offset, kbitRate);
    } else {
        // A depth given by the stream description wins; the format flags are consulted only when
        // it is 0. A lossless stream with flags 3 is thus described with 24 bits.
        unsigned int const bits = description.bitsPerChannel != 0
                                      ? description.bitsPerChannel
                                      : BitsOfCompressedFormat(description.formatID, description.formatFlags);
        mFileInfo.SetupForRead(format, channels, frameCount, rate, bits, kbitRate);
    }

    // The client format is what the converting reader must output: packed native floats, one frame
    // per packet. With 2 channels a frame and a packet are both 8 bytes, which is the layout
    // ReadNextFrames relies on when it computes buffer sizes.
    QVSysStreamDescription client;
    std::memset(&client, 0, sizeof(client));
    client.sampleRate = rate;
    client.formatID = kQVSysAudioFormatLinearPCM;
    client.formatFlags = kQVSysAudioFormatFlagIsFloat;
    client.bytesPerPacket = 4 * channels;
    client.framesPerPacket = 1;
    client.bytesPerFrame = 4 * channels;
    client.channelsPerFrame = channels;
    client.bitsPerChannel = 32;
    // The origin is taken before any frame is read, so it is the value Tell gives for the first
    // frame; SkipNextFrames subtracts it.
    if (mServices->SetClientDataFormat(mExtFile, client) != 0 || mServices->Tell(mExtFile, &mOrigin) != 0) {
        Close();
        return AKLogError(kQVErrorSoundFileCantInit, "Can't init the decoder for sound-file \"%s\"", mPath.c_str());
    }

    mPosition = 0;
    mEndReached = false;
    return 0;
}

// The converting reader goes first because it works on top of the plain file handle. Every handle
// is reset to null, so a second call, such as the destructor's after an explicit Close, does
// nothing.
void QVSoundFileReaderSysMacOS::Close()
{
    if (mServices != nullptr) {
        if (mExtFile != nullptr)
            mServices->DisposeExtFile(mExtFile);
        if (mFile != nullptr)
            mServices->CloseFile(mFile);
    }
    mExtFile = nullptr;
    mFile = nullptr;
    mServices = nullptr;
    mOrigin = 0;
    mPosition = 0;
    mEndReached = false;
}

int QVSoundFileReaderSysMacOS::ReadNextFrames(float* frames, unsigned long long* count) const
{
    int refused = 0;
    if (!BeginTransfer(count, &refused))
        return refused;

    unsigned long long const wanted = *count;
    unsigned int const channels = mFileInfo.channelCount;
    unsigned long long delivered = 0;
    int status = 0;
    // A request for 0 frames must stay out of this block: it would deliver nothing and be taken
    // for the end of the file.
    if (wanted > 0 && !mEndReached && frames != nullptr && channels > 0) {
        // The services count frames and bytes in 32 bits: long requests go in pieces.
        unsigned long long const maxPiece = kMaxReadBytes / (4ull * channels);
        while (delivered < wanted) {
            // The piece goes in as the frames asked for and comes back as the frames read. With 2
            // channels maxPiece is 4294967295 / 8 = 536870911 frames, or 4294967288 bytes, which
            // still fits the 32-bit size.
            unsigned int piece = static_cast<unsigned int>(std::min(wanted - delivered, maxPiece));
            QVSysAudioBuffer buffer = {channels, static_cast<unsigned int>(piece * 4ull * channels),
                                       frames + delivered * channels};
            if (mServices->Read(mExtFile, &piece, &buffer) != 0) {
                status = AKLogError(kQVErrorSoundFileCantRead, "Can't read sound-file \"%s\"", mPath.c_str());
                // A failed request counts as a whole: pieces already read are not reported, and
                // mPosition and mEndReached keep their values.
                delivered = 0;
                break;
            }
            if (piece == 0)
                break;
            // The clamp keeps delivered from passing wanted, whose difference is unsigned and
            // would wrap around.
            delivered += std::min<unsigned long long>(piece, wanted - delivered);
        }
        if (status == 0) {
            mPosition += delivered;
            // A short read is not yet the end; only a request that delivers nothing sets the flag.
            // From then on reads and skips answer 0 frames without asking the services.
            mEndReached = delivered == 0;
        }
    }
    ZeroTail(frames, wanted, delivered);
    *count = delivered;
    return status;
}

int QVSoundFileReaderSysMacOS::SkipNextFrames(unsigned long long* count) const
{
    int refused = 0;
    if (!BeginTransfer(count, &refused))
        return refused;
    if (*count == 0 || mEndReached) {
        *count = 0;
        return 0;
    }
    // The skip is measured, not assumed: the count returned is the distance between two Tell
    // calls. With an origin of 2112, a Tell of 2612 and 100 frames to skip, Seek gets 2612 + 100 -
    // 2112 = 600, and a Tell of 2712 afterwards reports 100.
    long long before = 0;
    long long after = 0;
    // Tell counts from the origin the services reported at opening; Seek does not.
    if (mServices->Tell(mExtFile, &before) != 0 ||
        mServices->Seek(mExtFile, before + static_cast<long long>(*count) - mOrigin) != 0 ||
        mServices->Tell(mExtFile, &after) != 0 || after < before) {
        *count = 0;
        return AKLogError(kQVErrorSoundFileCantSkip, "Can't skip in sound-file \"%s\"", mPath.c_str());
    }
    *count = static_cast<unsigned long long>(after - before);
    mPosition += *count;
    return 0;
}

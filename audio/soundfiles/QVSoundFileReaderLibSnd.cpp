/*
 * Reads sound files through libsndfile behind the QVSoundFileReader interface. Open passes a
 * descriptor to the library, refuses headers it cannot use and describes the sound in mFileInfo,
 * either for memory mapping or for decoding. The reading and skipping methods then advance one
 * shared libsndfile handle, keeping mPosition and mEndReached in step with it, and each first asks
 * BeginTransfer whether it may go on. Two static queries, for the known extensions and for files
 * still being written, need no reader object.
 */
#include "audio/soundfiles/QVSoundFileReaderLibSnd.h"

#include "foundation/files/AKFileKinds.h"
#include "foundation/system/AKLog.h"
#include "audio/soundfiles/internal/QVSndFileFormats.h"
#include "audio/soundfiles/internal/QVSoundFileExtensions.h"

#include <cstring>

QVSoundFileReader* QVSoundFileReaderLibSnd::New(AKFilePath const& path) { return new QVSoundFileReaderLibSnd(path); }

AKStringArray QVSoundFileReaderLibSnd::GetRecognizedFileExtensions()
{
    // Built on the first call and kept; later calls only return it.
    static AKStringArray const sExtensions = [] {
        AKStringArray extensions;
        int majorCount = 0;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &majorCount, sizeof(majorCount));
        for (int index = 0; index < majorCount; ++index) {
            SF_FORMAT_INFO info;
            std::memset(&info, 0, sizeof(info));
            // For this command the format field carries the index in, and libsndfile replaces it
            // with the format it describes.
            info.format = index;
            if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof(info)) == 0 && info.extension != nullptr)
                extensions.Push(AKString(info.extension));
        }
        // libsndfile names AIFF files "aiff" and Ogg files by one of their
        // two usual extensions only.
        extensions.Push(AKString("aif"));
        // Whichever of the two Ogg spellings is listed brings in the other; a library without Ogg
        // support gets neither.
        if (extensions.Find(AKString("oga"), nullptr))
            extensions.Push(AKString("ogg"));
        else if (extensions.Find(AKString("ogg"), nullptr))
            extensions.Push(AKString("oga"));
        QVSoundFileExtensionsNormalize(&extensions);
        return extensions;
    }();
    return sExtensions;
}

// False also covers a file that cannot be opened or that libsndfile does not recognise, so it does
// not prove that the file is complete.
bool QVSoundFileReaderLibSnd::IsStillBeingWritten(AKFilePath const& path)
{
    int descriptor = -1;
    char const* kind = nullptr;
    if (AKFileOpenRegularForRead(path, &descriptor, &kind) != 0)
        return false;
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    // SF_TRUE hands the descriptor over, so sf_close closes it as well and it must not be closed
    // again here.
    SNDFILE* const handle = sf_open_fd(descriptor, SFM_READ, &info, SF_TRUE);
    if (handle == nullptr)
        return false;
    bool const unfinished = QVSndFileHeaderUnfinished(path, info);
    sf_close(handle);
    return unfinished;
}

QVSoundFileReaderLibSnd::QVSoundFileReaderLibSnd(AKFilePath const& path) : QVSoundFileReader("SndFile", path) {}

QVSoundFileReaderLibSnd::~QVSoundFileReaderLibSnd() { Close(); }

// Any failure after libsndfile has opened the file goes through Close, so no handle outlives a
// refused file. The order matters: the header's figures are checked before they are cast to
// unsigned and used for sizes.
int QVSoundFileReaderLibSnd::Open()
{
    if (IsOpened())
        return AKLogError(kQVErrorSoundFileYetOpened, "The sound-file \"%s\" is already opened", mPath.c_str());
    if (mPath.IsEmpty())
        return AKLogError(kQVErrorSoundFileCantOpen, "Can't open (for read) sound-file \"%s\"", mPath.c_str());

    SF_INFO info;
    // libsndfile expects the format field to be 0 when it opens a file for reading, except for
    // headerless data.
    std::memset(&info, 0, sizeof(info));
    int descriptor = -1;
    if (int const status = OpenRegularFile(&descriptor); status != 0)
        return status;
    // libsndfile owns the descriptor from here, closing it also when it
    // fails.
    mHandle = sf_open_fd(descriptor, SFM_READ, &info, SF_TRUE);
    if (mHandle == nullptr) {
        Close();
        return AKLogError(kQVErrorSoundFileCantOpen, "Can't open (for read) sound-file \"%s\"", mPath.c_str());
    }

    // Filled before the header is judged, so the raw figures are there even for a file refused
    // below.
    mRawInfo.Clear();
    AppendRawInfoLine(&mRawInfo, "format:", "0x%08X", static_cast<unsigned int>(info.format));
    AppendRawInfoLine(&mRawInfo, "samplerate:", "%d", info.samplerate);
    AppendRawInfoLine(&mRawInfo, "channels:", "%d", info.channels);
    AppendRawInfoLine(&mRawInfo, "frames:", "%u", static_cast<unsigned int>(info.frames));
    AppendRawInfoLine(&mRawInfo, "sections:", "%d", info.sections);
    AppendRawInfoLine(&mRawInfo, "seekable:", "%d", info.seekable);

    if (info.channels <= 0 || info.frames < 0 || info.samplerate <= 0) {
        Close();
        return AKLogError(kQVErrorSoundFileCantGetInfo, "Can't get info of sound-file \"%s\"", mPath.c_str());
    }
    // Read as its header says, never past it: a header still saying nothing
    // of the samples after it is refused rather than taken for an empty sound.
    if (QVSndFileHeaderUnfinished(mPath, info)) {
        Close();
        return AKLogError(kQVErrorSoundFileCantGetInfo,
                          "Can't get info of sound-file \"%s\": its header announces no samples yet while samples "
                          "follow it: it is still being written",
                          mPath.c_str());
    }

    QVAudioFormat const format = QVSndFileGetAudioFormat(info.format & SF_FORMAT_TYPEMASK);
    double const byteRate = static_cast<double>(sf_current_byterate(mHandle));
    // Bytes per second to kilobits per second: 176400 for 16-bit stereo at 44100 Hz becomes
    // 1411.2. libsndfile answers -1 when it does not know the rate, which becomes 0 here.
    double const bitRate = byteRate > 0.0 ? byteRate * 0.008 : 0.0;
    unsigned int const channels = static_cast<unsigned int>(info.channels);
    unsigned long long const frames = static_cast<unsigned long long>(info.frames);
    double const rate = static_cast<double>(info.samplerate);

    QVAudioPCMInfo const pcmInfo = QVSndFileGetRawPCMInfo(info.format);
    // The size passed is that of one whole frame, 4 bytes for 16-bit stereo. A format without raw
    // PCM info skips the measuring and gets -1, which selects decoding below.
    int const offset =
        pcmInfo != 0 ? QVSndFileMeasureRawDataOffset(mPath, frames, channels * QVAudioPCMInfoGetBytesPerSample(pcmInfo))
                     : -1;
    // Also a raw file whose samples cannot be found where the header says is
    // decoded: decoding reads what is there.
    bool const described =
        offset >= 0 ? mFileInfo.SetupForMemMap(format, channels, frames, rate, pcmInfo, offset, bitRate)
                    : mFileInfo.SetupForRead(format, channels, frames, rate,
                                             QVSndFileGetSubtypeBits(info.format & SF_FORMAT_SUBMASK), bitRate);
    if (!described) {
        // A header the sound cannot be described from (a byte rate or a
        // format the engine cannot use) opens nothing.
        Close();
        return AKLogError(kQVErrorSoundFileCantGetInfo, "Can't get info of sound-file \"%s\"", mPath.c_str());
    }

    mPosition = 0;
    mEndReached = false;
    return 0;
}

// Works in any state, also after a failed open or twice in a row, because the handle is set to
// null once closed.
void QVSoundFileReaderLibSnd::Close()
{
    if (mHandle != nullptr) {
        sf_close(mHandle);
        mHandle = nullptr;
    }
    mPosition = 0;
    mEndReached = false;
}

// `count` holds the frames wanted on entry and the frames delivered on return; `frames` needs room
// for that many times the channel count. Null `frames` reads nothing and is not an error.
int QVSoundFileReaderLibSnd::ReadNextFrames(float* frames, unsigned long long* count) const
{
    int refused = 0;
    if (!BeginTransfer(count, &refused))
        return refused;

    unsigned long long const wanted = *count;
    unsigned long long delivered = 0;
    int status = 0;
    if (wanted > 0 && !mEndReached && frames != nullptr) {
        sf_count_t const read = sf_readf_float(mHandle, frames, static_cast<sf_count_t>(wanted));
        if (read < 0) {
            status = AKLogError(kQVErrorSoundFileCantRead, "Can't read sound-file \"%s\"", mPath.c_str());
        } else {
            delivered = static_cast<unsigned long long>(read);
            mPosition += delivered;
            // Only a read of nothing marks the end. With 1000 frames left and 4096 wanted, this
            // call delivers 1000 and the next one delivers 0 and sets the flag, after which
            // libsndfile is no longer asked.
            mEndReached = delivered == 0;
        }
    }
    // Reached after a failed read and at the end too, then with 0 delivered.
    ZeroTail(frames, wanted, delivered);
    *count = delivered;
    return status;
}

bool QVSoundFileReaderLibSnd::CanReadRawFrames() const
{
    // Open may have chosen decoding, in which case there is no raw layout to read. A sample size
    // above 0 also keeps ReadNextRawFrames from dividing by zero.
    return IsOpened() && QVAudioPCMInfoIsValid(mFileInfo.pcmInfo) && mFileInfo.rawDataOffset >= 0 &&
           QVAudioPCMInfoGetBytesPerSample(mFileInfo.pcmInfo) > 0;
}

int QVSoundFileReaderLibSnd::ReadNextRawFrames(unsigned char* bytes, unsigned long long* count) const
{
    int refused = 0;
    if (!BeginTransfer(count, &refused))
        return refused;
    if (!CanReadRawFrames()) {
        *count = 0;
        return AKLogError(kQVErrorSoundFileCantRead, "Can't read sound-file \"%s\"", mPath.c_str());
    }
    // Bytes of one frame across all channels, 2 * 2 = 4 for 16-bit stereo, so 1024 frames ask for
    // 4096 bytes. The cast comes first so that the product is computed in 64 bits.
    unsigned long long const frameBytes =
        static_cast<unsigned long long>(QVAudioPCMInfoGetBytesPerSample(mFileInfo.pcmInfo)) * mFileInfo.channelCount;
    unsigned long long const wanted = *count;
    unsigned long long delivered = 0;
    int status = 0;
    if (wanted > 0 && !mEndReached && bytes != nullptr) {
        // Whole frames only: libsndfile refuses a byte count that is not.
        sf_count_t const read = sf_read_raw(mHandle, bytes, static_cast<sf_count_t>(wanted * frameBytes));
        if (read < 0) {
            status = AKLogError(kQVErrorSoundFileCantRead, "Can't read sound-file \"%s\"", mPath.c_str());
        } else {
            // libsndfile counts bytes here, while mPosition and the caller count frames. Unlike in
            // ReadNextFrames, the buffer past the delivered frames is left untouched.
            delivered = static_cast<unsigned long long>(read) / frameBytes;
            mPosition += delivered;
            mEndReached = delivered == 0;
        }
    }
    *count = delivered;
    return status;
}

int QVSoundFileReaderLibSnd::SkipNextFrames(unsigned long long* count) const
{
    int refused = 0;
    if (!BeginTransfer(count, &refused))
        return refused;
    if (*count == 0 || mEndReached) {
        *count = 0;
        return 0;
    }
    // A seek by 0 only asks for the current position, and the difference between the two positions
    // is what was skipped. libsndfile answers -1 to a seek past the end, so a request for more
    // frames than are left is an error with a count of 0, not a partial skip.
    sf_count_t const before = sf_seek(mHandle, 0, SEEK_CUR);
    sf_count_t const after = before >= 0 ? sf_seek(mHandle, static_cast<sf_count_t>(*count), SEEK_CUR) : -1;
    if (before < 0 || after < 0 || after < before) {
        *count = 0;
        return AKLogError(kQVErrorSoundFileCantSkip, "Can't skip in sound-file \"%s\"", mPath.c_str());
    }
    *count = static_cast<unsigned long long>(after - before);
    // mEndReached is left alone: after a skip exactly to the end, the next read finds nothing and
    // sets it.
    mPosition += *count;
    return 0;
}

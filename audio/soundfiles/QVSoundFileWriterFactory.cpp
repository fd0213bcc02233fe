// The writer factory: the implementation that writes a description,
// libsndfile asked first, then the MP3 writer.

#include "audio/soundfiles/QVSoundFileWriter.h"
#include "audio/soundfiles/QVSoundFileWriterLibLame.h"
#include "audio/soundfiles/QVSoundFileWriterLibSnd.h"

// A description that both implementations accept goes to libsndfile, because it is asked first.
// The caller owns the closed writer returned, and must handle null.
QVSoundFileWriter* QVSoundFileWriter::New(AKFilePath const& path, QVAudioFileInfo const& info)
{
    if (path.IsEmpty() || !info.IsValid())
        return nullptr;
    if (QVSoundFileWriterLibSnd::IsSupportedFileFormat(info))
        return new QVSoundFileWriterLibSnd(path, info);
    if (QVSoundFileWriterLibLame::IsSupportedFileFormat(info))
        return new QVSoundFileWriterLibLame(path, info);
    return nullptr;
}

QVSoundFileWriter* QVSoundFileWriter::New(AKFilePath const& path, QVAudioFormat format, unsigned int channelCount,
                                          double sampleRate, QVAudioPCMInfo pcmInfo, double bitRate)
{
    QVAudioFileInfo info;
    info.Clear();
    // Any PCM info of 0 or less is replaced by 16 before the description is built; a positive one
    // passes unchanged.
    info.SetupForWrite(format, channelCount, sampleRate, pcmInfo > 0 ? pcmInfo : 16, bitRate);
    return New(path, info);
}

// The order of the questions does not matter here, unlike in New, since only a yes or no comes
// out.
bool QVSoundFileWriter::IsSupportedFileFormat(QVAudioFileInfo const& info)
{
    if (!info.IsValid())
        return false;
    if (QVSoundFileWriterLibLame::IsSupportedFileFormat(info))
        return true;
    return QVSoundFileWriterLibSnd::IsSupportedFileFormat(info);
}

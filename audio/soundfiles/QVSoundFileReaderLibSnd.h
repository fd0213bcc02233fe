#pragma once

// QVSoundFileReaderLibSnd: the sound-file reader over libsndfile, for every
// format libsndfile reads. WAV and AIFF files of plain integer or float
// samples are described for memory mapping: their PCM info and the byte
// offset of their first sample, measured by a second, stream-based opening.
// Every other file is described for decoding (PCM info 0, offset -1).
// A file is read as its header says, never past it: a header announcing
// more than the file holds gives what is there; one still announcing no
// samples while samples follow it (a recorder's file not yet finished) is
// refused.
// Skipping seeks, so it lands on exactly the asked frame.

#include "audio/soundfiles/QVSoundFileReader.h"

struct sf_private_tag;

class QVSoundFileReaderLibSnd : public QVSoundFileReader
{
public:
    // A new closed reader.
    static QVSoundFileReader* New(AKFilePath const& path);
    // The extension of every major format libsndfile reports, "aif", and
    // both "ogg" and "oga" when it names either; lower case, sorted, each
    // once. Built on first use.
    static AKStringArray GetRecognizedFileExtensions();
    // Whether the file is a raw PCM file still being written: its header
    // announces no samples yet while samples follow it (Open refuses it).
    static bool IsStillBeingWritten(AKFilePath const& path);

    explicit QVSoundFileReaderLibSnd(AKFilePath const& path);
    ~QVSoundFileReaderLibSnd() override;

    QVSoundFileReaderLibSnd(QVSoundFileReaderLibSnd const&) = delete;
    QVSoundFileReaderLibSnd& operator=(QVSoundFileReaderLibSnd const&) = delete;

    bool IsOpened() const override { return mHandle != nullptr; }
    // kQVErrorSoundFileYetOpened open, kQVErrorSoundFileCantOpen empty path or
    // not openable, kQVErrorSoundFileCantGetInfo no channel, a negative frame
    // count or no positive rate.
    int Open() override;
    void Close() override;
    int ReadNextFrames(float* frames, unsigned long long* count) const override;
    bool IsSkipNextFramesSafe() const override { return true; }
    int SkipNextFrames(unsigned long long* count) const override;
    // Raw PCM files described for mapping are read raw through libsndfile,
    // which keeps to the sound's data and frame count.
    bool CanReadRawFrames() const override;
    int ReadNextRawFrames(unsigned char* bytes, unsigned long long* count) const override;
    using QVSoundFileReader::ReadNextFrames;
    using QVSoundFileReader::SkipNextFrames;

private:
    sf_private_tag* mHandle = nullptr;
};

/*
 * Handles carry a pointer to a scripted file, and that pointer is the link between an open handle
 * and its data. OpenFile looks the path up; WrapFile passes the pointer on to a second handle with
 * a position of its own, and the calls that count, seek and read frames work on that one. Read
 * fails until SetClientDataFormat has succeeded on the same handle. Both kinds of handle share one
 * live count, so it returns to zero when each has been given back through its own call.
 */
#pragma once

// A stand-in for the system's audio-file services: files are scripted by
// path (type, properties, stream description and the float frames the
// converting reader delivers), any call can be made to fail, and the fake
// records which paths it was asked to open and how many handles are alive.
// Installed with QVSysAudioFile::Install while a test needs it.

#include "audio/soundfiles/platform/QVSysAudioFile.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// A scripted file.
struct FakeSysFile {
    // A script holds one value, so a file fails at one chosen step and the other steps behave
    // normally.
    enum FailAt {
        kFailNowhere,
        kFailOpen,
        kFailWrap,
        kFailFileType,
        kFailBitRate,
        kFailDataOffset,
        kFailLength,
        kFailDataFormat,
        kFailClientFormat,
        kFailFirstTell,
        kFailRead,
        kFailSeek,
    };

    unsigned int fileType = QVSysFourCC("WAVE");
    unsigned int bitRate = 1411200;
    long long dataOffset = 44;
    // Reported as the length, independently of samples: reads stop where samples end, so a test
    // can announce more or fewer frames than are delivered.
    long long frames = 0;
    long long origin = 0;  // added to every Tell, as decoders with priming frames report
    QVSysStreamDescription description = {
        44100.0, kQVSysAudioFormatLinearPCM, kQVSysAudioFormatFlagIsSignedInteger, 4, 1, 4, 2, 16, 0};
    std::vector<float> samples;  // interleaved, what reads deliver
    FailAt failAt = kFailNowhere;
};

// Points into the files map, whose entries stay in place when others are added. Erasing an entry
// while a handle to it lives leaves the pointer dangling.
struct QVSysAudioFileHandle {
    FakeSysFile const* file;
};

struct QVSysExtAudioFileHandle {
    FakeSysFile const* file;
    long long position;  // frames from the start of the samples
    bool clientSet;
    int tellCount;
};

class FakeSysAudioFile : public QVSysAudioFile
{
public:
    AKStringArray extensions;
    int extensionsStatus = 0;
    std::map<std::string, FakeSysFile> files;
    // Mutable because the interface's calls are const and still have to leave their trace here.
    mutable std::vector<std::string> openRequests;
    mutable int liveHandles = 0;
    mutable QVSysStreamDescription lastClientFormat = {};

    int GetAllExtensions(AKStringArray* out) const override
    {
        *out = extensions;
        return extensionsStatus;
    }

    int OpenFile(char const* systemPath, QVSysAudioFileHandle** file) const override
    {
        *file = nullptr;
        // Recorded before the lookup, so refused and unknown paths show up too.
        openRequests.push_back(systemPath);
        auto it = files.find(systemPath);
        if (it == files.end() || it->second.failAt == FakeSysFile::kFailOpen)
            return kQVSysAudioFileErrorUnsupported;
        *file = new QVSysAudioFileHandle{&it->second};
        ++liveHandles;
        return 0;
    }

    int WrapFile(QVSysAudioFileHandle* file, QVSysExtAudioFileHandle** extFile) const override
    {
        *extFile = nullptr;
        if (file->file->failAt == FakeSysFile::kFailWrap)
            return kFailure;
        *extFile = new QVSysExtAudioFileHandle{file->file, 0, false, 0};
        ++liveHandles;
        return 0;
    }

    void DisposeExtFile(QVSysExtAudioFileHandle* extFile) const override
    {
        delete extFile;
        --liveHandles;
    }

    void CloseFile(QVSysAudioFileHandle* file) const override
    {
        delete file;
        --liveHandles;
    }

    // The value is written even when the call is scripted to fail, so the status alone tells the
    // caller whether to use it. The getters below do the same.
    int GetFileType(QVSysAudioFileHandle* file, unsigned int* type) const override
    {
        *type = file->file->fileType;
        return Fails(file->file, FakeSysFile::kFailFileType);
    }

    int GetBitRate(QVSysAudioFileHandle* file, unsigned int* bitRate) const override
    {
        *bitRate = file->file->bitRate;
        return Fails(file->file, FakeSysFile::kFailBitRate);
    }

    int GetDataOffset(QVSysAudioFileHandle* file, long long* offset) const override
    {
        *offset = file->file->dataOffset;
        return Fails(file->file, FakeSysFile::kFailDataOffset);
    }

    int GetFileLengthFrames(QVSysExtAudioFileHandle* extFile, long long* frames) const override
    {
        *frames = extFile->file->frames;
        return Fails(extFile->file, FakeSysFile::kFailLength);
    }

    int GetFileDataFormat(QVSysExtAudioFileHandle* extFile, QVSysStreamDescription* description) const override
    {
        *description = extFile->file->description;
        return Fails(extFile->file, FakeSysFile::kFailDataFormat);
    }

    int SetClientDataFormat(QVSysExtAudioFileHandle* extFile, QVSysStreamDescription const& description) const override
    {
        lastClientFormat = description;
        if (extFile->file->failAt == FakeSysFile::kFailClientFormat)
            return kFailure;
        extFile->clientSet = true;
        return 0;
    }

    int Tell(QVSysExtAudioFileHandle* extFile, long long* frame) const override
    {
        // The increment stands left of the &&, so it happens on each call; a scripted failure hits
        // the first Tell and later ones succeed.
        if (extFile->tellCount++ == 0 && extFile->file->failAt == FakeSysFile::kFailFirstTell)
            return kFailure;
        *frame = extFile->position + extFile->file->origin;
        return 0;
    }

    int Seek(QVSysExtAudioFileHandle* extFile, long long frame) const override
    {
        // The end itself is a valid target: with 10 frames, 10 is accepted and 11 refused. The
        // origin plays no part here, unlike in Tell.
        if (extFile->file->failAt == FakeSysFile::kFailSeek || frame < 0 || frame > FrameCount(extFile))
            return kFailure;
        extFile->position = frame;
        return 0;
    }

    int Read(QVSysExtAudioFileHandle* extFile, unsigned int* frames, QVSysAudioBuffer* buffer) const override
    {
        unsigned int const channels = extFile->file->description.channelsPerFrame;
        // The byte size must match the request exactly: 100 stereo frames of 4-byte floats need
        // 100 * 4 * 2 = 800 bytes.
        if (extFile->file->failAt == FakeSysFile::kFailRead || !extFile->clientSet ||
            buffer->channelCount != channels || buffer->byteSize != *frames * 4u * channels) {
            *frames = 0;
            return kFailure;
        }
        // At the end this is 0, and Read then succeeds with a count of 0. Seek and Read both keep
        // the position within the frame count, so it does not go negative while the script stays
        // unchanged.
        long long const left = FrameCount(extFile) - extFile->position;
        unsigned int const count = static_cast<unsigned int>(std::min<long long>(*frames, left));
        float const* from = extFile->file->samples.data() + extFile->position * channels;
        std::copy(from, from + count * channels, static_cast<float*>(buffer->data));
        extFile->position += count;
        *frames = count;
        buffer->byteSize = count * 4u * channels;
        return 0;
    }

private:
    static constexpr int kFailure = -50;

    static int Fails(FakeSysFile const* file, FakeSysFile::FailAt at) { return file->failAt == at ? kFailure : 0; }

    static long long FrameCount(QVSysExtAudioFileHandle const* extFile)
    {
        unsigned int const channels = extFile->file->description.channelsPerFrame;
        // An incomplete last frame is dropped: 5 floats in stereo give 2 frames. The test for zero
        // channels avoids a division by zero.
        return channels == 0 ? 0 : static_cast<long long>(extFile->file->samples.size() / channels);
    }
};

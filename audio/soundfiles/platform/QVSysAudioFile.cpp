// QVSysAudioFile: the do-nothing services of a system without audio-file
// services, and the installed services.

#include "audio/soundfiles/platform/QVSysAudioFile.h"

#include <atomic>

namespace {

// Never destroyed: readers may still close files while statics are torn down.
QVSysAudioFile const& DefaultServices()
{
    // Built on the first call, once even if several threads arrive together.
    static QVSysAudioFile const* const sDefault = new QVSysAudioFile();
    return *sDefault;
}

// Null means nothing is installed, and Get then falls back to the default services.
std::atomic<QVSysAudioFile const*> sInstalled{nullptr};

}  // namespace

int QVSysAudioFile::GetAllExtensions(AKStringArray* extensions) const
{
    // The list is emptied despite the failure, so a caller that ignores the status finds no stale
    // extensions.
    if (extensions != nullptr)
        extensions->Clear();
    return kQVSysAudioFileErrorUnsupported;
}

int QVSysAudioFile::OpenFile(char const*, QVSysAudioFileHandle** file) const
{
    if (file != nullptr)
        *file = nullptr;
    return kQVSysAudioFileErrorUnsupported;
}

int QVSysAudioFile::WrapFile(QVSysAudioFileHandle*, QVSysExtAudioFileHandle** extFile) const
{
    if (extFile != nullptr)
        *extFile = nullptr;
    return kQVSysAudioFileErrorUnsupported;
}

// Nothing to release here, since OpenFile and WrapFile of this base never hand out a handle.
void QVSysAudioFile::DisposeExtFile(QVSysExtAudioFileHandle*) const {}

void QVSysAudioFile::CloseFile(QVSysAudioFileHandle*) const {}

// Unlike the opening calls, the property calls leave their output untouched, so the status must be
// checked before the value is used.
int QVSysAudioFile::GetFileType(QVSysAudioFileHandle*, unsigned int*) const { return kQVSysAudioFileErrorUnsupported; }

int QVSysAudioFile::GetBitRate(QVSysAudioFileHandle*, unsigned int*) const { return kQVSysAudioFileErrorUnsupported; }

int QVSysAudioFile::GetDataOffset(QVSysAudioFileHandle*, long long*) const { return kQVSysAudioFileErrorUnsupported; }

int QVSysAudioFile::GetFileLengthFrames(QVSysExtAudioFileHandle*, long long*) const
{
    return kQVSysAudioFileErrorUnsupported;
}

int QVSysAudioFile::GetFileDataFormat(QVSysExtAudioFileHandle*, QVSysStreamDescription*) const
{
    return kQVSysAudioFileErrorUnsupported;
}

int QVSysAudioFile::SetClientDataFormat(QVSysExtAudioFileHandle*, QVSysStreamDescription const&) const
{
    return kQVSysAudioFileErrorUnsupported;
}

int QVSysAudioFile::Tell(QVSysExtAudioFileHandle*, long long*) const { return kQVSysAudioFileErrorUnsupported; }

int QVSysAudioFile::Seek(QVSysExtAudioFileHandle*, long long) const { return kQVSysAudioFileErrorUnsupported; }

int QVSysAudioFile::Read(QVSysExtAudioFileHandle*, unsigned int* frames, QVSysAudioBuffer*) const
{
    // Zero frames read; the buffer and its byteSize keep what the caller put there.
    if (frames != nullptr)
        *frames = 0;
    return kQVSysAudioFileErrorUnsupported;
}

// The release store pairs with the acquire load in Get: a thread that sees the new pointer also
// sees the object as it was set up before Install.
void QVSysAudioFile::Install(QVSysAudioFile const* services) { sInstalled.store(services, std::memory_order_release); }

QVSysAudioFile const& QVSysAudioFile::Get()
{
    // Loaded once into a local, so the null test and the dereference use the same pointer even if
    // Install runs in between.
    QVSysAudioFile const* services = sInstalled.load(std::memory_order_acquire);
    return services != nullptr ? *services : DefaultServices();
}

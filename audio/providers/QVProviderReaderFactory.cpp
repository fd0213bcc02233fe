// QVProviderReaderFactory: the providers' readers.

#include "audio/providers/QVProviderReaderFactory.h"

#include "audio/soundfiles/QVSoundFileReader.h"

namespace {

// A plain pointer with no lock or atomic: setting it while a load calls NewReader on another
// thread would be a data race.
QVProviderReaderFactory::Maker sMaker = nullptr;

}  // namespace

QVSoundFileReader* QVProviderReaderFactory::NewReader(AKFilePath const& path)
{
    return sMaker != nullptr ? sMaker(path) : QVSoundFileReader::New(path, true);
}

void QVProviderReaderFactory::SetMakerForTesting(Maker maker) { sMaker = maker; }

#pragma once

// Helpers of the provider tests: services standing in for the engine (the
// library options, the open documents and the provider IDs their tracks
// name) and a scope that restores the audio preferences the tests change.

#include "audio/format/QVAudioResourcePrefs.h"
#include "audio/services/QVAudioServices.h"
#include "audio/providers/QVProviderReleaseQueue.h"
#include "tests/support/SoundFixtures.h"

#include <fstream>
#include <map>
#include <string>
#include <vector>

class ProviderTestServices final : public QVAudioServices
{
public:
    ProviderTestServices() { QVAudioServices::Install(this); }
    ~ProviderTestServices() override { QVAudioServices::Install(nullptr); }

    bool IsRealTimeLoadingOn() const override { return realTime; }
    bool IsWaveformBuildingOn() const override { return waveform; }
    bool AreSoundsReadOffMainThread() const override { return readOffMainThread; }
    void GetOpenDocuments(ATArray<QVDocument*>* documents) const override
    {
        documents->Clear();
        for (QVDocument* document : openDocuments)
            documents->Push(document);
    }
    void GetBounceUsedPrivateDocuments(ATArray<QVDocument*>* documents) const override
    {
        documents->Clear();
        for (QVDocument* document : bounceDocuments)
            documents->Push(document);
    }
    void GrabActiveProviders(QVDocument const* document,
                             ATNumberArray<unsigned char, unsigned char, 0>* marks) const override
    {
        auto found = usedIDs.find(document);
        if (found == usedIDs.end() || marks->Count() < 2)
            return;
        for (unsigned int id : found->second)
            if (id < marks->Count())
                (*marks)[id] = 1;
    }

    // Documents are opaque to the audio layer: any distinct address will do.
    static QVDocument* FakeDocument(int index)
    {
        static char sDocuments[8];
        return reinterpret_cast<QVDocument*>(&sDocuments[index]);
    }

    bool realTime = false;
    bool waveform = false;
    bool readOffMainThread = true;
    std::vector<QVDocument*> openDocuments;
    std::vector<QVDocument*> bounceDocuments;
    std::map<QVDocument const*, std::vector<unsigned int>> usedIDs;
};

class ScopedAudioPrefs
{
public:
    ScopedAudioPrefs() : mSaved(QVAudioResourcePrefs::sShared) {}
    ~ScopedAudioPrefs() { QVAudioResourcePrefs::sShared = mSaved; }
    ScopedAudioPrefs(ScopedAudioPrefs const&) = delete;
    ScopedAudioPrefs& operator=(ScopedAudioPrefs const&) = delete;

private:
    QVAudioResourcePrefs mSaved;
};

// Runs enough idle passes for the deferred release to free what it holds.
inline void DrainReleaseQueue()
{
    for (int i = 0; i <= QVProviderReleaseQueue::kReleasePassCount; ++i)
        AKIdlingCenter::sShared.DoGlobalIdling();
}

// The many sounds of the header tests, written in `folder`: `count` sines
// "S<i>.wav" of 100 + i frames, then "bad.wav" (no sound) and "missing.wav"
// (never written), by their engine paths in that order. False when a file
// could not be written.
inline bool WriteSinesBadAndMissing(SoundFixtures::TempFolder const& folder, int count, std::vector<AKFilePath>* paths)
{
    SoundFixtures::SoundRecipe recipe;
    recipe.signal = SoundFixtures::Signal::Sine;
    for (int i = 0; i < count; ++i) {
        recipe.frames = 100 + static_cast<unsigned long long>(i);
        std::string const name = folder.File("S" + std::to_string(i) + ".wav");
        if (!SoundFixtures::WriteSoundFile(name, recipe))
            return false;
        paths->push_back(SoundFixtures::EnginePath(name));
    }
    std::ofstream(folder.File("bad.wav")) << "no sound in here";
    paths->push_back(SoundFixtures::EnginePath(folder.File("bad.wav")));
    paths->push_back(SoundFixtures::EnginePath(folder.File("missing.wav")));
    return true;
}

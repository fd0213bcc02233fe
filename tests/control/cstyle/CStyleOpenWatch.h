#pragma once

// CStyleOpenWatch: the library started through its C-style interface in
// real time, with no idling of its own, and a log sink through which a test
// acts in the middle of an open: on the main thread, as the open tells that
// the document's objects are set up (its source live, its views still to
// be made, the document not yet whole). The registration belongs to the
// including file, so each file that includes this header runs in a program
// of its own, with an engine no other file's tests have used.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

class CStyleOpenWatch : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(_QX_initialize("RealTime=1;HostIdle=0;", &Sink), 0); }
    void TearDown() override { EXPECT_EQ(_QX_terminate(), 0); }

    // `act` runs once, at the first line of an open saying that the objects
    // of the document of that name are set up. A null action forgets it.
    static void DuringNextOpen(std::string const& name, std::function<void()> act)
    {
        Watch& watch = TheWatch();
        watch.told = "The document \"" + name + "\" is set up";
        watch.act = std::move(act);
    }

    // Saves at `path` a document of that name holding `sequences`
    // sequences over one short sine written beside it; false on a failure.
    static bool SaveSequencesDocument(SoundFixtures::TempFolder const& folder, std::string const& path,
                                      char const* name, int sequences, double rate)
    {
        SoundFixtures::SoundRecipe recipe;
        recipe.frames = static_cast<unsigned long long>(rate / 10);
        recipe.signal = SoundFixtures::Signal::Sine;
        std::string const sound = folder.File(std::string(name) + "-tone.wav");
        int provider = 0;
        int document = 0;
        if (!SoundFixtures::WriteSoundFile(sound, recipe) || _QX_newProviderWithSound(sound.c_str(), &provider) != 0 ||
            _QX_newDocument(name, &document) != 0)
            return false;
        bool made = true;
        for (int i = 0; i < sequences && made; ++i) {
            int sequence = 0;
            made = _QX_createSequenceWithProvider(document, "", static_cast<unsigned int>(provider), &sequence) == 0;
        }
        made = made && _QX_saveAsDocument(document, path.c_str(), 1) == 0;
        return _QX_closeDocument(document) == 0 && made;
    }

private:
    struct Watch {
        std::string told;
        std::function<void()> act;
        bool acting = false;
    };
    static Watch& TheWatch()
    {
        static Watch sWatch;
        return sWatch;
    }

    static void Sink(char const* text)
    {
        Watch& watch = TheWatch();
        if (text == nullptr || watch.acting || !watch.act || std::string(text).find(watch.told) == std::string::npos)
            return;
        watch.acting = true;
        std::function<void()> const act = std::move(watch.act);
        watch.act = nullptr;
        act();
        watch.acting = false;
    }
};

namespace {
::testing::Environment* const kCStyleOpenWatchRegistration = ::testing::AddGlobalTestEnvironment(new CStyleOpenWatch());
}  // namespace

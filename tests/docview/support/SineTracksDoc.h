#pragma once

// A document of one sequence whose tracks each play a mono 441 Hz sine at
// half scale, 2 s long, loaded before the sequence is made: the drawing
// tests look for its waveform at the rows of its amplitude. The document is
// made before the history opens, so that it starts empty.

#include "audio/providers/QVProvider.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

struct SineTracksDoc {
    // With `repeatFirstHalfSecond`, each track gets a second zone, [2, 2.5],
    // over the first half second of the sound again.
    SineTracksDoc(char const* name, unsigned int trackCount, bool repeatFirstHalfSecond = false)
    {
        SoundFixtures::SoundRecipe recipe;
        recipe.channels = 1;
        recipe.frames = 2 * 44100;
        recipe.signal = SoundFixtures::Signal::Sine;
        EXPECT_TRUE(SoundFixtures::WriteSoundFile(folder.File("sine.wav"), recipe));
        AKFilePath const sine = SoundFixtures::EnginePath(folder.File("sine.wav"));
        EXPECT_EQ(document.OnDocumentNew(AKString("Doc"), 0, false), 0);
        QVTreeHandler* const h = QVTreeHandlerOfDocument(&document);
        h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
        QVObjectTrackArray tracks;
        for (unsigned int i = 0; i < trackCount; ++i) {
            tracks.Push(AKNew<QVObjectTrack>("%s", ""));
            QVProvider* provider = nullptr;
            tracks[i]->InitWithSound(sine, &provider, nullptr);
            if (provider != nullptr) {
                EXPECT_EQ(provider->LoadSoundSync(), 0);
            }
            if (repeatFirstHalfSecond) {
                EXPECT_TRUE(tracks[i]->InsertSound(sine, AKTimeIntv{0.0, 0.5}, -1.0));
            }
        }
        EXPECT_EQ(h->DoEasyNewSequenceWithNewTracks(&sequence, AKString(name), &tracks), 0);
        track = tracks.IsEmpty() ? nullptr : tracks[0];
        h->DoEasyEnd();
        h->SynchronizeFLFastLinks();
        EXPECT_EQ(h->ReopenHistory(), 0);
    }

    SoundFixtures::TempFolder folder;
    TestDocument document;
    QVObjectSequence* sequence = nullptr;
    QVObjectTrack* track = nullptr;
};

// The waveform's colour (blue twice red and green), at full or muted
// opacity over black, as 0xRRGGBB.
inline bool IsWaveform(uint32_t c)
{
    int const r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
    return b > 0x30 && std::abs(b - 2 * r) <= 6 && std::abs(r - g) <= 2;
}

#pragma once

// A running engine and documents that play synthetic sounds through their
// audio source: a real-time document with sequences of one track each and
// a single player, prepared for a 48 kHz stereo device.

#include "foundation/system/AKIdlingCenter.h"
#include "tree/AKTree.h"
#include "tree/history/QVCommandInfo.h"
#include "engine/audio/QVAudioSource.h"
#include "engine/documents/QVDocument.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/preferences/QVPrefs.h"
#include "audio/providers/QVProviderMgr.h"
#include "engine/handler/QVTreeHandler.h"
#include "tests/engine/audio/TrackReaderFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

constexpr double kMixRate = 48000.0;

struct MixDocument {
    explicit MixDocument(unsigned int flags = kQVDocumentFlagRealTimeAudio)
        : document(new QVDocument(0, flags | kQVDocumentFlagPrivate | kQVDocumentFlagUndoRedo))
    {
        EXPECT_EQ(document->OnDocumentNew(AKString("Mix"), 0, false), 0);
        source = static_cast<QVAudioSource*>(document->GetAudioSource());
        handler = QVTreeHandlerOfDocument(document);
    }
    ~MixDocument()
    {
        document->Delete();
        for (QVProvider* sound : sounds)
            QVProviderMgr::sShared.RemoveProvider(sound);
    }
    MixDocument(MixDocument const&) = delete;
    MixDocument& operator=(MixDocument const&) = delete;

    void Prepare(unsigned long long frames, unsigned int channels = 2)
    {
        QVAudioInfo info;
        ASSERT_TRUE(info.Setup(channels, frames, kMixRate));
        source->PrepareAudioResources(info);
        ASSERT_TRUE(source->IsPrepared());
        // Room for the pulls' copies, so that a pull allocates nothing.
        ASSERT_TRUE(pulled.AllocateClean(channels, frames, kMixRate));
    }

    // A registered, loaded sound of the signal.
    QVProvider* Sound(TrackReaderFixtures::Signal const& signal, double seconds, double rate = kMixRate)
    {
        QVProvider* const made =
            bank.Make(signal, 2, static_cast<unsigned long long>(seconds * rate), static_cast<int>(rate));
        EXPECT_NE(made, nullptr);
        QVProvider* const sound = QVProviderMgr::sShared.RegisterProvider(made->GetPath());
        EXPECT_NE(sound, nullptr);
        EXPECT_EQ(sound->LoadSoundSync(), 0);
        sounds.push_back(sound);
        return sound;
    }

    // A sequence with one track over [0, seconds] of the sound and a
    // stopped single player that does not loop; the document synchronised.
    QVObjectSequence* AddSequence(QVProvider* sound, double seconds, QVObjectAtomic** playerOut)
    {
        QVObjectAtomic* player = nullptr;
        QVObjectSequence* const sequence = MakeSequence(sound, seconds, &player);
        document->SynchronizeAllAndNotifyGandlerListeners();
        player->SetUserLoop(0);
        if (playerOut != nullptr)
            *playerOut = player;
        return sequence;
    }

    // That many sequences as AddSequence makes them, in one step, the
    // document synchronised once: a synchronisation goes over every
    // sequence, and one after each of thousands takes minutes under the
    // sanitizer.
    std::vector<QVObjectSequence*> AddSequences(QVProvider* sound, double seconds, int count)
    {
        std::vector<QVObjectSequence*> made;
        std::vector<QVObjectAtomic*> players;
        static QVCommandInfo const kCommand(8301, "New Sequences");
        EXPECT_EQ(handler->DoEasyStart(kCommand, nullptr), 0);
        for (int i = 0; i < count; ++i) {
            players.push_back(nullptr);
            made.push_back(MakeSequence(sound, seconds, &players.back()));
        }
        handler->DoEasyEnd();
        document->SynchronizeAllAndNotifyGandlerListeners();
        for (QVObjectAtomic* player : players)
            player->SetUserLoop(0);
        return made;
    }

    void DeleteObject(AKObject* object)
    {
        ASSERT_EQ(handler->DoEasyDeleteObject(&object), 0);
        document->SynchronizeAllAndNotifyGandlerListeners();
    }

    // The next block, copied out under the source's gate into `pulled`
    // (kept until the next pull; made anew only for a block of another size
    // than prepared); null when the source gave none.
    QXSampleBuffer<double>* Pull()
    {
        bool const read = source->PullAudioBlockWith(0, [this](QXSampleBuffer<double>& block, QVAudioInfo const&) {
            if (pulled.TotalChannelCount() != block.ChannelCount() || pulled.TotalFrameCount() != block.FrameCount())
                pulled.Allocate(block.ChannelCount(), block.FrameCount(), block.SampleRate(), false);
            pulled.Copy(block, kQVSampleRangeAll);
        });
        return read ? &pulled : nullptr;
    }

    // A sequence with one track over [0, seconds] of the sound and a
    // single player, the document not yet synchronised.
    QVObjectSequence* MakeSequence(QVProvider* sound, double seconds, QVObjectAtomic** playerOut)
    {
        QVObjectTrack* track = AKNew<QVObjectTrack>("%s", "");
        track->InitWithTrackZones(
            TrackReaderFixtures::MakeZones({{sound, 0.0, seconds, 1.0}}, kQVTrackZoneFadeDurationDefault));
        QVObjectSequence* sequence = nullptr;
        EXPECT_EQ(handler->DoEasyNewSequenceWithNewTrack(&sequence, AKString("Seq"), &track), 0);
        QVObjectPlayable* player = nullptr;
        EXPECT_EQ(handler->DoEasyNewCursor(&player, AKString(), 0, 0.0, sequence, kAKLinkModeLastChildren), 0);
        *playerOut = static_cast<QVObjectAtomic*>(player);
        return sequence;
    }

    TrackReaderFixtures::SoundBank bank;
    std::vector<QVProvider*> sounds;
    QVDocument* document;
    QVAudioSource* source = nullptr;
    QVTreeHandler* handler = nullptr;
    QXSampleBuffer<double> pulled;
};

inline double At(QXSampleBuffer<double> const* block, unsigned int channel, unsigned long long frame)
{
    return *block->SamplePtrConst(channel, frame);
}

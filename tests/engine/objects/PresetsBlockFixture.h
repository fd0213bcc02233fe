#pragma once

// A sequence of two single players and a multi-player with one sub, and the
// presets block it holds, for the tests of the presets.

#include "engine/objects/QVPresetsBlock.h"
#include "tests/engine/objects/SequenceTestFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace PresetsBlockFixture {

inline AKDictionary SequenceOf(std::vector<AKDictionary> const& children)
{
    AKDictionary sequence = SeqNode("sequenc", nullptr);
    AKValueArray array;
    for (AKDictionary const& child : children)
        array.Push(AKValueSetasAKDictionary(child));
    sequence.SetValue("Subs", AKValueSetasAKValueArray(array));
    return sequence;
}

inline AKDictionary CursorWithOneSub()
{
    AKDictionary cursor = SeqNode("cursor", nullptr);
    AKValueArray array;
    array.Push(AKValueSetasAKDictionary(SeqNode("atomic", nullptr)));
    cursor.SetValue("Subs", AKValueSetasAKValueArray(array));
    return cursor;
}

// A sequence of two single players and a multi-player with one sub.
struct PresetsFixture : ::testing::Test {
    SeqDoc doc;
    QVObjectSequence* sequence = nullptr;
    QVObjectPlayable* first = nullptr;
    QVObjectPlayable* second = nullptr;
    QVObjectPlayable* cursor = nullptr;

    void SetUp() override
    {
        QVPrefs::sShared.SetupDefaults();
        ASSERT_TRUE(doc.Load(
            SeqDocument({SequenceOf({SeqNode("atomic", nullptr), SeqNode("atomic", nullptr), CursorWithOneSub()})})));
        sequence = doc.Sequence(0);
        first = sequence->GetFLSubPlayers()[0];
        second = sequence->GetFLSubPlayers()[1];
        cursor = sequence->GetFLSubPlayers()[2];
    }
    QVPresetsBlock& Block() { return sequence->GetPresetsBlock(); }

    // Saves preset n with these settings of the first player and of the
    // multi-player, then puts both back to other values.
    void SavePreset(unsigned int n)
    {
        first->SetUserVolume(-12.0);
        first->SetUserPanora(0.5);
        first->LowSetUserTimeAndSpan(7.0, 0.0, false);
        cursor->SetUserSpeedSubx(2.0);
        cursor->SetUserFadio(0.25);
        ASSERT_TRUE(Block().DoPresetSave(n));
        first->SetUserVolume(0.0);
        first->SetUserPanora(-0.5);
        first->LowSetUserTimeAndSpan(1.0, 0.0, false);
        cursor->SetUserSpeedSubx(1.0);
        cursor->SetUserFadio(1.0);
    }
};

}  // namespace PresetsBlockFixture

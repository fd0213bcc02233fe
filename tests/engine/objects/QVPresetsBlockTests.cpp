// The presets block of a sequence: saving, clearing and recalling presets,
// the glide the audio thread steps through, both stored forms, links to the
// players and renumbering.

#include "foundation/files/AKFile.h"
#include "foundation/files/AKFileChunk.h"
#include "tree/nodes/AKTreeRenum.h"
#include "tree/selection/AKTreeSel.h"
#include "engine/objects/QVPresetsBlock.h"
#include "tests/engine/objects/PresetsBlockFixture.h"
#include "tests/engine/objects/SequenceTestFixtures.h"
#include "tests/support/MemoryStreamBytes.h"
#include "tests/engine/objects/SequenceTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using PresetsBlockFixture::PresetsFixture;

TEST_F(PresetsFixture, SaveAndClearKeepTenPresetsAndMoveTheChangeStamp)
{
    EXPECT_FALSE(Block().HasSomePreset());
    // Stamps are compared only for equality: a moved stamp tells a view that the set of existing
    // presets changed, and its size means nothing here.
    unsigned int const stamp = Block().GetChangeStamp();
    EXPECT_FALSE(Block().DoPresetSave(10));
    SavePreset(3);
    EXPECT_TRUE(Block().IsPresetExists(3));
    EXPECT_FALSE(Block().IsPresetExists(10));
    EXPECT_NE(Block().GetChangeStamp(), stamp);
    // One entry per playable of the sequence, in its order.
    QVPresetPlayableArray const preset = Block().GetPreset(3);
    ASSERT_EQ(preset.Count(), sequence->GetFLAllPlayables().Count());
    for (unsigned int i = 0; i < preset.Count(); ++i)
        EXPECT_EQ(preset[i].ID, sequence->GetFLAllPlayables()[i]->GetID());
    EXPECT_EQ(preset[1].volume, -12.0);

    // Taken again after the first save, as the base for two opposite checks: saving over preset 3
    // must leave it alone, clearing preset 3 must move it.
    unsigned int const saved = Block().GetChangeStamp();
    EXPECT_TRUE(Block().DoPresetSave(3));
    EXPECT_EQ(Block().GetChangeStamp(), saved) << "replacing a preset does not change which presets exist";
    // Clearing an empty preset reports false, so a caller can tell that nothing was removed.
    EXPECT_FALSE(Block().DoPresetClear(4));
    EXPECT_TRUE(Block().DoPresetClear(3));
    EXPECT_NE(Block().GetChangeStamp(), saved);
    EXPECT_FALSE(Block().HasSomePreset());
}

TEST_F(PresetsFixture, RecallRefusalsAndImmediateRecall)
{
    // Starts as true so that the check after the refused call proves that a refusal writes false,
    // rather than leaving the caller's value as it was.
    bool already = true;
    EXPECT_FALSE(Block().DoPresetRecall(10, &already));
    EXPECT_FALSE(already);
    EXPECT_FALSE(Block().DoPresetRecall(2, &already)) << "empty preset";
    SavePreset(2);

    // A duration within 0.01 s of 0 applies everything at once.
    ASSERT_TRUE(Block().SetRecallDuration(0.005));
    // This recall is accepted only because the players stand away from the saved values at this
    // point; the same call is refused further down, once they match.
    EXPECT_TRUE(Block().DoPresetRecall(2, &already));
    EXPECT_FALSE(already);
    // No DoSchedul has run: the values were applied inside the call itself, and -1 says that no
    // job was left for the audio thread.
    EXPECT_EQ(Block().GetRecallIndex(), -1);
    EXPECT_EQ(first->GetUserVolume(), -12.0);
    EXPECT_EQ(first->GetUserPanora(), 0.5);
    EXPECT_EQ(first->GetUserTime(), 7.0);
    EXPECT_EQ(cursor->GetUserSpeedSubx(), 2.0);
    EXPECT_EQ(cursor->GetUserFadio(), 0.25);

    // Every player already there: no recall, and the caller is told.
    Block().SetRecallDuration(1.0);
    EXPECT_FALSE(Block().DoPresetRecall(2, &already));
    EXPECT_TRUE(already);
    EXPECT_EQ(Block().GetRecallIndex(), -1);

    // A preset being recalled can be neither saved nor cleared.
    first->SetUserVolume(0.0);
    EXPECT_TRUE(Block().DoPresetRecall(2, &already));
    EXPECT_EQ(Block().GetRecallIndex(), 2);
    EXPECT_FALSE(Block().DoPresetSave(2));
    EXPECT_FALSE(Block().DoPresetClear(2));
    // Only the preset being recalled is locked; another can be saved in the middle of the glide.
    EXPECT_TRUE(Block().DoPresetSave(5));
    EXPECT_TRUE(Block().DoPresetRecallingStop());
    EXPECT_FALSE(Block().DoPresetRecallingStop());
    EXPECT_EQ(first->GetUserVolume(), 0.0) << "stopped before any block ran";
}

TEST_F(PresetsFixture, DurationIsLimited)
{
    double const max = QVPrefs::sShared.GetPresetRecallMaxDuration();
    EXPECT_EQ(Block().GetRecallDuration(), QVPrefs::sShared.GetPresetRecallDefaultDuration());
    // The result tells whether the held duration changed, not whether the request was accepted as
    // given: a value that gets limited still returns true.
    EXPECT_TRUE(Block().SetRecallDuration(max + 5.0));
    EXPECT_EQ(Block().GetRecallDuration(), max);
    EXPECT_TRUE(Block().SetRecallDuration(-1.0));
    EXPECT_EQ(Block().GetRecallDuration(), 0.0);
    // The -1.0 above was already limited to 0, so asking for 0 changes nothing and returns false.
    EXPECT_FALSE(Block().SetRecallDuration(0.0));

    // The sequence's setter moves its state stamp only on a change, so
    // that views follow a duration set by OSC, MIDI or a script.
    unsigned int const stamp = sequence->GetStateStamp();
    // The duration is 0 here, so 4.0 is a real change and moves the stamp; the same 4.0 a second
    // time must return false and leave it.
    EXPECT_TRUE(sequence->SetUserPresetDur(4.0));
    EXPECT_NE(sequence->GetStateStamp(), stamp);
    EXPECT_EQ(sequence->GetUserPresetDur(), 4.0);
    unsigned int const after = sequence->GetStateStamp();
    EXPECT_FALSE(sequence->SetUserPresetDur(4.0));
    EXPECT_EQ(sequence->GetStateStamp(), after);
}

TEST_F(PresetsFixture, RecallingAgainRestartsAndStoppingTheSequenceEndsTheRecall)
{
    SavePreset(0);
    Block().SetRecallDuration(1.0);
    ASSERT_TRUE(Block().DoPresetRecall(0, nullptr));
    EXPECT_EQ(Block().GetRecallProgress(), 0.0);
    // 60 blocks of 0.01 s in a glide of 1 s give a progress of 0.6.
    for (int i = 0; i < 60; ++i)
        Block().DoSchedul(0.01);
    EXPECT_NEAR(Block().GetRecallProgress(), 0.6, 1e-9) << "published for the views";
    double const halfway = first->GetUserVolume();
    // At 0.6 the line from 0 dB to -12 dB stands at -7.2 dB. The volume is stepped less often than
    // the progress and may lag behind it, so the limit is looser.
    EXPECT_LT(halfway, -5.0);
    // The same glide from the same start values: back near 0 dB.
    ASSERT_TRUE(Block().DoPresetRecall(0, nullptr));
    EXPECT_EQ(Block().GetRecallProgress(), 0.0) << "a new job starts from 0";
    // A block applies the progress reached before it and only then advances. The first block of
    // the new job therefore writes progress 0, which is exactly the start value of 0 dB, although
    // the volume was below -5 dB just before.
    Block().DoSchedul(0.01);
    EXPECT_EQ(first->GetUserVolume(), 0.0);
    EXPECT_EQ(Block().GetRecallIndex(), 0);

    sequence->SetUserPlay(0);
    EXPECT_EQ(Block().GetRecallIndex(), -1);
    // A job that survived the stop would show here: ten more blocks would take it to a progress of
    // about 0.1, or -1.2 dB.
    for (int i = 0; i < 10; ++i)
        Block().DoSchedul(0.01);
    EXPECT_EQ(first->GetUserVolume(), 0.0);
}

TEST_F(PresetsFixture, EntryOfADeletedPlayerIsIgnoredAndNotWritten)
{
    SavePreset(0);
    // Copied before the deletion, since the player cannot be asked for its ID afterwards.
    AKNodeID const id = first->GetID();
    AKTreeSel selection(&doc.tree);
    selection.InitWithNodeID(id);
    ASSERT_EQ(doc.tree.DoTreeSelDelete(selection), 0);
    // The deletion changes the tree. The changes are signalled first and synchronized last, so
    // that the sequence's list of playables no longer holds the player when the preset is recalled
    // and written.
    SeqChildrenChanged(sequence);
    doc.sequences->RaiseStamp(kAKObjectStampFarSubLinks);
    doc.Synchronize();

    bool already = false;
    Block().SetRecallDuration(0.0);
    // An entry without its player does not block the recall: with a duration of 0 the remaining
    // players get their values within this call.
    EXPECT_TRUE(Block().DoPresetRecall(0, &already));
    EXPECT_EQ(cursor->GetUserSpeedSubx(), 2.0);
    AKDictionary written;
    ASSERT_EQ(Block().WriteToDictionary(written), 0);
    AKValueArray const& entries = AKValueGetasAKValueArray(written.GetValue("Presets"));
    // Only preset 0 exists, so the number of written entries must equal the number of playables
    // left.
    EXPECT_EQ(entries.Count(), sequence->GetFLAllPlayables().Count());
    for (AKValue const& entry : entries)
        EXPECT_NE(AKValueGetasAKNodeID(AKValueGetasAKDictionary(entry).GetValue("ID")), id);
}

std::vector<unsigned char> Bytes(AKFile& file) { return MemoryStreamBytes(file); }

TEST_F(PresetsFixture, DocumentFormsRoundTripTheSameBytes)
{
    // The lowest and the highest preset number, to cover both ends of the range.
    SavePreset(0);
    SavePreset(9);
    Block().SetRecallDuration(3.5);
    AKDictionary firstForm;
    ASSERT_EQ(doc.tree.WriteToDictionary(&firstForm), 0);
    SeqDoc again;
    ASSERT_TRUE(again.Load(firstForm));
    QVPresetsBlock& read = again.Sequence(0)->GetPresetsBlock();
    EXPECT_EQ(read.GetRecallDuration(), 3.5);
    ASSERT_EQ(read.GetPreset(9).Count(), Block().GetPreset(9).Count());
    EXPECT_EQ(read.GetPreset(9)[1].volume, -12.0);
    EXPECT_NE(read.GetPreset(9)[1].link, nullptr) << "entries link to the players read";
    AKDictionary secondForm;
    ASSERT_EQ(again.tree.WriteToDictionary(&secondForm), 0);
    // Comparing the whole forms also catches a key that reading dropped or altered and that no
    // check above names.
    EXPECT_EQ(firstForm, secondForm);

    AKFile file(kAKFileModeMemoryStream);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    ASSERT_EQ(doc.tree.WriteToBinFile(file), 0);
    std::vector<unsigned char> const bytes = Bytes(file);
    // Writing left the position at the end, so the file is rewound before it is read.
    ASSERT_EQ(file.SetPos(0), 0);
    AKTree loaded(0);
    ASSERT_EQ(loaded.InitFromBinFile(file, nullptr), 0);
    auto* sequences = SeqFirstChildOfRoot<QVObjectFolderSequence>(loaded);
    ASSERT_NE(sequences, nullptr);
    // This tree is loaded without SeqDoc, so its fast links have to be built here before the
    // sequences can be reached through them.
    sequences->SynchronizeFLFastLinks();
    auto* binary = static_cast<QVObjectSequence*>(sequences->GetFLSubSequences()[0]);
    EXPECT_EQ(binary->GetPresetsBlock().GetPreset(0).Count(), Block().GetPreset(0).Count());
    EXPECT_EQ(binary->GetPresetsBlock().GetRecallDuration(), 3.5);
    AKFile twice(kAKFileModeMemoryStream);
    ASSERT_EQ(twice.CreateForReadWrite(), 0);
    ASSERT_EQ(loaded.WriteToBinFile(twice), 0);
    EXPECT_EQ(Bytes(twice), bytes);
}

TEST_F(PresetsFixture, DictionaryReadingDropsElementsWithoutAValidPresetNumber)
{
    AKNodeID const id = first->GetID();
    // Builds an element from just the keys given, so that each case can leave out the ones it
    // wants missing.
    auto element = [&](std::initializer_list<std::pair<char const*, AKValue>> keys) {
        AKDictionary dictionary;
        for (auto const& key : keys)
            dictionary.SetValue(key.first, key.second);
        return AKValueSetasAKDictionary(dictionary);
    };
    AKValueArray elements;
    // Three elements to be dropped: one without a preset number, one with 10, the first number
    // past the range, and one with no keys at all.
    elements.Push(element({{"ID", AKValueSetasAKNodeID(id)}, {"Volume", AKValueSetasFloat64(-6.0)}}));
    elements.Push(element({{"Block", AKValueSetasUInt(10)}, {"ID", AKValueSetasAKNodeID(id)}}));
    elements.Push(element({}));
    // Older names for wow and subx are read when the present ones are missing.
    elements.Push(element({{"Block", AKValueSetasUInt(4)},
                           {"ID", AKValueSetasAKNodeID(id)},
                           {"Wow", AKValueSetasFloat64(0.25)},
                           {"Subx", AKValueSetasFloat64(3.0)}}));
    AKDictionary form;
    form.SetValue("PresetDur", AKValueSetasFloat64(1000.0));
    form.SetValue("Presets", AKValueSetasAKValueArray(elements));
    ASSERT_EQ(Block().InitFromDictionary(form), 0);
    EXPECT_EQ(Block().GetRecallDuration(), QVPrefs::sShared.GetPresetRecallMaxDuration());
    for (unsigned int n = 0; n < kQVPresetCount; ++n)
        EXPECT_EQ(Block().IsPresetExists(n), n == 4) << n;
    QVPresetPlayableArray const preset = Block().GetPreset(4);
    // Only what was stored comes back: the playables that had no element are not filled in.
    ASSERT_EQ(preset.Count(), 1u);
    EXPECT_EQ(preset[0].wow, 0.25);
    EXPECT_EQ(preset[0].subx, 3.0);
    EXPECT_EQ(preset[0].speed, 0.0) << "a missing real keeps the null entry's value";
    EXPECT_EQ(preset[0].link, first);
}

// The block's chunk alone: duration, 'PRSB', size, count, entries.
TEST_F(PresetsFixture, BinaryChunkCountsTheWrittenEntriesAndRefusesACorruptCount)
{
    SavePreset(1);
    AKFile file(kAKFileModeMemoryStream);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    ASSERT_EQ(Block().WriteToFile(file), 0);
    std::vector<unsigned char> bytes = Bytes(file);
    unsigned int const entries = sequence->GetFLAllPlayables().Count();
    // Each entry: preset number, ID and eight doubles.
    ASSERT_EQ(bytes.size(), 8u + 8u + 4u + 72u * entries);

    // Read with the flag 0: skipped whole.
    ASSERT_EQ(file.SetPos(0), 0);
    ASSERT_EQ(Block().InitFromFile(file, AKReadKind::Reread), 0);
    unsigned long long position = 0;
    file.GetPos(&position);
    // Skipping must still end exactly behind the chunk, or whatever follows it in a document would
    // be read from the wrong place.
    EXPECT_EQ(position, bytes.size());
    EXPECT_TRUE(Block().IsPresetExists(1));

    // A count beyond what the chunk holds is refused before anything is read.
    for (unsigned int const count : {entries + 1, 0xFFFFFFFFu, 0x038E38E4u}) {
        std::vector<unsigned char> corrupt = bytes;
        AKFile patched(kAKFileModeMemoryStream);
        ASSERT_EQ(patched.CreateForReadWrite(), 0);
        ASSERT_EQ(patched.Write(corrupt.data(), corrupt.size()), 0);
        // The count sits at 16, behind the duration (8), the tag (4) and the size (4).
        ASSERT_EQ(patched.SetPos(16), 0);
        ASSERT_EQ(AKFileWriteUInt32(patched, count), 0);
        ASSERT_EQ(patched.SetPos(0), 0);
        EXPECT_NE(Block().InitFromFile(patched, AKReadKind::Load), 0) << count;
        EXPECT_TRUE(Block().IsPresetExists(1)) << "the presets held are kept";
    }
}

// A document is outside input: the duration its chunk holds is limited as
// the setter and the dictionary form limit it (an endless glide otherwise).
TEST_F(PresetsFixture, BinaryChunkDurationIsLimited)
{
    double const max = QVPrefs::sShared.GetPresetRecallMaxDuration();
    struct Case {
        double stored;
        double read;
    };
    // NaN needs its own case because every ordered comparison with it is false, so a limit made of
    // comparisons alone can let it through; it has to be read as 0.
    Case const cases[] = {{2.5, 2.5},
                          {max + 5.0, max},
                          {std::numeric_limits<double>::infinity(), max},
                          {-1.0, 0.0},
                          {-std::numeric_limits<double>::infinity(), 0.0},
                          {std::numeric_limits<double>::quiet_NaN(), 0.0}};
    for (Case const& c : cases) {
        AKFile file(kAKFileModeMemoryStream);
        ASSERT_EQ(file.CreateForReadWrite(), 0);
        ASSERT_EQ(Block().WriteToFile(file), 0);
        ASSERT_EQ(file.SetPos(0), 0);
        // The duration leads the chunk, so overwriting the first 8 bytes of a valid one changes
        // nothing else.
        ASSERT_EQ(AKFileWriteFloat64(file, c.stored), 0);
        ASSERT_EQ(file.SetPos(0), 0);
        ASSERT_EQ(Block().InitFromFile(file, AKReadKind::Load), 0) << c.stored;
        EXPECT_EQ(Block().GetRecallDuration(), c.read) << c.stored;
    }
}

TEST_F(PresetsFixture, RenumberingMapsTheStoredIDs)
{
    SavePreset(0);
    // Collected in the order of the playables, which is also the order of the preset's entries, so
    // one index serves both below.
    AKNodeIDArray oldIDs;
    for (QVObjectPlayable const* playable : sequence->GetFLAllPlayables())
        oldIDs.Push(playable->GetID());
    AKTreeRenum renum;
    renum.Setup(oldIDs, false, 500);
    ASSERT_EQ(sequence->akmRenumberExtraNodeIDs(renum), 0);
    QVPresetPlayableArray const preset = Block().GetPreset(0);
    for (unsigned int i = 0; i < preset.Count(); ++i) {
        AKNodeID expected = oldIDs[i];
        // MatchID replaces the ID in place, which gives the expected value from the same map the
        // sequence was handed.
        renum.MatchID(&expected, true);
        EXPECT_EQ(preset[i].ID, expected) << i;
        // Without this bound, a map that left the IDs as they were would pass the comparison
        // above.
        EXPECT_GE(preset[i].ID, 500);
    }
}

}  // namespace

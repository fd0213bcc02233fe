// Values set outside commands (volumes, speeds, mutes, a track's routing, a
// sequence's preset duration) are not undoable: undoing and redoing the
// commands of a host through the C-style interface moves only what those
// commands changed, whether the values were set before a command, after it,
// or between its undo and its redo. The engine runs without real time: the
// host never idles it.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Reads the first value of a parameter. A failed read is reported with its key but doesn't stop
// the test, and the caller then gets the 0.0 set below.
double Param(int document, int node, char const* group, char const* key)
{
    double value = 0.0;
    EXPECT_EQ(_QX_getObjectParameter(document, node, group, key, 0, &value, nullptr, nullptr), 0) << key;
    return value;
}

// Writes a value directly, not through a command word. The tests rely on such writes adding no
// step of their own to the document's history.
void SetParam(int document, int node, char const* group, char const* key, double value)
{
    EXPECT_EQ(_QX_setObjectParameter(document, node, group, key, 0, value, 0.0), 0) << key;
}

std::string Name(int document, int node)
{
    // Starts as null so that a call that answers no text yields an empty name instead of building
    // a string from a null pointer.
    char const* text = nullptr;
    EXPECT_EQ(_QX_getObjectParamString(document, node, "name", &text), 0);
    return text != nullptr ? text : "";
}

void Rename(int document, int node, std::string const& name)
{
    EXPECT_EQ(_QX_setObjectParamString(document, node, "name", name.c_str()), 0);
}

// Hands back the status instead of checking it, so that each caller can stop its test with ASSERT
// when an undo or redo fails.
int Command(int document, char const* word)
{
    return _QX_commandOnDocument(document, word, nullptr, 0, nullptr, nullptr);
}

bool History(int document, char const* word)
{
    // Starts at neither 0 nor 1, so an answer that was never written can't pass for a yes.
    int result = -1;
    EXPECT_EQ(_QX_historyOnDocument(document, word, &result), 0);
    return result == 1;
}

// The IDs a list call of the interface answers.
std::vector<int> List(int (*call)(int, int, int**, int*), int document, int node)
{
    int* ids = nullptr;
    int count = 0;
    EXPECT_EQ(call(document, node, &ids, &count), 0);
    // The IDs are copied into a vector, so what the caller holds no longer depends on the
    // interface's array. A null array gives an empty list, which the size checks of the callers
    // then catch.
    return ids != nullptr ? std::vector<int>(ids, ids + count) : std::vector<int>();
}

std::vector<int> SubPlayers(int document, int player) { return List(&_QX_getSubPlayers, document, player); }

// A sound of `seconds` in the folder.
std::string Sound(SoundFixtures::TempFolder const& folder, std::string const& name, double seconds)
{
    SoundFixtures::SoundRecipe recipe;
    // The cast drops a fraction of a frame: 1.5 seconds give 66150 frames, 1.0 gives 44100.
    recipe.frames = static_cast<unsigned long long>(seconds * 44100.0);
    recipe.signal = SoundFixtures::Signal::Sine;
    std::string const path = folder.File(name);
    EXPECT_TRUE(SoundFixtures::WriteSoundFile(path, recipe));
    return path;
}

TEST(QVUProcsUndoKeepsParameters, UndoingARenameKeepsTheVolumeSetBeforeIt)
{
    SoundFixtures::TempFolder folder;
    std::string const tone = Sound(folder, "tone.wav", 1.0);
    int document = 0;
    int sequence = 0;
    ASSERT_EQ(_QX_newDocument("rename", &document), 0);
    ASSERT_EQ(_QX_createSequenceWithSound(document, "", tone.c_str(), &sequence), 0);
    // The sequence was created with an empty name, so its actual name is read here rather than
    // assumed.
    std::string const before = Name(document, sequence);

    ASSERT_EQ(_QX_setObjectParameter(document, sequence, "", "volume", 0, -6.0, 0.0), 0);
    ASSERT_EQ(_QX_setObjectParamString(document, sequence, "name", "Renamed"), 0);
    ASSERT_EQ(Command(document, "undo"), 0);
    EXPECT_EQ(Name(document, sequence), before);
    EXPECT_DOUBLE_EQ(Param(document, sequence, "", "volume"), -6.0);

    // Set between the undo and the redo, and after the redo.
    SetParam(document, sequence, "playable", "panora", 0.5);
    // This also shows that setting the panorama after the undo left the redo step in place; a
    // write that cleared it would leave the name unchanged here.
    ASSERT_EQ(Command(document, "redo"), 0);
    EXPECT_EQ(Name(document, sequence), "Renamed");
    EXPECT_DOUBLE_EQ(Param(document, sequence, "", "volume"), -6.0);
    EXPECT_DOUBLE_EQ(Param(document, sequence, "playable", "panora"), 0.5);
    SetParam(document, sequence, "playable", "mute", 1.0);
    // The mute was set last, yet this undo has to take back the rename. If the mute had made a
    // step, the name would still be "Renamed" below.
    ASSERT_EQ(Command(document, "undo"), 0);
    EXPECT_EQ(Name(document, sequence), before);
    EXPECT_DOUBLE_EQ(Param(document, sequence, "playable", "panora"), 0.5);
    EXPECT_DOUBLE_EQ(Param(document, sequence, "playable", "mute"), 1.0);
    EXPECT_EQ(_QX_closeDocument(document), 0);
}

// A track's Erase or Cut, undone and redone, keeps the track's level and
// routing set before the step, after it and between its undo and redo.
TEST(QVUProcsUndoKeepsParameters, UndoingATrackEditKeepsItsLevelAndRouting)
{
    SoundFixtures::TempFolder folder;
    std::string const tone = Sound(folder, "tone.wav", 1.0);
    for (char const* word : {"erase", "cut"}) {
        SCOPED_TRACE(word);
        int document = 0;
        int sequence = 0;
        // Each word gets a new document, so the second run starts with fresh values and an empty
        // set of earlier edits.
        ASSERT_EQ(_QX_newDocument(word, &document), 0);
        ASSERT_EQ(_QX_createSequenceWithSound(document, "", tone.c_str(), &sequence), 0);
        std::vector<int> const tracks = List(&_QX_getSubTracks, document, sequence);
        ASSERT_EQ(tracks.size(), 1u);
        int const track = tracks[0];
        double const duration = Param(document, track, "track", "duration");
        // Both switches must start at 1, because they are later set to 0. If they already were 0,
        // the final checks would pass even when undo put the old values back.
        ASSERT_EQ(Param(document, track, "track", "mixIn"), 1.0);
        ASSERT_EQ(Param(document, track, "track", "fillOut"), 1.0);

        SetParam(document, track, "track", "volume", -6.0);
        SetParam(document, track, "track", "routeTo", 1.0);
        ASSERT_EQ(_QX_commandOnTracks(document, track, word, 0.2, 0.4, 0.0, 0.0), 0);
        // The duration is read back rather than computed, so the same check after the redo serves
        // both words, whatever each does to the length.
        double const edited = Param(document, track, "track", "duration");
        // Set after the edit: an undo that restored the whole track as it was before the edit
        // would bring back 1.
        SetParam(document, track, "track", "mixIn", 0.0);
        ASSERT_EQ(Command(document, "undo"), 0);
        EXPECT_DOUBLE_EQ(Param(document, track, "track", "duration"), duration);
        // Set between undo and redo: a redo that restored the whole track as the edit left it
        // would bring back 1.
        SetParam(document, track, "track", "fillOut", 0.0);
        ASSERT_EQ(Command(document, "redo"), 0);
        EXPECT_DOUBLE_EQ(Param(document, track, "track", "duration"), edited);
        ASSERT_EQ(Command(document, "undo"), 0);
        EXPECT_DOUBLE_EQ(Param(document, track, "track", "volume"), -6.0);
        EXPECT_DOUBLE_EQ(Param(document, track, "track", "routeTo"), 1.0);
        EXPECT_DOUBLE_EQ(Param(document, track, "track", "mixIn"), 0.0);
        EXPECT_DOUBLE_EQ(Param(document, track, "track", "fillOut"), 0.0);
        EXPECT_EQ(_QX_closeDocument(document), 0);
    }
}

// One value set outside commands, and the values it takes.
struct Setting {
    int node;
    char const* group;
    char const* key;
    // Values to pick from at random; with two or more, a later pick can replace an earlier one.
    std::vector<double> values;
};

// What commands change and undo and redo must move: the objects' names,
// the track's duration and the number of subs of the multi-player.
struct Recorded {
    // In the order of the test's list of renamable objects, since two records are compared name by
    // name.
    std::vector<std::string> names;
    double duration = 0.0;
    std::size_t subs = 0;

    // Besides checking undo and redo, this decides whether a command changed anything. Durations
    // may differ by less than a microsecond, while names and counts must match exactly.
    bool operator==(Recorded const& other) const
    {
        return names == other.names && std::fabs(duration - other.duration) < 1e-6 && subs == other.subs;
    }
};

// Lets a failed comparison print both records in readable form.
std::ostream& operator<<(std::ostream& out, Recorded const& recorded)
{
    for (std::string const& name : recorded.names)
        out << '"' << name << "\" ";
    return out << "duration " << recorded.duration << " subs " << recorded.subs;
}

// Keeps a model beside the engine: the list of recorded states with a position in it, and the
// expected value of each setting. Random steps move both, and they are then compared.
TEST(QVUProcsUndoKeepsParameters, RandomCommandsUndoneAndRedoneKeepEveryValueSetOutsideThem)
{
    SoundFixtures::TempFolder folder;
    std::string const tone = Sound(folder, "tone.wav", 2.0);
    std::string const other = Sound(folder, "other.wav", 1.5);
    int document = 0;
    int sequence = 0;
    ASSERT_EQ(_QX_newDocument("random", &document), 0);
    ASSERT_EQ(_QX_createSequenceWithSound(document, "", tone.c_str(), &sequence), 0);
    std::vector<int> const tracks = List(&_QX_getSubTracks, document, sequence);
    std::vector<int> const players = List(&_QX_getAttachedPlayers, document, sequence);
    ASSERT_EQ(tracks.size(), 1u);
    ASSERT_EQ(players.size(), 1u);
    int multi = 0;
    ASSERT_EQ(_QX_createAndAttachPlayer(document, sequence, "Multi", 2, &multi), 0);
    std::vector<int> const subs = SubPlayers(document, multi);
    ASSERT_EQ(subs.size(), 2u);
    int const track = tracks[0];
    int const player = players[0];

    // Sub-players added later are left out here and in the settings, because an undo can remove
    // them again.
    std::vector<int> const renamable = {sequence, player, multi, subs[0], track};
    std::vector<Setting> settings = {
        {sequence, "playable", "volume", {-3.0, -9.0, 2.0}},
        {sequence, "playable", "panora", {-0.5, 0.25}},
        {sequence, "playable", "mute", {0.0, 1.0}},
        {sequence, "preset", "duration", {1.0, 4.5}},
        {player, "playable", "volume", {-6.0, -12.0}},
        {player, "playable", "speed", {0.5, 1.5}},
        {player, "playable", "mute", {0.0, 1.0}},
        {multi, "playable", "volume", {-4.0, -1.0}},
        {subs[0], "playable", "volume", {-7.0, -2.0}},
        {subs[1], "playable", "speed", {0.75, 1.25}},
        {track, "track", "volume", {-5.0, -10.0}},
        {track, "track", "mixIn", {0.0, 1.0}},
        {track, "track", "fillOut", {0.0, 1.0}},
        {track, "track", "routeTo", {0.0, 1.0}},
    };
    std::vector<double> expected;
    // Starting values are read from the engine, so a setting that is never picked is checked as
    // well.
    for (Setting const& setting : settings)
        expected.push_back(Param(document, setting.node, setting.group, setting.key));

    auto record = [&] {
        Recorded recorded;
        for (int node : renamable)
            recorded.names.push_back(Name(document, node));
        recorded.duration = Param(document, track, "track", "duration");
        recorded.subs = SubPlayers(document, multi).size();
        return recorded;
    };
    // The states the history can reach; `position` is the present one.
    std::vector<Recorded> states = {record()};
    // Position 0 is the state after the setup. The loop never undoes past it, so the objects
    // created above stay.
    std::size_t position = 0;
    // The object renamed by the latest command, or 0 if that was no rename. Setting a value leaves
    // it alone.
    int lastRenamed = 0;

    // A fixed seed and a plain remainder give the same steps on every run and with every standard
    // library.
    std::mt19937 random(20261213u);
    auto pick = [&random](std::size_t size) { return static_cast<std::size_t>(random() % size); };
    for (int step = 0; step < 240; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        unsigned int const roll = random() % 100;
        // Of 100 rolls, 40 set a value, 30 run a command, 15 undo and 15 redo.
        if (roll < 40) {
            std::size_t const which = pick(settings.size());
            Setting const& setting = settings[which];
            double const value = setting.values[pick(setting.values.size())];
            SetParam(document, setting.node, setting.group, setting.key, value);
            // The value is read back, so the test checks that it is kept, not how exactly the
            // engine stored it.
            expected[which] = Param(document, setting.node, setting.group, setting.key);
        } else if (roll < 70) {
            unsigned int const kind = random() % 4;
            double const duration = Param(document, track, "track", "duration");
            if (kind == 0) {
                // Two renames of one object in a row make one step.
                std::size_t index = pick(renamable.size());
                // Moves on to the next object, from the last back to the first. Otherwise the
                // engine would hold one step where the model counts two.
                if (renamable[index] == lastRenamed)
                    index = (index + 1) % renamable.size();
                int const node = renamable[index];
                Rename(document, node, "Name " + std::to_string(step));
                lastRenamed = node;
            } else if (kind == 1 && duration > 0.5) {
                // Only reached while the track is longer than 0.5; a shorter one falls through to
                // the last branch and adds a sub-player instead.
                ASSERT_EQ(_QX_commandOnTracks(document, track, "cut", 0.1, 0.2, 0.0, 0.0), 0);
                lastRenamed = 0;
            } else if (kind == 2) {
                // A sound of another duration than the track's, so that the step shows.
                std::string const& sound = std::fabs(duration - 2.0) < 1e-6 ? other : tone;
                // For example, a track of 2.0 gets the sound of 1.5, and one cut to 1.9 gets the
                // sound of 2.0.
                ASSERT_EQ(_QX_reinitTrackWithSound(document, track, sound.c_str()), 0);
                lastRenamed = 0;
            } else {
                int sub = 0;
                ASSERT_EQ(_QX_createAndAddSubPlayer(document, multi, &sub), 0);
                lastRenamed = 0;
            }
            Recorded const now = record();
            // A command that left the record as it was adds no state, and the checks at the end of
            // the loop are skipped for this step.
            if (now == states[position])
                continue;
            // A new command drops the states that could be redone. With four states and position
            // 1, the first two stay, the new one becomes the third, and position moves to 2.
            states.resize(position + 1);
            states.push_back(now);
            ++position;
        } else if (roll < 85) {
            if (position == 0)
                continue;
            ASSERT_EQ(Command(document, "undo"), 0);
            --position;
            // An undo ends the run of renames, so the next rename may take the same object again.
            lastRenamed = 0;
            EXPECT_EQ(record(), states[position]) << "after undo";
        } else {
            if (position + 1 >= states.size())
                continue;
            ASSERT_EQ(Command(document, "redo"), 0);
            ++position;
            lastRenamed = 0;
            EXPECT_EQ(record(), states[position]) << "after redo";
        }
        // Checked after value writes too, which must not clear the redo. With three states and
        // position 1, a redo must be possible; at position 2 it must not.
        EXPECT_EQ(History(document, "canRedo"), position + 1 < states.size());
        // Compares every setting, not just the one touched, so a step on one object that disturbs
        // another is caught at that step.
        for (std::size_t i = 0; i < settings.size(); ++i)
            ASSERT_DOUBLE_EQ(Param(document, settings[i].node, settings[i].group, settings[i].key), expected[i])
                << settings[i].key << " of object " << settings[i].node;
    }
    EXPECT_EQ(_QX_closeDocument(document), 0);
}

}  // namespace

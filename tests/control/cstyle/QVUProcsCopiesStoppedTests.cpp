// No command starts playback: a copy of a playing sequence, player or
// multi-player, made by any door of a host (duplicate, copy and paste, cut
// and paste, a named pasteboard, a script, the redo of a duplicate, the undo
// of a deletion), comes in stopped, every playable inside it too, and the
// document's output keeps the level it had. Rendered through the C-style
// interface, pulled block by block as a host does.

#include "control/cstyle/QVUniversalProcs.h"
#include "control/scripts/QVJavaScriptEngine.h"
#include "engine/environment/QVStandardFolders.h"
#include "foundation/files/AKFilePath.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace copies {

// Opens a fresh document for each pairing of a playing object with a way of copying it, then
// compares play flags and output level before and after. Open starts one object, a Door makes the
// copy and hands back the level read just before it came in, and two AllNodes snapshots tell which
// nodes are new. PlayingIn searches those nodes for play flags, while Level pulls more blocks to
// measure the output. The steps share the fixture's document and its prepared audio, so they must
// run in the order Open, Level, door, Level, Close.
constexpr double kRate = 48000.0;
constexpr unsigned int kBlock = 512;
constexpr double kLevel = 0.1;
// Each case calls Level three times, pulling 3 * 12 * 512 = 18432 frames, or 0.384 s at 48 kHz, a
// small part of the sound.
constexpr double kSoundSeconds = 8.0;
// Blocks pulled after each change before the level is read: more than the
// fades of a start (Engine.BornFadeDuration) or a stop.
constexpr unsigned int kSettleBlocks = 6;

// Takes any list call of the shape (document, node, ids, count) and copies the IDs out at once, so
// the result does not depend on the returned array afterwards. A null array gives an empty list.
std::vector<int> List(int (*call)(int, int, int**, int*), int document, int node)
{
    int* ids = nullptr;
    int count = 0;
    EXPECT_EQ(call(document, node, &ids, &count), 0);
    return ids != nullptr ? std::vector<int>(ids, ids + count) : std::vector<int>();
}

// A cast that answers a nonzero ID means the node is of that type. Nodes that are neither player
// nor sequence have to be told apart here, because PlayingIn reads the play parameter only on
// playables.
bool IsPlayable(int document, int node)
{
    int player = 0;
    int sequence = 0;
    EXPECT_EQ(_QX_castObject(document, node, "player", &player), 0);
    EXPECT_EQ(_QX_castObject(document, node, "sequence", &sequence), 0);
    return player != 0 || sequence != 0;
}

double Play(int document, int node)
{
    // Starts at -1 so that a read which writes nothing counts as playing in PlayingIn, instead of
    // passing for a stopped object.
    double value = -1.0;
    EXPECT_EQ(_QX_getObjectParameter(document, node, "playable", "play", 0, &value, nullptr, nullptr), 0);
    return value;
}

// The playables of the subtrees of the nodes that play.
std::vector<int> PlayingIn(int document, std::vector<int> const& tops)
{
    // The walk keeps its own stack and does not remember visited nodes. When the tops include both
    // a node and its sub, that sub is examined twice and may be listed twice; this does not matter
    // to a caller that expects an empty list.
    std::vector<int> playing;
    std::vector<int> pending = tops;
    while (!pending.empty()) {
        int const node = pending.back();
        pending.pop_back();
        if (IsPlayable(document, node) && Play(document, node) != 0.0)
            playing.push_back(node);
        // Subs are pushed whether or not the node itself plays or is playable, so a playing sub
        // under a stopped parent is still found.
        for (int sub : List(&_QX_getSubObjects, document, node))
            pending.push_back(sub);
    }
    return playing;
}

// Flattens the nodes into (document, node) pairs and returns the status for the caller to judge.
// Nodes 7 and 9 of document 3 become 3, 7, 3, 9, passed with a length of 4, which counts integers
// and not pairs. An empty list, as for undo and redo, goes in as null with length 0.
int Command(int document, char const* word, std::vector<int> const& nodes, std::vector<int>* results = nullptr)
{
    std::vector<int> list;
    for (int node : nodes) {
        list.push_back(document);
        list.push_back(node);
    }
    int* ids = nullptr;
    int count = 0;
    int const status = _QX_commandOnDocument(document, word, list.empty() ? nullptr : list.data(),
                                             static_cast<int>(list.size()), &ids, &count);
    if (results != nullptr)
        *results = ids != nullptr ? std::vector<int>(ids, ids + count) : std::vector<int>();
    return status;
}

// The nodes of the document now, to tell the copies from the rest.
std::vector<int> AllNodes(int document)
{
    std::vector<int> all;
    std::vector<int> pending;
    for (auto call : {&_QX_getDocumentSequences, &_QX_getDocumentPlayers}) {
        int* ids = nullptr;
        int count = 0;
        EXPECT_EQ(call(document, &ids, &count), 0);
        if (ids != nullptr)
            pending.insert(pending.end(), ids, ids + count);
    }
    while (!pending.empty()) {
        int const node = pending.back();
        pending.pop_back();
        all.push_back(node);
        for (int sub : List(&_QX_getSubObjects, document, node))
            pending.push_back(sub);
    }
    // The test feeds these lists to std::set_difference, which requires both ranges sorted the
    // same way.
    std::sort(all.begin(), all.end());
    return all;
}

enum class Made { Sequence, Player, Multi };

char const* Name(Made made)
{
    return made == Made::Sequence ? "sequence" : made == Made::Player ? "player" : "multi-player";
}

// SetUp only writes the sound; the test itself calls Open and Close around each case, so no copy,
// undo step or play flag in the document carries over from one door to the next.
class CopiesStopped : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSound = mFolder.File("constant.wav");
        ASSERT_TRUE(SoundFixtures::WriteConstantSound(mSound, kLevel, kSoundSeconds, kRate));
    }

    // A document of one sequence, its player and a multi-player of two subs,
    // the chosen one playing; the output pulled until its level is steady.
    void Open(Made made)
    {
        ASSERT_EQ(_QX_newDocument("copies", &mDocument), 0);
        ASSERT_EQ(_QX_createSequenceWithSound(mDocument, "take", mSound.c_str(), &mSequence), 0);
        std::vector<int> const players = List(&_QX_getAttachedPlayers, mDocument, mSequence);
        ASSERT_EQ(players.size(), 1u);
        mPlayer = players[0];
        ASSERT_EQ(_QX_createAndAttachPlayer(mDocument, mSequence, "Multi", 2, &mMulti), 0);
        mPlaying = made == Made::Sequence ? mSequence : made == Made::Player ? mPlayer : mMulti;
        // The audio side is prepared before play is switched on, and Close releases it before
        // closing the document.
        ASSERT_EQ(_QX_audioPrepareResources(mDocument, 2, kBlock, kRate), 0);
        ASSERT_EQ(_QX_setObjectParameter(mDocument, mPlaying, "playable", "play", 0, 1.0, 0.0), 0);
        // Read while the object is still in place: after a cut, this ID is what tells the paste
        // where to put the copy.
        ASSERT_EQ(_QX_getParentObject(mDocument, mPlaying, &mParent), 0);
    }

    void Close()
    {
        EXPECT_EQ(_QX_audioReleaseResources(mDocument), 0);
        EXPECT_EQ(_QX_closeDocument(mDocument), 0);
        mDocument = 0;
    }

    // The largest sample of either channel over the last blocks, once the
    // fades of any change are over.
    double Level()
    {
        // Pulls 12 blocks and measures only the last 6, so the first 3072 frames (64 ms) absorb
        // any fade. Each call therefore also moves playback on by 6144 frames; the constant sound
        // makes readings taken at different positions comparable.
        std::vector<double> left(kBlock);
        std::vector<double> right(kBlock);
        double* channels[2] = {left.data(), right.data()};
        double peak = 0.0;
        for (unsigned int b = 0; b < 2 * kSettleBlocks; ++b) {
            EXPECT_EQ(_QX_audioCopyNextBuffer64(mDocument, channels, nullptr, 2, 0), 0);
            if (b < kSettleBlocks)
                continue;
            for (unsigned int f = 0; f < kBlock; ++f)
                peak = std::max({peak, std::fabs(left[f]), std::fabs(right[f])});
        }
        return peak;
    }

    SoundFixtures::TempFolder mFolder;
    std::string mSound;
    int mDocument = 0;
    int mSequence = 0;
    int mPlayer = 0;
    int mMulti = 0;
    // One of the three objects above, the one whose play flag Open sets and which the doors copy.
    int mPlaying = 0;
    int mParent = 0;
};

// One door: makes a copy of the playing object; the level is read just
// before the step that brings the copy in (`BeforeCopy`), and after it.
struct Door {
    // More than a label for the trace: the test compares it with "undo of a deletion" to choose
    // how that case is checked, so both strings must change together.
    char const* name;
    bool multiOnly;
    // The door must store the level in `before`. The test presets it to -1.0, which a peak of
    // absolute values cannot match, so a door that leaves early also fails the level comparison.
    std::function<void(int document, int object, int parent, std::function<double()> const& level, double* before)> run;
};

// Runs 22 cases: seven doors for each of the three kinds of object, and the named pasteboard for
// the multi-player alone.
TEST_F(CopiesStopped, EveryDoorOfAHostBringsCopiesOfPlayingObjectsInStopped)
{
    // Pastes into the original's parent. The doors ignore the returned IDs, since the test finds
    // the copies by comparing node lists.
    auto paste = [](int document, int parent) {
        std::vector<int> made;
        EXPECT_EQ(Command(document, "paste", {parent}, &made), 0);
        return made;
    };
    std::vector<Door> const doors = {
        {"duplicate", false,
         [](int document, int object, int, std::function<double()> const& level, double* before) {
             *before = level();
             ASSERT_EQ(Command(document, "duplicate", {object}), 0);
         }},
        {"copy and paste", false,
         [&paste](int document, int object, int parent, std::function<double()> const& level, double* before) {
             ASSERT_EQ(Command(document, "copy", {object}), 0);
             *before = level();
             paste(document, parent);
         }},
        {"cut and paste", false,
         [&paste](int document, int object, int parent, std::function<double()> const& level, double* before) {
             // The level is read with the object already gone, so a pasted copy that came in
             // playing would raise the output above it.
             ASSERT_EQ(Command(document, "cut", {object}), 0);
             *before = level();
             paste(document, parent);
         }},
        {"copy while playing, paste once stopped", false,
         [&paste](int document, int object, int parent, std::function<double()> const& level, double* before) {
             ASSERT_EQ(Command(document, "copy", {object}), 0);
             // The pasteboard was filled while the object played, and only then is the original
             // stopped. A paste that restored the copied play flag would be heard against the
             // stopped output.
             ASSERT_EQ(_QX_setObjectParameter(document, object, "playable", "play", 0, 0.0, 0.0), 0);
             *before = level();
             paste(document, parent);
         }},
        {"named pasteboard", true,
         [](int document, int object, int parent, std::function<double()> const& level, double* before) {
             int pasteboard = 0;
             ASSERT_EQ(_QX_newPasteboard(&pasteboard), 0);
             // The temporary vector lives until the end of the full expression, so its data stays
             // valid through the call. The 2 counts integers: one document and object pair.
             ASSERT_EQ(_QX_writeObjectsToPasteboard(pasteboard, document, std::vector<int>{document, object}.data(), 2),
                       0);
             *before = level();
             int* made = nullptr;
             int count = 0;
             EXPECT_EQ(_QX_createObjectsFromPasteboard(pasteboard, document, document, parent, 2, &made, &count), 0);
             EXPECT_EQ(count, 1);
             EXPECT_EQ(_QX_removePasteboard(pasteboard), 0);
         }},
        {"script", false,
         [](int document, int object, int, std::function<double()> const& level, double* before) {
             *before = level();
             // For document 3 and object 7 the text is _QS_commandOnDocument(3, 'duplicate', [3,
             // 7]); which is the same pair layout Command builds.
             std::string const script = "_QS_commandOnDocument(" + std::to_string(document) + ", 'duplicate', [" +
                                        std::to_string(document) + ", " + std::to_string(object) + "]);";
             QVJavaScriptEngine::sShared.ExecuteFromString(AKString(script.c_str()), AKString("Copy.js"));
             EXPECT_EQ(QVJavaScriptEngine::sShared.GetLastReport().mStatus, 0);
         }},
        {"redo of a duplicate", false,
         [](int document, int object, int, std::function<double()> const& level, double* before) {
             // The first duplicate is undone before the level is read, so the copy being judged is
             // the one redo brings in. The test's node list dates from before both, so that copy
             // counts as added.
             ASSERT_EQ(Command(document, "duplicate", {object}), 0);
             ASSERT_EQ(Command(document, "undo", {}), 0);
             *before = level();
             ASSERT_EQ(Command(document, "redo", {}), 0);
         }},
        {"undo of a deletion", false,
         [](int document, int object, int, std::function<double()> const& level, double* before) {
             ASSERT_EQ(Command(document, "delete", {object}), 0);
             *before = level();
             ASSERT_EQ(Command(document, "undo", {}), 0);
         }},
    };

    // The script runs with an empty prelude from a scripts folder of its own.
    AKFilePath const scripts = QVStandardFolders::GetStandardPath(kQVStandardFolderScripts);
    // The standard path is shared beyond this fixture, so the earlier value is kept and put back
    // after the loops.
    QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, AKFilePath(mFolder.Path().c_str()));
    std::ofstream(mFolder.File(QVJavaScriptEngine::kPreludeFileName)).close();
    for (Made made : {Made::Sequence, Made::Player, Made::Multi}) {
        for (Door const& door : doors) {
            if (door.multiOnly && made != Made::Multi)
                continue;
            SCOPED_TRACE(std::string(door.name) + " of a playing " + Name(made));
            Open(made);
            // Without this check a silent original would let the later comparisons pass with
            // nothing proved. Half the sound's level, 0.05, is enough to tell playing from
            // silence.
            ASSERT_GT(Level(), kLevel / 2) << "the object does not play";
            std::vector<int> const nodes = AllNodes(mDocument);
            double before = -1.0;
            door.run(
                mDocument, mPlaying, mParent, [this] { return Level(); }, &before);
            std::vector<int> const after = AllNodes(mDocument);
            std::vector<int> added;
            std::set_difference(after.begin(), after.end(), nodes.begin(), nodes.end(), std::back_inserter(added));
            // Undoing a deletion may bring back the same node IDs, leaving nothing in `added`.
            // That case therefore skips the demand for new nodes and searches the subtree of the
            // original object instead.
            bool const sameNodes = std::string(door.name) == "undo of a deletion";
            EXPECT_TRUE(sameNodes || !added.empty()) << "no copy was made";
            EXPECT_EQ(PlayingIn(mDocument, sameNodes ? std::vector<int>{mPlaying} : added), std::vector<int>())
                << "some copied playables play";
            // A copy could sound without showing a play flag, so the output is compared as well,
            // against the level the door read just before the copy came in.
            EXPECT_NEAR(Level(), before, 1e-9) << "the copy changed the output";
            Close();
        }
    }
    QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, scripts);
}

}  // namespace copies
}  // namespace

// A seeded random walk through the C-style interface, checked against a
// model of the history after every step. Commands of every family (track
// words on ranges inside, across and past the track's ends, sounds inserted
// and replaced, sequences, tracks, players, multi-players and their subs
// created, attached, detached and grouped, renames, delete, duplicate, copy
// and paste) are interleaved with values set outside commands (every value
// of the players' and tracks' controls, preset durations and saves) and
// with chains of undos and redos, on tracks of 1 to 3,000 zones.
//
// The model: every step a command records is a state of the recorded
// structure (every node with its class, place, name, labels and followed
// player, every zone of every track with its sound, source interval, scale
// and place); an undo or a redo must give back exactly the state it goes
// to. The values set outside commands are never part of a step: an undo or
// a redo must leave them as they are, and a node it brings back comes with
// the values it had when it went, stopped. One value follows the structure:
// a sequence whose only player is soloed is soloed by it, and no longer
// once that player has left it.

#include "control/cstyle/QVUniversalProcs.h"
#include "control/handler/QVGandler.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "tree/AKTree.h"
#include "tree/nodes/AKNode.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace model {

// --- The decoded state ---

struct ZoneRecord {
    unsigned int sound;
    double begin, end, scale, position, length;
    bool operator==(ZoneRecord const& o) const
    {
        return sound == o.sound && begin == o.begin && end == o.end && scale == o.scale && position == o.position &&
               length == o.length;
    }
};

struct NodeRecord {
    int id, parent, index;
    std::string kind, name;
    unsigned int label, key, behaviour;
    int follow;
    std::vector<ZoneRecord> zones;
    bool operator==(NodeRecord const& o) const
    {
        return id == o.id && parent == o.parent && index == o.index && kind == o.kind && name == o.name &&
               label == o.label && key == o.key && behaviour == o.behaviour && follow == o.follow && zones == o.zones;
    }
};

using Structure = std::vector<NodeRecord>;

std::ostream& operator<<(std::ostream& out, NodeRecord const& n)
{
    out << "node " << n.id << " (" << n.kind << " \"" << n.name << "\" in " << n.parent << " #" << n.index << " label "
        << n.label << " key " << n.key << " follow " << n.follow << ") " << n.zones.size() << " zones";
    return out;
}

// The first difference between two structures, for the failure message.
std::string Difference(Structure const& now, Structure const& expected)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < now.size() || i < expected.size(); ++i) {
        if (i >= now.size()) {
            out << "missing " << expected[i];
            break;
        }
        if (i >= expected.size()) {
            out << "extra " << now[i];
            break;
        }
        if (now[i] == expected[i])
            continue;
        out << "have " << now[i] << ", want " << expected[i];
        std::vector<ZoneRecord> const& a = now[i].zones;
        std::vector<ZoneRecord> const& b = expected[i].zones;
        for (std::size_t z = 0; z < a.size() && z < b.size(); ++z) {
            if (!(a[z] == b[z])) {
                out << "; zone " << z << " sound " << a[z].sound << " [" << a[z].begin << ", " << a[z].end << "] at "
                    << a[z].position << ", want sound " << b[z].sound << " [" << b[z].begin << ", " << b[z].end
                    << "] at " << b[z].position;
                break;
            }
        }
        break;
    }
    return out.str();
}

QVDocument* DocumentOf(int document)
{
    return QVDocumentMgr::sShared.GetDocumentByID(static_cast<QVDocumentID>(document));
}

void Walk(AKNode const* node, int parent, int index, Structure* out)
{
    AKObject const* const object = node->GetObject();
    NodeRecord record{node->GetID(), parent, index, {}, {}, 0, 0, 0, 0, {}};
    if (object != nullptr) {
        record.kind = object->GetClassID().GetName().StdString();
        record.name = object->akmGetName().StdString();
        if (object->IsKindOfT<QVObjectPoolable>()) {
            auto const& poolable = static_cast<QVObjectPoolable const&>(*object);
            record.label = poolable.GetUIColorLabel();
            record.key = poolable.GetUIStarterKey();
            record.behaviour = poolable.GetUIStarterBehavior();
        }
        if (object->IsKindOfT<QVObjectSequence>())
            record.follow = static_cast<QVObjectSequence const&>(*object).GetPlayableFollowID(nullptr);
        if (object->IsKindOfT<QVObjectTrack>()) {
            QVTrackZoneArray const& zones = static_cast<QVObjectTrack const&>(*object).GetTrackZones();
            record.zones.reserve(zones.Count());
            for (unsigned int z = 0; z < zones.Count(); ++z) {
                QVTrackZone const& zone = zones[z];
                record.zones.push_back({zone.GetProviderID(), zone.GetSourceTimeIntv().beg,
                                        zone.GetSourceTimeIntv().end, zone.GetScale(), zone.GetLocalTimeIntv().beg,
                                        zone.GetLocalTimeIntv().end});
            }
        }
    }
    out->push_back(std::move(record));
    int child = 0;
    for (AKNode const* sub = node->GetSub(); sub != nullptr; sub = sub->GetNext())
        Walk(sub, node->GetID(), child++, out);
}

Structure StructureOf(int document)
{
    Structure structure;
    QVDocument* const found = DocumentOf(document);
    if (found != nullptr && found->GetTree()->GetRootNode() != nullptr)
        Walk(found->GetTree()->GetRootNode(), 0, 0, &structure);
    return structure;
}

// --- Values set outside commands ---

struct Key {
    char const* group;
    char const* key;
    double low, high;
    bool flag;
};

Key const kPlayableKeys[] = {
    {"playable", "play", 0, 1, true},     {"playable", "loop", 0, 1, true},     {"playable", "stated", 0, 1, true},
    {"playable", "mute", 0, 1, true},     {"playable", "solo", 0, 1, true},     {"playable", "volume", -40, 6, false},
    {"playable", "panora", -1, 1, false}, {"playable", "fadio", 0, 1, false},   {"playable", "speed", -2, 2, false},
    {"playable", "wow", 0, 1, false},     {"playable", "subx", -2, 2, false},   {"playable", "phase", 0, 1, false},
    {"playable", "time", -5, 30, false},  {"playable", "span", 0.5, 20, false},
};
Key const kSequenceKeys[] = {{"preset", "duration", 0, 10, false}};
Key const kTrackKeys[] = {
    {"track", "volume", -40, 6, false},
    {"track", "mixIn", 0, 1, true},
    {"track", "fillOut", 0, 1, true},
    {"track", "routeTo", 0, 3, false},
};

template <std::size_t N>
void Read(int document, int node, Key const (&keys)[N], std::vector<double>* values)
{
    for (Key const& key : keys) {
        double value = NAN;
        _QX_getObjectParameter(document, node, key.group, key.key, 0, &value, nullptr, nullptr);
        values->push_back(value);
    }
}

bool IsKind(int document, int node, char const* kind)
{
    int is = 0;
    return _QX_castObject(document, node, kind, &is) == 0 && is != 0;
}

// Every value of every node, by node ID; the play flag comes first.
using Values = std::map<int, std::vector<double>>;

Values ValuesOf(int document, Structure const& structure)
{
    Values values;
    for (NodeRecord const& node : structure) {
        std::vector<double> each;
        bool const sequence = IsKind(document, node.id, "sequence");
        if (sequence || IsKind(document, node.id, "player"))
            Read(document, node.id, kPlayableKeys, &each);
        if (sequence)
            Read(document, node.id, kSequenceKeys, &each);
        if (IsKind(document, node.id, "track"))
            Read(document, node.id, kTrackKeys, &each);
        if (!each.empty())
            values[node.id] = std::move(each);
    }
    return values;
}

std::vector<int> IDsOf(Structure const& structure, int document, char const* kind)
{
    std::vector<int> ids;
    for (NodeRecord const& node : structure) {
        if (IsKind(document, node.id, kind))
            ids.push_back(node.id);
    }
    return ids;
}

// --- The walk ---

std::string Sound(SoundFixtures::TempFolder const& folder, std::string const& name, double seconds)
{
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = static_cast<unsigned long long>(seconds * 44100.0);
    recipe.signal = SoundFixtures::Signal::Sine;
    std::string const path = folder.File(name);
    EXPECT_TRUE(SoundFixtures::WriteSoundFile(path, recipe));
    return path;
}

double Duration(int document, int track)
{
    double value = 0.0;
    EXPECT_EQ(_QX_getObjectParameter(document, track, "track", "duration", 0, &value, nullptr, nullptr), 0);
    return value;
}

std::vector<int> List(int (*call)(int, int, int**, int*), int document, int node)
{
    int* ids = nullptr;
    int count = 0;
    EXPECT_EQ(call(document, node, &ids, &count), 0);
    return ids != nullptr ? std::vector<int>(ids, ids + count) : std::vector<int>();
}

class UndoModel
{
public:
    UndoModel(int document, unsigned int seed) : mDocument(document), mRandom(seed)
    {
        mStates.push_back(StructureOf(document));
        mValues = ValuesOf(document, mStates.back());
        mPosition = HistoryPosition();
    }

    std::mt19937& Random() { return mRandom; }
    int Document() const { return mDocument; }
    Structure const& Present() const { return mStates[mStep]; }

    unsigned int HistoryPosition() const
    {
        QVTreeHandler* const handler = QVGandler::TreeHandlerOf(DocumentOf(mDocument));
        return handler != nullptr ? handler->GetHistory().GetCurrentPosition() : 0;
    }

    // A command ran: a new step when the history moved, the same step
    // changed when a revision replaced the last record (successive renames).
    void AfterCommand(char const* what)
    {
        SCOPED_TRACE(what);
        Structure const now = StructureOf(mDocument);
        unsigned int const position = HistoryPosition();
        if (position != mPosition) {
            mStates.resize(mStep + 1);
            mStates.push_back(now);
            ++mStep;
        } else if (!(now == mStates[mStep])) {
            // A renamed object renamed again: one step.
            ASSERT_GT(mStep, 0u) << "the structure changed without a step: " << Difference(now, mStates[mStep]);
            mStates[mStep] = now;
            mStates.resize(mStep + 1);
        }
        mPosition = position;
        Forget(now);
        mValues = ValuesOf(mDocument, now);
        FollowSolos(now);
    }

    // Values set outside commands, and whatever their setters changed.
    void AfterOutsideSet(char const* what)
    {
        SCOPED_TRACE(what);
        Structure const now = StructureOf(mDocument);
        ASSERT_EQ(HistoryPosition(), mPosition) << "a value set outside commands made a step";
        ASSERT_TRUE(now == mStates[mStep])
            << "a value set outside commands changed the structure: " << Difference(now, mStates[mStep]);
        mValues = ValuesOf(mDocument, now);
        FollowSolos(now);
    }

    bool CanUndo() const { return mStep > 0; }
    bool CanRedo() const { return mStep + 1 < mStates.size(); }

    void UndoOrRedo(bool undo)
    {
        int result = -1;
        ASSERT_EQ(_QX_historyOnDocument(mDocument, undo ? "canUndo" : "canRedo", &result), 0);
        ASSERT_EQ(result, 1) << (undo ? "nothing to undo" : "nothing to redo");
        ASSERT_EQ(_QX_commandOnDocument(mDocument, undo ? "undo" : "redo", nullptr, 0, nullptr, nullptr), 0);
        mStep = undo ? mStep - 1 : mStep + 1;
        mPosition = HistoryPosition();
        Structure const now = StructureOf(mDocument);
        Structure const& expected = mStates[mStep];
        ASSERT_TRUE(now == expected) << (undo ? "undo" : "redo") << " to step " << mStep << ": "
                                     << Difference(now, expected);
        // Nodes that went keep their values for when they come back; nodes
        // that came back have the values they went with, stopped; the others
        // keep theirs.
        Values expectedValues;
        for (NodeRecord const& node : now) {
            auto const kept = mValues.find(node.id);
            if (kept != mValues.end()) {
                expectedValues[node.id] = kept->second;
                continue;
            }
            auto const gone = mGone.find(node.id);
            if (gone == mGone.end())
                continue;
            std::vector<double> back = gone->second;
            if (IsKind(mDocument, node.id, "sequence") || IsKind(mDocument, node.id, "player"))
                back[0] = 0.0;
            expectedValues[node.id] = back;
        }
        // The solo a sequence took from its only player goes when the
        // player leaves; a soloed player left alone in a sequence solos it.
        for (NodeRecord const& node : now) {
            auto const kept = mValues.find(node.id);
            if (kept == mValues.end() || node.kind != "sequenc")
                continue;
            std::vector<int> const players = PlayersOf(now, node.id);
            auto const soloing = mSoloing.find(node.id);
            bool const left = soloing != mSoloing.end() &&
                              std::find(players.begin(), players.end(), soloing->second) == players.end();
            if (left)
                expectedValues[node.id][kSoloValue] = 0.0;
            if (players.size() == 1 && (soloing == mSoloing.end() || left)) {
                auto const player = expectedValues.find(players[0]);
                if (player != expectedValues.end() && player->second[kSoloValue] != 0.0)
                    expectedValues[node.id][kSoloValue] = 1.0;
            }
        }
        Forget(now);
        Values const values = ValuesOf(mDocument, now);
        for (auto const& each : values) {
            auto const want = expectedValues.find(each.first);
            ASSERT_NE(want, expectedValues.end()) << "node " << each.first << " came from nowhere";
            ASSERT_EQ(each.second.size(), want->second.size());
            for (std::size_t i = 0; i < each.second.size(); ++i)
                ASSERT_EQ(each.second[i], want->second[i])
                    << "value " << i << " of node " << each.first << " after " << (undo ? "undo" : "redo");
        }
        mValues = values;
        FollowSolos(now);
    }

private:
    // The index of the Solo flag among a playable's values.
    static constexpr std::size_t kSoloValue = 4;

    // The players directly in the sequence.
    static std::vector<int> PlayersOf(Structure const& structure, int sequence)
    {
        std::vector<int> players;
        for (NodeRecord const& node : structure) {
            if (node.parent == sequence && (node.kind == "atomic" || node.kind == "cursor"))
                players.push_back(node.id);
        }
        return players;
    }

    // Which player each sequence's solo follows: its only player while that
    // one is soloed, kept while others join, gone when it leaves.
    void FollowSolos(Structure const& now)
    {
        std::map<int, int> soloing;
        for (NodeRecord const& node : now) {
            if (node.kind != "sequenc")
                continue;
            std::vector<int> const players = PlayersOf(now, node.id);
            auto const was = mSoloing.find(node.id);
            if (was != mSoloing.end() && std::find(players.begin(), players.end(), was->second) != players.end()) {
                auto const values = mValues.find(was->second);
                if (players.size() > 1 || (values != mValues.end() && values->second[kSoloValue] != 0.0))
                    soloing[node.id] = was->second;
                continue;
            }
            if (players.size() == 1) {
                auto const values = mValues.find(players[0]);
                if (values != mValues.end() && values->second[kSoloValue] != 0.0)
                    soloing[node.id] = players[0];
            }
        }
        mSoloing = soloing;
    }

    // The values of the nodes that are no longer in the tree, kept.
    void Forget(Structure const& now)
    {
        for (auto const& each : mValues) {
            bool present = false;
            for (NodeRecord const& node : now)
                present = present || node.id == each.first;
            if (!present)
                mGone[each.first] = each.second;
        }
    }

    int mDocument;
    std::mt19937 mRandom;
    std::vector<Structure> mStates;
    std::size_t mStep = 0;
    unsigned int mPosition = 0;
    Values mValues;
    Values mGone;
    std::map<int, int> mSoloing;
};

struct Fixture {
    std::string tone, other;
};

// A document with one sequence whose track holds `zones` zones of two
// stretches of the tone in turn (2 and 3 ms long), followed by the whole
// tone when asked, built with the history off, then a fresh history.
int MakeDocument(Fixture const& sounds, unsigned int zones, bool withWholeSound, int* track)
{
    int document = 0;
    int sequence = 0;
    EXPECT_EQ(_QX_newDocument("model", &document), 0);
    EXPECT_EQ(_QX_createSequenceWithSound(document, "", sounds.tone.c_str(), &sequence), 0);
    std::vector<int> const tracks = List(&_QX_getSubTracks, document, sequence);
    EXPECT_EQ(tracks.size(), 1u);
    *track = tracks.empty() ? 0 : tracks[0];
    int result = 0;
    EXPECT_EQ(_QX_historyOnDocument(document, "disabon", &result), 0);
    // Two stretches, then doubled by copying the whole track after itself.
    EXPECT_EQ(_QX_commandOnTracks(document, *track, "remove", 0.0, 100.0, 0.0, 0.0), 0);
    EXPECT_EQ(_QX_insertTrackWithSound(document, *track, sounds.tone.c_str(), 0.01, 0.013, 0.0), 0);
    if (zones > 1) {
        EXPECT_EQ(_QX_insertTrackWithSound(document, *track, sounds.tone.c_str(), 0.0, 0.002, 0.0), 0);
    }
    unsigned int count = zones > 1 ? 2 : 1;
    while (count * 2 <= zones) {
        double const duration = Duration(document, *track);
        EXPECT_EQ(_QX_commandOnTracks(document, *track, "copy", 0.0, duration, 0.0, 0.0), 0);
        EXPECT_EQ(_QX_commandOnTracks(document, *track, "pasteAt", 0.0, 0.0, duration, 0.0), 0);
        count *= 2;
    }
    if (count < zones) {
        // The first pairs again, after the end.
        double const duration = Duration(document, *track);
        EXPECT_EQ(_QX_commandOnTracks(document, *track, "copy", 0.0, 0.005 * ((zones - count) / 2), 0.0, 0.0), 0);
        EXPECT_EQ(_QX_commandOnTracks(document, *track, "pasteAt", 0.0, 0.0, duration, 0.0), 0);
        count += 2 * ((zones - count) / 2);
    }
    if (count < zones) {
        EXPECT_EQ(_QX_insertTrackWithSound(document, *track, sounds.other.c_str(), 0.1, 0.104, 0.0), 0);
    }
    unsigned int const whole = withWholeSound ? 1 : 0;
    if (withWholeSound) {
        double const duration = Duration(document, *track);
        EXPECT_EQ(_QX_insertTrackWithSound(document, *track, sounds.tone.c_str(), 0.0, 5.0, duration), 0);
    }
    EXPECT_EQ(_QX_historyOnDocument(document, "disaboff", &result), 0);
    EXPECT_EQ(_QX_historyOnDocument(document, "reopen", &result), 0);
    QVObjectTrack const* const object =
        static_cast<QVObjectTrack const*>(DocumentOf(document)->GetTree()->GetNode(*track)->GetObject());
    EXPECT_EQ(object->GetTrackZones().Count(), zones + whole);
    return document;
}

template <class T>
T const& Pick(std::mt19937& random, std::vector<T> const& from)
{
    return from[random() % from.size()];
}

double Uniform(std::mt19937& random, double low, double high)
{
    return low + (high - low) * std::uniform_real_distribution<double>(0.0, 1.0)(random);
}

// A range on the track: inside, across the begin or the end, past the end.
void PickRange(std::mt19937& random, double duration, double* begin, double* end)
{
    double const a = Uniform(random, 0.0, duration);
    double const b = Uniform(random, 0.0, duration);
    switch (random() % 5) {
    case 0:
        *begin = std::fmin(a, b);
        *end = std::fmax(a, b);
        break;
    case 1:
        *begin = a;
        *end = duration + Uniform(random, 0.01, 2.0);
        break;
    case 2:
        *begin = -Uniform(random, 0.01, 1.0);
        *end = a;
        break;
    case 3:
        *begin = duration + Uniform(random, 0.01, 1.0);
        *end = *begin + Uniform(random, 0.01, 1.0);
        break;
    default:
        *begin = 0.0;
        *end = duration;
        break;
    }
}

char const* const kTrackWords[] = {"cut",  "copy",  "pasteAt", "pasteOn", "duplicate", "remove",
                                   "crop", "erase", "silent",  "scale",   "reverse",   "mingle"};

// One command of a random family on random objects.
void RandomCommand(UndoModel& model, Fixture const& sounds, int step)
{
    std::mt19937& random = model.Random();
    int const d = model.Document();
    Structure const& present = model.Present();
    std::vector<int> const tracks = IDsOf(present, d, "track");
    std::vector<int> const sequences = IDsOf(present, d, "sequence");
    std::vector<int> const players = IDsOf(present, d, "player");
    std::string const name = "Name " + std::to_string(step);
    int made = 0;
    unsigned int const family = random() % 14;
    std::string what = "family " + std::to_string(family);
    if (family < 5 && !tracks.empty()) {
        int const track = Pick(random, tracks);
        double begin = 0.0;
        double end = 0.0;
        PickRange(random, Duration(d, track), &begin, &end);
        char const* const word = kTrackWords[random() % (sizeof(kTrackWords) / sizeof(kTrackWords[0]))];
        double const at = Uniform(random, 0.0, Duration(d, track) + 0.5);
        double const value = word == std::string("scale") ? Uniform(random, 0.25, 3.0) : Uniform(random, 0.01, 1.0);
        what += std::string(" ") + word;
        _QX_commandOnTracks(d, track, word, begin, end, at, value);
    } else if (family == 5 && !tracks.empty()) {
        int const track = Pick(random, tracks);
        double const begin = Uniform(random, 0.0, 4.0);
        _QX_insertTrackWithSound(d, track, (random() % 2 ? sounds.tone : sounds.other).c_str(), begin,
                                 begin + Uniform(random, 0.001, 1.0), Uniform(random, -0.5, Duration(d, track) + 1.0));
        what += " insert";
    } else if (family == 6 && !tracks.empty()) {
        _QX_reinitTrackWithSound(d, Pick(random, tracks), (random() % 2 ? sounds.tone : sounds.other).c_str());
        what += " reinit";
    } else if (family == 7) {
        _QX_setObjectParamString(d, Pick(random, present).id, "name", name.c_str());
        what += " rename";
    } else if (family == 8 && !sequences.empty()) {
        int const sequence = Pick(random, sequences);
        if (random() % 2)
            _QX_createAndAttachPlayer(d, sequence, name.c_str(), random() % 3, &made);
        else
            _QX_createAndAddSubTrack(d, sequence, name.c_str(), &made);
        what += " add to sequence";
    } else if (family == 9) {
        if (random() % 2)
            _QX_createPlayer(d, name.c_str(), random() % 3, &made);
        else if (random() % 2)
            _QX_createSequenceWithSound(d, name.c_str(), sounds.other.c_str(), &made);
        else
            _QX_createSequence(d, name.c_str(), random() % 2, &made);
        what += " create";
    } else if (family == 10 && !players.empty()) {
        int const player = Pick(random, players);
        unsigned int const kind = random() % 4;
        if (kind == 0 && !sequences.empty())
            _QX_attachPlayer(d, player, d, Pick(random, sequences));
        else if (kind == 1)
            _QX_detachPlayer(d, player);
        else if (kind == 2)
            _QX_groupWithPlayer(d, player, d, Pick(random, players));
        else
            _QX_createAndAddSubPlayer(d, player, &made);
        what += " players " + std::to_string(kind);
    } else if (family >= 11) {
        std::vector<int> objects;
        for (int n = 1 + static_cast<int>(random() % 2); n > 0; --n) {
            objects.push_back(d);
            objects.push_back(Pick(random, present).id);
        }
        char const* const words[] = {"delete", "duplicate", "copy", "paste", "cut"};
        char const* const word = words[random() % 5];
        what += std::string(" ") + word;
        _QX_commandOnDocument(d, word, objects.data(), static_cast<int>(objects.size()), nullptr, nullptr);
    }
    model.AfterCommand(what.c_str());
}

template <std::size_t N>
void SetOne(std::mt19937& random, int document, int node, Key const (&keys)[N])
{
    Key const& key = keys[random() % N];
    double value = Uniform(random, key.low, key.high);
    if (key.flag || key.key == std::string("routeTo"))
        value = std::round(value);
    _QX_setObjectParameter(document, node, key.group, key.key, 0, value, 0.0);
}

// A value set outside commands on a random object.
void RandomOutsideSet(UndoModel& model)
{
    std::mt19937& random = model.Random();
    int const d = model.Document();
    int const node = Pick(random, model.Present()).id;
    if (IsKind(d, node, "track")) {
        SetOne(random, d, node, kTrackKeys);
    } else if (IsKind(d, node, "sequence") && random() % 4 == 0) {
        if (random() % 2)
            SetOne(random, d, node, kSequenceKeys);
        else
            _QX_setObjectParameter(d, node, "preset", "save", static_cast<int>(random() % 10), 0.0, 0.0);
    } else if (IsKind(d, node, "sequence") || IsKind(d, node, "player")) {
        SetOne(random, d, node, kPlayableKeys);
    }
    model.AfterOutsideSet("value set outside commands");
}

struct WalkCase {
    unsigned int zones;
    int steps;
    unsigned int seeds;
};

class UndoModelWalk : public ::testing::TestWithParam<WalkCase>
{};

TEST_P(UndoModelWalk, EveryUndoAndRedoGivesBackTheRecordedStructureAndKeepsTheValuesSetOutside)
{
    WalkCase const& c = GetParam();
    SoundFixtures::TempFolder folder;
    Fixture const sounds{Sound(folder, "tone.wav", 5.0), Sound(folder, "other.wav", 2.0)};
    for (unsigned int seed = 1; seed <= c.seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        int track = 0;
        int const document = MakeDocument(sounds, c.zones, false, &track);
        ASSERT_FALSE(HasFailure());
        UndoModel model(document, seed * 7919u + c.zones);
        std::mt19937& random = model.Random();
        // First the report's case at this size: the track's volume set, a
        // cut past its end, undone and redone, the volume set again between.
        ASSERT_EQ(_QX_setObjectParameter(document, track, "track", "volume", 0, -7.5, 0.0), 0);
        model.AfterOutsideSet("volume");
        double const duration = Duration(document, track);
        ASSERT_EQ(_QX_commandOnTracks(document, track, "cut", duration * 0.75, duration + 1.0, 0.0, 0.0), 0);
        model.AfterCommand("cut past the end");
        for (double volume : {-3.25, -12.0}) {
            ASSERT_EQ(_QX_setObjectParameter(document, track, "track", "volume", 0, volume, 0.0), 0);
            model.AfterOutsideSet("volume");
            model.UndoOrRedo(true);
            model.UndoOrRedo(false);
        }
        for (int step = 0; step < c.steps && !HasFatalFailure(); ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            unsigned int const roll = random() % 100;
            if (roll < 35) {
                RandomOutsideSet(model);
            } else if (roll < 65) {
                RandomCommand(model, sounds, step);
            } else {
                // A chain of undos or redos.
                bool const undo = random() % 3 != 0;
                for (int n = 1 + static_cast<int>(random() % 4); n > 0 && !HasFatalFailure(); --n) {
                    if (undo ? !model.CanUndo() : !model.CanRedo())
                        break;
                    model.UndoOrRedo(undo);
                    if (random() % 3 == 0)
                        RandomOutsideSet(model);
                }
            }
        }
        EXPECT_EQ(_QX_closeDocument(document), 0);
        if (HasFatalFailure())
            return;
    }
}

// Fewer steps on the larger tracks: each step reads every zone twice.
INSTANTIATE_TEST_SUITE_P(Tracks, UndoModelWalk,
                         ::testing::Values(WalkCase{1, 120, 3}, WalkCase{2, 120, 3}, WalkCase{60, 100, 3},
                                           WalkCase{300, 50, 2}, WalkCase{3000, 12, 1}),
                         [](::testing::TestParamInfo<WalkCase> const& info) {
                             return std::to_string(info.param.zones) + "Zones";
                         });

// The rows found by hand: a cut reaching past the track's end, and an erase
// of the whole track, each undone after the track's volume was set; the
// track comes back whole, zone for zone, with the volume as set.
struct EditRow {
    char const* name;
    unsigned int zones;
    char const* word;
    double begin, end;
};

class UndoModelRows : public ::testing::TestWithParam<EditRow>
{};

TEST_P(UndoModelRows, UndoingAnEditAfterAVolumeSetGivesBackEveryZone)
{
    EditRow const& row = GetParam();
    SoundFixtures::TempFolder folder;
    Fixture const sounds{Sound(folder, "tone.wav", 5.0), Sound(folder, "other.wav", 2.0)};
    // Short stretches of the sound at the start, then the whole sound, as in
    // the report.
    int track = 0;
    int const document = MakeDocument(sounds, row.zones, true, &track);
    ASSERT_FALSE(HasFailure());
    UndoModel model(document, 1u);
    ASSERT_EQ(_QX_setObjectParameter(document, track, "track", "volume", 0, -7.5, 0.0), 0);
    model.AfterOutsideSet("volume");
    double const before = Duration(document, track);
    ASSERT_EQ(_QX_commandOnTracks(document, track, row.word, row.begin, row.end, 0.0, 0.0), 0);
    model.AfterCommand(row.word);
    ASSERT_EQ(_QX_setObjectParameter(document, track, "track", "volume", 0, -3.25, 0.0), 0);
    model.AfterOutsideSet("volume");
    for (int round = 0; round < 2 && !HasFatalFailure(); ++round) {
        model.UndoOrRedo(true);
        EXPECT_DOUBLE_EQ(Duration(document, track), before);
        model.UndoOrRedo(false);
    }
    double volume = 0.0;
    EXPECT_EQ(_QX_getObjectParameter(document, track, "track", "volume", 0, &volume, nullptr, nullptr), 0);
    EXPECT_EQ(volume, -3.25);
    EXPECT_EQ(_QX_closeDocument(document), 0);
}

INSTANTIATE_TEST_SUITE_P(Found, UndoModelRows,
                         ::testing::Values(EditRow{"CutPastTheEnd", 2, "cut", 4.0, 6.0},
                                           EditRow{"CutPastTheEndOf100", 100, "cut", 4.0, 6.0},
                                           EditRow{"EraseOf300", 300, "erase", 0.0, 100.0},
                                           EditRow{"CutOf1300", 1300, "cut", 1.0, 2.0}),
                         [](::testing::TestParamInfo<EditRow> const& info) { return info.param.name; });

}  // namespace model
}  // namespace

// A document opens again to the very values it was saved with: zone edges
// and source offsets made between samples, a resampled zone's scale, a
// player's time and speed, a multi-player's window, a sequence's span. A
// real written with too few digits moved an edge onto its neighbouring
// sample and played a resampled zone at another level after the open. The
// document is made and read back through the C-style interface, its zones
// read from the track itself and compared bit for bit.

#include "control/cstyle/QVUniversalProcs.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/tracks/QVObjectTrack.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/SoundFixtures.h"
#include "tree/AKTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
namespace reopen {

// The reals of one track, in the order they are compared.
std::vector<double> ZoneReals(int document, int track)
{
    std::vector<double> reals;
    QVDocument* const found = QVDocumentMgr::sShared.GetDocumentByID(static_cast<QVDocumentID>(document));
    QVObjectTrack* const object = found != nullptr ? found->GetTree()->GetObjectT<QVObjectTrack>(track) : nullptr;
    EXPECT_NE(object, nullptr);
    if (object == nullptr)
        return reals;
    QVTrackZoneArray const& zones = object->GetTrackZones();
    for (unsigned int i = 0; i < zones.Count(); ++i) {
        QVTrackZone const& zone = zones[i];
        reals.insert(reals.end(), {zone.GetSourceTimeIntv().beg, zone.GetSourceTimeIntv().end, zone.GetScale(),
                                   zone.GetLocalTimeIntv().beg, zone.GetLocalTimeIntv().end});
    }
    return reals;
}

std::vector<int> Ids(int (*list)(int, int, int**, int*), int document, int node)
{
    int* ids = nullptr;
    int count = 0;
    EXPECT_EQ(list(document, node, &ids, &count), 0);
    return ids != nullptr ? std::vector<int>(ids, ids + count) : std::vector<int>();
}

double Parameter(int document, int node, char const* key)
{
    double value = 0.0;
    EXPECT_EQ(_QX_getObjectParameter(document, node, "playable", key, 0, &value, nullptr, nullptr), 0) << key;
    return value;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// Which object of the document a value belongs to.
enum class Owner { Sequence, Player, Multi };

struct Value {
    char const* name;
    Owner owner;
    char const* key;
    double value;
};

TEST(QVUProcsReopenSameValues, PositionsAndTimesReadBackAsTheyWereSaved)
{
    constexpr double kSample = 1.0 / 44100.0;
    Value const values[] = {
        {"a player's time between samples", Owner::Player, "time", 1.0 / 3.0 + 1e-9},
        {"a player's speed", Owner::Player, "speed", 1.0000001},
        {"a multi-player's time", Owner::Multi, "time", 2.0 + kSample / 3.0},
        {"a multi-player's window", Owner::Multi, "span", 0.123456789},
        {"a multi-player's speed", Owner::Multi, "speed", -0.7071067811865476},
        {"a sequence's loop window", Owner::Sequence, "span", 1.0 + 7.0 * kSample},
        {"a sequence's volume", Owner::Sequence, "volume", -3.0102999566398121},
    };

    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.signal = SoundFixtures::Signal::Sine;
    recipe.frames = 4 * 44100;
    std::string const sound = folder.File("sine.wav");
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(sound, recipe));

    int document = 0;
    ASSERT_EQ(_QX_newDocument("Reopen", &document), 0);
    int sequence = 0;
    ASSERT_EQ(_QX_createSequenceWithSound(document, "S", sound.c_str(), &sequence), 0);
    std::vector<int> const tracks = Ids(_QX_getSubTracks, document, sequence);
    ASSERT_EQ(tracks.size(), 1u);
    std::vector<int> const players = Ids(_QX_getAttachedPlayers, document, sequence);
    ASSERT_EQ(players.size(), 1u);
    int multi = 0;
    ASSERT_EQ(_QX_createAndAttachPlayer(document, sequence, "M", 2, &multi), 0);

    // Zone edges and source offsets a third of a second and one sample off
    // whole seconds, and a zone played a hair slower (resampled).
    ASSERT_EQ(_QX_commandOnTracks(document, tracks[0], "cut", 1.0 / 3.0, 2.0 + kSample, 0.0, 0.0), 0);
    ASSERT_EQ(_QX_commandOnTracks(document, tracks[0], "scale", 0.5 + kSample / 7.0, 1.1, 0.0, 1.0000001), 0);
    std::vector<double> const zones = ZoneReals(document, tracks[0]);
    ASSERT_GE(zones.size(), 10u);
    auto const owner = [&](Owner which) {
        return which == Owner::Sequence ? sequence : (which == Owner::Player ? players[0] : multi);
    };
    for (Value const& value : values)
        ASSERT_EQ(_QX_setObjectParameter(document, owner(value.owner), "playable", value.key, 0, value.value, 0.0), 0)
            << value.name;
    // The set values, as the objects hold them.
    std::vector<double> held;
    for (Value const& value : values)
        held.push_back(Parameter(document, owner(value.owner), value.key));

    std::string const path = folder.File("reopen.qvd");
    ASSERT_EQ(_QX_saveAsDocument(document, path.c_str(), 1), 0);
    ASSERT_EQ(_QX_closeDocument(document), 0);
    std::ifstream file(path);
    std::string const text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(text.rfind("<?xml", 0), 0u) << "the document is not written as text";

    int reopened = 0;
    ASSERT_EQ(_QX_openDocument(path.c_str(), &reopened), 0);
    std::vector<int> const sequences =
        Ids([](int d, int, int** ids, int* count) { return _QX_getDocumentSequences(d, ids, count); }, reopened, 0);
    ASSERT_EQ(sequences.size(), 1u);
    sequence = sequences[0];
    std::vector<int> const reopenedTracks = Ids(_QX_getSubTracks, reopened, sequence);
    std::vector<int> const reopenedPlayers = Ids(_QX_getAttachedPlayers, reopened, sequence);
    ASSERT_EQ(reopenedTracks.size(), 1u);
    ASSERT_EQ(reopenedPlayers.size(), 2u);
    // In the order they were attached: the player, then the multi-player.
    int const player = reopenedPlayers[0];
    multi = reopenedPlayers[1];

    std::vector<double> const readZones = ZoneReals(reopened, reopenedTracks[0]);
    ASSERT_EQ(readZones.size(), zones.size());
    for (std::size_t i = 0; i < zones.size(); ++i)
        EXPECT_TRUE(SameBits(readZones[i], zones[i]))
            << "zone " << i / 5 << " real " << i % 5 << ": saved " << zones[i] << ", read " << readZones[i];
    for (std::size_t i = 0; i < std::size(values); ++i) {
        Value const& value = values[i];
        int const node = value.owner == Owner::Sequence ? sequence : (value.owner == Owner::Player ? player : multi);
        double const read = Parameter(reopened, node, value.key);
        EXPECT_TRUE(SameBits(read, held[i])) << value.name << ": saved " << held[i] << ", read " << read;
    }
    EXPECT_EQ(_QX_closeDocument(reopened), 0);
}

}  // namespace reopen
}  // namespace

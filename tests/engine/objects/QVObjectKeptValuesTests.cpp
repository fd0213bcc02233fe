// The kept-values tables of the engine objects (QVKeptValueTable), row by
// row through the history: a value kept on re-read and set outside commands
// stays as set through a command on its object, its undo and its redo; a
// recordable one changed on purpose by a command that records it comes back
// on undo and goes again on redo; a row not kept comes and goes with the
// step that recorded it. Every row of every table has its case here, so a
// new row cannot go untested.

#include "engine/documents/QVDocumentTreeGuard.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVKeptValueTable.h"
#include "engine/objects/QVPresetsBlock.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/engine/objects/SequenceTestEnvironmentRegistered.h"
#include "tests/engine/objects/SequenceTestFixtures.h"
#include "tree/AKTree.h"
#include "tree/history/QVCommandInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

QVCommandInfo const kRename(8320, "Rename");
QVCommandInfo const kChange(8321, "Change Setting");

// One row as the tests see it: its table's rows read generically.
struct RowView {
    std::string table;
    std::string key;
    bool kept;
    bool recordable;
    bool settable;  // the recordable row's set is given
};

// A table's rows, and a row's value read from the object that carries it.
struct TableView {
    std::string name;
    std::vector<RowView> rows;
    std::function<AKValue(AKObject const&, std::string const&)> grab;
};

template <class Part>
TableView ViewOf(char const* name, QVKeptValueTable<Part> const& table,
                 std::function<Part const&(AKObject const&)> partOf)
{
    TableView view{name, {}, nullptr};
    for (auto const& row : table)
        view.rows.push_back({name, row.key, row.keptOnReread, row.recordable, row.set != nullptr});
    view.grab = [&table, partOf](AKObject const& object, std::string const& key) {
        auto const* const row = table.Find(key.c_str());
        return row != nullptr ? row->grab(partOf(object)) : AKValue();
    };
    return view;
}

template <class T>
T const& AsKept(AKObject const& object)
{
    return static_cast<T const&>(object);
}

std::vector<TableView> const& Tables()
{
    static std::vector<TableView> const sTables = {
        ViewOf<QVObjectPoolable>("Poolable", QVObjectPoolable::KeptValueTable(), AsKept<QVObjectPoolable>),
        ViewOf<QVObjectPlayable>("Playable", QVObjectPlayable::KeptValueTable(), AsKept<QVObjectPlayable>),
        ViewOf<QVObjectTrack>("Track", QVObjectTrack::KeptValueTable(), AsKept<QVObjectTrack>),
        ViewOf<QVObjectSequence>("Sequence", QVObjectSequence::KeptValueTable(), AsKept<QVObjectSequence>),
        ViewOf<QVPresetsBlock>(
            "PresetsBlock", QVPresetsBlock::KeptValueTable(),
            [](AKObject const& o) -> QVPresetsBlock const& { return AsKept<QVObjectSequence>(o).GetPresetsBlock(); }),
        ViewOf<QVPoolableMidiStore>(
            "MidiStore", QVPoolableMidiStore::KeptValueTable(),
            [](AKObject const& o) -> QVPoolableMidiStore const& { return AsKept<QVObjectPoolable>(o).GetMidiStore(); }),
    };
    return sTables;
}

TableView const& Table(std::string const& name)
{
    for (TableView const& table : Tables()) {
        if (table.name == name)
            return table;
    }
    static TableView const sNone{};
    return sNone;
}

// How a person changes a row's value outside commands: the n-th value (1 or
// 2), different from the one before and from the document's. A flag
// toggles. Null when nothing but a load changes it.
using Setter = std::function<bool(AKObject&, int n)>;

// What a person relies on, said here apart from the tables: a value set
// outside commands stays through the steps (and comes back on undo when a
// command changed it on purpose and recorded it), or it comes and goes with
// the steps.
enum class Expect { Step, Kept, KeptAndRecorded };

struct RowCase {
    char const* table;
    char const* key;
    char const* object;  // the object of the fixture document that holds it
    Expect expect;
    Setter set;
};

std::ostream& operator<<(std::ostream& out, RowCase const& c) { return out << c.table << "." << c.key; }

template <class T>
T& AsKeptMut(AKObject& object)
{
    return static_cast<T&>(object);
}

Setter FlagCase(bool (QVObjectPlayable::*setter)(unsigned int), bool (QVObjectPlayable::*getter)() const)
{
    return [setter, getter](AKObject& o, int) {
        auto& p = AsKeptMut<QVObjectPlayable>(o);
        return (p.*setter)((p.*getter)() ? 0u : 1u);
    };
}

Setter RealCase(bool (QVObjectPlayable::*setter)(double), double step)
{
    return [setter, step](AKObject& o, int n) { return (AsKeptMut<QVObjectPlayable>(o).*setter)(step * n); };
}

RowCase const kRowCases[] = {
    {"Poolable", "UIOpened", "Lead", Expect::Kept,
     [](AKObject& o, int) {
         auto& p = AsKeptMut<QVObjectPoolable>(o);
         return p.SetUserUIOpened(!p.IsUIOpened());
     }},
    {"Poolable", "UIStarterKey", "Lead", Expect::KeptAndRecorded,
     [](AKObject& o, int n) { return AsKeptMut<QVObjectPoolable>(o).SetUserUIStarterKey(10 + n); }},
    {"Poolable", "UIStarterBehavior", "Lead", Expect::KeptAndRecorded,
     [](AKObject& o, int n) { return AsKeptMut<QVObjectPoolable>(o).SetUserUIStarterBehavior(1 + n); }},
    {"Poolable", "UIColorIndex", "Lead", Expect::KeptAndRecorded,
     [](AKObject& o, int n) { return AsKeptMut<QVObjectPoolable>(o).SetUserUIColorLabel(4 + n); }},
    {"Playable", "Play", "Crowd", Expect::Kept,
     FlagCase(&QVObjectPlayable::SetUserPlay, &QVObjectPlayable::IsUserPlay)},
    {"Playable", "Loop", "Crowd", Expect::Kept,
     FlagCase(&QVObjectPlayable::SetUserLoop, &QVObjectPlayable::IsUserLoop)},
    {"Playable", "Stated", "Crowd", Expect::Kept,
     FlagCase(&QVObjectPlayable::SetUserStated, &QVObjectPlayable::IsUserStated)},
    {"Playable", "Mute", "Crowd", Expect::Kept,
     FlagCase(&QVObjectPlayable::SetUserMute, &QVObjectPlayable::IsUserMute)},
    {"Playable", "Solo", "Crowd", Expect::Kept,
     FlagCase(&QVObjectPlayable::SetUserSolo, &QVObjectPlayable::IsUserSolo)},
    {"Playable", "Volume", "Crowd", Expect::Kept, RealCase(&QVObjectPlayable::SetUserVolume, -10.0)},
    {"Playable", "Panora", "Crowd", Expect::Kept, RealCase(&QVObjectPlayable::SetUserPanora, 0.25)},
    {"Playable", "Fadio", "Crowd", Expect::Kept, RealCase(&QVObjectPlayable::SetUserFadio, 0.25)},
    {"Playable", "Speed", "Crowd", Expect::Kept, RealCase(&QVObjectPlayable::SetUserSpeed, 0.75)},
    {"Playable", "SpeedWow", "Crowd", Expect::Kept, RealCase(&QVObjectPlayable::SetUserSpeedWow, 0.25)},
    {"Playable", "SpeedSubx", "Crowd", Expect::Kept, RealCase(&QVObjectPlayable::SetUserSpeedSubx, 0.125)},
    {"Playable", "Phase", "Crowd", Expect::Kept, RealCase(&QVObjectPlayable::SetUserPhase, 0.25)},
    {"Playable", "Time", "Crowd", Expect::KeptAndRecorded,
     [](AKObject& o, int n) { return AsKeptMut<QVObjectPlayable>(o).LowSetUserTimeAndSpan(5.0 * n, NAN, false); }},
    {"Playable", "Span", "Crowd", Expect::KeptAndRecorded,
     [](AKObject& o, int n) { return AsKeptMut<QVObjectPlayable>(o).LowSetUserTimeAndSpan(NAN, 3.0 * n, false); }},
    {"Track", "Volume", "Drums", Expect::Kept,
     [](AKObject& o, int n) { return AsKeptMut<QVObjectTrack>(o).SetUserTrackVolume(-10.0 * n); }},
    {"Track", "RouteMixIn", "Drums", Expect::Kept,
     [](AKObject& o, int) {
         auto& t = AsKeptMut<QVObjectTrack>(o);
         return t.SetUserRouteMixIn(!t.GetUserRouteMixIn());
     }},
    {"Track", "RouteFillOut", "Drums", Expect::Kept,
     [](AKObject& o, int) {
         auto& t = AsKeptMut<QVObjectTrack>(o);
         return t.SetUserRouteFillOut(!t.GetUserRouteFillOut());
     }},
    {"Track", "RouteOffset", "Drums", Expect::Kept,
     [](AKObject& o, int n) { return AsKeptMut<QVObjectTrack>(o).SetUserRouteOffset(n); }},
    {"Sequence", "FollowID", "Intro", Expect::KeptAndRecorded,
     [](AKObject& o, int n) {
         auto& s = AsKeptMut<QVObjectSequence>(o);
         return s.SetPlayableFollow(s.GetFLSubPlayers()[n % 2]->GetID());
     }},
    {"PresetsBlock", "PresetDur", "Intro", Expect::Kept,
     [](AKObject& o, int n) { return AsKeptMut<QVObjectSequence>(o).GetPresetsBlock().SetRecallDuration(0.5 * n); }},
    {"PresetsBlock", "Presets", "Intro", Expect::Kept,
     [](AKObject& o, int n) { return AsKeptMut<QVObjectSequence>(o).GetPresetsBlock().DoPresetSave(n); }},
    // The mappings a poolable holds while no MIDI patcher is made change by a
    // load only; the control layer's patcher has its own table and test.
    {"MidiStore", "MidiPatcher", "Lead", Expect::Kept, nullptr},
};

RowCase const* FindCase(std::string const& table, std::string const& key)
{
    for (RowCase const& c : kRowCases) {
        if (table == c.table && key == c.key)
            return &c;
    }
    return nullptr;
}

AKValue KeptUInt(unsigned int value) { return AKValueSetasUInt(value); }

// The cases of the recordable rows.
std::vector<RowCase> RecordableCases()
{
    std::vector<RowCase> cases;
    for (RowCase const& c : kRowCases) {
        if (c.expect == Expect::KeptAndRecorded)
            cases.push_back(c);
    }
    return cases;
}

std::string CaseName(::testing::TestParamInfo<RowCase> const& info)
{
    return std::string(info.param.table) + "_" + info.param.key;
}

class KeptValues : public ::testing::TestWithParam<RowCase>
{
protected:
    void SetUp() override
    {
        mTree = std::make_unique<AKTree>(0);
        AKValueArray mappings;
        AKDictionary mapping;
        mapping.SetValue("ParamID", KeptUInt(25));
        mappings.Push(AKValueSetasAKDictionary(mapping));
        AKDictionary const form =
            SeqDocument({SeqNode("sequenc", "Intro",
                                 {SeqNode("track", "Drums"),
                                  SeqNode("atomic", "Lead", {},
                                          {{"UIStarterKey", KeptUInt(4)},
                                           {"UIStarterBehavior", AKValueSetasAKString(AKString("Toggle"))},
                                           {"MidiPatcher", AKValueSetasAKValueArray(mappings)}}),
                                  SeqNode("atomic", "Bass")})},
                        {SeqNode("cursor", "Crowd", {SeqNode("atomic", "Alpha")})});
        ASSERT_EQ(mTree->InitFromDictionary(form, SequenceTestDocumentType(), nullptr), 0);
        mHandler = std::make_unique<QVTreeHandler>(mTree.get(), &mGuard);
        mHandler->SynchronizeFLFastLinks();
        auto* const intro = static_cast<QVObjectSequence*>(Find("Intro"));
        ASSERT_NE(intro, nullptr);
        ASSERT_TRUE(intro->SetPlayableFollow(intro->GetFLSubPlayers()[0]->GetID()));
        ASSERT_EQ(mHandler->ReopenHistory(), 0);
    }
    void TearDown() override
    {
        mHandler.reset();
        mTree.reset();
    }

    AKObject* Find(char const* name) const
    {
        for (AKNode* node : mTree->GetNodes()) {
            AKObject* const object = node->GetObject();
            if (object != nullptr && object->akmGetName() == AKString(name))
                return object;
        }
        return nullptr;
    }

    // A command on the object: a revision, with the values a re-read keeps
    // as they were before it when the command changed some on purpose.
    void Revise(QVCommandInfo const& command, AKObject* object, std::vector<AKDictionary> const* kept)
    {
        ASSERT_EQ(mHandler->DoEasyStart(command, nullptr), 0);
        if (kept != nullptr) {
            ATObjectArray<AKObject> objects;
            objects.Push(object);
            EXPECT_EQ(mHandler->DoEasyRecordKeptValues(objects, *kept), 0);
        }
        EXPECT_EQ(mHandler->DoEasyReviseObject(&object, kAKNullDictionary, false), 0);
        mHandler->DoEasyEnd();
        mHandler->SynchronizeFLFastLinks();
    }

    void Rename(AKObject* object, char const* name)
    {
        ASSERT_TRUE(object->akmSetName(AKString(name), false));
        Revise(kRename, object, nullptr);
    }

    void Step(bool undo)
    {
        AKTreeActionParam param(mTree.get());
        if (undo) {
            ASSERT_TRUE(mHandler->CanUndo(nullptr, nullptr));
            ASSERT_EQ(mHandler->DoUndo(param), 0);
        } else {
            ASSERT_TRUE(mHandler->CanRedo(nullptr, nullptr));
            ASSERT_EQ(mHandler->DoRedo(param), 0);
        }
        mHandler->SynchronizeFLFastLinks();
    }

    std::unique_ptr<AKTree> mTree;
    QVDocumentTreeGuard mGuard;
    std::unique_ptr<QVTreeHandler> mHandler;
};

AKValue Grab(RowCase const& c, AKObject const& object) { return Table(c.table).grab(object, c.key); }

// Set before a command on its object and again between its undo and its
// redo, a kept value stays as last set; a value not kept comes back with
// each step as the command recorded it.
TEST_P(KeptValues, SetOutsideCommandsThroughACommandItsUndoAndRedo)
{
    RowCase const& c = GetParam();
    AKObject* const object = Find(c.object);
    ASSERT_NE(object, nullptr);
    AKValue const loaded = Grab(c, *object);
    ASSERT_FALSE(loaded.IsEmpty()) << "the fixture holds no value";
    if (c.set == nullptr) {
        // Only a load changes it: it stays through the steps.
        Rename(object, "Renamed");
        Step(true);
        EXPECT_TRUE(Grab(c, *object) == loaded) << "after undo";
        Step(false);
        EXPECT_TRUE(Grab(c, *object) == loaded) << "after redo";
        return;
    }

    ASSERT_TRUE(c.set(*object, 1)) << "the case changes nothing";
    AKValue const first = Grab(c, *object);
    ASSERT_FALSE(first == loaded);
    Rename(object, "Renamed");
    if (c.expect == Expect::Step) {
        Step(true);
        EXPECT_TRUE(Grab(c, *object) == loaded) << "after undo: the step's value";
        Step(false);
        EXPECT_TRUE(Grab(c, *object) == first) << "after redo: the step's value";
        return;
    }
    Step(true);
    EXPECT_EQ(object->akmGetName(), AKString(c.object));
    EXPECT_TRUE(Grab(c, *object) == first) << "after undo: not as set";
    ASSERT_TRUE(c.set(*object, 2));
    AKValue const second = Grab(c, *object);
    ASSERT_FALSE(second == first);
    Step(false);
    EXPECT_EQ(object->akmGetName(), AKString("Renamed"));
    EXPECT_TRUE(Grab(c, *object) == second) << "after redo: not as set";
    Step(true);
    EXPECT_TRUE(Grab(c, *object) == second) << "after a second undo: not as set";
}

// A recordable value changed on purpose by a command that records it comes
// back on undo and goes again on redo, with the step's other changes.
class RecordableKeptValues : public KeptValues
{};

TEST_P(RecordableKeptValues, ChangedByACommandComesBackOnUndo)
{
    RowCase const& c = GetParam();
    ASSERT_TRUE(c.set != nullptr);
    AKObject* const object = Find(c.object);
    ASSERT_NE(object, nullptr);
    AKValue const before = Grab(c, *object);
    ATObjectArray<AKObject> objects;
    objects.Push(object);
    std::vector<AKDictionary> kept;
    AKTreeHandler::GrabKeptValues(objects, &kept);
    ASSERT_TRUE(c.set(*object, 1));
    ASSERT_TRUE(object->akmSetName(AKString("Changed"), false));
    AKValue const after = Grab(c, *object);
    Revise(kChange, object, &kept);
    for (int round = 0; round < 2; ++round) {
        Step(true);
        EXPECT_EQ(object->akmGetName(), AKString(c.object));
        EXPECT_TRUE(Grab(c, *object) == before) << "after undo, round " << round;
        Step(false);
        EXPECT_EQ(object->akmGetName(), AKString("Changed"));
        EXPECT_TRUE(Grab(c, *object) == after) << "after redo, round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, KeptValues, ::testing::ValuesIn(kRowCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Rows, RecordableKeptValues, ::testing::ValuesIn(RecordableCases()), CaseName);

// Every row of every table has its case above, which says the same of it,
// and only a recordable row has a set: a row a table gains cannot go
// untested.
TEST(KeptValueTables, EveryRowHasItsCase)
{
    std::set<std::string> keys;
    for (TableView const& table : Tables()) {
        EXPECT_FALSE(table.rows.empty()) << table.name;
        for (RowView const& row : table.rows) {
            EXPECT_TRUE(keys.insert(row.table + "." + row.key).second) << row.key << " twice in " << row.table;
            RowCase const* const c = FindCase(row.table, row.key);
            EXPECT_NE(c, nullptr) << row.table << "." << row.key << " has no case";
            if (c == nullptr)
                continue;
            EXPECT_EQ(row.kept, c->expect != Expect::Step) << *c;
            EXPECT_EQ(row.recordable, c->expect == Expect::KeptAndRecorded) << *c;
            EXPECT_EQ(row.settable, row.recordable) << *c << ": a set goes with a recordable row";
        }
    }
    for (RowCase const& c : kRowCases)
        EXPECT_EQ(keys.count(std::string(c.table) + "." + c.key), 1u) << c << " names no row";
}

}  // namespace

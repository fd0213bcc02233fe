// The commands of drops on a track and of a marker drag: their parameters
// as a spy runner of the view's commands receives them, and the real command
// handler copying a track part into another sequence at the insert time and
// recording a marker drag as one undoable "Move Marker" step.

#include "docview/tracks/CTrackTouchDrops.h"

#include "control/handler/QVGandlerParam.h"
#include "docview/host/CViewCommands.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "foundation/values/AKValueTyped.h"
#include "tree/selection/AKTreeSel.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps what each command would have received, and runs none.
class SpyRunner : public CViewCommandRunner
{
public:
    struct Call {
        int command;
        AKTimeIntv timeSel;
        unsigned int selected;
        AKObject* firstSelected;
        AKObject* target;
        AKDictionary options;
        int actionID;
        AKString actionName;
    };
    int Run(CViewCommand command, QVGandlerParam& param) override
    {
        AKTreeActionParam const& action = param.GetTreeActionParam();
        AKTreeSel const& sel = action.GetTreeSel();
        ATObjectArray<AKObject> const& objects = sel.GetObjects();
        AKNode const* const target = action.GetTargetNode();
        calls.push_back(Call{static_cast<int>(command), sel.HasTimeSel() ? sel.GetTimeRange() : kAKNullTimeIntv,
                             objects.Count(), objects.IsEmpty() ? nullptr : objects[0],
                             target != nullptr ? target->GetObject() : nullptr, param.GetOptions(),
                             action.GetCommandID(), action.GetActionName()});
        return status;
    }
    std::vector<Call> calls;
    int status = 0;
};

LDragSource Source(char const* type, AKValue const& id)
{
    LDragSource source;
    source.SetParameter(kLDragSourceKeyType, AKValueSetasAKString(AKString(type)));
    source.SetParameter(kLDragSourceKeyID, id);
    return source;
}

double OptionTime(AKDictionary const& options, char const* key)
{
    double value = -1;
    AKValueGetasFloat64(options.GetValue(AKString(key)), &value, false);
    return value;
}

class CTrackTouchDropsTest : public ::testing::Test
{
protected:
    CTrackTouchDropsTest()
    {
        QVTrackZoneArray zones;
        zones.Push(QVTrackZone::Make(701, 0.0, 2.0));
        zones.Push(QVTrackZone::Make(702, 10.0, 3.0));
        Intro()->GetFLSubTracks()[0]->InitWithTrackZones(zones);
        // A track of another sequence to drop on.
        QVTreeHandler* const h = doc.handler();
        h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
        target = AKNew<QVObjectTrack>("%s", "");
        EXPECT_EQ(h->DoEasyNewSequenceWithNewTrack(&other, AKString("Other"), &target), 0);
        h->DoEasyEnd();
        h->SynchronizeFLFastLinks();
        EXPECT_EQ(h->ReopenHistory(), 0);
    }
    QVObjectSequence* Intro() const { return doc.sequences[0]; }
    // The document's commands, run by the spy.
    CViewCommands Spied() { return CViewCommands(&doc.document, spy); }
    LDragSource TrackPart() const
    {
        LDragSource source = Source(kLDragSourceTypeTrackPart, AKValueSetasAKNodeID(Intro()->GetID()));
        ATObjectArray<AKObject> tracks;
        tracks.Push(Intro()->GetFLSubTracks()[0]);
        LDragSourcePushParameterObjects(&source, tracks);
        return source;
    }

    GandlerDoc doc;
    QVObjectSequence* other = nullptr;
    QVObjectTrack* target = nullptr;
    SpyRunner spy;
};

}  // namespace

TEST_F(CTrackTouchDropsTest, EachDropBuildsItsCommandForTheTracksSequence)
{
    ASSERT_NE(target, nullptr);
    // A track part: the source's selection, always copied, at the time.
    EXPECT_FALSE(CTrackDropTrackPart(Spied(), TrackPart(), target, 1.5)) << "no time selection";
    EXPECT_TRUE(spy.calls.empty());
    ASSERT_TRUE(Intro()->LowSetUserTimeAndSpan(1.5, 1.0, false));
    ASSERT_TRUE(CTrackDropTrackPart(Spied(), TrackPart(), target, 0.25));
    ASSERT_EQ(spy.calls.size(), 1u);
    SpyRunner::Call const& part = spy.calls[0];
    EXPECT_EQ(part.command, kQVCmdID_TrackPartMoveOrCopy);
    EXPECT_EQ(part.timeSel, (AKTimeIntv{1.0, 2.0}));
    EXPECT_EQ(part.firstSelected, Intro()->GetFLSubTracks()[0]);
    EXPECT_EQ(part.target, other);
    EXPECT_EQ(OptionTime(part.options, "TimeAt"), 0.25);
    bool copy = false;
    EXPECT_TRUE(AKValueGetasBool(part.options.GetValue(AKString("CopyMode")), &copy, false));
    EXPECT_TRUE(copy);

    // A sound: the track re-initialised with "#<ID>".
    ASSERT_TRUE(CTrackDropSound(Spied(), Source(kLDragSourceTypeProvider, AKValueSetasUInt(7)), target));
    EXPECT_EQ(spy.calls.back().command, kQVCmdID_TrackReinitWithSound);
    EXPECT_EQ(spy.calls.back().firstSelected, target);
    AKFilePath path;
    EXPECT_TRUE(AKValueGetasAKFilePath(spy.calls.back().options.GetValue(AKString("SoundPath")), &path));
    EXPECT_STREQ(path.c_str(), "#7");

    // A custom player at the time, and a player moved there.
    ASSERT_TRUE(CTrackDropModel(Spied(), Source(kLDragSourceTypeCursorModel, AKValueSetasUInt(3)), target, 4.0));
    EXPECT_EQ(spy.calls.back().command, kQVCmdID_EditPasteModel);
    EXPECT_EQ(spy.calls.back().target, other);
    EXPECT_EQ(OptionTime(spy.calls.back().options, "TimeAt"), 4.0);
    LDragSource const player = Source(kLDragSourceTypeObjectCursor, AKValueSetasAKNodeID(doc.player->GetID()));
    ASSERT_TRUE(CTrackDropObject(Spied(), player, target, 2.0, false));
    EXPECT_EQ(spy.calls.back().command, kQVCmdID_SmartAssociateObjects);
    EXPECT_EQ(spy.calls.back().firstSelected, doc.player);
    EXPECT_EQ(spy.calls.back().target, other);
    LDragSource const gone =
        Source(kLDragSourceTypeObjectCursor, AKValueSetasAKNodeID(doc.document.GetTree()->GetNextNodeID()));
    std::size_t const made = spy.calls.size();
    EXPECT_FALSE(CTrackDropObject(Spied(), gone, target, 2.0, false)) << "deleted meanwhile";
    EXPECT_EQ(spy.calls.size(), made);

    // The marker drag's record.
    ASSERT_TRUE(CTrackRecordMarkerMove(Spied(), target));
    EXPECT_EQ(spy.calls.back().command, kQVCmdID_DragTrackMarkerMove);
    EXPECT_EQ(spy.calls.back().actionID, kQVCmdID_DragTrackMarkerMove);
    EXPECT_EQ(spy.calls.back().actionName.StdString(), "Move Marker");
    spy.status = 3;
    EXPECT_FALSE(CTrackRecordMarkerMove(Spied(), target)) << "a failed command";
    // Commands of no document run nothing.
    std::size_t const ran = spy.calls.size();
    CViewCommands const none(nullptr, spy);
    EXPECT_FALSE(CTrackDropSound(none, Source(kLDragSourceTypeProvider, AKValueSetasUInt(7)), target));
    EXPECT_FALSE(CTrackDropObject(none, player, target, 2.0, false));
    EXPECT_FALSE(CTrackRecordMarkerMove(none, target));
    EXPECT_EQ(spy.calls.size(), ran);

    EXPECT_EQ(CTrackDropLabel(AKString("TrackPart"), false).StdString(), "Copy and Insert");
    EXPECT_EQ(CTrackDropLabel(AKString("Provider"), true).StdString(), "Replace by");
    EXPECT_EQ(CTrackDropLabel(AKString("CursorModel"), true).StdString(), "Add");
    EXPECT_EQ(CTrackDropLabel(AKString("Atomic"), true).StdString(), "Copy");
    EXPECT_EQ(CTrackDropLabel(AKString("Cursor"), false).StdString(), "Move");
    EXPECT_TRUE(CTrackDropLabel(AKString("AudioPlugin"), false).IsEmpty());
}

// A part dropped from a selection that begins before the tracks (read so
// from a file, or set by the parameter table) is the part the view shows,
// from 0; one wholly before 0 shows nothing and drops nothing.
TEST_F(CTrackTouchDropsTest, ATrackPartDroppedFromASelectionBeforeTheTracksIsThePartShown)
{
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(Intro()->LowSetUserTimeAndSpan(0.25, 1.5, false));  // [-0.5, 1]
    ASSERT_TRUE(CTrackDropTrackPart(Spied(), TrackPart(), target, 0.25));
    ASSERT_EQ(spy.calls.size(), 1u);
    EXPECT_EQ(spy.calls[0].timeSel, (AKTimeIntv{0.0, 1.0}));
    ASSERT_TRUE(Intro()->LowSetUserTimeAndSpan(-2.0, 1.0, false));  // [-2.5, -1.5]
    EXPECT_FALSE(CTrackDropTrackPart(Spied(), TrackPart(), target, 0.25));
    EXPECT_EQ(spy.calls.size(), 1u);
}

TEST_F(CTrackTouchDropsTest, ATrackPartIsCopiedIntoAnotherSequenceAndAMarkerDragIsOneUndoStep)
{
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(Intro()->LowSetUserTimeAndSpan(1.5, 1.0, false));  // [1, 2] of the first track
    ASSERT_TRUE(CTrackDropTrackPart(CViewCommands(&doc.document), TrackPart(), target, 0.0));
    EXPECT_NEAR(target->GetTrackZones().GetEndTime(), 1.0, 1e-9) << "the part copied into the other sequence";
    EXPECT_NEAR(Intro()->GetFLSubTracks()[0]->GetTrackZones().GetEndTime(), 5.0, 1e-9) << "the source is kept";

    // A marker drag changes the zones directly; its record is one step.
    QVObjectTrack* const track = Intro()->GetFLSubTracks()[0];
    QVTrackZoneArray const before = track->GetTrackZones();
    ASSERT_TRUE(track->DoTrackMarkerMove(1, 2.5, false, false));
    ASSERT_TRUE(CTrackRecordMarkerMove(CViewCommands(&doc.document), track));
    int id = 0;
    AKString name;
    ASSERT_TRUE(doc.handler()->CanUndo(&id, &name));
    EXPECT_EQ(id, kQVCmdID_DragTrackMarkerMove);
    EXPECT_EQ(name.StdString(), "Move Marker");
    QVGandlerParam undo(&doc.document);
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
    doc.handler()->SynchronizeFLFastLinks();
    QVObjectTrack* const after = Intro()->GetFLSubTracks()[0];
    EXPECT_NEAR(after->GetTrackZones().GetEndTime(), before.GetEndTime(), 1e-9);
    EXPECT_NEAR(after->GetTrackZones()[0].GetLocalDuration(), 2.0, 1e-9);
}

// A history step moves only what its command changed. Every value that no
// command records (each class's list: a poolable's starter key, behaviour
// and colour label, a playable's whole "State" group, a track's level and
// routing, a sequence's presets), set outside commands after a command,
// stays as set through the undo and the redo of that command. The commands
// that change such a value on purpose record it, and their undo gives it
// back: Reset Starter Keys, a player dropped at a time on another sequence,
// a sequence labelling the players an attach gives it.

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "audio/plugins/QVPluginDesc.h"
#include "audio/plugins/QVPluginInstance.h"
#include "audio/plugins/QVPluginMgr.h"
#include "audio/plugins/QVPluginMgrLibext.h"
#include "audio/services/QVAudioServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {
namespace kept {

// Every value of the lists, as one object holds them.
struct Values {
    std::string name;
    unsigned int key = 0, behaviour = 0, label = 0;
    bool play = false, loop = false, stated = false, mute = false, solo = false;
    double volume = 0, panora = 0, fadio = 0, speed = 0, wow = 0, subx = 0, phase = 0, time = 0, span = 0;
    double trackVolume = 0;
    bool mixIn = false, fillOut = false;
    unsigned int offset = 0;
    bool preset = false;
    double presetDuration = 0;

    bool operator==(Values const& o) const
    {
        return name == o.name && key == o.key && behaviour == o.behaviour && label == o.label && play == o.play &&
               loop == o.loop && stated == o.stated && mute == o.mute && solo == o.solo && volume == o.volume &&
               panora == o.panora && fadio == o.fadio && speed == o.speed && wow == o.wow && subx == o.subx &&
               phase == o.phase && time == o.time && span == o.span && trackVolume == o.trackVolume &&
               mixIn == o.mixIn && fillOut == o.fillOut && offset == o.offset && preset == o.preset &&
               presetDuration == o.presetDuration;
    }
};

std::ostream& operator<<(std::ostream& out, Values const& v)
{
    return out << "\"" << v.name << "\" key " << v.key << " behaviour " << v.behaviour << " label " << v.label
               << " play " << v.play << " loop " << v.loop << " stated " << v.stated << " mute " << v.mute << " solo "
               << v.solo << " volume " << v.volume << " panora " << v.panora << " fadio " << v.fadio << " speed "
               << v.speed << " wow " << v.wow << " subx " << v.subx << " phase " << v.phase << " time " << v.time
               << " span " << v.span << " track volume " << v.trackVolume << " mixIn " << v.mixIn << " fillOut "
               << v.fillOut << " offset " << v.offset << " preset " << v.preset << " preset duration "
               << v.presetDuration;
}

Values Read(AKObject* object)
{
    Values v;
    v.name = object->akmGetName().StdString();
    auto* const poolable = static_cast<QVObjectPoolable*>(object);
    v.key = poolable->GetUIStarterKey();
    v.behaviour = poolable->GetUIStarterBehavior();
    v.label = poolable->GetUIColorLabel();
    if (object->IsKindOfT<QVObjectPlayable>()) {
        auto* const p = static_cast<QVObjectPlayable*>(object);
        v.play = p->IsUserPlay();
        v.loop = p->IsUserLoop();
        v.stated = p->IsUserStated();
        v.mute = p->IsUserMute();
        v.solo = p->IsUserSolo();
        v.volume = p->GetUserVolume();
        v.panora = p->GetUserPanora();
        v.fadio = p->GetUserFadio();
        v.speed = p->GetUserSpeed();
        v.wow = p->GetUserSpeedWow();
        v.subx = p->GetUserSpeedSubx();
        v.phase = p->GetUserPhase();
        v.time = p->GetUserTime();
        v.span = p->GetUserSpan();
    }
    if (object->IsKindOfT<QVObjectTrack>()) {
        auto* const t = static_cast<QVObjectTrack*>(object);
        v.trackVolume = t->GetUserTrackVolume();
        v.mixIn = t->GetUserRouteMixIn();
        v.fillOut = t->GetUserRouteFillOut();
        v.offset = t->GetUserRouteOffset();
    }
    if (object->IsKindOfT<QVObjectSequence>()) {
        auto* const s = static_cast<QVObjectSequence*>(object);
        v.preset = s->GetPresetsBlock().IsPresetExists(3);
        v.presetDuration = s->GetPresetsBlock().GetRecallDuration();
    }
    return v;
}

// Every value of the object's lists set as the inspector, the faders, OSC
// and MIDI set them: outside commands.
void SetOutsideCommands(AKObject* object, bool sub)
{
    auto* const poolable = static_cast<QVObjectPoolable*>(object);
    // A sub has no starter key of its own.
    if (!sub) {
        poolable->SetUserUIStarterKey(11);
        poolable->SetUserUIStarterBehavior(1);
    }
    poolable->SetUserUIColorLabel(3);
    if (object->IsKindOfT<QVObjectPlayable>()) {
        auto* const p = static_cast<QVObjectPlayable*>(object);
        p->SetUserPlay(1);
        p->SetUserLoop(2);
        p->SetUserStated(1);
        p->SetUserMute(1);
        p->SetUserVolume(-7.5);
        p->SetUserPanora(0.25);
        p->SetUserFadio(0.5);
        p->SetUserSpeed(0.75);
        p->SetUserSpeedWow(0.125);
        p->SetUserSpeedSubx(1.5);
        p->SetUserPhase(0.375);
        p->LowSetUserTimeAndSpan(0.3, p->GetUserSpan() + 2.0, false);
    }
    if (object->IsKindOfT<QVObjectTrack>()) {
        auto* const t = static_cast<QVObjectTrack*>(object);
        t->SetUserTrackVolume(-9.0);
        t->SetUserRouteMixIn(!t->GetUserRouteMixIn());
        t->SetUserRouteFillOut(!t->GetUserRouteFillOut());
        t->SetUserRouteOffset(2);
    }
    if (object->IsKindOfT<QVObjectSequence>()) {
        auto* const s = static_cast<QVObjectSequence*>(object);
        s->DoUserPresetSave(3);
        s->SetUserPresetDur(2.5);
    }
}

struct KeptDoc : GandlerDoc {
    void Undo()
    {
        QVGandlerParam undo = Param();
        ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
    }
    void Redo()
    {
        QVGandlerParam redo = Param();
        ASSERT_EQ(QVGandler::sShared.DoCmd_EditRedo(redo), 0);
    }
    void Rename(AKObject* object, char const* name)
    {
        QVGandlerParam param = Param({object});
        param.WithOptionAsAKString("Name", AKString(name));
        ASSERT_EQ(QVGandler::sShared.DoCmd_EditRename(param, false), 0);
    }
    void Attach(QVObjectSequence* sequence, AKObject* player)
    {
        QVGandlerParam param = Param({sequence, player});
        ASSERT_EQ(QVGandler::sShared.DoCmd_CursorAttach(param), 0);
    }
    // A player dropped on a sequence's track at a time, as the view drops it.
    AKObject* DropAt(AKObject* player, QVObjectSequence* sequence, double time, bool copy)
    {
        QVGandlerParam param = Param({player});
        param.GetTreeActionParam().WithTargetObject(sequence, kAKLinkModeLastChildren);
        param.WithOptionAsBool("CopyMode", copy).WithOptionAsAKTime("TimeAt", time);
        EXPECT_EQ(QVGandler::sShared.DoCmd_SmartAssociateObjects(param), 0);
        ATObjectArray<AKObject> const& made = param.GetTreeActionParam().GetResultTreeSel().GetObjects();
        return copy ? (made.Count() == 1 ? made[0] : nullptr) : player;
    }
    std::string UndoLabel()
    {
        AKString label;
        QVGandler::sShared.GetUndoRedoState(kQVCmdID_EditUndo, Param(), &label);
        return label.StdString();
    }
};

AKObject* Parent(AKObject* object)
{
    AKNode* const node = object->GetNodeOwner();
    return node != nullptr && node->Parent() != nullptr ? node->Parent()->GetObject() : nullptr;
}

// For each class, every value of its list set after a rename of the object:
// the undo and the redo of the rename move the name alone.
TEST(KeptValues, ValuesSetOutsideCommandsAfterACommandStayThroughItsUndoAndRedo)
{
    KeptDoc d;
    QVObjectSequence* const intro = d.sequences[0];
    d.Attach(intro, d.player);
    QVObjectCursor* multi = nullptr;
    {
        QVGandlerParam param = d.Param();
        param.GetTreeActionParam().WithTargetObject(intro, kAKLinkModeLastChildren);
        param.WithOptionAsUInt("SubCount", 2);
        ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceAddNewCursor(param), 0);
        ATObjectArray<AKObject> const& made = param.GetTreeActionParam().GetResultTreeSel().GetObjects();
        ASSERT_EQ(made.Count(), 1u);
        ASSERT_TRUE(made[0]->IsKindOfT<QVObjectCursor>());
        multi = static_cast<QVObjectCursor*>(made[0]);
    }
    ASSERT_EQ(multi->GetFLSubAtomics().Count(), 2u);
    struct Row {
        char const* what;
        AKObject* object;
        bool sub;
    };
    Row const rows[] = {
        {"sequence", intro, false},     {"single player", d.player, false},
        {"multi-player", multi, false}, {"sub", multi->GetFLSubAtomics()[0], true},
        {"track", d.tracks[0], false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        Values const before = Read(row.object);
        d.Rename(row.object, "Renamed");
        std::string const renamed = Read(row.object).name;
        SetOutsideCommands(row.object, row.sub);
        Values set = Read(row.object);
        d.Undo();
        set.name = before.name;
        EXPECT_EQ(Read(row.object), set) << "after the undo";
        d.Redo();
        set.name = renamed;
        EXPECT_EQ(Read(row.object), set) << "after the redo";
    }
}

// Reset Starter Keys is a step of its own: its undo gives the keys back, its
// redo clears them again, and the undo of another command leaves them as
// they are.
TEST(KeptValues, ResetStarterKeysIsUndoneAndRedoneAndOtherStepsLeaveTheKeys)
{
    KeptDoc d;
    QVObjectSequence* const intro = d.sequences[0];
    d.Attach(intro, d.player);
    intro->SetUserUIStarterKey(4);
    intro->SetUserUIStarterBehavior(2);
    d.player->SetUserUIStarterKey(11);
    d.sequences[1]->SetUserUIStarterKey(20);
    d.Rename(d.sequences[2], "Outro");

    QVGandlerParam reset = d.Param();
    ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentResetAllStartKeys(reset), 0);
    EXPECT_EQ(intro->GetUIStarterKey(), 0u);
    EXPECT_EQ(d.player->GetUIStarterKey(), 0u);
    EXPECT_EQ(d.UndoLabel(), "Undo Reset Starter Keys");
    d.Undo();
    EXPECT_EQ(intro->GetUIStarterKey(), 4u);
    EXPECT_EQ(intro->GetUIStarterBehavior(), 2u);
    EXPECT_EQ(d.player->GetUIStarterKey(), 11u);
    EXPECT_EQ(d.sequences[1]->GetUIStarterKey(), 20u);
    EXPECT_EQ(d.sequences[2]->akmGetName().StdString(), "Outro") << "the undo went past the reset";
    d.Redo();
    EXPECT_EQ(intro->GetUIStarterKey(), 0u);
    EXPECT_EQ(d.player->GetUIStarterKey(), 0u);
    EXPECT_EQ(d.sequences[1]->GetUIStarterKey(), 0u);

    // An unrelated rename, undone: the keys the reset took stay gone.
    d.Rename(d.player, "Lead");
    d.Undo();
    EXPECT_EQ(d.player->GetUIStarterKey(), 0u);
    EXPECT_EQ(intro->GetUIStarterKey(), 0u);
}

// A player dropped on another sequence's track at a time: the undo gives it
// back its sequence and its time, the redo the dropped ones; a copy dropped
// so comes back at the dropped time with the redo.
TEST(KeptValues, APlayerDroppedOnAnotherSequenceAtATimeGetsItsTimeBackOnUndo)
{
    KeptDoc d;
    QVObjectSequence* const intro = d.sequences[0];
    QVObjectSequence* const verse = d.sequences[1];
    d.Attach(intro, d.player);
    d.player->LowSetUserTimeAndSpan(0.3, d.player->GetUserSpan(), false);

    d.DropAt(d.player, verse, 1.008, false);
    ASSERT_EQ(Parent(d.player), verse);
    ASSERT_DOUBLE_EQ(d.player->GetUserTime(), 1.008);
    EXPECT_EQ(d.UndoLabel(), "Undo Attach Players");
    d.Undo();
    EXPECT_EQ(Parent(d.player), intro);
    EXPECT_DOUBLE_EQ(d.player->GetUserTime(), 0.3);
    d.Redo();
    EXPECT_EQ(Parent(d.player), verse);
    EXPECT_DOUBLE_EQ(d.player->GetUserTime(), 1.008);

    AKObject* const copy = d.DropAt(d.player, intro, 2.5, true);
    ASSERT_NE(copy, nullptr);
    AKNodeID const copyID = copy->GetNodeOwner()->GetID();
    EXPECT_DOUBLE_EQ(static_cast<QVObjectPlayable*>(copy)->GetUserTime(), 2.5);
    d.Undo();
    EXPECT_EQ(d.document.GetTree()->GetNode(copyID), nullptr);
    EXPECT_DOUBLE_EQ(d.player->GetUserTime(), 1.008);
    d.Redo();
    AKNode* const back = d.document.GetTree()->GetNode(copyID);
    ASSERT_NE(back, nullptr);
    EXPECT_DOUBLE_EQ(static_cast<QVObjectPlayable*>(back->GetObject())->GetUserTime(), 2.5);
}

// The label a sequence picks for a player an attach gives it goes and comes
// with the attach; a label chosen after the attach stays through both.
TEST(KeptValues, ALabelChosenAfterAnAttachStaysThroughItsUndoAndRedo)
{
    KeptDoc d;
    QVObjectSequence* const coda = d.sequences[2];
    ASSERT_EQ(d.player->GetUIColorLabel(), 0u);
    d.Attach(coda, d.player);
    unsigned int const picked = d.player->GetUIColorLabel();
    ASSERT_NE(picked, 0u);
    d.Undo();
    EXPECT_EQ(d.player->GetUIColorLabel(), 0u) << "the undo kept the label the attach picked";
    d.Redo();
    EXPECT_EQ(d.player->GetUIColorLabel(), picked);

    unsigned int const chosen = picked == 3 ? 5 : 3;
    d.player->SetUserUIColorLabel(chosen);
    d.Undo();
    EXPECT_EQ(d.player->GetUIColorLabel(), chosen);
    d.Redo();
    EXPECT_EQ(d.player->GetUIColorLabel(), chosen);
}

// A delay line of one setting, its delay, which is its whole state.
constexpr QVPluginDescUID kDelayUID = 0x6B65707400000001ull;

class DelayLine : public QVPluginInstance
{
public:
    explicit DelayLine(QVPluginDesc const& desc) : QVPluginInstance(desc) {}
    bool SetStateInformation(AKMemoryBlock const& state) override
    {
        if (state.Size() == sizeof(mDelay))
            std::memcpy(&mDelay, state.Data(), sizeof(mDelay));
        return true;
    }
    bool GetStateRunningIfStale(AKMemoryBlock* state) override
    {
        state->Allocate(sizeof(mDelay), false);
        std::memcpy(state->Data(), &mDelay, sizeof(mDelay));
        return true;
    }
    void PrepareAudioResources(QVAudioInfo const&) override {}
    void ReleaseAudioResources() override {}
    bool ShowPluginWindow(bool) override { return false; }
    unsigned int GetParameterCount() const override { return 1; }
    double GetParameterValue(unsigned int) const override { return mDelay; }
    void SetParameterValue(unsigned int, double value) override { mDelay = value; }
    void ApplyRTFilterSelf(QXSampleBuffer<double>*, bool, bool) const override {}

private:
    double mDelay = 0.0;
};

class DelayHost : public QVPluginMgrLibext
{
public:
    DelayHost() : QVPluginMgrLibext(&QVPluginMgr::sShared) {}
    void GrabCurrentPluginList(QVPluginDescArray* descs) const override
    {
        descs->Push(QVPluginDesc(kDelayUID, kQVPluginFormatVST3, "Delay", "/plugins/Delay", 2, 2));
    }
    QVPluginInstance* CreatePluginInstance(QVPluginDesc const& desc, QVAudioInfo const&) override
    {
        return new DelayLine(desc);
    }
};

class StereoServices : public QVAudioServices
{
public:
    StereoServices() { mInfo.Setup(2, 512, 48000.0); }
    QVAudioInfo GetCurrentAudioInfo() const override { return mInfo; }
    QVAudioInfo mInfo;
};

// The delay line offered while the test runs.
class DelayOnOffer
{
public:
    DelayOnOffer() : mServices(&QVAudioServices::Get()), mInitialized(QVPluginMgr::sShared.IsInitialized())
    {
        QVAudioServices::Install(&mStereo);
        QVPluginMgr::sShared.SetQVLibExtendedFunctions(new DelayHost());
        if (mInitialized)
            QVPluginMgr::sShared.SynchronizePluginList();
        else
            QVPluginMgr::sShared.InitializeWithCurrentPrefs();
    }
    ~DelayOnOffer()
    {
        if (mInitialized) {
            QVPluginMgr::sShared.SetQVLibExtendedFunctions(nullptr);
            QVPluginMgr::sShared.SynchronizePluginList();
        } else {
            QVPluginMgr::sShared.Terminate();
        }
        QVAudioServices::Install(mServices);
    }

private:
    StereoServices mStereo;
    QVAudioServices const* mServices;
    bool mInitialized;
};

void Plug(KeptDoc& d, AKObject* playable, QVPluginDescUID uid)
{
    QVGandlerParam param = d.Param({playable});
    param.WithOptionAsUIntID<QVPluginDescUID>("PluginDescUID", uid);
    ASSERT_EQ(QVGandler::sShared.DoCmd_PlayablePlug(param), 0);
}

// The delay set outside commands after its attach, then taken off (by the
// "No Plugin" row, an attach of no plug-in, or the detach command): the
// step says it detaches, and its undo brings the delay back with the delay
// it had when it went.
TEST(KeptValues, UndoingADetachBringsThePluginBackWithItsSettings)
{
    DelayOnOffer const offer;
    for (bool noPluginRow : {true, false}) {
        SCOPED_TRACE(noPluginRow ? "No Plugin row" : "Detach Plugin");
        KeptDoc d;
        QVObjectPlayable* const player = d.player;
        Plug(d, player, kDelayUID);
        ASSERT_NE(player->GetPluginInstance(), nullptr);
        EXPECT_EQ(d.UndoLabel(), "Undo Attach Plugin");
        player->SetPluginParameter(0, 0.5);
        if (noPluginRow) {
            Plug(d, player, kQVNullPluginDescUID);
        } else {
            QVGandlerParam param = d.Param({player});
            ASSERT_EQ(QVGandler::sShared.DoCmd_PlayablePlugNone(param), 0);
        }
        ASSERT_EQ(player->GetPluginInstance(), nullptr);
        EXPECT_EQ(d.UndoLabel(), "Undo Detach Plugin");
        d.Undo();
        ASSERT_NE(player->GetPluginInstance(), nullptr);
        EXPECT_EQ(player->GetPluginParameter(0), 0.5) << "the plug-in came back with its settings at the attach";
        EXPECT_EQ(d.UndoLabel(), "Undo Attach Plugin");
        d.Redo();
        EXPECT_EQ(player->GetPluginInstance(), nullptr);
        d.Undo();
        ASSERT_NE(player->GetPluginInstance(), nullptr);
        EXPECT_EQ(player->GetPluginParameter(0), 0.5);
    }
}

}  // namespace kept
}  // namespace

// The inspector column when an undo takes the inspected object out of the
// tree: each kind of object (a track, a sequence, a player of a sequence, a
// free player, a multi-player) is copied, pasted with nothing selected and
// the paste undone, the commands run on the window's selection and their
// results handed to its selector as the document view does. The tree then
// frees the pasted objects on its idle passes; the column's next idle
// passes read none of them (run under AddressSanitizer) and show the Empty
// block. An object deleted and brought back by an undo shows again.

#include "insp/rubrics/CInspRubricObject.h"
#include "insp/rubrics/CInspRubricSelection.h"
#include "insp/rubrics/CInspRubricTrackParams.h"

#include "control/handler/QVGandler.h"
#include "engine/audio/QVAudioSource.h"
#include "foundation/system/AKIdlingCenter.h"
#include "tests/insp/support/InspFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

class CInspViewUndoTest : public InspectorTest
{
protected:
    // A command on the window's current selection, its result selection
    // then taken by the selector, as the document view takes it.
    void Run(std::function<int(QVGandlerParam&)> const& command)
    {
        QVGandlerParam param(selector.GetCurrentParam());
        ASSERT_EQ(command(param), 0);
        selector.ApplyResultTreeSel(param.GetTreeActionParam());
    }
    void Undo()
    {
        Run([](QVGandlerParam& p) { return QVGandler::sShared.DoCmd_EditUndo(p); });
    }

    // Idle passes, each after an audio block, until the tree has freed
    // every object taken out of it: the audio side lets go of an object
    // on the block after the pass that finds it out of the tree.
    void FreeRemovedObjects()
    {
        AKTree* const tree = doc.document.GetTree();
        for (int pass = 0; pass < 200 && tree->CountQueuedObjects() > 0; ++pass) {
            AKIdlingCenter::sShared.DoGlobalIdling();
            mSource->PullAudioBlockWith(0, [](QXSampleBuffer<double>&, QVAudioInfo const&) {});
        }
        ASSERT_EQ(tree->CountQueuedObjects(), 0u);
    }

    // The shown blocks, by index in the column.
    std::vector<unsigned int> Shown()
    {
        std::vector<unsigned int> shown;
        for (unsigned int i = 0; i < view->GetRubricCount(); ++i)
            if (view->GetRubric(i)->isVisible())
                shown.push_back(i);
        return shown;
    }
    // The fixture's objects as the tree now holds them, by their node IDs:
    // an undone deletion brings back new objects under the same IDs.
    void FindObjectsAgain()
    {
        AKTree const* const tree = doc.document.GetTree();
        for (auto& [name, object] : doc.objects) {
            object = tree->GetObjectT<QVObjectPoolable>(mIDs.at(name));
            ASSERT_NE(object, nullptr) << name;
        }
    }
    void SetUp() override
    {
        InspectorTest::SetUp();
        for (auto const& [name, object] : doc.objects)
            mIDs[name] = object->GetID();
        mSource = static_cast<QVAudioSource*>(doc.document.GetAudioSource());
        ASSERT_NE(mSource, nullptr);
        QVAudioInfo info;
        ASSERT_TRUE(info.Setup(2, 256, 48000.0));
        mSource->PrepareAudioResources(info);
    }
    QVAudioSource* mSource = nullptr;
    std::map<std::string, AKNodeID> mIDs;

    int InspectedID() { return Rubric<CInspRubricObject>(kCInspRubricObject).GetIDField().getText().getIntValue(); }
};

using Blocks = std::vector<unsigned int>;
Blocks const kEmpty = {kCInspRubricEmpty};

struct Kind {
    char const* name;
    Blocks blocks;
};

Kind const kKinds[] = {
    {"T1",
     {kCInspRubricObject, kCInspRubricSelection, kCInspRubricTrackParams, kCInspRubricTrackRoute,
      kCInspRubricTrackRegions}},
    {"Intro", {kCInspRubricObject, kCInspRubricSelection, kCInspRubricSeqParams, kCInspRubricPlugin}},
    {"P1", {kCInspRubricObject, kCInspRubricPlayer, kCInspRubricPlugin}},
    {"Deck", {kCInspRubricObject, kCInspRubricPlayer, kCInspRubricPlugin}},
    {"Crowd", {kCInspRubricObject, kCInspRubricPlayer, kCInspRubricPlugin}},
};

TEST_F(CInspViewUndoTest, APasteUndoneLeavesNoBlockOnTheFreedObjects)
{
    for (Kind const& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Select(kind.name);
        ASSERT_EQ(Shown(), kind.blocks);
        int const original = InspectedID();

        // Copy, a click on the empty layer, paste: the pasted object is
        // selected and inspected.
        Run([](QVGandlerParam& p) { return QVGandler::sShared.DoCmd_EditCopy(p, nullptr); });
        selector.DoDeselect(false);
        Idle();
        ASSERT_EQ(Shown(), kEmpty);
        Run([](QVGandlerParam& p) { return QVGandler::sShared.DoCmd_EditPaste(p, nullptr); });
        Idle();
        ASSERT_NE(Shown(), kEmpty) << "the pasted object is inspected";
        EXPECT_NE(InspectedID(), original);

        // The undo takes the pasted objects out of the tree, which frees
        // them on its idle passes, between the column's.
        Undo();
        EXPECT_TRUE(selector.GetCurrentTreeSel().IsEmpty()) << "the undo's selection names nothing taken away";
        FreeRemovedObjects();
        Idle();
        Idle();
        EXPECT_EQ(Shown(), kEmpty);
        for (unsigned int i = 0; i < view->GetRubricCount(); ++i)
            EXPECT_EQ(view->GetRubric(i)->IsRubricActive(), i == kCInspRubricEmpty) << i;
        EXPECT_EQ(Rubric<CInspRubricSelection>(kCInspRubricSelection).GetSequence(), nullptr);
        EXPECT_EQ(Rubric<CInspRubricSelection>(kCInspRubricSelection).GetTracks().Count(), 0u);
    }
}

TEST_F(CInspViewUndoTest, AnObjectDeletedAndBroughtBackByAnUndoIsInspectedAgain)
{
    for (Kind const& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Select(kind.name);
        ASSERT_EQ(Shown(), kind.blocks);
        int const original = InspectedID();

        Run([](QVGandlerParam& p) { return QVGandler::sShared.DoCmd_EditDelete(p); });
        FreeRemovedObjects();
        Idle();
        EXPECT_EQ(Shown(), kEmpty);

        // The undo brings the object back under its node ID, selected.
        Undo();
        Idle();
        EXPECT_EQ(Shown(), kind.blocks);
        EXPECT_EQ(InspectedID(), original);
        FindObjectsAgain();
    }
}

}  // namespace

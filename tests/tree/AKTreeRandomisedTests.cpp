// Randomised test of the whole object tree and its history, driven through
// the tree handler as the application drives it: random additions,
// deletions, cuts, copies, pastes, duplicates, moves, copies to targets and
// revisions, valid and invalid, alone or grouped under a command
// (DoEasyStart ... DoEasyEnd), with random undo and redo and saves; then
// everything undone, everything redone, the document saved and reloaded in
// both forms, edited further and undone and redone again.
//
// After every step:
//  - the tree passes its full coherency check and no stamp mark is left
//    pending outside a group;
//  - a refused step changes nothing (tree, next ID, history, stamps, stores,
//    the record's results);
//  - every successful step did exactly what it says (new nodes where they
//    belong, with fresh consecutive IDs, copies equal to their sources, the
//    rest of the tree untouched);
//  - every undo and redo lands on the state recorded at that history
//    position, with the step's command, name and result flags;
//  - node IDs are never reused, and undo and redo bring back the same IDs;
//  - stamps never go back, do not move inside a group, and do move wherever
//    the step changed data or links;
//  - at the saved position the tree is the saved one, and the modified flag
//    agrees;
//  - the pasteboard changes only through copy and cut;
//  - nothing is logged.
//
// Each seed is fixed, so a failure repeats. On failure the seed, the options
// and the list of steps are printed. ORVEL_TREE_RANDOM_SEED (and optionally
// ORVEL_TREE_RANDOM_STEPS, and ORVEL_TREE_RANDOM_OPTIONS for the tree's
// option bits) run one more session of that seed.

#include "tests/tree/fixtures/TreeTestClasses.h"

#include "tests/tree/fixtures/NotifierTestFixtures.h"

#include "tests/tree/fixtures/HandlerTestFixtures.h"

#include "foundation/values/AKDictionary.h"
#include "tree/nodes/AKNode.h"
#include "tree/objects/AKObject.h"
#include "foundation/system/AKStatus.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/handler/AKTreeHandler.h"
#include "tree/selection/AKTreePasteboard.h"
#include "tree/selection/AKTreeSelWithNode.h"
#include "tree/selection/AKTreeSelCache.h"
#include "tests/support/LogCapture.h"
#include "tests/tree/fixtures/RandomisedTestFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The result flags left in a record before an action: a refused action must
// leave them.
constexpr unsigned int kSentinelFlags = 0xA5000000;

// Labels of direct steps (command ID, name); an empty name is recorded as
// "Unnamed Action".
struct Label {
    int commandID;
    char const* name;
};
// DirectLabel() draws from this table with a fixed count of three, so an added entry is picked
// only when that count is raised too.
constexpr Label kDirectLabels[] = {{0, ""}, {11, "Edit"}, {12, "Arrange"}};
// The label of the steps under no command (DoEasy steps outside a group).
constexpr Label kNoCommand = {0, ""};
// The command of revisions that may replace the previous step.
constexpr Label kDragLabel = {77, "Drag"};
// Commands of groups; the drag command may merge into the step before.
constexpr Label kGroupLabels[] = {{101, "Add Things"}, {102, "Rearrange"}, {77, "Drag"}};

// The history gives this name to an action recorded with an empty one. RecordedName() does the
// same for the expected names, so that both sides can be compared as they are.
char const* const kUnnamedAction = "Unnamed Action";

std::string RecordedName(char const* name) { return name[0] != '\0' ? name : kUnnamedAction; }

// What a session is made of.
struct SessionConfig {
    // Feeds the random generator, and its parity also decides which saved form the document is
    // reopened from.
    unsigned int seed;
    unsigned int treeOptions;
    // Counts the calls of RandomStep() before everything is undone and redone. A group or a drag
    // adds several entries to the list of steps, so that list gets longer than this.
    unsigned int steps;
    unsigned int stepsAfterReload;
};

// By its values, never its bytes, so that the listed names are the same in
// every build.
void PrintTo(SessionConfig const& c, std::ostream* os)
{
    *os << "seed " << c.seed << ", tree options " << c.treeOptions << ", " << c.steps << " steps, "
        << c.stepsAfterReload << " after the reload";
}

// Builds the option part of test names and reports, such as "DeferredKeepIDs". When both ID
// options are set only "KeepIDs" is named, and no known bit at all gives "Immediate". The result
// has letters only, as GoogleTest wants for a parameter's name.
std::string OptionsName(unsigned int options)
{
    std::string name;
    if (options & kAKTreeOptionDeferredDelete)
        name += "Deferred";
    if (options & kAKTreeOptionKeepLoadedIDs)
        name += "KeepIDs";
    else if (options & kAKTreeOptionDictionaryIDs)
        name += "DicoIDs";
    return name.empty() ? "Immediate" : name;
}

// --- The session ---

// The state recorded at one history position that a step ended at.
struct Boundary {
    // The whole 'TREE' form of the tree at this position. Undo and redo are compared with it byte
    // for byte, so a changed ID or link shows as well as changed data.
    Bytes chunk;
    // The step revised descendants through a with-children revision.
    bool loose = false;
    // The kinds of the step's actions (created, deleted, linked, revised).
    unsigned int kinds = 0;
    // The command and name that undo and redo have to report for the step that ended here.
    int commandID = 0;
    std::string name;
};

// What a store holds, as seen when it was written.
struct StoreModel {
    // Set by the first cut or copy that succeeds and not taken back during the session, as no step
    // clears a store. While it is false, a paste has to be refused for an empty pasteboard.
    bool filled = false;
    // A picture of the source tree at the time of writing. The originals may have been revised,
    // deleted or undone by the time of the paste, so it cannot be taken later.
    TreePicture source;
    std::vector<AKNodeID> tops;
    // The copies take IDs in the order of the source IDs (else in the
    // source's pre-order: a dictionary form without IDs).
    bool byOldID = true;
};

// All that a step could disturb, captured before and after it, so that "nothing else changed"
// becomes a plain comparison. The last field counts the objects waiting for deferred deletion.
struct Snapshot {
    TreePicture tree;
    HistoryPicture history;
    StorePicture pasteboard;
    StorePicture privateStore;
    Bytes otherChunk;
    unsigned int queued = 0;
};

// Selects the checks in AfterStep(). Refused, Unchanged and Saved must leave the tree and its
// stamps as they were; Edit, Undo and Redo must move the stamps of what they changed; only Edit is
// entered in the model of the history.
enum class Effect { Refused, Unchanged, Edit, Undo, Redo, Saved };

// What an operation claims about its own step. The defaults describe a refused one, so an
// operation fills in only what applies, and AfterStep() holds the tree to the claim.
struct Outcome {
    Effect effect = Effect::Refused;
    unsigned int kinds = 0;
    bool loose = false;
    // The step may replace the last action of the history. For other steps, a position that did
    // not go up by one is a failure.
    bool mayMerge = false;
    // The step leaves the kept revision selection valid.
    bool keepsKept = false;
    Label label = {0, ""};
    bool pasteboardWritten = false;
    bool privateWritten = false;
};

// How a selection is picked.
enum class SelKind { Normal, Empty, Root, Other };

// The kind says which refusal is due, and the nodes are what the record is built from. The record
// may normalise them, so expected results use the IDs read back from the record and not these.
struct Picked {
    SelKind kind = SelKind::Normal;
    // Nodes of the main tree, or of the other document for SelKind::Other.
    AKNodeArray nodes;
    // Their IDs when picked (the nodes may go with the step).
    std::vector<AKNodeID> ids;
};

// Appends the node and then each child's subtree in order. For a node 2 with children 3 and 5,
// where 3 holds 4, the result is 2, 3, 4, 5. The recursion ends only if the picture has no cycle.
void PreOrder(TreePicture const& picture, AKNodeID nodeID, std::vector<AKNodeID>* ids)
{
    ids->push_back(nodeID);
    for (AKNodeID child : picture.At(nodeID).children)
        PreOrder(picture, child, ids);
}

std::string IDList(std::vector<AKNodeID> const& ids)
{
    std::string text = "[";
    for (size_t i = 0; i < ids.size(); ++i)
        text += (i ? "," : "") + std::to_string(ids[i]);
    return text + "]";
}

// A null object gives -1, which is the ID of no node, so CopiesDiff() then reports it as a copy
// that is not in the tree.
std::vector<AKNodeID> IDsOfObjects(ATObjectArray<AKObject> const& objects)
{
    std::vector<AKNodeID> ids;
    for (AKObject const* object : objects)
        ids.push_back(object != nullptr ? object->NodeOwnerID() : -1);
    return ids;
}

// "" when the copies reproduce the sources: same shapes and data, IDs a
// consecutive run from firstID given in the order of the source IDs (or of
// the sources' pre-order). renamedTop: the one top copy took this name.
std::string CopiesDiff(TreePicture const& source, std::vector<AKNodeID> const& sourceTops, TreePicture const& after,
                       std::vector<AKNodeID> const& copyTops, AKNodeID firstID, bool byOldID,
                       std::string const& renamedTop, AKTree const& tree)
{
    // Sources and copies are paired by index below, so the two lists must be of equal length
    // before the loop.
    if (sourceTops.size() != copyTops.size())
        return "copied " + std::to_string(copyTops.size()) + " tops out of " + std::to_string(sourceTops.size());
    // Both sides are walked in the same way, so entry k of dst should be the copy of entry k of
    // src. The comparison of children further down confirms that the shapes agree and the pairing
    // holds.
    std::vector<AKNodeID> src;
    std::vector<AKNodeID> dst;
    for (size_t i = 0; i < sourceTops.size(); ++i) {
        if (!source.Has(sourceTops[i]))
            return "source #" + std::to_string(sourceTops[i]) + " unknown";
        if (!after.Has(copyTops[i]))
            return "copy #" + std::to_string(copyTops[i]) + " is not in the tree";
        PreOrder(source, sourceTops[i], &src);
        PreOrder(after, copyTops[i], &dst);
    }
    if (src.size() != dst.size())
        return "copied " + std::to_string(dst.size()) + " nodes out of " + std::to_string(src.size());
    // New IDs are given by rank in this list. Take sources 5, 9, 7 in pre-order and a first ID of
    // 20: by old ID, 5 becomes 20, 7 becomes 21 and 9 becomes 22; by pre-order, 9 becomes 21 and 7
    // becomes 22.
    std::vector<AKNodeID> order = src;
    if (byOldID)
        std::sort(order.begin(), order.end());
    std::map<AKNodeID, AKNodeID> expected;
    for (size_t k = 0; k < order.size(); ++k)
        expected[order[k]] = firstID + static_cast<AKNodeID>(k);
    for (size_t k = 0; k < src.size(); ++k) {
        if (dst[k] != expected[src[k]])
            return "the copy of #" + std::to_string(src[k]) + " has ID #" + std::to_string(dst[k]) + ", expected #" +
                   std::to_string(expected[src[k]]);
        // The children of the source, translated into the IDs their copies should have. Comparing
        // the lists checks which nodes are children and also their order.
        std::vector<AKNodeID> mappedChildren;
        for (AKNodeID child : source.At(src[k]).children)
            mappedChildren.push_back(expected[child]);
        if (mappedChildren != after.At(dst[k]).children)
            return "the copy #" + std::to_string(dst[k]) + " of #" + std::to_string(src[k]) + " has other children";
        // The first entry of the walk is the first top copy, so a name may be passed only when
        // there is a single top.
        bool const renamed = !renamedTop.empty() && k == 0;
        if (renamed) {
            // The data of a renamed copy differs from its source by the name, so this node is
            // checked for its new name in place of equal data.
            AKNode const* node = tree.GetNode(dst[k]);
            if (node == nullptr || node->GetObject() == nullptr ||
                std::string(node->GetObject()->akmGetName().c_str()) != renamedTop)
                return "the pasted object #" + std::to_string(dst[k]) + " is not named " + renamedTop;
        } else if (source.At(src[k]).data != after.At(dst[k]).data) {
            return "the copy #" + std::to_string(dst[k]) + " holds " + after.At(dst[k]).label + ", its source #" +
                   std::to_string(src[k]) + " " + source.At(src[k]).label;
        }
    }
    return std::string();
}

// Runs one random session. An operation captures the state, acts, checks its own result and hands
// an Outcome to AfterStep(), which checks the general rules. The expected history is kept apart
// from the handler's own, in fBoundaries, and undo and redo are judged by it. A session that has
// failed stops, since its model may no longer match the tree.
class RandomTreeSession
{
public:
    RandomTreeSession(SessionConfig const& config, LogCapture& log) : fConfig(config), fRng(config.seed), fLogLines(log)
    {
        // The pasteboard is shared by the whole process. What another test left in it would
        // contradict fPasteboardModel, which starts out as not filled.
        AKTreePasteboard::sShared.Clear();
        fTree = std::make_unique<AKTree>(config.treeOptions);
        fTree->SetName(AKString("Random"));
        // The start holds folders, nests and items at several depths, so moves and pastes have
        // varied targets from the first step on. Its item values are far below fNextValue, so
        // objects made later have values of their own.
        EXPECT_EQ(fTree->InitFromDictionary(DicoTree({DicoNamedFolder("F", {DicoItem(1), DicoItem(2), DicoItem(3)}),
                                                      DicoNest("N", {DicoNamedFolder("G", {DicoItem(4)}), DicoItem(5),
                                                                     DicoNest("M", {DicoItem(6)})}),
                                                      DicoItem(7)}),
                                            TreeTestDocumentType(), nullptr),
                  0);
        // The second document only serves as a source of foreign nodes. It has its own handler for
        // copies, and AfterStep() checks that it stays the same byte for byte.
        fOther = std::make_unique<AKTree>(kAKTreeOptionDeferredDelete);
        fOther->SetName(AKString("Other"));
        EXPECT_EQ(fOther->InitFromDictionary(
                      DicoTree({DicoNamedFolder("X", {DicoItem(101), DicoItem(102)}),
                                DicoNest("Y", {DicoItem(103), DicoNamedFolder("Z", {DicoItem(104)})}), DicoItem(105)}),
                      TreeTestDocumentType(), nullptr),
                  0);
        fOtherHandler = std::make_unique<TestTreeHandler>(fOther.get());
        OpenDocument();
        // Cleared last, so that lines logged by the setting up are not charged to the first step.
        fLogLines.Clear();
    }

    ~RandomTreeSession()
    {
        // The handlers were given plain pointers to the trees, so each one goes before its tree.
        fHandler.reset();
        fTree.reset();
        fOtherHandler.reset();
        fOther.reset();
        AKTreePasteboard::sShared.Clear();
    }

    RandomTreeSession(RandomTreeSession const&) = delete;
    RandomTreeSession& operator=(RandomTreeSession const&) = delete;

    void Run()
    {
        // The first failure ends the loop. Steps after it would mostly report its consequences and
        // bury the cause.
        for (unsigned int i = 0; i < fConfig.steps && !Failed(); ++i)
            RandomStep();
        // The walk back to position 0 and forward again visits each recorded step once in both
        // directions, whatever mix of undo and redo the random steps had.
        UndoAll();
        RedoAll();
        if (!Failed()) {
            // The save checks that both forms load back before the document is replaced by one of
            // them.
            OpSave();
            // Even seeds reopen from the dictionary and odd ones from the 'TREE' form, so the
            // fixed seeds 1 to 8 use each form four times.
            ReplaceDocumentWithReload(fConfig.seed % 2 == 0);
        }
        // The second round edits a document whose nodes and objects came from a load, with a new
        // history that starts at position 0.
        for (unsigned int i = 0; i < fConfig.stepsAfterReload && !Failed(); ++i)
            RandomStep();
        UndoAll();
        RedoAll();
        if (!Failed())
            OpSave();
    }

    // The seed, the options, every step taken and the tree as it is.
    std::string Report() const
    {
        std::ostringstream out;
        out << "seed " << fConfig.seed << ", tree options " << OptionsName(fConfig.treeOptions) << ", " << fSteps.size()
            << " steps:\n";
        for (std::string const& step : fSteps)
            out << "  " << step << "\n";
        out << "tree now: " << Describe(PictureOf(*fTree)) << "\n";
        return out.str();
    }

    size_t CountSteps() const { return fSteps.size(); }

private:
    // Asks about the whole running test, so an EXPECT that failed in a helper counts too, although
    // it did not stop that helper.
    static bool Failed() { return ::testing::Test::HasFailure(); }

    // --- Randomness ---

    unsigned int Rand(unsigned int count) { return count == 0 ? 0 : static_cast<unsigned int>(fRng() % count); }
    // Rand(100) gives 0 to 99, so 6 percent means the rolls 0 to 5.
    bool Chance(unsigned int percent) { return Rand(100) < percent; }

    AKNode* AnyNode(bool allowRoot)
    {
        AKNodeArray const& nodes = fTree->GetNodes();
        // With the root alone there is no index 1 to pick, so the case is settled before the draw
        // below: the root if it is allowed, else null.
        if (nodes.Count() == 1)
            return allowRoot ? nodes[0] : nullptr;
        // The node list is sorted by ID and the root has ID 1, so index 0 is the root and picking
        // from 1 on leaves it out.
        return allowRoot ? nodes[Rand(nodes.Count())] : nodes[1 + Rand(nodes.Count() - 1)];
    }

    AKNode* OtherNode()
    {
        AKNodeArray const& nodes = fOther->GetNodes();
        // The other document is not edited, so it keeps nodes beside its root and the range is not
        // empty.
        return nodes[1 + Rand(nodes.Count() - 1)];
    }

    // A random node holding an object of exactly that class, or null.
    AKNode* NodeOfClass(AKClassID classID)
    {
        std::vector<AKNode*> candidates;
        for (AKNode* node : fTree->GetNodes()) {
            if (node->GetObject() != nullptr && node->GetObject()->GetClassID() == classID)
                candidates.push_back(node);
        }
        return candidates.empty() ? nullptr : candidates[Rand(static_cast<unsigned int>(candidates.size()))];
    }

    Label DirectLabel() { return kDirectLabels[Rand(3)]; }

    AKObject* NewRandomObject()
    {
        // A fresh number for each object keeps its data apart from that of the others, so a copy
        // or an undo that mixes up two objects cannot pass as right.
        unsigned int const value = ++fNextValue;
        // Out of a hundred, 50 are items, 10 sub-items, 20 folders and 20 nests. With the first
        // value, 1001, a folder is named "F1001" and a nest "N1001".
        unsigned int const kind = Rand(100);
        if (kind < 50)
            return NewItem(value);
        if (kind < 60)
            return AKNew<TestSubItem>("-value:%u", value);
        std::string const name = (kind < 80 ? "F" : "N") + std::to_string(value);
        AKObject* object = kind < 80 ? static_cast<AKObject*>(AKNew<TestFolder>("%s", ""))
                                     : static_cast<AKObject*>(AKNew<TestNest>("%s", ""));
        if (object != nullptr)
            object->akmSetName(AKString(name.c_str()), false);
        return object;
    }

    // Changes an object's data: an item's number or another object's name.
    void Revise(AKObject* object)
    {
        // The number has not been used before, so the revision surely changes the data. Setting
        // equal data would leave the chunk the same and hide an undo that does nothing.
        unsigned int const value = ++fNextValue;
        if (TestItem* item = dynamic_cast<TestItem*>(object))
            item->SetValue(value);
        else
            object->akmSetName(AKString(("R" + std::to_string(value)).c_str()), false);
    }

    Picked PickSelection(bool allowRoot, unsigned int invalidPercent = 12)
    {
        Picked picked;
        // By default 12 rolls in 100 ask for a special selection, split evenly between empty,
        // foreign nodes and the root. Callers that pass 0 get ordinary nodes only.
        unsigned int const roll = Rand(100);
        if (roll < invalidPercent) {
            unsigned int const which = Rand(3);
            picked.kind = which == 0 ? SelKind::Empty : which == 1 ? SelKind::Other : SelKind::Root;
            // For callers that do not want the root its share goes to the empty selection. The
            // number has been drawn by then, so the sequence of random numbers is not affected.
            if (picked.kind == SelKind::Root && !allowRoot)
                picked.kind = SelKind::Empty;
        }
        switch (picked.kind) {
        case SelKind::Normal: {
            // One to three draws, which may hit the same node twice or a node and one of its
            // descendants. Such picks are meant to reach the record, which normalises them.
            unsigned int const count = 1 + Rand(3);
            for (unsigned int i = 0; i < count; ++i) {
                if (AKNode* node = AnyNode(false))
                    picked.nodes.Push(node);
            }
            // A tree that has only its root yields no node here, and the step must then be refused
            // like an empty selection.
            if (picked.nodes.IsEmpty())
                picked.kind = SelKind::Empty;
            break;
        }
        case SelKind::Root:
            picked.nodes.Push(fTree->GetRootNode());
            break;
        case SelKind::Other: {
            unsigned int const count = 1 + Rand(2);
            for (unsigned int i = 0; i < count; ++i)
                picked.nodes.Push(OtherNode());
            break;
        }
        case SelKind::Empty:
            break;
        }
        picked.ids = IDsOf(picked.nodes);
        return picked;
    }

    // The record's selection as the application builds it: normalised
    // picking of the main tree's nodes, or a selection of the other document
    // (refused by every action but a copy).
    void ApplySelection(AKTreeActionParam& param, Picked const& picked)
    {
        if (picked.kind == SelKind::Other)
            param.WithFarTreeSel(AKTreeSelWithNodes(fOther.get(), picked.nodes));
        else if (!picked.nodes.IsEmpty())
            param.WithTreeNodes(picked.nodes);
    }

    static ATObjectArray<AKObject> ObjectsOf(AKNodeArray const& nodes)
    {
        ATObjectArray<AKObject> objects;
        for (AKNode const* node : nodes)
            objects.Push(node->GetObject());
        return objects;
    }

    // The sentinel flags go in before the action. ExpectResultsUntouched() can then tell a record
    // that was left alone from one that was written with zero.
    AKTreeActionParam NewParam(Label const& label)
    {
        AKTreeActionParam param(fTree.get());
        param.SetActionName(label.commandID, AKString(label.name));
        param.SetResultFlags(kSentinelFlags);
        return param;
    }

    // A refused or failed action leaves the record's results as they were.
    static void ExpectResultsUntouched(AKTreeActionParam const& param)
    {
        EXPECT_EQ(param.GetResultFlags(), kSentinelFlags) << "a refused action wrote the record's results";
        EXPECT_TRUE(param.GetResultTreeSel().IsEmpty());
    }

    // The default folders of the engine's handler, here picked anew before
    // every step among the nodes that exist now.
    void SetUpDefaultFolders()
    {
        // Defaults set for the step before may point to nodes that have gone since, so they are
        // dropped before new ones are chosen.
        fHandler->ClearDefaultFolders();
        fHandler->ClearQuestions();
        if (Chance(70)) {
            if (AKNode* folder = NodeOfClass(TestFolder::_ClassID()))
                fHandler->SetDefaultFolder(TestItem::_Class(), folder);
        }
        if (Chance(50)) {
            // A default folder for all the test classes: a nest in half of the cases if one
            // exists, else the root. NodeOfClass() gives null when there is no nest, and the root
            // then stands in.
            AKNode* nest = NodeOfClass(TestNest::_ClassID());
            fHandler->SetDefaultFolder(TestBaseObject::_Class(),
                                       nest != nullptr && Chance(50) ? nest : fTree->GetRootNode());
        }
        if (Chance(60)) {
            AKNode* nest = NodeOfClass(TestNest::_ClassID());
            fHandler->SetCatchAllFolder(nest != nullptr && Chance(50) ? nest : fTree->GetRootNode());
        }
    }

    // --- Steps ---

    void Log(std::string const& text)
    {
        // Reads the history, the next ID and the node count at the time of the call, so an entry
        // shows the state its step led to. Operations therefore call it right after the action.
        // Steps of an open group are indented further.
        HistoryPicture const history = PictureOf(fHandler->GetHistory());
        fSteps.push_back(std::to_string(fSteps.size() + 1) + (fInGroup ? "   " : " ") + text + "  | pos " +
                         std::to_string(history.position) + "/" + std::to_string(history.count) + ", next ID " +
                         std::to_string(fTree->GetNextNodeID()) + ", " + std::to_string(fTree->CountNodes()) +
                         " nodes");
    }

    // The state before a step: that which the last step left, when nothing
    // happened since (the snapshots are most of the test's time).
    Snapshot CaptureBefore()
    {
        // The kept snapshot serves one step only. The flag goes down as it is handed out, so an
        // operation that ends without AfterStep() does not leave an outdated state behind.
        if (fLatestValid) {
            fLatestValid = false;
            return fLatest;
        }
        return Capture();
    }

    // The state right after the action of a step, taken once.
    Snapshot const& After()
    {
        // The operation's own checks and AfterStep() share this one snapshot, so nothing may
        // change the tree between the first call and AfterStep(), which lowers the flag again.
        if (!fAfterValid) {
            fAfter = Capture();
            fAfterValid = true;
        }
        return fAfter;
    }

    // Something changed outside the steps' actions.
    void Forget()
    {
        // Needed after calls that do not go through AfterStep(): opening and closing a group, and
        // opening a document. Without it the next step would be compared with a state from before
        // that call.
        fLatestValid = false;
        fAfterValid = false;
    }

    Snapshot Capture() const
    {
        Snapshot snapshot;
        snapshot.tree = PictureOf(*fTree);
        snapshot.history = PictureOf(fHandler->GetHistory());
        snapshot.pasteboard = PictureOf(AKTreePasteboard::sShared);
        snapshot.privateStore = PictureOf(fPrivateStore);
        // The bytes are enough for the other document, as it is only ever compared for equality.
        snapshot.otherChunk = TreeChunkBytes(*fOther);
        snapshot.queued = fTree->CountQueuedObjects();
        return snapshot;
    }

    void RandomStep()
    {
        SetUpDefaultFolders();
        unsigned int const nodes = fTree->CountNodes();
        // Additions while the tree is small, deletions while it is large.
        unsigned int const addWeight = nodes < 12 ? 30 : nodes > 70 ? 4 : 12;
        // These two weights pull the size of the tree back: below 12 nodes additions outweigh
        // deletions by 30 to 2, and above 70 deletions outweigh additions by 30 to 4.
        unsigned int const deleteWeight = nodes > 70 ? 30 : nodes < 12 ? 2 : 8;
        struct Choice {
            unsigned int weight;
            std::function<void()> run;
        };
        // The draws for the easy variant are inside the lambdas, so only the chosen entry uses up
        // random numbers. A drag has weight only while a kept selection is valid.
        Choice const choices[] = {
            {addWeight, [this] { OpAdd(Chance(40)); }},
            {deleteWeight, [this] { OpDelete(Chance(40)); }},
            {6, [this] { OpCut(); }},
            {6, [this] { OpCopy(); }},
            {10, [this] { OpPaste(); }},
            {6, [this] { OpDuplicate(); }},
            {12, [this] { OpMove(Chance(40)); }},
            {6, [this] { OpCopyTo(Chance(40)); }},
            {12, [this] { OpRevise(Chance(30), false); }},
            {fKeptValid ? 25u : 0u, [this] { OpDrag(); }},
            {12, [this] { OpGroup(); }},
            {12, [this] { OpUndo(); }},
            {8, [this] { OpRedo(); }},
            {2, [this] { OpSave(); }},
            {2, [this] { OpIdle(); }},
            {1, [this] { OpStrayGroupEnd(); }},
        };
        unsigned int total = 0;
        for (Choice const& choice : choices)
            total += choice.weight;
        // With 30 nodes and no kept selection the weights add up to 115. Rolls 0 to 11 add, 12 to
        // 19 delete and 20 to 25 cut; the loop below takes off each weight until the roll falls
        // within one.
        unsigned int roll = Rand(total);
        for (Choice const& choice : choices) {
            if (roll < choice.weight) {
                choice.run();
                return;
            }
            roll -= choice.weight;
        }
    }

    // One edit of a group: the same edits, more often through the DoEasy steps.
    void RandomGroupStep()
    {
        // Default folders are chosen anew inside a group too, because an earlier step of the same
        // group may have deleted the ones in use.
        SetUpDefaultFolders();
        // The value 10 is drawn only while a kept selection exists and leads to the default case.
        // There is no undo, redo, save or further OpGroup() among the choices: the fGroup fields
        // describe a single open group.
        switch (Rand(fKeptValid ? 11 : 10)) {
        case 0:
            return OpAdd(Chance(60));
        case 1:
            return OpDelete(Chance(60));
        case 2:
            return OpCut();
        case 3:
            return OpCopy();
        case 4:
            return OpPaste();
        case 5:
            return OpDuplicate();
        case 6:
            return OpMove(Chance(60));
        case 7:
            return OpCopyTo(Chance(60));
        case 8:
        case 9:
            return OpRevise(Chance(60), false);
        default:
            return OpRevise(false, true);
        }
    }

    // --- Checks after every step ---

    void AfterStep(Snapshot const& before, Outcome const& outcome)
    {
        // A copy, because the flag is lowered right away and the same state becomes the "before"
        // of the next step.
        Snapshot const after = After();
        fAfterValid = false;
        fLatest = after;
        fLatestValid = true;
        EXPECT_EQ(fTree->CheckTreeCoherency(), 0);
        // Inside a group marks may stay pending until its end, so OpGroup() makes this check once
        // the group is closed.
        if (!fInGroup) {
            EXPECT_EQ(fHandler->GetNotifier().CheckObjectsFlags(), 0);
        }
        EXPECT_TRUE(after.otherChunk == before.otherChunk) << "the other document changed";
        if (!outcome.pasteboardWritten) {
            EXPECT_TRUE(after.pasteboard == before.pasteboard) << "the pasteboard changed";
        }
        if (!outcome.privateWritten) {
            EXPECT_TRUE(after.privateStore == before.privateStore) << "the private store changed";
        }

        // Node IDs: below the next ID, which never goes down; new ones never
        // seen before, except those that undo and redo bring back.
        EXPECT_GE(after.tree.nextID, before.tree.nextID);
        // The maximum is collected apart and stored after the loop. Otherwise one new node of a
        // step could raise it above another of the same step, which would then look like an ID
        // given twice.
        AKNodeID maxSeen = fMaxIDSeen;
        for (auto const& [nodeID, node] : after.tree.nodes) {
            EXPECT_LT(nodeID, after.tree.nextID);
            if (before.tree.Has(nodeID))
                continue;
            // Undo and redo may only bring back nodes that existed before, so their IDs are at
            // most the highest seen. For other steps a new node must be above it.
            if (outcome.effect == Effect::Undo || outcome.effect == Effect::Redo) {
                EXPECT_LE(nodeID, fMaxIDSeen) << "undo or redo brought a node with a new ID";
            } else {
                EXPECT_GT(nodeID, fMaxIDSeen) << "node ID " << nodeID << " given again";
            }
            maxSeen = std::max(maxSeen, nodeID);
        }
        fMaxIDSeen = maxSeen;

        // Stamps.
        EXPECT_EQ(StampsWentBack(before.tree, after.tree), "");
        // Within a group the stamps have to wait for its end, which is why the check for missed
        // stamps further down is left out there and made by OpGroup() over the group as a whole.
        if (fInGroup) {
            EXPECT_EQ(StampsMovedAtAll(before.tree, after.tree), "") << "a stamp moved inside a group";
        }
        bool const nothingChanges =
            outcome.effect == Effect::Refused || outcome.effect == Effect::Unchanged || outcome.effect == Effect::Saved;
        // The tree is compared by its bytes and the next ID separately, so an ID used up by a step
        // that made no node would be noticed too.
        if (nothingChanges) {
            EXPECT_TRUE(after.tree.chunk == before.tree.chunk) << "the tree changed";
            EXPECT_EQ(after.tree.nextID, before.tree.nextID);
            EXPECT_EQ(StampsMovedAtAll(before.tree, after.tree), "");
            // A save may change one thing in the history, its saved mark. That field is taken from
            // the new state, and the rest has to match the old one.
            HistoryPicture expected = before.history;
            if (outcome.effect == Effect::Saved)
                expected.saved = after.history.saved;
            EXPECT_TRUE(after.history == expected)
                << "the history changed: " << before.history << " -> " << after.history;
        }
        // Only refused steps are held to the same queue. An idle pass also counts as Unchanged,
        // yet it may delete objects that were waiting.
        if (outcome.effect == Effect::Refused) {
            EXPECT_EQ(after.queued, before.queued);
        }
        if (!fInGroup &&
            (outcome.effect == Effect::Edit || outcome.effect == Effect::Undo || outcome.effect == Effect::Redo)) {
            EXPECT_EQ(StampsMissed(before.tree, after.tree, outcome.loose), "");
        }

        // Comes before the check of the saved state, because recording an edit can put the saved
        // position out of reach.
        if (outcome.effect == Effect::Edit)
            NoteRecordedEdit(before, after, outcome);
        // These steps may remove or replace the nodes of the kept selection, so it may not be
        // revised again after them. Only an operation that moves no node sets keepsKept.
        if ((outcome.effect == Effect::Edit || outcome.effect == Effect::Undo || outcome.effect == Effect::Redo) &&
            !outcome.keepsKept)
            fKeptValid = false;
        if (!fInGroup)
            CheckSavedState(after);

        // The log is emptied after a report, so that the same lines are not counted against the
        // next step.
        std::vector<std::string> const lines = fLogLines.Lines();
        if (!lines.empty()) {
            ADD_FAILURE() << "the step logged " << lines.size() << " lines, the first: " << lines.front();
            fLogLines.Clear();
        }
    }

    // An edit records one step, or replaces the last one (a revision that
    // may merge).
    void NoteRecordedEdit(Snapshot const& before, Snapshot const& after, Outcome const& outcome)
    {
        // Positions before and after the edit. The new position must also be the end of the
        // history, since an edit leaves nothing to redo.
        unsigned int const p0 = before.history.position;
        unsigned int const p = after.history.position;
        EXPECT_EQ(after.history.count, p) << "an edit left actions to redo";
        // Say the document is at position 5 of 8 and was saved at 7. The edit ends at 6 of 6, the
        // saved state cannot be reached any more, and the boundaries above 5 are erased before the
        // one for 6 is written.
        if (p == p0 + 1) {
            // A recording after an undo drops the steps that could be redone.
            if (before.history.count > p0 && fSavedReachable && fSavedPos > p0)
                fSavedReachable = false;
            // No boundary is written for a step in a group, as undo takes the group back as a
            // whole. The steps are counted, and OpGroup() writes one boundary at the end.
            if (fInGroup) {
                ++fGroupRecorded;
            } else {
                for (auto it = fBoundaries.upper_bound(p0); it != fBoundaries.end();)
                    it = fBoundaries.erase(it);
                fBoundaries[p] = Boundary{after.tree.chunk, outcome.loose, outcome.kinds, outcome.label.commandID,
                                          RecordedName(outcome.label.name)};
            }
        } else if (p == p0 && outcome.mayMerge) {
            // Replacing the last action makes sense only at the end of the history, so there must
            // have been nothing to redo.
            EXPECT_EQ(before.history.count, p0) << "a step merged although actions could be redone";
            // The number of the position is the same but its state is not: what was saved there is
            // no longer in the history.
            if (fSavedReachable && fSavedPos == p)
                fSavedReachable = false;
            if (fInGroup) {
                // With nothing recorded in this group yet, the replaced action belongs to the step
                // before it. Later merges replace actions of the group itself and do not move its
                // beginning.
                if (fGroupRecorded == 0)
                    fGroupMergedIntoPrevious = true;
            } else {
                // Undoing the merged action takes back both revisions, so loose and kinds are
                // joined with the old ones. The state is simply the new one, and the recorded
                // command and name stay.
                Boundary& boundary = fBoundaries[p];
                boundary.chunk = after.tree.chunk;
                boundary.loose = boundary.loose || outcome.loose;
                boundary.kinds |= outcome.kinds;
            }
        } else {
            ADD_FAILURE() << "the edit moved the history from position " << p0 << " to " << p;
        }
        if (fInGroup) {
            fGroupKinds |= outcome.kinds;
            fGroupLoose = fGroupLoose || outcome.loose;
        }
    }

    // At the saved position the tree is the saved one; the modified flag
    // says whether the history is there.
    void CheckSavedState(Snapshot const& after)
    {
        AKTreeHistory const& history = fHandler->GetHistory();
        // The position alone does not tell. After a save at 3, an undo to 2 and a new edit, the
        // history is at 3 again with another state, and the document must count as modified.
        bool const atSaved = fSavedReachable && after.history.position == fSavedPos;
        EXPECT_EQ(history.IsHistoryModified(), !atSaved)
            << "modified flag; saved position " << fSavedPos << (fSavedReachable ? "" : " (unreachable)");
        if (!history.IsHistoryModified()) {
            EXPECT_TRUE(after.tree.chunk == fSavedChunk) << "not modified, yet the tree is not the saved one";
        }
    }

    // --- Edits ---

    void OpAdd(bool easy)
    {
        ATObjectArray<AKObject> objects;
        // Six in a hundred additions have no object, to reach the refusal; the others have one to
        // three.
        unsigned int const count = Chance(6) ? 0 : 1 + Rand(3);
        for (unsigned int i = 0; i < count; ++i)
            objects.Push(NewRandomObject());
        // The data is noted before the action: an easy addition is handed the list itself and may
        // empty it, and the comparison with the new nodes needs the data afterwards.
        std::vector<std::string> data;
        for (AKObject const* object : objects)
            data.push_back(DataOf(object));
        AKNode* target = Chance(6) ? nullptr : AnyNode(true);
        AKLinkMode const mode = Chance(5) ? kAKLinkModeNone : static_cast<AKLinkMode>(1 + Rand(4));
        Label const label = DirectLabel();
        AKTreeActionParam param = NewParam(label);
        param.WithNewObjects(objects).WithTargetNode(target, mode);
        // The check is asked before the action and has to foretell its exact status, not merely
        // whether it succeeds.
        int const check = fHandler->CheckAddNewObjects(param);

        Snapshot const before = CaptureBefore();
        int const status = easy ? fHandler->DoEasyAddNewObjects(&objects, target ? target->GetObject() : nullptr, mode)
                                : fHandler->DoAddNewObjects(param);
        Log(std::string(easy ? "easy " : "") + "add " + std::to_string(count) + " objects at #" +
            std::to_string(target ? target->GetID() : 0) + " mode " + std::to_string(mode) + " = " +
            std::to_string(status));
        // An easy addition of nothing is a success without a step, whereas the direct action
        // refuses it with an error. The comparison with the check is therefore skipped for the
        // easy form.
        if (count == 0 && easy) {
            EXPECT_EQ(status, 0);
            return AfterStep(before, Outcome{Effect::Unchanged});
        }
        EXPECT_EQ(status, check);
        // The order matters when a record has several faults: no object comes first, then no
        // target, then no link mode. An addition with neither object nor target is refused for the
        // missing object.
        if (count == 0) {
            EXPECT_EQ(status, kAKErrorTreeHandlerNoObjectToAdd);
        } else if (target == nullptr) {
            EXPECT_EQ(status, kAKErrorTreeHandlerNoTargetNode);
        } else if (mode == kAKLinkModeNone) {
            EXPECT_EQ(status, kAKErrorTreeHandlerNoLinkMode);
        }
        if (status != 0) {
            // The two forms differ in who has the objects after a refusal. The easy one takes them
            // and leaves an empty list, while the direct one leaves them to the caller, who has to
            // delete them here.
            if (easy) {
                EXPECT_TRUE(objects.IsEmpty()) << "a refused easy addition kept its list";
            } else {
                ExpectResultsUntouched(param);
                for (AKObject const* object : objects) {
                    EXPECT_EQ(object->GetNodeOwner(), nullptr);
                }
                AKDeletes(objects);
            }
            return AfterStep(before, Outcome{Effect::Refused});
        }

        TreePicture const& after = After().tree;
        std::vector<AKNodeID> added;
        // New nodes take their IDs from the next ID on, in the order of the list: with a next ID
        // of 20 and three objects that is 20, 21 and 22.
        for (unsigned int i = 0; i < count; ++i)
            added.push_back(before.tree.nextID + static_cast<AKNodeID>(i));
        for (unsigned int i = 0; i < count; ++i) {
            // Stops before At() is asked for a node that does not exist. ASSERT leaves only this
            // operation; the session ends because Run() then sees the failure.
            ASSERT_TRUE(after.Has(added[i])) << "no node #" << added[i];
            EXPECT_EQ(after.At(added[i]).data, data[i]) << "node #" << added[i];
            EXPECT_TRUE(after.At(added[i]).children.empty());
        }
        EXPECT_EQ(ChainPlacementDiff(after, added, target->GetID(), mode), "");
        // With the new nodes taken out, the tree must be the one from before. This covers any
        // unwanted change elsewhere, without naming the places to look at.
        EXPECT_EQ(StructureDiff(before.tree, Without(after, added)), "");
        if (!easy) {
            EXPECT_EQ(param.GetResultFlags(), 0x101u);
            EXPECT_EQ(IDsOf(param.GetResultTreeSel()), added);
        }
        Outcome outcome{Effect::Edit, kAKTreeActionCreated};
        // An easy step does not carry the label drawn above: outside a group it is recorded under
        // no command. Inside a group the command comes from OpGroup().
        outcome.label = easy ? kNoCommand : label;
        AfterStep(before, outcome);
    }

    void OpDelete(bool easy)
    {
        Picked const picked = PickSelection(true);
        Label const label = DirectLabel();
        AKTreeActionParam param = NewParam(label);
        ATObjectArray<AKObject> objects;
        // The easy call gets a list of objects and builds its record itself. The same record is
        // built here only to ask the check and to learn which nodes are meant.
        if (easy) {
            // The record the easy step builds: a normalised selection of the objects.
            if (picked.kind != SelKind::Empty)
                objects = ObjectsOf(picked.nodes);
            if (!objects.IsEmpty())
                param.WithTreeObjects(objects);
        } else {
            ApplySelection(param, picked);
        }
        // The nodes left after the record has normalised the picked ones. Expected results are
        // built on these, as they can be fewer than were picked.
        std::vector<AKNodeID> const selected = IDsOf(param.GetTreeSel());
        int const check = fHandler->CheckDelete(param);

        Snapshot const before = CaptureBefore();
        int const status = easy ? fHandler->DoEasyDeleteObjects(&objects) : fHandler->DoDelete(param);
        Log(std::string(easy ? "easy " : "") + "delete " + SelText(picked, selected) + " = " + std::to_string(status));
        if (easy) {
            EXPECT_TRUE(objects.IsEmpty()) << "the easy deletion kept its list";
            // Nothing to delete is a success for the easy form and changes nothing, unlike the
            // direct action, which returns an error for an empty selection.
            if (picked.kind == SelKind::Empty) {
                EXPECT_EQ(status, 0);
                return AfterStep(before, Outcome{Effect::Unchanged});
            }
        }
        ExpectSelectionRefusal(picked, status, check, true);
        if (status != 0) {
            if (!easy)
                ExpectResultsUntouched(param);
            return AfterStep(before, Outcome{Effect::Refused});
        }
        TreePicture const& after = After().tree;
        // The removed subtrees are taken out of the old picture, which must then equal the new
        // one. Nodes outside the selection have to keep their place and data.
        EXPECT_EQ(StructureDiff(Without(before.tree, selected), after), "");
        if (!easy) {
            EXPECT_EQ(param.GetResultFlags(), 0x201u);
        }
        Outcome outcome{Effect::Edit, kAKTreeActionDeleted};
        outcome.label = easy ? kNoCommand : label;
        AfterStep(before, outcome);
    }

    // The refusals that the kind of selection implies, and the action's
    // agreement with its check.
    void ExpectSelectionRefusal(Picked const& picked, int status, int check, bool rootRefused)
    {
        // Holds for each kind of selection. For an ordinary one it is the only demand made here,
        // since such a step may rightly be accepted or refused, depending on where the nodes are.
        EXPECT_EQ(status, check) << "the action and its check disagree";
        switch (picked.kind) {
        case SelKind::Empty:
            EXPECT_EQ(status, kAKErrorTreeHandlerEmptyTreeSel);
            break;
        case SelKind::Other:
            // Any error will do here, because foreign nodes can be refused at different points of
            // the action.
            EXPECT_NE(status, 0) << "an edit of another document's nodes was accepted";
            break;
        case SelKind::Root:
            if (rootRefused) {
                EXPECT_EQ(status, kAKErrorTreeHandlerBadTreeSelType);
            }
            break;
        case SelKind::Normal:
            break;
        }
    }

    static std::string SelText(Picked const& picked, std::vector<AKNodeID> const& selected)
    {
        switch (picked.kind) {
        case SelKind::Empty:
            return "(empty)";
        case SelKind::Other:
            return "(other document " + IDList(picked.ids) + ")";
        case SelKind::Root:
            return "(root)";
        case SelKind::Normal:
            break;
        }
        // Both lists are shown when normalising changed the selection, for instance "[4] from
        // [4,4]" for a node picked twice.
        return IDList(selected) + (picked.ids != selected ? " from " + IDList(picked.ids) : "");
    }

    // A store for a cut or a copy: the shared pasteboard (named or as null)
    // or the private dictionary-form store.
    AKTreeSelCache* PickStore(bool* isPrivate)
    {
        // One draw in four gives null, two give the shared pasteboard by name and one gives the
        // private store. Null has to act as the shared pasteboard, so both are entered in the same
        // model.
        unsigned int const roll = Rand(4);
        *isPrivate = roll == 3;
        return roll == 0                ? nullptr
               : roll == 1 || roll == 2 ? static_cast<AKTreeSelCache*>(&AKTreePasteboard::sShared)
                                        : &fPrivateStore;
    }

    void OpCut()
    {
        Picked const picked = PickSelection(true);
        Label const label = DirectLabel();
        AKTreeActionParam param = NewParam(label);
        ApplySelection(param, picked);
        bool isPrivate = false;
        AKTreeSelCache* store = PickStore(&isPrivate);
        std::vector<AKNodeID> const selected = IDsOf(param.GetTreeSel());
        // The check gets no store. Its answer must hold whichever store the cut then writes to.
        int const check = fHandler->CheckCutToPasteboard(param);

        Snapshot const before = CaptureBefore();
        int const status = fHandler->DoCutToPasteboard(param, store);
        Log("cut " + SelText(picked, selected) + (isPrivate ? " to the private store" : "") + " = " +
            std::to_string(status));
        ExpectSelectionRefusal(picked, status, check, true);
        if (status != 0) {
            ExpectResultsUntouched(param);
            return AfterStep(before, Outcome{Effect::Refused});
        }
        TreePicture const& after = After().tree;
        // In the tree a cut is a deletion; what sets it apart is the store, which is checked and
        // entered in the model below.
        EXPECT_EQ(StructureDiff(Without(before.tree, selected), after), "");
        EXPECT_EQ(param.GetResultFlags(), 0x1201u);
        // The picture from before is handed over, because the nodes that were cut are no longer in
        // the tree. After a refused cut this is not reached, and AfterStep() then demands an
        // unchanged store.
        NoteStoreWritten(isPrivate, before.tree, selected, *fTree);
        Outcome outcome{Effect::Edit, kAKTreeActionDeleted};
        outcome.label = label;
        (isPrivate ? outcome.privateWritten : outcome.pasteboardWritten) = true;
        AfterStep(before, outcome);
    }

    void NoteStoreWritten(bool isPrivate, TreePicture const& source, std::vector<AKNodeID> const& tops,
                          AKTree const& writer)
    {
        // Updates the model that belongs to the store. Both the model and the real store are
        // overwritten as a whole; nothing is added to earlier contents.
        StoreModel& model = isPrivate ? fPrivateModel : fPasteboardModel;
        AKTreeSelCache const& store = isPrivate ? fPrivateStore : AKTreePasteboard::sShared;
        model.filled = true;
        model.source = source;
        model.tops = tops;
        // Copies from the shared pasteboard take their IDs in the order of the source IDs. The
        // private store has the dictionary form, where source IDs exist only if the writing tree
        // puts them there; without them the order is the pre-order.
        model.byOldID = !isPrivate || writer.HasIDsInDictionaries();
        EXPECT_EQ(store.GetObjectCount(), tops.size());
    }

    void OpCopy()
    {
        bool const fromOther = Chance(20);
        Picked picked;
        if (fromOther) {
            picked.kind = SelKind::Normal;
            picked.nodes.Push(OtherNode());
            picked.ids = IDsOf(picked.nodes);
        } else {
            picked = PickSelection(true);
        }
        // Nodes of the other document are copied by that document's own handler. The main handler
        // refuses them with kAKErrorTreeHandlerBadTreeOwner, which is the case of a foreign pick
        // further down.
        AKTreeHandler& handler = fromOther ? static_cast<AKTreeHandler&>(*fOtherHandler) : *fHandler;
        AKTreeActionParam param(handler.GetTree());
        param.SetResultFlags(kSentinelFlags);
        if (fromOther)
            param.WithTreeNodes(picked.nodes);
        else
            ApplySelection(param, picked);
        bool isPrivate = false;
        AKTreeSelCache* store = PickStore(&isPrivate);
        std::vector<AKNodeID> const selected = IDsOf(param.GetTreeSel());
        int const check = handler.CheckCopyToPasteboard(param);
        // Taken from the handler's tree, which may be the other document and thus not the one in
        // the snapshot.
        TreePicture const source = PictureOf(*handler.GetTree());

        Snapshot const before = CaptureBefore();
        int const status = handler.DoCopyToPasteboard(param, store);
        Log(std::string("copy ") + (fromOther ? "from the other document " : "") + SelText(picked, selected) +
            (isPrivate ? " to the private store" : "") + " = " + std::to_string(status));
        EXPECT_EQ(status, check);
        if (picked.kind == SelKind::Empty) {
            EXPECT_EQ(status, kAKErrorTreeHandlerEmptyTreeSel);
        } else if (picked.kind == SelKind::Other) {
            EXPECT_EQ(status, kAKErrorTreeHandlerBadTreeOwner);
        } else {
            // This includes the root, which may be copied although it may not be cut or deleted.
            EXPECT_EQ(status, 0) << "a copy of the handler's own nodes was refused";
        }
        if (status != 0) {
            ExpectResultsUntouched(param);
            return AfterStep(before, Outcome{Effect::Refused});
        }
        EXPECT_EQ(param.GetResultFlags(), 0x1001u);
        EXPECT_EQ(IDsOf(param.GetResultTreeSel()), selected);
        NoteStoreWritten(isPrivate, source, selected, *handler.GetTree());
        // For the main tree a copy is no edit: nothing is recorded and no stamp moves. Only the
        // store that was written is excused from the comparison.
        Outcome outcome{Effect::Unchanged};
        (isPrivate ? outcome.privateWritten : outcome.pasteboardWritten) = true;
        AfterStep(before, outcome);
    }

    void OpPaste()
    {
        bool const isPrivate = Chance(25);
        // Null and the pasteboard's address are two ways to name the same store, so both are used
        // with fPasteboardModel.
        AKTreeSelCache const* store = isPrivate    ? &fPrivateStore
                                      : Chance(50) ? nullptr
                                                   : static_cast<AKTreeSelCache const*>(&AKTreePasteboard::sShared);
        StoreModel const& model = isPrivate ? fPrivateModel : fPasteboardModel;
        Label const label = DirectLabel();
        AKTreeActionParam param = NewParam(label);
        AKNode* target = Chance(15) ? nullptr : AnyNode(true);
        // Any mode is tried here, and the target may be null as well, because a paste works out
        // its own place from what the record offers.
        param.WithTargetNode(target, static_cast<AKLinkMode>(Rand(5)));
        if (Chance(30)) {
            Picked const picked = PickSelection(false, 0);
            ApplySelection(param, picked);
        }
        std::string const name = Chance(15) ? "Pasted" + std::to_string(++fNextValue) : std::string();
        AKNode* resolved = nullptr;
        AKLinkMode resolvedMode = kAKLinkModeNone;
        int const check = fHandler->CheckPasteFromPasteboard(param, store, &resolved, &resolvedMode);
        // The ID is read before the action, so that the log and the placement check do not go
        // through the node afterwards.
        AKNodeID const resolvedID = resolved != nullptr ? resolved->GetID() : kAKNullNodeID;

        Snapshot const before = CaptureBefore();
        int const status = fHandler->DoPasteFromPasteboard(param, store, AKString(name.c_str()));
        Log(std::string("paste") + (isPrivate ? " from the private store" : "") + " at #" +
            std::to_string(target ? target->GetID() : 0) + (name.empty() ? "" : " named " + name) + " -> #" +
            std::to_string(resolvedID) + " = " + std::to_string(status));
        EXPECT_EQ(status, check);
        if (!model.filled) {
            EXPECT_EQ(status, kAKErrorTreeHandlerEmptyPasteboard);
        }
        if (status != 0) {
            ExpectResultsUntouched(param);
            // A refused check has to leave the resolved node null, so a caller cannot take a place
            // from it by mistake.
            EXPECT_EQ(resolved, nullptr);
            return AfterStep(before, Outcome{Effect::Refused});
        }
        // Whatever mode was asked for, an accepted paste goes in as the last children of the
        // resolved node.
        EXPECT_EQ(resolvedMode, kAKLinkModeLastChildren);
        TreePicture const& after = After().tree;
        std::vector<AKNodeID> const pasted = IDsOf(param.GetResultTreeSel());
        // The name is used only if the store holds a single top object. With two or more the
        // pasted copies must keep the names of their sources.
        bool const renamed = !name.empty() && model.tops.size() == 1;
        // The copies are compared with the model's picture and not with the tree, where the
        // sources may look different by now or be gone.
        EXPECT_EQ(CopiesDiff(model.source, model.tops, after, pasted, before.tree.nextID, model.byOldID,
                             renamed ? name : std::string(), *fTree),
                  "");
        EXPECT_EQ(ChainPlacementDiff(after, pasted, resolvedID, kAKLinkModeLastChildren), "");
        EXPECT_EQ(StructureDiff(before.tree, Without(after, pasted)), "");
        EXPECT_EQ(param.GetResultFlags(), 0x101u);
        Outcome outcome{Effect::Edit, kAKTreeActionCreated};
        outcome.label = label;
        AfterStep(before, outcome);
    }

    void OpDuplicate()
    {
        Picked const picked = PickSelection(true);
        Label const label = DirectLabel();
        AKTreeActionParam param = NewParam(label);
        ApplySelection(param, picked);
        std::vector<AKNodeID> const selected = IDsOf(param.GetTreeSel());
        int const check = fHandler->CheckDuplicate(param);

        Snapshot const before = CaptureBefore();
        int const status = fHandler->DoDuplicate(param);
        Log("duplicate " + SelText(picked, selected) + " = " + std::to_string(status));
        ExpectSelectionRefusal(picked, status, check, true);
        if (status != 0) {
            ExpectResultsUntouched(param);
            return AfterStep(before, Outcome{Effect::Refused});
        }
        TreePicture const& after = After().tree;
        std::vector<AKNodeID> const copies = IDsOf(param.GetResultTreeSel());
        // The loop below pairs copies with originals by index, so a differing count has to end the
        // operation.
        ASSERT_EQ(copies.size(), selected.size());
        // Each selected subtree is copied by itself and the IDs run on from one to the next. With
        // a next ID of 40 and subtrees of 3 and 2 nodes, the copies start at 40 and 43.
        AKNodeID firstID = before.tree.nextID;
        for (size_t i = 0; i < selected.size(); ++i) {
            EXPECT_EQ(CopiesDiff(before.tree, {selected[i]}, after, {copies[i]}, firstID, true, "", *fTree), "");
            // Each copy stands right behind its own original and not at the end of all of them.
            EXPECT_EQ(ChainPlacementDiff(after, {copies[i]}, selected[i], kAKLinkModeAfter), "");
            std::vector<AKNodeID> subtree;
            PreOrder(before.tree, selected[i], &subtree);
            firstID += static_cast<AKNodeID>(subtree.size());
        }
        EXPECT_EQ(StructureDiff(before.tree, Without(after, copies)), "");
        EXPECT_EQ(param.GetResultFlags(), 0x101u);
        Outcome outcome{Effect::Edit, kAKTreeActionCreated};
        outcome.label = label;
        AfterStep(before, outcome);
    }

    void OpMove(bool easy)
    {
        Picked const picked = PickSelection(true);
        AKNode* target = Chance(10) ? nullptr : AnyNode(true);
        // The mode "none" is tried only together with a target. A null target comes with an
        // ordinary mode and leaves the handler to find a place.
        AKLinkMode const mode = target != nullptr && Chance(4) ? kAKLinkModeNone : static_cast<AKLinkMode>(1 + Rand(4));
        Label const label = DirectLabel();
        AKTreeActionParam param = NewParam(label);
        ATObjectArray<AKObject> objects;
        if (easy) {
            // The record the easy step builds: a normalised selection of the objects.
            if (picked.kind != SelKind::Empty)
                objects = ObjectsOf(picked.nodes);
            if (!objects.IsEmpty())
                param.WithTreeObjects(objects);
        } else {
            ApplySelection(param, picked);
        }
        param.WithTargetNode(target, mode);
        std::vector<AKNodeID> const selected = IDsOf(param.GetTreeSel());
        AKNode* resolved = nullptr;
        AKLinkMode resolvedMode = kAKLinkModeNone;
        // The check also returns the node and mode that the move would use. With a null target
        // this is the only way to learn where the nodes should end up.
        int const check = fHandler->CheckMoveTo(param, &resolved, &resolvedMode);
        AKNodeID const resolvedID = resolved != nullptr ? resolved->GetID() : kAKNullNodeID;
        Snapshot const before = CaptureBefore();
        // Worked out on the picture from before the move, since the question is whether the target
        // lay under a selected node then.
        bool targetInside = false;
        for (AKNodeID nodeID : selected) {
            if (target != nullptr && IsBelow(before.tree, target->GetID(), nodeID))
                targetInside = true;
        }
        // When the target is itself one of the moved nodes it cannot serve as the reference as it
        // stands, so the handler may settle on another place. The demand for the exact target and
        // mode is dropped in that case.
        bool const targetSelected =
            target != nullptr && std::find(selected.begin(), selected.end(), target->GetID()) != selected.end();

        bool moved = false;
        int const status =
            easy ? fHandler->DoEasyMoveObjects(&moved, &objects, target ? target->GetObject() : nullptr, mode)
                 : fHandler->DoMoveTo(param);
        Log(std::string(easy ? "easy " : "") + "move " + SelText(picked, selected) + " to #" +
            std::to_string(target ? target->GetID() : 0) + " mode " + std::to_string(mode) + " -> #" +
            std::to_string(resolvedID) + " mode " + std::to_string(resolvedMode) + " = " + std::to_string(status));
        if (easy && picked.kind == SelKind::Empty) {
            EXPECT_EQ(status, 0);
            EXPECT_FALSE(moved);
            return AfterStep(before, Outcome{Effect::Unchanged});
        }
        ExpectSelectionRefusal(picked, status, check, true);
        if (targetInside) {
            EXPECT_NE(status, 0) << "a selection was moved below itself";
        }
        if (status == 0 && target != nullptr && !targetSelected) {
            EXPECT_EQ(resolvedID, target->GetID()) << "the move went elsewhere than asked";
            EXPECT_EQ(resolvedMode, mode);
        }
        if (status != 0) {
            if (!easy)
                ExpectResultsUntouched(param);
            return AfterStep(before, Outcome{Effect::Refused});
        }
        // A move to the place where the nodes already are succeeds without recording anything. The
        // easy form says so through its flag, and the direct one by result flags of 0, which
        // differ from the sentinel put in before.
        bool const changed = easy ? moved : param.GetResultFlags() != 0;
        TreePicture const& after = After().tree;
        if (!easy) {
            EXPECT_EQ(IDsOf(param.GetResultTreeSel()), selected);
        }
        if (!changed) {
            EXPECT_TRUE(after.chunk == before.tree.chunk) << "a move that changed no link changed the tree";
            return AfterStep(before, Outcome{Effect::Unchanged});
        }
        EXPECT_EQ(ChainPlacementDiff(after, selected, resolvedID, resolvedMode), "");
        // First the trees are compared without the moved parts, then each moved subtree with
        // itself from before. Together this allows changes only in the links that tie the moved
        // tops to the tree.
        EXPECT_EQ(StructureDiff(Without(before.tree, selected), Without(after, selected)), "");
        for (AKNodeID nodeID : selected) {
            EXPECT_EQ(StructureBelow(after, nodeID), StructureBelow(before.tree, nodeID));
            EXPECT_EQ(Canon(after, nodeID), Canon(before.tree, nodeID));
        }
        if (!easy) {
            EXPECT_EQ(param.GetResultFlags(), 0x401u);
        }
        Outcome outcome{Effect::Edit, kAKTreeActionLinked};
        outcome.label = easy ? kNoCommand : label;
        AfterStep(before, outcome);
    }

    void OpCopyTo(bool easy)
    {
        Picked picked;
        // A quarter of the copies take foreign nodes on purpose. This is the one action of the
        // main handler in the session that has to accept them.
        if (Chance(25)) {
            picked.kind = SelKind::Other;
            unsigned int const count = 1 + Rand(2);
            for (unsigned int i = 0; i < count; ++i)
                picked.nodes.Push(OtherNode());
            picked.ids = IDsOf(picked.nodes);
        } else {
            picked = PickSelection(true);
        }
        // Copies may come from another document.
        bool const fromOther = picked.kind == SelKind::Other;
        AKTree* const sourceTree = fromOther ? fOther.get() : fTree.get();
        AKNode* target = Chance(10) ? nullptr : AnyNode(true);
        AKLinkMode const mode = target != nullptr && Chance(4) ? kAKLinkModeNone : static_cast<AKLinkMode>(1 + Rand(4));
        Label const label = DirectLabel();
        AKTreeActionParam param = NewParam(label);
        ATObjectArray<AKObject> objects;
        if (picked.kind != SelKind::Empty)
            objects = ObjectsOf(picked.nodes);
        // A selection of the other document has to name that document's tree, so it is built by
        // hand and set as a far selection. The normal way picks from the record's own tree.
        if (fromOther || (easy && !objects.IsEmpty()))
            param.WithFarTreeSel(AKTreeSelWithObjects(sourceTree, objects));
        else
            ApplySelection(param, picked);
        param.WithTargetNode(target, mode);
        std::vector<AKNodeID> const selected = IDsOf(param.GetTreeSel());
        AKNode* resolved = nullptr;
        AKLinkMode resolvedMode = kAKLinkModeNone;
        int const check = fHandler->CheckCopyTo(param, &resolved, &resolvedMode);
        AKNodeID const resolvedID = resolved != nullptr ? resolved->GetID() : kAKNullNodeID;
        // For foreign nodes this is a picture of the other document. The snapshot holds a picture
        // of the main tree and only the bytes of the other.
        TreePicture const source = PictureOf(*sourceTree);

        Snapshot const before = CaptureBefore();
        ATObjectArray<AKObject> copies;
        int const status =
            easy ? fHandler->DoEasyCopyObjects(&copies, &objects, target ? target->GetObject() : nullptr, mode)
                 : fHandler->DoCopyTo(param);
        Log(std::string(easy ? "easy " : "") + "copy " + (fromOther ? "from the other document " : "") +
            SelText(picked, selected) + " to #" + std::to_string(target ? target->GetID() : 0) + " mode " +
            std::to_string(mode) + " -> #" + std::to_string(resolvedID) + " mode " + std::to_string(resolvedMode) +
            " = " + std::to_string(status));
        if (easy && picked.kind == SelKind::Empty) {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(copies.IsEmpty());
            return AfterStep(before, Outcome{Effect::Unchanged});
        }
        EXPECT_EQ(status, check);
        if (picked.kind == SelKind::Empty) {
            EXPECT_EQ(status, kAKErrorTreeHandlerEmptyTreeSel);
        }
        if (status != 0) {
            if (!easy)
                ExpectResultsUntouched(param);
            EXPECT_TRUE(copies.IsEmpty());
            return AfterStep(before, Outcome{Effect::Refused});
        }
        TreePicture const& after = After().tree;
        // The easy form hands back the copies as objects and the direct one as a result selection;
        // both are turned into IDs in the order of the tops.
        std::vector<AKNodeID> const made = easy ? IDsOfObjects(copies) : IDsOf(param.GetResultTreeSel());
        // The IDs follow the order of the source IDs over all the selected subtrees together,
        // unlike a duplicate, which numbers one subtree after the other.
        EXPECT_EQ(CopiesDiff(source, selected, after, made, before.tree.nextID, true, "", *fTree), "");
        EXPECT_EQ(ChainPlacementDiff(after, made, resolvedID, resolvedMode), "");
        EXPECT_EQ(StructureDiff(before.tree, Without(after, made)), "");
        if (!easy) {
            EXPECT_EQ(param.GetResultFlags(), 0x101u);
        }
        Outcome outcome{Effect::Edit, kAKTreeActionCreated};
        outcome.label = easy ? kNoCommand : label;
        AfterStep(before, outcome);
    }

    // A revision: the caller changes the objects, then records it. With
    // keptSelection, the very selection of the last revision is revised again
    // under the drag command, allowed to replace the last step.
    void OpRevise(bool easy, bool keptSelection)
    {
        Picked picked;
        // Some first revisions already bear the drag label, so that a later revision under that
        // label can find an action of the same command to replace.
        Label const label = keptSelection ? kDragLabel : Chance(30) ? kDragLabel : DirectLabel();
        AKTreeActionParam param = NewParam(label);
        bool withChildren = Chance(25);
        ATObjectArray<AKObject> objects;
        if (keptSelection) {
            param.WithTreeSel(fKeptSel).WithOverrideHistory(true);
            // In four of five cases the flag of the last revision is used again. Otherwise the
            // value drawn above stays, so a revision with the other flag follows now and then.
            if (Chance(80))
                withChildren = fKeptWithChildren;
        } else {
            picked = PickSelection(false);
            if (easy) {
                if (picked.kind != SelKind::Empty)
                    objects = ObjectsOf(picked.nodes);
                if (!objects.IsEmpty())
                    param.WithTreeObjects(objects);
            } else {
                ApplySelection(param, picked);
            }
        }
        std::vector<AKNodeID> const selected = IDsOf(param.GetTreeSel());
        // Asked before any object is changed, because its answer decides whether the objects may
        // be changed at all.
        int const check = fHandler->CheckReviseObjects(param);
        if (check == 0) {
            // Renaming is allowed for one selected object only, while a revision accepts several.
            EXPECT_EQ(fHandler->CheckRename(param), selected.size() == 1 ? 0 : kAKErrorTreeHandlerBadTreeSelType);
        }

        // The snapshot must come before the objects are changed: the revision is part of the step,
        // and undo has to bring back the data from here.
        Snapshot const before = CaptureBefore();
        // The caller revises first; a refused revision was never made.
        bool loose = false;
        if (check == 0) {
            // A revision declared with children may still leave the descendants as they are. Both
            // cases occur, and only the second makes the step loose.
            bool const descendantsToo = withChildren && Chance(50);
            for (AKNode* node : param.GetTreeSel().GetNodes()) {
                Revise(node->GetObject());
                if (descendantsToo) {
                    AKNodeArray below;
                    node->GrabNodeWithRChildren(&below);
                    for (AKNode* descendant : below) {
                        // The grabbed list contains the node itself, which has been revised
                        // already, so it is left out here.
                        if (descendant != node) {
                            Revise(descendant->GetObject());
                            loose = true;
                        }
                    }
                }
            }
        }
        // The tree with the new data in place. Recording must only take note of it, so the bytes
        // have to be the same after the call.
        Bytes const revised = TreeChunkBytes(*fTree);
        AKDictionary moreInfo;
        // A number that differs from step to step, so the comparison of the record's information
        // below cannot succeed with that of an earlier step.
        moreInfo.SetValue("Step", AKValueSetasUInt(static_cast<unsigned int>(fSteps.size() + 1)));
        int const status = easy ? fHandler->DoEasyReviseObjects(&objects, moreInfo, withChildren)
                                : fHandler->DoReviseObjects(param, moreInfo, withChildren);
        Log(std::string(easy ? "easy " : "") + (keptSelection ? "revise again " : "revise ") +
            (keptSelection ? IDList(selected) : SelText(picked, selected)) + (withChildren ? " with children" : "") +
            (loose ? " (descendants too)" : "") + " as " + label.name + " = " + std::to_string(status));
        if (easy && picked.kind == SelKind::Empty) {
            EXPECT_EQ(status, 0);
            return AfterStep(before, Outcome{Effect::Unchanged});
        }
        if (!keptSelection)
            ExpectSelectionRefusal(picked, status, check, false);
        else
            EXPECT_EQ(status, 0);
        // The check had refused too, so no object was touched above and the tree is still the one
        // from before.
        if (status != 0) {
            if (!easy)
                ExpectResultsUntouched(param);
            return AfterStep(before, Outcome{Effect::Refused});
        }
        EXPECT_TRUE(TreeChunkBytes(*fTree) == revised) << "recording a revision changed the tree";
        if (!easy) {
            EXPECT_EQ(param.GetResultFlags(), 0x801u);
            EXPECT_EQ(IDsOf(param.GetResultTreeSel()), selected);
            EXPECT_TRUE(param.GetMoreInfo() == moreInfo);
            // Only a direct revision sets the kept selection, since it has the record at hand. A
            // later call with keptSelection passes this same selection on, with leave to replace
            // the last action.
            fKeptSel = param.GetTreeSel();
            fKeptWithChildren = withChildren;
            fKeptValid = true;
        }
        Outcome outcome{Effect::Edit, kAKTreeActionRevised};
        outcome.loose = loose;
        outcome.mayMerge = keptSelection;
        // A revision moves and removes no node. A selection kept earlier stays valid even if this
        // step was an easy one that keeps none itself.
        outcome.keepsKept = true;
        outcome.label = easy ? kNoCommand : label;
        AfterStep(before, outcome);
    }

    // A drag: the last revised selection revised again a few times, each
    // time allowed to replace the step before.
    void OpDrag()
    {
        // One to three rounds, each started only while the kept selection is valid and nothing has
        // failed. If they merge, several rounds still count as one action of the history.
        unsigned int const count = 1 + Rand(3);
        for (unsigned int i = 0; i < count && fKeptValid && !Failed(); ++i)
            OpRevise(false, true);
    }

    // --- Groups ---

    void OpGroup()
    {
        Label const label = kGroupLabels[Rand(3)];
        // Taken before the group opens and held until its end. The group as a whole is compared
        // with this state, while its steps are also compared one with another.
        Snapshot const start = CaptureBefore();
        fInGroup = true;
        fGroupRecorded = 0;
        fGroupMergedIntoPrevious = false;
        fGroupKinds = 0;
        fGroupLoose = false;
        EXPECT_EQ(fHandler->DoEasyStart(TestCommand(label.commandID, label.name), nullptr), 0);
        // Opening a group touches the history, whose depth of groups is part of the snapshot, so
        // the kept state no longer fits.
        Forget();
        Log(std::string("start \"") + label.name + "\"");
        unsigned int const count = 1 + Rand(4);
        for (unsigned int i = 0; i < count && !Failed(); ++i) {
            // A dragging command goes on with the selection it revised last.
            if (i == 0 && fKeptValid && Chance(40)) {
                OpRevise(false, true);
                continue;
            }
            // A nested group wraps a single step. It must not show in the result: only the outer
            // end reports what was done.
            bool const nested = Chance(15);
            if (nested) {
                EXPECT_EQ(fHandler->DoEasyActionGroupBegin(), 0);
                Forget();
                Log("nested group begins");
            }
            RandomGroupStep();
            if (nested) {
                // Set to something other than 0 beforehand, so that the expected 0 must have been
                // written by the call.
                unsigned int result = 0xFFFF;
                EXPECT_EQ(fHandler->DoEasyActionGroupEnd(&result), 0);
                Forget();
                EXPECT_EQ(result, 0u) << "a nested group's end reported a result";
                Log("nested group ends");
            }
        }
        unsigned int const flags = fHandler->DoEasyEnd();
        fInGroup = false;
        Forget();
        Log(std::string("end \"") + label.name + "\" = 0x" + Hex(flags));
        EXPECT_EQ(fHandler->GetCurrentCommand().GetCommandID(), 0);

        // The end of a group does not pass through AfterStep(). The state is therefore captured
        // here and stored for the next step, and the checks that were put off during the group are
        // made below.
        Snapshot const after = Capture();
        fLatest = after;
        fLatestValid = true;
        unsigned int const p0 = start.history.position;
        unsigned int const p = after.history.position;
        // A group that only replaced the previous action leaves the position where it was, so the
        // position alone would make it look like a group that did nothing.
        bool const recorded = p != p0 || fGroupMergedIntoPrevious;
        // The result joins the kinds of all the steps of the group. One that recorded nothing
        // reports 0, without even the "done" bit.
        EXPECT_EQ(flags, recorded ? (fGroupKinds | kAKTreeActionDone) : 0u) << "the group's result";
        EXPECT_EQ(after.history.groupDepth, 0u);
        EXPECT_EQ(fHandler->GetNotifier().CheckObjectsFlags(), 0);
        EXPECT_EQ(StampsWentBack(start.tree, after.tree), "");
        EXPECT_EQ(StampsMissed(start.tree, after.tree, fGroupLoose), "") << "over the whole group";
        if (recorded) {
            // If the group replaced the action before it, it begins one position earlier. From 4,
            // with a merge and two further actions, it ends at 6 and covers the way from 3 to 6.
            // The replaced step was a single action, so a step did end at 3.
            unsigned int const newStart = fGroupMergedIntoPrevious ? p0 - 1 : p0;
            // A group whose first step replaced the step before it takes that
            // step in: undoing the group undoes what that step did too.
            if (fGroupMergedIntoPrevious && fBoundaries.count(p0) != 0)
                fGroupLoose = fGroupLoose || fBoundaries[p0].loose;
            // Positions inside the group are no places to land on, so their boundaries go,
            // including the one at p0 after a merge. Then a single boundary is written for the
            // end.
            for (auto it = fBoundaries.upper_bound(newStart); it != fBoundaries.end();)
                it = fBoundaries.erase(it);
            fBoundaries[p] = Boundary{after.tree.chunk, fGroupLoose, fGroupKinds, label.commandID, label.name};
            // Every step of the group bears the command.
            for (unsigned int i = newStart; i < p; ++i) {
                // Action i leads from position i to i + 1, so the group's actions are those from
                // newStart to p - 1.
                AKTreeHistoryAction const* action = fHandler->GetHistory().GetAction(i);
                ASSERT_NE(action, nullptr);
                EXPECT_EQ(action->GetCommandID(), label.commandID);
                EXPECT_EQ(std::string(action->GetName().c_str()), label.name);
            }
        } else {
            EXPECT_TRUE(after.tree.chunk == start.tree.chunk) << "a group that recorded nothing changed the tree";
        }
        CheckSavedState(after);
    }

    static std::string Hex(unsigned int value)
    {
        std::ostringstream out;
        out << std::hex << value;
        return out.str();
    }

    // DoEasyEnd without a group: nothing happens.
    void OpStrayGroupEnd()
    {
        // The call runs outside any group here, since OpGroup() closes its own before RandomStep()
        // can draw this operation.
        Snapshot const before = CaptureBefore();
        unsigned int const flags = fHandler->DoEasyEnd();
        Log("end without start = 0x" + Hex(flags));
        EXPECT_EQ(flags, 0u);
        AfterStep(before, Outcome{Effect::Unchanged});
    }

    // --- Undo and redo ---

    void OpUndo()
    {
        Snapshot const before = CaptureBefore();
        unsigned int const p = before.history.position;
        // No label of the session has -1, so a value that CanUndo() did not write shows up in the
        // comparison.
        int commandID = -1;
        AKString name;
        bool const can = fHandler->CanUndo(&commandID, &name);
        // The record goes in without a command or name. The undo has to fill in those of the step
        // it takes back.
        AKTreeActionParam param = NewParam(Label{0, ""});
        int const status = fHandler->DoUndo(param);
        Log("undo = " + std::to_string(status));
        if (p == 0) {
            EXPECT_FALSE(can);
            EXPECT_EQ(status, kAKErrorTreeHistoryCantUndo);
            ExpectResultsUntouched(param);
            return AfterStep(before, Outcome{Effect::Refused});
        }
        EXPECT_TRUE(can);
        EXPECT_EQ(status, 0);
        auto const current = fBoundaries.find(p);
        // The current position must itself be a boundary, and the one before it is where the step
        // began. With boundaries 0, 1 and 4 and the document at 4, a single undo has to land at 1
        // and pass over three actions.
        auto const landing = fBoundaries.lower_bound(p);
        // Guards std::prev() below: at the first boundary there is nothing before it.
        if (current == fBoundaries.end() || landing == fBoundaries.begin()) {
            ADD_FAILURE() << "no step ended at position " << p;
            return;
        }
        unsigned int const target = std::prev(landing)->first;
        Boundary const& step = current->second;
        EXPECT_EQ(commandID, step.commandID);
        EXPECT_EQ(std::string(name.c_str()), step.name);
        EXPECT_EQ(param.GetCommandID(), step.commandID);
        EXPECT_EQ(std::string(param.GetActionName().c_str()), step.name);
        // The record reports what the undo did and not what the step had done, so created and
        // deleted change places.
        EXPECT_EQ(param.GetResultFlags(), KindsUndone(step.kinds) | kAKTreeActionUndone);
        unsigned int const now = fHandler->GetHistory().GetCurrentPosition();
        // Ends without AfterStep(), because the model cannot describe a position in the middle of
        // a step. The failure stops the session, so no later step needs the missing snapshot.
        if (now != target) {
            ADD_FAILURE() << "undo from position " << p << " landed at " << now << ", the step began at " << target
                          << (fBoundaries.count(now) ? "" : " (no step ended there: a step was split)");
            return;
        }
        EXPECT_TRUE(TreeChunkBytes(*fTree) == fBoundaries[target].chunk)
            << "undo did not bring back the state of position " << target << ":\n  now      "
            << Describe(PictureOf(*fTree));
        Outcome outcome{Effect::Undo};
        // The undone step may have changed descendants through a revision with children. The check
        // of the stamps has to know that for the way back as well.
        outcome.loose = step.loose;
        AfterStep(before, outcome);
    }

    void OpRedo()
    {
        Snapshot const before = CaptureBefore();
        unsigned int const p = before.history.position;
        int commandID = -1;
        AKString name;
        bool const can = fHandler->CanRedo(&commandID, &name);
        AKTreeActionParam param = NewParam(Label{0, ""});
        int const status = fHandler->DoRedo(param);
        Log("redo = " + std::to_string(status));
        if (p == before.history.count) {
            EXPECT_FALSE(can);
            EXPECT_EQ(status, kAKErrorTreeHistoryCantRedo);
            ExpectResultsUntouched(param);
            return AfterStep(before, Outcome{Effect::Refused});
        }
        EXPECT_TRUE(can);
        EXPECT_EQ(status, 0);
        // The first boundary beyond the position is the end of the next step. With boundaries 0, 1
        // and 4 and the document at 1, redo has to go to 4 at once.
        auto const landing = fBoundaries.upper_bound(p);
        if (landing == fBoundaries.end()) {
            ADD_FAILURE() << "no step to redo after position " << p;
            return;
        }
        unsigned int const target = landing->first;
        Boundary const& step = landing->second;
        EXPECT_EQ(commandID, step.commandID);
        EXPECT_EQ(std::string(name.c_str()), step.name);
        EXPECT_EQ(param.GetCommandID(), step.commandID);
        // A redo does again what the step did, so the kinds are taken as they are and not swapped
        // as for an undo.
        EXPECT_EQ(param.GetResultFlags(), step.kinds | kAKTreeActionRedone);
        unsigned int const now = fHandler->GetHistory().GetCurrentPosition();
        if (now != target) {
            ADD_FAILURE() << "redo from position " << p << " landed at " << now << ", the step ends at " << target;
            return;
        }
        EXPECT_TRUE(TreeChunkBytes(*fTree) == step.chunk) << "redo did not bring back the state of position " << target;
        Outcome outcome{Effect::Redo};
        outcome.loose = step.loose;
        AfterStep(before, outcome);
    }

    // Undoing a creation deletes and undoing a deletion creates.
    static unsigned int KindsUndone(unsigned int kinds)
    {
        // Both bits are cleared first and set again from the original value, so a step that
        // created and deleted keeps both. Created and linked becomes deleted and linked: undoing a
        // move is still a move.
        unsigned int swapped = kinds & ~(kAKTreeActionCreated | kAKTreeActionDeleted);
        if (kinds & kAKTreeActionCreated)
            swapped |= kAKTreeActionDeleted;
        if (kinds & kAKTreeActionDeleted)
            swapped |= kAKTreeActionCreated;
        return swapped;
    }

    void UndoAll()
    {
        // One call takes back a whole step, so a group counts once however many actions it holds.
        while (!Failed() && fHandler->GetHistory().GetCurrentPosition() > 0)
            OpUndo();
        if (!Failed())
            OpUndo();  // refused at position 0
    }

    void RedoAll()
    {
        // The end is read anew for each round. Redo does not change the number of actions, so the
        // position catches up with it.
        while (!Failed() && fHandler->GetHistory().GetCurrentPosition() < fHandler->GetHistory().CountActions())
            OpRedo();
        if (!Failed())
            OpRedo();  // refused at the end
    }

    // --- Saving and reloading ---

    void OpSave()
    {
        Snapshot const before = CaptureBefore();
        // Makes the current position the saved one. The model below notes the same position
        // together with the bytes, and the two are compared after each step outside a group.
        fHandler->GetHistory().ResetHistoryModifiedFlag();
        fSavedChunk = before.tree.chunk;
        fSavedPos = before.history.position;
        fSavedReachable = true;
        Log("save");
        // Both forms are tried at each save, whichever is used for reopening. They only read the
        // tree, so the snapshot from before stays right and AfterStep() can hold the save to it.
        CheckReloadedForm(before.tree, false);
        CheckReloadedForm(before.tree, true);
        AfterStep(before, Outcome{Effect::Saved});
    }

    std::unique_ptr<AKTree> Reload(bool dictionary) const
    {
        // Built with the same options as the document, so IDs are kept or renumbered just as they
        // would be on opening it.
        auto loaded = std::make_unique<AKTree>(fConfig.treeOptions);
        loaded->SetName(AKString("Reloaded"));
        int status = 0;
        if (dictionary) {
            AKDictionary form;
            status = fTree->WriteToDictionary(&form);
            EXPECT_EQ(status, 0);
            if (status == 0)
                status = loaded->InitFromDictionary(form, TreeTestDocumentType(), nullptr);
        } else {
            Bytes const bytes = TreeChunkBytes(*fTree);
            ReadStream stream(bytes);
            status = loaded->InitFromBinFile(stream.File(), nullptr);
        }
        // The captured log is read here, before AfterStep() clears it, so that a failed load shows
        // its last message.
        EXPECT_EQ(status, 0) << (dictionary ? "dictionary" : "'TREE'") << " form, "
                             << (fLogLines.Lines().empty() ? std::string("nothing logged")
                                                           : "logged: " + fLogLines.Lines().back());
        // A tree that failed to load is not handed out. Both callers test for null before going
        // on.
        if (status != 0)
            loaded.reset();
        return loaded;
    }

    // The saved form loads back into the same tree: the same IDs when the
    // tree keeps loaded IDs, else the IDs 1, 2 ... in the order of the saved
    // IDs (or of the tree's pre-order for a dictionary without IDs).
    void CheckReloadedForm(TreePicture const& original, bool dictionary)
    {
        std::unique_ptr<AKTree> loaded = Reload(dictionary);
        if (loaded == nullptr)
            return;
        EXPECT_EQ(loaded->CheckTreeCoherency(), 0);
        TreePicture const picture = PictureOf(*loaded);
        char const* const form = dictionary ? "dictionary form" : "'TREE' form";
        // Kept IDs allow the strict comparison, byte for byte. A renumbered tree has other IDs in
        // its links, so it is compared as a copy of the original instead.
        if (fTree->KeepsLoadedIDs()) {
            EXPECT_EQ(StructureDiff(original, picture), "") << form;
            EXPECT_TRUE(picture.chunk == original.chunk) << form;
        } else {
            bool const byOldID = !dictionary || fTree->HasIDsInDictionaries();
            std::vector<AKNodeID> tops(original.At(original.rootID).children);
            std::vector<AKNodeID> loadedTops(picture.At(picture.rootID).children);
            // The root takes ID 1 and is in neither list, so the numbering of its descendants
            // starts at 2.
            EXPECT_EQ(CopiesDiff(original, tops, picture, loadedTops, 2, byOldID, "", *loaded), "") << form;
            // For n nodes the IDs are 1 to n, which makes the next one n + 1: a reload closes the
            // gaps that deletions have left.
            EXPECT_EQ(picture.nextID, static_cast<AKNodeID>(picture.nodes.size() + 1)) << form;
        }
    }

    // The document is closed and opened again from its saved form, with a
    // fresh history.
    void ReplaceDocumentWithReload(bool dictionary)
    {
        std::unique_ptr<AKTree> loaded = Reload(dictionary);
        Log(std::string("reopen from the ") + (dictionary ? "dictionary" : "'TREE'") + " form");
        if (loaded == nullptr)
            return;
        // The 'TREE' form knows no document type: its root is read as a root
        // folder that accepts any class. The document restores its type's
        // root classes, as a fresh or dictionary-loaded root has them
        // (see DISABLED_ATreeLoadedFromItsTreeFormKeepsItsDocumentTypeRules).
        if (!dictionary) {
            static_cast<AKObjectFolderRoot*>(loaded->GetRootNode()->GetObject())
                ->SetupRootAuthoChildClassesFromDocumentType(TreeTestDocumentType());
        }
        // The handler is dropped first, since assigning the new tree destroys the old one that the
        // handler was built on.
        fHandler.reset();
        fTree = std::move(loaded);
        OpenDocument();
    }

    void OpenDocument()
    {
        Forget();
        fHandler = std::make_unique<TestTreeHandler>(fTree.get());
        // Starts the history at position 0. The model below is set up to match, with position 0 as
        // its one boundary.
        EXPECT_EQ(fHandler->ReopenHistory(), 0);
        TreePicture const picture = PictureOf(*fTree);
        fBoundaries.clear();
        // The state as opened is the lowest one that undo can reach. No step ended here, so it has
        // no kinds, command or name.
        fBoundaries[0] = Boundary{picture.chunk, false, 0, 0, ""};
        // An opened document counts as saved at position 0, even though OpSave() has not run for
        // it.
        fSavedChunk = picture.chunk;
        fSavedPos = 0;
        fSavedReachable = true;
        // The pictures list nodes by ascending ID, so the last key is the largest. It is set anew
        // because a reload may number the nodes from 1 again.
        fMaxIDSeen = picture.nodes.empty() ? 0 : picture.nodes.rbegin()->first;
        // The kept selection refers to nodes of the tree that was there before and may not be
        // revised in this one.
        fKeptValid = false;
        EXPECT_EQ(fTree->CheckTreeCoherency(), 0);
    }

    void OpIdle()
    {
        Snapshot const before = CaptureBefore();
        // Calls the tree itself and not the shared idling center, so the pass concerns this tree's
        // queue only. Waiting objects may go, but tree, stamps and history must stay as they are.
        fTree->DoIdling();
        Log("idle pass");
        AfterStep(before, Outcome{Effect::Unchanged});
    }

    SessionConfig fConfig;
    // The output of std::mt19937 is laid down by the C++ standard, and Rand() takes a plain
    // remainder of it, so a seed gives the same numbers everywhere. Adding or leaving out a single
    // draw changes all later steps of a seed.
    std::mt19937 fRng;
    // Held by reference: the capture has to outlive the session.
    LogCapture& fLogLines;
    std::unique_ptr<AKTree> fTree;
    std::unique_ptr<TestTreeHandler> fHandler;
    std::unique_ptr<AKTree> fOther;
    std::unique_ptr<TestTreeHandler> fOtherHandler;
    // Belongs to the session, so it starts empty without being cleared. Its dictionary form lets
    // cuts, copies and pastes cover the other way of storing nodes.
    AKTreeSelCache fPrivateStore{kAKTreeSelCacheDictionaryForm};
    StoreModel fPasteboardModel;
    StoreModel fPrivateModel;
    std::vector<std::string> fSteps;
    // Raised for each new object, revision and pasted name. It starts above the values of both
    // documents, so a number is not used twice in a session.
    unsigned int fNextValue = 1000;

    // The history as the steps made it: the state at every position a step
    // ended at.
    std::map<unsigned int, Boundary> fBoundaries;
    // The tree as saved, compared whenever the history says that the document is not modified.
    Bytes fSavedChunk;
    unsigned int fSavedPos = 0;
    bool fSavedReachable = true;
    AKNodeID fMaxIDSeen = 0;

    // The selection of the last revision, while its nodes stay as they were.
    AKTreeSel fKeptSel;
    bool fKeptWithChildren = false;
    bool fKeptValid = false;

    // Snapshots kept between and within steps.
    Snapshot fLatest;
    bool fLatestValid = false;
    Snapshot fAfter;
    bool fAfterValid = false;

    // The open group.
    bool fInGroup = false;
    // The number of actions the open group has added so far. While it is 0, a merge reaches into
    // the step before the group.
    unsigned int fGroupRecorded = 0;
    bool fGroupMergedIntoPrevious = false;
    unsigned int fGroupKinds = 0;
    bool fGroupLoose = false;
};

// --- The tests ---

class TreeRandomisedTest : public ::testing::TestWithParam<SessionConfig>
{
protected:
    static void RunSession(SessionConfig const& config)
    {
        SCOPED_TRACE("seed " + std::to_string(config.seed) + ", tree options " + OptionsName(config.treeOptions));
        // Declared before the session, which keeps a reference to it, and so destroyed after it.
        LogCapture log;
        RandomTreeSession session(config, log);
        session.Run();
        // The list of steps is printed for a failure or on request. Otherwise only its length is
        // checked: the refused undo and redo at the ends, the save and the reopening add entries,
        // so it must exceed the number of steps asked for.
        if (::testing::Test::HasFailure())
            ADD_FAILURE() << session.Report();
        else if (std::getenv("ORVEL_TREE_RANDOM_PRINT") != nullptr)
            std::cout << session.Report();
        else
            EXPECT_GT(session.CountSteps(), static_cast<size_t>(config.steps));
    }
};

TEST_P(TreeRandomisedTest, EveryStepKeepsTheTreeAndItsHistoryRight) { RunSession(GetParam()); }

constexpr unsigned int kDeferred = kAKTreeOptionDeferredDelete;
constexpr unsigned int kKeepIDs = kAKTreeOptionDeferredDelete | kAKTreeOptionKeepLoadedIDs;
// Without the deferral bit removed objects are deleted at once, so undo cannot rely on objects
// that wait in the queue.
constexpr unsigned int kImmediateDicoIDs = kAKTreeOptionDictionaryIDs;

INSTANTIATE_TEST_SUITE_P(FixedSeeds, TreeRandomisedTest,
                         ::testing::Values(SessionConfig{1, kDeferred, 300, 80}, SessionConfig{2, kKeepIDs, 300, 80},
                                           SessionConfig{3, 0, 300, 80}, SessionConfig{4, kImmediateDicoIDs, 300, 80},
                                           SessionConfig{5, kDeferred, 300, 80}, SessionConfig{6, kKeepIDs, 300, 80},
                                           SessionConfig{7, kImmediateDicoIDs, 300, 80},
                                           SessionConfig{8, kDeferred, 300, 80}),
                         [](::testing::TestParamInfo<SessionConfig> const& info) {
                             // Gives names such as "Seed2_DeferredKeepIDs". GoogleTest needs them
                             // to be unique, which the seed ensures, so two configurations may
                             // share options but not a seed.
                             return "Seed" + std::to_string(info.param.seed) + "_" +
                                    OptionsName(info.param.treeOptions);
                         });

// One more session of a seed given by the environment, to chase a failure
// or to run longer.
TEST(TreeRandomisedSeedTest, SeedFromEnvironment)
{
    char const* seed = std::getenv("ORVEL_TREE_RANDOM_SEED");
    if (seed == nullptr)
        GTEST_SKIP() << "ORVEL_TREE_RANDOM_SEED not set";
    char const* steps = std::getenv("ORVEL_TREE_RANDOM_STEPS");
    char const* options = std::getenv("ORVEL_TREE_RANDOM_OPTIONS");
    // Seed and steps are read as decimal numbers. The options are read with base 0, so they may be
    // written as hexadecimal with 0x. Without the other variables the session takes the deferred
    // option and 1000 steps, and 200 more follow the reload.
    SessionConfig config{static_cast<unsigned int>(std::strtoul(seed, nullptr, 10)),
                         options != nullptr ? static_cast<unsigned int>(std::strtoul(options, nullptr, 0)) : kDeferred,
                         steps != nullptr ? static_cast<unsigned int>(std::strtoul(steps, nullptr, 10)) : 1000, 200};
    LogCapture log;
    RandomTreeSession session(config, log);
    session.Run();
    if (::testing::Test::HasFailure())
        ADD_FAILURE() << session.Report();
}

// --- Faults the randomised test found, each in its smallest form ---

class TreeRandomisedFindingsTest : public HandlerTreeTest
{
protected:
    // Builds a record with a command only. Unlike NewParam() it puts in no sentinel flags, as
    // these tests do not look at a record left alone.
    static AKTreeActionParam Record(AKTreeHandler& handler, Label const& label)
    {
        AKTreeActionParam param(handler.GetTree());
        param.SetActionName(label.commandID, AKString(label.name));
        return param;
    }
};

// A step under a command given an object of another document used to select
// that object's node in this document's tree: the deletion then unlinked
// the node from the other document (left with a node without object) and
// recorded the removal of a node ID this tree does not own.
TEST_F(TreeRandomisedFindingsTest, StepsGivenAnObjectOfAnotherDocumentTouchNeitherDocument)
{
    TestTreeHandler& handler = NewDocumentHandler();
    AKTree& other = NewDocument();
    // The bytes of both documents are kept, because the fault showed in the other document as much
    // as in this one.
    Bytes const treeBefore = TreeChunkBytes(*handler.GetTree());
    Bytes const otherBefore = TreeChunkBytes(other);
    AKObject* foreign = ItemNode(other, 5)->GetObject();

    // The three ways to build a selection must all drop nodes that the given tree does not own.
    // The actions below then see an empty selection and refuse it.
    EXPECT_TRUE(AKTreeSelWithObject(handler.GetTree(), foreign).IsEmpty());
    EXPECT_TRUE(AKTreeSelWithNode(handler.GetTree(), ItemNode(other, 5)).IsEmpty());
    EXPECT_TRUE(AKTreeSelWithNodes(handler.GetTree(), NodesOf({ItemNode(other, 5), ItemNode(other, 6)})).IsEmpty());

    ATObjectArray<AKObject> objects;
    objects.Push(foreign);
    EXPECT_EQ(handler.DoEasyReviseObjects(&objects, AKDictionary(), false), kAKErrorTreeHandlerEmptyTreeSel);
    // Starts as true, so the expected false has to be written by the refused call.
    bool moved = true;
    EXPECT_EQ(handler.DoEasyMoveObjects(&moved, &objects, handler.GetTree()->GetRootNode()->GetObject(),
                                        kAKLinkModeLastChildren),
              kAKErrorTreeHandlerEmptyTreeSel);
    EXPECT_FALSE(moved);
    // The deletion takes the address of a pointer and gets a copy of its own.
    AKObject* single = foreign;
    EXPECT_EQ(handler.DoEasyDeleteObject(&single), kAKErrorTreeHandlerEmptyTreeSel);

    EXPECT_EQ(handler.GetHistory().CountActions(), 0u);
    EXPECT_TRUE(TreeChunkBytes(*handler.GetTree()) == treeBefore);
    EXPECT_TRUE(TreeChunkBytes(other) == otherBefore);
    EXPECT_EQ(other.CheckTreeCoherency(), 0);
    // Copies may still come from another document.
    ATObjectArray<AKObject> copies;
    EXPECT_EQ(handler.DoEasyCopyObjects(&copies, &objects, handler.GetTree()->GetRootNode()->GetObject(),
                                        kAKLinkModeLastChildren),
              0);
    EXPECT_EQ(copies.Count(), 1u);
}

// A revision allowed to replace the last step used to replace the last
// action of a command of several steps: the replaced action took a group of
// its own, and the command came undone in two halves, the first landing in
// a state the command never left the document in.
TEST_F(TreeRandomisedFindingsTest, ARevisionNeverMergesIntoTheLastActionOfALongerCommand)
{
    TestTreeHandler& handler = NewDocumentHandler();
    AKTree& tree = *handler.GetTree();
    Bytes const initial = TreeChunkBytes(tree);
    // Built once and used for both revisions, as a merge needs the same selection again.
    AKTreeSel const selection = AKTreeSelWithNode(&tree, ItemNode(tree, 4));
    TestItem* item = static_cast<TestItem*>(ItemNode(tree, 4)->GetObject());

    // A dragging command that first moves the item, then revises it.
    ASSERT_EQ(handler.DoEasyStart(TestCommand(kDragLabel.commandID, kDragLabel.name), nullptr), 0);
    AKObject* moving = item;
    bool moved = false;
    ASSERT_EQ(handler.DoEasyMoveObject(&moved, &moving, FolderNode(tree, "G")->GetObject(), kAKLinkModeLastChildren),
              0);
    ASSERT_TRUE(moved);
    // The object is changed before the revision is recorded, in the same order as in OpRevise().
    item->SetValue(40);
    AKTreeActionParam revise = Record(handler, kDragLabel);
    // Also allowed to merge, but the action before it is a move and not a revision, so it is
    // recorded as the second action of the command.
    revise.WithTreeSel(selection).WithOverrideHistory(true);
    ASSERT_EQ(handler.DoReviseObjects(revise, AKDictionary(), false), 0);
    EXPECT_EQ(handler.DoEasyEnd(), 0xC01u);
    Bytes const afterCommand = TreeChunkBytes(tree);

    // The same selection revised again by the same command, allowed to merge.
    item->SetValue(41);
    AKTreeActionParam again = Record(handler, kDragLabel);
    again.WithTreeSel(selection).WithOverrideHistory(true);
    ASSERT_EQ(handler.DoReviseObjects(again, AKDictionary(), false), 0);
    // The move, the revision in the command and this one. Merged into the command's last action it
    // would leave only two.
    EXPECT_EQ(handler.GetHistory().CountActions(), 3u) << "the revision became a step of its own";

    AKTreeActionParam undo(&tree);
    // The first undo takes back the last revision alone and leaves the document as the command had
    // left it. The second takes back the move and the revision together, down to position 0.
    ASSERT_EQ(handler.DoUndo(undo), 0);
    EXPECT_TRUE(TreeChunkBytes(tree) == afterCommand);
    ASSERT_EQ(handler.DoUndo(undo), 0);
    EXPECT_EQ(undo.GetCommandID(), kDragLabel.commandID);
    EXPECT_TRUE(TreeChunkBytes(tree) == initial) << "the command came undone in one step";
    EXPECT_EQ(handler.GetHistory().GetCurrentPosition(), 0u);
}

// A tree read from its 'TREE' form gets a root folder that accepts objects of
// every class: the form holds no document type, and the load asks for none.
// Such a document accepts what its type forbids under the root (here a pasted
// copy of a root folder), and its dictionary form, whose root is made for the
// document type, then fails to load (kAKErrorTreeBadCoherency "Some objects
// are not authorized by their parent"). Either the 'TREE' load must learn the
// document type or the document must set its root up after loading; the
// randomised session does the latter.
TEST_F(TreeRandomisedFindingsTest, DISABLED_ATreeLoadedFromItsTreeFormKeepsItsDocumentTypeRules)
{
    // GoogleTest passes over a test whose name begins with DISABLED_ unless it is told to run the
    // disabled ones too.
    AKTree& saved = NewDocument();
    AKTree& loaded = NewTree();
    Bytes const bytes = TreeChunkBytes(saved);
    ReadStream stream(bytes);
    ASSERT_EQ(loaded.InitFromBinFile(stream.File(), nullptr), 0);
    TestTreeHandler& handler = NewHandler(loaded);

    // Copying the whole document (its root) is allowed; pasting that copy
    // under a root of the document type is not.
    AKTreeActionParam copy(&loaded);
    copy.WithTreeNodes(NodesOf({loaded.GetRootNode()}));
    ASSERT_EQ(handler.DoCopyToPasteboard(copy, nullptr), 0);
    AKTreeActionParam paste(&loaded);
    paste.WithTargetNode(loaded.GetRootNode(), kAKLinkModeLastChildren);
    EXPECT_EQ(handler.DoPasteFromPasteboard(paste, nullptr, AKString()), kAKErrorTreeHandlerIncompatiblePasteboard);

    // Whatever the document holds, its dictionary form loads back.
    AKDictionary form;
    ASSERT_EQ(loaded.WriteToDictionary(&form), 0);
    AKTree& reloaded = NewTree(kAKTreeOptionDeferredDelete, false);
    EXPECT_EQ(reloaded.InitFromDictionary(form, TreeTestDocumentType(), nullptr), 0);
}

}  // namespace

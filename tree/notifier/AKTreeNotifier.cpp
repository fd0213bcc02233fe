/*
 * Raises the change stamps of a tree's objects in two steps: changes first leave mark flags on the
 * objects, and a later pass turns the marks into stamp increments. UpdateObjectsStampPrepare marks
 * the selected objects and their parent chains, then sets a pending flag on the root's object.
 * UpdateObjectsStamp walks the tree only when it finds that flag. In between, GrabPendingMarks can
 * save the marks, and UpdateObjectsStampCancel can drop them or return to a saved set. The marks
 * and the pending flag live in the objects' flags, not in the notifier.
 */
#include "tree/notifier/AKTreeNotifier.h"

#include "foundation/system/AKLog.h"
#include "tree/nodes/AKNode.h"
#include "tree/objects/AKObject.h"
#include "foundation/system/AKStatus.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/selection/AKTreeSel.h"

// Applying, cancelling and checking all work through kMarkBits. A mark missing from it would stay
// set after its increment and go unreported by CheckObjectsFlags.
static_assert(AKTreeNotifier::kMarkBits ==
                  (kAKObjectFlagMarkRevised | kAKObjectFlagMarkSubRevised | kAKObjectFlagMarkFarSubRevised |
                   kAKObjectFlagMarkSubLinks | kAKObjectFlagMarkFarSubLinks),
              "the five marks are the five stamp bits of the objects");

namespace {

// The node's object gets `own`; then its ancestors get `far`, up to the
// first whose object has it already (ancestors without object passed over).
bool MarkNodeAndAncestors(AKNode const* node, unsigned int own, unsigned int far)
{
    // A node without object ends the marking at once: its ancestors are not marked either.
    AKObject* object = node != nullptr ? node->GetObject() : nullptr;
    if (object == nullptr)
        return false;
    object->SetFlags(own);
    for (AKNode const* up = node->Parent(); up != nullptr; up = up->Parent()) {
        AKObject* upObject = up->GetObject();
        if (upObject == nullptr)
            continue;
        // An ancestor that has the far mark is taken to have passed it on upwards already. When a
        // second child of one parent changes, the walk therefore ends at the grandparent instead
        // of climbing to the root again.
        if (upObject->HasFlags(far))
            break;
        upObject->SetFlags(far);
    }
    return true;
}

// One increment for each of the object's marks, then no mark.
void ApplyMarks(AKObject* object)
{
    static constexpr struct {
        unsigned int mark;
        AKObjectStamp stamp;
    } kMarkStamps[] = {
        {kAKObjectFlagMarkRevised, kAKObjectStampRevised},
        {kAKObjectFlagMarkSubRevised, kAKObjectStampSubRevised},
        {kAKObjectFlagMarkFarSubRevised, kAKObjectStampFarSubRevised},
        {kAKObjectFlagMarkSubLinks, kAKObjectStampSubLinks},
        {kAKObjectFlagMarkFarSubLinks, kAKObjectStampFarSubLinks},
    };
    // Marks are flags, not counters: ten changes marked between two passes still raise a stamp
    // once.
    for (auto const& pair : kMarkStamps) {
        if (object->HasFlags(pair.mark))
            object->RaiseStamp(pair.stamp);
    }
    object->ClearFlags(AKTreeNotifier::kMarkBits);
}

}  // namespace

AKTreeNotifier::AKTreeNotifier(AKTree* tree) : AKIdlingClient("AKTreeNotifier", false), fTree(tree) {}

AKTreeNotifier::~AKTreeNotifier() { GiveMeIdling(false); }

AKObject* AKTreeNotifier::RootObject() const
{
    AKNode const* root = fTree != nullptr ? fTree->GetRootNode() : nullptr;
    return root != nullptr ? root->GetObject() : nullptr;
}

// Called here with the parent of a changed node. That parent gets both marks and the ancestors
// above only the far one. Having the far mark itself lets later walks from deeper nodes stop at
// it.
bool AKTreeNotifier::MarkRevisionRule(AKNode const* node)
{
    return MarkNodeAndAncestors(node, kAKObjectFlagMarkSubRevised | kAKObjectFlagMarkFarSubRevised,
                                kAKObjectFlagMarkFarSubRevised);
}

// The same pattern as MarkRevisionRule with the two link marks, so the two kinds of walk never
// stop each other.
bool AKTreeNotifier::MarkLinksRule(AKNode const* node)
{
    return MarkNodeAndAncestors(node, kAKObjectFlagMarkSubLinks | kAKObjectFlagMarkFarSubLinks,
                                kAKObjectFlagMarkFarSubLinks);
}

// --- Change stamps ---

int AKTreeNotifier::UpdateObjectsStampPrepare(AKTreeSel const& selection, unsigned int kinds, bool)
{
    if (selection.IsEmpty())
        return AKLogError(kAKErrorTreeHandlerEmptyTreeSel, "Can't mark the change stamps of an empty tree-sel");
    if (selection.GetTree() != fTree)
        return AKLogError(kAKErrorTreeHandlerBadTreeOwner,
                          "Can't mark the change stamps of a tree-sel that belongs to another tree");

    // The links rule goes to each node's parent as the tree links it now,
    // never to the selection's common parent: that one is the parent the
    // nodes had when the selection was made, and a step replayed since (a
    // redo that moves pasted tracks into a sequence made around them) may
    // have moved them. A parent left unmarked would keep listing children
    // it lost after the tree has freed them.
    bool const links = (kinds & kAKTreeActionLinkKinds) != 0;
    bool const revised = (kinds & kAKTreeActionRevised) != 0;
    bool marked = false;
    if (links || revised) {
        for (AKNode const* node : selection.GetNodes()) {
            AKObject* object = node->GetObject();
            if (object == nullptr)
                continue;
            // The root has no parent, so a links change on the root alone marks nothing and leaves
            // `marked` as it was.
            if (links && MarkLinksRule(node->Parent()))
                marked = true;
            if (revised) {
                // The result can be ignored: even without a parent to mark, the node's own object
                // gets its mark just below.
                MarkRevisionRule(node->Parent());
                object->SetFlags(kAKObjectFlagMarkRevised);
                marked = true;
            }
        }
    }
    if (marked) {
        AKObject* root = RootObject();
        if (root != nullptr)
            root->SetFlags(kAKObjectFlagStampsPending);
    }
    return 0;
}

void AKTreeNotifier::UpdateObjectsStamp(bool defer)
{
    // Deferring leaves the marks and the pending flag in place, so a later call with false raises
    // the stamps for everything gathered so far.
    if (defer)
        return;
    AKObject* root = RootObject();
    // A root object also proves that fTree is not null, so the walk below needs no test of its
    // own.
    if (root == nullptr || !root->HasFlags(kAKObjectFlagStampsPending))
        return;
    root->ClearFlags(kAKObjectFlagStampsPending);
    for (AKNode* node : fTree->GetNodes()) {
        AKObject* object = node->GetObject();
        if (object != nullptr && (object->GetFlags() & kMarkBits) != 0)
            ApplyMarks(object);
    }
}

void AKTreeNotifier::UpdateObjectsStampCancel()
{
    // Unlike UpdateObjectsStamp, this does not consult the pending flag: it clears the marks of
    // all objects in any case. Stamps already raised keep their values.
    if (fTree == nullptr)
        return;
    for (AKNode* node : fTree->GetNodes()) {
        AKObject* object = node->GetObject();
        if (object != nullptr)
            object->ClearFlags(kMarkBits);
    }
    AKObject* root = RootObject();
    if (root != nullptr)
        root->ClearFlags(kAKObjectFlagStampsPending);
}

void AKTreeNotifier::UpdateObjectsStampCancel(AKTreeNotifierMarks const& before)
{
    // Everything is cleared before the saved marks return, so marks made since the grab disappear.
    // If node 7 was saved with the sub-revised mark and has since gained the revised one, it ends
    // with sub-revised only.
    UpdateObjectsStampCancel();
    if (fTree == nullptr || before.IsEmpty())
        return;
    bool restored = false;
    for (AKTreeNotifierMarks::Entry const& entry : before.GetEntries()) {
        // Marks are saved by node ID, not by address, so an entry whose node has since left the
        // tree is simply skipped.
        AKNode const* node = fTree->GetNode(entry.fNodeID);
        AKObject* object = node != nullptr ? node->GetObject() : nullptr;
        if (object == nullptr)
            continue;
        // The mask keeps a saved entry from setting object flags other than the five marks.
        object->SetFlags(entry.fMarks & kMarkBits);
        restored = true;
    }
    AKObject* root = RootObject();
    // Without the pending flag, UpdateObjectsStamp would return early and the restored marks would
    // never become increments.
    if (restored && root != nullptr)
        root->SetFlags(kAKObjectFlagStampsPending);
}

void AKTreeNotifier::GrabPendingMarks(AKTreeNotifierMarks* marks) const
{
    if (marks == nullptr)
        return;
    // Cleared before the pending test, so the caller gets an empty set rather than the marks of an
    // earlier grab.
    marks->Clear();
    // Every mark comes with the root's pending bit: outside a group there is
    // nothing to walk.
    if (!HasPendingMarks())
        return;
    for (AKNode const* node : fTree->GetNodes()) {
        AKObject const* object = node->GetObject();
        unsigned int const pending = object != nullptr ? object->GetFlags() & kMarkBits : 0;
        if (pending != 0)
            marks->Push(node->GetID(), pending);
    }
}

bool AKTreeNotifier::HasPendingMarks() const
{
    AKObject const* root = RootObject();
    return root != nullptr && root->HasFlags(kAKObjectFlagStampsPending);
}

// Meant for moments when no change is in progress: marks that are legitimately waiting for
// UpdateObjectsStamp are reported as well, since the pending flag is not looked at. It stops at
// the first marked object.
int AKTreeNotifier::CheckObjectsFlags() const
{
    if (fTree == nullptr)
        return 0;
    for (AKNode const* node : fTree->GetNodes()) {
        AKObject const* object = node->GetObject();
        if (object != nullptr && (object->GetFlags() & kMarkBits) != 0)
            return AKLogError(kAKErrorTreeBadCoherency, "Tree \"%s\" bad coherency%s", fTree->GetName().c_str(),
                              " (Still temporary flags in object)");
    }
    return 0;
}

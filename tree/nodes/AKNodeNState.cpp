// The display states of one node: one client's bits, opening, selecting,
// visibility and channel numbers.

#include "tree/nodes/AKNodeNState.h"

#include "tree/nodes/AKNode.h"
#include "tree/nodes/AKSearchObjectsParam.h"
#include "tree/objects/AKObject.h"

#include <utility>
#include <vector>

namespace {

// A const node still gives a state that can be changed, which is why the walks below take const
// nodes and yet set bits.
AKNodeNState& StateOf(AKNode const* node) { return node->GetNState(); }

// A child whose object is a kind of the class; every child for no class.
bool MatchesFilter(AKNode const* node, AKClass const* filter)
{
    if (filter == nullptr)
        return true;
    AKObject const* object = node->GetObject();
    return object != nullptr && object->IsKindOf(filter);
}

// Clears bits of every descendant of the node (not the node itself), without
// recursion so that deep trees cannot exhaust the stack.
void ClearRChildrenBits(AKNode const* top, unsigned int masks, AKNSClientFG flag)
{
    // Each entry is the next node to visit on one level, so the stack grows with the depth of the
    // tree and not with the number of brothers. With children A and B, and C below A, it goes from
    // {A} to {B, C}: C is cleared before B, and null entries mark finished levels.
    std::vector<AKNode const*> pending{top->GetSub()};
    while (!pending.empty()) {
        AKNode const* node = pending.back();
        if (node == nullptr) {
            pending.pop_back();
            continue;
        }
        // The entry moves on to the next brother before the sub is pushed, since afterwards back()
        // would be the sub's entry.
        pending.back() = node->GetNext();
        StateOf(node).SetBits(masks, flag, false);
        pending.push_back(node->GetSub());
    }
}

// Sets or clears one mask's bit on the descendants down to `depth` levels,
// entering only the children that match the filter. Nothing is marked dirty.
void SetRChildrenBits(AKNode const* top, unsigned int mask, AKNSClientFG flag, bool set, unsigned int depth,
                      AKClass const* filter)
{
    // Each entry is a parent with the number of levels still to do below it. Depth 1 reaches the
    // children, depth 2 the grandchildren too. Depth 0 would still change the children, so callers
    // must return before this for 0.
    std::vector<std::pair<AKNode const*, unsigned int>> pending{{top, depth}};
    while (!pending.empty()) {
        auto [parent, levels] = pending.back();
        pending.pop_back();
        for (AKNode const* child = parent->GetSub(); child != nullptr; child = child->GetNext()) {
            // A child that does not match is skipped together with everything below it, even
            // descendants that would match.
            if (!MatchesFilter(child, filter))
                continue;
            StateOf(child).SetBits(mask, flag, set);
            if (levels > 1)
                pending.push_back({child, levels - 1});
        }
    }
}

// The walk up from the parent shared by the parents' operations: stops at
// the top, or, with a class, at the first ancestor without object or of
// another kind.
template <class Visit>
bool WalkParents(AKNode const* node, AKClass const* filter, Visit visit)
{
    // The node itself is not visited. False means that a visit refused; reaching the top or an
    // ancestor that fails the filter both count as success.
    for (AKNode const* parent = node->Parent(); parent != nullptr; parent = parent->Parent()) {
        if (filter != nullptr && !MatchesFilter(parent, filter))
            return true;
        if (!visit(StateOf(parent)))
            return false;
    }
    return true;
}

}  // namespace

// --- Whole masks ---

void AKNodeNState::SetBits(unsigned int masks, AKNSClientFG flag, bool set)
{
    // The two arrays are paired by position, so a new mask needs an entry at the same place in
    // both and a higher loop count. Unlike ChangeBit, this touches the dirty bit only when kDirty
    // is among the masks.
    AKNSClientFG* fields[] = {&fDirty, &fOpened, &fSelected, &fUservis, &fRealvis};
    unsigned int const bits[] = {kDirty, kOpened, kSelected, kUservis, kRealvis};
    for (unsigned int i = 0; i < 5; ++i) {
        if ((masks & bits[i]) == 0)
            continue;
        if (set)
            *fields[i] |= flag;
        else
            *fields[i] &= ~flag;
    }
}

// Gives the client its starting state: opened and uservis set, the rest clear. Going through
// SetBits leaves the client clean, where ChangeBit would mark it dirty.
void AKNodeNState::ResetClientBits(AKNSClientFG flag)
{
    SetBits(kDirty | kSelected | kRealvis, flag, false);
    SetBits(kOpened | kUservis, flag, true);
}

void AKNodeNState::ClearClientBits(AKNSClientFG flag)
{
    SetBits(kDirty | kOpened | kSelected | kUservis | kRealvis, flag, false);
}

// The dirty mask is left out, so the target client keeps its own dirty bit. With mask 0101, from
// 0001 and to 0010, the result is 0111; other clients' bits stay as they were.
void AKNodeNState::CopyClientBits(AKNSClientFG to, AKNSClientFG from)
{
    for (AKNSClientFG* mask : {&fOpened, &fSelected, &fUservis, &fRealvis})
        *mask = (*mask & ~to) | ((*mask & from) != 0 ? to : 0);
}

// The mask must be a field of this same state, because the dirty bit is set here: for a child,
// call it on the child's state. It returns true only for a real change. Flag 0 is refused first,
// as setting it would otherwise report a change that no bit shows.
bool AKNodeNState::ChangeBit(AKNSClientFG& mask, AKNSClientFG flag, bool set)
{
    bool isSet = (mask & flag) != 0;
    if (flag == 0 || isSet == set)
        return false;
    if (set)
        mask |= flag;
    else
        mask &= ~flag;
    fDirty |= flag;
    return true;
}

// Tests only the nodes above, not this node's own bit, so a node without parent passes. Callers
// that act on children test fOpened of this node as well.
bool AKNodeNState::AreAncestorsOpened(AKNSClientFG flag) const
{
    for (AKNode const* parent = fNode->Parent(); parent != nullptr; parent = parent->Parent()) {
        if ((StateOf(parent).fOpened & flag) == 0)
            return false;
    }
    return true;
}

// --- Opening ---

void AKNodeNState::SetOpened(AKNSClientID id, bool opened)
{
    AKNSClientFG flag = AKNSClientFlagOf(id);
    if (flag == 0)
        return;
    if (opened) {
        ChangeBit(fOpened, flag, true);
        return;
    }
    // The top node of a tree stays open.
    if (fNode->GetSup() == nullptr && fNode->GetPrev() == nullptr)
        return;
    ChangeBit(fOpened, flag, false);
    // Nodes below a closed one may not stay selected, in keeping with SetSelected, which refuses
    // them. This runs even if the node was closed already, and drops their pending dirty bits too.
    ClearRChildrenBits(fNode, kSelected | kDirty, flag);
}

// Answers the state after the call, not whether it changed: the top node, once open, answers true
// every time.
bool AKNodeNState::ToggleOpened(AKNSClientID id)
{
    if (!AKNSClientIsValid(id))
        return false;
    SetOpened(id, !IsOpened(id));
    return IsOpened(id);
}

// --- Selecting ---

void AKNodeNState::SetSelected(AKNSClientID id, bool selected, bool deselectRChildren)
{
    AKNSClientFG flag = AKNSClientFlagOf(id);
    if (flag == 0)
        return;
    if (!selected) {
        ChangeBit(fSelected, flag, false);
        return;
    }
    // Selecting under a closed ancestor is silently ignored, and ToggleSelected then answers
    // false. Deselecting above has no such condition.
    if (!AreAncestorsOpened(flag))
        return;
    ChangeBit(fSelected, flag, true);
    if (deselectRChildren)
        ClearRChildrenBits(fNode, kSelected | kDirty, flag);
}

bool AKNodeNState::ToggleSelected(AKNSClientID id, bool deselectRChildren)
{
    if (!AKNSClientIsValid(id))
        return false;
    SetSelected(id, !IsSelected(id), deselectRChildren);
    return IsSelected(id);
}

void AKNodeNState::SetChildrenSelected(AKNSClientID id, bool selected)
{
    AKNSClientFG flag = AKNSClientFlagOf(id);
    if (flag == 0)
        return;
    // Children can be selected only when this node and all its ancestors are open for the client;
    // deselecting is always allowed.
    if (selected && ((fOpened & flag) == 0 || !AreAncestorsOpened(flag)))
        return;
    for (AKNode const* child = fNode->GetSub(); child != nullptr; child = child->GetNext()) {
        AKNodeNState& state = StateOf(child);
        state.ChangeBit(state.fSelected, flag, selected);
    }
}

// This node keeps its own selection. The descendants' dirty bits are cleared along with their
// selection, so the change is not flagged on them.
void AKNodeNState::SetRChildrenSelectedNot(AKNSClientID id)
{
    AKNSClientFG flag = AKNSClientFlagOf(id);
    if (flag != 0)
        ClearRChildrenBits(fNode, kSelected | kDirty, flag);
}

void AKNodeNState::SetChildrenSelectionInvert(AKNSClientID id)
{
    AKNSClientFG flag = AKNSClientFlagOf(id);
    if (flag == 0 || (fOpened & flag) == 0 || !AreAncestorsOpened(flag))
        return;
    for (AKNode const* child = fNode->GetSub(); child != nullptr; child = child->GetNext()) {
        AKNodeNState& state = StateOf(child);
        // Inverting changes every child, so each is marked dirty without the comparison ChangeBit
        // makes.
        state.fDirty |= flag;
        state.fSelected ^= flag;
    }
}

bool AKNodeNState::SetChildrenSelectionSearch(AKNSClientID id, AKSearchObjectsParam const& search, bool force,
                                              bool* changed)
{
    // Set before the early returns, so the caller never reads a stale answer.
    if (changed != nullptr)
        *changed = false;
    AKNSClientFG flag = AKNSClientFlagOf(id);
    if (flag == 0 || !search.CanSearch())
        return false;
    // Force lifts only the condition that the children are in opened nodes; the client and the
    // search must still be valid.
    if (!force && ((fOpened & flag) == 0 || !AreAncestorsOpened(flag)))
        return false;

    // The answer tells whether a tested child matched, anyChange whether a selection bit moved.
    // Take A selected without matching and B matching but unselected: replace leaves B, add leaves
    // both, and restrict leaves none, answering false with a change.
    bool answer = false;
    bool anyChange = false;
    for (AKNode const* child = fNode->GetSub(); child != nullptr; child = child->GetNext()) {
        AKNodeNState& state = StateOf(child);
        bool selected = (state.fSelected & flag) != 0;
        switch (search.fMode) {
        case kAKSearchModeReplace: {
            bool match = search.ObjectMatch(child);
            answer |= match;
            anyChange |= state.ChangeBit(state.fSelected, flag, match);
            break;
        }
        case kAKSearchModeAdd:
            // Children already selected are not tested, so adding answers false when every match
            // was selected before.
            if (!selected && search.ObjectMatch(child)) {
                state.ChangeBit(state.fSelected, flag, true);
                answer = anyChange = true;
            }
            break;
        default:  // restrict: only the selected children are tested
            if (!selected)
                break;
            if (search.ObjectMatch(child))
                answer = true;
            else
                anyChange |= state.ChangeBit(state.fSelected, flag, false);
            break;
        }
    }
    if (changed != nullptr)
        *changed = anyChange;
    return answer;
}

// --- Visibility ---

void AKNodeNState::SetUservis(AKNSClientID id, bool uservis) { ChangeBit(fUservis, AKNSClientFlagOf(id), uservis); }

// An invalid client needs no test here if its flag is 0, since ChangeBit refuses that.
void AKNodeNState::SetRealvis(AKNSClientID id, bool realvis) { ChangeBit(fRealvis, AKNSClientFlagOf(id), realvis); }

bool AKNodeNState::ToggleUservis(AKNSClientID id)
{
    if (!AKNSClientIsValid(id))
        return false;
    SetUservis(id, !IsUservis(id));
    return IsUservis(id);
}

// --- Descendants and ancestors ---

void AKNodeNState::SetRChildrenOpened(AKNSClientID id, bool opened, unsigned int depth, AKClass const* filter)
{
    AKNSClientFG flag = AKNSClientFlagOf(id);
    if (flag == 0 || depth == 0)
        return;
    if (!opened) {
        // Clearing starts below each child, not at it: this node is not being closed, so its
        // children may stay selected while the nodes under them may not.
        for (AKNode const* child = fNode->GetSub(); child != nullptr; child = child->GetNext())
            ClearRChildrenBits(child, kSelected | kDirty, flag);
    }
    SetRChildrenBits(fNode, kOpened, flag, opened, depth, filter);
}

void AKNodeNState::SetRChildrenUservis(AKNSClientID id, bool uservis, unsigned int depth, AKClass const* filter)
{
    AKNSClientFG flag = AKNSClientFlagOf(id);
    if (flag == 0 || depth == 0)
        return;
    SetRChildrenBits(fNode, kUservis, flag, uservis, depth, filter);
}

// Without a filter this opens the whole path to the top, after which SetSelected accepts this
// node. The bits are written directly, so no ancestor becomes dirty.
void AKNodeNState::SetParentsOpened(AKNSClientID id, AKClass const* filter)
{
    AKNSClientFG flag = AKNSClientFlagOf(id);
    if (flag == 0)
        return;
    WalkParents(fNode, filter, [flag](AKNodeNState& state) {
        state.fOpened |= flag;
        return true;
    });
}

void AKNodeNState::SetParentsUservis(AKNSClientID id, AKClass const* filter)
{
    AKNSClientFG flag = AKNSClientFlagOf(id);
    if (flag == 0)
        return;
    WalkParents(fNode, filter, [flag](AKNodeNState& state) {
        state.fUservis |= flag;
        return true;
    });
}

bool AKNodeNState::IsParentsOpened(AKNSClientID id, AKClass const* filter) const
{
    AKNSClientFG flag = AKNSClientFlagOf(id);
    if (flag == 0)
        return false;
    // The walk ends at the first closed ancestor. With a filter, ancestors from the first mismatch
    // upward do not count, so a closed one there still gives true, as does having no parent.
    return WalkParents(fNode, filter, [flag](AKNodeNState& state) { return (state.fOpened & flag) != 0; });
}

bool AKNodeNState::IsParentsUservis(AKNSClientID id, AKClass const* filter) const
{
    AKNSClientFG flag = AKNSClientFlagOf(id);
    if (flag == 0)
        return false;
    return WalkParents(fNode, filter, [flag](AKNodeNState& state) { return (state.fUservis & flag) != 0; });
}

// --- Channel numbers ---

bool AKNodeNState::HasChanum() const
{
    // The channel bytes belong to the node's object, not to this state, so a node without object
    // has none.
    AKObject const* object = fNode != nullptr ? fNode->GetObject() : nullptr;
    return object != nullptr && object->akmGetNStateChanums() != nullptr;
}

unsigned char AKNodeNState::GetChanum(AKNSClientID id) const
{
    AKObject const* object = fNode != nullptr ? fNode->GetObject() : nullptr;
    unsigned char const* chanums = object != nullptr ? object->akmGetNStateChanums() : nullptr;
    // A 0 can also mean that there are no channel bytes or that the client is invalid; HasChanum
    // tells the first case apart.
    if (chanums == nullptr || !AKNSClientIsValid(id))
        return 0;
    // Slots are counted from 0 and client indices from 1: index 3 reads slot 2.
    return chanums[AKNSClientIndexOf(id) - 1];
}

bool AKNodeNState::SetChanum(AKNSClientID id, unsigned char chanum)
{
    AKObject const* object = fNode != nullptr ? fNode->GetObject() : nullptr;
    unsigned char* chanums = object != nullptr ? object->akmGetNStateChanums() : nullptr;
    if (chanums == nullptr || !AKNSClientIsValid(id))
        return false;
    unsigned char& slot = chanums[AKNSClientIndexOf(id) - 1];
    // Storing the same number again answers false, just like a failure, so true always means that
    // the byte changed. The dirty bit is not touched either way.
    if (slot == chanum)
        return false;
    slot = chanum;
    return true;
}

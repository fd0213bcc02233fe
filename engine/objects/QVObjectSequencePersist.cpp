// The persistent forms of a sequence, after the playable's: the ID of the
// followed player, then its presets block. A followed player that is no
// longer among the players is written as no ID, so a deleted player is
// forgotten on saving.

#include "foundation/values/AKDictionary.h"
#include "foundation/files/ATNumbersLow.h"
#include "tree/nodes/AKNode.h"
#include "foundation/values/AKValueTyped.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVKeptValueTable.h"

namespace {

char const* const kKey_FollowID = "FollowID";

// Whether a child node of the sequence's node is a player with that ID. The
// node's children are asked, not the fast links, which are refreshed only
// once the whole step is replayed.
bool IsOwnPlayerNode(AKNode const* sequence, AKNodeID id)
{
    if (sequence == nullptr || id == kAKNullNodeID)
        return false;
    for (AKNode const* child = sequence->GetSub(); child != nullptr; child = child->GetNext())
        if (child->GetID() == id)
            return child->GetObject() != nullptr && child->GetObject()->IsKindOfT<QVObjectZlayer>();
    return false;
}

// The followed player is chosen outside commands (the follow button of a
// player's panel) and kept on re-read: a step of the sequence does not take
// it away. A command that changes it on purpose (a player joining a
// sequence that then follows it) records it. The presets block keeps its
// own values (QVPresetsBlock).
QVKeptValueRow<QVObjectSequence> const kSequenceKeptRows[] = {
    {kKey_FollowID, [](QVObjectSequence const& s) { return AKValueSetasAKNodeID(s.GetFollowID()); },
     [](QVObjectSequence& s, AKDictionary const& v) {
         AKNodeID id = kAKNullNodeID;
         return AKValueGetasAKNodeID(v.GetValue(kKey_FollowID), &id) && s.SetPlayableFollow(id);
     },
     true, true},
};

QVKeptValueTable<QVObjectSequence> const kSequenceKeptValues(kSequenceKeptRows);

}  // namespace

QVKeptValueTable<QVObjectSequence> const& QVObjectSequence::KeptValueTable() { return kSequenceKeptValues; }

int QVObjectSequence::akmInitFromDictionary(AKDictionary const& dictionary, AKReadKind kind)
{
    int const status = QVObjectPlayable::akmInitFromDictionary(dictionary, kind);
    if (status != 0)
        return status;
    AKNodeID id = kAKNullNodeID;
    if (AKValueGetasAKNodeID(dictionary.GetValue(kKey_FollowID), &id)) {
        mFollowID = id;
        FindFollowIndex();
    }
    return mPresetsBlock.InitFromDictionary(dictionary);
}

int QVObjectSequence::akmWriteToDictionary(AKDictionary& dictionary) const
{
    int const status = QVObjectPlayable::akmWriteToDictionary(dictionary);
    if (status != 0)
        return status;
    AKNodeID const written = mFollowIndex < 0 ? kAKNullNodeID : mFollowID;
    int const set = dictionary.SetValue(kKey_FollowID, AKValueSetasAKNodeID(written));
    return set != 0 ? set : mPresetsBlock.WriteToDictionary(dictionary);
}

void QVObjectSequence::akmGrabKeptValues(AKDictionary& values) const
{
    QVObjectPlayable::akmGrabKeptValues(values);
    kSequenceKeptValues.Grab(*this, values);
}

bool QVObjectSequence::akmSetKeptValues(AKDictionary const& values)
{
    bool const changed = QVObjectPlayable::akmSetKeptValues(values);
    return kSequenceKeptValues.Set(*this, values) || changed;
}

int QVObjectSequence::akmInitFromFile(AKFile const& file, AKReadKind kind)
{
    int const status = QVObjectPlayable::akmInitFromFile(file, kind);
    if (status != 0)
        return status;
    AKNodeID id = kAKNullNodeID;
    int const read = AKFileReadAKNodeID(file, &id);
    if (read != 0)
        return read;
    // Kept on re-read, unless the sequence follows none of its players now
    // and the step names one: a followed player that was out of the
    // sequence when the sequence was deleted or copied is dropped from its
    // record, and comes back with the step that had it.
    AKNode const* const node = GetNodeOwner();
    if (kSequenceKeptValues.Takes(kKey_FollowID, kind) ||
        (!IsOwnPlayerNode(node, mFollowID) && IsOwnPlayerNode(node, id))) {
        mFollowID = id;
        FindFollowIndex();
    }
    return mPresetsBlock.InitFromFile(file, kind);
}

int QVObjectSequence::akmWriteToFile(AKFile& file) const
{
    int const status = QVObjectPlayable::akmWriteToFile(file);
    if (status != 0)
        return status;
    int const written = AKFileWriteAKNodeID(file, mFollowIndex < 0 ? kAKNullNodeID : mFollowID);
    return written != 0 ? written : mPresetsBlock.WriteToFile(file);
}

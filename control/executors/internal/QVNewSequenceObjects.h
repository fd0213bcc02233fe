#pragma once

// QVNewSequenceObjects: the objects of many new sequences, each with one
// track and, when asked, one single player, made before the command's group
// opens. Making thousands of them costs most of such a command (New
// Sequences With Sounds, a drop of many files): Make runs it in steps and
// tells its progress between two sequences' objects (AKWorkProgressTell),
// so that with a listener installed the windows stay live meanwhile and the
// person may cancel; the group that follows only links what is made, in
// one short turn of the message thread, as one undo step.
//
// Who writes what, and while what: the objects are made and held here,
// unlinked, and nobody else sees them; while the windows live inside Make
// the document is not written (its tree, its history and the shared sound
// list stay as they were), so a cancel there leaves nothing to undo. Only
// the command's group takes the objects, one at a time, and links them in
// the tree; from the take on, the tree handler owns each (it deletes one it
// cannot link). The objects never taken are deleted with this.
//
// Main thread only.

#include "foundation/containers/ATObjectArray.h"
#include "tree/objects/AKObject.h"

class QVObjectAtomic;
class QVObjectSequence;
class QVObjectTrack;

class QVNewSequenceObjects
{
public:
    QVNewSequenceObjects(unsigned int count, bool withPlayer);
    ~QVNewSequenceObjects();
    QVNewSequenceObjects(QVNewSequenceObjects const&) = delete;
    QVNewSequenceObjects& operator=(QVNewSequenceObjects const&) = delete;

    // Makes every sequence's objects, telling the progress as it goes: 0,
    // kAKErrorCancelled when the work was cancelled (the objects made so
    // far are kept until this is deleted, untaken), or the class layer's
    // error when an object cannot be made.
    int Make();

    // After Make: the `index`th sequence's objects, the caller's from now
    // on; null when taken already or not made.
    QVObjectSequence* TakeSequence(unsigned int index);
    QVObjectTrack* TakeTrack(unsigned int index);
    QVObjectAtomic* TakePlayer(unsigned int index);

private:
    static AKObject* Take(ATObjectArray<AKObject>& objects, unsigned int index);

    unsigned int mCount;
    bool mWithPlayer;
    ATObjectArray<AKObject> mSequences;
    ATObjectArray<AKObject> mTracks;
    ATObjectArray<AKObject> mPlayers;
};

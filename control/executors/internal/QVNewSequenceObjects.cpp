/*
 * Makes the unlinked objects of a batch of sequences up front and hands them out one by one. Make
 * fills parallel arrays, where one index stands for one sequence with its track and optional
 * player. Each Take call empties a slot without shrinking the array, so the destructor deletes
 * just what nobody took.
 */
#include "control/executors/internal/QVNewSequenceObjects.h"

#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectNew.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKWorkProgressListener.h"
#include "tree/objects/AKClass.h"

namespace {

// A sequence's objects cost tens of microseconds: the progress is told
// every few of them, the listener turning the loop at its own pace.
constexpr unsigned int kSequencesPerTell = 16;

// Falls back to -1 when the class layer reports no error, so that a failed creation is not
// returned as 0, which means success.
int ErrorNew()
{
    int const status = AKClass::GetErrorNew();
    return status != 0 ? status : -1;
}

}  // namespace

QVNewSequenceObjects::QVNewSequenceObjects(unsigned int count, bool withPlayer) : mCount(count), mWithPlayer(withPlayer)
{}

QVNewSequenceObjects::~QVNewSequenceObjects()
{
    AKDeletes(mPlayers);
    AKDeletes(mTracks);
    AKDeletes(mSequences);
}

int QVNewSequenceObjects::Make()
{
    mSequences.Reserve(mCount);
    mTracks.Reserve(mCount);
    if (mWithPlayer)
        mPlayers.Reserve(mCount);
    // Starting at the count already held lets a call after a cancel go on: stopped at 32 of 100,
    // the next call begins with index 32.
    for (unsigned int i = mSequences.Count(); i < mCount; ++i) {
        if (!AKWorkProgressTellStep(i, mCount, kSequencesPerTell))
            return kAKErrorCancelled;
        QVObjectSequence* const sequence = QVNewUnnamedObject<QVObjectSequence>();
        // Each object is tried only if the one before it was made, so a null sequence also gives a
        // null track. The check below can thus leave the sequence out.
        QVObjectTrack* const track = sequence != nullptr ? QVNewUnnamedObject<QVObjectTrack>() : nullptr;
        QVObjectAtomic* const player = track != nullptr && mWithPlayer ? QVNewUnnamedObject<QVObjectAtomic>() : nullptr;
        // Held at once, so that one failing leaves the others to the
        // destructor.
        mSequences.Push(sequence);
        mTracks.Push(track);
        if (mWithPlayer)
            mPlayers.Push(player);
        if (track == nullptr || (mWithPlayer && player == nullptr))
            return ErrorNew();
    }
    // The closing tell can still cancel, even though all objects exist by then.
    return AKWorkProgressTell(1.0) ? 0 : kAKErrorCancelled;
}

AKObject* QVNewSequenceObjects::Take(ATObjectArray<AKObject>& objects, unsigned int index)
{
    if (index >= objects.Count())
        return nullptr;
    AKObject* const object = objects[index];
    objects[index] = nullptr;
    return object;
}

QVObjectSequence* QVNewSequenceObjects::TakeSequence(unsigned int index)
{
    return static_cast<QVObjectSequence*>(Take(mSequences, index));
}

QVObjectTrack* QVNewSequenceObjects::TakeTrack(unsigned int index)
{
    return static_cast<QVObjectTrack*>(Take(mTracks, index));
}

QVObjectAtomic* QVNewSequenceObjects::TakePlayer(unsigned int index)
{
    // Without players asked for, mPlayers stays empty and Take answers null for any index. The
    // cast relies on Make pushing only QVObjectAtomic objects here.
    return static_cast<QVObjectAtomic*>(Take(mPlayers, index));
}

#pragma once

// QVAudioAppSide: the message thread's side of a document's audio pools. It
// brings one copy of the pool tree in line with the objects after an edit:
// dead records are erased, records whose objects left become Dying (with
// their whole branch; a record keeps only its own object, so an object that
// an undo or redo put back under the same node ID is a new object with a
// record of its own), new objects get Born records (held, and prepared for
// the device format of the working memory when there is one) appended after
// the existing ones in object order. Only branches whose link stamps moved
// are visited. A player that changed place gets its dying and born records
// paired, so that the mix hands it over from one to the other.
//
// Message thread only, on a copy the audio thread does not read.

#include "engine/audio/QVAudioPool.h"
#include "engine/objects/QVObjectPoolable.h"

class QVAudioMemory;
class QVObjectFolderSequence;

class QVAudioAppSide
{
public:
    explicit QVAudioAppSide(QVAudioMemory const& memory) : mMemory(memory) {}

    QVAudioAppSide(QVAudioAppSide const&) = delete;
    QVAudioAppSide& operator=(QVAudioAppSide const&) = delete;

    // With no folder every living record becomes Dying. The copy's visit
    // list is built afresh.
    void SynchronizeSourcePool(QVAudioSourcePool* copy, QVObjectFolderSequence const* folder) const;

    // Erases the Dead records, keeping the order of the others, at every level.
    static void rRemoveDeadPools(QVAudioPoolArray* pools);
    // objects may be null (no objects: every living record becomes Dying).
    void rSynchronizePoolsWithObjects(QVAudioPoolArray* pools, QVObjectPoolableArray const* objects,
                                      bool linksChanged) const;

private:
    void LowSynchronizeSourcePool(QVAudioSourcePool* copy, QVObjectFolderSequence const* folder) const;
    // A found record whose object's far stamp moved: its sub-records follow.
    void SynchronizeFoundPool(QVAudioPool* pool) const;
    // Appends the Born record of a new object.
    void AppendBornPool(QVAudioPoolArray* pools, QVObjectPoolable* object) const;
    // Pairs the heard dying record and the born record of every player that
    // changed place (a sequence's player or a multi-player's sub), afresh;
    // the count of pairs that cross-fade.
    static unsigned int MarkHandOvers(QVAudioPoolArray* sequences);

    QVAudioMemory const& mMemory;
};

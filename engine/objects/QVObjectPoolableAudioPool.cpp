// The records poolable objects give the audio pools.

#include "engine/audio/QVAudioPool.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectPoolable.h"

void QVObjectPoolable::GetSetupedAudioPool(QVAudioPool* pool) const
{
    // The record holds a non-const pointer, so this const method has to cast.
    pool->object = const_cast<QVObjectPoolable*>(this);
    pool->nodeID = GetID();
    pool->subLinksStamp = PoolableStampSubLinks();
    pool->farSubLinksStamp = PoolableStampFarSubLinks();
    pool->hasSubPools = false;
    pool->subsArePlayers = false;
    // Emptied so that a reused record keeps no sub-pools from an earlier fill.
    pool->subPools.clear();
}

void QVObjectPlayable::GetSetupedAudioPool(QVAudioPool* pool) const
{
    // The base goes first: it sets both flags to false, and would undo the lines below if called
    // after them.
    QVObjectPoolable::GetSetupedAudioPool(pool);
    QVPlayableKind const kind = GetKind();
    pool->hasSubPools = true;
    pool->subsArePlayers = QVPlayableKindIsSequence(kind) || QVPlayableKindIsCursor(kind);
}

// QVAudioAppSide: synchronisation of a pool copy with the document's objects.

#include "engine/audio/QVAudioAppSide.h"

#include "engine/audio/QVAtomicBlockPlan.h"
#include "engine/audio/QVAudioMemory.h"
#include "engine/objects/QVObjectFolderSequence.h"

#include <unordered_map>
#include <vector>

void QVAudioAppSide::SynchronizeSourcePool(QVAudioSourcePool* copy, QVObjectFolderSequence const* folder) const
{
    LowSynchronizeSourcePool(copy, folder);
    copy->crossFadingHandOvers = MarkHandOvers(&copy->pools);
    copy->visit.Rebuild(copy->pools);
}

unsigned int QVAudioAppSide::MarkHandOvers(QVAudioPoolArray* sequences)
{
    // A player's records, in any sequence or multi-player: at most one
    // heard dying record (its place in the last block) and one born record
    // (its new place); the records of the places it passed through between
    // two blocks died unheard.
    struct Place {
        QVAudioPool* record = nullptr;
        QVAudioPoolPlace where;
        bool ownGains = false;
    };
    struct Places {
        Place dying;
        Place born;
    };
    std::unordered_map<QVObjectPoolable const*, Places> players;
    auto const note = [&players](QVAudioPool* record, QVAudioPoolPlace const& where, bool ownGains) {
        record->handsOver = false;
        record->takesOver = false;
        record->ClearHandOverMarks();
        if (record->object == nullptr)
            return;
        Place* place = nullptr;
        if (record->life == kQVAudioPoolDying && !record->unheard)
            place = &players[record->object].dying;
        else if (record->life == kQVAudioPoolBorn)
            place = &players[record->object].born;
        if (place != nullptr)
            *place = Place{record, where, ownGains};
    };
    for (unsigned int s = 0; s < sequences->size(); ++s) {
        QVAudioPool& sequence = (*sequences)[s];
        sequence.ClearHandOverMarks();
        bool const ownGains = QVSequenceMixesOwnGains(sequence.object);
        for (unsigned int p = 0; p < sequence.subPools.size(); ++p) {
            QVAudioPool& player = sequence.subPools[p];
            note(&player, QVAudioPoolPlace{s, p, kQVAudioPoolNoSub}, ownGains);
            if (!player.subsArePlayers)
                continue;
            for (unsigned int i = 0; i < player.subPools.size(); ++i)
                note(&player.subPools[i], QVAudioPoolPlace{s, p, i}, ownGains);
        }
    }
    for (auto& entry : players) {
        Places const& places = entry.second;
        if (places.dying.record == nullptr || places.born.record == nullptr)
            continue;
        places.dying.record->handsOver = true;
        places.dying.record->partner = places.born.where;
        places.born.record->takesOver = true;
        places.born.record->partner = places.dying.where;
    }
    // A pair cross-fades where one place mixes its own gains; a sub whose
    // multi-player changed place too travels inside the multi-player's
    // block, the other record of it never being reached.
    auto const multiMoves = [sequences](QVAudioPoolPlace const& where) {
        QVAudioPool const& multi = (*sequences)[where.sequence].subPools[where.player];
        return where.sub != kQVAudioPoolNoSub && (multi.handsOver || multi.TakesOver());
    };
    unsigned int crossFading = 0;
    for (auto& entry : players) {
        Places const& places = entry.second;
        if (places.dying.record == nullptr || places.born.record == nullptr ||
            !(places.dying.ownGains || places.born.ownGains) || multiMoves(places.dying.where) ||
            multiMoves(places.born.where))
            continue;
        places.dying.record->crossFades = true;
        places.born.record->crossFades = true;
        (*sequences)[places.born.where.sequence].holdsCrossFadeArrival = true;
        ++crossFading;
    }
    return crossFading;
}

void QVAudioAppSide::LowSynchronizeSourcePool(QVAudioSourcePool* copy, QVObjectFolderSequence const* folder) const
{
    if (copy->removeDead) {
        rRemoveDeadPools(&copy->pools);
        copy->removeDead = false;
    }
    if (folder == nullptr) {
        rSynchronizePoolsWithObjects(&copy->pools, nullptr, true);
        return;
    }
    unsigned int const farStamp = folder->GetFarSubLinksStamp();
    if (farStamp == copy->farSubLinksStamp)
        return;
    copy->farSubLinksStamp = farStamp;
    bool const linksChanged = folder->GetSubLinksStamp() != copy->subLinksStamp;
    copy->subLinksStamp = folder->GetSubLinksStamp();
    rSynchronizePoolsWithObjects(&copy->pools, &folder->GetFLSubSequences(), linksChanged);
}

void QVAudioAppSide::rRemoveDeadPools(QVAudioPoolArray* pools)
{
    unsigned int kept = 0;
    for (unsigned int i = 0; i < pools->size(); ++i) {
        if ((*pools)[i].IsDead())
            continue;
        if (kept != i)
            (*pools)[kept] = (*pools)[i];
        ++kept;
    }
    pools->resize(kept);
    for (QVAudioPool& pool : *pools) {
        if (pool.hasSubPools)
            rRemoveDeadPools(&pool.subPools);
    }
}

void QVAudioAppSide::SynchronizeFoundPool(QVAudioPool* pool) const
{
    if (!pool->hasSubPools || pool->object == nullptr)
        return;
    QVObjectPoolable const* const object = pool->object;
    unsigned int const farStamp = object->PoolableStampFarSubLinks();
    if (farStamp == pool->farSubLinksStamp)
        return;
    pool->farSubLinksStamp = farStamp;
    unsigned int const subStamp = object->PoolableStampSubLinks();
    bool const linksChanged = subStamp != pool->subLinksStamp;
    pool->subLinksStamp = subStamp;
    rSynchronizePoolsWithObjects(&pool->subPools, &object->GetSubPoolables(), linksChanged);
}

void QVAudioAppSide::AppendBornPool(QVAudioPoolArray* pools, QVObjectPoolable* object) const
{
    pools->emplace_back();
    QVAudioPool& pool = pools->back();
    object->GetSetupedAudioPool(&pool);
    pool.life = kQVAudioPoolBorn;
    pool.zoneHint.store(0, std::memory_order_relaxed);
    object->HoldRetain();
    // Before the device format is known the memory's preparation reaches
    // every playable; there is nothing to size here yet.
    if (mMemory.GetAudioInfo().IsValid())
        object->PrepareAudioResources(mMemory.GetAudioInfo(), mMemory.GetOlapsysFrameCount());
    if (pool.hasSubPools)
        rSynchronizePoolsWithObjects(&pool.subPools, &object->GetSubPoolables(), true);
}

void QVAudioAppSide::rSynchronizePoolsWithObjects(QVAudioPoolArray* pools, QVObjectPoolableArray const* objects,
                                                  bool linksChanged) const
{
    unsigned int const objectCount = objects != nullptr ? objects->Count() : 0;
    if (!linksChanged) {
        // A dying record's branch dies with it: it gets no new records, and
        // its object (deleted, or replaced by a new one under its node ID)
        // may list players freed since.
        for (QVAudioPool& pool : *pools) {
            if (pool.life != kQVAudioPoolDead && pool.life != kQVAudioPoolDying)
                SynchronizeFoundPool(&pool);
        }
        return;
    }

    std::vector<QVObjectPoolable*> left(objectCount);
    for (unsigned int i = 0; i < objectCount; ++i)
        left[i] = (*objects)[i];
    unsigned int cursor = 0;
    // Records appended below are new: only the existing ones are matched.
    unsigned int const existing = static_cast<unsigned int>(pools->size());
    for (unsigned int p = 0; p < existing; ++p) {
        QVAudioPool& pool = (*pools)[p];
        // A dying record claims no object: one that came back before the
        // record died gets a new record while this one fades out.
        if (pool.life == kQVAudioPoolDead || pool.life == kQVAudioPoolDying)
            continue;
        int found = -1;
        if (pool.nodeID != kAKNullNodeID && objectCount > 0) {
            // At the cursor, then after it, then before it. The record's own
            // object only: an undo or redo brings a deleted object back as a
            // new one under the same node ID, and the record would otherwise
            // keep reading the deleted one, whose links nothing refreshes
            // any more (they may name players freed since).
            for (unsigned int step = 0; step < objectCount && found < 0; ++step) {
                unsigned int const i = (cursor + step) % objectCount;
                if (left[i] != nullptr && left[i] == pool.object && left[i]->GetID() == pool.nodeID)
                    found = static_cast<int>(i);
            }
        }
        if (found < 0) {
            // Born records reach the block thread only through a living
            // copy whose first block makes them living: one still Born was
            // never heard, nor was its branch.
            pool.unheard = pool.life == kQVAudioPoolBorn;
            pool.life = kQVAudioPoolDying;
            if (pool.hasSubPools)
                rSynchronizePoolsWithObjects(&pool.subPools, nullptr, true);
            continue;
        }
        left[found] = nullptr;
        cursor = static_cast<unsigned int>(found) + 1;
        SynchronizeFoundPool(&pool);
    }
    for (QVObjectPoolable* object : left) {
        if (object != nullptr)
            AppendBornPool(pools, object);
    }
}

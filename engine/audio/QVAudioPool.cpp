// QVAudioPool: copies and the diagnostic dump of pool records.

#include "engine/audio/QVAudioPool.h"

#include "foundation/system/AKLog.h"
#include "engine/objects/QVObjectPoolable.h"

namespace {

void rDebugPrint(QVAudioPoolArray const& pools, unsigned int depth)
{
    for (QVAudioPool const& pool : pools) {
        AKString const className = pool.object != nullptr ? pool.object->GetClassID().GetName() : AKString("null");
        // The line is left open here and ended by one of the branches below.
        AKLog("%*sPool[%s] ID[%03d] Vers[%u/%u] Object[%s]", static_cast<int>(depth * 2), "",
              QVAudioPoolLifeWord(pool.life), static_cast<int>(pool.nodeID), pool.subLinksStamp, pool.farSubLinksStamp,
              className.c_str());
        // The flag decides, not the vector's size, so a record with the flag and no records
        // beneath prints 0 Subs.
        if (pool.hasSubPools) {
            AKLog(" with %u Subs.\n", static_cast<unsigned int>(pool.subPools.size()));
            rDebugPrint(pool.subPools, depth + 1);
        } else {
            AKLog(".\n");
        }
    }
}

}  // namespace

QVAudioSourcePool& QVAudioSourcePool::operator=(QVAudioSourcePool const& other)
{
    if (this == &other)
        return *this;
    subLinksStamp = other.subLinksStamp;
    farSubLinksStamp = other.farSubLinksStamp;
    removeDead = other.removeDead;
    crossFadingHandOvers = other.crossFadingHandOvers;
    // Copying the vector goes through QVAudioPool's own assignment, also for newly constructed
    // elements, so the resets made there apply at every depth.
    pools = other.pools;
    return *this;
}

char const* QVAudioPoolLifeWord(unsigned int life)
{
    static char const* const kWords[] = {"Dead", "Dyng", "Life", "Born"};
    // The words are indexed by life and must keep the enum's order; 4 and above give the question
    // marks.
    return life <= kQVAudioPoolBorn ? kWords[life] : "????";
}

// Written out by hand because std::atomic members cannot be copied. A new field needs its own line
// here, or copies silently keep its old or default value.
QVAudioPool& QVAudioPool::operator=(QVAudioPool const& other)
{
    // Without this, assigning a record to itself would wipe its read cache and hand-over words.
    if (this == &other)
        return *this;
    life = other.life;
    // Only the pointer is copied; no hold on the object is taken here.
    object = other.object;
    nodeID = other.nodeID;
    subLinksStamp = other.subLinksStamp;
    farSubLinksStamp = other.farSubLinksStamp;
    zoneHint.store(other.zoneHint.load(std::memory_order_relaxed), std::memory_order_relaxed);
    // The block thread may be writing the other's: it is not read here.
    readCache = QVTrackReadCache();
    plainRead = QVPlainTrackRead();
    hasSubPools = other.hasSubPools;
    subsArePlayers = other.subsArePlayers;
    subPools = other.subPools;
    unheard = other.unheard;
    handsOver = other.handsOver;
    takesOver = other.takesOver;
    crossFades = other.crossFades;
    holdsCrossFadeArrival = other.holdsCrossFadeArrival;
    partner = other.partner;
    // The block thread's words belong to the block that wrote them.
    handOver.store(kQVHandOverNone, std::memory_order_relaxed);
    handOverSlot.store(0, std::memory_order_relaxed);
    statesAhead.store(false, std::memory_order_relaxed);
    return *this;
}

void QVAudioSourcePoolDebugPrint(QVAudioSourcePool const& pool) { rDebugPrint(pool.pools, 0); }

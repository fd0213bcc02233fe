// QVAudioVisitList: the sequences a block visits.

#include "engine/audio/QVAudioVisitList.h"

#include "engine/audio/QVAudioPool.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVPresetsBlock.h"

#include <algorithm>

namespace {

// Null for a dead record, a missing object or one of another kind; the kind test must come before
// the static cast.
QVObjectSequence* SequenceOf(QVAudioPool const& record)
{
    QVObjectPoolable* const object = record.object;
    if (record.IsDead() || object == nullptr || !object->IsKindOfT<QVObjectSequence>())
        return nullptr;
    return static_cast<QVObjectSequence*>(object);
}

// Searches depth first and stops at the first record found.
bool rHasLifeChange(QVAudioPoolArray const& pools)
{
    for (QVAudioPool const& pool : pools) {
        if (pool.life == kQVAudioPoolBorn || pool.life == kQVAudioPoolDying)
            return true;
        if (!pool.subPools.empty() && rHasLifeChange(pool.subPools))
            return true;
    }
    return false;
}

}  // namespace

bool QVAudioVisitList::HasLifeChange(QVAudioPool const& record)
{
    return record.life == kQVAudioPoolBorn || record.life == kQVAudioPoolDying || rHasLifeChange(record.subPools);
}

void QVAudioVisitList::Rebuild(std::vector<QVAudioPool> const& pools)
{
    // The stamp before the wakes: a wake after this read moves it again.
    mWakeStamp = QVObjectPlayable::GetRTWakeStamp();
    mIndices.clear();
    // Room for every record is taken here, on the message thread, so that Insert can add without
    // allocating.
    mIndices.reserve(pools.size());
    mListed.assign(pools.size(), 0);
    for (unsigned int i = 0; i < pools.size(); ++i) {
        QVAudioPool const& record = pools[i];
        if (record.IsDead())
            continue;
        // Listed even when asleep: a block has to visit the branch for the change of life to be
        // heard.
        if (HasLifeChange(record)) {
            mIndices.push_back(i);
            mListed[i] = 1;
            continue;
        }
        QVObjectSequence* const sequence = SequenceOf(record);
        if (sequence == nullptr)
            continue;
        // A sleeping sequence is still listed when it has a plug-in of either sort or a recall
        // index other than -1.
        if (!sequence->RTIsAsleep() || sequence->GetPluginInstance() != nullptr || sequence->GetFLPluginCount() > 0 ||
            sequence->GetPresetsBlock().GetRecallIndex() != -1) {
            mIndices.push_back(i);
            mListed[i] = 1;
        }
    }
}

void QVAudioVisitList::CatchWakes(std::vector<QVAudioPool> const& pools)
{
    unsigned int const stamp = QVObjectPlayable::GetRTWakeStamp();
    if (stamp == mWakeStamp)
        return;
    mWakeStamp = stamp;
    // The smaller size bounds both arrays; a list not yet built has no marks, so nothing is
    // scanned.
    unsigned int const count =
        std::min(static_cast<unsigned int>(pools.size()), static_cast<unsigned int>(mListed.size()));
    for (unsigned int i = 0; i < count; ++i) {
        // Skipping listed records prevents duplicates.
        if (mListed[i] != 0)
            continue;
        QVObjectSequence const* const sequence = SequenceOf(pools[i]);
        if (sequence != nullptr && !sequence->RTIsAsleep())
            Insert(i);
    }
}

void QVAudioVisitList::Insert(unsigned int index)
{
    // Within the room reserved for every record: no allocation.
    if (mIndices.size() == mIndices.capacity())
        return;
    // Inserting at the lower bound keeps record order: 5 added to 0, 3, 7 gives 0, 3, 5, 7.
    mIndices.insert(std::lower_bound(mIndices.begin(), mIndices.end(), index), index);
    mListed[index] = 1;
}

void QVAudioVisitList::RemoveAt(unsigned int position)
{
    // The index is read before the erase shifts the later entries down. Removing position 1 from
    // 0, 3, 7 leaves 0, 7, so a caller walking the list finds the next record at the same
    // position. Clearing the mark lets CatchWakes add record 3 again.
    unsigned int const index = mIndices[position];
    mIndices.erase(mIndices.begin() + position);
    if (index < mListed.size())
        mListed[index] = 0;
}

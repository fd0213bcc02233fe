// QVProviderRenum: the renumbering table of a document's providers.

#include "audio/providers/QVProviderRenum.h"

namespace {

constexpr unsigned int kReservedEntries = 20;

}  // namespace

QVProviderRenum::QVProviderRenum() { mDense.Reserve(kReservedEntries); }

void QVProviderRenum::Clear()
{
    mDense.Clear();
    mSparse.clear();
}

bool QVProviderRenum::AddEntry(QVProviderID oldID, QVProviderID newID)
{
    if (oldID == kQVNullProviderID || newID == kQVNullProviderID)
        return false;
    // The map takes IDs above 0x3FFF, so one large ID never stretches the table; emplace keeps an
    // existing entry and gives false.
    if (oldID > kQVProviderRenumDenseMaxID)
        return mSparse.emplace(oldID, newID).second;
    if (oldID < mDense.Count() && mDense[oldID] != kQVNullProviderID)
        return false;
    // Old ID 7 in a table of 3 grows it to 8 slots; slots 3 to 6 must hold 0, which marks no
    // entry.
    if (oldID >= mDense.Count())
        mDense.SetCount(oldID + 1);
    mDense[oldID] = newID;
    return true;
}

bool QVProviderRenum::MatchID(QVProviderID* id) const
{
    if (id == nullptr)
        return false;
    // Written over *id even when no entry is found, so a caller that needs the old ID keeps a
    // copy.
    QVProviderID found = kQVNullProviderID;
    if (*id <= kQVProviderRenumDenseMaxID) {
        if (*id < mDense.Count())
            found = mDense[*id];
    } else {
        auto entry = mSparse.find(*id);
        if (entry != mSparse.end())
            found = entry->second;
    }
    *id = found;
    return found != kQVNullProviderID;
}

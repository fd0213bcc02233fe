// QVProviderReleaseQueue: deferred deletion of sounds and providers.

#include "audio/providers/QVProviderReleaseQueue.h"

#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderReaders.h"
#include "audio/providers/QVProviderSound.h"
#include "audio/services/QVAudioServices.h"

QVProviderReleaseQueue::QVProviderReleaseQueue() : AKIdlingClient("QVProviderReleaseQueue", true) {}

QVProviderReleaseQueue::~QVProviderReleaseQueue()
{
    // Static teardown: the idling centre may be gone already, so only delete.
    for (Item const& item : mItems)
        DeleteItem(item);
}

void QVProviderReleaseQueue::Push(QVProviderSound* sound)
{
    if (sound != nullptr)
        Add(Item{mTurns, sound, nullptr});
}

void QVProviderReleaseQueue::Push(QVProvider* provider)
{
    if (provider != nullptr)
        Add(Item{mTurns, nullptr, provider});
}

void QVProviderReleaseQueue::Add(Item const& item)
{
    if (!QVAudioServices::Get().AreSoundsReadOffMainThread()) {
        DeleteItem(item);
        return;
    }
    mItems.Push(item);
    GiveMeIdling(true);
}

void QVProviderReleaseQueue::DeleteItem(Item const& item)
{
    delete item.sound;
    delete item.provider;
}

void QVProviderReleaseQueue::ForcePurge()
{
    ATArray<Item> items;
    items.StdVector().swap(mItems.StdVector());
    for (Item const& item : items)
        DeleteItem(item);
    if (IsIdlingRegistered())
        GiveMeIdling(false);
}

void QVProviderReleaseQueue::DoIdling()
{
    // Items pushed since the last turn need a turn of their own.
    bool pushedSinceTurn = false;
    for (Item const& item : mItems)
        pushedSinceTurn = pushedSinceTurn || item.turns == mTurns;
    if (pushedSinceTurn && QVProviderReaders::TurnPhase())
        ++mTurns;
    // Two turns after its push an item's phase is over (a turn waits for the
    // phase before it); one turn after, once its phase's sections end.
    bool const previousOver = QVProviderReaders::IsPreviousPhaseOver();
    // Taken out first: a deletion may push new items meanwhile.
    ATArray<Item> items;
    items.StdVector().swap(mItems.StdVector());
    for (Item const& item : items) {
        if (item.turns + 2 <= mTurns || (item.turns + 1 == mTurns && previousOver))
            DeleteItem(item);
        else
            mItems.Push(item);
    }
    if (mItems.IsEmpty())
        GiveMeIdling(false);
}

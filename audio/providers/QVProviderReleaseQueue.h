#pragma once

// QVProviderReleaseQueue: sounds and providers that readers on other threads
// may still hold wait here until those readers are done with them. A reader
// loads a sound pointer only inside a read section (QVProviderReaders), and
// what is pushed was taken back before: an idle pass turns the readers'
// phase, and an item goes on the first pass that finds every section of the
// phase it was pushed in over (the pass of the turn itself when no section
// ran). When no block reads off the main thread (the engine runs without
// real time), nothing can still read what is pushed: it is deleted at once,
// for the idle passes may never come. Main thread only.

#include "foundation/system/AKIdlingCenter.h"
#include "foundation/containers/ATArray.h"

class QVProvider;
struct QVProviderSound;

class QVProviderReleaseQueue final : public AKIdlingClient
{
public:
    // Idle passes that free everything pushed before them when no read
    // section is left running.
    static constexpr int kReleasePassCount = 1;

    static QVProviderReleaseQueue sShared;

    QVProviderReleaseQueue();
    ~QVProviderReleaseQueue() override;

    // Each takes ownership; null is ignored. Idle passes are asked for, or
    // the item is deleted at once when no block reads off the main thread.
    void Push(QVProviderSound* sound);
    void Push(QVProvider* provider);

    // Deletes everything now: for the shut-down, once no reader is left.
    void ForcePurge();

    unsigned int Count() const { return mItems.Count(); }

    void DoIdling() override;

private:
    struct Item {
        unsigned long long turns;  // the readers' phase turns done when it was pushed
        QVProviderSound* sound;
        QVProvider* provider;
    };
    static void DeleteItem(Item const& item);
    void Add(Item const& item);

    ATArray<Item> mItems;
    unsigned long long mTurns = 0;  // turns of the readers' phase done here
};

#pragma once

// QVProviderMgr: the one shared list of sound providers of the running
// engine. It registers sound files by path (one provider per resolved path)
// or names them by "#" and an ID, finds, removes and re-points providers,
// relinks lost sounds by searching a folder, reads and writes a document's
// "Providers" list, and loads the sounds: its loader thread decodes block by
// block, at most "Provider.SimultaneousLoad" at a time, and starts the next
// load as soon as one ends; the main thread's idle passes start and end
// loads too (while the loader is held, say), account for the loads ended
// and stop the loader once nothing is left to load.
//
// Headers: RegisterProviderDescribedLater lists a sound at once, undescribed
// (see QVProvider), and leaves its header to the loader thread, which reads
// the headers waiting before it steps the loads; an idle pass of the main
// thread then describes the sounds read and queues their loads, or, for a
// file that cannot be read, takes the sound out of the list and tells the
// person (one notice per pass). A person's door that hands over many sounds
// at once registers them so (Load Sounds from its dialog), and its command
// returns at once. Whoever needs a sound's description at once waits for
// it: RegisterProvider and DescribeNow describe it on the calling thread (the
// main thread), and LoadAllProvidersSoundFileSync describes every sound
// waiting before it loads them; scripts and the C-style interface register
// by RegisterProvider and use their sounds at once, and every C-style call
// about a sound describes it first.
//
// A document's read registers its sounds described later too, named by its
// tracks (ReadMoreFromDictionary): the open returns before any header is
// read. Such a sound is kept listed when it cannot be read, with its error,
// as a lost sound; the tracks naming a sound are told once it is described
// (QVAudioServices::SoundsDescribed), which recounts their channels, and a
// block reads its description only once published (see QVProvider). Whoever
// tells the person of a document's unreadable sounds does it once they are
// all described (TellUnreadableWhenDescribed).
//
// The main thread does everything but ThreadCallback. The loader never walks
// the list: it works on the queue of sounds to load and the loads running,
// which both threads change under the queue lock, a load step itself under
// the provider's own lock. The loader is paused whenever a provider leaves
// the list or is re-pointed, so it never reads memory being released;
// memory the audio thread may read goes through the deferred release of
// QVProviderReleaseQueue.

#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/system/AKIdlingCenter.h"
#include "foundation/system/AKThread.h"
#include "foundation/containers/ATArray.h"
#include "foundation/containers/ATNumberArray.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderDamageWatch.h"
#include "audio/providers/QVProviderPathIndex.h"
#include "audio/providers/QVProviderRenum.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class QVDocument;

// The ID index stays a direct table while every ID is at most this.
constexpr QVProviderID kQVProviderMgrIndexMaxID = 9999;
// Idle passes before a deferred start (start mode 2), unless its time (the
// same passes at the 50 ms idle period) has gone by first: passes that come
// late, behind long frames of a large document, do not stretch the wait.
constexpr int kQVProviderMgrDeferredStartPasses = 20;
constexpr double kQVProviderMgrDeferredStartMicroSec = kQVProviderMgrDeferredStartPasses * 50000.0;
// Processor share of the loader thread.
constexpr double kQVProviderMgrLoaderCpuShare = 0.8;

// Start modes of LoadAllProvidersSoundFile.
constexpr unsigned int kQVProviderLoadNow = 0;         // unless a deferred start is pending
constexpr unsigned int kQVProviderLoadNowAndIdle = 1;  // with an immediate idle pass
constexpr unsigned int kQVProviderLoadDeferred = 2;    // after 20 idle passes or one second

typedef ATNumberArray<QVProviderID, unsigned int, 32> QVProviderIDArray;

class QVProviderMgr final : public AKThreadClient, public AKIdlingClient
{
public:
    static QVProviderMgr sShared;

    QVProviderMgr();
    ~QVProviderMgr() override;

    QVProviderMgr(QVProviderMgr const&) = delete;
    QVProviderMgr& operator=(QVProviderMgr const&) = delete;

    // Shut-down: every provider goes, and nothing waits for a later release.
    bool Terminate();
    bool RemoveAllProviders(unsigned int* count);

    // --- Registration and look-ups ---

    void SetSoundsBasePath(AKFilePath const& path);
    // Relative paths against the sounds base path (or the application's
    // folder when it is empty), then simplified; the simplification's answer.
    bool ResolveSoundFilePath(AKFilePath* path) const;

    // A sound registered or found by path, described (a sound waiting for
    // its header is described now).
    QVProvider* RegisterProvider(AKFilePath const& path);
    // A sound registered or found by path without reading its header here:
    // a new one waits undescribed for the loader (see above). One that
    // tracks name (`named`) stays listed when it cannot be read.
    QVProvider* RegisterProviderDescribedLater(AKFilePath const& path, bool named = false);
    // A sound to be described later for a path no sound is listed at,
    // not listed: its header may be read on any thread (QVProvider::
    // ReadHeader) while nobody else sees it; null for an empty path, one of
    // the "#" form or one listed already. The caller owns it until it hands
    // it to ListProviderRead. See QVProviderHeaderBatch.
    QVProvider* NewUnlistedProvider(AKFilePath const& path) const;
    // Main thread: a sound of NewUnlistedProvider listed and described (its
    // header read here when no thread has read it), as RegisterProvider
    // would have; when a sound of its path was listed meanwhile, that one,
    // and the unlisted one is deleted.
    QVProvider* ListProviderRead(QVProvider* unlisted);
    // Main thread: the sound described now when it waits for its header;
    // its SettleHeader status (0 for a sound already described).
    int DescribeNow(QVProvider* provider);
    // Sounds waiting for their header, read or not.
    unsigned int GetUndescribedCount() const;
    // Main thread: one notice, the heading then a line for each of the
    // sounds that cannot be read, given once every one is described (at
    // once when they all are); nothing when all can be read.
    void TellUnreadableWhenDescribed(std::string const& heading, ATArray<QVProvider*> const& sounds);
    QVProvider* GetProviderByPath(AKFilePath const& path, bool allowID) const;
    QVProvider* GetProviderByID(QVProviderID id) const;
    QVProvider* GetProviderByRandom() const;
    ATArray<QVProvider*> const& GetSortedProviders() const;
    QVProviderIDArray const& GetProviderIDs() const;
    ATArray<QVProvider*> const& GetProviders() const { return mProviders; }
    unsigned int GetTotalLostSoundCount() const;

    bool RemoveProvider(QVProvider* provider);
    bool RemoveUnusedProviders(unsigned int* count);
    bool RemoveUnusedDuplicates(unsigned int* count);
    // A provider pointed at its own path again reads its file again when it
    // is in error or its file was rewritten (QVProvider::IsFileRewritten).
    int ReplaceSoundProvider(AKFilePath const& oldPath, AKFilePath const& newPath, bool removeDuplicates);
    // Takes back every mapped sound whose file was cut or rewritten under a
    // read (QVProvider::DropDamagedSound) and tells the person once, naming
    // them; how many went. Idle passes call it when a mapping was damaged.
    unsigned int DropDamagedSounds();

    // --- Loading ---

    void LoadAllProvidersSoundFile(unsigned int mode);
    int LoadAllProvidersSoundFileAsync(unsigned int mode);
    void LoadAllProvidersSoundFileSync();
    void ThreadCallback() override;
    void DoIdling() override;
    // A deferred start waits for a document's window to come up; once the
    // program has drawn it, the next idle pass starts the loads.
    void EndDeferredWait();

    bool IsLoaderRunning() const { return mThread.IsRunning(); }
    int GetDelay() const { return mDelay; }
    unsigned int GetLoadingCount() const { return mLoading; }
    unsigned int GetFinishedCount() const { return mFinished; }
    unsigned long long GetMemory() const { return mMemory; }
    unsigned int GetListStamp() const { return mListStamp; }
    unsigned int GetLoadStamp() const { return mLoadStamp.load(std::memory_order_relaxed); }

    // --- Documents ---

    void GrabActiveProviderIDsInDocument(QVProviderIDArray* ids, QVDocument const* document) const;
    void LowGrabActiveProvidersInDocument(ATArray<QVProvider*>* providers, QVDocument const* document) const;
    void LowGrabInactiveProvidersInAllDocuments(ATArray<QVProvider*>* providers) const;
    int ReadMoreFromDictionary(AKDictionary const& dictionary, AKFilePath const& folder, QVProviderRenum* renum);
    int WriteLinkedToDictionary(AKDictionary* dictionary, AKFilePath const& folder, QVDocument const* document) const;

    // --- Lost sounds ---

    int RetrieveAllLostSounds(AKFilePath const& folder, bool weak, unsigned int* lost, unsigned int* retrieved,
                              unsigned int* weakCount, unsigned int* duplicates);

    void LogInfo(unsigned int level) const;

private:
    // The "#" form's ID, or false when the path is not of that form.
    static bool ParseIDForm(AKFilePath const& path, QVProviderID* id, bool* isIDForm);
    void ListChanged();
    QVProvider* LowRegister(AKFilePath const& path, bool describeNow, bool named);
    // Appends a new provider to the list and its indexes.
    void LowList(QVProvider* provider);
    // Loader thread: reads the headers waiting, for a few milliseconds at
    // most; whether any was read.
    bool ReadWaitingHeaders();
    // Main thread: describes the sounds whose header the loader read and
    // queues their loads; the unreadable ones leave the list and are told.
    void DescribeReadHeaders();
    // Main thread: every sound waiting is described (after a read in
    // progress on the loader, as DescribeNow).
    void DescribeAllWaiting();
    // The sounds found unreadable by one pass, for one notice.
    struct Unreadable {
        unsigned int count = 0;
        std::vector<std::pair<std::string, std::string>> named;  // path, reason
    };
    // A sound just described from a header read later: queued, or, when its
    // file cannot be read, taken out of the list and noted.
    void AfterDescribed(QVProvider* provider, int status, Unreadable* unreadable);
    void TellUnreadable(Unreadable const& unreadable);
    // Sounds were described: the lost count is counted again, the views
    // learn it from the load stamp, the tracks naming those just described
    // are told, and the notices waiting for them are given.
    void Described();
    // A sound just described: its tracks, when tracks name it, are to be
    // told at the next Described.
    void NoteDescribed(QVProvider* provider);
    void TellWaitingNotices();
    // One byte per possible ID: 1 where a document marks it.
    void MarkDocument(ATNumberArray<unsigned char, unsigned char, 0>* marks, QVDocument const* document) const;
    void ListMarked(ATNumberArray<unsigned char, unsigned char, 0> const& marks, bool marked,
                    ATArray<QVProvider*>* providers) const;
    QVProviderID LargestID() const;
    // Unlinks the provider (loader paused) and defers its deletion.
    void LowRemove(QVProvider* provider);
    void StopLoader();
    // Stops the loader and the idle passes once every provider is done.
    bool FinishIfAllDone();

    // --- The queue of loads (QVProviderMgrPace.cpp) ---

    // An idle provider waits for a load; nothing for one that is not idle.
    void QueueLoad(QVProvider* provider);
    // The provider leaves the queue and the loads running (the loader paused
    // or stopped), its ended load accounted first.
    void UnqueueLoad(QVProvider* provider);
    // Ends the loads that reached their end, then starts queued ones while
    // fewer than "Provider.SimultaneousLoad" run. The loader thread passes
    // `running`, which receives the loads running then, and leaves the end
    // of a failed load to the main thread, which passes null. False when
    // nothing is queued or running.
    bool PaceLoads(std::vector<QVProvider*>* running);
    // Main thread: the loads ended since the last call are counted (finished
    // and memory), their texts rebuilt, and those past the mapping budget
    // noted, for TellPastMapBudget to tell once a batch of loads is over.
    void CollectEndedLoads();
    // Accounts one provider done by a load of the main thread or the loader.
    void AccountEnded(QVProvider* provider, bool counted);
    bool AnyLoadLeft();
    void NotePastMapBudget(QVProvider* provider);
    void TellPastMapBudget();

    bool mIndexValid = true;
    ATArray<QVProvider*> mIndex;
    // Past the direct table, providers by ID all the same: a look-up costs
    // the same with tens of thousands of sounds.
    std::unordered_map<QVProviderID, QVProvider*> mIDMap;
    ATArray<QVProvider*> mProviders;
    QVProviderPathIndex mPathIndex;
    // Sounds waiting for a load, in the list's order (IDs grow with it), the
    // loads starting and running, and the loads ended but not yet accounted
    // (with whether they count as finished); under the queue lock.
    mutable std::mutex mQueueLock;
    std::set<std::pair<QVProviderID, QVProvider*>> mQueued;
    std::vector<QVProvider*> mRunning;
    // Taken from the queue by a thread starting them outside the lock.
    std::vector<QVProvider*> mStarting;
    std::vector<std::pair<QVProvider*, bool>> mEnded;
    // Sounds whose header the loader is to read, in registration order, and
    // those it has read, for an idle pass to describe; under the queue lock.
    std::deque<QVProvider*> mHeaderQueue;
    std::vector<QVProvider*> mHeadersRead;
    // Main thread: the IDs of undescribed sounds tracks name (kept when
    // they cannot be read), and those described whose tracks are not told.
    std::unordered_set<QVProviderID> mNamedUndescribed;
    std::vector<QVProviderID> mNamedDescribed;
    // Notices waiting for their sounds' descriptions, in order.
    struct WaitingNotice {
        std::string heading;
        std::deque<QVProviderID> waiting;
        std::string listed;
    };
    std::vector<WaitingNotice> mWaitingNotices;
    // The loader's copy of the loads running, stepped outside the lock.
    std::vector<QVProvider*> mStepping;
    // Sounds decoded or refused past the mapping budget, not yet told.
    unsigned int mDecodedPastBudget = 0;
    AKString mRefusedPastBudget;
    unsigned int mRefusedPastBudgetCount = 0;
    AKFilePath mSoundsBasePath;
    unsigned int mListStamp;
    std::atomic<unsigned int> mLoadStamp;
    int mDelay = 0;
    double mDelayStartMicroSec = 0.0;
    unsigned int mLoading = 0;
    unsigned int mFinished = 0;
    unsigned long long mMemory = 0;
    mutable int mLostCount = 0;
    mutable ATArray<QVProvider*> mSortedCache;
    mutable QVProviderIDArray mIDCache;
    QVProviderDamageWatch mDamageWatch{*this};
};

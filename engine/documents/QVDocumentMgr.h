#pragma once

// QVDocumentMgr: the engine's registry of open documents that are not
// private, and the audio device's entry into the engine.
//
// It keeps the documents in the order they were registered, gives each ID
// its slot in a direct-access table (IDs up to 9999; a larger ID turns
// direct access off for good and look-ups then walk the list), remembers the
// active document, resolves document file paths against a base folder and
// closes documents. It prepares every real-time document (document flag 4)
// for the device format and mixes the blocks of the listed ones into one
// block per device callback, keeping a smoothed figure of the share of the
// block's duration that mixing took.
//
// Until the device is prepared the format is a valid default (2 channels,
// blocks of 512 frames, 48000 Hz), so plug-in instances can be made; there
// is no mix buffer then, and blocks are empty.
//
// The manager does not own the documents, except that closing all of them
// deletes them.
//
// Threads:
// - The rule: a thread other than the message thread reads a document only
//   inside a hold (QVDocumentHold), from the look-up to the end of its
//   work, notices to the document's views included; a holder never waits
//   for the message thread, so a close never waits for a hold for long.
//   The holders: OSC sections (QVOscInterpreter), MIDI messages
//   (QVMidiGandler::HandleMidiInputPacket) and a host's block pulls
//   (_QX_audioCopyNextBuffer32/64). The provider loader, the bounce worker
//   (its job's private document, deleted only while the worker is paused),
//   the recorder (its pushes run inside a block, its writes on the message
//   thread) and the script watcher (a stop flag) read no registered
//   document.
// - While a document is made or opened: it is registered from its
//   construction (AddDocument, by the document itself), and its open holds
//   an edit of its tree from its first object to its last, the windows kept
//   live meanwhile. Only the open writes it then. It is listed only once its
//   new or open has succeeded (ListDocument, by the document itself, on the
//   message thread): until then the ID list leaves it out, and look-ups by
//   ID and name and holds find nothing, at once, so every door that takes a
//   document ID from outside (the C-style interface, and the scripts, OSC
//   and MIDI through it or the active document) answers "unknown document"
//   and never waits for the open nor acts on the half-made document. Its ID
//   is the one it keeps once listed. What only the message thread's own
//   work reads sees it registered: the file path look-up (a file being
//   opened is taken), the device's preparation (its source is made ready,
//   not heard), the whole list and the closes. The active document is
//   chosen here alone (SetActiveDocument, message thread: the window
//   brought to the front, the new and open commands), and a document
//   becomes active only once its new or open has succeeded, so OSC and
//   MIDI, which act on the active document only, act at once on the
//   document active before and never wait for the open.
// - The device mix hears the listed documents only, and the mix's list
//   changes under the gate alone (QVDocumentMgrBusyGate), on the message
//   thread: ListDocument adds a document once its new or open has
//   succeeded (its tree and players made, its source live), so no block
//   plays a document half read; RemoveDocument takes it out as the first
//   step of every close (QVDocument::Delete, the destructors), before its
//   window, source, players or tree are torn down, and a failed open
//   removes a document the mix never played. Nothing else changes that
//   list: a block plays a document whole or not at all.
// - Writers of a document's values, marks, history and file, and their one
//   hand-over with saves: QVDocument.h's threads table.
// - Message thread: registration, listing, removal, activation, closing,
//   the device preparation and release (the device glue may call these two
//   from its own thread), the name and path look-ups, the ID list.
// - Audio device thread: PullRealTimeAudioBlock (and its copying form)
//   only. It never waits, locks or allocates: QVDocumentMgrBusyGate keeps
//   the list, the format and the mix buffer still from the start of a block
//   to the end of its reader's copy out of the mix (its hold on every
//   document it mixes), and when a change holds them the block is skipped
//   instead (the caller plays silence). No pointer to the mix leaves the
//   gate.
// - Any thread: GetDocumentByID, GetActiveDocumentID, GetActiveDocument,
//   GetLoad, IsBusy. Look-ups by ID never race the growth of the table:
//   table entries never move (QVDocumentIDTable), and once direct access is
//   off the list walk holds a mutex that the message thread takes while it
//   changes the list. A pointer found this way is only an answer: another
//   thread holds the document before it reads it (QVDocumentHold, by ID).
//   Taking and dropping a hold never locks, waits or allocates
//   (QVDocumentHoldCells), so a host's audio thread may hold too; removing
//   a document waits until every hold on it is dropped, so it is never
//   deleted under a holder.

#include "foundation/files/AKFilePath.h"
#include "foundation/text/AKString.h"
#include "foundation/containers/ATArray.h"
#include "audio/format/QVAudioInfo.h"
#include "audio/services/QVAudioServices.h"
#include "engine/documents/QVDocumentHoldCells.h"
#include "engine/documents/QVDocumentIDTable.h"
#include "engine/documents/QVDocumentMgrBusyGate.h"
#include "audio/buffers/QXSampleBuffer.h"

#include <atomic>
#include <mutex>

class QVDocument;

constexpr unsigned int kQVDocumentMgrDefaultChannelCount = 2;
constexpr unsigned long long kQVDocumentMgrDefaultBlockFrameCount = 512;
constexpr double kQVDocumentMgrDefaultSampleRate = 48000.0;

// The share of the previous load kept at each block: load += k × (new − load).
constexpr double kQVDocumentMgrLoadSmoothing = 0.2;

// A removal waits for the holds on its document in steps of this many
// microseconds, and says so in the log once it has waited a second.
constexpr double kQVDocumentMgrHoldWaitStepMicroSec = 10.0;
constexpr double kQVDocumentMgrHoldWaitWarningMicroSec = 1000000.0;

class QVDocumentHold;

class QVDocumentMgr
{
public:
    static QVDocumentMgr sShared;

    QVDocumentMgr();
    ~QVDocumentMgr();

    QVDocumentMgr(QVDocumentMgr const&) = delete;
    QVDocumentMgr& operator=(QVDocumentMgr const&) = delete;

    // --- Registration (documents call these themselves) ---

    // Appends the document; nothing for null or an ID already registered.
    // A real-time document with an audio source is prepared for the device
    // format first when the device is prepared. A document already whole
    // (IsInitialized) is listed at once; any other waits for ListDocument.
    void AddDocument(QVDocument* document);
    // The registered document's new or open has succeeded: from now on it is
    // in the ID list, found by ID and name, held and mixed (from the next
    // block, waiting for the block in progress). Nothing for a document not
    // registered or already listed.
    void ListDocument(QVDocument* document);
    // Removes it, keeping the order of the others (no block mixes it once
    // this returns: the block in progress ends first); nothing when absent.
    // Then waits until no other thread holds it (QVDocumentHold), releases its
    // source (real-time), forgets it as the active document and drops the
    // duplicate sound registrations no one uses any more. Never called
    // inside an edit of the document's tree: a holder may be waiting for it.
    void RemoveDocument(QVDocument* document);

    // --- Look-ups ---

    // The listed document of that ID, or null (always for 0, and for a
    // document still opening). Any thread.
    QVDocument* GetDocumentByID(QVDocumentID documentID) const;
    // The first listed document of exactly that name; null for the empty
    // name.
    QVDocument* GetDocumentByName(AKString const& name) const;
    // The first registered document, opening or listed, whose file path
    // equals the path resolved without extension; null for the empty path.
    QVDocument* GetDocumentByFilePath(AKFilePath const& path) const;
    // The IDs of the listed documents in list order (cached until the
    // listed documents change).
    ATArray<QVDocumentID> const& GetDocumentIDs() const;
    // Whether the document is listed: registered, its new or open over.
    bool IsListed(QVDocument const* document) const;
    // Every registered document, those still opening included.
    ATArray<QVDocument*> const& GetDocuments() const { return mDocuments; }
    unsigned int CountDocuments() const { return mDocuments.Count(); }
    bool IsDirectAccessOn() const { return mDirectAccess.load(std::memory_order_acquire); }

    // --- Active document ---

    // Stores the document's ID (0 for null) and returns it. A document not
    // yet whole (its new or open has not succeeded) is refused: the active
    // document stays, and its ID is returned.
    QVDocumentID SetActiveDocument(QVDocument* document);
    QVDocumentID GetActiveDocumentID() const { return mActiveDocumentID.load(std::memory_order_acquire); }
    QVDocument* GetActiveDocument() const { return GetDocumentByID(GetActiveDocumentID()); }

    // --- File paths ---

    // Kept in directory form; the empty path means the application folder.
    void SetDocumentsBasePath(AKFilePath const& folder);
    AKFilePath const& GetDocumentsBasePath() const { return mBasePath; }
    // Sets the extension when one is given, makes a relative path absolute
    // against the base folder (or the application folder), simplifies it.
    void ResolveDocumentFilePath(AKFilePath* path, AKString const& extension) const;
    // The same with the extension of the document type (none for an
    // unknown type).
    void ResolveDocumentFilePath(AKFilePath* path, unsigned int documentType) const;

    // --- All documents ---

    // Asks every document to refresh its views.
    void ForceRefreshAllDocuments();
    // Deletes every document, last first.
    void CloseAllDocuments();
    // The engine stop: closes every document. Nothing left the second time.
    void Terminate();
    // Asks the documents to close, last first, until none is left (false)
    // or a close is cancelled (true, the earlier documents stay open). A
    // close that leaves its document registered counts as cancelled, and so
    // does a document still opening, which is not asked. The answer is also
    // written to `cancelled` when given.
    bool DoCloseAllDocuments(unsigned int flags, bool* cancelled);

    // The framed count of documents, then each document's log.
    void LogInfo(int level) const;

    // --- Audio device ---

    // Takes the device format, allocates the mix buffer and prepares every
    // real-time document, waiting for the block in progress.
    void PrepareRealTimeAudioResources(QVAudioInfo const& format);
    // Forgets the format, frees the mix buffer and releases every real-time
    // document, waiting for the block in progress.
    void ReleaseRealTimeAudioResources();
    // What reads a block of the mix: called on the audio thread while the
    // manager's gate holds the mix and the device format, so that no
    // preparation or release can resize or free the mix under its copy. It
    // must not keep the mix, nor allocate, lock, log or wait.
    class MixReader
    {
    public:
        // The block (its working channels and frames; none when no device
        // format is prepared) and the device format.
        virtual void ReadMix(QXSampleBuffer<double> const& mix, QVAudioInfo const& format) = 0;

    protected:
        ~MixReader() = default;
    };
    // Audio thread, the one door to the mix. Mixes the next block of
    // `frameCount` frames (0: the device's block size; no more than the mix
    // buffer holds) of every listed real-time document (silence when no
    // source gave a block) and hands it to `reader` before the gate is
    // left. False, the reader not called, when a change holds the
    // documents: the block is skipped and the caller plays silence. Never
    // waits.
    bool PullRealTimeAudioBlock(unsigned long long frameCount, MixReader& reader);
    // The same with a callable taking (mix, format) as the reader.
    template <class Read>
    bool PullRealTimeAudioBlockWith(unsigned long long frameCount, Read&& read)
    {
        class Reader final : public MixReader
        {
        public:
            explicit Reader(Read& read) : mRead(read) {}
            void ReadMix(QXSampleBuffer<double> const& mix, QVAudioInfo const& format) override { mRead(mix, format); }

        private:
            Read& mRead;
        };
        Reader reader(read);
        return PullRealTimeAudioBlock(frameCount, reader);
    }
    // The same block copied into the caller's buffer (its channels and
    // frames paired with the mix's, the rest zeroed) under the gate. False,
    // with the buffer zeroed, when the block is skipped.
    bool CopyNextRealTimeAudioBlock(QXSampleBuffer<double>* destination, unsigned long long frameCount);

    // The device format (channels, block size as the frame count, rate).
    QVAudioInfo const& GetCurrentAudioInfo() const { return mAudioInfo; }
    // Whether a device format is prepared (the mix buffer exists).
    bool IsAudioPrepared() const { return mAudioPrepared; }
    // The smoothed cost of a block relative to its duration. Any thread.
    double GetLoad() const { return mLoad.load(std::memory_order_relaxed); }
    // Whether a block is being mixed right now. Any thread.
    bool IsBusy() const { return mGate.IsAudioBusy(); }

    // The microsecond clock a block's cost is measured with: the application
    // clock unless replaced (null restores it). Set while no block runs.
    using Clock = double (*)();
    void SetClock(Clock clock);

private:
    friend class QVDocumentHold;
    // Any thread: the registered document of that ID, held through *cell
    // until QVDocumentHoldCells::Drop; null when none.
    QVDocument* HoldDocument(QVDocumentID documentID, QVDocumentHoldCells::Cell** cell) const;
    // Message thread: until the withdrawn document's holds are dropped.
    void LowWaitForHolds(QVDocument const* document, QVDocumentHoldCells::Cell const* cell) const;
    // Main thread (or under the list mutex): the document of that ID in
    // `documents`, by walk.
    static QVDocument* LowFindIn(ATArray<QVDocument*> const& documents, QVDocumentID documentID);
    void LowForgetCachedIDs() { mCachedIDs.Clear(); }
    // Audio thread, gate entered: mixes the block into the mix buffer.
    void LowMixBlock(unsigned long long frameCount, double start);

    ATArray<QVDocument*> mDocuments;
    // The listed ones, in the order of mDocuments; only they are in the
    // table and the hold cells.
    ATArray<QVDocument*> mListed;
    QVDocumentIDTable mTable;
    std::atomic<bool> mDirectAccess{true};
    // Held by the message thread while it changes the list, and by readers
    // on other threads while they walk it (direct access off).
    mutable std::mutex mListMutex;
    QVDocumentHoldCells mHolds;
    std::atomic<QVDocumentID> mActiveDocumentID{kQVNullDocumentID};
    AKFilePath mBasePath;
    mutable ATArray<QVDocumentID> mCachedIDs;

    QVDocumentMgrBusyGate mGate;
    QVAudioInfo mAudioInfo;
    bool mAudioPrepared = false;
    QXSampleBuffer<double> mMix;
    std::atomic<double> mLoad{0.0};
    Clock mClock;
};

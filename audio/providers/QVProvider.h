#pragma once

// QVProvider: one sound file held for playback and display. It knows its
// path and file info, loads the samples progressively (decoded to float, or
// for raw PCM files by mapping the file), builds the min/max envelope while
// loading and answers copies of its samples.
//
// Threads:
//
// - The description (mode, reader name, file info, error, texts): written
//   by the main thread only, while it constructs, re-initialises
//   (Reinit), describes (SettleHeader) or settles a load (SettleLoad).
//   Reinit rewrites the file info (channel count, rate, format) while
//   blocks play the provider (Replace Sound, Retrieve Lost Sounds, a reload),
//   so a block never reads it: it reads the channel count and rate of the
//   published sound it loaded (GetSoundShape), which never change while the
//   sound is published, and the sound it reads holds both.
// - The header read for a description given later: written by the thread
//   that reads it (the loader thread, or the main thread in SettleHeader),
//   the load lock held, before the header counts as read.
// - The hand-over of a description given later to other threads: the main
//   thread writes the description, then publishes it by setting the
//   described flag (release); any other thread reads the file info only
//   through GetDescribedInfo, which answers the empty info until the flag
//   is seen (acquire). A track of an opened document may name a sound still
//   undescribed: it has no published sound yet, so the block (which reads
//   GetSoundShape) plays it as silence.
//
// A provider made to be described later (the provider manager's
// RegisterProviderDescribedLater) is listed idle and undescribed: its file
// info is cleared, its texts name only the file, no load starts, and no
// track may name it. The loader thread reads its header; an idle pass of
// the main thread then describes it with what was read (SettleHeader).
// Whoever needs the description at once waits for it explicitly with
// SettleHeader (the manager's DescribeNow), which reads the header on the
// calling thread when the loader has not, or waits for the loader's read in
// progress.
//
// Loads: the main thread constructs and re-initialises; the loader thread
// and the main thread start and end loads (the step's lock keeps them
// apart), the loader runs LowLoadNext on providers in state 1 only; the
// texts change on the main thread (SettleLoad after a load; a synchronous
// load settles itself);
// the audio thread copies samples from providers not in state 0. The
// readable sound is published through an atomic pointer and is never freed
// under a reader: taking it back hands it to QVProviderReleaseQueue. Whoever
// re-initialises a provider that the loader thread may walk pauses that
// thread first (the provider manager does).
//
// One thread at a time runs a load: every loading step, and every release
// of what a load uses, holds the provider's load lock. A step that finds
// it held by another thread does nothing (that thread runs the load), and
// LoadSoundSync holds it from start to end, so the loader thread never
// steps a sound loaded synchronously. The audio thread never takes it.

#include "foundation/geometry/AGRect.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/text/AKString.h"
#include "audio/format/QVAudioInfo.h"
#include "audio/providers/QVProviderID.h"
#include "audio/providers/QVProviderSound.h"
#include "audio/buffers/QXSampleInterleaved.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class QVSoundFileReader;

// Loading states.
constexpr unsigned int kQVProviderStateIdle = 0;
constexpr unsigned int kQVProviderStateLoading = 1;
constexpr unsigned int kQVProviderStateLoaded = 2;  // waiting for its end step
constexpr unsigned int kQVProviderStateDone = 3;

// Errors.
constexpr unsigned int kQVProviderErrorNone = 0;
constexpr unsigned int kQVProviderErrorNotFound = 1;  // the sound is lost
// There but unreadable: not a sound it can read, not a regular file
// (GetIrregularKind), still being written (IsStillBeingWritten), or refused
// by the system (GetRefusal).
constexpr unsigned int kQVProviderErrorUnusable = 2;

// Consecutive empty loading steps after which a sound counts as shorter
// than announced.
constexpr unsigned int kQVProviderMaxEmptyReads = 11;

constexpr double kQVProviderUIDataColorDarkenCoeff = 0.7;

// How a load met the budget of memory mappings (QVProviderMapBudget).
constexpr unsigned int kQVProviderWithinMapBudget = 0;
constexpr unsigned int kQVProviderDecodedPastMapBudget = 1;  // a mapped sound decoded instead
constexpr unsigned int kQVProviderRefusedPastMapBudget = 2;  // not loaded: it needed mappings

// The data colour of an index (0 to 7) and optionally its localised name;
// opaque black and an empty name above 7.
AGColor QVProviderGetUIDataColor(unsigned int index, AKString* name);

class QVProvider
{
public:
    // Takes the next ID, then points at the file (Reinit); without
    // `describeNow`, only names the file, its header left to ReadHeader and
    // SettleHeader.
    explicit QVProvider(AKFilePath const& path, bool describeNow = true);
    ~QVProvider();

    QVProvider(QVProvider const&) = delete;
    QVProvider& operator=(QVProvider const&) = delete;

    // The counter of IDs, never reset within a run.
    static QVProviderID PeekNextID();
    // For tests that need IDs in a given range: the next provider gets this ID.
    static void SetNextIDForTesting(QVProviderID id);

    // Points at a file and reads its info: 0 (state 0, mode 1 or 2), or
    // -576 (state 3, error 1) / -575 (state 3, error 2), logged. The old
    // sound is taken back first.
    int Reinit(AKFilePath const& path);

    // Any thread, the load lock taken: reads the header of a provider to be
    // described later, for SettleHeader; nothing once read or described.
    void ReadHeader();
    // Main thread: describes the provider with its header, read here when
    // no thread has read it yet; 0, or Reinit's codes for a file that cannot
    // be read (logged). 0 at once for a described provider.
    int SettleHeader();
    bool IsDescribed() const { return mDescribed.load(std::memory_order_acquire); }

    // Loads everything on the calling thread: an idle sound from its start,
    // one the loader is loading from where it is, after the loader's step
    // in progress; 0 at once when done.
    int LoadSoundSync();
    // The three loading steps (main, loader, main thread). Each does nothing
    // while another thread runs the load: the start and the next step answer
    // -578, as in a state they do not apply to.
    int LowLoadStart();
    int LowLoadNext();
    void LowLoadEnd();
    // Releases the loading resources; keep leaves the sound readable. Waits
    // for a load step on another thread.
    void LowFreeMemory(bool keep);
    void LowBuildStatusStrings();
    // Main thread, once a load ended on any thread: the texts and the reader
    // name take what the load found (a load off the main thread leaves them
    // to this, as the views read them). Nothing while another thread runs a
    // load of the provider: that load settles it when it ends.
    void SettleLoad();
    void LogInfo(unsigned int level) const;

    // Whether the mapped sound lost pages under a read: its file was cut or
    // rewritten on disk meanwhile, and those pages read as silence (see
    // AKMappingGuard). Any thread.
    bool IsMappedSoundDamaged() const;
    // Main thread, the loader paused: a damaged mapped sound is taken back
    // and the provider is done with the error of a sound that cannot be
    // read (lost when the file is gone), logged; true when that happened.
    bool DropDamagedSound();
    // Whether the file at the path is no longer the one the sound was read
    // from: its header read again says another format, channel count, rate,
    // length or sample layout, or a mapped sound's header bytes changed
    // (QVProviderSoundHeaderHolds). Main thread.
    bool IsFileRewritten() const;

    // --- Queries ---
    QVProviderID GetID() const { return mID; }
    unsigned int GetMode() const { return mMode.load(std::memory_order_acquire); }
    unsigned int GetState() const { return mState.load(std::memory_order_acquire); }
    unsigned int GetError() const { return mError.load(std::memory_order_acquire); }
    // The system's reason (an errno value) for refusing to open the file
    // when that made the provider fail, as too many open files; 0 when the
    // file opened or is missing. Main thread.
    int GetRefusal() const { return mRefusal.load(std::memory_order_acquire); }
    // What stands at the path when that is not a regular file (a named
    // pipe, a device, a socket, a folder), in words for the person ("a named
    // pipe (FIFO)"); null for a file. Such an entry is never opened. Main
    // thread.
    char const* GetIrregularKind() const { return mIrregularKind.load(std::memory_order_acquire); }
    // Whether the file could not be read because another program is still
    // writing it: its header announces no samples yet while samples follow.
    // Main thread.
    bool IsStillBeingWritten() const { return mStillBeingWritten.load(std::memory_order_acquire); }
    // Why the sound cannot be read, in words for a notice: "not found", "a
    // named pipe (FIFO), not a regular file", "still being written" or "not
    // a sound it can read"; empty without error.
    std::string GetErrorReason() const;
    // How the last load met the budget of memory mappings.
    unsigned int GetMapBudgetOutcome() const { return mMapBudgetOutcome.load(std::memory_order_acquire); }
    AKString const& GetReaderName() const { return mReaderName; }
    AKFilePath const& GetPath() const { return mPath; }
    AKString const& GetShortName() const { return mShortName; }
    // Main thread (and the loader thread while the main thread keeps it
    // paused): the description, empty while the sound waits for it. A block
    // reads GetSoundShape instead.
    QVAudioFileInfo const& GetFileInfo() const { return mFileInfo; }
    // Any thread: the description once published, the empty info before
    // (see the threads above).
    QVAudioFileInfo const& GetDescribedInfo() const { return IsDescribed() ? mFileInfo : sUndescribedInfo; }
    QVAudioInfo const& GetSavedInfo() const { return mSavedInfo; }
    void SetSavedInfo(QVAudioInfo const& info) { mSavedInfo = info; }
    unsigned long long GetBlockFrames() const { return mBlockFrames; }
    AKString const& GetInfoString() const { return mInfoString; }
    AKString const& GetNameAndInfoString() const { return mNameAndInfoString; }
    AGColor GetColor() const { return mColor; }
    // The readable sound, null when none; see QVProviderSound. Off the main
    // thread, load it inside a read section (QVProviderReaders::Scope) and
    // read it only there. Sequentially consistent: see QVProviderReaders.
    QVProviderSound const* GetSound() const { return mSound.load(); }
    // The channel count and rate of the published sound, both 0 when none
    // is: what a block reads the provider as. Any thread inside a read
    // section; allocates, locks and logs nothing.
    QVProviderShape GetSoundShape() const
    {
        QVProviderSound const* const sound = GetSound();
        return sound != nullptr ? QVProviderShape{sound->channelCount, sound->sampleRate} : QVProviderShape{};
    }
    // The envelope, null when none is built.
    QVSampleEnvelope const* GetEnvelope() const;

    // Some samples of the sound were not finite (NaN or infinite) and read
    // as silence; warning 512 was logged when they were found.
    bool HasNonFiniteSamples() const { return mNonFiniteSamples.load(std::memory_order_acquire); }

    unsigned long long LoadingFrameCount() const;
    double LoadingProgress() const;
    bool IsSoundDataCompletelyAvailable() const;
    unsigned long long GetUsedMemory() const;

    // --- Copies (any thread that keeps to a published sound) ---

    // Copies the sound from a frame position (negative allowed) into the
    // destination's working range; destination or source channel -1 for
    // all. Allocates, locks and logs nothing.
    template <class T>
    bool CopySampleBuffer(QXSampleBuffer<T>* destination, int destinationChannel, int sourceChannel, long long position,
                          bool zero, unsigned long long* copied) const;
    // Interleaved frames of every channel from `first`; count in: wanted,
    // out: copied. The rest of the wanted frames is zeroed.
    template <class T>
    bool CopyRawInterleavedSampleBuffer(T* destination, unsigned long long* count, unsigned long long first) const;

private:
    // The loading steps and the release, the load lock held.
    int LockedLoadStart();
    int LockedLoadNext();
    void LockedLoadEnd();
    void LockedFreeMemory(bool keep);
    void LockedSettleLoad();
    int LowLoadStartMapped(QVProviderSound* sound);
    int LowLoadStartDecoded(QVProviderSound* sound);
    int LowLoadNextMapped(QVProviderSound* sound, unsigned long long* delivered);
    bool IntegrateRun(QVSampleEnvelope& envelope, QVSampleRawPCMData const& run, unsigned long long frame);
    int LowLoadNextDecoded(QVProviderSound* sound, unsigned long long* delivered);
    // The sound being loaded: the one published, or a mapped one whose
    // samples are being checked.
    QVProviderSound* LoadingSound() const;
    // Frames of a published sound a reader on any thread may take: those the
    // loader has published while a decoded sound loads (the rest is still
    // being written and reads as silence), all of them otherwise.
    unsigned long long ReadableFrames(QVProviderSound const& sound) const;
    // Logs the warning of non-finite samples, once per file.
    void NoteNonFiniteSamples();
    // Hands a sound to the readers, its file watched when it is mapped
    // (QVProviderFileWatch).
    void PublishSound(QVProviderSound* sound);
    // Takes the sound back from the readers, stops watching its file and
    // hands it to the release queue.
    void UnpublishSound();
    unsigned int MissingOrUnusable() const;
    // Gives the provider the description of a header read with that
    // status, the load lock held; Reinit's answer.
    int LockedDescribe(int readStatus, QVAudioFileInfo const& info, AKString const& readerName);
    // The error of a provider whose file could not be read, with the reason
    // of a system that refuses to open it, logged once (see GetRefusal).
    unsigned int NoteFailure();

    static std::atomic<QVProviderID> sNextID;
    static QVAudioFileInfo const sUndescribedInfo;

    QVProviderID const mID;
    // Held by the thread running a loading step or a release of what a load
    // uses: the loader thread, the main thread, or a caller of LoadSoundSync.
    std::mutex mLoadLock;
    std::atomic<unsigned int> mMode{kQVProviderModeNone};
    AKString mReaderName;
    AKFilePath mPath;
    AKString mShortName;
    QVAudioFileInfo mFileInfo;
    QVAudioInfo mSavedInfo;
    std::atomic<unsigned int> mState{kQVProviderStateIdle};
    std::atomic<unsigned int> mError{kQVProviderErrorNone};
    std::atomic<int> mRefusal{0};
    std::atomic<char const*> mIrregularKind{nullptr};
    std::atomic<bool> mStillBeingWritten{false};
    std::atomic<bool> mDescribed{true};
    // A header read for a later description, under the load lock.
    std::atomic<bool> mHeaderRead{false};
    int mHeaderStatus = 0;
    QVAudioFileInfo mHeaderInfo;
    AKString mHeaderReaderName;
    std::atomic<unsigned int> mMapBudgetOutcome{kQVProviderWithinMapBudget};
    // Set by a load that changed what the texts say, taken by SettleLoad.
    bool mTextsStale = false;
    AKString mLoadReaderName;  // the name of the reader a load opened, for SettleLoad
    std::atomic<unsigned long long> mLoadedFrames{0};
    unsigned long long mBlockFrames = 0;
    unsigned int mEmptyReads = 0;
    std::atomic<QVProviderSound*> mSound{nullptr};
    // A mapped sound of floats is published only once the loader has found
    // every sample finite: until then the loader alone reads it. One that
    // holds any is decoded instead, its non-finite samples made silent.
    QVProviderSound* mUncheckedSound = nullptr;
    bool mDecodeInstead = false;  // set by the loader, taken by LowLoadEnd
    std::atomic<bool> mNonFiniteSamples{false};
    QXSampleInterleaved<float> mReadBlock;     // decoded, while loading
    QVSoundFileReader* mReader = nullptr;      // decoded, while loading
    QXSampleBuffer<float> mStagingBlock;       // mapped: the envelope's feed
    std::vector<unsigned char> mStagingBytes;  // mapped: a run of the file's bytes read for that feed
    AKString mInfoString;
    AKString mNameAndInfoString;
    AGColor mColor;
};

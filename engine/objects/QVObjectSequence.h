#pragma once

// QVObjectSequence: the unit a document plays. A sequence sits in the
// sequence folder and holds tracks and players (single and multi) as tree
// children; each player reads every track of the sequence at its own time,
// and the sequence adds its level, pan and optional plug-in over their sum.
//
// Its fast links cache what the audio path and the views need without
// walking the tree: the typed child arrays, every playable of the sequence
// in one array (itself, its players, then the subs of its multi-players),
// their time intervals, the full interval of its tracks, the count of
// plug-ins among its players, and the followed player the sequence view
// scrolls with. Unlabelled players receive the free colour labels.
//
// Main thread only, except the play, mute and solo operations that the
// parameter table may also run on the OSC and MIDI input threads.

#include "tree/nodes/AKNodeID.h"
#include "tree/nodes/AKNodeIDArray.h"
#include "foundation/system/AKTimeIntv.h"
#include "foundation/containers/ATArray.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVPresetsBlock.h"

class QVObjectFolderSequence;
class QVObjectTrack;

typedef ATObjectArray<QVObjectTrack> QVObjectTrackArray;
typedef ATArray<AKTimeIntv> QVTimeIntvArray;

class QVObjectSequence : public QVObjectPlayable
{
public:
    AKCLASS_DECLARE_CONCRETE_HOOKS(QVObjectSequence, "sequenc")

    QVObjectSequence();
    ~QVObjectSequence() override;

    // --- Object protocol ---

    // The playable's forms, then the followed player's ID ("FollowID"). A
    // followed player no longer among the players is written as no ID. The
    // values no command records, besides the playable's: the followed player
    // (the table's one row, recordable) and the presets with their recall
    // duration (QVPresetsBlock::KeptValueTable), which a re-read in place
    // keeps.
    static QVKeptValueTable<QVObjectSequence> const& KeptValueTable();
    int akmInitFromFile(AKFile const& file, AKReadKind kind) override;
    int akmWriteToFile(AKFile& file) const override;
    int akmInitFromDictionary(AKDictionary const& dictionary, AKReadKind kind) override;
    int akmWriteToDictionary(AKDictionary& dictionary) const override;
    void akmGrabKeptValues(AKDictionary& values) const override;
    bool akmSetKeptValues(AKDictionary const& values) override;
    // Tracks and players.
    AKClass const** akmGetAuthoChildClasses() const override;
    int akmRenumberExtraNodeIDs(AKTreeRenum const& renum) override;
    // The stored name, or "Sequence".
    AKString akmGetName() const override;

    // --- Poolable ---

    // Refreshes the typed arrays when the link stamps moved, then always the
    // full interval. The index is not kept.
    void SynchronizeFLFastLinks(AKObject* parent, unsigned int index) override;
    AKString GetFLDynamicName(bool ignoreName, bool* isName) const override;
    unsigned int PoolableStampSubLinks() const override;
    unsigned int PoolableStampFarSubLinks() const override;

    // --- Playable ---

    // 0 stops and 1 starts every player; 2 or more starts them all when none
    // plays, else stops them all. True when a player changed.
    bool SetUserPlay(unsigned int play) override;
    // Sequences are soloed against the other sequences of the folder.
    bool SetUserMute(unsigned int mute) override;
    bool SetUserSolo(unsigned int solo) override;
    // Passed to every player; true when one of them changed
    // (QVObjectSequenceTransport.cpp).
    bool DoUserToBegin() override;
    bool DoUserToEnd() override;
    bool DoUserPeekPhases() override;
    bool DoUserPokePhases() override;
    // A starter's behaviours that go back act on the players: the sequence
    // plays while one of them plays normally, and each player keeps and
    // goes back to its own start time; the sequence's time selection stays.
    bool IsSmartPlaying() const override;
    void KeepSmartPlayStartTime() override;
    void DoSmartPlayBack() override;

    // --- Time selection (QVObjectSequenceTimeSel.cpp) ---

    // The time selection a person gives, from its begin to its end: a drag
    // on the tracks, the typed fields, a command's result range (undo and
    // redo too), OSC's "selection". Every such door writes it here: the
    // view's and the inspector's on the message thread, OSC's on its own
    // thread inside a read of the tree guard (Time and Span are thread-safe
    // user values; the tracks' end is a fast link the message thread
    // keeps). It keeps to the tracks, from 0 to the end of the longest (no end while they have no
    // length). One given anew (its length changes from the one shown, see
    // GetShownTimeSel) keeps the end that lies on the tracks, one only
    // moved keeps its length against the end it ran past, and so does one
    // wholly outside them. A length within 1e-6 of 0 removes it; a shorter
    // one is raised to the minimum span. The parameter table and the bounce
    // set Time and Span directly: their intervals may run outside the
    // sequence, and so may one read from a file.
    bool SetUserTimeSel(AKTimeIntv interval);
    // Time -/+ Span/2, or the null interval without a span.
    AKTimeIntv GetUserTimeSel() const;
    // The time selection as the view shows it, which the person's commands
    // over the selection take (a part dragged out or dropped, the bounce
    // and the copy of the selection, the inspector's fields): within the
    // tracks, the null interval when none of it lies on them.
    AKTimeIntv GetShownTimeSel() const;

    // --- Fast links ---

    QVObjectFolderSequence* GetFLFolder() const { return mFolder; }
    QVObjectTrackArray const& GetFLSubTracks() const { return mTracks; }
    // The tracks as poolables: what the single players of the sequence read.
    QVObjectPoolableArray const& GetFLSubTrackPoolables() const { return mTrackPoolables; }
    QVObjectPlayableArray const& GetFLSubPlayers() const { return mPlayers; }
    // The sequence, its players, then the subs of each multi-player.
    QVObjectPlayableArray const& GetFLAllPlayables() const { return mAllPlayables; }
    // One ID per child, 0 for a negative one; rebuilt when empty.
    AKNodeIDArray const& GetFLSubTrackIDs() const;
    AKNodeIDArray const& GetFLSubPlayableIDs() const;
    // Players and subs that carry a plug-in instance.
    int GetFLPluginCount() const { return mPluginCount.Get(); }
    // Whether a player plays, rewinds, forwards or scrubs (subs not looked at).
    bool IsFLSomeSubPlaying() const;

    // 0 to the largest end among the tracks.
    void SynchronizeFLFullIntv();
    AKTimeIntv GetFLFullIntv() const { return AKTimeIntv{0.0, mFullIntvEnd.Get()}; }

    // Time -/+ Span/2 of every player and of every entry of the
    // all-playables array; true when one of the latter moved.
    bool UpdateRTPlayableIntvs();
    QVTimeIntvArray const& GetRTPlayerIntvs() const { return mPlayerIntvs; }
    QVTimeIntvArray const& GetRTAllIntvs() const { return mAllIntvs; }
    // With a span, the window Time +- Span/2 (bounded); else the full
    // interval (not bounded).
    AKTimeIntv GetRTLiveTimeIntvForSub(bool* bounded) const override;

    // --- Followed player ---

    // Follows the only player of a sequence that has exactly one.
    void AutoSetupPlayableFollow();
    // False when already followed; the index is -1 for no ID or an ID that
    // names no player of the sequence.
    bool SetPlayableFollow(AKNodeID id);
    // The followed player (null, centre 0, for none) with the middle of its
    // interval.
    QVObjectPlayable* GetPlayableFollow(double* centre) const;
    AKNodeID GetPlayableFollowID(double* centre) const;
    // The ID kept, even when it names no player any more.
    AKNodeID GetFollowID() const { return mFollowID; }
    int GetFollowIndex() const { return mFollowIndex; }

    // Logs the sequence, then each of its tracks.
    void LogInfo(unsigned int level) const;

    // --- Presets (QVObjectSequencePresets.cpp) ---

    // Its recall is advanced by the document's block through DoSchedul.
    QVPresetsBlock& GetPresetsBlock() { return mPresetsBlock; }
    QVPresetsBlock const& GetPresetsBlock() const { return mPresetsBlock; }
    // The block's operations; the sequence is marked modified when the
    // block reports a change.
    bool DoUserPresetSave(unsigned int n);
    bool DoUserPresetClear(unsigned int n);
    bool DoUserPresetRecall(unsigned int n, bool* alreadyThere);
    // Raises the state stamp when the duration changed, so that views
    // follow a change made by OSC, MIDI or a script.
    bool SetUserPresetDur(double duration);
    double GetUserPresetDur() const { return mPresetsBlock.GetRecallDuration(); }

    // The sequence's own Solo follows its only player's (set by that
    // player's SetUserSolo): it goes with the player when the player leaves,
    // and comes with a soloed player that joins it alone.
    void FollowSoloOfOnlyPlayer(QVObjectPlayable const& player, bool solo);
    // Limits the time of a player carried in from elsewhere to the span of
    // the tracks, so that it does not stop at once past their end; true
    // when it moved. Run by the attach, which records the time (message
    // thread): a limit set outside a step would not come back with its undo.
    bool LimitTimeCarriedIn(QVObjectPlayable& player) const;

protected:
    void ChangeFLPluginCarrierCount(int delta) override;
    // No time of its own: offers its window, or its full interval, to its
    // players.
    QVPlayableRTState ComputeRTCurrStateSelf(QVPlayableRTState const& parent, QVPlayableRTState const& previous,
                                             double dt) const override;

private:
    void RefillChildren();
    void CompleteColorLabels();
    void RebuildAllPlayables();
    void RecountPlugins();
    void FindFollowIndex();
    void CarrySoloAcrossRefill(AKNodeID soloing, bool first);

    unsigned int mSubLinksSeen = kAKNullStampSync;
    unsigned int mFarSubLinksSeen = kAKNullStampSync;
    QVObjectFolderSequence* mFolder = nullptr;
    QVObjectTrackArray mTracks;
    QVObjectPoolableArray mTrackPoolables;
    QVObjectPlayableArray mPlayers;
    QVObjectPoolableArray mPlayerPoolables;
    QVObjectPlayableArray mAllPlayables;
    // Rewritten after every command while a block reads them: one aligned
    // value each, so a block never sees one half-written. The full interval
    // always begins at 0 and is kept as its end.
    QVPlayableValue<double> mFullIntvEnd{0.0};
    QVPlayableValue<int> mPluginCount{0};
    mutable AKNodeIDArray mTrackIDs;
    mutable AKNodeIDArray mPlayerIDs;
    QVTimeIntvArray mPlayerIntvs;
    QVTimeIntvArray mAllIntvs;
    AKNodeID mFollowID = kAKNullNodeID;
    int mFollowIndex = -1;
    // The player whose solo the sequence's Solo follows, while it is the
    // sequence's only player and soloed. Under the mute and solo lock:
    // written by that player's SetUserSolo (any thread that runs the
    // parameter table) and by every refill of the players on the message
    // thread, the one place every attach, detach, delete, undo and redo
    // passes.
    AKNodeID mSoloingPlayer = kAKNullNodeID;
    bool mPlayersFilled = false;
    QVPresetsBlock mPresetsBlock{this};
};

#pragma once

// CTreeSelector: the selection of objects of one document window. The
// selected state lives in the tree's per-client node states (the selector
// is one display client of the tree); the selector keeps a detached copy,
// the command parameter that menu commands and inspectors run on, and a
// change stamp that the bridge (menu bar) and the inspectors compare.
//
// A selection never mixes kinds: top-level sequences and players, players
// of one sequence, subs of one top-level multi-player, tracks of one
// sequence, or tracks of one sequence with a time range. Selecting is
// possible only while a user of the selection is open, each holding one
// select-mode bit: the commands drawer 1, the inspector 2, the MIDI
// inspector 4. With no bit set nothing is selected.
//
// Message thread only.

#include "control/handler/QVGandlerParam.h"
#include "foundation/values/AKStamps.h"
#include "tree/objects/AKNSClientID.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/selection/AKTreeSel.h"

class AKNode;
class AKTree;
class LRenderer;
class QVDocument;
class QVObjectPoolable;
class QVObjectSequence;

constexpr unsigned int kCTreeSelectModeCommands = 0x1;
constexpr unsigned int kCTreeSelectModeInspector = 0x2;
constexpr unsigned int kCTreeSelectModeMidi = 0x4;

// Kinds of selection.
constexpr unsigned int kCTreeSelKindNone = 0;        // empty, or mixed
constexpr unsigned int kCTreeSelKindTopLevel = 1;    // children of the sequences and players folders
constexpr unsigned int kCTreeSelKindSeqPlayers = 2;  // players of one sequence
constexpr unsigned int kCTreeSelKindSubPlayers = 3;  // subs of one top-level multi-player
constexpr unsigned int kCTreeSelKindTracks = 4;      // tracks of one sequence
constexpr unsigned int kCTreeSelKindTrackPart = 5;   // the same with a time range

class CTreeSelector
{
public:
    // The renderer is told to refresh after each change (may be null); the
    // document gives the command parameter its target (may be null).
    CTreeSelector(LRenderer* renderer, QVDocument* document, AKTree* tree);
    ~CTreeSelector();
    CTreeSelector(CTreeSelector const&) = delete;
    CTreeSelector& operator=(CTreeSelector const&) = delete;

    // --- Select mode ---

    // Sets (on) or clears the bits; false for bits 0 or no change. When the
    // last bit goes, the selection is emptied.
    bool SetTreeSelectMode(unsigned int bits, bool on);
    unsigned int GetTreeSelectMode() const { return fSelectMode; }

    // --- Commands ---

    void DoSelectAll();
    // With resetTime, a track part's sequence loses its time range.
    void DoDeselect(bool resetTime);
    // Before a click selects: shift, command or both extend the selection,
    // anything else deselects first.
    void DoDeselectAuto();

    // --- Objects ---

    bool IsUniqueSequenceSelected() const;
    bool LowIsObjectSelected(QVObjectPoolable const* object, bool withTime) const;
    // Mode 0 deselects, 1 selects, 2 or more toggles; an object of another
    // kind than the selection replaces it. True when something changed.
    bool LowDoObjectSelect(QVObjectPoolable* object, bool withTime, unsigned int mode);
    bool IsObjectOpened(QVObjectPoolable const* object) const;
    // Mode 0 closes, 1 opens, 2 or more toggles; closing deselects what the
    // object holds. False when the object already is as asked.
    bool LowDoObjectOpen(QVObjectPoolable* object, unsigned int mode);

    // --- Command results ---

    // The result's selection becomes the current one (only while a mode bit
    // is set, or for a move or copy of track parts). A time range moves the
    // sequence's own range unless the sequence is playing.
    void ApplyResultTreeSel(AKTreeActionParam const& param);

    // --- State ---

    AKTreeSel const& GetCurrentTreeSel() const { return fCurrentSel; }
    QVGandlerParam const& GetCurrentParam() const { return fCurrentParam; }
    unsigned int GetChangeStamp() const { return fChangeStamp; }
    // Raised by every change of the selection and by a request of the
    // menu bar's refresh.
    void IncrementChangeStamp() { ++fChangeStamp; }
    // The kind of the current selection with its own time flag.
    unsigned int GetCurrentKind() const;

    static unsigned int LowComputeTreeSelType(AKTreeSel const& selection, bool withTime);
    // Rebuilds the copy from the node states; true when the result is
    // coherent (a kind, or empty).
    bool LowRebuildCurrentTreeSel(bool withTime);

private:
    void ResetCurrentTreeSel();
    void UpdateCurrentParam();
    void DeselectAllNodes();
    void SetNodeSelected(AKNode* node, bool selected);
    void RequestRefresh();
    // The sequence owning a tracks selection, or null.
    QVObjectSequence* OwnerSequence() const;

    LRenderer* fRenderer;
    QVDocument* fDocument;
    AKTree* fTree;
    AKNSClientID fClientID = kAKNullNSClientID;
    unsigned int fSelectMode = 0;
    QVGandlerParam fCurrentParam;
    AKTreeSel fCurrentSel;
    unsigned int fChangeStamp = kAKNullStampVers;
};

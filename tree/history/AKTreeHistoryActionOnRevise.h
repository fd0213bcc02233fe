#pragma once

// History action of a revision of objects' data ('HREV').
//
// Payload, after the action ID of the 'ACTN' chunk:
//   the signature 'HREV' (big-endian);
//   the node IDs: unsigned 32-bit n, then n signed 32-bit IDs of the revised
//       nodes, in selection order;
//   one 'ARND' chunk of the revised nodes as they are after the revision,
//       with the with-children flag each followed by its descendants
//       depth-first; in every 'NODE' chunk the parent, previous and next
//       links are negated. Every 'NODE' chunk is a snapshot.
// Undoing re-reads each node's previous snapshot (the state before this
// revision) through the history file's snapshot list; redoing re-reads the
// payload's own chunks.
//
// A replay first appends the re-read nodes as they are at that moment to the
// history's second file (one 'ARND' chunk), and the opposite replay re-reads
// that record instead: a value that no command records and that a re-read
// takes away (a plug-in's settings since its attach, gone with the plug-in)
// comes back as it was when the replay took it, whatever was set since the
// step was recorded. Values a re-read keeps are kept either way.

#include "foundation/values/AKDictionary.h"
#include "tree/history/AKTreeHistoryAction.h"

class AKFile;

class AKTreeHistoryActionOnRevise : public AKTreeHistoryAction
{
public:
    // The more info is the caller's result dictionary, handed back by undo
    // and redo; withChildren extends the revision to every descendant.
    AKTreeHistoryActionOnRevise(int commandID, AKString const& name, AKTreeSel const& selection,
                                AKDictionary const& moreInfo, bool withChildren);

    // Also takes the history's second file.
    void Setup(AKTreeHistory const* history, unsigned int actionID, unsigned int groupNumber,
               unsigned long long chunkPosition) override;
    int Stack(AKHistoryFile& file) override;
    int Undo(AKHistoryFile const& file, bool inGroup, AKTreeSel* resultSel, AKDictionary* moreInfo) override;
    int Redo(AKHistoryFile const& file, bool inGroup, AKTreeSel* resultSel, AKDictionary* moreInfo) override;
    unsigned int ActionKindOnUndone() const override;
    unsigned int ActionKindOnRedone() const override;

private:
    // Reads the signature and the node IDs; the revised nodes, and those to
    // re-read (extended by their descendants with the flag).
    int ReadRevisedNodes(AKFile const& file, AKNodeArray* revised, AKNodeArray* reread) const;
    // Stamps and results once the nodes are re-read.
    int Complete(AKNodeArray const& revised, bool inGroup, AKTreeSel* resultSel, AKDictionary* moreInfo);
    // Appends the nodes as they are now to the second file; the record's
    // position goes to `position`.
    int AppendToSecondFile(AKNodeArray const& nodes, unsigned long long* position);
    // Re-reads the nodes from the second file's record at the position.
    int ReinitFromSecondFile(AKNodeArray& nodes, unsigned long long position);

    AKDictionary fMoreInfo;
    bool fWithChildren;
    AKFile* fSecondFile = nullptr;
    // The nodes as the last redo, respectively undo, found them: what the
    // next undo, respectively redo, re-reads (none until then).
    unsigned long long fUndoFormPos = kAKTreeHistoryNoSecondFilePos;
    unsigned long long fRedoFormPos = kAKTreeHistoryNoSecondFilePos;
};

#pragma once

// History action of values that a re-read in place keeps ('HKEP'): values
// that change outside commands (AKObject::akmGrabKeptValues), changed by a
// command on purpose (a player placed at a dropped time, starter keys reset,
// a colour label picked). The revisions' snapshots hold them too, but a
// re-read keeps them as they are: this step gives them back.
//
// Payload, after the action ID of the 'ACTN' chunk:
//   the signature 'HKEP' (big-endian);
//   unsigned 32-bit n, then per node its signed 32-bit ID, the dictionary of
//       the values the command changed as they were before it, and the same
//       values after it (AKDictionary's 'dict' chunks).
// Undoing sets each value back to its value before the command, redoing to
// its value after, and only where the value is still the one the command
// left, respectively found: a value set outside commands since then stays
// as set. A value that moves on its own (AKObject::akmIsKeptValueRunning)
// is set whatever it is now.

#include "foundation/values/AKDictionary.h"
#include "tree/history/AKTreeHistoryAction.h"
#include "tree/nodes/AKNodeIDArray.h"

#include <vector>

class AKFile;

class AKTreeHistoryActionOnKeptValues : public AKTreeHistoryAction
{
public:
    // One entry per node of the selection, in selection order: its values
    // before and after the command (the same keys on both sides).
    AKTreeHistoryActionOnKeptValues(int commandID, AKString const& name, AKTreeSel const& selection,
                                    std::vector<AKDictionary> before, std::vector<AKDictionary> after);

    int Stack(AKHistoryFile& file) override;
    int Undo(AKHistoryFile const& file, bool inGroup, AKTreeSel* resultSel, AKDictionary* moreInfo) override;
    int Redo(AKHistoryFile const& file, bool inGroup, AKTreeSel* resultSel, AKDictionary* moreInfo) override;
    unsigned int ActionKindOnUndone() const override;
    unsigned int ActionKindOnRedone() const override;

private:
    // Reads the payload and sets the values of one side where the nodes
    // still hold those of the other.
    int Replay(AKFile const& file, bool undo, bool inGroup, AKTreeSel* resultSel);

    // Written by Stack, then dropped: the file keeps them.
    std::vector<AKDictionary> fBefore;
    std::vector<AKDictionary> fAfter;
};

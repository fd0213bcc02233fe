#pragma once

// One node's saved state as bytes: its whole 'NODE' chunk, read from the
// history file or written from the live node. Undo and redo of a revision
// merge three of them, so that a step puts back only what its command
// changed: the values set since outside commands (the player's volume, the
// track's routing ...) stay as they are now. Main thread only.

#include "tree/nodes/AKNodeID.h"

#include <vector>

class AKFile;
class AKNode;

using AKNodeStateBytes = std::vector<unsigned char>;

// The 'NODE' chunk at the position, header included.
int AKTreeHistoryReadNodeState(AKFile const& file, unsigned long long position, AKNodeStateBytes* state);
// The node as it is now, its outer links negated as in a snapshot.
int AKTreeHistoryGrabNodeState(AKNode const& node, AKNodeStateBytes* state);
// Re-initialises the node's object in place from the state.
int AKTreeHistoryReinitNodeFromState(AKNode& node, AKNodeStateBytes const& state);

// Whether two states hold the same object data (their links aside).
bool AKTreeHistorySameObjectState(AKNodeStateBytes const& a, AKNodeStateBytes const& b);

// The state the step leads to: `target` is the recorded state the step goes
// to and `base` the recorded state it comes from; `current` is the live
// node, which may differ from `base` by values set outside commands. The
// result is `current` with what differs between `base` and `target` taken
// from `target`. The parts are compared as bytes: where both sides changed
// the same bytes, or where the two changes cannot be told apart, `target`
// is taken whole.
void AKTreeHistoryMergeNodeStates(AKNodeStateBytes const& base, AKNodeStateBytes const& current,
                                  AKNodeStateBytes const& target, AKNodeStateBytes* merged);

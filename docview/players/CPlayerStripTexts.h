#pragma once

// The texts and colours of a player strip's title, apart from the panel so
// they can be checked on their own.

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "tree/nodes/AKNodeID.h"

// The handle colour made from a colour label (r, g, b, a): each of r, g, b
// becomes trunc(0.6 c + 96), a becomes trunc(0.4 a + 0.5), within 0..255.
AGColor CPlayerStripHandleColor(AGColor label);
// The localised "Cluster", with " x <count>" when the sequence has players.
AKString CPlayerStripClusterName(unsigned int playerCount);
// "%03d / " with the node ID in front when showID is set, " [%c]" with the
// starter key's letter (1 is A) behind for keys 1 to 26.
AKString CPlayerStripTitle(AKString const& name, AKNodeID id, bool showID, unsigned int starterKey);

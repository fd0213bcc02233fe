/*
 * Builds the handle colour, the cluster name and the title from the arguments alone, apart from
 * the localised word for a cluster.
 */
#include "docview/players/CPlayerStripTexts.h"

#include "engine/environment/QVLocale.h"
#include "engine/objects/QVObjectPoolable.h"

#include <algorithm>
#include <cmath>

namespace {

// Clamping comes before the cast, because converting a double outside the unsigned range is
// undefined.
unsigned int Channel(double value) { return static_cast<unsigned int>(std::clamp(std::trunc(value), 0.0, 255.0)); }

}  // namespace

AGColor CPlayerStripHandleColor(AGColor label)
{
    // Red is the lowest byte and alpha the highest. A red of 200 becomes 216, and an alpha of 255
    // becomes 102.
    unsigned int const v = label.value;
    unsigned int const r = Channel(0.6 * (v & 0xff) + 96.0);
    unsigned int const g = Channel(0.6 * ((v >> 8) & 0xff) + 96.0);
    unsigned int const b = Channel(0.6 * ((v >> 16) & 0xff) + 96.0);
    unsigned int const a = Channel(0.4 * ((v >> 24) & 0xff) + 0.5);
    return AGColor(r | g << 8 | b << 16 | a << 24);
}

AKString CPlayerStripClusterName(unsigned int playerCount)
{
    char const* const word = QVLocaleGetString("Cluster");
    AKString name;
    if (playerCount > 0)
        name.Assignf("%s x %u", word, playerCount);
    else
        name = AKString(word);
    return name;
}

AKString CPlayerStripTitle(AKString const& name, AKNodeID id, bool showID, unsigned int starterKey)
{
    AKString title;
    if (showID)
        title.Assignf("%03d / ", static_cast<int>(id));
    // The name is appended, not formatted, so a percent sign in it stays as typed.
    title.Append(name);
    if (starterKey >= 1 && starterKey <= kQVStarterKeyMax)
        title.Appendf(" [%c]", static_cast<char>('A' + starterKey - 1));
    return title;
}

/*
 * Builds what the control layer puts into its drawers: one content panel for a drawer kind, and
 * openers that react to drags. Both functions are private here and reach the layer only as
 * pointers in one shared table.
 */
#include "docview/drawers/CPanelDrawerCommands.h"
#include "docview/drawers/CSmartDrawerOpener.h"
#include "docview/drawers/CPanelDrawerHelpers.h"
#include "docview/drawers/CLayerControls.h"
#include "docview/drawers/CPanelDrawerCursors.h"
#include "docview/drawers/CPanelDrawerPlugins.h"
#include "docview/drawers/CPanelDrawerProviders.h"
#include "docview/drawers/CPanelDrawerSupplies.h"

namespace {

LPanel* MakeContent(CDrawerKind kind, LDrawerForLayer* drawer, CLayerSlates* slates)
{
    switch (kind) {
    case kCDrawerSupplies:
        return new CPanelDrawerSupplies(drawer, slates);
    case kCDrawerHelp:
        return new CPanelDrawerHelpers(drawer);
    case kCDrawerCommands:
        return new CPanelDrawerCommands(drawer);
    case kCDrawerSounds:
        return new CPanelDrawerProviders(drawer);
    case kCDrawerPlayers:
        return new CPanelDrawerCursors(drawer);
    case kCDrawerPlugins:
        return new CPanelDrawerPlugins(drawer);
    // Reached for kCDrawerCount or a value outside the enum; the null leaves that drawer empty.
    default:
        return nullptr;
    }
}

LPanel* MakeDragOpener(LPanel* parent, AKString const& style, AKString const& type1, AKString const& type2)
{
    auto* const opener = new CSmartDrawerOpener(parent, style);
    opener->AddRecognizedSourceTypes(type1, type2);
    return opener;
}

}  // namespace

CLayerControlsMakers const& CLayerControlsDefaultMakers()
{
    // Built on the first call and kept until the program ends, so a caller may hold on to the
    // reference.
    static CLayerControlsMakers const sDefault{&MakeContent, &MakeDragOpener};
    return sDefault;
}

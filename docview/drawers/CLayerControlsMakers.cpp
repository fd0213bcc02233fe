#include "docview/drawers/CCommandsDrawer.h"
#include "docview/drawers/CLayerControls.h"

namespace {

// The drawers' contents that exist; the others stay empty until theirs
// are added here.
LPanel* MakeContent(CDrawerKind kind, LDrawerForLayer* drawer, CLayerSlates*)
{
    switch (kind) {
    case kCDrawerCommands:
        return new CPanelDrawerCommands(drawer);
    default:
        return nullptr;
    }
}

}  // namespace

CLayerControlsMakers const& CLayerControlsDefaultMakers()
{
    static CLayerControlsMakers const sDefault{&MakeContent, nullptr};
    return sDefault;
}

#pragma once

// CPanelCrsMain: the content panel of one player wherever a player shows in
// a slate (the player slate of a free player, and one per attached player in
// a sequence panel). It stacks the player's own strip on top and, for a
// multi-player whose group is opened, one strip per sub below it, in the
// multi-player's sub order, with the pad map (Gui.ShowMultiPlayerMap) in the
// play column of the subs.
//
// The strips follow the tree: a command that adds, removes or reorders subs
// moves the strips along (a new one is revealed, unless the result is a
// whole-document refresh). The group opens and closes with the title's
// triangle; the opened state is the object's UI opened flag kept through
// the tree selector, so it is saved with the document.
//
// Message thread only.

#include "docview/panels/CGandlerListener.h"
#include "engine/objects/QVObjectLink.h"
#include "tree/nodes/AKNodeID.h"
#include "widgets/slates/LPanelForSlate.h"

#include <vector>

class CPanelCrsMapController;
class CPanelCrsPlayable;
class CRenderer;
class CSlateObject;
class CTreeSelector;
class LSeparator;
class QVObjectAtomic;
class QVObjectCursor;
class QVObjectPlayable;

constexpr unsigned int kCPanelCrsMainTooltip = 33;
constexpr unsigned int kCPanelCrsMapTooltip = 34;
// The height of the player's own strip above the pad map.
constexpr double kCPanelCrsMainStripHeight = 50.0;
// The pad map's smallest side.
constexpr double kCPanelCrsMapMinSide = 110.0;
// The space between the pad map and its square in the play column.
constexpr double kCPanelCrsMapMargin = 2.0;

class CPanelCrsMain : public LPanelForSlate, public LDelegate, public CGandlerListener
{
public:
    // The player is never null.
    CPanelCrsMain(LPanelForSlate* parent, QVObjectPlayable* player);

    // Multi-player only: opens (1), closes (0) or toggles (2) the group,
    // turning the title's triangle and resizing the panel, both animated.
    // False when the flag did not change (or for a single-player).
    bool DoAnimatedShowOrHideAtomics(unsigned int mode);
    // Flashes the main strip's follow button.
    bool DoAnimatedHiliteFollowButton();

    // The player now under the panel's node ID, or null once it left the
    // tree.
    QVObjectPlayable* GetPlayer() const;
    AKNodeID GetPlayerID() const { return fPlayer.GetNodeID(); }
    bool IsOpened() const;
    LSeparator* GetSeparator() const { return fSeparator; }
    CPanelCrsPlayable* GetMainStrip() const { return fMainStrip; }
    std::vector<CPanelCrsPlayable*> const& GetSubStrips() const { return fSubStrips; }
    CPanelCrsMapController* GetMapController() const { return fMap; }

    // Single-player: the main strip's; multi-player: any width, the main
    // strip's height plus, opened, the sub strips' heights (-1 as soon as
    // one of them has no wish).
    AGSize GetPanelExpectedSizeSelf() const override;
    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const&) const override {}
    void ListenToGandler(AKTreeActionParam const& param) override;
    void ListenToNotifier(LNotifier* from, LMessage const* message) override;

private:
    // Brings the sub strips into the order of the subs; true when anything
    // changed. New strips are revealed when animated.
    bool LowSynchronizeWithSubPlayables(bool animated);
    // Makes or deletes the pad map after the preference; true on a change.
    bool LowSynchronizeMapController();
    void LayoutMapController();
    // The player as a multi-player, looked up now; null for a single-player.
    QVObjectCursor* Multi() const;

    CRenderer* fRenderer;
    CTreeSelector* fSelector;
    CSlateObject* fSlateObject;
    QVObjectLink<QVObjectPlayable> fPlayer;
    bool fIsMulti;
    unsigned int fSubLinksStamp;
    LSeparator* fSeparator;
    CPanelCrsPlayable* fMainStrip;
    std::vector<CPanelCrsPlayable*> fSubStrips;
    CPanelCrsMapController* fMap = nullptr;
};

#pragma once

// CPanelDrawerSupplies: the content of the control layer's supplies
// drawer, a strip along the bottom of the window. From the left: a column
// of buttons (the audio setup on a double click, the layer lock, closing
// the drawer), the miniature of the layer of slates, the document's
// recorder and its level meters. The drawer is as wide as its content
// asks (the meters' width follows the output's channel count), and the
// lock toggle follows the renderer's master mode however it changed.
// Nothing is polled here: the miniature, recorder and meters watch the
// engine themselves.
//
// Message thread only.

#include "docview/drawers/CLayerControls.h"
#include "widgets/controls/LButton.h"
#include "widgets/drawers/LDrawer.h"
#include "widgets/panels/LPanel.h"

class CLayerSlates;
class CPanelLevelMeters;
class CPanelMiniViewer;
class CPanelRecorder;
class CRenderer;

constexpr unsigned int kCSuppliesDrawerTooltipID = 96;

class CPanelDrawerSupplies : public LPanel, public LDelegate, public CDrawerContentSized
{
public:
    // The audio source and recorder are the renderer's document's.
    CPanelDrawerSupplies(LDrawerForLayer* drawer, CLayerSlates* slates);

    // 523 wide without meters, else 531 + their width; as high as they are.
    AGSize GetPanelContentExpectedSize() const override;
    static AGSize ExpectedSizeForMeters(AGSize const& meters);

    LButtonPush* GetPreferencesButton() const { return fPreferences; }
    LButtonToggle* GetLockButton() const { return fLock; }
    LButtonPush* GetCloseButton() const { return fClose; }
    CPanelMiniViewer* GetMiniViewer() const { return fMiniViewer; }
    CPanelRecorder* GetRecorder() const { return fRecorder; }
    CPanelLevelMeters* GetLevelMeters() const { return fMeters; }

    // The lock toggle set from the renderer's master mode.
    void UpdateLockButton();

    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const&) const override {}
    void ListenToNotifier(LNotifier* from, LMessage const* message) override;
    void ListenToRenderer(LMessage const* message) override;

private:
    LDrawerForLayer* fDrawer;
    CRenderer* fRenderer;
    LButtonPush* fPreferences;
    LButtonToggle* fLock;
    LButtonPush* fClose;
    CPanelMiniViewer* fMiniViewer = nullptr;
    CPanelRecorder* fRecorder = nullptr;
    CPanelLevelMeters* fMeters = nullptr;
};

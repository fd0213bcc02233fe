/*
 * Two recursive walks over a panel tree, one telling the clients to apply their settings and one
 * telling them to store them; in both a panel's turn comes before its children's.
 */
#include "docview/panels/CUserSettingsClient.h"

#include "widgets/panels/LPanel.h"

void CUserSettingsClient::rApplyUserSettingsToPanels(LPanel* panel)
{
    // Lets a null root or child pass without effect.
    if (panel == nullptr)
        return;
    if (auto* client = dynamic_cast<CUserSettingsClient*>(panel))
        client->ApplyUserSettingsToPanel();
    for (unsigned int j = 0; j < panel->GetChildren().Count(); ++j)
        rApplyUserSettingsToPanels(panel->GetChildren()[j]);
}

void CUserSettingsClient::rGrabUserSettingsFromPanels(LPanel const* panel)
{
    if (panel == nullptr)
        return;
    if (auto const* client = dynamic_cast<CUserSettingsClient const*>(panel))
        client->GrabUserSettingsFromPanel();
    for (unsigned int j = 0; j < panel->GetChildren().Count(); ++j)
        rGrabUserSettingsFromPanels(panel->GetChildren()[j]);
}

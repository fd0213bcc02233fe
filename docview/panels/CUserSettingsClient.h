#pragma once

// CUserSettingsClient: a panel that keeps view settings in its document
// (the sub-dictionaries of the document's "GUI" dictionary, read and
// written through the renderer while the walks run). The walks visit every
// panel of the tree, clients under panels that are not clients included.
//
// Message thread only.

class LPanel;

class CUserSettingsClient
{
public:
    virtual ~CUserSettingsClient() = default;

    virtual void ApplyUserSettingsToPanel() = 0;
    virtual void GrabUserSettingsFromPanel() const = 0;

    static void rApplyUserSettingsToPanels(LPanel* panel);
    static void rGrabUserSettingsFromPanels(LPanel const* panel);
};

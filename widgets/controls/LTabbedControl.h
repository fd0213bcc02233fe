#pragma once

// LTabbedControl: a row of tabs made of push buttons. One tab is active,
// shown by an underlined title; a click on another makes it active and
// tells the delegate 'TABC' with the tab's index. The control draws
// nothing itself; the tabs keep their own state at 0 (they are built with
// option 0x100) and use the style "SlateCursButTabRubric".

#include "foundation/containers/ATArray.h"
#include "widgets/panels/LPanel.h"

class LButtonPush;

constexpr unsigned int kLTabbedControlMsgChanged = LFourCC("TABC");
constexpr char const* kLTabbedControlTabStyle = "SlateCursButTabRubric";

class LTabbedControl : public LPanel, public LDelegate
{
public:
    explicit LTabbedControl(LPanel* parent);
    ~LTabbedControl() override;

    // The new tab's index. The first tab becomes the active one. The tabs
    // are laid out at the next resize.
    unsigned int AddTab(AKString const& title);
    // Clamped to the last tab; false without tabs or when it is the active
    // one already.
    bool SetState(unsigned int index, bool notify);
    // Steps by delta with wrap-around.
    bool IncState(int delta, bool notify);

    unsigned int GetState() const { return fActive; }
    unsigned int GetTabCount() const { return fTabs.Count(); }
    LButtonPush* GetTab(unsigned int index) const { return fTabs[index]; }

    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    void ListenToNotifier(LNotifier* from, LMessage const* message) override;

private:
    void SetUnderline(unsigned int index, bool on);

    unsigned int fActive = 0;
    ATArray<LButtonPush*> fTabs;
};

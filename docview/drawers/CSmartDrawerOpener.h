#pragma once

// CSmartDrawerOpener: the drop-sensitive zone over a drawer's button that
// opens the drawer when something the drawer takes is dragged over it. A
// recognised drag resting on it lights it steadily for 0.4 s, then blinks
// it off and on in steps of 0.1 s, and after 0.8 s sends 'DOKK' to its
// delegate (the control layer, which opens the drawer for the drag).
// Leaving or dropping before then opens nothing. It never takes the drop.
//
// Message thread only.

#include "foundation/containers/ATArray.h"
#include "foundation/text/AKString.h"
#include "widgets/appearance/LAppearButton.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/dragdrop/LDropTarget.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LAnimated.h"

// Sent to the delegate when a recognised drag has rested long enough.
constexpr unsigned int kCSmartDrawerOpenerMsgOpen = LFourCC("DOKK");
constexpr LAnimID kCSmartDrawerOpenerAnimID = LFourCC("ADOi");
constexpr unsigned int kCSmartDrawerOpenerAnimMsg = LFourCC("ADOm");
// How long a drag rests before the drawer opens, in seconds.
constexpr double kCSmartDrawerOpenerDelay = 0.8;
constexpr unsigned int kCSmartDrawerOpenerMaxTypes = 3;

// The opener's look: one picture, and the pushed mask colour as its fill.
class CAppearSmartDrawerOpener : public LAppearButton
{
public:
    CAppearSmartDrawerOpener() : LAppearButton(1) {}
};

class CSmartDrawerOpener : public LPanel, public LDropTarget, public LAnimated, public LAppearenceClient
{
public:
    CSmartDrawerOpener(LPanel* parent, AKString const& style);

    // Appends a, then b, then c, stopping at the first empty one (at most
    // three types in all).
    void AddRecognizedSourceTypes(AKString const& a, AKString const& b = AKString(), AKString const& c = AKString());

    bool DoDragCatchSelf(AKString const& type) const override;
    bool ListenToDragSource(LPanel* source, LDragMode mode, bool copying, AGPoint const& point, LDragSource const& drag,
                            AKString& hint) override;
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;
    void ListenToAppearenceChanged() override;
    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;

    ATArray<AKString> const& GetRecognizedSourceTypes() const { return fTypes; }
    bool IsHovering() const { return fHovering; }
    bool IsLit() const { return fLit; }

    // The blink phase at a fraction x of the delay: steady for the first
    // half, then off and on every eighth.
    static bool LitAt(double x);

private:
    ATArray<AKString> fTypes;
    bool fHovering = false;
    bool fLit = false;
    CAppearSmartDrawerOpener fAppear;
};

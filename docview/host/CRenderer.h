#pragma once

// CRenderer: the widget renderer of one document window. It owns the
// window's selection (CTreeSelector) and the main panel with its two
// layers, and decides what the keyboard does in the window, which view
// menu commands it answers, the view settings it keeps under "Global", the
// focused player, the master mode (the layer lock), where new slates land
// after a paste, a duplicate or a drop, and how command results reach the
// panels.
//
// Keys come as the widget layer's key codes (kLKey, converted by the host
// from the toolkit's). Media keys and the control-only audio test are kept
// for completeness: the toolkit on Linux sends neither (control arrives as
// the command modifier).
//
// Message thread only, inside the bridge's OpenGL bracket except
// GetMenuCommandInfo and GrabUserSettingsFromRenderer.

#include "docview/host/CRendererLayers.h"
#include "docview/host/CViewCommands.h"
#include "docview/selection/CTreeSelector.h"
#include "foundation/values/AKDictionary.h"
#include "tree/nodes/AKNodeID.h"
#include "widgets/renderer/LRenderer.h"

#include <functional>
#include <memory>
#include <string>

class AKTree;
class CMainPanel;
class QVDocument;
class QVObjectPlayable;
class QVObjectSequence;
class QVTreeHandler;

// View-mode bits, read by the track panels.
constexpr unsigned int kCRendererViewDualChannels = 0x1;
constexpr unsigned int kCRendererViewMarkers = 0x2;
constexpr unsigned int kCRendererViewRegions = 0x4;

// Paste modes: where the slates of the next result land.
constexpr int kCRendererPasteNone = 0;
constexpr int kCRendererPasteNewFromSounds = 1;
constexpr int kCRendererPasteDropPosition = 2;
constexpr int kCRendererPastePaste = 3;
constexpr int kCRendererPasteDuplicate = 4;

// The widget modifier that the toolkit never sends on Linux.
constexpr unsigned int kCRendererModifierControl = 0x8;

// The view settings' keys.
extern char const* const kCRendererSettingsGlobal;  // "Global"
extern char const* const kCRendererKeyViewModes;    // "ViewModes"
extern char const* const kCRendererKeyFocusedID;    // "FocusedID"

class CRenderer : public LRenderer
{
public:
    explicit CRenderer(QVDocument* document);
    ~CRenderer() override;

    // --- Hooks of the widget renderer ---

    void SetDocumentModified(unsigned int flags) override;
    void SetDocumentNeedsUpdateMenuBar() override;
    // The widget layer's drawing, then the audio-load gauge.
    void DrawRenderer(AGLContext const& context) const override;
    // Styles and pictures, then the tooltip texts, reloaded.
    bool ReloadAndUpdateAppearence() override;
    // Logs what the view holds and has drawn ("# VIEW: ..." with its
    // sequence slates, those built, those the last frame showed and the
    // waveform tiles drawn so far) when it changed since the last line.
    void LogViewCostsIfChanged() const;
    void DoMouseMove(LTouchState state, LKeyModifier mods, AGPoint p, double time) override;
    bool StartDragAndDrop(LPanel* source, AGPoint at, LDragSource const& drag, LDragCopyKind kind) override;
    void DoDragEventDropAborted(AGPoint const& p) override;
    bool DoKeyPressedOrReleased(LKeyEvent const& event) override;
    void ShowCurrentUsefullKeyModifiers(AKString const& hint, bool clear) override;

    // --- Menu commands ---

    // True for the renderer's own commands, with their active and ticked
    // states; other IDs answer false and leave the flags alone.
    bool GetMenuCommandInfo(int commandID, bool* active, bool* ticked) const;
    bool DoMenuCommand(int commandID);

    // --- Command results ---

    void NotifyGandlerListeners(AKTreeActionParam const& param);
    // The slates of a document just read made ahead of the full refresh, a
    // few at a call (CLayerSlates::MakeSlatesAhead). True once all are.
    bool MakeSlatesAhead(unsigned int most, double* fraction);

    // --- View settings ---

    void ApplyUserSettingsToRenderer(AKDictionary const& settings);
    void GrabUserSettingsFromRenderer(AKDictionary* out) const;
    AKDictionary GetUserSettings(AKString const& key) const;
    void SetUserSettings(AKString const& key, AKDictionary const& settings, bool merge) const;

    // --- Placement of new slates ---

    // Runs a drop's command (`command`, which runs it through GetCommands())
    // with the drop point, and answers what it answers. The point belongs to
    // that drop alone. Only RunDropCommand writes it, and only while its
    // command runs; only the result of that command (the record the drop's
    // command was run with, told back to NotifyGandlerListeners) takes it:
    // the first slate centred on the point, or, `besidePointer`, with its
    // left edge a little left of it (the slate hangs right of the pointer).
    // Any other result meanwhile (a script's or the C-style interface's
    // command run while the drop's sounds are read, the windows live) places
    // its slates as it would without a drop. The point is gone when `command`
    // returns, however the drop ended: slates made, the command refused or
    // failed, the read cancelled. The layer of slates places them (see
    // CSlatePlacement::PlaceNewSlates).
    bool RunDropCommand(AGPoint const& p, bool besidePointer, std::function<bool()> const& command);
    // For a slate applying its stored description: moves the position by
    // the current paste mode.
    void TreatSlatePositionWithCurrentPasteModeIfNeeded(bool positionStored, AGPoint* position);
    // Where the slates of the result being told land; kCRendererPasteNone
    // outside NotifyGandlerListeners.
    int GetPasteMode() const { return fPasteMode; }
    AGPoint GetPasteReference() const { return fPasteReference; }
    bool IsPasteReferenceBesidePointer() const { return fPasteBesidePointer; }

    // --- View state ---

    bool SetFocusedPlayerID(AKNodeID id);
    AKNodeID GetFocusedPlayerID() const { return fFocusedID; }
    bool SetViewModes(unsigned int bits);
    unsigned int GetViewModes() const { return fViewModes; }
    unsigned int GetGuiRouteOptions() const;
    // 0 off, 1 on, 2 or more toggles; one setting for every window.
    bool SetShowTooltips(unsigned int mode);

    // --- Master mode: 0 free, 1 layer locked, 2 one sequence exclusive ---

    // 0 unlocks, 1 locks (refused while exclusive), 2 or more toggles.
    bool SetMasterModeLocked(unsigned int mode);
    bool DoMasterModeExclusiveWithSequence(QVObjectSequence* sequence);
    bool DoMasterModeExclusiveWithCurrentTreeSel();
    bool DoMasterModeExclusiveWithCurrentTreeSelToggle();

    bool DoAnimatedRevealPanel(AKNodeID id);
    bool DoAnimatedRevealCurrentSelection();

    // --- Parts ---

    CTreeSelector& GetTreeSelector() { return fTreeSelector; }
    CMainPanel* GetDocMainPanel() const { return fMainPanel; }
    QVDocument* GetDocument() const { return fDocument; }
    // The commands of the renderer's document.
    CViewCommands GetCommands() const { return CViewCommands(fDocument, *fCommandRunner); }
    // The runner of those commands (tests); null restores the shared one.
    void SetCommandRunner(CViewCommandRunner* runner)
    {
        fCommandRunner = runner != nullptr ? runner : &CViewCommandRunner::Shared();
    }
    // The layers seen by the renderer; null restores the built-in ones.
    void SetLayers(CRendererLayers* layers) { fLayers = layers != nullptr ? layers : &fNoLayers; }
    CRendererLayers& Layers() const { return *fLayers; }

    // The layer centre at the last cut or copy, shared by every window.
    static AGPoint sLastCopyLayerCtr;

private:
    bool DoKeyEscape(LKeyEvent const& event);
    bool DoKeyFocusedPlayer(LKeyEvent const& event, bool* handled);
    bool DoKeyStarter(LKeyEvent const& event);
    bool DoKeyAudioTest(LKeyEvent const& event);
    QVObjectPlayable* FindFocusedPlayer() const;
    AKNodeID ValidFocusedID(AKNodeID id) const;
    void PreparePasteMode(int commandID);

    QVDocument* fDocument;
    CViewCommandRunner* fCommandRunner = &CViewCommandRunner::Shared();
    AKTree* fTree;
    QVTreeHandler* fTreeHandler;
    CTreeSelector fTreeSelector;
    CMainPanel* fMainPanel = nullptr;
    CRendererLayers fNoLayers;
    CRendererLayers* fLayers = &fNoLayers;
    unsigned int fViewModes = 0;
    // The drop whose command runs (RunDropCommand): its point, and the
    // record its command was run with, once it runs.
    struct Drop {
        AGPoint point = kAGNullPoint;
        bool besidePointer = false;
        AKTreeActionParam const* action = nullptr;
    };
    Drop fDrop;
    // Set by NotifyGandlerListeners for the result it tells, and reset
    // before it returns.
    int fPasteMode = kCRendererPasteNone;
    AGPoint fPasteReference = kAGNullPoint;
    bool fPasteBesidePointer = false;
    AKNodeID fFocusedID = kAKNullNodeID;
    // Used only while view settings are applied or collected.
    mutable AKDictionary fUserSettings;
    mutable std::string fLastCostsLine;
};

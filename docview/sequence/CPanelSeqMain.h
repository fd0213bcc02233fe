#pragma once

// CPanelSeqMain: the content of a sequence slate. From top to bottom: the
// sequence's title handle, one track combo per track, an optional overview
// strip of the whole sequence (Gui.ShowSeqOverview), the time rulebar, the
// in-slate inspector control and, when the sequence needs them, the
// sequence's own player strip beside its presets block (the "cluster"),
// followed by one player panel per attached player.
//
// The panel is made empty: its title, rulebar, inspector control, track
// combos, player panels, cluster and overview are built by BuildContent,
// when the slate is first seen or a command needs them, and let go of by
// ReleaseContent, so that a slate out of sight costs its place and time
// scale only. Until then it wishes the size they would take.
//
// Everything stands on the slate's horizontal time scale (map units, 100 a
// second), whose full interval is kept on the sequence's tracks. The panel
// follows command results: it renames its title, adds and removes combos
// and player panels as tracks and players come and go (a new one is
// revealed unless the result is a whole-document refresh, command -1),
// shows the cluster when it becomes necessary, re-reads the overview
// preference on a refresh, and zooms to the whole sequence after a track
// was re-made with a sound. It starts the drags of the sequence (its title)
// and of a track part, inside the window or out to the system as a sound
// file.
//
// Message thread only.

#include "docview/panels/CGandlerListener.h"
#include "engine/objects/QVObjectLink.h"
#include "tree/nodes/AKNodeID.h"
#include "widgets/dragdrop/LDropTarget.h"
#include "widgets/panels/LMessage.h"
#include "widgets/scales/LScalable.h"
#include "widgets/slates/LPanelForSlate.h"

#include <vector>

class CPanelCrsMain;
class CPanelCrsPlayable;
class CPanelInspextControl;
class CPanelSeqCombo;
class CPanelSeqOverview;
class CPanelSeqPresetsBlock;
class CRenderer;
class CSlateSequence;
class CSmartTitleHandle;
class CTreeSelector;
class LRulebar;
class LSeparator;
class LSharedScale;
class QVObjectSequence;

constexpr unsigned int kCSeqPanelTooltip = 18;
constexpr unsigned int kCSeqPanelTooltipTitle = 19;
constexpr unsigned int kCSeqPanelTooltipRulebar = 21;
// The title band (21), a separator (1) and the rulebar (17); the overview
// and its separator add 12.
constexpr double kCSeqPanelChromeHeight = 39.0;
constexpr double kCSeqPanelOverviewHeight = 12.0;
// The height the track area keeps without any track.
constexpr double kCSeqPanelEmptyTracksHeight = 17.0;
// The page of the time scale: 0.1 s to 36000 s.
constexpr double kCSeqPanelPageMinimum = 10.0;
constexpr double kCSeqPanelPageMaximum = 3600000.0;
// The inspector control shows only in a column wider than this.
constexpr double kCSeqPanelInspectorMinWidth = 40.0;
// Command results: a whole-document refresh, and a track re-made with a
// sound (after which the page shows the whole sequence).
constexpr int kCSeqPanelRefreshCommand = -1;
constexpr int kCSeqPanelReinitTrackCommand = 8280;

class CPanelSeqMain : public LPanelForSlate,
                      public LDelegate,
                      public LDragFileToSystemPerformer,
                      public CGandlerListener,
                      public LScalable
{
public:
    // buildContent false: the chrome, combos, player panels, cluster and
    // overview wait for BuildContent.
    CPanelSeqMain(CSlateSequence* slate, QVObjectSequence* sequence, bool buildContent = true);
    ~CPanelSeqMain() override;

    bool IsContentBuilt() const { return fContentBuilt; }
    // Builds what the panel left unbuilt and lays it out; nothing when it
    // is built.
    void BuildContent();
    // Lets go of what BuildContent made (the panel then stands as before
    // it, its size following the tree); nothing when it is not built.
    void ReleaseContent();

    // The sequence now under the panel's node ID, or null once it is gone.
    QVObjectSequence* GetSequence() const;
    LSharedScale* GetTimeScale() const { return fScale; }
    // The chrome and content panels are null while the content is not built.
    CSmartTitleHandle* GetTitleHandle() const { return fTitle; }
    LRulebar* GetRulebar() const { return fRulebar; }
    CPanelSeqOverview* GetOverview() const { return fOverview; }
    std::vector<CPanelSeqCombo*> const& GetTrackCombos() const { return fCombos; }
    std::vector<CPanelCrsMain*> const& GetPlayerPanels() const { return fPlayers; }
    CPanelCrsPlayable* GetClusterPanel() const { return fCluster; }
    CPanelSeqPresetsBlock* GetPresetsBlock() const { return fPresets; }

    // Whether the sequence's own strip and presets block are called for
    // (besides a second attached player): soloed, muted, a plug-in, a
    // stored preset, or a volume other than 0 dB.
    bool IsClusterNeeded() const;
    bool IsSequenceOpened() const;

    void UpdateWhileLoadingProviders(bool done);
    bool IncrementInspextRubricTab(int delta);
    void ListenToChangelingParam(AKNodeID id, unsigned int parameter);
    bool DoAnimatedHiliteFollowButton(AKNodeID id);
    // Opens (1), closes (0) or toggles (2) the attached players; with subs,
    // each multi-player's group follows.
    bool DoAnimatedShowOrHideCursors(unsigned int mode, bool withSubs);

    AGSize GetPanelExpectedSizeSelf() const override;
    void ResizePanelSelf() override;
    void ListenToGandler(AKTreeActionParam const& param) override;
    void ListenToNotifier(LNotifier* from, LMessage const* message) override;
    void ListenToSharedScale(LScalable* sender, LSharedScale* scale, LMessage const* message) override;
    // A track part dragged out of the window: the dragged tracks rendered
    // over the span around the sequence's time into the file the system
    // asked for, complete before the call returns. Nothing for another kind
    // of drag, another sequence, an empty span or no track. A bounce that
    // fails (or no folder to write in) leaves no file, so the system drags
    // nothing, and the user is warned.
    void PerformDragFileToSystem(LDragSource const& drag, AKFilePath const& path) override;

private:
    // The title, rulebar, separator and inspector control: made with the
    // content, and let go of with it.
    void BuildChrome();
    void ReleaseChrome();
    void LowSynchronizeWithName();
    // The time scale's full interval follows the tracks here, on the message
    // thread at every tree action, whatever door changed their length (the
    // slate's stored view sets it only when read); a page that showed the
    // whole sequence is refitted to it.
    void LowSynchronizeFullInterval();
    void LowSynchronizeOverview();
    void LowSynchronizeWithSequenceSubTracks(bool animated);
    void LowSynchronizeWithAttachedCursors(bool animated);
    void LowSynchronizeCluster();
    // The height the built content would wish (see GetPanelExpectedSizeSelf).
    double EstimatedContentHeight() const;
    void StartTrackPartDrag(AGPoint const& at, bool toSystem);
    void StartSequenceDrag();

    CRenderer* fRenderer = nullptr;
    CTreeSelector* fSelector = nullptr;
    CSlateSequence* fSlate;
    QVObjectLink<QVObjectSequence> fSequence;
    unsigned int fLastRevisionStamp;
    unsigned int fLastSubLinksStamp;
    LSharedScale* fScale;
    CSmartTitleHandle* fTitle = nullptr;
    CPanelSeqOverview* fOverview = nullptr;
    LSeparator* fOverviewSeparator = nullptr;
    LRulebar* fRulebar = nullptr;
    LSeparator* fSeparator = nullptr;
    CPanelInspextControl* fInspector = nullptr;
    std::vector<CPanelSeqCombo*> fCombos;
    std::vector<CPanelCrsMain*> fPlayers;
    CPanelCrsPlayable* fCluster = nullptr;
    CPanelSeqPresetsBlock* fPresets = nullptr;
    bool fContentBuilt = false;
};

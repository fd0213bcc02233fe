#pragma once

// CPanelSeqCombo: the band of one track in a sequence panel. It holds the
// track panel with its overlay scroller, the track's title handle and the
// in-slate track inspector, and owns the track's amplitude scale. The
// track is open (a taller band) or closed; the title handle's triangle
// toggles it with an animation and marks the document modified. A tap on
// the band selects the track (while a select mode is on), a drag of its
// title handle drags the track. Message thread only.

#include "docview/panels/CGandlerListener.h"
#include "engine/objects/QVObjectLink.h"
#include "tree/nodes/AKNodeID.h"
#include "widgets/panels/LMessage.h"
#include "widgets/slates/LPanelForSlate.h"

class CPanelInspextTrack;
class CPanelSeqTrack;
class CRenderer;
class CSlateSequence;
class CSmartTitleHandle;
class CTreeSelector;
class LConstrainedMultiResizer;
class LSandwichScroller;
class LSandwichScrollerBottom;
class LSharedScale;
class QVObjectTrack;

constexpr double kCTrackComboHeightOpened = 80.0;
constexpr double kCTrackComboHeightClosed = 38.0;
// The track inspector shows only in a column wider than this.
constexpr double kCTrackComboInspectorMinWidth = 40.0;
constexpr unsigned int kCTrackComboTooltip = 22;
constexpr unsigned int kCTrackComboTooltipTitle = 23;
// The title handle's grey at alpha 0x60.
constexpr AGColor kCTrackComboTitleColor = AGColor(0x60808080u);

class CPanelSeqCombo : public LPanelForSlate, public LDelegate, public CGandlerListener
{
public:
    // A child of the sequence's panel, on the sequence's time scale.
    CPanelSeqCombo(LPanelForSlate* parent, QVObjectTrack* track, LSharedScale* time);
    // The track panel goes first: it stands on the amplitude scale.
    ~CPanelSeqCombo() override;

    // The track now under the combo's node ID, or null once it is gone.
    QVObjectTrack* GetTrack() const;
    AKNodeID GetTrackID() const { return fTrack.GetNodeID(); }
    LSharedScale* GetAmplitudeScale() const { return fAmplitude; }
    CSmartTitleHandle* GetTitleHandle() const { return fTitle; }
    CPanelSeqTrack* GetTrackPanel() const { return fTrackPanel; }
    LSandwichScroller* GetScroller() const { return fScroller; }
    CPanelInspextTrack* GetTrackInspector() const { return fInspector; }

    // Opens (1), closes (0) or toggles (2 or more) the track; when that
    // changed it, the title handle and the band animate to the new state.
    bool DoAnimatedExpandOrReduceTrack(unsigned int mode);
    bool IsTrackOpened() const;
    void UpdateWhileLoadingProviders(bool done);
    void ListenToChangelingParam(AKNodeID id, unsigned int parameter);

    AGSize GetPanelExpectedSizeSelf() const override;
    void ResizePanelSelf() override;
    void DrawPanelPostSelf(AGLContext const& context) const override;
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const& event) override;
    void ListenToGandler(AKTreeActionParam const& param) override;
    void ListenToNotifier(LNotifier* from, LMessage const* message) override;

private:
    void LowSynchronizeWithTrackName();
    void StartTrackDrag();
    LConstrainedMultiResizer const& Columns() const;

    CRenderer* fRenderer = nullptr;
    CTreeSelector* fSelector = nullptr;
    CSlateSequence* fSlate = nullptr;
    QVObjectLink<QVObjectTrack> fTrack;
    LSharedScale* fAmplitude;
    CSmartTitleHandle* fTitle = nullptr;
    CPanelSeqTrack* fTrackPanel = nullptr;
    LSandwichScrollerBottom* fScrollerBottom = nullptr;
    LSandwichScroller* fScroller = nullptr;
    CPanelInspextTrack* fInspector = nullptr;
};

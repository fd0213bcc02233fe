// A track's in-slate parameters: volume, duration and output routing.

#include "docview/controls/CSlateContentHelpers.h"
#include "docview/players/CPanelInspext.h"
#include "engine/audio/QVAudioMemory.h"
#include "engine/environment/QVLocale.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/tracks/QVTrackControls.h"
#include "foundation/text/AKTextForms.h"
#include "widgets/controls/LButton.h"
#include "widgets/controls/LPopupMenu.h"
#include "widgets/controls/LSeparator.h"
#include "widgets/controls/LSlider.h"
#include "widgets/controls/LStaticText.h"
#include "widgets/layout/LAutoResizer.h"

namespace {

constexpr unsigned int kTipPanel = 62;
constexpr unsigned int kTipDuration = 63;
constexpr unsigned int kTipVolumeSlider = 64;
constexpr unsigned int kTipVolumeText = 65;
constexpr unsigned int kTipMixIn = 66;
constexpr unsigned int kTipFillOut = 67;
constexpr unsigned int kTipRouteOffset = 68;

template <class T>
T* Tipped(T* widget, unsigned int tip)
{
    widget->SetTooltipID(tip);
    return widget;
}

}  // namespace

// Makes the controls and registers those the user can operate. The track is kept in fTrack and
// resolved again at each use, so the panel can stay up when the track is no longer found.
CPanelInspextTrack::CPanelInspextTrack(LPanelForSlate* parent, QVObjectTrack* track)
    : CPanelInspext(parent, 0), LWatcher(0.0), fTrack(track)
{
    SetTooltipID(kTipPanel);
    Widgets& w = fW;
    w.duration = Tipped(new LStaticText(this, AKString("SlateTrackSttDuration")), kTipDuration);
    w.volumeSlider = Tipped(new LSliderLinear(this, AKString("SlateTrackSliVolume")), kTipVolumeSlider);
    w.volumeText = Tipped(new LStaticTextNum(this, AKString("SlateTrackSttVolume")), kTipVolumeText);
    w.mixIn = Tipped(new LButtonToggle(this, AKString("SlateTrackButRouteMixIn")), kTipMixIn);
    w.mixIn->SetButtonText(AKString(QVLocaleGetString("Mix In")));
    w.fillOut = Tipped(new LButtonToggle(this, AKString("SlateTrackButRouteFillOut")), kTipFillOut);
    w.fillOut->SetButtonText(AKString(QVLocaleGetString("Fill Out")));
    w.routeOffset = Tipped(new LPopupMenu(this, AKString("SlateTrackPopRouteOffset")), kTipRouteOffset);
    // Items are numbered from 1 for the reader but indexed from 0 in the menu: "To Output 3-Etc"
    // has index 2, and 2 is what goes to the track. The format is localised, so each translation
    // must keep exactly one %d.
    for (unsigned int i = 1; i <= kQVEngineSourceChannelCountMax; ++i) {
        AKString item;
        item.Assignf(QVLocaleGetString("To Output %d-Etc"), static_cast<int>(i));
        w.routeOffset->AddItem(item);
    }
    // The loop variable is a reference to the pointer, so the new separator lands in the array and
    // not in a copy.
    for (LSeparator*& separator : w.separators)
        separator = new LSeparator(this, AKString("BaseStyleSepLine"));
    // The number text is handed over here together with the slider; the rest of the class sets the
    // slider alone.
    CSlateContentHelpers::SetupSlider_Volume(w.volumeSlider, w.volumeText);
    for (LNotifier* n : {static_cast<LNotifier*>(w.volumeSlider), static_cast<LNotifier*>(w.mixIn),
                         static_cast<LNotifier*>(w.fillOut), static_cast<LNotifier*>(w.routeOffset)})
        AddNotifier(n);
}

CPanelInspextTrack::~CPanelInspextTrack() = default;

// May return null, so each caller has to test the result before using it.
QVObjectTrack* CPanelInspextTrack::Track() const { return fTrack.Find(); }

// Passes what the user does on to the track and leaves the widgets as they are; ListenToWatcher
// brings them in line once the track's stamp changes.
void CPanelInspextTrack::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    Widgets const& w = fW;
    QVObjectTrack* const track = Track();
    if (track == nullptr)
        return;
    using C = QVTrackControl;
    // The slider acts on each drag message, so the volume follows the hand, while the toggles and
    // the menu wait for the release. A menu released without an item has an index below 0 and
    // changes nothing.
    if (from == w.volumeSlider && message->code == kLSliderMsgDrag)
        QVTrackControlAct(*track, C::Volume, w.volumeSlider->GetValue());
    else if (from == w.mixIn && message->code == kLButtonMsgRelease)
        QVTrackControlAct(*track, C::RouteMixIn, w.mixIn->GetState());
    else if (from == w.fillOut && message->code == kLButtonMsgRelease)
        QVTrackControlAct(*track, C::RouteFillOut, w.fillOut->GetState());
    else if (from == w.routeOffset && message->code == kLPopupMenuMsgRelease && w.routeOffset->GetCurrentIndex() >= 0)
        QVTrackControlAct(*track, C::RouteOffset, w.routeOffset->GetCurrentIndex());
}

// Two stamps split the work: one guards the duration text, the other the control values. While
// neither changes, an event costs two comparisons and touches no widget.
void CPanelInspextTrack::ListenToWatcher(LScheduleEvent const&)
{
    Widgets const& w = fW;
    QVObjectTrack const* const track = Track();
    if (track == nullptr)
        return;
    unsigned int const revision = track->GetRevisedStamp();
    if (revision != fRevisionStamp) {
        fRevisionStamp = revision;
        // The duration is the length of the track's interval, not its end: an interval from 2 to
        // 5.5 shows 3.5. The text is copied into an AKString while the buffer is still in scope.
        AKTimeIntv const full = track->GetTrackTimeIntv();
        char buffer[kAKStrSetasMaxLen];
        w.duration->SetText(AKString(strSetasDuration(buffer, full.end - full.beg, -1)));
    }
    unsigned int const state = track->GetTrackStamp();
    if (state != fStateStamp) {
        // The stamp is stored before the widgets are set, so one change is shown once. The route
        // offset counts from 0, as the menu's index does, and needs no conversion.
        fStateStamp = state;
        w.volumeSlider->SetValue(track->GetUserTrackVolume());
        w.mixIn->SetState(track->GetUserRouteMixIn() ? 1u : 0u);
        w.fillOut->SetState(track->GetUserRouteFillOut() ? 1u : 0u);
        w.routeOffset->SetCurrentIndex(track->GetUserRouteOffset());
        SetShouldRefresh();
    }
}

// Lays the controls out on a 140 by 80 reference area. The slider is tied to top and bottom and so
// takes up changes in height; the duration is tied to left and right and takes up changes in
// width. The others keep their size, with the menu, from 24 to 126, spanning both toggles below
// it.
void CPanelInspextTrack::ResizePanelSelf()
{
    constexpr unsigned int L = kLAutoResizeLeft;
    constexpr unsigned int T = kLAutoResizeTop;
    LAutoResizer const r(AGRect{0.0, 0.0, 140.0, 80.0}, GetLocalBounds(), kLAutoResizerHideOutside);
    Widgets const& w = fW;
    r.SetBounds(w.volumeSlider, 4.0, 1.0, 16.0, 78.0, L | T | kLAutoResizeBottom);
    // Wide enough for "+12dB" at the style's 9 points.
    r.SetBounds(w.volumeText, 18.0, 54.0, 36.0, 16.0, L | T);
    r.SetBounds(w.duration, 56.0, 54.0, 72.0, 16.0, L | kLAutoResizeRight | T);
    r.SetBounds(w.mixIn, 24.0, 32.0, 48.0, 16.0, L | T);
    r.SetBounds(w.fillOut, 78.0, 32.0, 48.0, 16.0, L | T);
    r.SetBounds(w.routeOffset, 24.0, 10.0, 102.0, 16.0, L | T);
    r.SetBounds(w.separators[0], kLSeparatorEdgeX1);
    r.SetBounds(w.separators[1], kLSeparatorEdgeX2);
    r.SetBounds(w.separators[2], kLSeparatorEdgeY2);
}

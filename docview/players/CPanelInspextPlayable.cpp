// The parameters column of a player strip.

#include "docview/controls/CSlateContentHelpers.h"
#include "docview/layer/CSlate.h"
#include "docview/players/CPanelInspext.h"
#include "engine/environment/QVLocale.h"
#include "engine/objects/QVObjectPlayable.h"
#include "widgets/animations/LAnimationTimedFunc.h"
#include "widgets/controls/LButton.h"
#include "widgets/controls/LNumericBox.h"
#include "widgets/controls/LSeparator.h"
#include "widgets/layout/LAutoResizer.h"

namespace {

// The tooltip IDs are fixed numbers set once in the constructor; each control of the panel has its
// own, and the panel itself has one for the space around them.
constexpr unsigned int kTipPanel = 69;
constexpr unsigned int kTipSpan = 70;
constexpr unsigned int kTipSpeedSubx = 71;
constexpr unsigned int kTipAutoSubx = 72;
constexpr unsigned int kTipPanora = 73;
constexpr unsigned int kTipFadio = 74;
constexpr unsigned int kTipPhase = 75;
constexpr unsigned int kTipRephase = 76;
constexpr unsigned int kTipSpeedWow = 77;

// The fading-in group starts a little ahead, so the two never look empty.
constexpr double kFadeInLead = 0.2;

bool IsMulti(QVPlayableKind kind) { return QVPlayableKindIsCursor(kind); }
// The atomic bit and the sub kind must both hold, so whatever passes here passes IsSingle as well.
bool IsSub(QVPlayableKind kind) { return (kind & kQVPlayableKindAtomic) != 0 && QVPlayableKindIsSub(kind); }
bool IsSingle(QVPlayableKind kind) { return (kind & kQVPlayableKindAtomic) != 0; }

// Hands the same pointer back, so that a widget can be made, given its tooltip and stored in one
// expression. The widget must not be null.
template <class T>
T* Tipped(T* widget, unsigned int tip)
{
    widget->SetTooltipID(tip);
    return widget;
}

}  // namespace

// Decides from the playable's kind alone whether a control group applies to it. The rephase flag
// matters only for the phase group, whose two widgets have different conditions; an unknown group
// number answers false.
bool CPanelInspextPlayable::IsGroupShownFor(unsigned int group, QVObjectPlayable const& playable, bool rephase)
{
    QVPlayableKind const kind = playable.GetKind();
    switch (group) {
    case kCInspextGroupFade:
        return IsMulti(kind) || IsSub(kind);
    case kCInspextGroupPan:
        return true;
    case kCInspextGroupWow:
        return IsMulti(kind) || IsSingle(kind);
    case kCInspextGroupSpan:
        return IsMulti(kind);
    case kCInspextGroupPhase:
        // With rephase false the answer is for the phase box, which needs an atomic sub; with true
        // it is for the push button, which needs a multi-player or a sequence.
        return rephase ? IsMulti(kind) || QVPlayableKindIsSequence(kind) : IsSub(kind);
    default:
        return false;
    }
}

// A null playable is accepted and leaves the null node ID. The panel keeps the ID, not the
// pointer, and looks the playable up through fLinks when needed. fLinks reads fPlayableID in the
// initialiser list, so the class must declare fPlayableID first.
CPanelInspextPlayable::CPanelInspextPlayable(LPanelForSlate* parent, QVObjectPlayable* playable,
                                             CSlateSequence* sequenceSlate)
    : CPanelInspext(parent, 0), LWatcher(0.0), fPlayableID(playable != nullptr ? playable->GetID() : kAKNullNodeID),
      fLinks(QVObjectLinkTreeOf(playable), fPlayableID), fSequenceSlate(sequenceSlate)
{
    SetTooltipID(kTipPanel);
    AKString const box("SlateCursNumBox");
    Widgets& w = fW;
    w.span = Tipped(new LNumericBox(this, box), kTipSpan);
    w.speedSubx = Tipped(new LNumericBox(this, box), kTipSpeedSubx);
    w.autoSubx = Tipped(new LButtonToggle(this, AKString("SlateCursButAutoSubx")), kTipAutoSubx);
    w.fadio = Tipped(new LNumericBox(this, box), kTipFadio);
    w.panora = Tipped(new LNumericBox(this, box), kTipPanora);
    w.phase = Tipped(new LNumericBox(this, box), kTipPhase);
    w.rephase = Tipped(new LButtonPush(this, AKString("SlateCursButPokePhases")), kTipRephase);
    w.rephase->SetButtonText(AKString(QVLocaleGetString("RePhase")));
    w.autoSubx->SetButtonText(AKString(QVLocaleGetString("A")));
    w.speedWow = Tipped(new LNumericBox(this, box), kTipSpeedWow);
    w.separator = new LSeparator(this, AKString("BaseStyleSepLine"));
    CSlateContentHelpers::SetupNumBox_Span(w.span);
    CSlateContentHelpers::SetupNumBox_SpeedSubx(w.speedSubx);
    CSlateContentHelpers::SetupNumBox_Fadio(w.fadio);
    CSlateContentHelpers::SetupNumBox_Panora(w.panora);
    CSlateContentHelpers::SetupNumBox_Phase(w.phase);
    CSlateContentHelpers::SetupNumBox_SpeedWow(w.speedWow);
    // The casts give the braced list one element type, without which the loop would not compile.
    // The separator has nothing to say and is left out.
    for (LNotifier* n :
         {static_cast<LNotifier*>(w.span), static_cast<LNotifier*>(w.speedSubx), static_cast<LNotifier*>(w.autoSubx),
          static_cast<LNotifier*>(w.fadio), static_cast<LNotifier*>(w.panora), static_cast<LNotifier*>(w.phase),
          static_cast<LNotifier*>(w.rephase), static_cast<LNotifier*>(w.speedWow)})
        AddNotifier(n);
    // The links are keyed by the widget pointers in fW, so the widgets must exist by now.
    BuildLinks();
    auto const* slate = dynamic_cast<CSlateObject const*>(GetSlate());
    // A slate that is not a CSlateObject starts the panel on group 0. Shown and current group
    // start equal, so the call below sets the widgets directly, with no fade.
    fCurrentGroup = slate != nullptr ? CInspextRoundGroup(slate->GetCurrentInspextRubric()) : 0u;
    fShownGroup = fCurrentGroup;
    LowSetControllersVisibility(false);
}

CPanelInspextPlayable::~CPanelInspextPlayable() = default;

// Ties widgets to playable parameters for both directions: ListenToNotifier acts through a link,
// ListenToWatcher refreshes through it. The autoSubx toggle has no link, since it only changes how
// a span drag is handled; a refresh therefore never alters its state.
void CPanelInspextPlayable::BuildLinks()
{
    Widgets const& w = fW;
    fLinks.Add(w.span, QVPlayerControl::Span);
    fLinks.Add(w.speedSubx, QVPlayerControl::SpeedSubx);
    fLinks.Add(w.fadio, QVPlayerControl::Fadio);
    fLinks.Add(w.panora, QVPlayerControl::Panora);
    fLinks.Add(w.phase, QVPlayerControl::Phase);
    fLinks.Add(w.speedWow, QVPlayerControl::SpeedWow);
    fLinks.Add(w.rephase, QVPlayerControl::PokePhases);
}

// Shows or hides the widgets of one group. The visible flag can only narrow: a widget whose kind
// test fails stays hidden even when its group is asked for, and with no playable found all of them
// hide. Opacity is set on hidden widgets too, so hiding with 1.0 leaves them ready for their next
// showing.
void CPanelInspextPlayable::LowSetControllerVisibility(unsigned int group, bool visible, double opacity)
{
    Widgets const& w = fW;
    auto set = [&](LPanel* widget, bool qualifies) {
        widget->SetVisible(visible && qualifies);
        widget->SetOpacity(opacity);
    };
    QVObjectPlayable const* const playable = fLinks.FindPlayable();
    bool const shown = playable != nullptr && IsGroupShownFor(group, *playable, false);
    switch (group) {
    case kCInspextGroupFade:
        set(w.fadio, shown);
        break;
    case kCInspextGroupPan:
        set(w.panora, shown);
        break;
    case kCInspextGroupWow:
        set(w.speedWow, shown);
        break;
    case kCInspextGroupSpan:
        set(w.span, shown);
        set(w.speedSubx, shown);
        set(w.autoSubx, shown);
        break;
    // The box and the button share this group but each has its own test, so one may show while the
    // other stays hidden.
    case kCInspextGroupPhase:
        set(w.phase, shown);
        set(w.rephase, playable != nullptr && IsGroupShownFor(group, *playable, true));
        break;
    default:
        break;
    }
}

// Moves the panel from fShownGroup, the group going out, to fCurrentGroup, the one coming in. When
// animated, it only starts the fade and ListenToAnimation does the rest; otherwise it sets the
// final state here and makes the two groups equal.
void CPanelInspextPlayable::LowSetControllersVisibility(bool animated)
{
    if (animated && fShownGroup != fCurrentGroup) {
        // A group still fading out from an interrupted switch goes at once.
        for (unsigned int g = 0; g < kCInspextGroupCount; ++g)
            if (g != fShownGroup && g != fCurrentGroup)
                LowSetControllerVisibility(g, false, 1.0);
        LTimedFunc const func(0, 0.0, 1.0, kCInspextShowHideDuration, true);
        auto* const fade = new LAnimationTimedFunc(this, kCInspextShowHideAnimID, kCInspextShowHideAnimMsg, func);
        // If the fade does not start, control falls through to the direct switch, so the new group
        // still appears.
        if (StartAnimation(fade, true))
            return;
    }
    // A fade under way is ended before the final state is set, so that its later steps cannot
    // change the opacities again.
    KillAnimationOfID(kCInspextShowHideAnimID);
    for (unsigned int g = 0; g < kCInspextGroupCount; ++g)
        LowSetControllerVisibility(g, g == fCurrentGroup, 1.0);
    fShownGroup = fCurrentGroup;
    SetShouldRefresh();
}

void CPanelInspextPlayable::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    if (message->code != kCInspextShowHideAnimMsg) {
        CPanelInspext::ListenToAnimation(animation, message);
        return;
    }
    // Only the running cross-fade speaks; one replaced has handed over.
    LAnimation* const running = GetAnimationOfID(kCInspextShowHideAnimID);
    // When no animation holds the ID any more, the message is still taken, so a last message can
    // finish the switch.
    if (running != nullptr && running != animation)
        return;
    // The end of the fade hides the outgoing group with its opacity back at 1.0 and lets
    // fShownGroup catch up, which closes the switch.
    if (animation->IsDead()) {
        LowSetControllerVisibility(fShownGroup, false, 1.0);
        LowSetControllerVisibility(fCurrentGroup, true, 1.0);
        fShownGroup = fCurrentGroup;
    } else {
        // At x = 0 the outgoing group has opacity 1.0 and the incoming one 0.2; at 0.5 they have
        // 0.5 and 0.7; at 0.8 the incoming one has already reached 1.0.
        double const x = message->x;
        LowSetControllerVisibility(fShownGroup, true, 1.0 - x);
        LowSetControllerVisibility(fCurrentGroup, true, x + kFadeInLead);
    }
    SetShouldRefresh();
}

void CPanelInspextPlayable::ListenToSlate(LSlate*, LMessage const* message)
{
    if (message->code != kCSlateMsgInspextRubric)
        return;
    unsigned int const group = CInspextRoundGroup(message->x);
    // Values that round to the group already current stop here, so they do not restart the fade.
    if (group == fCurrentGroup)
        return;
    // The group current until now goes out, even if it was itself still fading in. Going from 0 to
    // 1 and then to 2 midway gives shown 1 and current 2, and group 0 is hidden at once.
    fShownGroup = fCurrentGroup;
    fCurrentGroup = group;
    LowSetControllersVisibility(true);
}

void CPanelInspextPlayable::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    Widgets const& w = fW;
    unsigned int const code = message->code;
    QVPlayerLink const* const link = fLinks.Find(from);
    // The button has no value of its own to send, so it acts with 0.0, once, on release. It
    // returns for its other messages too, which keeps it out of the drag handling below.
    if (from == w.rephase) {
        if (code == kLButtonMsgRelease && link != nullptr)
            link->Act(0.0);
        return;
    }
    bool const autoSubx = w.autoSubx->GetState() == 1;
    if (code == kLNumericBoxMsgDrag && link != nullptr) {
        // The value is read from the widget itself; message->x serves only for notifiers that
        // CPlayerLinkedValue does not know.
        link->Act(CPlayerLinkedValue(from, message->x));
        // The sub speed follows the span in the ratio they had at the touch.
        QVObjectPlayable const* const p = fLinks.FindPlayable();
        // The span has been acted on by now, so the ratio applies to the span the playable
        // reports, not to the dragged number. Touched at span 2 with sub speed 3, the ratio is
        // 1.5, and a reported span of 4 gives sub speed 6.
        if (from == w.span && autoSubx && fSubxToSpanRatio > 0.0 && p != nullptr)
            if (QVPlayerLink const* subx = fLinks.Find(QVPlayerControl::SpeedSubx))
                subx->Act(fSubxToSpanRatio * p->GetUserSpan());
    }
    // The ratio is taken once, at the touch, and kept for the whole drag; taking it anew at each
    // step would let small errors add up. The 0.0 stored for an empty span fails the test above.
    if (from == w.span && code == kLNumericBoxMsgTouch && autoSubx) {
        // A span of 0 gives no ratio: the sub speed is then left alone.
        double const span = w.span->GetValue();
        fSubxToSpanRatio = span > 0.0 ? w.speedSubx->GetValue() / span : 0.0;
    }
    // The sequence slate is told which playable's fade is being changed while the box is held; the
    // null ID on release says that it has ended.
    if (from == w.fadio && fSequenceSlate != nullptr) {
        if (code == kLNumericBoxMsgDrag || code == kLNumericBoxMsgTouch)
            fSequenceSlate->ListenToChangelingParam(fPlayableID, kCInspextFadioParamID);
        else if (code == kLNumericBoxMsgRelease)
            fSequenceSlate->ListenToChangelingParam(kAKNullNodeID, kCInspextFadioParamID);
    }
}

// Brings the playable's values to the linked widgets at each watcher event, so changes made
// elsewhere show up here too.
void CPanelInspextPlayable::ListenToWatcher(LScheduleEvent const&) { fLinks.Refresh(CPlayerShowLinkedValue); }

// Places the widgets on a 100 by 50 reference area that is fitted to the real bounds. The span box
// ends at 80, where the toggle begins.
void CPanelInspextPlayable::ResizePanelSelf()
{
    constexpr unsigned int LR = kLAutoResizeLeft | kLAutoResizeRight;
    constexpr unsigned int VC = kLAutoResizeVCenter;
    LAutoResizer const r(AGRect{0.0, 0.0, 100.0, 50.0}, GetLocalBounds(), 0);
    Widgets const& w = fW;
    r.SetBounds(w.span, 10.0, 27.0, 70.0, 16.0, LR | VC);
    r.SetBounds(w.speedSubx, 10.0, 7.0, 70.0, 16.0, LR | VC);
    r.SetBounds(w.autoSubx, 80.0, 9.0, 16.0, 32.0, kLAutoResizeRight | VC);
    // These boxes share one place because they belong to different groups, of which one shows at
    // rest; during a fade two may lie over each other.
    for (LNumericBox* box : {w.fadio, w.panora, w.speedWow, w.phase})
        r.SetBounds(box, 10.0, 17.0, 80.0, 16.0, LR | VC);
    r.SetBounds(w.rephase, 26.0, 17.0, 48.0, 16.0, kLAutoResizeHCenter | VC);
    r.SetBounds(w.separator, kLSeparatorEdgeX1);
}

/*
 * Builds the strip of controls for one player and keeps it in step with that player. The
 * constructor makes the widgets, links them to player controls by node ID, then fills in the title
 * and plug-in texts. Afterwards command notifications renew name, kind and plug-in, while
 * DoFrameRefresh renews the values that move with playback. In the other direction
 * ListenToNotifier passes a widget's message through its link to the player. The player is fetched
 * anew in each of these paths, which do nothing once it is gone.
 */
#include "docview/players/CPanelCrsPlayable.h"

#include "docview/controls/CSlateContentHelpers.h"
#include "docview/controls/LNumberFormaterVolume.h"
#include "docview/controls/CSmartButtonRotor.h"
#include "docview/controls/CSmartTitleHandle.h"
#include "docview/host/CRenderer.h"
#include "docview/layer/CSlate.h"
#include "docview/players/CPanelInspext.h"
#include "docview/players/CPlayerWidgetLinks.h"
#include "docview/players/CPlayerStripTexts.h"
#include "engine/environment/QVLocale.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/preferences/QVPrefs.h"
#include "widgets/appearance/LAppearenceCenter.h"
#include "widgets/controls/LButton.h"
#include "widgets/controls/LNumericBox.h"
#include "widgets/controls/LSeparator.h"
#include "widgets/controls/LSimpleHilite.h"
#include "widgets/controls/LSlider.h"
#include "widgets/controls/LStaticPicture.h"
#include "widgets/controls/LStaticText.h"
#include "widgets/services/LWidgetServices.h"

#include <cmath>

namespace {

// Tooltip IDs of the widgets, in the order of the strip's table.
constexpr unsigned int kTipTitle = 36;
constexpr unsigned int kTipPluginName = 37;
constexpr unsigned int kTipPluginShow = 38;
constexpr unsigned int kTipPluginBypass = 39;
constexpr unsigned int kTipFollow = 40;
constexpr unsigned int kTipToBegin = 41;
constexpr unsigned int kTipRewind = 42;
constexpr unsigned int kTipPlay = 43;
constexpr unsigned int kTipForward = 44;
constexpr unsigned int kTipToEnd = 45;
constexpr unsigned int kTipStop = 46;
constexpr unsigned int kTipTime = 47;
// Shared by the left and the right loop button.
constexpr unsigned int kTipLoop = 48;
constexpr unsigned int kTipVolumeBox = 49;
constexpr unsigned int kTipVolumeSlider = 50;
constexpr unsigned int kTipVolumeText = 51;
constexpr unsigned int kTipMute = 52;
constexpr unsigned int kTipSolo = 53;
constexpr unsigned int kTipSpeedBox = 54;
constexpr unsigned int kTipSpeedSlider = 55;
constexpr unsigned int kTipSpeedText = 56;
constexpr unsigned int kTipReverse = 57;
constexpr unsigned int kTipSlower = 58;
constexpr unsigned int kTipFaster = 59;

constexpr AGColor kTimeColorForward = AGColor(0xffffffffu);
constexpr AGColor kTimeColorBackward = AGColor(0xffff0000u);

// Controls after which the keyboard focus may move to the player.
bool MovesTheTransport(QVPlayerControl control)
{
    // Stop, loop, volume and speed are left out, so using them does not move the focus.
    return control == QVPlayerControl::ToBegin || control == QVPlayerControl::Rewind ||
           control == QVPlayerControl::Play || control == QVPlayerControl::Forward || control == QVPlayerControl::ToEnd;
}

// Returns the widget with its own type, so a new expression can be wrapped and assigned in one
// step. A tip of 0 leaves the widget's tooltip ID alone.
template <class T>
T* Tipped(T* widget, unsigned int tip)
{
    if (tip != 0)
        widget->SetTooltipID(tip);
    return widget;
}

}  // namespace

CPanelCrsPlayable::CPanelCrsPlayable(LPanelForSlate* parent, QVObjectPlayable* playable)
    : LPanelForSlate(parent, 0), LWatcher(0.0), fRenderer(dynamic_cast<CRenderer*>(LPanel::GetRenderer())),
      fSelector(fRenderer != nullptr ? &fRenderer->GetTreeSelector() : nullptr),
      fSlateObject(dynamic_cast<CSlateObject*>(GetSlate())), fSlateSequence(dynamic_cast<CSlateSequence*>(GetSlate())),
      fPlayableID(playable != nullptr ? playable->GetID() : kAKNullNodeID),
      fLinks(QVObjectLinkTreeOf(playable), fPlayableID)
{
    SetUserID(static_cast<int>(fPlayableID));
    SetTooltipID(kCPanelCrsTooltip);
    // The kind flags must be set before BuildWidgets, which picks the play button's style and the
    // title's options from them.
    fIsCluster = playable->IsKindOfT<QVObjectSequence>();
    fIsMulti = playable->IsKindOfT<QVObjectCursor>();
    fIsSingle = playable->IsKindOfT<QVObjectAtomic>();
    fIsStandalone = fIsSingle && QVPlayableKindIsStandalone(playable->GetKind());
    fIsSub = fIsSingle && !fIsStandalone;
    BuildWidgets(playable);
    // The links take their widget pointers from fW, so this can't come before BuildWidgets. The
    // synchronisations below write to the title and the plug-in name and need those widgets as
    // well.
    BuildLinks();
    if (LAppearenceCenter const* center = AppearCenter())
        center->GetImageFromResources(AKString("PanelOverlay.png"), &fOverlay);
    LowSynchronizeWithPlayableKind();
    LowSynchronizeWithPlayableName();
    LowSynchronizeWithPluginName();
}

CPanelCrsPlayable::~CPanelCrsPlayable() = default;

void CPanelCrsPlayable::BuildWidgets(QVObjectPlayable* playable)
{
    Widgets& w = fW;
    AKString const sep("BaseStyleSepLine");
    w.titleSeparator = new LSeparator(this, sep);
    w.title = Tipped(new CSmartTitleHandle(this, AKString("SlateCursSttTitle")), kTipTitle);
    w.pluginName = Tipped(new LStaticText(this, AKString("SlateCursSttPlugin")), kTipPluginName);
    w.pluginShow = Tipped(new LButtonPush(this, AKString("SlateCursButPlugShow")), kTipPluginShow);
    w.pluginBypass = Tipped(new LButtonToggle(this, AKString("SlateCursButPlugBypass")), kTipPluginBypass);
    w.followHilite = new LSimpleHilite(this, AKString("SlateCursButFolHilite"));
    w.follow = Tipped(new LButtonToggle(this, AKString("SlateCursButFollow")), kTipFollow);
    w.followSide = new LStaticPicture(this, AKString("SlateCursButFolSide"));
    w.playSeparator = new LSeparator(this, sep);
    w.toBegin = Tipped(new LButtonPush(this, AKString("SlateCursButToBeg")), kTipToBegin);
    w.rewind = Tipped(new LButtonToggle(this, AKString("SlateCursButRewind")), kTipRewind);
    // Only a single player gets the plain play style; a multi-player and a cluster share the other
    // one.
    w.play = Tipped(new LButtonThreeStates(this, AKString(fIsSingle ? "SlateCursButPlay" : "SlateCursButMultiPlay")),
                    kTipPlay);
    w.rotor = new CSmartButtonRotor(this, AKString("SlateCursButPlayRotor"));
    w.forward = Tipped(new LButtonToggle(this, AKString("SlateCursButForward")), kTipForward);
    w.toEnd = Tipped(new LButtonPush(this, AKString("SlateCursButToEnd")), kTipToEnd);
    w.stop = Tipped(new LButtonPush(this, AKString("SlateCursButStop")), kTipStop);
    w.time = Tipped(new LStaticTextNum(this, AKString("SlateCursSttTime")), kTipTime);
    w.loopLeft = Tipped(new LButtonToggle(this, AKString("SlateCursButLoopB")), kTipLoop);
    w.loopRight = Tipped(new LButtonToggle(this, AKString("SlateCursButLoopE")), kTipLoop);
    w.volumeSeparator = new LSeparator(this, sep);
    w.volumeBox = Tipped(new LNumericBox(this, AKString("SlateCursNumBox")), kTipVolumeBox);
    w.volumeSlider = Tipped(new LSliderLinear(this, AKString("SlateCursSliVolume")), kTipVolumeSlider);
    w.volumeText = Tipped(new LStaticTextNum(this, AKString("SlateCursSttVolume")), kTipVolumeText);
    w.mute = Tipped(new LButtonToggle(this, AKString("SlateCursButMute")), kTipMute);
    w.solo = Tipped(new LButtonToggle(this, AKString("SlateCursButSolo")), kTipSolo);
    w.speedSeparator = new LSeparator(this, sep);
    w.speedBox = Tipped(new LNumericBox(this, AKString("SlateCursNumBox")), kTipSpeedBox);
    w.speedSlider = Tipped(new LSliderLinear(this, AKString("SlateCursSliSpeed")), kTipSpeedSlider);
    w.speedText = Tipped(new LStaticTextNum(this, AKString("SlateCursSttSpeed")), kTipSpeedText);
    w.reverse = Tipped(new LButtonToggle(this, AKString("SlateCursButSens")), kTipReverse);
    w.slower = Tipped(new LButtonPush(this, AKString("SlateCursButSpeedl")), kTipSlower);
    w.faster = Tipped(new LButtonPush(this, AKString("SlateCursButSpeedm")), kTipFaster);
    w.inspext = new CPanelInspextPlayable(this, playable, fSlateSequence);
    w.rightSeparator = new LSeparator(this, sep);
    w.topSeparator = new LSeparator(this, sep);

    // Buttons whose state follows the engine, not the click.
    for (LButton* b : {static_cast<LButton*>(w.play), static_cast<LButton*>(w.rewind), static_cast<LButton*>(w.forward),
                       static_cast<LButton*>(w.reverse), static_cast<LButton*>(w.follow)})
        b->SetOption(kLButtonOptionKeepState, true);
    // The formatter is given the size of the time only: DoFrameRefresh passes the absolute value
    // and shows the sign by colour.
    w.time->SetNumberFormater(new LNumberFormaterTimeHMS(3));
    w.mute->SetButtonText(AKString(QVLocaleGetString("M")));
    w.solo->SetButtonText(AKString(QVLocaleGetString("S")));
    w.pluginBypass->SetButtonText(AKString(QVLocaleGetString("Byp")));
    CSlateContentHelpers::SetupNumBox_Volume(w.volumeBox);
    CSlateContentHelpers::SetupNumBox_Speed(w.speedBox, playable);
    CSlateContentHelpers::SetupSlider_Volume(w.volumeSlider, w.volumeText);
    CSlateContentHelpers::SetupSlider_Speed(w.speedSlider, w.speedText, playable);

    // Starts from the options the title already has, so bits not named below keep their setting.
    unsigned int options = w.title->GetOptions();
    // A cluster's look is settled here for good, because LowSynchronizeWithPlayableKind returns
    // early for clusters. For the other kinds, border and filling are left to that method, since
    // they change when the player enters or leaves a sequence.
    if (fIsCluster) {
        options &= ~(kCSmartTitleOptionBorder | kCSmartTitleOptionDot);
        options |= kCSmartTitleOptionFilled | kCSmartTitleOptionTriangle | kCSmartTitleOptionDragOut;
        w.title->SetHandleColor(AGColor(kClusterHandleTitleColor));
    } else {
        options &= ~(kCSmartTitleOptionDot | kCSmartTitleOptionTriangle);
        // A single player shows a dot and a multi-player a triangle; both bits were cleared just
        // before, so neither mark is left over from the style.
        if (fIsSingle)
            options |= kCSmartTitleOptionDot;
        if (fIsMulti)
            options |= kCSmartTitleOptionTriangle;
        options |= kCSmartTitleOptionDragOut;
    }
    w.title->SetOptions(options);
    w.title->SetSlatePanel(GetSlate());

    // The casts give the braced list one element type, which the loop needs. Static texts,
    // separators and the rotor are not listened to. A control missing here would still show its
    // value through its link, but its clicks would not reach ListenToNotifier.
    for (LNotifier* n : {static_cast<LNotifier*>(w.title),        static_cast<LNotifier*>(w.pluginShow),
                         static_cast<LNotifier*>(w.pluginBypass), static_cast<LNotifier*>(w.follow),
                         static_cast<LNotifier*>(w.toBegin),      static_cast<LNotifier*>(w.rewind),
                         static_cast<LNotifier*>(w.play),         static_cast<LNotifier*>(w.forward),
                         static_cast<LNotifier*>(w.toEnd),        static_cast<LNotifier*>(w.stop),
                         static_cast<LNotifier*>(w.loopLeft),     static_cast<LNotifier*>(w.loopRight),
                         static_cast<LNotifier*>(w.volumeBox),    static_cast<LNotifier*>(w.volumeSlider),
                         static_cast<LNotifier*>(w.mute),         static_cast<LNotifier*>(w.solo),
                         static_cast<LNotifier*>(w.speedBox),     static_cast<LNotifier*>(w.speedSlider),
                         static_cast<LNotifier*>(w.reverse),      static_cast<LNotifier*>(w.slower),
                         static_cast<LNotifier*>(w.faster)})
        AddNotifier(n);
}

void CPanelCrsPlayable::BuildLinks()
{
    Widgets const& w = fW;
    using C = QVPlayerControl;
    // Several widgets may stand for one control: both loop buttons, or the box and the slider of
    // volume and of speed, which thus show and set the same value. The title and the follow button
    // have no row, so ListenToNotifier deals with them itself.
    std::pair<LNotifier*, QVPlayerControl> const rows[] = {
        {w.toBegin, C::ToBegin},      {w.rewind, C::Rewind},     {w.play, C::Play},
        {w.forward, C::Forward},      {w.toEnd, C::ToEnd},       {w.stop, C::Stop},
        {w.loopLeft, C::Loop},        {w.loopRight, C::Loop},    {w.volumeBox, C::Volume},
        {w.volumeSlider, C::Volume},  {w.mute, C::Mute},         {w.solo, C::Solo},
        {w.speedBox, C::Speed},       {w.speedSlider, C::Speed}, {w.reverse, C::Reverse},
        {w.slower, C::Slower},        {w.faster, C::Faster},     {w.pluginBypass, C::PluginBypass},
        {w.pluginShow, C::PluginShow}};
    for (auto const& row : rows)
        fLinks.Add(row.first, row.second);
}

// --- Synchronisations ---

void CPanelCrsPlayable::LowSynchronizeWithPlayableKind()
{
    QVObjectPlayable const* const playable = GetPlayable();
    if (fIsCluster || playable == nullptr)
        return;
    bool standaloneChanged = false;
    // Only a single player can switch between standalone and sub. The flags are brought up to date
    // before the colour is chosen below, which depends on fIsSub.
    if (fIsSingle) {
        bool const standalone = QVPlayableKindIsStandalone(playable->GetKind());
        standaloneChanged = standalone != fIsStandalone;
        fIsStandalone = standalone;
        fIsSub = !standalone;
    }
    // Being in a sequence decides the handle's look: filled with a colour inside one, a bare
    // border outside.
    bool const attached = playable->GetFLOwningSequence() != nullptr;
    CSmartTitleHandle* const title = fW.title;
    title->SetOption(kCSmartTitleOptionBorder, !attached);
    title->SetOption(kCSmartTitleOptionFilled, attached);
    if (attached) {
        // A sub takes the colour label of the cursor that owns it, so all subs of one multi-player
        // look alike. Without an owning cursor the colour falls back to 0.
        QVObjectPlayable const* const labelled = fIsSub ? playable->GetFLOwningCursor() : playable;
        unsigned int const label =
            labelled != nullptr ? QVObjectGetUIColorLabel(labelled->GetUIColorLabel(), nullptr) : 0u;
        title->SetHandleColor(labelled != nullptr ? CPlayerStripHandleColor(AGColor(label)) : AGColor(0u));
    }
    // The switch also changes the height that GetPanelExpectedSizeSelf reports, as subs have a
    // height of their own.
    if (standaloneChanged)
        ForceRefresh(false);
}

AKString CPanelCrsPlayable::GetDisplayName() const
{
    QVObjectPlayable const* const playable = GetPlayable();
    // Once the player is gone, the title's present text stands in. It is the finished title, with
    // whatever CPlayerStripTitle put round the name.
    if (playable == nullptr)
        return fW.title->GetText();
    if (fIsCluster) {
        // The cast needs no test of its own, because fIsCluster was set from the same kind check
        // in the constructor.
        auto const* sequence = static_cast<QVObjectSequence const*>(playable);
        return CPlayerStripClusterName(sequence->GetFLSubPlayers().Count());
    }
    return playable->GetFLDynamicName(false, nullptr);
}

void CPanelCrsPlayable::LowSynchronizeWithPlayableName()
{
    QVObjectPlayable const* const playable = GetPlayable();
    if (playable == nullptr)
        return;
    // The title is put together from the name, the node ID, the preference for showing IDs and the
    // starter key, so a change to any of these calls for this method again.
    fW.title->SetText(CPlayerStripTitle(GetDisplayName(), fPlayableID, QVPrefs::sShared.GetGuiShowObjectID(),
                                        playable->GetUIStarterKey()));
}

void CPanelCrsPlayable::LowSynchronizeWithPluginName()
{
    QVObjectPlayable const* const playable = GetPlayable();
    if (playable == nullptr)
        return;
    AKString text;
    // There are three outcomes: no plug-in gives an empty text, a loaded one gives its name, and
    // one that is assigned but has no instance gives the stored name after a question mark, such
    // as "? Reverb".
    if (playable->GetPluginUID() != kQVNullPluginDescUID) {
        if (playable->GetPluginInstance() != nullptr)
            text = playable->GetPluginName();
        else
            text.Assignf("? %s", playable->GetStoredPluginName().c_str());
    }
    // SetText's result decides on the refresh, so a text it reports as unchanged costs no refresh.
    if (fW.pluginName->SetText(text))
        ForceRefresh(false);
}

// --- Public operations ---

void CPanelCrsPlayable::SetTitleHandleOpened(bool opened, bool animated)
{
    if (animated)
        fW.title->DoAnimatedHandleOpenOrClose(opened);
    else
        fW.title->SetHandleOpened(opened);
}

bool CPanelCrsPlayable::DoAnimatedHiliteFollowButton() { return fW.followHilite->StartHilite(true); }

AGSize CPanelCrsPlayable::GetPanelExpectedSizeSelf() const
{
    return AGSize{-1.0, fIsSub ? kCPanelCrsSubHeight : kCPanelCrsHeight};
}

// The object whose interface stamp the strip watches. For a sub this is the owning cursor, the
// same object that supplies its colour, so a new label on the cursor reaches the strips of its
// subs. A sub without an owner stands for itself, and the result is null when the player is gone.
QVObjectPlayable* CPanelCrsPlayable::UIObject() const
{
    QVObjectPlayable* const playable = GetPlayable();
    if (playable != nullptr && fIsSub && playable->GetFLOwningCursor() != nullptr)
        return playable->GetFLOwningCursor();
    return playable;
}

// --- Command results and frames ---

void CPanelCrsPlayable::ListenToGandler(AKTreeActionParam const& param)
{
    QVObjectPlayable const* const playable = GetPlayable();
    if (playable == nullptr)
        return;
    unsigned int const revision = playable->GetRevisedStamp();
    // Kind and plug-in are read again only when the player's stamp has moved or the command ID is
    // -1. The stamp is stored first, so the next notification compares with the state shown here.
    if (revision != fRevisionStamp || param.GetCommandID() == -1) {
        fRevisionStamp = revision;
        LowSynchronizeWithPlayableKind();
        LowSynchronizeWithPluginName();
    }
    // The title is renewed whatever the stamp says, since it also depends on a preference.
    LowSynchronizeWithPlayableName();
}

void CPanelCrsPlayable::ListenToWatcher(LScheduleEvent const&) { DoFrameRefresh(); }

void CPanelCrsPlayable::DoFrameRefresh()
{
    Widgets& w = fW;
    QVObjectPlayable const* const playable = GetPlayable();
    // Taken out of the tree (an undo, a cut): the owner drops the strip on
    // the command's notification; until then it shows what it last showed.
    if (playable == nullptr)
        return;
    // Update both reports a change and keeps the values read, so it must run before GetValues is
    // used below.
    bool const changed = fState.Update(*playable);
    bool const running = QVPlayableViewIsRunning(*playable);
    double const t = playable->GetUserTime();
    // Linked widgets are refreshed on every frame, even when Update saw no change.
    fLinks.Refresh(CPlayerShowLinkedValue);
    if (changed) {
        QVPlayableViewValues const& v = fState.GetValues();
        w.title->SetHandleActive(v.active);
        w.rotor->SetRunning(running);
        w.rotor->SetSpeed(v.motionSpeed);
        SetShouldRefresh();
    }
    // The time is also renewed while the player runs, whether or not Update reported a change.
    if (changed || running) {
        // A time of -2.5 is shown as 2.5 in the backward colour; 0 counts as forward.
        w.time->SetTextColor(t >= 0.0 ? kTimeColorForward : kTimeColorBackward);
        w.time->SetValue(std::fabs(t));
    }
    // Without a sequence slate the side picture stays at 0.
    unsigned int side = 0;
    if (fSlateSequence != nullptr) {
        unsigned int const follow = fSlateSequence->IsPlayableFollow(fPlayableID) ? 1u : 0u;
        // The state is written only when it differs, which spares the button a needless call on
        // each frame.
        if (w.follow->GetState() != follow)
            w.follow->SetState(follow);
        AKTimeIntv const viewed = fSlateSequence->GetCurrentViewedTimeInterval();
        // With 10 to 20 in view, a time of 5 gives 1 and a time of 25 gives 2; both borders still
        // count as in view and give 0.
        side = t < viewed.beg ? 1u : t > viewed.end ? 2u : 0u;
    }
    w.followSide->SetState(side);
    // UIObject can't return null here, because the player was found above.
    unsigned int const uiStamp = UIObject()->GetUIStamp();
    if (uiStamp != fUIStamp) {
        fUIStamp = uiStamp;
        LowSynchronizeWithPlayableKind();
        LowSynchronizeWithPlayableName();
    }
}

// --- Controls ---

void CPanelCrsPlayable::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    Widgets const& w = fW;
    unsigned int const code = message->code;
    // These three messages carry out an action or set a value. Everything else, such as a hit or a
    // double tap, goes on to the branches below.
    if (code == kLButtonMsgRelease || code == kLNumericBoxMsgDrag || code == kLSliderMsgDrag) {
        if (QVPlayerLink const* link = fLinks.Find(from)) {
            link->Act(CPlayerLinkedValue(from, message->x));
            // This follows Act because ApplyFocusRule asks whether the player is running, which
            // the action may just have changed.
            if (MovesTheTransport(link->GetControl()))
                ApplyFocusRule();
        } else if (code == kLButtonMsgRelease && from == w.follow && fSlateSequence != nullptr) {
            // The follow button keeps its state on a click, so the toggle is made in the slate and
            // the button shows it at the next frame refresh.
            fSlateSequence->SetPlayableFollowToggle(fPlayableID);
        }
        return;
    }
    // A double tap turns following on outright instead of toggling it. A hit only shows the key
    // hint, and only while the player is being followed.
    if (from == w.follow && fSlateSequence != nullptr) {
        if (code == kLButtonMsgDoubleTap)
            fSlateSequence->SetPlayableFollow(fPlayableID, true);
        else if (code == kLButtonMsgHit && fSlateSequence->IsPlayableFollow(fPlayableID) && fRenderer != nullptr)
            fRenderer->ShowCurrentUsefullKeyModifiers(AKString(QVLocaleGetString("Cmd:Catch Cursor")), false);
        return;
    }
    // The title reports three gestures: a drag takes the object out, the triangle's message is
    // handed to the delegate, and a tap selects according to the modifiers held at that moment.
    if (from == w.title) {
        if (code == kCSmartTitleMsgStartDrag)
            StartDraggingObject();
        else if (code == kCSmartTitleMsgOpenClose)
            NotifyDelegate(LMessage(kCPanelCrsMsgOpenClose));
        else if (code == kCSmartTitleMsgTap)
            TapSelect(LKeyGetCurrentModifiers());
    }
}

void CPanelCrsPlayable::ApplyFocusRule()
{
    QVObjectPlayable const* const playable = GetPlayable();
    // Any modifier held down keeps the focus where it is, as does the preference when it is off.
    if (playable == nullptr || fRenderer == nullptr || !QVPrefs::sShared.GetPlayerUseKeyboardFocus() ||
        LKeyGetCurrentModifiers() != 0)
        return;
    // A cluster takes the focus after any transport control, running or not. Other players take it
    // only while running, so a click on play that stops one leaves the focus alone.
    if (fIsCluster) {
        fRenderer->SetFocusedPlayerID(fPlayableID);
        return;
    }
    if (QVPlayableViewIsRunning(*playable))
        fRenderer->SetFocusedPlayerID(fPlayableID);
}

LConstrainedMultiResizer const& CPanelCrsPlayable::Columns() const
{
    // The slate's own columns come first, so its strips line up with it; a strip on another kind
    // of slate uses the set from the helpers. Either way the caller gets a reference, not a copy.
    if (fSlateObject != nullptr)
        return fSlateObject->GetColumns();
    return CSlateContentHelpers::GetSetupedConstrainedMultiResizer();
}

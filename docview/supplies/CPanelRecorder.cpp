/*
 * Builds the controls of the recorder panel and keeps them in step with a QVAudioRecorder and a
 * QVAudioSource. Commands leave through ListenToNotifier, which passes button releases and slider
 * drags on to those two objects. What is displayed comes back through ListenToWatcher, which
 * compares change stamps with the last ones seen and refreshes the controls when they differ.
 * Either object may be null, and the methods that lack a test of their own rely on their callers
 * for it.
 */
#include "docview/supplies/CPanelRecorder.h"

#include "docview/host/CViewCommands.h"
#include "docview/controls/CSlateContentHelpers.h"
#include "docview/controls/LNumberFormaterVolume.h"
#include "docview/controls/CSmartButtonRotor.h"
#include "engine/audio/QVAudioSource.h"
#include "engine/recording/QVAudioRecorder.h"
#include "foundation/values/AKStamps.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/controls/LButton.h"
#include "widgets/controls/LSimpleBlink.h"
#include "widgets/controls/LSlider.h"
#include "widgets/controls/LStaticText.h"
#include "widgets/layout/LAutoResizer.h"

namespace {

AGColor const kBackgroundColor(0xdc282828u);

// The panel size for which the child rectangles in ResizePanelSelf are given.
constexpr AGRect kReference{0.0, 0.0, 280.0, 150.0};

// Tooltip IDs of the panel and its children.
constexpr unsigned int kTooltipPanel = 102;
constexpr unsigned int kTooltipTime = 103;
constexpr unsigned int kTooltipRecord = 104;
constexpr unsigned int kTooltipPause = 105;
constexpr unsigned int kTooltipSoundName = 106;
constexpr unsigned int kTooltipLoad = 107;
constexpr unsigned int kTooltipVolume = 108;
constexpr unsigned int kTooltipVolumeText = 109;

}  // namespace

CPanelRecorder::CPanelRecorder(LPanel* parent, QVAudioSource* source, QVAudioRecorder* recorder)
    : LPanel(parent, 0), LWatcher(0.0), fSource(source), fRecorder(recorder), fRecorderStamp(kAKNullStampSync),
      fVolumeStamp(kAKNullStampSync)
{
    SetTooltipID(kTooltipPanel);
    fTime = new LStaticTextNum(this, AKString("PanelRecSttTime"));
    fTime->SetNumberFormater(new LNumberFormaterTimeHMS(3));
    fTime->SetTooltipID(kTooltipTime);
    fRecord = new LButtonToggle(this, AKString("PanelRecButRecord"));
    fRecord->SetOption(kLButtonOptionKeepState, true);
    fRecord->SetTooltipID(kTooltipRecord);
    fRotor = new CSmartButtonRotor(this, AKString("PanelRecButRecordRotor"));
    fRotor->SetSpeed(1.0);
    fBlink = new LSimpleBlink(this, AKString("PanelRecButRecordBlink"));
    fPause = new LButtonToggle(this, AKString("PanelRecButPause"));
    fPause->SetOption(kLButtonOptionKeepState, true);
    fPause->SetTooltipID(kTooltipPause);
    fSoundName = new LStaticText(this, AKString("PanelRecSttSndName"));
    fSoundName->SetTooltipID(kTooltipSoundName);
    fLoad = new LButtonPush(this, AKString("PanelRecButSndLoad"));
    fLoad->SetTooltipID(kTooltipLoad);
    fVolume = new LSliderLinear(this, AKString("PanelRecSliVolume"));
    fVolume->SetTooltipID(kTooltipVolume);
    fVolumeText = new LStaticTextNum(this, AKString("PanelRecSttVolume"));
    fVolumeText->SetTooltipID(kTooltipVolumeText);
    // The volume parameter's range, precise near its top, 0 dB on a
    // double tap, shown in decibels.
    CSlateContentHelpers::SetupSlider_Volume(fVolume, fVolumeText);

    // These four registrations are undone one by one in the destructor, so a control added here
    // needs its counterpart there.
    AddNotifier(fRecord);
    AddNotifier(fPause);
    AddNotifier(fLoad);
    AddNotifier(fVolume);

    // Fills the controls at once instead of waiting for the first watcher call. With no recorder
    // both calls return without doing anything. The volume is not read here but in
    // ListenToWatcher.
    UpdateFromRecorder();
    UpdateSoundName();
}

CPanelRecorder::~CPanelRecorder()
{
    // Done in the destructor's body, while the panel and delegate bases are still whole.
    RemoveNotifier(fRecord);
    RemoveNotifier(fPause);
    RemoveNotifier(fLoad);
    RemoveNotifier(fVolume);
}

void CPanelRecorder::ResizePanelSelf()
{
    AGRect const& b = GetLocalBounds();
    // The panel's bounds are moved to the origin, so that the children are laid out by its size
    // and not by where its own coordinates begin.
    LAutoResizer const r(kReference, AGRect{0.0, 0.0, b.x2 - b.x1, b.y2 - b.y1}, 0);
    r.SetBounds(fTime, 142, 102, 120, 20, 3);
    // The numbers are x, y, width and height in the reference size. The rotor has the same
    // rectangle as the record button, and the blink shares its centre: 16 + 48 / 2 and 30 + 20 / 2
    // are both 40, 88 + 24 and 102 + 10 are both 112.
    r.SetBounds(fRecord, 16, 88, 48, 48, 3);
    r.SetBounds(fRotor, 16, 88, 48, 48, 3);
    r.SetBounds(fBlink, 30, 102, 20, 20, 3);
    r.SetBounds(fPause, 78, 88, 48, 48, 3);
    r.SetBounds(fSoundName, 16, 52, 214, 20, 7);
    r.SetBounds(fLoad, 236, 48, 32, 32, 6);
    r.SetBounds(fVolume, 64, 6, 212, 32, 7);
    r.SetBounds(fVolumeText, 3, 14, 60, 20, 3);
}

void CPanelRecorder::DrawPanelSelf(AGLContext const& context) const
{
    AGLContext copy(context);
    copy.pen = kAGNullPen;
    copy.brush.SetStyleSolid(kBackgroundColor);
    copy.DrawRect(GetLocalBounds());
}

void CPanelRecorder::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    // LoadRecordedFile uses fRecorder without a test and depends on this return.
    if (fRecorder == nullptr)
        return;
    // The buttons act when released, while the volume follows the slider during the drag.
    if (message->code == kLButtonMsgRelease) {
        if (from == fRecord) {
            fRecorder->DoToggleRecording();
            // Shows the new file name, or the error of a failed start, right away and not at the
            // next stamp change.
            UpdateSoundName();
        } else if (from == fPause) {
            fRecorder->DoTogglePaused();
        } else if (from == fLoad) {
            LoadRecordedFile();
        }
    } else if (message->code == kLSliderMsgDrag && from == fVolume && fSource != nullptr) {
        fSource->SetMasterVolume(fVolume->GetValue());
    }
}

void CPanelRecorder::LoadRecordedFile()
{
    // The same condition that enables the load button in UpdateFromRecorder, tested again because
    // the button's state is only as recent as the last refresh.
    if (fRecorder->IsRecording() || fRecorder->GetFilePath().IsEmpty())
        return;
    // The recorder's own document, whichever window is active.
    CViewCommands(fRecorder->GetDocument()).NewSequenceWithSound(nullptr, fRecorder->GetFilePath());
}

void CPanelRecorder::UpdateSoundName()
{
    if (fRecorder == nullptr)
        return;
    // An error takes the place of the file name. Both branches set the colour, otherwise the name
    // would stay red once the error has gone.
    if (fRecorder->HasError()) {
        fSoundName->SetText(AKString("Error !"));
        fSoundName->SetTextColor(kAGColorRed);
    } else {
        fSoundName->SetText(fRecorder->GetFilePath().ShortFileName());
        fSoundName->SetTextColor(kAGColorWhite);
    }
}

// Derives each control's state from three facts: recording, paused and having a file. It sets
// states without sending commands to the recorder, and leaves the text of the name to
// UpdateSoundName.
void CPanelRecorder::UpdateFromRecorder()
{
    if (fRecorder == nullptr)
        return;
    bool const recording = fRecorder->IsRecording();
    bool const paused = fRecorder->IsPaused();
    bool const hasFile = !fRecorder->GetFilePath().IsEmpty();
    fSoundName->SetVisible(hasFile);
    fLoad->SetVisible(hasFile);
    // While recording, the button of an existing file stays visible but disabled.
    fLoad->SetEnabled(hasFile && !recording);
    fPause->SetEnabled(recording);
    fPause->SetState(paused ? 1 : 0);
    fRecord->SetState(recording ? 1 : 0);
    // Rotor and blink take turns: a running recording turns the rotor, a paused one stops it and
    // blinks, with the record button still down in both cases.
    fRotor->SetRunning(recording && !paused);
    fBlink->SetBlinking(paused);
    UpdateTime();
}

// Has no null test; both callers have already returned when there is no recorder.
void CPanelRecorder::UpdateTime() { fTime->SetValue(fRecorder->CurrentTime()); }

void CPanelRecorder::ListenToWatcher(LScheduleEvent const&)
{
    if (fSource != nullptr) {
        // The slider is written when the stamp moves and left alone otherwise, so a volume changed
        // elsewhere reaches it without a write on every call.
        unsigned int const stamp = fSource->GetCallback().GetChangeStamp();
        if (stamp != fVolumeStamp) {
            fVolumeStamp = stamp;
            fVolume->SetValue(fSource->GetMasterVolume());
        }
    }
    // Comes after the volume part, so the slider follows the source even when there is no
    // recorder.
    if (fRecorder == nullptr)
        return;
    unsigned int const stamp = fRecorder->GetChangeStamp();
    if (stamp != fRecorderStamp) {
        fRecorderStamp = stamp;
        UpdateFromRecorder();
        // A recording started elsewhere (menu, OSC, script) shows its file.
        UpdateSoundName();
    } else if (fRecorder->IsRecording()) {
        // Between stamp changes the recorded time still advances, so it is read on each call while
        // recording.
        UpdateTime();
    }
}

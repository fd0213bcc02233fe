#pragma once

// CPanelRecorder: the recorder of one document in the supplies drawer. It
// starts, pauses and stops recording the document's mixed output, shows
// the time recorded and the name of the current or last record file, loads
// that file as a new sequence of its own document, and sets the document's
// master volume. Everything shown is read from the recorder and the audio
// source every frame by their change stamps, so a recording started from
// the menu, OSC or a script shows here, file name included.

#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LWatcher.h"

class CSmartButtonRotor;
class LButtonPush;
class LButtonToggle;
class LSimpleBlink;
class LSliderLinear;
class LStaticText;
class LStaticTextNum;
class QVAudioRecorder;
class QVAudioSource;

class CPanelRecorder : public LPanel, public LDelegate, public LWatcher
{
public:
    CPanelRecorder(LPanel* parent, QVAudioSource* source, QVAudioRecorder* recorder);
    ~CPanelRecorder() override;

    // The children, for the drawer and the tests.
    LStaticTextNum* GetTimeText() const { return fTime; }
    LButtonToggle* GetRecordButton() const { return fRecord; }
    CSmartButtonRotor* GetRotor() const { return fRotor; }
    LSimpleBlink* GetBlink() const { return fBlink; }
    LButtonToggle* GetPauseButton() const { return fPause; }
    LStaticText* GetSoundName() const { return fSoundName; }
    LButtonPush* GetLoadButton() const { return fLoad; }
    LSliderLinear* GetVolumeSlider() const { return fVolume; }
    LStaticTextNum* GetVolumeText() const { return fVolumeText; }

    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    void ListenToNotifier(LNotifier* from, LMessage const* message) override;
    void ListenToWatcher(LScheduleEvent const& event) override;

private:
    void UpdateSoundName();
    void UpdateFromRecorder();
    void UpdateTime();
    void LoadRecordedFile();

    QVAudioSource* fSource;
    QVAudioRecorder* fRecorder;
    unsigned int fRecorderStamp;
    unsigned int fVolumeStamp;

    LStaticTextNum* fTime;
    LButtonToggle* fRecord;
    CSmartButtonRotor* fRotor;
    LSimpleBlink* fBlink;
    LButtonToggle* fPause;
    LStaticText* fSoundName;
    LButtonPush* fLoad;
    LSliderLinear* fVolume;
    LStaticTextNum* fVolumeText;
};

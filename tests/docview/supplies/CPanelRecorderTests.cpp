// The recorder panel over a document's own recorder, on a fake clock: what
// it shows before anything is recorded, record, pause and stop by clicks,
// a recording started elsewhere that shows its file, Load that makes the
// sequence in the panel's document while another one is active, and the
// master volume slider both ways.

#include "docview/supplies/CPanelRecorder.h"

#include "docview/controls/CSmartButtonRotor.h"
#include "engine/audio/QVAudioSource.h"
#include "engine/recording/QVAudioRecorder.h"
#include "engine/params/QVParams.h"
#include "engine/preferences/QVPrefs.h"
#include "widgets/controls/LButton.h"
#include "widgets/controls/LSimpleBlink.h"
#include "widgets/controls/LSlider.h"
#include "widgets/controls/LStaticText.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/docview/support/DocviewEnvironments.h"
#include "tests/widgets/support/LWidgetFixtures.h"
#include "tests/docview/support/ParamsEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

class CPanelRecorderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recording folder is a program-wide preference. It is kept here and restored in
        // TearDown, and meanwhile recordings go to the temporary folder.
        mKeptFolder = QVPrefs::sShared.GetRecordSoundFolderPath();
        QVPrefs::sShared.SetRecordSoundFolderPath(AKFilePath(AKString(mFolder.At("").c_str())));
        QVAudioInfo info;
        ASSERT_TRUE(info.Setup(2, 256, 44100.0));
        Source()->PrepareAudioResources(info);
        mPanel = std::make_unique<CPanelRecorder>(renderer.Main(), Source(), Recorder());
        mPanel->SetBounds(AGRect{0, 0, 280, 150});
        // One frame passes before a test begins, so that the panel has had a chance to read the
        // recorder's state.
        Frame();
    }
    void TearDown() override
    {
        // The panel goes first, while the source and recorder it was given still exist. Recording
        // is then stopped, in case a test ended early with it running, before the folder
        // preference is put back.
        mPanel.reset();
        Recorder()->SetRecording(false);
        QVPrefs::sShared.SetRecordSoundFolderPath(mKeptFolder);
    }

    QVAudioSource* Source() const { return static_cast<QVAudioSource*>(mDoc.document.GetAudioSource()); }
    QVAudioRecorder* Recorder() const { return mDoc.document.GetAudioRecorder(); }

    void Frame()
    {
        services.now += 0.02;
        renderer.DoScheduleAll(services.now, 0);
    }
    void Touch(LTouchState state, AGPoint p, unsigned int clicks = 1)
    {
        services.now += 0.01;
        renderer.DoTouchEvent(state, clicks, 0, p, services.now);
    }
    // The button's bounds are used as window coordinates without conversion, which relies on the
    // panel sitting at (0, 0). The closing frame lets the panel show what the click did.
    void Click(LPanel* panel)
    {
        AGRect const& b = panel->GetBounds();
        AGPoint const p{(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2};
        Touch(kLTouchDown, p);
        Touch(kLTouchUp, p);
        Frame();
    }
    // Blocks of the document's output, written to the file by idle passes.
    void Record(int blocks)
    {
        // The callback is empty, so nothing is added to the blocks; only their length matters
        // here. Idling afterwards writes them to the file, and the frame updates the time shown.
        for (int i = 0; i < blocks; ++i)
            Source()->PullAudioBlockWith(0, [](QXSampleBuffer<double>&, QVAudioInfo const&) {});
        AKIdlingCenter::sShared.DoGlobalIdling();
        Frame();
    }
    unsigned int Sequences(GandlerDoc const& doc) const { return doc.handler()->GetFLSequences().Count(); }

    // Declared first and so destroyed last: the folder outlives the document whose recorder writes
    // into it.
    GandlerTempDir mFolder;
    AKFilePath mKeptFolder;
    LFakeServices services;
    LTestRenderer renderer{400.0, 300.0};
    GandlerDoc mDoc;
    std::unique_ptr<CPanelRecorder> mPanel;
};

}  // namespace

TEST_F(CPanelRecorderTest, RecordPauseAndStopShowTheRecordersState)
{
    CPanelRecorder& p = *mPanel;
    EXPECT_FALSE(p.GetSoundName()->IsVisible());
    EXPECT_FALSE(p.GetLoadButton()->IsVisible());
    EXPECT_FALSE(p.GetPauseButton()->IsEnabled());
    EXPECT_EQ(p.GetTimeText()->GetText().StdString(), "0:00:00.000");

    Click(p.GetRecordButton());
    ASSERT_TRUE(Recorder()->IsRecording());
    EXPECT_EQ(p.GetRecordButton()->GetState(), 1u);
    EXPECT_EQ(p.GetRotor()->GetRunningState(), CSmartButtonRotor::kRunning);
    EXPECT_TRUE(p.GetPauseButton()->IsEnabled());
    EXPECT_TRUE(p.GetSoundName()->IsVisible());
    EXPECT_FALSE(p.GetLoadButton()->IsEnabled()) << "no loading while recording";
    // Kept so that the name can be compared again once recording has stopped.
    std::string const name = Recorder()->GetFilePath().ShortFileName().StdString();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(p.GetSoundName()->GetText().StdString(), name);
    Record(40);
    // 40 x 256 = 10240 frames at 44100 per second make about 0.232 s, a little above the limit
    // checked.
    EXPECT_GT(p.GetTimeText()->GetValue(), 0.2) << "40 blocks of 256 frames";
    // Exact equality holds because no block has been pulled since the frame that updated the text.
    EXPECT_EQ(p.GetTimeText()->GetValue(), Recorder()->CurrentTime());

    Click(p.GetPauseButton());
    EXPECT_TRUE(Recorder()->IsPaused());
    EXPECT_EQ(p.GetPauseButton()->GetState(), 1u);
    EXPECT_NE(p.GetRotor()->GetRunningState(), CSmartButtonRotor::kRunning);
    EXPECT_TRUE(p.GetBlink()->IsBlinking());

    // Record while paused only leaves the pause.
    Click(p.GetRecordButton());
    EXPECT_TRUE(Recorder()->IsRecording());
    EXPECT_FALSE(Recorder()->IsPaused());
    EXPECT_FALSE(p.GetBlink()->IsBlinking());
    EXPECT_EQ(p.GetRotor()->GetRunningState(), CSmartButtonRotor::kRunning);

    // The same button has now done three things depending on the state: start when idle, resume
    // when paused, and here stop when running.
    Click(p.GetRecordButton());
    EXPECT_FALSE(Recorder()->IsRecording());
    EXPECT_EQ(p.GetRecordButton()->GetState(), 0u);
    EXPECT_FALSE(p.GetPauseButton()->IsEnabled());
    EXPECT_TRUE(p.GetLoadButton()->IsVisible());
    EXPECT_TRUE(p.GetLoadButton()->IsEnabled());
    EXPECT_EQ(p.GetSoundName()->GetText().StdString(), name) << "the last file stays named";
}

TEST_F(CPanelRecorderTest, ARecordingStartedElsewhereShowsItsFileAndLoadsIntoThePanelsDocument)
{
    CPanelRecorder& p = *mPanel;
    // Started as the menu, OSC or a script would: on the recorder itself.
    ASSERT_TRUE(Recorder()->SetRecording(true));
    // No click went through the panel, so it learns of the recording only by looking at the
    // recorder during this frame.
    Frame();
    EXPECT_EQ(p.GetRecordButton()->GetState(), 1u);
    std::string const name = Recorder()->GetFilePath().ShortFileName().StdString();
    EXPECT_EQ(p.GetSoundName()->GetText().StdString(), name);
    EXPECT_TRUE(p.GetSoundName()->IsVisible());
    Record(20);
    Click(p.GetLoadButton());
    // The document starts with three sequences, so an unchanged count shows that the click on the
    // disabled button loaded nothing.
    EXPECT_EQ(Sequences(mDoc), 3u) << "refused while recording";
    ASSERT_TRUE(Recorder()->SetRecording(false));
    // The panel needs a frame to see that recording has ended and enable Load again; without it
    // the next click could still be refused.
    Frame();

    // Another document is the active one.
    GandlerDoc other;
    QVDocumentMgr::sShared.SetActiveDocument(&other.document);
    Click(p.GetLoadButton());
    EXPECT_EQ(Sequences(mDoc), 4u) << "a new sequence in the recorder's own document";
    EXPECT_EQ(Sequences(other), 3u);
    // The active document is cleared before other goes out of scope, so the manager isn't left
    // pointing at a destroyed document.
    QVDocumentMgr::sShared.SetActiveDocument(nullptr);
}

TEST_F(CPanelRecorderTest, TheSliderSetsTheMasterVolumeAndFollowsItsChanges)
{
    CPanelRecorder& p = *mPanel;
    LSliderLinear* const slider = p.GetVolumeSlider();
    EXPECT_EQ(p.GetVolumeText()->GetText().StdString(), "+0dB");

    // From its knob to the bottom of the ramp.
    AGPoint const knob = slider->ConvertCoordinatesForWindow(slider->GetKnobCentre());
    Touch(kLTouchDown, knob);
    // The drag goes 400 to the left, more than the panel's whole width of 280, so the value is
    // held at the start of the range wherever the knob was.
    Touch(kLTouchDrag, AGPoint{knob.x - 400, knob.y});
    Touch(kLTouchUp, AGPoint{knob.x - 400, knob.y});
    Frame();
    EXPECT_EQ(slider->GetValue(), slider->GetRangeStart());
    EXPECT_DOUBLE_EQ(Source()->GetMasterVolume(), slider->GetRangeStart());
    EXPECT_EQ(p.GetVolumeText()->GetText().StdString(), "-oodB");

    // A double tap on the knob: 0 dB.
    AGPoint const bottom = slider->ConvertCoordinatesForWindow(slider->GetKnobCentre());
    // A double tap is a press and release followed by a repeated click with a count of 2, at the
    // knob's new position.
    Touch(kLTouchDown, bottom);
    Touch(kLTouchUp, bottom);
    Touch(kLTouchRepeatedClick, bottom, 2);
    // 60 frames of 0.02 s give the slider 1.2 s to reach 0 before its value is compared.
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_DOUBLE_EQ(slider->GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(Source()->GetMasterVolume(), 0.0);
    EXPECT_EQ(p.GetVolumeText()->GetText().StdString(), "+0dB");

    // Set from elsewhere (OSC, a script): the slider moves on the next frame.
    ASSERT_TRUE(Source()->SetMasterVolume(-12.0));
    // The slider isn't told directly: during this frame the panel reads the source's volume and
    // moves the knob to it.
    Frame();
    EXPECT_DOUBLE_EQ(slider->GetValue(), -12.0);
    EXPECT_EQ(p.GetVolumeText()->GetText().StdString(), "-12dB");
}

#pragma once

// CInspMidiParamPatch: one row of the MIDI patcher editor: the mapping of
// one MIDI-mappable parameter of the shown object (which message drives it,
// and the behaviour or the value range it drives it with), and its Learn
// and Reset buttons. The row is made once for its parameter's template and
// shows the patch of that parameter in whichever patcher the table shows,
// or nothing. Every control writes straight into the patch through its
// setters, which limit the values.
//
// The row follows the patch through refresh requests that the table and
// the MIDI view set and the idle step serves: 1 refresh, 2 wait for the end
// of learning, 3 refresh after the patch learned a message. Learning with
// Midi.LearnAutoDisable on ends 0.8 s after the last message learned.
//
// Message thread only. The MIDI input thread writes the patch's match while
// it learns, under the patcher's lock: the row reads the patch under that
// lock too.

#include "app/toolkit/JCComboBox.h"
#include "app/toolkit/JCBoxSoundFormat.h"
#include "app/toolkit/JCLabel.h"
#include "app/toolkit/JCTextEditor.h"
#include "control/midi/QVMidiParamPatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>

struct QVMidiParamTemplate;
class QVDocument;

// The refresh requests of a row.
enum CInspMidiRequest : int {
    kCInspMidiRequestNone = 0,
    kCInspMidiRequestRefresh = 1,
    kCInspMidiRequestEndLearn = 2,
    kCInspMidiRequestLearned = 3,
};

// Row backgrounds: learning, mapped, and off or not applicable.
extern juce::Colour const kCInspMidiColorBackModeLearn;
extern juce::Colour const kCInspMidiColorBackEnabled;
extern juce::Colour const kCInspMidiColorBackDisabled;

class CInspMidiParamPatch : public juce::Component,
                            public juce::Button::Listener,
                            public juce::ComboBox::Listener,
                            public juce::TextEditor::Listener
{
public:
    // How long learning goes on after the last message learned, with
    // Midi.LearnAutoDisable on.
    static constexpr double kLearnLingerSeconds = 0.8;
    // The application clock in seconds and the Alt key's state; tests put
    // their own.
    static double (*sClockSeconds)();
    static bool (*sIsAltDown)();
    static bool IsAltDown() { return sIsAltDown != nullptr && sIsAltDown(); }

    CInspMidiParamPatch(QVDocument* document, QVMidiParamTemplate const* tmpl);
    ~CInspMidiParamPatch() override;

    QVMidiParamTemplate const* GetTemplate() const { return mTemplate; }
    // The patch shown (not owned), null for none; a new patch drops the
    // pending requests.
    void SetPatch(QVMidiParamPatch* patch);
    QVMidiParamPatch* GetPatch() const { return mPatch; }

    // Marks a refresh unless the row waits for learning (2 or 3).
    void RequestRefresh();
    // Marks the row as having learned a message.
    void RequestLearned() { mRequest.store(kCInspMidiRequestLearned); }
    int GetRequest() const { return mRequest.load(); }

    // The patch's values into the controls, without notifications.
    void RefreshAllDatas();
    // Serves the refresh request.
    void OnIdlingCallback();
    // A copy of the patch read under its patcher's lock (the null patch
    // without one).
    QVMidiParamPatch ReadPatch() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* combo) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    // A committed field (Return or focus loss).
    void textEditorChanged(juce::TextEditor* editor, bool fromReturnKey);

    // The controls, for the view's tests and dumps.
    JCLabel& GetNameLabel() { return mName; }
    JCComboBox& GetTypeCombo() { return mType; }
    JCComboBox& GetChannelCombo() { return mChannel; }
    JCTextEditor& GetNumberField() { return mNumber; }
    JCLabel& GetExtendLabel() { return mExtendLabel; }
    JCComboBox& GetExtendCombo() { return mExtend; }
    JCBoxValueRange& GetRangeBox() { return mRange; }
    JCComboBox& GetBehaviorCombo() { return mBehavior; }
    juce::TextButton& GetLearnButton() { return mLearn; }
    juce::TextButton& GetResetButton() { return mReset; }

private:
    void LowSetupValueColumn();
    void LowSetField(JCTextEditor& field, double value);
    bool LowIsEdited(juce::TextEditor const& field) const;

    QVMidiParamTemplate const* mTemplate;
    QVMidiParamPatch* mPatch = nullptr;
    std::atomic<int> mRequest{kCInspMidiRequestNone};
    double mLearnDeadline = 0.0;

    JCLabel mName;
    JCComboBox mType;
    JCComboBox mChannel;
    JCTextEditor mNumber;
    JCLabel mExtendLabel;
    JCComboBox mExtend;
    JCBoxValueRange mRange;
    JCComboBox mBehavior;
    juce::TextButton mLearn;
    juce::TextButton mReset;
    // What the row last wrote into each field: only a text the user changed
    // is committed, so a value shown rounded is never written back rounded.
    std::map<juce::TextEditor const*, juce::String> mWritten;
};

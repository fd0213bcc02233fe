#pragma once

// The "Simulate Gain-Matrix" dialog: shows the gains the engine gives a
// route from some number of input channels to some number of output
// channels, from the route offset, the pan and the routing options. The
// gains are computed by the engine's own distributions, on the dialog's
// own matrix: nothing in the engine, the preferences or a document changes.
// The settings live in one record for the whole run and are never saved.
//
// The basic form shows the counts, the offset, the pan and two options; the
// extended form adds the choice of algorithm and two more options.

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/toolkit/JCLabel.h"
#include "app/toolkit/JCTextEditor.h"
#include "audio/signal/QVGainMatrix.h"

// The settings shared by every opening of the dialog.
struct CSimulGainMatrixDesc {
    unsigned int outputCount = 2;  // rows, 0..8
    unsigned int inputCount = 2;   // columns, 0..8
    unsigned int routeOffset = 0;  // the output of the first input, 0..8 (wrapping)
    double pan = 0.0;              // -1 left .. +1 right
    bool algoWithPan = true;       // pan distribution, else diagonal
    bool fillFurtherOut = true;
    bool mixFurtherIn = true;
    bool monoAsStereo = false;
    bool recognize51 = false;
};

constexpr unsigned int kCSimulGainMatrixCountMax = 8;
// The engine's option bit for 5.1 sources (the distributions do not use it).
constexpr unsigned int kCSimulGainMatrixRecognize51 = 8;

class CPanelSimulGainMatrix : public juce::Component,
                              public juce::Button::Listener,
                              public juce::Slider::Listener,
                              public juce::TextEditor::Listener,
                              public juce::TableListBoxModel
{
public:
    static CSimulGainMatrixDesc sMatrixDesc;

    explicit CPanelSimulGainMatrix(bool extended);
    ~CPanelSimulGainMatrix() override;

    // Shows the record in the controls (without notifying), enables and
    // shows the options as the counts allow, then recomputes.
    void RefreshAllDatas();
    // Recomputes the matrix and redraws the table.
    void RefreshTable();

    // The text a cell shows: the row number in column 1 ("o/i"), the gain
    // ("%.2lf", blank for 0) in columns 2..9 inside the matrix, else empty.
    juce::String getCellText(int row, int columnId) const;
    QVGainMatrix const& getMatrix() const { return mMatrix; }

    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    // A field is read when Return is pressed in it and when it loses focus.
    void textEditorChanged(juce::TextEditor* editor, bool returnPressed);
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    int getNumRows() override;
    void paintRowBackground(juce::Graphics&, int, int, int, bool) override;
    void paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;

    // The controls, for tests.
    JCTextEditor& getOutputField() { return mOutputField; }
    JCTextEditor& getInputField() { return mInputField; }
    JCTextEditor& getOffsetField() { return mOffsetField; }
    JCTextEditor& getPanField() { return mPanField; }
    juce::Slider& getOutputSlider() { return mOutputSlider; }
    juce::Slider& getInputSlider() { return mInputSlider; }
    juce::Slider& getOffsetSlider() { return mOffsetSlider; }
    juce::Slider& getPanSlider() { return mPanSlider; }
    juce::TextButton& getPanResetButton() { return mPanResetButton; }
    juce::ToggleButton& getAlgoWithPanToggle() { return mAlgoWithPanToggle; }
    juce::ToggleButton& getFillFurtherOutToggle() { return mFillFurtherOutToggle; }
    juce::ToggleButton& getMixFurtherInToggle() { return mMixFurtherInToggle; }
    juce::ToggleButton& getMonoAsStereoToggle() { return mMonoAsStereoToggle; }
    juce::ToggleButton& getRecognize51Toggle() { return mRecognize51Toggle; }
    juce::TextButton& getOkButton() { return mOkButton; }
    juce::TableListBox& getTable() { return mTable; }

private:
    void SetupCount(JCLabel& label, JCTextEditor& field, juce::Slider& slider);

    QVGainMatrix mMatrix;
    bool mExtended;
    juce::TableListBox mTable;
    JCLabel mOutputLabel;
    JCTextEditor mOutputField;
    juce::Slider mOutputSlider;
    JCLabel mInputLabel;
    JCTextEditor mInputField;
    juce::Slider mInputSlider;
    JCLabel mOffsetLabel;
    JCTextEditor mOffsetField;
    juce::Slider mOffsetSlider;
    JCLabel mPanLabel;
    JCTextEditor mPanField;
    juce::Slider mPanSlider;
    juce::TextButton mPanResetButton;
    juce::ToggleButton mAlgoWithPanToggle;
    juce::ToggleButton mFillFurtherOutToggle;
    juce::ToggleButton mMixFurtherInToggle;
    juce::ToggleButton mMonoAsStereoToggle;
    juce::ToggleButton mRecognize51Toggle;
    juce::TextButton mOkButton;
    juce::Font mPlainFont;
    juce::Font mBoldFont;
};

// Runs the dialog modally, centred on the parent's window (on the screen
// without one). True when it ended with "Ok"; the settings are kept either
// way.
bool DoDialogSimulGainMatrix(bool extended, juce::Component const* parent);

/*
 * Lets the user try route settings and see the resulting gains in a table of eight rows by eight
 * inputs. One static record holds the settings, and data goes round in one direction: a slider,
 * field or button handler writes its value into the record, RefreshAllDatas copies the record back
 * to the controls, and RefreshTable recomputes the matrix that getCellText and paintCell read. The
 * computation does not read the controls, so a change that skips the record is lost at the next
 * refresh. The record outlives the panel, which is created anew for each modal run.
 */
#include "app/dialogs/CPanelSimulGainMatrix.h"

#include "app/dialogs/JCModalReturn.h"
#include "app/dialogs/JCWindowShortcuts.h"
#include "app/toolkit/JCAutoResizer.h"
#include "app/toolkit/JCEasyCtrlSetup.h"
#include "app/toolkit/JCStrings.h"

#include <algorithm>
#include <memory>

CSimulGainMatrixDesc CPanelSimulGainMatrix::sMatrixDesc;

namespace {

constexpr int kColumnRowNumber = 1;
// A column id is the input's index plus 2, as JUCE does not allow id 0 and id 1 holds the row
// numbers: input 0 is column 2, input 7 is column 9.
constexpr int kColumnFirstInput = 2;
constexpr int kTableRows = 8;
constexpr int kRowHeight = 40;
constexpr int kRowNumberWidth = 28;
constexpr int kGainWidth = 40;
constexpr int kCellInset = 2;
constexpr int kTextFieldCountLength = 3;
constexpr int kTextFieldPanLength = 5;
constexpr int kPanDecimals = 2;

// Turns a slider or field value into a count from 0 to 8, dropping the fraction: 2.7 gives 2, 12
// gives 8, -3 gives 0. The test is written as a negation so that NaN also gives 0.
unsigned int CountFrom(double value)
{
    if (!(value > 0.0))
        return 0;
    // Limited before the cast, because converting a double beyond the range of unsigned int is
    // undefined in C++.
    unsigned int const count = value >= 4294967295.0 ? 4294967295u : static_cast<unsigned int>(value);
    return std::min(count, kCSimulGainMatrixCountMax);
}

double PanFrom(double value) { return std::clamp(value, -1.0, 1.0); }

void SetupToggle(CPanelSimulGainMatrix* panel, juce::ToggleButton& toggle)
{
    toggle.addListener(panel);
    panel->addAndMakeVisible(toggle);
}

}  // namespace

CPanelSimulGainMatrix::CPanelSimulGainMatrix(bool extended)
    : mExtended(extended), mOutputLabel(JCLocalised("Rows / Outputs")),
      mOutputField(kJCTextEditFormat_IntegerPositive, kTextFieldCountLength),
      mInputLabel(JCLocalised("Columns / Inputs")),
      mInputField(kJCTextEditFormat_IntegerPositive, kTextFieldCountLength), mOffsetLabel(JCLocalised("Route Offset")),
      mOffsetField(kJCTextEditFormat_IntegerPositive, kTextFieldCountLength), mPanLabel(JCLocalised("Panoramic")),
      mPanField(kJCTextEditFormat_Float, kTextFieldPanLength), mPanResetButton("0"),
      mAlgoWithPanToggle(JCLocalised("Algo With Panoramic")), mFillFurtherOutToggle(JCLocalised("Fill Further Out")),
      mMixFurtherInToggle(JCLocalised("Mix Further In")), mMonoAsStereoToggle(JCLocalised("Mono As Stereo")),
      mRecognize51Toggle(JCLocalised("Recognize 5.1")), mOkButton(JCLocalised("Ok")), mPlainFont(14.0f),
      mBoldFont(14.0f, juce::Font::bold)
{
    // Every size up to 8 × 8 then fits without allocating again.
    mMatrix.Allocate(kCSimulGainMatrixCountMax, kCSimulGainMatrixCountMax);

    SetupCount(mOutputLabel, mOutputField, mOutputSlider);
    SetupCount(mInputLabel, mInputField, mInputSlider);
    SetupCount(mOffsetLabel, mOffsetField, mOffsetSlider);
    SetupCount(mPanLabel, mPanField, mPanSlider);
    // SetupCount passes the counts' range of 0 to 8 for every slider, so the pan's own range must
    // be set after it. The interval of 0 leaves the slider continuous.
    mPanSlider.setRange(-1.0, 1.0, 0.0);
    mPanField.setFloatPrecision(kPanDecimals);
    mPanResetButton.addListener(this);
    addAndMakeVisible(mPanResetButton);

    SetupToggle(this, mAlgoWithPanToggle);
    SetupToggle(this, mFillFurtherOutToggle);
    SetupToggle(this, mMixFurtherInToggle);
    SetupToggle(this, mMonoAsStereoToggle);
    SetupToggle(this, mRecognize51Toggle);
    mOkButton.addListener(this);
    addAndMakeVisible(mOkButton);

    juce::TableHeaderComponent& header = mTable.getHeader();
    int const fixed = juce::TableHeaderComponent::visible;
    header.addColumn("o/i", kColumnRowNumber, kRowNumberWidth, kRowNumberWidth, kRowNumberWidth, fixed);
    for (unsigned int input = 0; input < kCSimulGainMatrixCountMax; ++input) {
        header.addColumn(juce::String(input + 1), kColumnFirstInput + static_cast<int>(input), kGainWidth, kGainWidth,
                         kGainWidth, fixed);
    }
    mTable.setRowHeight(kRowHeight);
    mTable.setOutlineThickness(1);
    mTable.setColour(juce::ListBox::outlineColourId, juce::Colours::grey);
    mTable.setMultipleSelectionEnabled(false);
    // Nothing needs scrolling sideways: 28 + 8 x 40 = 348 pixels of columns and two 1-pixel
    // outline edges fill the width of 350 given in resized. A change of column width needs a
    // change there too.
    mTable.getViewport()->setScrollBarsShown(false, false);
    mTable.setModel(this);
    addAndMakeVisible(mTable);

    RefreshAllDatas();
}

// The panel is the table's own model. Detaching it first keeps the table, a member destroyed after
// this body, from calling into a panel that is being torn down.
CPanelSimulGainMatrix::~CPanelSimulGainMatrix() { mTable.setModel(nullptr); }

void CPanelSimulGainMatrix::SetupCount(JCLabel& label, JCTextEditor& field, juce::Slider& slider)
{
    addAndMakeVisible(label);
    JCEasyCtrlSetup(this, field, juce::String(), false);
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    JCEasyCtrlSetup(this, slider, 0.0, static_cast<double>(kCSimulGainMatrixCountMax));
}

// --- Showing the record ---

void CPanelSimulGainMatrix::RefreshAllDatas()
{
    // Notifications are off throughout: a slider that reported its new value would re-enter
    // sliderValueChanged, which calls back here. The first block writes the stored values; the
    // later blocks overwrite those that do not apply.
    CSimulGainMatrixDesc const& desc = sMatrixDesc;
    mOutputField.setValueLow(desc.outputCount, false);
    mOutputSlider.setValue(desc.outputCount, juce::dontSendNotification);
    mInputField.setValueLow(desc.inputCount, false);
    mInputSlider.setValue(desc.inputCount, juce::dontSendNotification);
    mOffsetField.setValueLow(desc.routeOffset, false);
    mOffsetSlider.setValue(desc.routeOffset, juce::dontSendNotification);
    mPanField.setValueLow(desc.pan, false);
    mPanSlider.setValue(desc.pan, juce::dontSendNotification);
    mAlgoWithPanToggle.setToggleState(desc.algoWithPan, juce::dontSendNotification);
    mFillFurtherOutToggle.setToggleState(desc.fillFurtherOut, juce::dontSendNotification);
    mMixFurtherInToggle.setToggleState(desc.mixFurtherIn, juce::dontSendNotification);
    mMonoAsStereoToggle.setToggleState(desc.monoAsStereo, juce::dontSendNotification);
    mRecognize51Toggle.setToggleState(desc.recognize51, juce::dontSendNotification);

    bool const withPan = desc.algoWithPan;
    mPanLabel.setEnabled(withPan);
    mPanField.setEnabled(withPan);
    mPanSlider.setEnabled(withPan);
    mPanResetButton.setEnabled(withPan);
    mMonoAsStereoToggle.setEnabled(!withPan);
    if (withPan) {
        mMonoAsStereoToggle.setToggleState(false, juce::dontSendNotification);
    } else {
        // The diagonal distribution has no pan: 0 is shown, the stored pan kept.
        mPanField.setValueLow(0.0, false);
        mPanSlider.setValue(0.0, juce::dontSendNotification);
    }

    // An option that cannot act is shown off; its stored value stays.
    bool const fillApplies = desc.outputCount > desc.inputCount;
    // At equal counts neither option applies. With 6 outputs and 2 inputs only "Fill Further Out"
    // can be used; with 2 outputs and 6 inputs only "Mix Further In".
    bool const mixApplies = desc.outputCount < desc.inputCount;
    mFillFurtherOutToggle.setEnabled(fillApplies);
    if (!fillApplies)
        mFillFurtherOutToggle.setToggleState(false, juce::dontSendNotification);
    mMixFurtherInToggle.setEnabled(mixApplies);
    if (!mixApplies)
        mMixFurtherInToggle.setToggleState(false, juce::dontSendNotification);

    RefreshTable();
}

void CPanelSimulGainMatrix::RefreshTable()
{
    CSimulGainMatrixDesc const& desc = sMatrixDesc;
    // The size comes first, as the distributions are given no counts of their own. Counts that
    // went through CountFrom stay within the 8 by 8 allocated in the constructor.
    mMatrix.SetSize(desc.outputCount, desc.inputCount);
    // The flags are built from the record, not from the toggles, so an option shown off because it
    // cannot act is still passed. The default record, 2 by 2, passes both fill and mix although
    // both toggles read off.
    unsigned int flags = 0;
    if (desc.fillFurtherOut)
        flags |= kQVGainMatrixFillFurtherOutputs;
    if (desc.mixFurtherIn)
        flags |= kQVGainMatrixMixFurtherInputs;
    if (desc.monoAsStereo)
        flags |= kQVGainMatrixMonoAsStereo;
    if (desc.recognize51)
        flags |= kCSimulGainMatrixRecognize51;
    if (desc.algoWithPan)
        mMatrix.DistributePanoramics(flags, desc.routeOffset, desc.pan);
    else
        mMatrix.DistributeDiagonal(flags, desc.routeOffset);
    mTable.deselectAllRows();
    mTable.updateContent();
    // The row count is fixed at 8, so updateContent may see nothing to change; the repaint makes
    // the new gains appear.
    mTable.repaint();
}

juce::String CPanelSimulGainMatrix::getCellText(int row, int columnId) const
{
    if (row < 0 || row >= kTableRows)
        return {};
    if (columnId == kColumnRowNumber)
        return juce::String(row + 1);
    // Kept signed so that an id below 2 is caught as negative; cast first, it would wrap to a huge
    // index.
    int const input = columnId - kColumnFirstInput;
    if (input < 0 || static_cast<unsigned int>(row) >= mMatrix.OutputCount() ||
        static_cast<unsigned int>(input) >= mMatrix.InputCount())
        return {};
    double const gain = mMatrix.GetCoeff(static_cast<unsigned int>(row), static_cast<unsigned int>(input));
    // Exactly zero only: a gain of 0.001 still shows as "0.00", which tells a faint route from
    // none.
    if (gain == 0.0)
        return {};
    AKString text;
    text.Assignf("%.2lf", gain);
    return AK2JCString(text);
}

// --- Input ---

void CPanelSimulGainMatrix::buttonClicked(juce::Button* button)
{
    CSimulGainMatrixDesc& desc = sMatrixDesc;
    if (button == &mOkButton) {
        // Control goes on to the refresh below after this call, so the panel must still exist when
        // it returns.
        JCEndPanelDialog(*this, 1);
    } else if (button == &mPanResetButton) {
        desc.pan = 0.0;
    } else if (button == &mAlgoWithPanToggle) {
        desc.algoWithPan = button->getToggleState();
    } else if (button == &mFillFurtherOutToggle) {
        desc.fillFurtherOut = button->getToggleState();
    } else if (button == &mMixFurtherInToggle) {
        desc.mixFurtherIn = button->getToggleState();
    } else if (button == &mMonoAsStereoToggle) {
        desc.monoAsStereo = button->getToggleState();
    } else if (button == &mRecognize51Toggle) {
        desc.recognize51 = button->getToggleState();
    } else {
        return;
    }
    RefreshAllDatas();
}

void CPanelSimulGainMatrix::sliderValueChanged(juce::Slider* slider)
{
    CSimulGainMatrixDesc& desc = sMatrixDesc;
    if (slider == &mOutputSlider)
        desc.outputCount = CountFrom(slider->getValue());
    else if (slider == &mInputSlider)
        desc.inputCount = CountFrom(slider->getValue());
    else if (slider == &mOffsetSlider)
        desc.routeOffset = CountFrom(slider->getValue());
    else if (slider == &mPanSlider)
        desc.pan = PanFrom(slider->getValue());
    else
        return;
    RefreshAllDatas();
}

// Serves both field events, and the flag makes no difference. Each field it knows ends in a
// refresh, so 12 typed as a count is replaced by 8 in the field and on its slider.
void CPanelSimulGainMatrix::textEditorChanged(juce::TextEditor* editor, bool)
{
    CSimulGainMatrixDesc& desc = sMatrixDesc;
    if (editor == &mOutputField)
        desc.outputCount = CountFrom(mOutputField.getValueLow());
    else if (editor == &mInputField)
        desc.inputCount = CountFrom(mInputField.getValueLow());
    else if (editor == &mOffsetField)
        desc.routeOffset = CountFrom(mOffsetField.getValueLow());
    else if (editor == &mPanField)
        desc.pan = PanFrom(mPanField.getValueLow());
    else
        return;
    RefreshAllDatas();
}

void CPanelSimulGainMatrix::textEditorReturnKeyPressed(juce::TextEditor& editor) { textEditorChanged(&editor, true); }

void CPanelSimulGainMatrix::textEditorFocusLost(juce::TextEditor& editor) { textEditorChanged(&editor, false); }

// --- Table ---

int CPanelSimulGainMatrix::getNumRows() { return kTableRows; }

// Left empty so that no background or selection is painted under the cells.
void CPanelSimulGainMatrix::paintRowBackground(juce::Graphics&, int, int, int, bool) {}

void CPanelSimulGainMatrix::paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    bool const rowNumber = columnId == kColumnRowNumber;
    int const input = columnId - kColumnFirstInput;
    bool const inMatrix = input >= 0 && row >= 0 && static_cast<unsigned int>(row) < mMatrix.OutputCount() &&
                          static_cast<unsigned int>(input) < mMatrix.InputCount();
    // Cells outside the matrix stay empty, without grid lines.
    if (!rowNumber && !inMatrix)
        return;
    g.setColour(juce::Colours::black);
    g.setFont(rowNumber ? mBoldFont : mPlainFont);
    g.drawText(getCellText(row, columnId), kCellInset, 0, width - 2 * kCellInset, height, juce::Justification::centred,
               true);
    // Each cell draws just its right and bottom edge, one pixel thick, so neighbours share a line
    // instead of doubling it.
    g.fillRect(width - 1, 0, 1, height);
    g.fillRect(0, height - 1, width, 1);
}

// --- Layout ---

void CPanelSimulGainMatrix::resized()
{
    // Positions refer to a 500 by 400 design area, while the dialog opens at 608 by 460. Items
    // anchored left and top keep the coordinates written here and may lie beyond that area, as the
    // table's right edge at 578 does.
    JCAutoResizer const layout({0, 0, 500, 400}, getLocalBounds());
    unsigned int const fixed = kJCAnchorLeft | kJCAnchorTop;
    layout.SetBounds(&mOutputLabel, 20, 24, 120, 24, fixed);
    layout.SetBounds(&mOutputField, 144, 24, 48, 24, fixed);
    layout.SetBounds(&mOutputSlider, 16, 50, 184, 24, fixed);
    layout.SetBounds(&mInputLabel, 20, 82, 120, 24, fixed);
    layout.SetBounds(&mInputField, 144, 82, 48, 24, fixed);
    layout.SetBounds(&mInputSlider, 16, 108, 184, 24, fixed);
    layout.SetBounds(&mOffsetLabel, 20, 140, 120, 24, fixed);
    layout.SetBounds(&mOffsetField, 144, 140, 48, 24, fixed);
    layout.SetBounds(&mOffsetSlider, 16, 166, 184, 24, fixed);
    layout.SetBounds(&mPanLabel, 20, 198, 120, 24, fixed);
    layout.SetBounds(&mPanField, 144, 198, 48, 24, fixed);
    layout.SetBounds(&mPanSlider, 16, 224, 184, 24, fixed);
    layout.SetBounds(&mPanResetButton, 96, 198, 24, 24, fixed);
    if (mExtended) {
        layout.SetBounds(&mAlgoWithPanToggle, 20, 264, 172, 24, fixed);
        layout.SetBounds(&mFillFurtherOutToggle, 20, 296, 172, 24, fixed);
        layout.SetBounds(&mMixFurtherInToggle, 20, 328, 172, 24, fixed);
        layout.SetBounds(&mMonoAsStereoToggle, 20, 360, 172, 24, fixed);
        layout.SetBounds(&mRecognize51Toggle, 20, 392, 172, 24, fixed);
    } else {
        // The other options keep no room and stay out of sight; their
        // stored values still take part.
        layout.SetBounds(&mFillFurtherOutToggle, 20, 264, 172, 24, fixed);
        layout.SetBounds(&mMixFurtherInToggle, 20, 296, 172, 24, fixed);
    }
    layout.SetBounds(&mTable, 228, 24, 350, 350, fixed);
    // Anchored right and bottom, it moves by the extra 108 and 60 pixels of the opening size to
    // 496, 420, below the table, which ends at 374.
    layout.SetBounds(&mOkButton, 388, 360, 96, 24, kJCAnchorRight | kJCAnchorBottom);
}

bool DoDialogSimulGainMatrix(bool extended, juce::Component const* parent)
{
    auto* const panel = new CPanelSimulGainMatrix(extended);
    panel->setSize(608, 460);

    juce::DialogWindow::LaunchOptions options;
    JCSetPanelDialogOptions(&options, JCLocalised("Simulate Gain-Matrix"), parent, false);
    options.content.setOwned(panel);

    // Declared before the dialog and so destroyed after it: the window and the panel it owns are
    // gone when this object's destructor runs.
    JCModalReturn const back;
    std::unique_ptr<juce::DialogWindow> const dialog = JCCreatePanelDialog(options);
    return dialog->runModalLoop() != 0;
}

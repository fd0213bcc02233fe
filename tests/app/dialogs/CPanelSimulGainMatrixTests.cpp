// The gain-matrix simulation dialog with scripted input, on a display (run
// under xvfb-run).

#include "app/dialogs/CPanelSimulGainMatrix.h"
#include "tests/app/support/JCModalDriver.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

#include <memory>
#include <vector>

namespace {

// Checks the gain-matrix panel by typing into its fields, moving its sliders and reading back the
// table and the stored settings. The settings sit in one static description that the panels share,
// so a panel opened later continues with what an earlier one left, and SetUp has to reset it for
// each test. A change goes from a field, slider or toggle into that description, and from there
// into the matrix texts. The last tests run the real dialog, with a driver that acts while the
// call blocks.
class CPanelSimulGainMatrixTest : public testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        // The program's look and feel is the toolkit's third one.
        juce::LookAndFeel::setDefaultLookAndFeel(&mLookAndFeel);
        // Every test starts from the settings of a new run.
        CPanelSimulGainMatrix::sMatrixDesc = CSimulGainMatrixDesc();
    }
    // mLookAndFeel is destroyed with the fixture, so the toolkit's default must let go of it
    // first.
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    static CSimulGainMatrixDesc const& Desc() { return CPanelSimulGainMatrix::sMatrixDesc; }

    juce::LookAndFeel_V3 mLookAndFeel;
};

// The texts of the rows × columns area the matrix covers, row by row.
std::vector<std::vector<juce::String>> Gains(CPanelSimulGainMatrix const& panel, int outputs, int inputs)
{
    std::vector<std::vector<juce::String>> rows;
    for (int row = 0; row < outputs; ++row) {
        rows.emplace_back();
        // Column 1 holds the row number, so input 0 is in column 2. A gain of zero reads as an
        // empty text, not as "0.00".
        for (int input = 0; input < inputs; ++input)
            rows.back().push_back(panel.getCellText(row, input + 2));
    }
    return rows;
}

using Table = std::vector<std::vector<juce::String>>;

// Enters a value as a user would: setText alone changes nothing in the settings, the Return
// handler is what reads the field.
void Type(CPanelSimulGainMatrix& panel, JCTextEditor& field, juce::String const& text)
{
    field.setText(text, false);
    panel.textEditorReturnKeyPressed(field);
}

TEST_F(CPanelSimulGainMatrixTest, TheFirstOpeningShowsTheStereoIdentity)
{
    CPanelSimulGainMatrix panel(true);
    panel.setSize(608, 460);
    EXPECT_EQ(Gains(panel, 2, 2), (Table{{"1.00", ""}, {"", "1.00"}}));
    EXPECT_EQ(panel.getOutputField().getText(), "2");
    EXPECT_EQ(panel.getPanField().getText(), "0.00");
    // All eight rows exist whatever the number of outputs. Column 4 would be the third input and
    // stays empty with two.
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(panel.getCellText(row, 1), juce::String(row + 1));
        EXPECT_EQ(panel.getCellText(row, 4), "");
    }
    EXPECT_EQ(panel.getNumRows(), 8);
    // One column for the row number and eight for the inputs, so column 9 is headed "8".
    EXPECT_EQ(panel.getTable().getHeader().getNumColumns(true), 9);
    EXPECT_EQ(panel.getTable().getHeader().getColumnWidth(1), 28);
    EXPECT_EQ(panel.getTable().getHeader().getColumnName(9), "8");
}

TEST_F(CPanelSimulGainMatrixTest, PanAndOffsetMoveTheGainsAsTheEngineRoutesThem)
{
    CPanelSimulGainMatrix panel(true);
    Type(panel, panel.getPanField(), "0.5");
    EXPECT_EQ(Desc().pan, 0.5);
    // 0.71 is the square root of one half. Halfway to the right the first input is shared evenly
    // by both outputs, and its power, 0.5 + 0.5, still adds up to 1. The second input is already
    // on the right and stays there.
    EXPECT_EQ(Gains(panel, 2, 2), (Table{{"0.71", ""}, {"0.71", "1.00"}}));
    Type(panel, panel.getOffsetField(), "1");
    // The offset moves each gain down one output and wraps around at two. The second input goes
    // from output 2 to output 1; the first has equal gains on both, so its column looks the same.
    EXPECT_EQ(Gains(panel, 2, 2), (Table{{"0.71", "1.00"}, {"0.71", ""}}));

    // The same through the sliders, whose values are truncated.
    panel.getOffsetSlider().setValue(0.9, juce::sendNotificationSync);
    // 0.9 is cut down to 0; rounding would have given 1 and left the offset as it was.
    EXPECT_EQ(Desc().routeOffset, 0u);
    // Hard left: both inputs of the pair on the first output.
    panel.getPanSlider().setValue(-1.0, juce::sendNotificationSync);
    EXPECT_EQ(Gains(panel, 2, 2), (Table{{"1.00", "1.00"}, {"", ""}}));
    EXPECT_EQ(panel.getPanField().getText(), "-1.00");
}

TEST_F(CPanelSimulGainMatrixTest, TypedValuesAreKeptWithinTheirRanges)
{
    CPanelSimulGainMatrix panel(true);
    Type(panel, panel.getOutputField(), "12");
    // 12 is brought down to 8, and the field and the slider are both rewritten to show the value
    // that was kept.
    EXPECT_EQ(Desc().outputCount, 8u);
    EXPECT_EQ(panel.getOutputField().getText(), "8");
    EXPECT_EQ(panel.getOutputSlider().getValue(), 8.0);
    panel.getInputSlider().setValue(5.7, juce::sendNotificationSync);
    // Truncated again: 5.7 gives 5, not 6.
    EXPECT_EQ(Desc().inputCount, 5u);
    EXPECT_EQ(panel.getInputField().getText(), "5");

    Type(panel, panel.getPanField(), "1.5");
    EXPECT_EQ(Desc().pan, 1.0);
    EXPECT_EQ(panel.getPanField().getText(), "1.00");
    Type(panel, panel.getPanField(), "-7");
    EXPECT_EQ(Desc().pan, -1.0);
    panel.getPanResetButton().triggerClick();
    // The click is posted, so the message loop has to run before the pan is back at zero.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(Desc().pan, 0.0);
    EXPECT_EQ(panel.getPanField().getText(), "0.00");

    // A field losing the focus is read like Return.
    panel.getInputField().setText("3", false);
    panel.textEditorFocusLost(panel.getInputField());
    EXPECT_EQ(Desc().inputCount, 3u);
}

TEST_F(CPanelSimulGainMatrixTest, FillAndMixApplyOnlyWhereTheCountsAllowAndKeepTheirStoredValues)
{
    CPanelSimulGainMatrix panel(true);
    struct Case {
        char const* outputs;
        char const* inputs;
        bool fill;
        bool mix;
    };
    // Filling needs more outputs than inputs, mixing more inputs than outputs; with equal counts
    // neither applies.
    for (Case const c : {Case{"4", "2", true, false}, Case{"2", "4", false, true}, Case{"3", "3", false, false}}) {
        Type(panel, panel.getOutputField(), c.outputs);
        Type(panel, panel.getInputField(), c.inputs);
        EXPECT_EQ(panel.getFillFurtherOutToggle().isEnabled(), c.fill) << c.outputs << "/" << c.inputs;
        EXPECT_EQ(panel.getFillFurtherOutToggle().getToggleState(), c.fill) << c.outputs << "/" << c.inputs;
        EXPECT_EQ(panel.getMixFurtherInToggle().isEnabled(), c.mix) << c.outputs << "/" << c.inputs;
        EXPECT_EQ(panel.getMixFurtherInToggle().getToggleState(), c.mix) << c.outputs << "/" << c.inputs;
        // A toggle that does not apply shows as off, but the stored choice stays on, so it comes
        // back when the counts allow it again.
        EXPECT_TRUE(Desc().fillFurtherOut);
        EXPECT_TRUE(Desc().mixFurtherIn);
    }
    // Four outputs, two inputs: filled further out by default, not when off.
    Type(panel, panel.getOutputField(), "4");
    Type(panel, panel.getInputField(), "2");
    // Outputs 3 and 4 repeat the first pair: counting from 0, output 2 takes input 2 mod 2 = 0 and
    // output 3 takes input 1.
    EXPECT_EQ(Gains(panel, 4, 2), (Table{{"1.00", ""}, {"", "1.00"}, {"1.00", ""}, {"", "1.00"}}));
    panel.getFillFurtherOutToggle().setToggleState(false, juce::sendNotificationSync);
    EXPECT_FALSE(Desc().fillFurtherOut);
    EXPECT_EQ(Gains(panel, 4, 2), (Table{{"1.00", ""}, {"", "1.00"}, {"", ""}, {"", ""}}));
}

TEST_F(CPanelSimulGainMatrixTest, WithoutInputsOnlyTheRowNumbersShow)
{
    CPanelSimulGainMatrix panel(false);
    Type(panel, panel.getInputField(), "0");
    EXPECT_EQ(panel.getMatrix().InputCount(), 0u);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(panel.getCellText(row, 1), juce::String(row + 1));
        // Columns 2 to 9 are the eight input columns; with no inputs they must all be empty in
        // every row.
        for (int column = 2; column <= 9; ++column)
            EXPECT_EQ(panel.getCellText(row, column), "");
    }
}

TEST_F(CPanelSimulGainMatrixTest, TheDiagonalAlgorithmHidesThePanAndOffersMonoAsStereo)
{
    CPanelSimulGainMatrix panel(true);
    // The pan is set first so that there is a stored value to hide: the field and the slider go to
    // zero while the description keeps 0.4.
    Type(panel, panel.getPanField(), "0.4");
    EXPECT_FALSE(panel.getMonoAsStereoToggle().isEnabled());
    panel.getAlgoWithPanToggle().setToggleState(false, juce::sendNotificationSync);
    EXPECT_FALSE(Desc().algoWithPan);
    EXPECT_EQ(panel.getPanField().getText(), "0.00");
    EXPECT_EQ(panel.getPanSlider().getValue(), 0.0);
    EXPECT_FALSE(panel.getPanField().isEnabled());
    EXPECT_FALSE(panel.getPanResetButton().isEnabled());
    EXPECT_TRUE(panel.getMonoAsStereoToggle().isEnabled());
    EXPECT_EQ(Desc().pan, 0.4);

    // A mono input spread over a pair, diagonally.
    Type(panel, panel.getInputField(), "1");
    panel.getMonoAsStereoToggle().setToggleState(true, juce::sendNotificationSync);
    // With filling off, the gain on the second output can come from the mono spread alone. Each
    // side gets the square root of one half, shown as 0.71.
    panel.getFillFurtherOutToggle().setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(Gains(panel, 2, 1), (Table{{"0.71"}, {"0.71"}}));

    panel.getAlgoWithPanToggle().setToggleState(true, juce::sendNotificationSync);
    // Back with the pan algorithm, the stored 0.4 shows again, while the mono option now shows as
    // off and keeps its stored value in turn.
    EXPECT_EQ(panel.getPanField().getText(), "0.40");
    EXPECT_FALSE(panel.getMonoAsStereoToggle().getToggleState());
    EXPECT_TRUE(Desc().monoAsStereo);
}

TEST_F(CPanelSimulGainMatrixTest, TheBasicFormShowsTwoOptionsAndTheExtendedFive)
{
    CPanelSimulGainMatrix basic(false);
    // The size has to be set before the bounds are read, since the children are laid out when the
    // panel is resized.
    basic.setSize(608, 460);
    // The basic form gives the options it leaves out empty bounds instead of a place in the
    // layout.
    EXPECT_TRUE(basic.getAlgoWithPanToggle().getBounds().isEmpty());
    EXPECT_TRUE(basic.getMonoAsStereoToggle().getBounds().isEmpty());
    EXPECT_TRUE(basic.getRecognize51Toggle().getBounds().isEmpty());
    EXPECT_EQ(basic.getFillFurtherOutToggle().getBounds(), juce::Rectangle<int>(20, 264, 172, 24));
    EXPECT_EQ(basic.getTable().getBounds(), juce::Rectangle<int>(228, 24, 350, 350));
    // "Ok" follows the bottom right corner of the larger panel.
    EXPECT_EQ(basic.getOkButton().getBounds(), juce::Rectangle<int>(496, 420, 96, 24));

    CPanelSimulGainMatrix extended(true);
    extended.setSize(608, 460);
    EXPECT_EQ(extended.getRecognize51Toggle().getBounds(), juce::Rectangle<int>(20, 392, 172, 24));
}

// --- The dialog ---

TEST_F(CPanelSimulGainMatrixTest, EscapeInAFieldThatWasEditedClosesTheDialog)
{
    JCModalDriver const driver([](juce::Component& modal) {
        auto* panel = JCFindComponent<CPanelSimulGainMatrix>(modal);
        if (panel == nullptr)
            return false;
        JCTextEditor& field = panel->getPanField();
        field.grabKeyboardFocus();
        // The window may not have the keyboard focus yet. Returning false tries again on a later
        // call, because the key presses below must arrive in the field.
        if (!field.hasKeyboardFocus(false))
            return false;
        field.setText("0.25", false);
        JCPressKey(modal, juce::KeyPress(juce::KeyPress::returnKey));
        JCPressKey(modal, juce::KeyPress(juce::KeyPress::escapeKey));
        // Still open: "Ok" ends it (and the answer tells).
        if (modal.isVisible())
            panel->getOkButton().triggerClick();
        return true;
    });
    EXPECT_FALSE(DoDialogSimulGainMatrix(false, nullptr)) << "Escape did not close the dialog";
    EXPECT_TRUE(driver.HasActed());
    EXPECT_EQ(Desc().pan, 0.25) << "Return took the field before Escape closed";
}

TEST_F(CPanelSimulGainMatrixTest, TheDialogKeepsItsSettingsWhenClosedWithEscapeAndAnswersOk)
{
    auto step = std::make_shared<int>(0);
    juce::Rectangle<int> bounds;
    {
        // The inner block ends this driver before the second one is set up for the next dialog.
        JCModalDriver const driver([&, step](juce::Component& modal) {
            auto* panel = JCFindComponent<CPanelSimulGainMatrix>(modal);
            if (panel == nullptr)
                return false;
            // The first call types the values and returns false, so the snapshot and Escape happen
            // on a later call, when the panel has had time to show them.
            if ((*step)++ == 0) {
                Type(*panel, panel->getOutputField(), "3");
                Type(*panel, panel->getPanField(), "0.5");
                return false;
            }
            bounds = panel->getBounds();
            JCSaveSnapshot(modal, "gain-matrix-dialog");
            JCPressKey(modal, juce::KeyPress(juce::KeyPress::escapeKey));
            return true;
        });
        EXPECT_FALSE(DoDialogSimulGainMatrix(true, nullptr));
        EXPECT_TRUE(driver.HasActed());
    }
    // At least the size asked for (a bare X server adds no frame of its own).
    EXPECT_GE(bounds.getWidth(), 608);
    EXPECT_GE(bounds.getHeight(), 460);
    // Escape answers false but does not undo: what was typed is already in the static description.
    EXPECT_EQ(Desc().outputCount, 3u);
    EXPECT_EQ(Desc().pan, 0.5);

    JCModalDriver const driver([](juce::Component& modal) {
        auto* panel = JCFindComponent<CPanelSimulGainMatrix>(modal);
        if (panel == nullptr)
            return false;
        // The new panel is of the basic form and still starts with the 3 typed in the extended
        // one, as both read the same description.
        EXPECT_EQ(panel->getOutputField().getText(), "3");
        JCSaveSnapshot(modal, "gain-matrix-dialog-basic");
        panel->getOkButton().triggerClick();
        return true;
    });
    EXPECT_TRUE(DoDialogSimulGainMatrix(false, nullptr));
}

}  // namespace

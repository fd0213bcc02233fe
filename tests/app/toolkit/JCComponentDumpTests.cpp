// The toolkit side of the test dump: one line per visible component with
// its class, screen rectangle and texts, hidden branches left out.

#include "app/toolkit/JCComponentDump.h"

#include "app/toolkit/JCComboBox.h"
#include "app/toolkit/JCLabel.h"
#include "app/toolkit/JCTableListBox.h"

#include "tests/app/support/JCToolkitEnvironmentRegistered.h"

#include <gtest/gtest.h>

namespace {

// Lays out a small component tree at fixed places, dumps it as text and looks for the expected
// lines in that text. The table model names each cell by row and column id, so the dumped texts
// show which cells were asked for and in what order. Visibility decides what is printed: a hidden
// child leaves no line, and a hidden root leaves an empty dump.
class TwoByTwo : public JCTableListBoxModel
{
public:
    int getNumRows() override { return 2; }
    void getCellContent(int row, int columnId, int*, juce::String* text, juce::Justification*, juce::Colour*) override
    {
        *text = juce::String(row) + ":" + juce::String(columnId);
    }
};

TEST(JCComponentDump, EveryVisibleComponentWithItsClassPlaceAndTexts)
{
    juce::ScopedJuceInitialiser_GUI toolkit;
    juce::Component root;
    // The dump gives screen places, so a child's own place is added to this one: the label at 10,
    // 10 comes out at 110, 60.
    root.setBounds(100, 50, 300, 200);
    JCLabel label("Name");
    label.setBounds(10, 10, 80, 20);
    juce::ToggleButton toggle("Mute");
    toggle.setToggleState(true, juce::dontSendNotification);
    toggle.setBounds(10, 40, 80, 20);
    JCComboBox combo;
    // The dump puts the selected text first and the items after it, so selecting index 1 gives
    // "Toggle" "Push" "Toggle".
    combo.setItemList(1, "Push", "Toggle");
    combo.setSelectedItemIndex(1, juce::dontSendNotification);
    combo.setBounds(10, 70, 80, 20);
    juce::TextEditor editor;
    editor.setText("12.000", false);
    editor.setBounds(100, 10, 80, 20);
    JCLabel hidden("Hidden");
    hidden.setVisible(false);
    TwoByTwo model;
    JCTableListBox table(&model, 0);
    table.getHeader().addColumn("A", 1, 40);
    table.getHeader().addColumn("B", 2, 40);
    table.setModel(&model);
    table.setBounds(100, 100, 150, 80);
    for (juce::Component* child : std::initializer_list<juce::Component*>{&label, &toggle, &combo, &editor, &table})
        root.addAndMakeVisible(child);
    // addAndMakeVisible would show the label again; this call leaves its visibility off.
    root.addChildComponent(hidden);
    root.setVisible(true);

    std::string const text = JCComponentDumpText(root);
    EXPECT_EQ(text.substr(0, text.find('\n')), "juce::Component 100 50 300 200");
    EXPECT_NE(text.find("\nJCLabel 110 60 80 20 \"Name\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\njuce::ToggleButton 110 90 80 20 \"[x] Mute\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nJCComboBox 110 120 80 20 \"Toggle\" \"Push\" \"Toggle\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"12.000\""), std::string::npos) << text;
    // Rows count from 0, columns go by their ids 1 and 2, and a row is finished before the next
    // begins.
    EXPECT_NE(text.find("\nJCTableListBox 200 150 150 80 \"0:1\" \"0:2\" \"1:1\" \"1:2\"\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("Hidden"), std::string::npos) << "hidden components are left out";

    root.setVisible(false);
    EXPECT_EQ(JCComponentDumpText(root), "");
}

}  // namespace

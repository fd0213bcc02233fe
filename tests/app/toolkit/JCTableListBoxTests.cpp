// The table list box and its model: row backgrounds, cells, selection and
// the fitted last column, painted into images (no display needed).

#include "app/toolkit/JCTableListBox.h"

#include "tests/app/support/JCToolkitEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A model whose cells are given by the test; it counts what it hears.
class Model : public JCTableListBoxModel
{
public:
    int getNumRows() override { return rows; }
    // Every cell gets the same content whatever its row and column. The justification is not
    // written, so the caller's own value stays in force.
    void getCellContent(int, int, int* kind, juce::String* text, juce::Justification*, juce::Colour* colour) override
    {
        *kind = cellKind;
        *text = cellText;
        *colour = cellColour;
    }
    // Counts calls only, which lets the selection test tell a notified change from a silent one.
    void selectedRowsChanged(int) override { ++selectionChanges; }

    // Public so that a test can change the content between two paints of the same model.
    int rows = 10;
    int cellKind = kJCTableCellText;
    juce::String cellText;
    juce::Colour cellColour = juce::Colours::red;
    int selectionChanges = 0;
};

class JCTableListBoxTest : public testing::Test
{
protected:
    // A fresh toolkit for each test; it must be up before components, fonts and images are used.
    juce::ScopedJuceInitialiser_GUI mToolkit;
};

// The colour under all painting: a pixel that still equals it counts as not painted.
juce::Colour const kBlank = juce::Colours::white;

// The image is created without clearing its memory, so the fill is what gives each pixel a known
// value.
juce::Image Blank(int width, int height)
{
    juce::Image image(juce::Image::RGB, width, height, false);
    image.clear(image.getBounds(), kBlank);
    return image;
}

// Calls the model directly, with no table painting around it. An image is a handle to shared
// pixels, so the returned one holds what the graphics context drew.
juce::Image RowBackground(Model& model, int row, bool selected)
{
    juce::Image image = Blank(100, 20);
    juce::Graphics g(image);
    model.paintRowBackground(g, row, 100, 20, selected);
    return image;
}

TEST_F(JCTableListBoxTest, StripesAndSelectionFollowTheFlags)
{
    struct Case {
        int flags;
        int row;
        bool selected;
        juce::Colour expected;
    };
    // Rows count from 0, so rows 0, 2 and 4 carry the stripe and row 1 stays blank. Either
    // selection flag is enough to show the selection, and its colour then replaces the stripe.
    std::vector<Case> const cases = {
        {kJCTableStripes, 0, false, kJCTableColorRowEven},
        {kJCTableStripes, 1, false, kBlank},
        {kJCTableStripes, 4, false, kJCTableColorRowEven},
        // Without a selection flag a selected row keeps its stripe.
        {kJCTableStripes, 2, true, kJCTableColorRowEven},
        {kJCTableStripes | kJCTablePaintSelection, 2, true, kJCTableColorRowSelected},
        {kJCTableStripes | kJCTableMultipleSelection, 2, true, kJCTableColorRowSelected},
        {kJCTableMultipleSelection, 1, true, kJCTableColorRowSelected},
        {0, 0, true, kBlank},
    };
    for (Case const& c : cases) {
        Model model;
        // No table is needed here: stripes and selection depend on the flags alone.
        model.setupInternal(nullptr, c.flags);
        // The middle of the 100 by 20 row, away from its edges.
        EXPECT_EQ(RowBackground(model, c.row, c.selected).getPixelAt(50, 10), c.expected)
            << "flags " << c.flags << " row " << c.row << " selected " << c.selected;
    }
}

// Columns of 30 and 40 pixels end at 30 and 70, so their last pixels are 29 and 69. The neighbours
// 28, 30 and 70 must stay light, which pins each line to one pixel.
TEST_F(JCTableListBoxTest, SeparatorsSitOnTheLastPixelOfEveryVisibleColumn)
{
    Model model;
    // Here the model gets its flags through the table instead of a direct setup call, and the
    // column widths come from the table's header.
    JCTableListBox table(&model, kJCTableSeparators);
    table.getHeader().addColumn("A", 1, 30);
    table.getHeader().addColumn("B", 2, 40);
    table.setModel(&model);
    juce::Image const image = RowBackground(model, 1, false);
    // White has brightness 1, so anything under 0.95 is a line; the test does not depend on the
    // separator's exact colour.
    auto darker = [&](int x) { return image.getPixelAt(x, 5).getBrightness() < 0.95f; };
    EXPECT_TRUE(darker(29));
    EXPECT_TRUE(darker(69));
    EXPECT_FALSE(darker(28));
    EXPECT_FALSE(darker(30));
    EXPECT_FALSE(darker(70));
}

// Paints row 0 of column 1, unselected, straight through the model as `RowBackground` does.
juce::Image Cell(Model& model, int width, int height)
{
    juce::Image image = Blank(width, height);
    juce::Graphics g(image);
    model.paintCell(g, 0, 1, width, height, false);
    return image;
}

// Counts exact matches along one pixel row, so blended edge pixels are left out. The matches need
// not be adjacent.
int FilledWidth(juce::Image const& image, int y, juce::Colour colour)
{
    int count = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        count += image.getPixelAt(x, y) == colour ? 1 : 0;
    return count;
}

TEST_F(JCTableListBoxTest, AProgressCellFillsItsShareOfTheInnerWidth)
{
    Model model;
    model.setupInternal(nullptr, 0);
    model.cellKind = kJCTableCellProgress;
    // 108 wide: 100 inside the 4-pixel margins; sampled near the bar's top
    // edge, above the centred percentage text.
    struct Case {
        char const* text;
        int width;
    };
    // The text is read as a fraction of the 100 inner pixels and rounded: 0.4236 gives 42.36, so
    // 42, and 0.005 gives 0.5, which rounds up to 1 where cutting off would give 0.
    for (Case const c : {Case{"1", 100}, Case{"0", 0}, Case{"0.4236", 42}, Case{"0.005", 1}}) {
        model.cellText = c.text;
        juce::Image const image = Cell(model, 108, 30);
        EXPECT_EQ(FilledWidth(image, 5, kJCTableColorProgressBar), c.width) << c.text;
        // Pixel 3 is the last one of the left margin, which even a full bar leaves free.
        EXPECT_NE(image.getPixelAt(3, 5), kJCTableColorProgressBar);
    }
}

// The side is the row height less 4 pixels above and below: 10 gives 2, 30 gives 22, and 8 gives
// 0, so nothing is drawn.
TEST_F(JCTableListBoxTest, ASquareCellShrinksWithTheRowAndVanishesBelowNinePixels)
{
    Model model;
    model.setupInternal(nullptr, 0);
    model.cellKind = kJCTableCellSquare;
    model.cellColour = juce::Colours::red;
    // A 10-pixel row: a 2-pixel square at (4, 4) whose border covers it.
    juce::Image const small = Cell(model, 40, 10);
    EXPECT_NE(small.getPixelAt(4, 4), kBlank);
    // The square covers x 4 and 5, so 6 is the first pixel past it.
    EXPECT_EQ(small.getPixelAt(6, 4), kBlank);
    juce::Image const none = Cell(model, 40, 8);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(none.getPixelAt(x, 4), kBlank);
    // A 30-pixel row: a 22-pixel square with the colour inside its border.
    juce::Image const big = Cell(model, 40, 30);
    // The big square spans x 4 to 25: 15 lies well inside the border and 27 is outside.
    EXPECT_EQ(big.getPixelAt(15, 15), juce::Colours::red);
    EXPECT_EQ(big.getPixelAt(27, 15), kBlank);
}

TEST_F(JCTableListBoxTest, TextIsDrawnInTheModelsSmallerFontAndNothingForAnEmptyText)
{
    Model model;
    // A model that no table has taken yet uses the toolkit's default font size.
    EXPECT_FLOAT_EQ(model.getFont().getHeight(), juce::Font().getHeight());
    JCTableListBox compact(&model, kJCTableCompact);
    EXPECT_FLOAT_EQ(model.getFont().getHeight(), juce::Font().getHeight() - 2.0f);
    EXPECT_EQ(compact.getRowHeight(), kJCTableCompactRowHeight);
    EXPECT_EQ(compact.getViewport()->getScrollBarThickness(), kJCTableCompactScrollBarThickness);
    // Building a second table on the same model sets its font again, so the table built last
    // decides the size: 1 below the default instead of 2.
    JCTableListBox plain(&model, 0);
    EXPECT_FLOAT_EQ(model.getFont().getHeight(), juce::Font().getHeight() - 1.0f);

    // Black text on white lets the search below find ink by brightness alone.
    model.cellColour = juce::Colours::black;
    juce::Image const empty = Cell(model, 80, 20);
    EXPECT_EQ(FilledWidth(empty, 10, kBlank), 80);
    model.cellText = "Wide text";
    juce::Image const text = Cell(model, 80, 20);
    // Glyph shapes depend on the installed font, so the search accepts a dark pixel anywhere in
    // the cell and stops at the first.
    bool inked = false;
    for (int x = 0; x < 80 && !inked; ++x) {
        for (int y = 0; y < 20 && !inked; ++y)
            inked = text.getPixelAt(x, y).getBrightness() < 0.5f;
    }
    EXPECT_TRUE(inked);
    // Nothing inside the left margin.
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(text.getPixelAt(2, y), kBlank);
}

TEST_F(JCTableListBoxTest, SelectionCallsMakeTheSelectionExactlyWhatTheySay)
{
    Model model;
    JCTableListBox table(&model, kJCTableMultipleSelection);
    table.getHeader().addColumn("A", 1, 50);
    table.setModel(&model);
    table.setSize(200, 300);

    // Both ends count, so 3 to 6 is four rows.
    table.selectRangeOfRows(3, 6, juce::dontSendNotification);
    EXPECT_EQ(table.getNumSelectedRows(), 4);
    // A range whose end lies before its start is empty, not swapped, and it still replaces the
    // earlier selection.
    table.selectRangeOfRows(5, 3, juce::dontSendNotification);
    EXPECT_EQ(table.getNumSelectedRows(), 0);
    table.selectRangeOfRows(3, 3, juce::dontSendNotification);
    EXPECT_EQ(table.getNumSelectedRows(), 1);
    EXPECT_TRUE(table.isRowSelected(3));
    // Row 3 was selected before; a count of three shows that it was dropped and not added to.
    table.selectRows({1, 7, 8}, juce::dontSendNotification);
    EXPECT_EQ(table.getNumSelectedRows(), 3);
    EXPECT_TRUE(table.isRowSelected(7));
    table.selectRow(2, juce::dontSendNotification);
    EXPECT_EQ(table.getNumSelectedRows(), 1);
    EXPECT_EQ(table.getSelectedRow(), 2);
    // None of the calls so far asked for a notification, so the model must have heard nothing.
    EXPECT_EQ(model.selectionChanges, 0);

    table.selectRow(4, juce::sendNotification);
    EXPECT_EQ(model.selectionChanges, 1);
    // Reloading forgets the selection without telling the model.
    table.updateAndRepaint(true);
    EXPECT_EQ(table.getNumSelectedRows(), 0);
    EXPECT_EQ(model.selectionChanges, 1);

    // A click below the rows empties the selection and the model hears it.
    table.selectRow(4, juce::dontSendNotification);
    // The event goes straight to `backgroundClicked` without passing through the toolkit's mouse
    // handling.
    juce::MouseEvent const click(juce::Desktop::getInstance().getMainMouseSource(), {10.0f, 290.0f}, {}, 0.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &table, &table, juce::Time::getCurrentTime(), {10.0f, 290.0f},
                                 juce::Time::getCurrentTime(), 1, false);
    table.backgroundClicked(click);
    EXPECT_EQ(table.getNumSelectedRows(), 0);
    // One more than before: the silent selection of row 4 added nothing, the click added one.
    EXPECT_EQ(model.selectionChanges, 2);
}

TEST_F(JCTableListBoxTest, TheLastColumnFillsTheWidthUpToTheScrollBarButNeverBelowTwentyPixels)
{
    Model model;
    JCTableListBox table(&model, kJCTableFitLastColumn | kJCTableScrollBar);
    // After the id come the width, the minimum of 20 and a maximum of -1, which means no limit, so
    // the last column is free to grow.
    table.getHeader().addColumn("A", 1, 100, 20, -1);
    table.getHeader().addColumn("B", 2, 100, 20, -1);
    table.setModel(&model);
    // The space kept on the right is the scroll bar's thickness plus 2 pixels.
    int const room = table.getViewport()->getScrollBarThickness() + 2;

    table.setSize(400, 200);
    EXPECT_EQ(table.getHeader().getColumnWidth(2), 400 - 100 - room);
    // Only 110 - 100 = 10 pixels are left before the scroll bar's share is taken, so the minimum
    // applies. The first column keeps its 100 and the columns together become wider than the
    // table.
    table.setSize(110, 200);
    EXPECT_EQ(table.getHeader().getColumnWidth(2), kJCTableLastColumnMinWidth);
    EXPECT_EQ(table.getHeader().getColumnWidth(1), 100);

    // Without the scroll bar flag the column reaches the edge.
    Model other;
    JCTableListBox bare(&other, kJCTableFitLastColumn);
    bare.getHeader().addColumn("A", 1, 100, 20, -1);
    bare.getHeader().addColumn("B", 2, 100, 20, -1);
    bare.setModel(&other);
    bare.setSize(400, 200);
    EXPECT_EQ(bare.getHeader().getColumnWidth(2), 300);
    EXPECT_FALSE(bare.getViewport()->isVerticalScrollBarShown());
}

}  // namespace

// A model whose rows each show a text of their own.
class RowsModel : public JCTableListBoxModel
{
public:
    // Follows the vector's size, so a test that resizes `texts` must call `updateContent` for the
    // table to take in the new count.
    int getNumRows() override { return static_cast<int>(texts.size()); }
    void getCellContent(int row, int columnId, int*, juce::String* text, juce::Justification*, juce::Colour*) override
    {
        // Rows past the end are left without text, so asking for a row that has gone is harmless.
        // Text shows in column 2 only; column 1 stays empty.
        if (row >= 0 && row < getNumRows() && columnId == 2)
            *text = texts[static_cast<std::size_t>(row)];
    }
    std::vector<juce::String> texts;
};

TEST_F(JCTableListBoxTest, OnlyTheRowsInViewThatShowOtherThanTheyWerePaintedAreRepainted)
{
    RowsModel model;
    for (int i = 0; i < 2000; ++i)
        model.texts.push_back("row " + juce::String(i));
    JCTableListBox table(&model, kJCTableScrollBar);
    table.getHeader().addColumn("A", 1, 60);
    table.getHeader().addColumn("B", 2, 100);
    table.setModel(&model);
    table.setBounds(0, 0, 200, 200);
    table.updateContent();
    // The index of the last row that can be partly in view. With a height of 170 and rows of 22,
    // for instance, 170 / 22 = 7, so rows 0 to 7 are in view, eight in all.
    int const lastInView = table.getViewport()->getMaximumVisibleHeight() / table.getRowHeight();
    // The steps below need row 2 and at least one row after it in view, and row 1500 far out of
    // view.
    ASSERT_GT(lastInView, 3);
    ASSERT_LT(lastInView, 20);

    // Never painted: every row in view is.
    EXPECT_EQ(table.repaintChangedRows().size(), lastInView + 1);
    juce::Image image(juce::Image::RGB, 200, 200, true);
    // Paints the table with its children into the image. The check for changed rows compares with
    // what was last painted, so each change below is followed by a paint before the next check.
    auto paint = [&] {
        juce::Graphics g(image);
        table.paintEntireComponent(g, true);
    };
    paint();
    EXPECT_TRUE(table.repaintChangedRows().isEmpty()) << "nothing changed";

    // A row in view changed, one out of view too: only the first.
    model.texts[2] = "row 2 changed";
    model.texts[1500] = "row 1500 changed";
    // Row 1500 has changed as well but is out of view, so it is not listed.
    EXPECT_EQ(table.repaintChangedRows(), juce::Array<int>({2}));
    paint();
    EXPECT_TRUE(table.repaintChangedRows().isEmpty());

    // Rows gone from the end while in view show nothing now.
    model.texts.resize(3);
    // Rows 0 to 2 remain and show what they did when last painted, so only the rows from 3 on
    // differ.
    table.updateContent();
    juce::Array<int> gone;
    for (int row = 3; row <= lastInView; ++row)
        gone.add(row);
    // The arrays compare in order, so the rows must come back from top to bottom.
    EXPECT_EQ(table.repaintChangedRows(), gone);
}

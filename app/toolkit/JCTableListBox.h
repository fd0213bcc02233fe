#pragma once

// The application's tables: a toolkit table list box whose model answers
// one question per cell (what to show: a text, a coloured square or a
// progress bar, with which justification and colour) instead of painting
// it. The table and its model share one set of style flags, chosen by the
// owner when it builds the table.
//
// The owner builds the table with its model, adds its columns, then gives
// the table the model with setModel.

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

// Style flags of a table and its model.
enum : int {
    kJCTableCompact = 1,         // rows 20 pixels, thin scroll bar, smaller font and margin
    kJCTableStripes = 2,         // even rows (0, 2 ...) not painted as selected are shaded
    kJCTableSeparators = 4,      // a line at the right edge of every visible column
    kJCTableScrollBar = 8,       // the vertical scroll bar always shown; without it none
    kJCTableFitLastColumn = 16,  // the last column fills the width at every resize
    kJCTablePaintSelection = 32,
    kJCTableMultipleSelection = 64,  // also paints the selected rows
};

// What a cell shows.
enum : int {
    kJCTableCellText = 0,
    kJCTableCellSquare = 1,    // a square filled with the colour
    kJCTableCellProgress = 2,  // the text holds the fraction done, 0 to 1
};

// The table's colours.
extern juce::Colour const kJCTableColorBackground;
extern juce::Colour const kJCTableColorOutline;
extern juce::Colour const kJCTableColorCellSeparator;
extern juce::Colour const kJCTableColorRowEven;
extern juce::Colour const kJCTableColorRowSelected;
extern juce::Colour const kJCTableColorTextDefault;
extern juce::Colour const kJCTableColorSquareBorder;
extern juce::Colour const kJCTableColorProgressBar;

constexpr int kJCTableCompactRowHeight = 20;
constexpr int kJCTableCompactScrollBarThickness = 12;
// The narrowest the fitted last column gets.
constexpr int kJCTableLastColumnMinWidth = 20;

class JCTableListBox;

class JCTableListBoxModel : public juce::TableListBoxModel
{
public:
    JCTableListBoxModel() = default;

    // Called by the table when it is built: remembers it and its flags, and
    // makes the font 2 points smaller with the compact flag, else 1.
    void setupInternal(JCTableListBox const* table, int flags);

    juce::Font const& getFont() const { return mFont; }
    // The width of a text column that shows each of these texts whole, with
    // its margins and separator; at least `atLeast`.
    int getColumnWidthShowing(juce::StringArray const& texts, int atLeast) const;

    // Selection colour (flags 32 or 64) or stripe (flag 2), then the column
    // separators (flag 4).
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    // The cell as getCellContent describes it; what it shows is kept for
    // JCTableListBox::repaintChangedRows.
    void paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;

    // What the cell shows. The outputs start as a text cell with no text,
    // justified left and centred vertically, in the default text colour;
    // the default leaves them so.
    virtual void getCellContent(int row, int columnId, int* kind, juce::String* text,
                                juce::Justification* justification, juce::Colour* colour);

    // Whether the cell would now show other than what it showed when last
    // painted (true for one never painted); forgets the rows outside
    // first to last.
    bool cellChanged(int row, int columnId);
    void forgetShownRowsOutside(int first, int last);

private:
    // What a cell shows, as getCellContent says it.
    struct Shown {
        int kind = kJCTableCellText;
        juce::String text;
        juce::Justification justification = juce::Justification::centredLeft;
        juce::Colour colour = kJCTableColorTextDefault;
        bool operator==(Shown const& other) const;
    };
    Shown contentOf(int row, int columnId);

    JCTableListBox const* mTable = nullptr;
    int mFlags = 0;
    juce::Font mFont;
    // What the cells painted last showed, by row then column: a few rows,
    // those in view.
    std::map<int, std::map<int, Shown>> mShown;
};

class JCTableListBox : public juce::TableListBox
{
public:
    JCTableListBox(JCTableListBoxModel* model, int flags);

    // Clears the selection without notification, reloads the rows and cells,
    // and repaints when asked.
    void updateAndRepaint(bool repaint);
    // Repaints only the rows in view whose cells would show other than
    // they showed when last painted: a table of thousands of rows that
    // follows a changing state (a progress, say) paints the few rows that
    // moved, not its whole view, at each change. Returns the rows repainted.
    juce::Array<int> repaintChangedRows();

    // Each makes the selection exactly what it says.
    void deselectAllRows(juce::NotificationType notification);
    void selectRow(int row, juce::NotificationType notification);
    void selectRows(juce::Array<int> const& rows, juce::NotificationType notification);
    // Rows first to last, both included; nothing when last is below first.
    void selectRangeOfRows(int first, int last, juce::NotificationType notification);

    // A click below the last row empties the selection (the model hears it).
    void backgroundClicked(juce::MouseEvent const& event) override;
    // Fits the last column first with flag 16.
    void resized() override;
    // The last visible column fills the width up to the scroll bar (flag
    // 8), never narrower than 20 pixels.
    void resizeLastColumnToFit();

private:
    JCTableListBoxModel* mModel;
    int mFlags;
};

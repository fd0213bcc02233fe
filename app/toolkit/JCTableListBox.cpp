/*
 * Draws table cells from the model's descriptions and repaints the rows in view whose descriptions
 * have changed. The toolkit asks for a row's background, then its cells; paintCell gets the
 * description from getCellContent, records it in mShown and draws it. repaintChangedRows later
 * asks for the descriptions again and compares them with that record. The table's constructor
 * hands its address and flags to the model, so painting and column measuring depend on the table
 * having been built first.
 */
#include "app/toolkit/JCTableListBox.h"

#include <algorithm>
#include <cmath>

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be private to its source file.
juce::Colour const kJCTableColorBackground(255, 255, 255);
juce::Colour const kJCTableColorOutline(128, 128, 128);
juce::Colour const kJCTableColorCellSeparator = juce::Colours::black.withAlpha(0.2f);
juce::Colour const kJCTableColorRowEven(240, 240, 240);
juce::Colour const kJCTableColorRowSelected(173, 216, 230);
juce::Colour const kJCTableColorTextDefault(0, 0, 0);
juce::Colour const kJCTableColorSquareBorder = juce::Colours::black.withAlpha(0.3f);
juce::Colour const kJCTableColorProgressBar(211, 211, 211);

namespace {

constexpr int kTextMarginCompact = 3;
constexpr int kTextMargin = 4;
constexpr int kSquareInset = 4;

// Either flag is enough: multiple selection implies painting it, while the paint flag alone serves
// a single selection.
bool PaintsSelection(int flags) { return (flags & (kJCTablePaintSelection | kJCTableMultipleSelection)) != 0; }

}  // namespace

// --- Model ---

void JCTableListBoxModel::setupInternal(JCTableListBox const* table, int flags)
{
    mTable = table;
    mFlags = flags;
    float const smaller = (flags & kJCTableCompact) != 0 ? 2.0f : 1.0f;
    // Starting from a fresh default font keeps a second setup from shrinking the font twice.
    mFont = juce::Font();
    mFont.setHeight(mFont.getHeight() - smaller);
}

void JCTableListBoxModel::paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected)
{
    // Selection wins over the stripe. A row that is neither keeps the list's own background.
    if (PaintsSelection(mFlags) && selected) {
        g.setColour(kJCTableColorRowSelected);
        g.fillRect(0, 0, width, height);
    } else if ((mFlags & kJCTableStripes) != 0 && row % 2 == 0) {
        g.setColour(kJCTableColorRowEven);
        g.fillRect(0, 0, width, height);
    }
    if (mTable == nullptr || (mFlags & kJCTableSeparators) == 0)
        return;
    juce::TableHeaderComponent const& header = const_cast<JCTableListBox*>(mTable)->getHeader();
    g.setColour(kJCTableColorCellSeparator);
    int const columns = header.getNumColumns(true);
    for (int index = 0; index < columns; ++index) {
        juce::Rectangle<int> const column = const_cast<juce::TableHeaderComponent&>(header).getColumnPosition(index);
        // The line takes the column's last pixel: a column at x 100, 50 wide, gets it at x 149.
        g.fillRect(column.getX() + column.getWidth() - 1, 0, 1, height);
    }
}

bool JCTableListBoxModel::Shown::operator==(Shown const& other) const
{
    // Only the description counts. A change of font, flags or column width does not make a cell
    // differ.
    return kind == other.kind && text == other.text && justification == other.justification && colour == other.colour;
}

JCTableListBoxModel::Shown JCTableListBoxModel::contentOf(int row, int columnId)
{
    // A new Shown for each question means that outputs an override leaves alone hold the defaults,
    // not another cell's values.
    Shown cell;
    getCellContent(row, columnId, &cell.kind, &cell.text, &cell.justification, &cell.colour);
    return cell;
}

bool JCTableListBoxModel::cellChanged(int row, int columnId)
{
    auto const shownRow = mShown.find(row);
    if (shownRow == mShown.end())
        return true;
    auto const shown = shownRow->second.find(columnId);
    // The model is asked only when there is a record to compare with.
    return shown == shownRow->second.end() || !(shown->second == contentOf(row, columnId));
}

void JCTableListBoxModel::forgetShownRowsOutside(int first, int last)
{
    // Both bounds are kept: with first 3 and last 5, records of rows 1 to 7 shrink to 3, 4 and 5.
    mShown.erase(mShown.begin(), mShown.lower_bound(first));
    mShown.erase(mShown.upper_bound(last), mShown.end());
}

void JCTableListBoxModel::paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    int const margin = (mFlags & kJCTableCompact) != 0 ? kTextMarginCompact : kTextMargin;
    // Recorded before drawing, so that a cell with empty text, which returns early below, still
    // counts as painted.
    Shown const& shown = mShown[row][columnId] = contentOf(row, columnId);
    int const kind = shown.kind;
    juce::String const& text = shown.text;
    juce::Justification const justification = shown.justification;
    juce::Colour const colour = shown.colour;

    switch (kind) {
    case kJCTableCellText:
        if (text.isEmpty())
            return;
        g.setColour(colour);
        g.setFont(mFont);
        g.drawText(text, margin, 0, width - 2 * margin, height, justification, true);
        return;
    case kJCTableCellSquare: {
        // The shorter side decides: a 60 by 20 cell gets a 12 pixel square at its left. A cell
        // under 8 pixels gives 0, not a negative size.
        int const side = std::max(0, std::min(width, height) - 2 * kSquareInset);
        g.setColour(colour);
        g.fillRect(kSquareInset, kSquareInset, side, side);
        g.setColour(kJCTableColorSquareBorder);
        g.drawRect(kSquareInset, kSquareInset, side, side, 1);
        return;
    }
    case kJCTableCellProgress: {
        double const done = text.getDoubleValue();
        int const inner = width - 2 * margin;
        g.setColour(kJCTableColorProgressBar);
        // Rounded to the nearest pixel: 0.25 in a cell 108 wide with margin 4 fills 25 of the 100
        // inner pixels, under the text "25 %".
        g.fillRect(margin, margin, static_cast<int>(std::floor(done * inner + 0.5)), height - 2 * margin);
        g.setColour(colour);
        g.setFont(mFont);
        g.drawText(juce::String::formatted("%.0lf %%", 100.0 * done), margin, 0, inner, height,
                   juce::Justification::centred, true);
        return;
    }
    default:
        return;
    }
}

// A text 50.2 wide needs 51 + 2 * 4 + 1 = 60 pixels with the normal margin, the last one for the
// separator. The font and margin come from setupInternal, so measure after building the table.
int JCTableListBoxModel::getColumnWidthShowing(juce::StringArray const& texts, int atLeast) const
{
    int const margin = (mFlags & kJCTableCompact) != 0 ? kTextMarginCompact : kTextMargin;
    int width = atLeast;
    for (juce::String const& text : texts)
        width = std::max(width, static_cast<int>(std::ceil(mFont.getStringWidthFloat(text))) + 2 * margin + 1);
    return width;
}

void JCTableListBoxModel::getCellContent(int, int, int*, juce::String*, juce::Justification*, juce::Colour*) {}

// --- Table ---

JCTableListBox::JCTableListBox(JCTableListBoxModel* model, int flags)
    : juce::TableListBox(juce::String(), nullptr), mModel(model), mFlags(flags)
{
    // The toolkit's base starts with no model. mModel is a separate pointer, not owned, which
    // repaintChangedRows uses, so the model must outlive such calls.
    setColour(juce::ListBox::backgroundColourId, kJCTableColorBackground);
    setColour(juce::ListBox::outlineColourId, kJCTableColorOutline);
    setOutlineThickness(1);
    setMultipleSelectionEnabled((flags & kJCTableMultipleSelection) != 0);
    if ((flags & kJCTableCompact) != 0) {
        setRowHeight(kJCTableCompactRowHeight);
        getViewport()->setScrollBarThickness(kJCTableCompactScrollBarThickness);
    }
    bool const scrollBar = (flags & kJCTableScrollBar) != 0;
    // The third argument lets the rows still scroll vertically, by the wheel for instance, when
    // the bar is not shown.
    getViewport()->setScrollBarsShown(scrollBar, false, true, false);
    // With the flag, auto-hide is off, so the bar stays even when all rows fit.
    getVerticalScrollBar().setAutoHide(!scrollBar);
    if (model != nullptr)
        model->setupInternal(this, flags);
}

void JCTableListBox::updateAndRepaint(bool repaint)
{
    // Cleared before updateContent, which would otherwise drop selected rows past a shortened
    // list's end and tell the model.
    deselectAllRows(juce::dontSendNotification);
    updateContent();
    // The parameter hides the method of the same name, hence the qualified call.
    if (repaint)
        juce::Component::repaint();
}

juce::Array<int> JCTableListBox::repaintChangedRows()
{
    juce::Array<int> repainted;
    int const height = getRowHeight();
    if (mModel == nullptr || height <= 0)
        return repainted;
    juce::Viewport const* const viewport = getViewport();
    // Rows cut by the view's edges are included: at position 50 with rows of 20 and a view of 100,
    // first is 2 and last is 150 / 20 = 7. getCellContent may thus be asked about a recorded row
    // that is now past the end.
    int const first = viewport->getViewPositionY() / height;
    // A row past the end that was shown is compared too: it shows nothing now.
    int const last = (viewport->getViewPositionY() + viewport->getMaximumVisibleHeight()) / height;
    // Keeps the record as small as the view, however far the table is scrolled.
    mModel->forgetShownRowsOutside(first, last);
    juce::TableHeaderComponent& header = getHeader();
    int const columns = header.getNumColumns(true);
    for (int row = first; row <= last; ++row) {
        for (int index = 0; index < columns; ++index) {
            if (mModel->cellChanged(row, header.getColumnIdOfIndex(index, true))) {
                // This only requests painting; the record changes when paintCell runs. A second
                // call before then returns the same row again. One changed cell is enough, as the
                // whole row is repainted.
                repaintRow(row);
                repainted.add(row);
                break;
            }
        }
    }
    return repainted;
}

void JCTableListBox::deselectAllRows(juce::NotificationType notification)
{
    setSelectedRows(juce::SparseSet<int>(), notification);
}

void JCTableListBox::selectRow(int row, juce::NotificationType notification)
{
    juce::SparseSet<int> rows;
    // The range's end is excluded: row 5 is {5, 6}.
    rows.addRange({row, row + 1});
    setSelectedRows(rows, notification);
}

void JCTableListBox::selectRows(juce::Array<int> const& rows, juce::NotificationType notification)
{
    // The set merges duplicates and neighbours: 3, 4, 4, 9 becomes {3, 5} and {9, 10}. An empty
    // array clears the selection.
    juce::SparseSet<int> set;
    for (int row : rows)
        set.addRange({row, row + 1});
    setSelectedRows(set, notification);
}

void JCTableListBox::selectRangeOfRows(int first, int last, juce::NotificationType notification)
{
    juce::SparseSet<int> rows;
    if (last >= first)
        rows.addRange({first, last + 1});
    setSelectedRows(rows, notification);
}

void JCTableListBox::backgroundClicked(juce::MouseEvent const& event)
{
    deselectAllRows(juce::sendNotification);
    juce::TableListBox::backgroundClicked(event);
}

void JCTableListBox::resized()
{
    // Fitted before the toolkit's layout, which takes its content width from the header's columns.
    if ((mFlags & kJCTableFitLastColumn) != 0)
        resizeLastColumnToFit();
    juce::TableListBox::resized();
}

void JCTableListBox::resizeLastColumnToFit()
{
    juce::TableHeaderComponent& header = getHeader();
    int const columns = header.getNumColumns(true);
    if (columns == 0)
        return;
    int const room = (mFlags & kJCTableScrollBar) != 0 ? getViewport()->getScrollBarThickness() + 2 : 0;
    int const x = header.getColumnPosition(columns - 1).getX();
    // With a 12 pixel bar, room is 14: a table 400 wide whose last column starts at 300 gives it
    // 86. Starting at 390, it gets max(34, 10) - 14 = 20, the minimum.
    int const width = std::max(room + kJCTableLastColumnMinWidth, getWidth() - x) - room;
    header.setColumnWidth(header.getColumnIdOfIndex(columns - 1, true), width);
}

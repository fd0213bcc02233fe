#pragma once

// Reads a table of the application as the user sees it: the table is
// painted into an image (every cell asks its model once more), and each
// cell's text, kind and colour are taken from the model as the painting
// took them.

#include "app/toolkit/JCTableListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct JCTableCell {
    int kind = kJCTableCellText;
    juce::String text;
    juce::Justification justification = juce::Justification::centredLeft;
    juce::Colour colour = kJCTableColorTextDefault;
};

inline JCTableCell JCReadCell(JCTableListBoxModel& model, int row, int columnId)
{
    JCTableCell cell;
    model.getCellContent(row, columnId, &cell.kind, &cell.text, &cell.justification, &cell.colour);
    return cell;
}

// The table drawn at its size (at least 200 x 100) into an image.
inline juce::Image JCPaintTable(JCTableListBox& table)
{
    if (table.getWidth() < 200 || table.getHeight() < 100)
        table.setSize(std::max(table.getWidth(), 1000), std::max(table.getHeight(), 300));
    table.updateContent();
    juce::Image image(juce::Image::ARGB, table.getWidth(), table.getHeight(), true);
    juce::Graphics g(image);
    table.paintEntireComponent(g, true);
    return image;
}

// How many pixels of the image have that colour (exactly).
inline int JCCountPixels(juce::Image const& image, juce::Colour colour)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt(x, y) == colour ? 1 : 0;
    return count;
}

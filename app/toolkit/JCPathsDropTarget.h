#pragma once

// A panel's target for paths dragged onto it: a drag is accepted when the
// panel's filter keeps at least one of its paths (JCDroppedPaths.h), the
// panel is framed while an accepted drag is over it, and a drop hands the
// kept paths to the panel. Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/files/AKFilePath.h"

// The frame drawn around a panel while an accepted drag is over it.
juce::Colour const kJCDropHighlightColor(106, 106, 255);

class JCPathsDropTarget : public juce::FileDragAndDropTarget
{
public:
    // Keeps what the panel takes of a drag's files (engine paths of their own bytes).
    using Filter = bool (*)(AKFilePathArray* out, AKFilePathArray const& dropped);

    JCPathsDropTarget(juce::Component& panel, Filter filter);

    bool isInterestedInFileDrag(juce::StringArray const& files) override;
    void fileDragEnter(juce::StringArray const& files, int x, int y) override;
    void fileDragMove(juce::StringArray const& files, int x, int y) override;
    void fileDragExit(juce::StringArray const& files) override;
    void filesDropped(juce::StringArray const& files, int x, int y) override;
    bool IsDragHighlighted() const { return mDragHighlighted; }

protected:
    // The paths the filter kept, on a drop of an accepted drag.
    virtual void PathsDropped(AKFilePathArray const& paths) = 0;
    // Draws the frame while highlighted; for the panel's paint.
    void PaintDragHighlight(juce::Graphics& g) const;

private:
    void EndDrag();

    juce::Component& mPanel;
    Filter mFilter;
    bool mDragAccepted = false;
    bool mDragHighlighted = false;
    AKFilePathArray mDraggedPaths;
};

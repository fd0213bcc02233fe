/*
 * The first accepting interest query of a drag converts and filters its files; later callbacks
 * work from that kept result, not from the files they are given, until an exit or a drop clears it
 * through EndDrag.
 */
#include "app/toolkit/JCPathsDropTarget.h"

#include "app/glview/JCNativeViewDrag.h"
#include "app/toolkit/JCDroppedPaths.h"

JCPathsDropTarget::JCPathsDropTarget(juce::Component& panel, Filter filter) : mPanel(panel), mFilter(filter) {}

bool JCPathsDropTarget::isInterestedInFileDrag(juce::StringArray const& files)
{
    if (JCIsOwnDragToSystemUnderWay())
        return false;
    // An accepted drag keeps its first answer until EndDrag; a refused one is filtered again at
    // each query.
    if (mDragAccepted)
        return true;
    AKFilePathArray dropped;
    JCDroppedEnginePaths(&dropped, mPanel, files);
    mDragAccepted = mFilter(&mDraggedPaths, dropped);
    return mDragAccepted;
}

void JCPathsDropTarget::fileDragEnter(juce::StringArray const&, int, int)
{
    if (!mDragAccepted)
        return;
    mDragHighlighted = true;
    mPanel.repaint();
}

void JCPathsDropTarget::fileDragMove(juce::StringArray const&, int, int) {}

void JCPathsDropTarget::fileDragExit(juce::StringArray const&) { EndDrag(); }

void JCPathsDropTarget::filesDropped(juce::StringArray const&, int, int)
{
    if (mDragAccepted)
        PathsDropped(mDraggedPaths);
    // Cleared after PathsDropped, which reads mDraggedPaths by reference.
    EndDrag();
}

void JCPathsDropTarget::EndDrag()
{
    mDragAccepted = false;
    mDragHighlighted = false;
    mDraggedPaths.Clear();
    mPanel.repaint();
}

void JCPathsDropTarget::PaintDragHighlight(juce::Graphics& g) const
{
    if (!mDragHighlighted)
        return;
    g.setColour(kJCDropHighlightColor);
    g.drawRect(mPanel.getLocalBounds(), 2);
}

#pragma once

// Mixins of drag and drop: a panel that accepts drops, and the object that
// writes a file dragged out to the system when the system asks for it.

#include "foundation/files/AKFilePath.h"
#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "widgets/dragdrop/LDragSource.h"

class LPanel;

class LDropTarget
{
public:
    LDropTarget() = default;
    virtual ~LDropTarget() = default;
    LDropTarget(LDropTarget const&) = delete;
    LDropTarget& operator=(LDropTarget const&) = delete;

    // source: the dragging panel (null for files from the system); point:
    // the pointer in the target's local coordinates; hint: a text the
    // target may put in front of the label. For a drop the result says
    // whether it was accepted.
    virtual bool ListenToDragSource(LPanel* source, LDragMode mode, bool copying, AGPoint const& point,
                                    LDragSource const& drag, AKString& hint) = 0;
};

class LDragFileToSystemPerformer
{
public:
    LDragFileToSystemPerformer() = default;
    virtual ~LDragFileToSystemPerformer() = default;
    LDragFileToSystemPerformer(LDragFileToSystemPerformer const&) = delete;
    LDragFileToSystemPerformer& operator=(LDragFileToSystemPerformer const&) = delete;

    // Writes the file the drag describes at the path.
    virtual void PerformDragFileToSystem(LDragSource const& drag, AKFilePath const& path) = 0;
};

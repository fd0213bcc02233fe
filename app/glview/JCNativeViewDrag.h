#pragma once

// Dragging a file from an OpenGL view to the system. The system has no
// promised files: the file is written first, into a fresh temporary folder
// given to the owner's completeDragFileToSystem, and what the owner wrote
// there is then dragged as plain files. The file stays written while the
// program runs (the place it was dropped on may read it late, and a person
// may drag the same file again from there); JCDeleteDragFolders removes the
// folders at the end of the run.

class JCNativeComponent;

// False, writing nothing, when no mouse button is held (there is no drag
// under way to continue); false when the folder cannot be made (the owner is
// then given the default, empty folder, so that it can say why nothing is
// dragged), the owner wrote nothing, or the drag did not start. The type is
// the file's kind (null for none); the dragged files carry their own names.
bool JCDragFileToSystem(JCNativeComponent& owner, char const* fileType);

// Deletes every folder the drags of this run wrote; at shutdown.
void JCDeleteDragFolders();

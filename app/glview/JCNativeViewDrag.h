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

// Ends the owner's drag at the release of the button that dragged: nothing
// when none is under way. The toolkit has then dropped the files where the
// button was released, or left; whether the target has finished with them
// or not, the drag is over, and the next one can start.
void JCEndDragFileToSystem(JCNativeComponent& owner);

// Whether a drag this program started to the system is under way, or ended
// by the program but not yet let go by the toolkit. The program's own
// windows take no such drag: the toolkit offers its drags to the window
// they start from first, and an answer of that window read after the
// pointer left it would have the toolkit drop the part there, wherever it
// is released.
bool JCIsOwnDragToSystemUnderWay();

// Deletes every folder the drags of this run wrote; at shutdown.
void JCDeleteDragFolders();

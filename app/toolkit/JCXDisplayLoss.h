#pragma once

// A display that goes away (the X server ends at logout, a remote session
// drops) ends the program through its shut-down, as a quit does.
//
// Xlib ends the process with exit() once a connection breaks: the static
// destructors then ran with the engine's managers still holding the toolkit's
// objects, after the toolkit's own statics had gone, and the settings were
// never written. On each connection given here the broken connection is only
// marked: Xlib's requests on it then do nothing, the toolkit's error handler
// stops its loop, and the program leaves by CApplication::shutdown.
//
// Installed on the message thread, on every connection the program keeps;
// the mark is set on whichever thread met the broken connection and read on
// the message thread.

struct _XDisplay;

// Marks the connection's loss in place of Xlib's exit. Nothing for null.
void JCXSurviveDisplayLoss(_XDisplay* display);
// The toolkit's connection, once the toolkit runs.
void JCXSurviveToolkitDisplayLoss();
// Whether a connection given above broke.
bool JCXIsDisplayLost();

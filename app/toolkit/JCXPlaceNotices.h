#pragma once

// A window manager's notice that a window stays where it is does not close
// the open menus.
//
// The toolkit takes every ConfigureNotify of a window with a title bar for
// a drag of that title bar, and closes the popup menu open then. A window
// manager answers each request to move, size or raise one of its windows
// with such a notice (a synthetic one, as the rules of X window managers
// ask) even when it leaves the window as it was, and the program sends such
// requests on its own: the toolkit does each time it draws a window again
// after a few seconds without drawing it, which the click that opens a menu
// of the menu bar does. Under a window manager on a busy machine the notice
// came in after the menu had opened, and closed it at once.
//
// Installed on the toolkit's X connection, this leaves out every synthetic
// ConfigureNotify of one of the program's windows that gives the place and
// size the toolkit holds for it already: the notice tells it nothing. A
// notice of a window moved or resized (a title bar dragged) comes through
// and still closes the menus. Call once the toolkit runs, on the main
// thread; does nothing without an X connection.
void JCXIgnoreUnchangedPlaceNotices();

#pragma once

// Alt stays Alt when Shift is held before it.
//
// On X the Alt key gives the Alt keysym alone and the Meta keysym with Shift
// held (the usual keyboard maps put both on the key), and the toolkit takes
// its Alt modifier only from the Alt keysym: Shift pressed before Alt lost
// the Alt of every shortcut that has both, so that Ctrl+Shift+Alt+S ran the
// command of Ctrl+Shift+S. Installed on the toolkit's X connection, this
// reads a press of a key whose plain keysym is Alt without the Shift of its
// event, so the toolkit sees Alt go down whatever is held with it (releases
// are read on the plain keysym already). Call once the toolkit runs, on the
// main thread; does nothing without an X connection.
void JCXReadAltKeysAsAlt();

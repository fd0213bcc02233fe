#pragma once

// The preference "Always Use the Program's Own File Browser": when it is on,
// every file and folder chooser of the program is its own browser, even
// where the desktop's chooser is installed (the own browser lists, opens and
// saves names of any bytes). It is kept in the application's settings file
// beside the known plug-ins, read at every chooser door (JCFileChoosers.h)
// and written by the "Advanced" page of the preferences at "Ok" (where
// "Reset To Defaults" shows it off, as every other switch). Off by
// default, and off while the application's settings are not set up. Message
// thread only.

bool JCGetAlwaysOwnBrowser();
void JCSetAlwaysOwnBrowser(bool always);

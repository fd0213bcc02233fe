#pragma once

// The application's modal dialogs for preferences, custom players and
// plug-ins. Main thread only.

// The Preferences dialog on the tab last confirmed, on its Audio tab, on its
// Record tab.
void DoDialogPreferences();
void DoDialogPrefAudioSetup();
void DoDialogPrefRecordSetup();
// The Custom Players dialog; true when it ended with "Ok".
bool DoDialogCursorModels();
// The "Audio Plugins" dialog; false at once when it is already open, else
// true when it ended with "Ok".
bool DoDialogPlugins(bool rescan);

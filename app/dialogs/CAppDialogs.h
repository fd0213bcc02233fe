#pragma once

// The application's modal dialogs for preferences, custom players and
// plug-ins. They are not built yet: each call returns at once. Main thread
// only.

// The Preferences dialog on the tab last confirmed, on its Audio tab, on its
// Record tab.
void DoDialogPreferences();
void DoDialogPrefAudioSetup();
void DoDialogPrefRecordSetup();
// The Custom Players dialog.
void DoDialogCursorModels();
// The "Audio Plugins" dialog; nothing when it is already open.
void DoDialogPlugins(bool rescan);

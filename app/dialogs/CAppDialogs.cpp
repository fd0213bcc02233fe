/*
 * Opens the Preferences dialog through one shared function, -1 standing for no particular tab.
 */
#include "app/dialogs/CAppDialogs.h"

#include "app/prefs/CPanelPrefMain.h"

void DoDialogPreferences() { DoDialogPreferencesLow(-1); }

void DoDialogPrefAudioSetup() { DoDialogPreferencesLow(kPrefTabAudio); }

void DoDialogPrefRecordSetup() { DoDialogPreferencesLow(kPrefTabRecord); }

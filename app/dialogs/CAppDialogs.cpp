#include "app/dialogs/CAppDialogs.h"

void DoDialogPreferences() {}

void DoDialogPrefAudioSetup() {}

void DoDialogPrefRecordSetup() {}

void DoDialogCursorModels() {}

void DoDialogPlugins(bool) {}

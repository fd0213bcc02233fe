#include "app/dialogs/CAppDialogs.h"

void DoDialogPreferences() {}

void DoDialogPrefAudioSetup() {}

void DoDialogPrefRecordSetup() {}

/*
 * Keeps a bare pointer, so it must be reset to null before the settings object is destroyed.
 */
#include "app/shell/JCAppUserSettings.h"

namespace {
JCSettingsFile* sAppUserSettings = nullptr;
}

JCSettingsFile* JCGetAppUserSettings() { return sAppUserSettings; }

void JCSetAppUserSettings(JCSettingsFile* settings) { sAppUserSettings = settings; }

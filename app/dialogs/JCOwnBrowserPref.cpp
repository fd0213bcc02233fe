/*
 * Keeps one yes-or-no choice in the user settings, looked up afresh at each call and saved as soon
 * as it changes.
 */
#include "app/dialogs/JCOwnBrowserPref.h"

#include "app/shell/JCAppUserSettings.h"

namespace {

constexpr char kAlwaysOwnBrowserKey[] = "Choosers.AlwaysOwnBrowser";

}  // namespace

bool JCGetAlwaysOwnBrowser()
{
    JCSettingsFile const* const settings = JCGetAppUserSettings();
    return settings != nullptr && settings->getBoolValue(kAlwaysOwnBrowserKey, false);
}

void JCSetAlwaysOwnBrowser(bool always)
{
    JCSettingsFile* const settings = JCGetAppUserSettings();
    // An unset key reads as false, so choosing false then stores nothing; without settings the
    // choice is dropped.
    if (settings == nullptr || JCGetAlwaysOwnBrowser() == always)
        return;
    settings->setValue(kAlwaysOwnBrowserKey, always);
    // A failure is logged and noted by the safe save.
    settings->SaveIfNeeded();
}

/*
 * Turns the first failed save of a file in the settings folder into one log line and one notice
 * for the person. SetFolder decides which paths count, and NoteFailedSave drops the others and any
 * failure after the first.
 */
#include "foundation/files/AKSettingsSaves.h"

#include "foundation/files/AKFileKinds.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKUserNotices.h"

#include <cstring>
#include <string>

AKSettingsSaves AKSettingsSaves::sShared;

namespace {

// "Permission denied" of "EACCES: Permission denied": the person reads the words.
std::string ReasonText(int errnoValue)
{
    char const* const text = AKGetErrnoText(errnoValue);
    // Text without ": " is used whole.
    char const* const words = std::strstr(text, ": ");
    return words != nullptr ? std::string(words + 2) : std::string(text);
}

}  // namespace

void AKSettingsSaves::SetFolder(AKFilePath const& folder)
{
    mFolder = folder;
    // An empty folder stays empty, so IsSettingsFile matches nothing.
    if (!mFolder.IsEmpty())
        mFolder.ForceDirectorySyntax();
}

bool AKSettingsSaves::IsSettingsFile(AKFilePath const& path) const
{
    return !mFolder.IsEmpty() && !path.IsEmpty() && !path.HasDirectorySyntax() && path.Path() == mFolder.String();
}

void AKSettingsSaves::NoteFailedSave(AKFilePath const& path, int status, int errnoValue)
{
    // The path is tested first, so another file's failure doesn't use up the single notice;
    // exchange sets the flag and reads its old value in one step.
    if (!IsSettingsFile(path) || mTold.exchange(true))
        return;
    // The paths on lines of their own: an alert wraps long words badly.
    std::string why = std::string("Error ") + std::to_string(status) + " " + AKGetStatusRawName(status);
    // A special file's kind takes precedence over the errno words; with neither, only the status
    // remains.
    if (char const* const kind = AKFileSpecialKindAt(path))
        why = std::string("it is ") + kind + ", not a regular file, " + why;
    else if (errnoValue != 0)
        why = ReasonText(errnoValue) + ", " + why;
    std::string const text =
        "The settings could not be saved (" + why + "):\n\"" + path.c_str() +
        "\"\nChanges to the settings are lost at quit until that file can be written in its folder:\n\"" +
        mFolder.c_str() + "\"\nFurther failed saves are only logged.";
    AKLog("# FILES Warning: The settings file \"%s\" could not be saved (%s); told once, further failed saves are "
          "only logged.\n",
          path.c_str(), why.c_str());
    AKUserNotices::sShared.Add(AKString(text.c_str()));
}

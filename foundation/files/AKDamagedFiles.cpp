/*
 * Renames an unreadable file to a sibling path and queues a notice about it. Existence check, path
 * conversion and rename each return early, so the log line and the notice appear only once the
 * file has really moved.
 */
#include "foundation/files/AKDamagedFiles.h"

#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKUserNotices.h"

#include <cerrno>
#include <cstdio>
#include <string>

AKFilePath AKDamagedFileAsidePath(AKFilePath const& path)
{
    AKFilePath aside = path;
    aside.AddExtension(kAKDamagedFileExtension);
    return aside;
}

int AKSetDamagedFileAside(AKFilePath const& path, char const* what, int readStatus, char const* consequence)
{
    if (!AKFileUtils::FileExists(path))
        return 0;
    AKFilePath const aside = AKDamagedFileAsidePath(path);
    char from[kAKSystemPathMaxSize];
    char to[kAKSystemPathMaxSize];
    // Both paths are converted before the rename, so a failed conversion leaves the file under its
    // own name.
    if (!AKFileUtils::GetAsSystemPath(from, path, false) || !AKFileUtils::GetAsSystemPath(to, aside, false))
        return AKLogError(kAKErrorFileCantWrite, "Can't set the unreadable %s \"%s\" aside", what, path.c_str());
    // Cleared so that the errno logged below can only come from the rename.
    errno = 0;
    if (std::rename(from, to) != 0)
        return AKLogErrorWithErrno(kAKErrorFileCantWrite, "Can't set the unreadable %s \"%s\" aside", what,
                                   path.c_str());
    AKLog("# FILES Warning: The unreadable %s has been kept as \"%s\".\n", what, aside.c_str());

    // The paths on lines of their own: an alert wraps long words badly.
    std::string text = std::string("The ") + what + " could not be read";
    // A status of 0 adds no parenthesis, so the sentence runs straight on to the colon.
    if (readStatus != 0)
        text += " (Error " + std::to_string(readStatus) + " " + AKGetStatusRawName(readStatus) + ")";
    text += ":\n\"" + std::string(path.c_str()) + "\"\nIt has been kept as:\n\"" + aside.c_str() + "\"";
    // The full stop is added here, so callers pass the consequence without one.
    if (consequence != nullptr && consequence[0] != '\0')
        text += std::string("\n") + consequence + ".";
    AKUserNotices::sShared.Add(AKString(text.c_str()));
    return 0;
}

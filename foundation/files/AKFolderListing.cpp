/*
 * Reads one folder with opendir and readdir, filters each name, asks fstatat for its kind, and
 * turns the joined system path back into an engine path.
 */
#include "foundation/files/AKFolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

#include "foundation/files/AKFileSystemText.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKStatus.h"

int AKFolderListing::List(AKFilePath const& folder, std::vector<AKFolderEntry>& entries, bool withHidden)
{
    entries.clear();
    char system[kAKSystemPathMaxSize];
    DIR* const dir = AKFileUtils::GetAsSystemPath(system, folder, true) ? opendir(system) : nullptr;
    if (dir == nullptr)
        return kAKErrorCantFindDirectory;
    // The root already ends in its slash: "/" stays "/", while "/home" becomes "/home/" before a
    // name is appended.
    std::string const base = std::string(system) == "/" ? std::string("/") : std::string(system) + "/";
    while (dirent const* entry = readdir(dir)) {
        std::string const name = entry->d_name;
        if (name == "." || name == ".." || (name[0] == '.' && !withHidden))
            continue;
        // Links are followed: a link to a folder lists as a folder.
        struct stat info;
        // A link whose target is gone, or an entry deleted since readdir returned it, fails here
        // and is left out without failing the listing.
        if (fstatat(dirfd(dir), entry->d_name, &info, 0) != 0)
            continue;
        bool const isFolder = S_ISDIR(info.st_mode);
        // Pipes, sockets and devices are dropped.
        if (!isFolder && !S_ISREG(info.st_mode))
            continue;
        AKFolderEntry listed;
        listed.path = AKFilePath(AKEnginePathTextFromSystemText(base + entry->d_name));
        listed.isFolder = isFolder;
        if (isFolder)
            listed.path.ForceDirectorySyntax();
        entries.push_back(std::move(listed));
    }
    closedir(dir);
    return 0;
}

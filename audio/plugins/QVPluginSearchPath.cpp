/*
 * Keeps a list of plug-in folders free of duplicate paths and in a fixed order. User folders are
 * put in directory form, pushed, and then merged by SortByPathAndSimplify, where a standard folder
 * wins over a user entry with the same path. Entries built from a path claim to exist until the
 * disk check runs, so that check belongs after the list is built.
 */
#include "audio/plugins/QVPluginSearchPath.h"

#include "foundation/files/AKFileUtils.h"

#include <algorithm>

QVPluginSearchPath::QVPluginSearchPath(AKFilePath const& folder, bool isDefaultFolder, bool isEnabledFolder)
    : path(folder), isDefault(isDefaultFolder), isEnabled(isEnabledFolder), exists(true)
{}

// Unlike a default-constructed entry, a cleared one has exists set to false.
void QVPluginSearchPath::Clear()
{
    path.Clear();
    isDefault = false;
    isEnabled = false;
    exists = false;
}

bool QVPluginSearchPath::CheckForExistenceOfDir()
{
    exists = AKFileUtils::DirExists(path);
    return exists;
}

QVPluginSearchPath const& QVNullPluginSearchPathShared()
{
    // Allocated once and never deleted, so the reference stays valid even while other static
    // objects are destroyed at exit.
    static QVPluginSearchPath const* const sNull = new QVPluginSearchPath();
    return *sNull;
}

bool QVPluginSearchPathArray::AppendUserPath(AKFilePath const& path, bool isEnabled)
{
    if (path.IsEmpty())
        return false;
    AKFilePath folder = path;
    // Done before the push because duplicates are found by comparing paths, and one folder should
    // have one form.
    folder.ForceDirectorySyntax();
    Push(QVPluginSearchPath(folder, false, isEnabled));
    SortByPathAndSimplify(true);
    return true;
}

bool QVPluginSearchPathArray::AppendUserPaths(AKFilePathArray const& paths, bool isEnabled)
{
    bool appended = false;
    for (AKFilePath const& path : paths) {
        if (path.IsEmpty())
            continue;
        AKFilePath folder = path;
        folder.ForceDirectorySyntax();
        Push(QVPluginSearchPath(folder, false, isEnabled));
        appended = true;
    }
    if (appended)
        SortByPathAndSimplify(true);
    return appended;
}

void QVPluginSearchPathArray::SortByPathAndSimplify(bool defaultsFirst)
{
    // Equal paths become neighbours with the standard entry first, which the removal below needs.
    // With a user "/A" that is disabled and a standard "/A" that is enabled, the standard one
    // stays, still enabled.
    Sort(
        [](QVPluginSearchPath const& a, QVPluginSearchPath const& b) {
            int const order = a.path.Compare(b.path);
            if (order != 0)
                return order < 0;
            return a.isDefault && !b.isDefault;
        },
        false);
    // Of each run of equal paths only the first stays.
    auto& items = StdVector();
    items.erase(std::unique(items.begin(), items.end(),
                            [](QVPluginSearchPath const& a, QVPluginSearchPath const& b) { return a.path == b.path; }),
                items.end());
    // This second sort has to follow the removal: grouping by kind first could separate equal
    // paths, and only neighbours are compared there.
    if (defaultsFirst) {
        Sort(
            [](QVPluginSearchPath const& a, QVPluginSearchPath const& b) {
                if (a.isDefault != b.isDefault)
                    return a.isDefault;
                return a.path.Compare(b.path) < 0;
            },
            false);
    }
}

void QVPluginSearchPathArray::CheckForExistenceOfDirs()
{
    for (QVPluginSearchPath& entry : *this)
        entry.CheckForExistenceOfDir();
}

bool QVPluginSearchPathArray::FindByPath(AKFilePath const& path, unsigned int* index) const
{
    // An empty path is refused before the search, so it can't match an entry whose own path is
    // empty, such as a cleared one.
    if (!path.IsEmpty()) {
        return FindIf([&path](QVPluginSearchPath const& entry) { return entry.path == path; }, index);
    }
    if (index != nullptr)
        *index = kNotFound;
    return false;
}

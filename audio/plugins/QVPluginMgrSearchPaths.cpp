// QVPluginMgr: the folders scanned for plug-ins and their place in the
// preferences.

#include "audio/plugins/QVPluginMgr.h"
#include "audio/plugins/QVPluginMgrLibext.h"

#include <algorithm>

// Fills the cached list on first use, which is why a const method changes members. Before
// initialization it returns without marking the list loaded, so a later call still does the work.
void QVPluginMgr::LowLoadSearchPaths() const
{
    if (!mInitialized || mSearchPathsLoaded)
        return;
    mSearchPathsLoaded = true;
    mSearchPaths.Clear();

    AKFilePathArray savedPaths;
    QVPluginSearchFlagArray savedFlags;
    QVAudioServices::Get().GetPluginSearchPrefs(&savedPaths, &savedFlags);
    // Path and flags are saved as two parallel lists, so entry i needs both: with 5 paths and 4
    // flags, only the first 4 are read.
    unsigned int const pairs = std::min(savedPaths.Count(), savedFlags.Count());
    QVPluginSearchPathArray savedDefaults;
    QVPluginSearchPathArray userPaths;
    for (unsigned int i = 0; i < pairs; ++i) {
        unsigned int const flags = savedFlags[i];
        bool const isDefault = (flags & kQVPluginSearchFlagDefault) != 0;
        QVPluginSearchPath const entry(savedPaths[i], isDefault, (flags & kQVPluginSearchFlagEnabled) != 0);
        (isDefault ? savedDefaults : userPaths).Push(entry);
    }
    userPaths.SortByPathAndSimplify(false);

    // The host decides which standard folders exist; the user decided which
    // of them are scanned.
    AKFilePathArray hostPaths;
    mHost->GetDefaultSearchPaths(&hostPaths);
    for (AKFilePath const& path : hostPaths)
        mSearchPaths.Push(QVPluginSearchPath(path, true, true));
    mSearchPaths.SortByPathAndSimplify(true);
    // Only the enabled flag is taken from the saved standard folders. A host folder with no saved
    // entry stays enabled, and a saved one the host no longer reports is dropped.
    for (QVPluginSearchPath& entry : mSearchPaths) {
        unsigned int saved = 0;
        if (savedDefaults.FindByPath(entry.path, &saved))
            entry.isEnabled = savedDefaults[saved].isEnabled;
    }

    mSearchPaths.Append(userPaths);
    // This is where the exists flags are refreshed from the disk; GetSearchPathsToScann relies on
    // the stored answers.
    mSearchPaths.CheckForExistenceOfDirs();
}

void QVPluginMgr::GetSearchPathsFromPrefs(QVPluginSearchPathArray* paths) const
{
    if (paths == nullptr)
        return;
    LowLoadSearchPaths();
    if (mInitialized)
        *paths = mSearchPaths;
    else
        paths->Clear();
}

void QVPluginMgr::SetSearchPathsToPrefs(QVPluginSearchPathArray const& paths)
{
    if (!mInitialized)
        return;
    // Marked as loaded so that a later LowLoadSearchPaths doesn't replace this list with one
    // rebuilt from the preferences.
    mSearchPathsLoaded = true;
    mSearchPaths = paths;
    AKFilePathArray savedPaths;
    QVPluginSearchFlagArray savedFlags;
    savedPaths.Reserve(paths.Count());
    savedFlags.Reserve(paths.Count());
    for (QVPluginSearchPath const& entry : mSearchPaths) {
        savedPaths.Push(entry.path);
        savedFlags.Push((entry.isDefault ? kQVPluginSearchFlagDefault : 0u) |
                        (entry.isEnabled ? kQVPluginSearchFlagEnabled : 0u));
    }
    QVAudioServices::Get().SetPluginSearchPrefs(savedPaths, savedFlags);
}

void QVPluginMgr::GetSearchPathsToScann(AKFilePathArray* paths, AKFilePathArray const& standardPaths) const
{
    if (paths == nullptr)
        return;
    paths->Clear();
    if (!mInitialized)
        return;
    LowLoadSearchPaths();
    for (AKFilePath const& path : standardPaths) {
        unsigned int index = 0;
        // A standard folder is left out only when the list holds it as disabled; one the list
        // doesn't know is still scanned. The index is read only after a successful find.
        if (mSearchPaths.FindByPath(path, &index) && !mSearchPaths[index].isEnabled)
            continue;
        paths->Push(path);
    }
    for (QVPluginSearchPath const& entry : mSearchPaths) {
        // The exists flag counts for user folders only, since the standard ones were handled above
        // without looking at it.
        if (!entry.isDefault && entry.isEnabled && entry.exists)
            paths->Push(entry.path);
    }
}

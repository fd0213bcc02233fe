// QVStandardFolders: the table of standard folders, its resolution and its
// look-ups.

#include "engine/environment/QVStandardFolders.h"

#include "foundation/files/AKFileUtils.h"
#include "foundation/files/AKSettingsSaves.h"
#include "engine/environment/QVLibBasicOptions.h"
#include "engine/environment/internal/QVStandardFoldersTable.h"

namespace QVStandardFoldersTable {

// Resolves the numbered folders into one process-wide table and answers look-ups from it. Starting
// the engine collects the system bases, derives the application root and the user folder from
// them, and builds most other entries below those two. The settings entry is also handed to
// AKSettingsSaves, so the code that changes it here passes the new folder on. Look-ups return
// references into the table, except that folder 3 is redirected by two flags shared with the
// repository code.
ATArray<AKFilePath>& Paths()
{
    // The array is allocated once and never deleted, so code that runs during static destruction
    // at exit can still look up folders.
    static ATArray<AKFilePath>* const sPaths = new ATArray<AKFilePath>();
    return *sPaths;
}

AKFilePath const& EmptyPath()
{
    static AKFilePath const* const sEmpty = new AKFilePath();
    return *sEmpty;
}

// The first flag lets look-ups give out the stored folder 3; the second records that such a
// look-up took place, after which InitRepository refuses a new choice.
std::atomic<bool> sRepositoryOk{false};
std::atomic<bool> sRepositoryUsed{false};

}  // namespace QVStandardFoldersTable

using QVStandardFoldersTable::EmptyPath;
using QVStandardFoldersTable::Paths;

namespace {

char const kUserFolderName[] = "Orvel-Player";

// The folder below a base, empty when the base is.
AKFilePath SubFolderPath(AKFilePath const& base, char const* name)
{
    AKFilePath path = base;
    if (!path.IsEmpty())
        path.AppendComponent(name);
    return path;
}

AKFilePath SubFolderPath(AKFilePath const& base, char const* name, char const* subName)
{
    return SubFolderPath(SubFolderPath(base, name), subName);
}

AKFilePath InDirectoryForm(AKFilePath path)
{
    // An empty path means there is no such folder, so it must stay empty and not be turned into a
    // directory path.
    if (!path.IsEmpty())
        path.ForceDirectorySyntax();
    return path;
}

// The parent of a folder; the root stays the root.
AKFilePath ParentFolderPath(AKFilePath const& folder)
{
    AKFilePath path = folder;
    // An empty last component is taken as the sign of the root, where there is nothing left to
    // remove. For an application folder "/opt/Player/Bin/" the parent is "/opt/Player/".
    if (!path.IsEmpty() && !path.LastComponent().IsEmpty())
        path.RemoveLastComponent();
    return path;
}

AKFilePath UserFolderOfStandardName(char const* name)
{
    return InDirectoryForm(AKFileUtils::GetStandardUserFolderPath(AKString(name)));
}

}  // namespace

QVStandardFolderBases QVStandardFolders::GetSystemBases()
{
    QVStandardFolderBases bases;
    bases.applicationDir = AKFileUtils::GetApplicationDirPath(&bases.bundled);
    bases.temporaryDir = AKFileUtils::GetSystemTemporaryDirPath();
    return bases;
}

int QVStandardFolders::InitStandardPaths()
{
    // With the option off the table still gets its full count, so indexing stays valid and
    // SetStandardPath can fill single entries later, but each look-up gives an empty path.
    if (!gQVLib.standardFolders) {
        ATArray<AKFilePath>& paths = Paths();
        paths.Clear();
        paths.SetCount(kQVStandardFolderCount);
        AKSettingsSaves::sShared.SetFolder(AKFilePath());
        return 0;
    }
    return InitStandardPathsFrom(GetSystemBases());
}

int QVStandardFolders::InitStandardPathsFrom(QVStandardFolderBases const& bases)
{
    ATArray<AKFilePath>& paths = Paths();
    // Clearing before resizing drops the old entries, including a repository chosen earlier, which
    // is not assigned again below.
    paths.Clear();
    paths.SetCount(kQVStandardFolderCount);

    AKFilePath const application = InDirectoryForm(bases.applicationDir);
    AKFilePath const root = ParentFolderPath(application);
    // An unbundled program keeps its user folders beside its own, so folders 7 and 14 are then the
    // same "Plugins" folder below the root.
    AKFilePath user = root;
    if (bases.bundled) {
        user = UserFolderOfStandardName("ApplicationSupport");
        // If the system gives no application-support folder, user stays empty and SubFolderPath
        // keeps each folder built on it empty too, so no relative path such as "Settings" arises.
        if (!user.IsEmpty())
            user.AppendComponent(kUserFolderName);
    }

    paths[kQVStandardFolderApplication] = application;
    paths[kQVStandardFolderTemporary] = InDirectoryForm(bases.temporaryDir);
    // Folder 3 stays empty until a repository is chosen.
    paths[kQVStandardFolderApplicationRoot] = root;
    paths[kQVStandardFolderResources] = SubFolderPath(root, "Resources");
    paths[kQVStandardFolderLanguages] = SubFolderPath(root, "Resources", "Languages");
    paths[kQVStandardFolderApplicationPlugins] = SubFolderPath(root, "Plugins");
    paths[kQVStandardFolderShaders] = SubFolderPath(root, "Shaders");
    paths[kQVStandardFolderTools] = SubFolderPath(root, "Tools");
    paths[kQVStandardFolderApplicationDocuments] = SubFolderPath(root, "Documents");
    paths[kQVStandardFolderUser] = user;
    paths[kQVStandardFolderSettings] = SubFolderPath(user, "Settings");
    paths[kQVStandardFolderLibraries] = SubFolderPath(user, "Libraries");
    paths[kQVStandardFolderUserPlugins] = SubFolderPath(user, "Plugins");
    // A bundled program offers the scripts of its menu from their own folder.
    paths[kQVStandardFolderScripts] = SubFolderPath(user, bases.bundled ? "ScriptsInMenu" : "Scripts");
    paths[kQVStandardFolderTemplates] = SubFolderPath(user, "Templates");
    paths[kQVStandardFolderDocumentation] = SubFolderPath(user, "Documentation");
    paths[kQVStandardFolderHome] = UserFolderOfStandardName("User");
    paths[kQVStandardFolderDesktop] = UserFolderOfStandardName("Desktop");
    paths[kQVStandardFolderUserDocuments] = UserFolderOfStandardName("Documents");
    paths[kQVStandardFolderPictures] = UserFolderOfStandardName("Pictures");
    paths[kQVStandardFolderMovies] = UserFolderOfStandardName("Movies");
    paths[kQVStandardFolderMusic] = UserFolderOfStandardName("Music");
    // Failed saves of the files of this folder are told to the person.
    AKSettingsSaves::sShared.SetFolder(paths[kQVStandardFolderSettings]);
    return 0;
}

void QVStandardFolders::TerminateStandardPaths()
{
    Paths().Clear();
    AKSettingsSaves::sShared.SetFolder(AKFilePath());
}

AKFilePath const& QVStandardFolders::GetStandardPath(unsigned int folder)
{
    ATArray<AKFilePath> const& paths = Paths();
    // Without a table the count is 0, so folder 3 also leaves here and the repository choice stays
    // open.
    if (folder >= paths.Count())
        return EmptyPath();
    if (folder != kQVStandardFolderRepository)
        return paths[folder];
    // Set before the choice between the two folders, because a caller given the temporary folder
    // may already have put files there; a later switch would separate it from them.
    QVStandardFoldersTable::sRepositoryUsed = true;
    // Both tests are needed: OpenRepository sets the flag while folder 3 is still empty, and the
    // empty entry must then lead to the temporary folder.
    if (QVStandardFoldersTable::sRepositoryOk && !paths[kQVStandardFolderRepository].IsEmpty())
        return paths[kQVStandardFolderRepository];
    return paths[kQVStandardFolderTemporary];
}

AKFilePath QVStandardFolders::GetStandardFilePath(unsigned int folder, AKString const& name)
{
    AKFilePath const& dir = GetStandardPath(folder);
    if (dir.IsEmpty())
        return AKFilePath();
    AKFilePath path = dir;
    path.SetFileName(name);
    return path;
}

void QVStandardFolders::SetStandardPath(unsigned int folder, AKFilePath const& path)
{
    if (folder >= kQVStandardFolderCount)
        return;
    ATArray<AKFilePath>& paths = Paths();
    // Growing the table here lets one entry be set without InitStandardPaths; the other entries
    // stay empty.
    if (paths.Count() < kQVStandardFolderCount)
        paths.SetCount(kQVStandardFolderCount);
    paths[folder] = InDirectoryForm(path);
    // The settings saver holds its own folder setting, so it has to be told whenever this entry
    // changes.
    if (folder == kQVStandardFolderSettings)
        AKSettingsSaves::sShared.SetFolder(paths[folder]);
}

AKFilePath const& QVGetStandardPath(unsigned int folder) { return QVStandardFolders::GetStandardPath(folder); }

AKFilePath QVGetStandardFilePath(unsigned int folder, AKString const& name)
{
    return QVStandardFolders::GetStandardFilePath(folder, name);
}

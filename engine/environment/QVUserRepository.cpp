// QVStandardFolders: the user repository, folder 3.

#include "foundation/files/AKFile.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "engine/environment/QVStandardFolders.h"
#include "engine/environment/internal/QVStandardFoldersTable.h"

#include <cstring>

using QVStandardFoldersTable::Paths;
using QVStandardFoldersTable::sRepositoryOk;
using QVStandardFoldersTable::sRepositoryUsed;

namespace {

// Lets the host choose folder 3 and accepts the choice only after a real file has been created,
// written and removed there. InitRepository stores the candidate, opens the look-up to it, runs
// the probe through that ordinary look-up and then sets both flags from the outcome.
// OpenRepository and CloseRepository reset the same flags when the engine starts and stops.
constexpr unsigned int kProbeSize = 512;

// Writes and removes a file of zeros in folder 3 as it is now looked up; the
// first failure, or -1 when every free name is taken.
int ProbeRepository()
{
    AKFilePath path = QVStandardFolders::GetStandardFilePath(kQVStandardFolderRepository, AKString("TEST"));
    if (path.IsEmpty() || !AKFileUtils::SearchUnusedFileNameInDir(&path, nullptr, nullptr))
        return -1;
    unsigned char zeros[kProbeSize];
    std::memset(zeros, 0, sizeof zeros);
    // The early return above comes before the muting, so each mute is matched by the unmute at the
    // end.
    AKLogErrorMute();
    AKFile file(path);
    int status = file.CreateForReadWrite();
    if (status == 0)
        status = file.Write(zeros, sizeof zeros);
    // The file is removed even when the write failed, and the removal's status counts only if
    // nothing failed earlier.
    if (file.IsOpened()) {
        int const removed = file.Remove();
        if (status == 0)
            status = removed;
    }
    AKLogErrorUnmute();
    return status;
}

}  // namespace

void QVStandardFolders::OpenRepository()
{
    sRepositoryOk = true;
    sRepositoryUsed = false;
}

void QVStandardFolders::CloseRepository()
{
    sRepositoryOk = false;
    sRepositoryUsed = false;
}

int QVStandardFolders::InitRepository(AKFilePath const& path)
{
    ATArray<AKFilePath>& paths = Paths();
    if (paths.Count() < kQVStandardFolderCount || sRepositoryUsed)
        return -1;
    AKFilePath chosen = path;
    if (!chosen.IsEmpty())
        chosen.ForceDirectorySyntax();
    // Compared after the directory form is applied, so that both sides are written alike. An empty
    // choice then makes the probe test the temporary folder.
    if (chosen == paths[kQVStandardFolderTemporary])
        chosen.Clear();
    paths[kQVStandardFolderRepository] = chosen;
    // Must be set before the probe; otherwise the look-up of folder 3 would give the temporary
    // folder and the wrong place would be tested.
    sRepositoryOk = true;

    int const status = ProbeRepository();
    // The probe's own look-up does not close the choice.
    sRepositoryOk = false;
    // Cleared on failure too, so the host may try another folder. The refused path stays stored
    // and GetUserRepository still returns it, while look-ups of folder 3 give the temporary
    // folder.
    sRepositoryUsed = false;
    if (status != 0)
        return AKLogError(kQVErrorCantFindRepository, "Can't find the repository \"%s\"", chosen.c_str());
    sRepositoryOk = true;
    return 0;
}

AKFilePath const& QVStandardFolders::GetUserRepository()
{
    ATArray<AKFilePath> const& paths = Paths();
    return paths.Count() > kQVStandardFolderRepository ? paths[kQVStandardFolderRepository]
                                                       : QVStandardFoldersTable::EmptyPath();
}

bool QVStandardFolders::IsUserRepositoryOk() { return sRepositoryOk; }

bool QVStandardFolders::IsUserRepositoryUsed() { return sRepositoryUsed; }

// What the program's own browser takes: the rows chosen, or what the name
// field names (JCTypedMeaning.h), and where a save browser writes.

#include "app/dialogs/JCRawBrowserNames.h"
#include "app/dialogs/JCRawFileBrowser.h"
#include "foundation/files/AKFileUtils.h"

JCTypedMeaning JCRawFileBrowser::MeaningOfField() const
{
    return JCTypedMeaning::OfText(mMode, mName.getText(), mRoot, JCRawHomeFolder(), &JCTypedMeaning::KindOnDisk);
}

int JCRawFileBrowser::RowShownInField() const
{
    std::vector<int> const rows = SelectedRows();
    if (rows.size() != 1 || GetRow(rows[0]).isFolder != ListsFolders())
        return -1;
    juce::String const typed = mName.getText().trim();
    return typed == JCRawShownName(GetRow(rows[0])) ? rows[0] : -1;
}

std::vector<int> JCRawFileBrowser::RowsOfTheKindListed() const
{
    std::vector<int> rows;
    for (int row : SelectedRows()) {
        if (GetRow(row).isFolder == ListsFolders())
            rows.push_back(row);
    }
    return rows;
}

AKFilePathArray JCRawFileBrowser::GetChosen() const
{
    bool const folders = ListsFolders();
    AKFilePathArray chosen;
    std::vector<int> const rows = RowsOfTheKindListed();
    if (rows.size() > 1) {
        for (int row : rows)
            chosen.Push(GetRow(row).path);
        return chosen;
    }
    // The field shows the chosen row's name (an open browser's file may be
    // chosen with the field empty): it is taken by its path, as the shown
    // name may have lost bytes.
    juce::String const typed = mName.getText().trim();
    if (rows.size() == 1 && (typed == JCRawShownName(GetRow(rows[0])) || (!folders && typed.isEmpty()))) {
        chosen.Push(GetRow(rows[0]).path);
        return chosen;
    }
    // The file the field names; a folder browser's folder named (or the
    // one shown), shown first or not.
    JCTypedMeaning const meaning = MeaningOfField();
    if (meaning.action == JCTypedMeaning::Action::kOpen ||
        (folders && meaning.action == JCTypedMeaning::Action::kGoInto))
        chosen.Push(meaning.path);
    return chosen;
}

bool JCRawFileBrowser::GetSaveTarget(AKFilePath* path) const
{
    bool const folder = mMode == JCRawBrowseMode::kSaveFolder;
    AKFilePath target;
    AKFilePath startFolder(mStart);
    startFolder.RemoveFileName();
    juce::String const typed = mName.getText().trim();
    if (int const row = RowShownInField(); row >= 0) {
        target = GetRow(row).path;
    } else if (!mStart.IsEmpty() && startFolder == mRoot && typed == AK2JCString(mStart.FileName())) {
        target = mStart;
    } else if (!folder && !mStart.IsEmpty() && typed == mProposed) {
        // The proposed name in another folder keeps its own bytes.
        target = mRoot;
        target.SetFileName(mStart.FileName());
    } else if (JCTypedMeaning const meaning = MeaningOfField(); meaning.action == JCTypedMeaning::Action::kSaveAs) {
        target = meaning.path;
    } else if (folder && meaning.action == JCTypedMeaning::Action::kGoInto) {
        // A folder elsewhere, which Return shows first.
        target = meaning.path;
    } else {
        return false;
    }
    if (folder) {
        // A folder there, or a new one in a folder that is there.
        target.ForceDirectorySyntax();
        AKFilePath parent(target);
        parent.RemoveLastComponent();
        AKFilePath asFile(target);
        asFile.ForceFileSyntax();
        if (!AKFileUtils::DirExists(target) && (AKFileUtils::FileExists(asFile) || !AKFileUtils::DirExists(parent)))
            return false;
    } else {
        // A file goes into a folder that is there, under a name that is not
        // a folder's.
        target.ForceFileSyntax();
        AKFilePath parent(target);
        parent.RemoveFileName();
        if (target.FileName().IsEmpty() || AKFileUtils::DirExists(target) || !AKFileUtils::DirExists(parent))
            return false;
        // The name saved is the name asked about: with its extension.
        if (!JCRawIsOfTheTypes(target, mTypes)) {
            target.AddExtension(JC2AKPathText(mTypes[0]));
            if (AKFileUtils::DirExists(target))
                return false;
        }
    }
    *path = target;
    return true;
}

#include "app/glview/JCNativeViewDrag.h"

#include "app/glview/JCNativeComponent.h"
#include "foundation/system/AKLog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdlib.h>

#include <string>

namespace {

// The drag folders of this run.
juce::Array<juce::File>& DragFolders()
{
    static juce::Array<juce::File> folders;
    return folders;
}

// A folder of its own under the temporary folder, made exclusively.
juce::File MakeFreshTemporaryFolder()
{
    juce::File const temporary = juce::File::getSpecialLocation(juce::File::tempDirectory);
    std::string pattern = (temporary.getFullPathName() + "/Orvel-Player-Drag-XXXXXX").toStdString();
    if (mkdtemp(pattern.data()) == nullptr) {
        AKLogErrorWithErrno(-1, "Can't make a temporary folder for a drag under \"%s\"",
                            temporary.getFullPathName().toRawUTF8());
        return {};
    }
    DragFolders().add(juce::File(pattern));
    return juce::File(pattern);
}

}  // namespace

bool JCDragFileToSystem(JCNativeComponent& owner, char const* fileType)
{
    if (juce::Desktop::getInstance().getDraggingMouseSource(0) == nullptr)
        return false;
    juce::File const folder = MakeFreshTemporaryFolder();
    if (folder == juce::File()) {
        // The owner is asked all the same, for no folder: it knows what was
        // dragged and tells the user why nothing can be.
        owner.completeDragFileToSystem(juce::File());
        return false;
    }
    owner.completeDragFileToSystem(folder);

    juce::StringArray paths;
    for (juce::File const& file : folder.findChildFiles(juce::File::findFilesAndDirectories, false))
        paths.add(file.getFullPathName());
    if (paths.isEmpty()) {
        folder.deleteRecursively();
        AKLogWarning(-1, "Nothing was written to drag as \"%s\"", fileType != nullptr ? fileType : "");
        return false;
    }
    return juce::DragAndDropContainer::performExternalDragDropOfFiles(paths, false, &owner);
}

void JCDeleteDragFolders()
{
    for (juce::File const& folder : DragFolders())
        if (folder.isDirectory() && !folder.deleteRecursively())
            AKLogWarning(-1, "Can't delete the drag folder \"%s\"", folder.getFullPathName().toRawUTF8());
    DragFolders().clear();
}

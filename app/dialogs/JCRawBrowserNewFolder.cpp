// The program's own browser's "New Folder": made in the folder shown and
// gone into, or why it cannot be, asked again with the name typed.

#include <cerrno>
#include <cstring>

#include "app/dialogs/JCAlertWindow.h"
#include "app/dialogs/JCModalReturn.h"
#include "app/dialogs/JCRawBrowserNames.h"
#include "app/dialogs/JCRawFileBrowser.h"
#include "app/toolkit/JCSystem.h"
#include "foundation/files/AKFileUtils.h"

bool JCRawFileBrowser::MakeFolder(juce::String const& name, juce::String* why)
{
    juce::String const given = name.trim();
    juce::String reason;
    AKFilePath folder(mRoot);
    if (given.isEmpty() || given.containsChar('/') || given == "." || given == "..") {
        reason = JCLocalised("A folder's name cannot be empty, hold \"/\" or be \".\" or \"..\".");
    } else {
        folder.SetFileName(JC2AKPathText(given));
        AKFilePath asFile(folder);
        folder.ForceDirectorySyntax();
        if (AKFileUtils::DirExists(folder)) {
            reason = JCLocalised("There's already a folder called") + " \"" + given + "\" " + JCLocalised("here.");
        } else if (AKFileUtils::FileExists(asFile)) {
            reason = JCLocalised("There's already a file called") + " \"" + given + "\" " + JCLocalised("here.");
        } else if (!AKFileUtils::CreateDir(folder)) {
            int const error = errno;
            reason = JCLocalised("The folder") + " \"" + given + "\" " + JCLocalised("cannot be made in") + " " +
                     JCRawShownFolder(mRoot) + ": " + juce::String(std::strerror(error)) + ".";
        } else if (!SetRoot(folder)) {
            reason = JCLocalised("The folder") + " \"" + given + "\" " + JCLocalised("was made but cannot be listed.");
        }
    }
    if (reason.isNotEmpty()) {
        JCBeep();
        if (why != nullptr)
            *why = reason;
        return false;
    }
    // A save browser keeps the name typed, to save it in the new folder.
    if (mMode != JCRawBrowseMode::kSaveFile)
        ClearName();
    UpdateButtons();
    return true;
}

void JCRawFileBrowser::AskForNewFolder()
{
    // Asked again with the name typed, after saying why it could not be
    // made.
    juce::String name = JCLocalised("untitled folder");
    for (;;) {
        bool accepted = false;
        {
            JCModalReturn const back;
            JCAlertWindow dialog(JCLocalised("New Folder"), JCLocalised("Name of the new folder:"),
                                 juce::MessageBoxIconType::QuestionIcon, this);
            dialog.addTextEditor("name", name);
            dialog.addButton(JCLocalised("Cancel"), 0, juce::KeyPress(juce::KeyPress::escapeKey));
            dialog.addButton(JCLocalised("Create"), 1, juce::KeyPress(juce::KeyPress::returnKey));
            // The keys go to the name, chosen whole, so that typing replaces it.
            if (juce::TextEditor* const field = dialog.getTextEditor("name")) {
                field->setExplicitFocusOrder(1);
                field->selectAll();
            }
            accepted = dialog.runModalLoop() == 1;
            name = dialog.getTextEditorContents("name");
        }
        juce::String why;
        if (!accepted || MakeFolder(name, &why))
            break;
        JCAlertCustom(why, JCLocalised("Ok"), {}, {}, JCLocalised("New Folder"), true, this);
    }
    mName.grabKeyboardFocus();
}

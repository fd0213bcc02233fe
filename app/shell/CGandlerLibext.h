#pragma once

// CGandlerLibext: what the engine's command handler asks of the application:
// the document object, quitting, alerts and questions titled with the
// application's name, the save, sound-file and folder choosers, the
// application's standard windows and the progress window of long work.
// Installed once at start-up; the handler owns it. Main thread only: every
// question waits for the user's answer.
//
// A document's host window (QVDocument::GetUIFrameworkWindowPtr) is its
// window's juce::Component; dialogs given one are centred on it.

#include "control/handler/QVGandlerLibext.h"

class CGandlerLibext : public QVGandlerLibext
{
public:
    // The document object of the program's documents.
    QVDocument* DoDocumentNew(unsigned int documentType, unsigned int flags) override;
    // CApplication::AttemptQuit; 0. Without the application nothing quits.
    int DoApplicationQuit(unsigned int flags, bool* cancelled) override;
    // An alert with "Ok".
    void DoAlertMessage(AKString const& text) override;
    // "Ok" (default) and "Cancel": true for "Ok".
    bool DoAlertOkCancel(AKString const& text) override;
    bool DoDialogSaveFile(AKFilePath* path, AKString const& title, AKString const& extension, void* window) override;
    bool DoDialogOpenSoundFiles(AKFilePathArray* paths, AKString const& title, bool multiple) override;
    // A cancelled chooser leaves the empty path.
    bool DoDialogChooseDirectory(AKFilePath* path, AKString const& title) override;
    // Windows 1 to 8 through the application's commands: 0; any other
    // number: kQVGandlerDialogUnknown.
    int DoDialogStandard(int dialogID) override;
    // A JCWorkProgressWindow.
    std::unique_ptr<AKWorkProgressListener> DoWorkProgressNew(AKString const& message) override;
};

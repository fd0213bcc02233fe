// CApplication: polite requests to end the program (SIGINT, SIGTERM;
// foundation/system/AKEndRequests.h). The main-loop timer answers one the way
// a person's quit is answered, with its questions. Before asking, every
// modified document is kept as a copy in the user folder's "Unsaved
// Documents": the questions may never be answered (a second signal, a session
// that ends, a display that goes away), and the person then finds the copies
// there, and is told of them at the next start. Once the quit is answered
// (saved, not saved, or cancelled) the copies are removed.

#include "app/shell/CApplication.h"

#include "app/toolkit/JCStrings.h"
#include "app/toolkit/JCXDisplayLoss.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/documents/QVDocumentTypeInfo.h"
#include "engine/documents/QVDocumentTypeMgr.h"
#include "engine/environment/QVStandardFolders.h"
#include "foundation/system/AKEndRequests.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKUserNotices.h"

namespace {

char const kUnsavedFolderName[] = "Unsaved Documents";

juce::File UnsavedFolder()
{
    AKFilePath const user = QVGetStandardPath(kQVStandardFolderUser);
    if (user.IsEmpty())
        return {};
    return AK2JCFilePath(user).getChildFile(kUnsavedFolderName);
}

// Writes a copy of the document in its own form; the document keeps its file
// and its modified state.
bool KeepCopy(QVDocument* document, juce::File const& folder, juce::Array<juce::File>* kept)
{
    QVDocumentTypeInfo const& type = QVDocumentTypeMgr::sShared.GetDocumentTypeInfo(document->GetDocumentType());
    juce::String const stamp = juce::Time::getCurrentTime().formatted("%Y-%m-%d %H-%M-%S");
    juce::String name = AK2JCString(document->GetDocumentName());
    juce::String const extension = AK2JCString(type.GetFileExtension());
    if (extension.isNotEmpty() && name.endsWithIgnoreCase("." + extension))
        name = name.dropLastCharacters(extension.length() + 1);
    juce::File const copy =
        folder.getNonexistentChildFile(name + " (unsaved " + stamp + ")", extension.isEmpty() ? "" : "." + extension);
    AKFilePath const path = JC2AKFilePath(copy, false);
    int const status = type.IsBinary() ? document->SaveToBinFile(path) : document->SaveToXmlFile(path, false);
    if (status != 0)
        return false;
    kept->add(copy);
    return true;
}

}  // namespace

void CApplication::AnswerEndRequest()
{
    if (mAnsweringEndRequest || !AKIsEndRequested())
        return;
    // A dialog or another quit holds the screen: answered once it is gone.
    if (juce::Component::getNumCurrentlyModalComponents() > 0)
        return;
    mAnsweringEndRequest = true;
    AKLog("# Application Quit: the system asked the program to end.\n");
    juce::Array<juce::File> kept;
    juce::File const folder = UnsavedFolder();
    for (QVDocumentID const id : QVDocumentMgr::sShared.GetDocumentIDs()) {
        QVDocument* const document = QVDocumentMgr::sShared.GetDocumentByID(id);
        if (document == nullptr || !document->IsModified())
            continue;
        if (folder == juce::File() || !folder.createDirectory() || !KeepCopy(document, folder, &kept))
            AKLog("# Application Quit: the unsaved document \"%s\" could not be kept before asking.\n",
                  document->GetDocumentName().c_str());
    }
    bool cancelled = false;
    AttemptQuit(kCAppFlagInteractive, &cancelled);
    // A display gone while asking ends the questions unanswered: the copies
    // stay for the next start.
    if (JCXIsDisplayLost())
        kept.clear();
    for (juce::File const& copy : kept)
        copy.deleteFile();
    if (folder != juce::File() && folder.isDirectory() && folder.getNumberOfChildFiles(juce::File::findFiles) == 0)
        folder.deleteFile();
    // Cancelled: the program goes on, and the next request is a new one.
    // Otherwise the main loop is ending: the request is answered for good.
    if (cancelled)
        AKForgetEndRequest();
    mAnsweringEndRequest = !cancelled;
}

void CApplication::TellOfKeptDocuments()
{
    juce::File const folder = UnsavedFolder();
    if (folder == juce::File() || !folder.isDirectory())
        return;
    juce::Array<juce::File> const copies = folder.findChildFiles(juce::File::findFiles, false);
    if (copies.isEmpty())
        return;
    // Engine text, the paths' characters as its path escapes: the notice
    // shows each name as the file's own.
    std::string text = "The program was ended before it could ask about documents with unsaved changes. They are "
                       "kept in \"" +
                       JC2AKPathText(folder.getFullPathName()).StdString() + "\":";
    for (juce::File const& copy : copies)
        text += "\n" + JC2AKPathText(copy.getFileName()).StdString();
    AKUserNotices::sShared.Add(AKString(text));
}

#include "app/glview/JCNativeViewDrag.h"

#include "app/glview/JCNativeComponent.h"
#include "app/toolkit/JCStrings.h"
#include "app/toolkit/JCXDisplayLoss.h"
#include "foundation/files/AKFileSystemText.h"
#include "foundation/files/AKFolderListing.h"
#include "foundation/system/AKLog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdlib.h>

#include <string>
#include <vector>

// The X headers come after the toolkit's: their macros (None, Bool, Status)
// would break the toolkit's declarations.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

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

// The drag this program has under way in the toolkit: the toolkit window it
// was started from, until the toolkit says it ended. A drag the program
// ended by its word to the toolkit (see SendDragFinished) is still held by
// the toolkit until that word, a message on its way, is read: meanwhile the
// toolkit refuses to start another.
struct DragUnderWay {
    juce::Component::SafePointer<juce::Component> owner;
    void* window = nullptr;
    bool active = false;
    bool endSent = false;
};

DragUnderWay& CurrentDrag()
{
    static DragUnderWay drag;
    return drag;
}

int sDragErrors = 0;

int CountDragError(::Display*, XErrorEvent*)
{
    ++sDragErrors;
    return 0;
}

// Runs the requests of say on a connection of its own, opened for them,
// and waits until the server has carried them out, so that the toolkit's
// next requests find them done. A window gone meanwhile is no error of the
// program's: false when any request failed, or the display was out of
// reach.
template <typename Requests>
bool WithOwnConnection(char const* purpose, Requests const& say)
{
    ::Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        AKLogError(-1, "Can't reach the X display to %s", purpose);
        return false;
    }
    JCXSurviveDisplayLoss(display);
    int (*const previous)(::Display*, XErrorEvent*) = XSetErrorHandler(CountDragError);
    sDragErrors = 0;
    say(display);
    XSync(display, False);
    XSetErrorHandler(previous);
    bool const done = sDragErrors == 0;
    XCloseDisplay(display);
    return done;
}

// Tells the toolkit window that the drag is over, as a drop target does
// when it is done with a drop (XdndFinished): the toolkit then lets the
// pointer go and ends its drag. False when the word could not be given.
bool SendDragFinished(void* window)
{
    bool const given = WithOwnConnection("end a drag", [window](::Display* display) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = reinterpret_cast<::Window>(window);
        event.xclient.message_type = XInternAtom(display, "XdndFinished", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(reinterpret_cast<::Window>(window));
        XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    });
    if (!given)
        AKLogWarning(-1, "The window of a drag was gone at its end");
    return given;
}

// The word (XdndAware, with the protocol's version) by which the program's
// windows say they take drops, taken back while a drag of the program's own
// is under way. The toolkit offers a drag to every window that says it, the
// one it starts from first, and answers for the program's windows that they
// take it: that answer, read after the pointer left, had the part dropped on
// the program's window wherever the button was released, and that window's
// word that it was done, read later still, ended the next drag halfway (the
// pointer let go while its button was held, its release never seen). Only
// StartToolkitDrag takes the word back, and only DragLetGo (or a drag that
// did not start) gives it again, on the main thread.
struct DropWord {
    ::Window window;
    long version;
};

std::vector<DropWord>& WithdrawnDropWords()
{
    static std::vector<DropWord> words;
    return words;
}

void WithdrawOwnDropWords()
{
    std::vector<::Window> windows;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (juce::ComponentPeer* const peer = juce::ComponentPeer::getPeer(i))
            windows.push_back(reinterpret_cast<::Window>(peer->getNativeHandle()));
    WithOwnConnection("take a drag", [&windows](::Display* display) {
        ::Atom const aware = XInternAtom(display, "XdndAware", False);
        for (::Window window : windows) {
            ::Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, window, aware, 0, 1, False, AnyPropertyType, &type, &format, &count, &after,
                                   &data) == Success &&
                data != nullptr && format == 32 && count == 1) {
                WithdrawnDropWords().push_back({window, *reinterpret_cast<long*>(data)});
                XDeleteProperty(display, window, aware);
            }
            if (data != nullptr)
                XFree(data);
        }
    });
}

// Gives the words back, from the one at first on: all of them once the
// toolkit let the drag go, or those a drag that did not start took.
void GiveOwnDropWordsBack(std::size_t first = 0)
{
    std::vector<DropWord>& withdrawn = WithdrawnDropWords();
    if (first >= withdrawn.size())
        return;
    std::vector<DropWord> const words(withdrawn.begin() + static_cast<std::ptrdiff_t>(first), withdrawn.end());
    withdrawn.resize(first);
    WithOwnConnection("take drops again", [&words](::Display* display) {
        ::Atom const aware = XInternAtom(display, "XdndAware", False);
        for (DropWord const& word : words)
            XChangeProperty(display, word.window, aware, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char const*>(&word.version), 1);
    });
}

// The toolkit has let the last drag go.
void DragLetGo()
{
    GiveOwnDropWordsBack();
    CurrentDrag().active = false;
    CurrentDrag().endSent = false;
}

// How often, and how long at most, a drag waits for the toolkit to let the
// one before it go: the word is a message already sent, read within a few
// passes of the event loop even on a loaded machine.
constexpr int kStartRetryMilliseconds = 10;
constexpr int kStartRetries = 500;

bool StartToolkitDrag(JCNativeComponent& owner, juce::StringArray const& paths)
{
    juce::ComponentPeer* const peer = owner.getPeer();
    if (peer == nullptr)
        return false;
    std::size_t const withdrawnBefore = WithdrawnDropWords().size();
    WithdrawOwnDropWords();
    bool const started = juce::DragAndDropContainer::performExternalDragDropOfFiles(paths, false, &owner, DragLetGo);
    if (started)
        CurrentDrag() = DragUnderWay{&owner, peer->getNativeHandle(), true, false};
    else
        GiveOwnDropWordsBack(withdrawnBefore);
    return started;
}

// Starts the drag once the toolkit has let the one before it go, as long as
// the button that pressed is still held: a drag started after its release
// would hold the pointer until the next click.
void StartWhenLetGo(juce::Component::SafePointer<JCNativeComponent> owner, juce::StringArray paths, int retries)
{
    juce::Timer::callAfterDelay(kStartRetryMilliseconds, [owner, paths, retries] {
        if (owner == nullptr || !juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
            return;
        if (CurrentDrag().endSent && retries > 0) {
            StartWhenLetGo(owner, paths, retries - 1);
            return;
        }
        if (!StartToolkitDrag(*owner.getComponent(), paths))
            AKLogError(-1, "A drag to the system could not start: the one before it has not ended");
    });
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

    // Listed by the names' own bytes: the owner may have written any name.
    std::vector<AKFolderEntry> entries;
    AKFolderListing::List(JC2AKFilePath(folder, true), entries);
    juce::StringArray paths;
    for (AKFolderEntry const& entry : entries) {
        AKFilePath path(entry.path);
        path.ForceFileSyntax();
        paths.add(JCHandedPathText(AKSystemTextFromEnginePathText(path.String())));
    }
    if (paths.isEmpty()) {
        folder.deleteRecursively();
        AKLogWarning(-1, "Nothing was written to drag as \"%s\"", fileType != nullptr ? fileType : "");
        return false;
    }
    if (owner.getPeer() == nullptr)
        return false;
    // The drag before this one was ended at its release, but the toolkit
    // has not read that yet (on a busy machine a quick next press comes
    // first): this one starts as soon as it has.
    if (CurrentDrag().endSent) {
        StartWhenLetGo(&owner, paths, kStartRetries);
        return true;
    }
    return StartToolkitDrag(owner, paths);
}

void JCEndDragFileToSystem(JCNativeComponent& owner)
{
    DragUnderWay& drag = CurrentDrag();
    if (!drag.active || drag.owner.getComponent() != &owner)
        return;
    drag.active = false;
    // The toolkit has handled the release already (it dropped or left),
    // but waits for the target's word that the drop is done, which may
    // never come, before it lets a drag start again. Files the target
    // asks for later are still given.
    juce::ComponentPeer* const peer = owner.getPeer();
    if (peer != nullptr && peer->getNativeHandle() == drag.window) {
        drag.endSent = SendDragFinished(drag.window);
    }
}

bool JCIsOwnDragToSystemUnderWay() { return CurrentDrag().active || CurrentDrag().endSent; }

void JCDeleteDragFolders()
{
    for (juce::File const& folder : DragFolders())
        if (folder.isDirectory() && !folder.deleteRecursively())
            AKLogWarning(-1, "Can't delete the drag folder \"%s\"", folder.getFullPathName().toRawUTF8());
    DragFolders().clear();
}

#include "app/dialogs/JCFileChoosers.h"

#include "app/dialogs/JCAlertWindow.h"
#include "app/dialogs/JCModalReturn.h"
#include "app/dialogs/JCRawFileBrowser.h"
#include "app/shell/CAppLookAndFeel.h"
#include "app/toolkit/JCStrings.h"
#include "audio/soundfiles/QVSoundFileReader.h"

#include <functional>
#include <optional>

namespace {

using Flags = juce::FileBrowserComponent::FileChooserFlags;

bool sUseSystemChoosers = true;

// A chooser as the application makes them: file packages are not folders.
// Without a start it opens in the user's home folder (the toolkit's own
// browser would open in the working folder, wherever the program started).
std::unique_ptr<juce::FileChooser> MakeChooser(juce::String const& title, juce::File const& start,
                                               juce::String const& wildcard)
{
    juce::File const from =
        start != juce::File() ? start : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    return std::make_unique<juce::FileChooser>(title, from, wildcard, kJCAppUseNativeWindows && sUseSystemChoosers,
                                               false);
}

// While it lives (around the modal run of the toolkit's own browser, for a
// file to open or to save): once the browser shows, its name field takes the
// keyboard focus, so the user types a name or a path at once, and the
// browser's window passes the focus it gets on to the field (it would keep
// it, or give it to the folder list). Escape in the field cancels, as the
// Cancel button does (the field would keep the key). The field of a browser
// that opens several files takes typing too (the toolkit makes it read-only
// there): it names the file to open while at most one file is selected in
// the list, and Return on the path of a file opens that file. In a chooser
// of folders, Return chooses the folder shown, or the one the field names
// in it or the list has selected; only a typed path to another folder is
// gone into first (the toolkit would go into every folder and never choose
// one).
class BrowserKeys : private juce::Timer, private juce::FileBrowserListener, private juce::KeyListener
{
public:
    explicit BrowserKeys(bool folders) : mFolders(folders) { startTimer(20); }
    ~BrowserKeys() override
    {
        stopTimer();
        if (mBrowser != nullptr)
            mBrowser->removeListener(this);
        if (mList != nullptr)
            mList->removeKeyListener(this);
    }

    BrowserKeys(BrowserKeys const&) = delete;
    BrowserKeys& operator=(BrowserKeys const&) = delete;

private:
    void timerCallback() override
    {
        if (FindNameField() || ++mTicks > 50)
            stopTimer();
    }

    bool FindNameField()
    {
        juce::Component* const modal = juce::Component::getCurrentlyModalComponent();
        if (modal == nullptr || !modal->isShowing())
            return false;
        auto* const browser = FindChild<juce::FileBrowserComponent>(*modal);
        auto* const name = browser != nullptr ? FindChild<juce::TextEditor>(*browser) : nullptr;
        if (name == nullptr)
            return true;
        mBrowser = browser;
        mName = name;
        juce::Component::SafePointer<juce::Component> const window(modal);
        name->onEscapeKey = [window] {
            if (window != nullptr)
                window->exitModalState(0);
        };
        if (!browser->isSaveMode()) {
            TakeTypedNames(*browser, *name);
            browser->addListener(this);
        }
        if (mFolders) {
            ChooseFoldersOnReturn(*browser, *name);
            mList = dynamic_cast<juce::Component*>(browser->getDisplayComponent());
            if (mList != nullptr)
                mList->addKeyListener(this);
        }
        name->setExplicitFocusOrder(1);
        name->getTopLevelComponent()->setWantsKeyboardFocus(false);
        name->grabKeyboardFocus();
        name->selectAll();
        return true;
    }

    static void TakeTypedNames(juce::FileBrowserComponent& browser, juce::TextEditor& name)
    {
        name.setReadOnly(false);
        juce::Component::SafePointer<juce::FileBrowserComponent> const safeBrowser(&browser);
        juce::Component::SafePointer<juce::TextEditor> const safeName(&name);
        std::function<void()> const toolkitReturn = name.onReturnKey;
        name.onReturnKey = [safeBrowser, safeName, toolkitReturn] {
            if (safeBrowser == nullptr || safeName == nullptr || !toolkitReturn)
                return;
            juce::String const typed = safeName->getText().trim();
            // The toolkit goes to the folder of a typed path and shows the
            // file's name there; the name then opens the file.
            bool const path = typed.containsChar(juce::File::getSeparatorChar());
            bool const file = safeBrowser->getRoot().getChildFile(typed).existsAsFile();
            toolkitReturn();
            if (path && file && safeName != nullptr)
                toolkitReturn();
        };
    }

    static void ChooseFoldersOnReturn(juce::FileBrowserComponent& browser, juce::TextEditor& name)
    {
        juce::Component::SafePointer<juce::FileBrowserComponent> const safeBrowser(&browser);
        juce::Component::SafePointer<juce::TextEditor> const safeName(&name);
        std::function<void()> const goInto = name.onReturnKey;
        name.onReturnKey = [safeBrowser, safeName, goInto] {
            if (safeBrowser == nullptr || safeName == nullptr)
                return;
            juce::String const typed = safeName->getText().trim();
            juce::File const root = safeBrowser->getRoot();
            juce::File const named = typed.isEmpty() ? root : root.getChildFile(typed);
            bool const elsewhere = typed.containsChar(juce::File::getSeparatorChar()) && named != root;
            if (named.isDirectory() && !elsewhere && PressChoose(*safeBrowser))
                return;
            if (goInto)
                goInto();
        };
    }

    // Return on folders selected in the list chooses them (the list would
    // go into the first one).
    bool keyPressed(juce::KeyPress const& key, juce::Component*) override
    {
        if (!key.isKeyCode(juce::KeyPress::returnKey) || key.getModifiers().isAnyModifierKeyDown() ||
            mBrowser == nullptr)
            return false;
        juce::DirectoryContentsDisplayComponent const* const list = mBrowser->getDisplayComponent();
        int const selected = list != nullptr ? list->getNumSelectedFiles() : 0;
        if (selected == 0)
            return false;
        for (int i = 0; i < selected; ++i)
            if (!list->getSelectedFile(i).isDirectory())
                return false;
        return PressChoose(*mBrowser);
    }

    // Presses the chooser's button that takes Return (Open, Choose), when
    // the choice is one it takes.
    static bool PressChoose(juce::FileBrowserComponent& browser)
    {
        juce::Component* const window = browser.getTopLevelComponent();
        if (window == nullptr || !browser.currentFileIsValid())
            return false;
        juce::KeyPress const returnKey(juce::KeyPress::returnKey);
        juce::Button* const choose = FindChild<juce::Button>(
            *window, [&](juce::Button& b) { return b.isRegisteredForShortcut(returnKey) && b.isEnabled(); });
        if (choose == nullptr)
            return false;
        choose->triggerClick();
        return true;
    }

    // Several files chosen in the list are read from the list, not from the
    // field (which shows their names joined): the field is read-only while
    // they are.
    void selectionChanged() override
    {
        juce::DirectoryContentsDisplayComponent const* const list =
            mBrowser != nullptr ? mBrowser->getDisplayComponent() : nullptr;
        if (list == nullptr || mName == nullptr)
            return;
        bool const several = list->getNumSelectedFiles() > 1;
        if (several == mName->isReadOnly())
            return;
        mName->setReadOnly(several);
        // The browser's window checks the choice again on the field's change.
        juce::String const text = mName->getText();
        mName->setText({}, false);
        mName->setText(text, true);
    }
    void fileClicked(juce::File const&, juce::MouseEvent const&) override {}
    void fileDoubleClicked(juce::File const&) override {}
    void browserRootChanged(juce::File const&) override {}

    template <class T>
    static T* FindChild(juce::Component& root, std::function<bool(T&)> const& test = nullptr)
    {
        for (juce::Component* child : root.getChildren()) {
            if (auto* found = dynamic_cast<T*>(child); found != nullptr && (!test || test(*found)))
                return found;
            if (T* found = FindChild<T>(*child, test))
                return found;
        }
        return nullptr;
    }

    bool const mFolders;
    int mTicks = 0;
    juce::Component::SafePointer<juce::Component> mList;
    juce::Component::SafePointer<juce::FileBrowserComponent> mBrowser;
    juce::Component::SafePointer<juce::TextEditor> mName;
};

// Whether the choosers are the toolkit's own browser, not the system's.
bool UsesOwnBrowser()
{
    return !kJCAppUseNativeWindows || !sUseSystemChoosers || !juce::FileChooser::isPlatformDialogAvailable();
}

bool HasOneOfTheTypes(juce::File const& file, juce::StringArray const& types)
{
    juce::String const extension = file.getFileExtension().fromFirstOccurrenceOf(".", false, false);
    for (juce::String const& type : types) {
        if (extension.equalsIgnoreCase(type))
            return true;
    }
    return false;
}

}  // namespace

void JCDialogSetUseSystemChoosers(bool use) { sUseSystemChoosers = use; }

juce::StringArray JCGetAuthTypesList(juce::String const& authTypes)
{
    juce::StringArray pieces;
    pieces.addTokens(authTypes.trim(), ",;", "");
    juce::StringArray types;
    for (juce::String const& piece : pieces) {
        juce::String const type = piece.trim();
        if (type.isNotEmpty())
            types.add(type);
    }
    return types;
}

juce::String JCGetWildcardFromAuthTypes(juce::String const& authTypes)
{
    juce::StringArray const types = JCGetAuthTypesList(authTypes);
    if (types.isEmpty())
        return "*.*";
    juce::StringArray patterns;
    for (juce::String const& type : types)
        patterns.add("*." + type);
    return patterns.joinIntoString(";");
}

juce::String const& JCGetSoundAuthTypes()
{
    static juce::String sSoundAuthTypes;
    if (sSoundAuthTypes.isEmpty())
        sSoundAuthTypes = AK2JCString(QVSoundFileReader::GetRecognizedFileExtensions().ConcatToString(";"));
    return sSoundAuthTypes;
}

// --- On toolkit types ---

bool JCDialogOpenFile(juce::File* file, juce::String const& title, juce::String const& authTypes,
                      juce::Component const*)
{
    juce::Array<juce::File> files;
    bool const chosen = JCDialogOpenFiles(&files, title, authTypes, false, nullptr) && !files.isEmpty();
    if (file != nullptr)
        *file = chosen ? files.getFirst() : kJCNullFile;
    return chosen;
}

bool JCDialogOpenFiles(juce::Array<juce::File>* files, juce::String const& title, juce::String const& authTypes,
                       bool multiple, juce::Component const* component)
{
    AKFilePathArray paths;
    bool const chosen = JCDialogOpenFiles(&paths, title, authTypes, multiple, component);
    if (files != nullptr)
        AK2JCFilePathArray(files, paths);
    return chosen;
}

bool JCDialogSaveFile(juce::File* file, juce::String const& title, juce::String const& authTypes,
                      juce::Component const*)
{
    juce::File const start = file != nullptr ? *file : kJCNullFile;
    if (file != nullptr)
        *file = kJCNullFile;
    juce::StringArray const types = JCGetAuthTypesList(authTypes);
    std::unique_ptr<juce::FileChooser> const chooser = MakeChooser(title, start, JCGetWildcardFromAuthTypes(authTypes));
    bool saved = false;
    {
        JCModalReturn const back;
        std::optional<BrowserKeys> keys;
        if (UsesOwnBrowser())
            keys.emplace(false);
        saved = chooser->browseForFileToSave(true);
    }
    if (!saved)
        return false;
    juce::File chosen = chooser->getResult();
    if (chosen == juce::File())
        return false;
    if (!types.isEmpty() && !HasOneOfTheTypes(chosen, types)) {
        // The chooser warned about the name typed; the name saved has the
        // extension added and may be another file.
        chosen = chosen.getSiblingFile(chosen.getFileName() + "." + types[0]);
        if (chosen.exists() &&
            JCAlertCustom("\"" + chosen.getFileName() + "\" " +
                              JCLocalised("already exists. Do you want to replace it?"),
                          JCLocalised("Replace"), JCLocalised("Cancel"), {}, {}, true, nullptr) != kJCAlertFirstButton)
            return false;
    }
    if (file != nullptr)
        *file = chosen;
    return true;
}

bool JCDialogSaveDirectory(juce::File* folder, juce::String const& title, juce::Component const*)
{
    juce::File const start = folder != nullptr ? *folder : kJCNullFile;
    std::unique_ptr<juce::FileChooser> const chooser = MakeChooser(title, start, {});
    bool chosen = false;
    {
        JCModalReturn const back;
        std::optional<BrowserKeys> keys;
        if (UsesOwnBrowser())
            keys.emplace(true);
        chosen =
            chooser->showDialog(Flags::saveMode | Flags::canSelectDirectories | Flags::warnAboutOverwriting, nullptr);
    }
    chosen = chosen && chooser->getResult() != juce::File();
    if (folder != nullptr)
        *folder = chosen ? chooser->getResult() : kJCNullFile;
    return chosen;
}

bool JCDialogChooseDirectory(juce::File* folder, juce::String const& title, juce::Component const*)
{
    std::unique_ptr<juce::FileChooser> const chooser = MakeChooser(title, kJCNullFile, {});
    bool chosen = false;
    {
        JCModalReturn const back;
        std::optional<BrowserKeys> keys;
        if (UsesOwnBrowser())
            keys.emplace(true);
        chosen = chooser->browseForDirectory();
    }
    chosen = chosen && chooser->getResult() != juce::File();
    if (folder != nullptr)
        *folder = chosen ? chooser->getResult() : kJCNullFile;
    return chosen;
}

bool JCDialogChooseDirectories(juce::Array<juce::File>* folders, juce::String const& title, juce::Component const*)
{
    std::unique_ptr<juce::FileChooser> const chooser = MakeChooser(title, kJCNullFile, {});
    bool chosen = false;
    {
        JCModalReturn const back;
        std::optional<BrowserKeys> keys;
        if (UsesOwnBrowser())
            keys.emplace(true);
        chosen =
            chooser->showDialog(Flags::openMode | Flags::canSelectDirectories | Flags::canSelectMultipleItems, nullptr);
    }
    chosen = chosen && !chooser->getResults().isEmpty();
    if (folders != nullptr)
        *folders = chosen ? chooser->getResults() : juce::Array<juce::File>();
    return chosen;
}

bool JCDialogOpenSoundFile(juce::File* file, juce::String const& title, juce::Component const* component)
{
    return JCDialogOpenFile(file, title, JCGetSoundAuthTypes(), component);
}

bool JCDialogOpenSoundFiles(juce::Array<juce::File>* files, juce::String const& title, bool multiple,
                            juce::Component const* component)
{
    return JCDialogOpenFiles(files, title, JCGetSoundAuthTypes(), multiple, component);
}

// --- On engine types ---

bool JCDialogSaveFile(AKFilePath* path, juce::String const& title, juce::String const& authTypes,
                      juce::Component const* component)
{
    juce::File file = path != nullptr ? AK2JCFilePath(*path) : kJCNullFile;
    bool const chosen = JCDialogSaveFile(&file, title, authTypes, component);
    if (path != nullptr)
        *path = JC2AKFilePath(file, false);
    return chosen;
}

bool JCDialogOpenFile(AKFilePath* path, juce::String const& title, juce::String const& authTypes,
                      juce::Component const* component)
{
    AKFilePathArray paths;
    bool const chosen = JCDialogOpenFiles(&paths, title, authTypes, false, component) && !paths.IsEmpty();
    if (path != nullptr)
        *path = chosen ? paths[0] : AKFilePath();
    return chosen;
}

bool JCDialogOpenFiles(AKFilePathArray* paths, juce::String const& title, juce::String const& authTypes, bool multiple,
                       juce::Component const*)
{
    // The application's own browser lists and opens names by their bytes;
    // the system's chooser hands back text, read as the toolkit reads it.
    if (UsesOwnBrowser())
        return JCRawBrowseForFilesToOpen(paths, title, JCGetAuthTypesList(authTypes), multiple);
    std::unique_ptr<juce::FileChooser> const chooser =
        MakeChooser(title, kJCNullFile, JCGetWildcardFromAuthTypes(authTypes));
    bool chosen = false;
    {
        JCModalReturn const back;
        chosen = multiple ? chooser->browseForMultipleFilesToOpen(nullptr) : chooser->browseForFileToOpen(nullptr);
    }
    juce::Array<juce::File> const files = chosen ? chooser->getResults() : juce::Array<juce::File>();
    JC2AKFilePathArray(paths, files, false);
    return chosen && !files.isEmpty();
}

bool JCDialogSaveDirectory(AKFilePath* path, juce::String const& title, juce::Component const* component)
{
    juce::File folder = path != nullptr ? AK2JCFilePath(*path) : kJCNullFile;
    bool const chosen = JCDialogSaveDirectory(&folder, title, component);
    if (path != nullptr)
        *path = JC2AKFilePath(folder, true);
    return chosen;
}

bool JCDialogChooseDirectory(AKFilePath* path, juce::String const& title, juce::Component const* component)
{
    juce::File folder;
    bool const chosen = JCDialogChooseDirectory(&folder, title, component);
    if (path != nullptr)
        *path = JC2AKFilePath(folder, true);
    return chosen;
}

bool JCDialogChooseDirectories(AKFilePathArray* paths, juce::String const& title, juce::Component const* component)
{
    juce::Array<juce::File> folders;
    bool const chosen = JCDialogChooseDirectories(&folders, title, component);
    JC2AKFilePathArray(paths, folders, true);
    return chosen;
}

bool JCDialogOpenSoundFile(AKFilePath* path, juce::String const& title, juce::Component const* component)
{
    return JCDialogOpenFile(path, title, JCGetSoundAuthTypes(), component);
}

bool JCDialogOpenSoundFiles(AKFilePathArray* paths, juce::String const& title, bool multiple,
                            juce::Component const* component)
{
    return JCDialogOpenFiles(paths, title, JCGetSoundAuthTypes(), multiple, component);
}

// The program's own browser in a modal window of its own, and the question
// before a save replaces a file.

#include "app/dialogs/JCRawFileBrowser.h"

#include "app/dialogs/JCAlertWindow.h"
#include "app/dialogs/JCModalReturn.h"
#include "app/shell/CAppLookAndFeel.h"
#include "app/toolkit/JCStrings.h"
#include "app/toolkit/JCWindowOnDesktop.h"
#include "foundation/files/AKFileUtils.h"

namespace {

// The modal window around a browser; closing it cancels.
class RawBrowserWindow : public juce::DialogWindow
{
public:
    RawBrowserWindow(juce::String const& title, JCRawFileBrowser& browser)
        : juce::DialogWindow(title, juce::Colours::lightgrey, true, false)
    {
        // Set up whole before it goes on the desktop (see
        // JCWindowOnDesktop.h).
        setUsingNativeTitleBar(kJCAppUseNativeWindows);
        setContentNonOwned(&browser, false);
        setResizable(true, false);
        setResizeLimits(360, 300, 4000, 4000);
        // The browser's name field takes the focus the window gets.
        setWantsKeyboardFocus(false);
        // Mapped at its size: a window that grows once shown shows what lay
        // under its new part until it is drawn there.
        setSize(600, 500);
        JCPutOnDesktopOnceInFront(*this, [this] { centreWithSize(600, 500); });
    }

    void closeButtonPressed() override { exitModalState(0); }
};

// Runs the browser in a modal window; the paths taken, empty when cancelled.
AKFilePathArray RunBrowser(JCRawFileBrowser& browser, juce::String const& title)
{
    AKFilePathArray taken;
    int result = 0;
    {
        JCModalReturn const back;
        RawBrowserWindow window(title, browser);
        browser.onDone = [&](AKFilePathArray const& chosen) {
            taken = chosen;
            window.exitModalState(chosen.IsEmpty() ? 0 : 1);
        };
        window.setVisible(true);
        result = window.runModalLoop();
        window.setVisible(false);
        window.clearContentComponent();
    }
    if (result == 0)
        taken.Clear();
    return taken;
}

// The files or folders a browser takes, from the folder start (the home
// folder when it cannot be listed).
bool BrowseToOpen(AKFilePathArray* paths, juce::String const& title, juce::StringArray const& types, bool multiple,
                  JCRawBrowseMode mode, AKFilePath const& start)
{
    if (paths != nullptr)
        paths->Clear();
    JCRawFileBrowser browser(types, multiple, mode);
    if (!start.IsAbsolute() || !browser.SetRoot(start))
        browser.SetRoot(JCRawHomeFolder());
    AKFilePathArray const taken = RunBrowser(browser, title);
    if (taken.IsEmpty())
        return false;
    if (paths != nullptr)
        *paths = taken;
    return true;
}

}  // namespace

AKFilePath JCRawHomeFolder()
{
    return JC2AKFilePath(juce::File::getSpecialLocation(juce::File::userHomeDirectory), true);
}

bool JCAgreesToReplace(AKFilePath const& path, juce::Component const* over)
{
    // A folder saved into replaces nothing.
    if (path.HasDirectorySyntax() || !AKFileUtils::FileExists(path))
        return true;
    juce::String const message = JCLocalised("There's already a file called:") + " " + AK2JCString(path.String()) +
                                 "\n\n" + JCLocalised("Are you sure you want to overwrite it?");
    return JCAlertCustom(message, JCLocalised("Overwrite"), JCLocalised("Cancel"), {},
                         JCLocalised("File already exists"), true, over) == kJCAlertFirstButton;
}

bool JCRawBrowseForFilesToOpen(AKFilePathArray* paths, juce::String const& title, juce::StringArray const& types,
                               bool multiple, AKFilePath const& start)
{
    return BrowseToOpen(paths, title, types, multiple, JCRawBrowseMode::kOpenFiles, start);
}

bool JCRawBrowseForFolders(AKFilePathArray* paths, juce::String const& title, bool multiple, AKFilePath const& start)
{
    return BrowseToOpen(paths, title, {}, multiple, JCRawBrowseMode::kChooseFolders, start);
}

bool JCRawBrowseForSave(AKFilePath* path, juce::String const& title, juce::StringArray const& types, bool folder)
{
    AKFilePath const start = path != nullptr ? *path : AKFilePath();
    if (path != nullptr)
        path->Clear();
    JCRawFileBrowser browser(types, false, folder ? JCRawBrowseMode::kSaveFolder : JCRawBrowseMode::kSaveFile);
    // A folder to save into starts in it; a file, in its folder with its
    // name in the field.
    AKFilePath from(start);
    if (!folder && start.IsAbsolute() && start.HasFileSyntax())
        from.RemoveFileName();
    if (!start.IsAbsolute() || !browser.SetRoot(from))
        browser.SetRoot(JCRawHomeFolder());
    if (!folder && !start.IsEmpty())
        browser.SetStartFile(start);
    AKFilePathArray const taken = RunBrowser(browser, title);
    if (taken.IsEmpty())
        return false;
    if (path != nullptr)
        *path = taken[0];
    return true;
}

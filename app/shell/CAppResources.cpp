/*
 * Fills the global menu titles and images that the rest of the program reads directly. The images
 * are driven by one table pairing each global with its file name, which both loading and releasing
 * walk. A flag records that a load pass was made, so that windows can ask for the images on first
 * use without reading them again, and releasing clears it.
 */
#include "app/shell/CAppResources.h"

#include "app/toolkit/JCResources.h"
#include "engine/environment/QVLocale.h"
#include "foundation/system/AKUserNotices.h"

#include <string>

// The titles point at a literal from the start, so one read before InitLocaleStrings is not a null
// pointer.
char const* kStrMenu_File = "";
char const* kStrMenu_Edit = "";
char const* kStrMenu_View = "";
char const* kStrMenu_Tools = "";
char const* kStrMenu_Tracks = "";
char const* kStrMenu_Scripts = "";
char const* kStrMenu_Window = "";
char const* kStrMenu_Help = "";

juce::Image kJCImage_GenericMinus;
juce::Image kJCImage_GenericPlus;
juce::Image kJCImage_InspWindClose;
juce::Image kJCImage_InspWindReveal;
juce::Image kJCImage_PlugWindPrev;
juce::Image kJCImage_PlugWindNext;
juce::Image kJCImage_PlugWindHold;
juce::Image kJCImage_PlugWindReveal;
juce::Image kJCImage_PlugWindBypass0;
juce::Image kJCImage_PlugWindBypass1;
juce::Image kJCImage_PlugWindPresets;
juce::Image kJCImage_FolderClosed;
juce::Image kJCImage_FolderClosedCK;
juce::Image kJCImage_FolderOpened;
juce::Image kJCImage_FolderOpenedCK;
juce::Image kJCImage_FolderOpening;

namespace {

struct ResourceImage {
    juce::Image* image;
    char const* fileName;
};

// An image added to the program needs its row here besides its definition and its extern
// declaration: without the row it is neither loaded nor released and stays null.
ResourceImage const kResourceImages[] = {
    {&kJCImage_GenericMinus, "GenericMinus.png"},       {&kJCImage_GenericPlus, "GenericPlus.png"},
    {&kJCImage_InspWindClose, "InspWindClose.png"},     {&kJCImage_InspWindReveal, "InspWindReveal.png"},
    {&kJCImage_PlugWindPrev, "PlugWindPrev.png"},       {&kJCImage_PlugWindNext, "PlugWindNext.png"},
    {&kJCImage_PlugWindHold, "PlugWindHold.png"},       {&kJCImage_PlugWindReveal, "PlugWindReveal.png"},
    {&kJCImage_PlugWindBypass0, "PlugWindBypass0.png"}, {&kJCImage_PlugWindBypass1, "PlugWindBypass1.png"},
    {&kJCImage_PlugWindPresets, "PlugWindPresets.png"}, {&kJCImage_FolderClosed, "FolderClosed.png"},
    {&kJCImage_FolderClosedCK, "FolderClosedCK.png"},   {&kJCImage_FolderOpened, "FolderOpened.png"},
    {&kJCImage_FolderOpenedCK, "FolderOpenedCK.png"},   {&kJCImage_FolderOpening, "FolderOpening.png"},
};

bool sBitmapsLoaded = false;
// Whether the person was told of images that could not be read (once a run).
bool sMissingNoticed = false;

}  // namespace

void CAppResources::Initialize()
{
    InitLocaleStrings();
    LoadResourceBitmaps();
}

void CAppResources::Terminate() { ReleaseResourceBitmaps(); }

void CAppResources::InitLocaleStrings()
{
    // Must come before the lookups, which are made in this domain. The returned pointers are kept
    // as they are, so the strings behind them must live as long as the titles are used.
    QVLocaleSetDomain("Application");
    kStrMenu_File = QVLocaleGetString("File");
    kStrMenu_Edit = QVLocaleGetString("Edit");
    kStrMenu_View = QVLocaleGetString("View");
    kStrMenu_Tools = QVLocaleGetString("Tools");
    kStrMenu_Tracks = QVLocaleGetString("Tracks");
    kStrMenu_Scripts = QVLocaleGetString("Scripts");
    kStrMenu_Window = QVLocaleGetString("Window");
    kStrMenu_Help = QVLocaleGetString("Help");
}

void CAppResources::LoadResourceBitmaps()
{
    std::string missing;
    for (ResourceImage const& entry : kResourceImages) {
        *entry.image = JCGetImageFromResources(entry.fileName);
        if (!entry.image->isValid())
            missing += std::string(missing.empty() ? "" : ", ") + "\"" + entry.fileName + "\"";
    }
    // Each is logged where it was read; the person is told once.
    if (!missing.empty() && !sMissingNoticed) {
        sMissingNoticed = true;
        AKUserNotices::sShared.Add(AKString("These images of the program are missing or damaged, and are drawn as "
                                            "nothing: " +
                                            missing + ". Installing the program again mends them."));
    }
    // Set even when some images failed, so LoadResourceBitmapsOnce does not try them again until a
    // release. Calling LoadResourceBitmaps directly reads them all afresh whatever the flag says.
    sBitmapsLoaded = true;
}

void CAppResources::LoadResourceBitmapsOnce()
{
    if (!sBitmapsLoaded)
        LoadResourceBitmaps();
}

void CAppResources::ReleaseResourceBitmaps()
{
    // Drops only the reference held here: juce::Image shares its pixels, which stay until the last
    // copy elsewhere is gone. sMissingNoticed is left alone, so a later load does not repeat the
    // notice.
    for (ResourceImage const& entry : kResourceImages)
        *entry.image = juce::Image();
    sBitmapsLoaded = false;
}

#pragma once

// CAppResources: the menu titles of the application, localised once, and
// the images that windows of the program draw, read from the application's
// resources folder (ORVEL_RESOURCES_DIR overrides it). A missing image stays
// the null image and the others still load. Main thread only.

#include <juce_graphics/juce_graphics.h>

// The eight menu titles, empty until InitLocaleStrings; they also name the
// menus to the menu-bar model.
extern char const* kStrMenu_File;
extern char const* kStrMenu_Edit;
extern char const* kStrMenu_View;
extern char const* kStrMenu_Tools;
extern char const* kStrMenu_Tracks;
extern char const* kStrMenu_Scripts;
extern char const* kStrMenu_Window;
extern char const* kStrMenu_Help;

// The loaded-sounds window and the plug-in search paths.
extern juce::Image kJCImage_GenericMinus;
extern juce::Image kJCImage_GenericPlus;
// The inspector's floating windows.
extern juce::Image kJCImage_InspWindClose;
extern juce::Image kJCImage_InspWindReveal;
// The plug-in windows' header controls.
extern juce::Image kJCImage_PlugWindPrev;
extern juce::Image kJCImage_PlugWindNext;
extern juce::Image kJCImage_PlugWindHold;
extern juce::Image kJCImage_PlugWindReveal;
extern juce::Image kJCImage_PlugWindBypass0;
extern juce::Image kJCImage_PlugWindBypass1;
extern juce::Image kJCImage_PlugWindPresets;
// Folder pictures, drawn by nothing yet.
extern juce::Image kJCImage_FolderClosed;
extern juce::Image kJCImage_FolderClosedCK;
extern juce::Image kJCImage_FolderOpened;
extern juce::Image kJCImage_FolderOpenedCK;
extern juce::Image kJCImage_FolderOpening;

class CAppResources
{
public:
    // InitLocaleStrings, then LoadResourceBitmaps.
    static void Initialize();
    // ReleaseResourceBitmaps.
    static void Terminate();

    // The menu titles through the localisation of the "Application" domain.
    static void InitLocaleStrings();
    // Reads each of the 16 images, in table order.
    static void LoadResourceBitmaps();
    // LoadResourceBitmaps unless the images were read since the last release
    // (windows made before or without the application read them on first use).
    static void LoadResourceBitmapsOnce();
    // Every image back to the null image.
    static void ReleaseResourceBitmaps();

    CAppResources() = delete;
};

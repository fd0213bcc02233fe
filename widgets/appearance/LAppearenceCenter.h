#pragma once

// LAppearenceCenter: the store of looks of one renderer (each document
// window has its own). It loads the styles file "Appearence.plist" (named
// styles, each a dictionary of appearance keys, with "BaseStyle"
// inheritance) and the path resource text "PathResources.txt" (named
// vector paths), turns resource names into pictures and caches the OpenGL
// ones for its renderer. Main thread only.
//
// Picture names are resource names: one ending in ".path" (compared
// case-sensitively) names a path of the path text, any other an image of
// the resources folder.
//
// A missing or unreadable styles file leaves no styles: every panel keeps
// its record's defaults and the program runs on. A missing path text leaves
// no paths: every ".path" name then fails with "Can't find resource". An
// unknown style name is no error: it reads as the empty dictionary.

#include "foundation/containers/ATFastMap.h"
#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "foundation/values/AKDictionary.h"
#include "widgets/appearance/LAppearenceGLCache.h"
#include "widgets/appearance/LAppearenceKeys.h"

class AGImage;
class AGLImage;
class AGLPath;
class AGLPicture;
class AGPath;
class AGPathGeneric;
class AGPicture;
class AKFilePath;
class LPanel;

constexpr char const* kLAppearenceSettingsPListFileName = "Appearence.plist";
constexpr char const* kLAppearencePathResourcesTextFileName = "PathResources.txt";
constexpr char const* kLAppearencePathResourcesExts = ".path";
constexpr AGColor kLAppearDefaultMainBackgroundColor = AGColor::FromRGBA(60, 60, 110, 255);
// The halo drawn around controls, in points on screen.
constexpr double kLAppearAureolaWidth = 3.0;

class LAppearenceCenter
{
public:
    LAppearenceCenter() = default;
    ~LAppearenceCenter();

    LAppearenceCenter(LAppearenceCenter const&) = delete;
    LAppearenceCenter& operator=(LAppearenceCenter const&) = delete;

    // The styles file, then the path text, from the resources folder.
    void InitFromResources();

    // --- Styles ---

    // Each reads the styles into the raw styles and resolves their bases,
    // returning 0; on any failure both style dictionaries are left empty and
    // the failure's status is returned (the reader logged it).
    int LoadSettingsFromPListResource();
    int LoadSettingsFromPListFile(AKFilePath const& path);
    int LoadSettingsFromPListText(AKString const& text);

    // The style's dictionary, with its bases merged in (resolved) or as
    // written; the shared empty dictionary for an unknown style.
    AKDictionary const& GetAppearenceFromStyle(AKString const& name, bool resolved) const;
    AKDictionary const& GetRawStyles() const { return fRawStyles; }
    AKDictionary const& GetResolvedStyles() const { return fResolvedStyles; }

    // Every style of the raw dictionary with the keys of its base chain
    // added: its own keys, then its base's missing ones, then the base's
    // base's, and so on; "BaseStyle" is removed as it is followed. A chain
    // stops at an empty name, a name that is not a style, a base that is
    // not a string (which stays in the style) and any style met before.
    static void ResolveBaseStyles(AKDictionary const& raw, AKDictionary* resolved);

    // --- Paths ---

    // Each deletes every generic path, then files every path of the text
    // under its name (a later path of the same name replaces an earlier
    // one). An unreadable file leaves none and returns its status.
    int LoadGraphicPathsFromTextResource();
    int LoadGraphicPathsFromTextFile(AKFilePath const& path);
    void LoadGraphicPathsFromText(AKString const& text);

    // The generic path of that resource name, or null.
    AGPathGeneric const* GetGenericPath(AKString const& name) const;
    unsigned int GetGenericPathCount() const { return fGenericPaths.Count(); }
    ATFastMap<AKString, AGPathGeneric*> const& GetGenericPaths() const { return fGenericPaths; }

    // --- Pictures for the OpenGL frames of this renderer ---

    // The target shares the named resource, made once per renderer and
    // cached. An empty name clears the target (false). A target that
    // already carries the name is left alone, except during a reloading
    // update. A missing path is logged as "Can't find resource"; a missing
    // image is reported by the image loader. False leaves the target empty.
    bool GetPathFromResources(AKString const& name, AGLPath* path) const;
    bool GetImageFromResources(AKString const& name, AGLImage* image) const;
    // A path picture for a ".path" name, an image picture otherwise.
    bool GetPictureFromResources(AKString const& name, AGLPicture* picture) const;
    // The target shares the shape the builder makes from those numbers,
    // made once per renderer for every panel that draws it.
    void GetSharedShape(LAppearShapeBuilder build, LAppearShapeValues const& values, AGLPath* path) const;

    // --- The same for off-screen drawing (no cache of the centre's own:
    // paths are converted each time, images are shared by the registry) ---

    bool GetPathFromResources(AKString const& name, AGPath* path) const;
    bool GetImageFromResources(AKString const& name, AGImage* image) const;
    bool GetPictureFromResources(AKString const& name, AGPicture* picture) const;

    LAppearenceGLCache const& GetGLCache() const { return fGLCache; }

    // --- Background ---

    AGColor GetMainBackgroundColor() const { return kLAppearDefaultMainBackgroundColor; }
    // The halo's colour and width (either pointer may be null); under a
    // zoom the width is divided by the scale (0 for a scale of 0.01 or
    // less), so that the halo keeps its width on screen.
    void GetMainBackgroundAureolaColor(AGColor* color, double* width) const;
    void GetMainBackgroundAureolaColor(AGColor* color, double* width, double scale) const;

    // --- Updates ---

    // With reload: every cached GL picture is deleted and both resources are
    // read again. Then every client panel of the tree (when given), depth
    // first, parent before children, refreshes its record, the reloaded
    // pictures taken even under unchanged names.
    void UpdateAllPanelsFromAppearence(LPanel* root, bool reload);

    // Deletes every cached picture and generic path and both style
    // dictionaries (the renderer's GL context must be current).
    void ReleaseResources();

    // Counts of images and cached pictures, to the log.
    void LogInfo() const;

private:
    void DeleteGenericPaths();
    void rUpdatePanelFromAppearence(LPanel* panel);

    AKDictionary fRawStyles;
    AKDictionary fResolvedStyles;
    ATFastMap<AKString, AGPathGeneric*> fGenericPaths;
    // Filled by the const getters: asking for a picture is no change of look.
    mutable LAppearenceGLCache fGLCache;
    bool fForce = false;
};

// Whether a picture name names a path of the path text.
bool LAppearenceIsPathName(AKString const& name);

// The path shares the shape through the panel's appearance centre, or is
// built for the panel alone when it has none (no renderer).
void LAppearShareShape(LPanel const& panel, LAppearShapeBuilder build, LAppearShapeValues const& values, AGLPath* path);

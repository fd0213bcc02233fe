/*
 * Loads the styles and graphic paths that panels draw from and passes changes down the panel tree.
 * Each style load fills fRawStyles, from which ResolveBaseStyles derives fResolvedStyles; lookups
 * choose between the two. A failed style load leaves both sets empty, so lookups then give the
 * null dictionary. Paths load separately and do not depend on the styles. An update can reload
 * everything first, then visits each panel so that the clients among them take up the new look.
 */
#include "widgets/appearance/LAppearenceCenter.h"

#include "foundation/files/AKFile.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKUserNotices.h"
#include "graphics/gl/AGLImage.h"
#include "graphics/gl/AGLPath.h"
#include "graphics/images/AGImage.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/panels/LPanel.h"

#include <set>
#include <string>

LAppearenceCenter::~LAppearenceCenter() { ReleaseResources(); }

void LAppearenceCenter::InitFromResources()
{
    // Both results are dropped here: a failure to read the styles does not stop the paths from
    // loading.
    LoadSettingsFromPListResource();
    LoadGraphicPathsFromTextResource();
}

// --- Styles ---

int LAppearenceCenter::LoadSettingsFromPListResource()
{
    AKString const name(kLAppearenceSettingsPListFileName);
    AKFilePath const path = AKFileUtilsMacOS::GetApplicationBundleResourceFilePath(name);
    int status = 0;
    if (!AKFileUtils::FileExists(path)) {
        // LoadSettingsFromPListFile is not called on this branch, so the old styles must be
        // cleared here.
        fRawStyles.Clear();
        fResolvedStyles.Clear();
        status = AKLogError(kAKErrorCantFindResource, "Can't find resource \"%s\"", name.c_str());
    } else {
        status = LoadSettingsFromPListFile(path);
    }
    // Every control would draw as an empty box: the person is told once a
    // run, whichever document window read them first.
    static bool sNoticed = false;
    if (status != 0 && !sNoticed) {
        sNoticed = true;
        std::string const why = " (Error " + std::to_string(status) + " " + AKGetStatusRawName(status) + ")";
        AKUserNotices::sShared.Add(AKString("The program's appearance styles could not be read" + why + ":\n\"" +
                                            path.String().StdString() +
                                            "\"\nIts controls are drawn without them. Installing the program again "
                                            "mends them."));
    }
    return status;
}

int LAppearenceCenter::LoadSettingsFromPListFile(AKFilePath const& path)
{
    // Read from the file itself, so that a reader's error names it.
    fResolvedStyles.Clear();
    // The resolved set was emptied before this read, so a failure cannot leave resolved styles
    // that no longer match the raw ones.
    int const status = fRawStyles.LoadFromXmlFile(path, true);
    if (status != 0) {
        fRawStyles.Clear();
        return status;
    }
    ResolveBaseStyles(fRawStyles, &fResolvedStyles);
    return 0;
}

int LAppearenceCenter::LoadSettingsFromPListText(AKString const& text)
{
    fResolvedStyles.Clear();
    int const status = fRawStyles.LoadFromXmlString(text, true);
    if (status != 0) {
        // Clears whatever the reader may have stored before it failed.
        fRawStyles.Clear();
        return status;
    }
    ResolveBaseStyles(fRawStyles, &fResolvedStyles);
    return 0;
}

AKDictionary const& LAppearenceCenter::GetAppearenceFromStyle(AKString const& name, bool resolved) const
{
    // The raw set gives a style as written, with its "BaseStyle" key; the resolved set has the
    // inherited keys filled in. The result refers into this object, so it must not be used after
    // the next load or release.
    AKDictionary const& styles = resolved ? fResolvedStyles : fRawStyles;
    // Style names are looked up as they stand, never as key paths.
    auto const found = styles.Entries().find(name);
    if (found == styles.Entries().end())
        return kAKNullDictionary;
    AKDictionary const* style = found->second.GetasAKDictionary();
    // An unknown name and an entry that is not a dictionary give the same null dictionary, so
    // callers need no null check.
    return style != nullptr ? *style : kAKNullDictionary;
}

// Flattens each style by walking its chain of bases, nearest first. With A {base B, x 1}, B {base
// C, x 2, y 3} and C {y 4, z 5}, A becomes {x 1, y 3, z 5}. Bases are taken from the raw set, so
// the order in which styles are visited does not matter.
void LAppearenceCenter::ResolveBaseStyles(AKDictionary const& raw, AKDictionary* resolved)
{
    resolved->Clear();
    AKDictionary::EntryMap const& styles = raw.Entries();
    AKString const baseKey(kLAppearKey_BaseStyle);
    for (auto const& [name, value] : styles) {
        // An entry that is not a dictionary leaves this empty and is stored as an empty style.
        AKDictionary style;
        if (AKDictionary const* own = value.GetasAKDictionary())
            style = *own;
        // Every style met on the chain: a loop that does not pass through
        // this style (A to B, B to C, C to B) ends where it closes.
        std::set<std::string> visited{name.StdString()};
        for (;;) {
            AKString const* base = style.GetValue(baseKey).GetasAKString();
            if (base == nullptr)
                break;
            // The name is copied because base points into style, and the next line removes that
            // value.
            AKString const baseName(*base);
            // Removing the key lets the merge below bring in the base's own "BaseStyle", which
            // drives the next round. It also keeps the key out of the finished style.
            style.RemoveValue(baseKey);
            // insert reports false for a name already in the set, so a style naming itself stops
            // in the first round.
            if (baseName.IsEmpty() || !visited.insert(baseName.StdString()).second)
                break;
            auto const found = styles.find(baseName);
            // A base that does not exist ends the chain; the keys gathered so far are kept.
            if (found == styles.end())
                break;
            // Passing false keeps the keys the style already has, so the nearer style wins over
            // its base.
            if (AKDictionary const* inherited = found->second.GetasAKDictionary())
                style.Merge(*inherited, false);
        }
        AKValue stored;
        stored.SetasAKDictionary(std::move(style));
        // The plist reader stores only valid key components at the top level.
        resolved->SetValue(name, std::move(stored));
    }
}

// --- Paths ---

int LAppearenceCenter::LoadGraphicPathsFromTextResource()
{
    // The old paths go before the read, so a failed read leaves no paths instead of the earlier
    // ones.
    DeleteGenericPaths();
    AKString text;
    int const status = AKFileLoadContentToStringFromResources(AKString(kLAppearencePathResourcesTextFileName), &text);
    if (status != 0)
        return status;
    LoadGraphicPathsFromText(text);
    return 0;
}

int LAppearenceCenter::LoadGraphicPathsFromTextFile(AKFilePath const& path)
{
    DeleteGenericPaths();
    AKString text;
    int const status = AKFileLoadContentToString(path, &text);
    if (status != 0)
        return status;
    LoadGraphicPathsFromText(text);
    return 0;
}

// --- Background ---

void LAppearenceCenter::GetMainBackgroundAureolaColor(AGColor* color, double* width) const
{
    if (color != nullptr)
        *color = GetMainBackgroundColor();
    if (width != nullptr)
        *width = kLAppearAureolaWidth;
}

void LAppearenceCenter::GetMainBackgroundAureolaColor(AGColor* color, double* width, double scale) const
{
    if (color != nullptr)
        *color = GetMainBackgroundColor();
    // The width is divided by the scale, so it stays constant on screen: at scale 2 it is half the
    // constant. A scale of 0.01 or less, including 0 and negatives, gives width 0 and avoids the
    // division.
    if (width != nullptr)
        *width = scale > 0.01 ? kLAppearAureolaWidth / scale : 0.0;
}

// --- Updates ---

void LAppearenceCenter::UpdateAllPanelsFromAppearence(LPanel* root, bool reload)
{
    // Reloading comes before the walk so that clients read the new styles. It happens even when
    // there is no root to update.
    if (reload) {
        fGLCache.Release();
        LoadSettingsFromPListResource();
        LoadGraphicPathsFromTextResource();
    }
    if (root == nullptr)
        return;
    // Set only while the panels are visited after a reload, and cleared again so that later
    // updates are not forced.
    fForce = reload;
    rUpdatePanelFromAppearence(root);
    fForce = false;
}

void LAppearenceCenter::rUpdatePanelFromAppearence(LPanel* panel)
{
    // A panel that is not a client is skipped, but its children are still visited. Parents are
    // updated before their children.
    if (auto* client = dynamic_cast<LAppearenceClient*>(panel))
        client->UpdatePanelFromAppearence();
    // The children are fetched after the client call, so the walk sees the list as that call left
    // it. The panel must not be null.
    ATArray<LPanel*> const& children = panel->GetChildren();
    for (unsigned int i = 0; i < children.Count(); ++i)
        rUpdatePanelFromAppearence(children[i]);
}

void LAppearenceCenter::ReleaseResources()
{
    // Empties the cache, paths and both style sets; the object can be filled again by
    // InitFromResources.
    fGLCache.Release();
    DeleteGenericPaths();
    fRawStyles.Clear();
    fResolvedStyles.Clear();
    fForce = false;
}

void LAppearenceCenter::LogInfo() const
{
    AKLog("LAppearenceCenter AGImages: %d [%dKb] Registered: %d\n", static_cast<int>(AGImage::GetImageGlobalCount()),
          static_cast<int>(AGImage::GetImageGlobalBytes() / 1024),
          static_cast<int>(AGImage::GetImageGlobalSharedCount()));
    AKLog("\n");
    AKLog("LAppearenceCenter AGLImages: %u\n", fGLCache.GetImageCount());
    // Lists each cached image with its reference count and key, which shows what is still held.
    for (auto const& pair : fGLCache.GetImages().GetPairs())
        AKLog("%3u \"%s\"\n", static_cast<unsigned int>(pair.fValue->GetGLRefCount()), pair.fKey.c_str());
    AKLog("\n");
    AKLog("LAppearenceCenter AGLPaths: %u\n", fGLCache.GetPathCount());
    for (auto const& pair : fGLCache.GetPaths().GetPairs())
        AKLog("%3u \"%s\"\n", static_cast<unsigned int>(pair.fValue->GetGLRefCount()), pair.fKey.c_str());
    AKLog("\n");
}

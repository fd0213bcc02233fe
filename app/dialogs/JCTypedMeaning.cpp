/*
 * Turns a text typed in a file browser, or a path taken from its list, into one action and the
 * path it applies to. OfText resolves the text with Named, OfPath starts from a path, and both end
 * in Meaning, which chooses by mode and by what lies there. Meaning learns that only through the
 * kindOf it is given; KindOnDisk is one that asks the real disk. Nothing is opened or written
 * here: the caller acts on the result.
 */
#include "app/dialogs/JCTypedMeaning.h"

#include "app/toolkit/JCStrings.h"
#include "foundation/files/AKFileUtils.h"

namespace {

using Action = JCTypedMeaning::Action;
using Kind = JCTypedMeaning::Kind;

// The meaning of a path: `elsewhere` when it was named as a path (not as a
// name in the folder shown), `asFolder` when it was named with a last "/".
JCTypedMeaning Meaning(JCRawBrowseMode mode, AKFilePath const& named, bool elsewhere, bool asFolder,
                       AKFilePath const& shown, JCTypedMeaning::KindOf const& kindOf)
{
    AKFilePath folder(named);
    folder.ForceDirectorySyntax();
    AKFilePath file(named);
    file.ForceFileSyntax();
    AKFilePath parent(file);
    parent.RemoveFileName();
    AKFilePath shownFolder(shown);
    shownFolder.ForceDirectorySyntax();
    // The folder form is asked first, so a folder is never taken for a file, even when typed
    // without its last "/".
    Kind const kind = kindOf(folder) == Kind::kFolder ? Kind::kFolder : kindOf(file);
    bool const parentThere = !parent.IsEmpty() && kindOf(parent) == Kind::kFolder;
    // In a folder browser showing /a, "b" is chosen at once and "/a/b" is gone into first, while
    // "/a" is the folder shown and so is chosen.
    bool const another = elsewhere && folder != shownFolder;
    switch (mode) {
    case JCRawBrowseMode::kOpenFiles:
        if (kind == Kind::kFolder)
            return {Action::kGoInto, folder};
        if (kind == Kind::kFile && !asFolder)
            return {Action::kOpen, file};
        break;
    case JCRawBrowseMode::kChooseFolders:
        if (kind == Kind::kFolder)
            return {another ? Action::kGoInto : Action::kOpen, folder};
        break;
    case JCRawBrowseMode::kSaveFile:
        if (kind == Kind::kFolder)
            return {Action::kGoInto, folder};
        // A file already there and a name not there yet both give kSaveAs; asking before a replace
        // is left to the caller.
        if (!asFolder && !file.FileName().IsEmpty() && parentThere)
            return {Action::kSaveAs, file};
        break;
    case JCRawBrowseMode::kSaveFolder:
        if (kind == Kind::kFolder)
            return {another ? Action::kGoInto : Action::kSaveAs, folder};
        // A file of that name is refused: only kNothing may become a new folder.
        if (kind == Kind::kNothing && parentThere)
            return {Action::kSaveAs, folder};
        break;
    }
    return {};
}

}  // namespace

bool JCTypedMeaning::Named(juce::String const& typed, AKFilePath const& shown, AKFilePath const& home, AKFilePath* path)
{
    juce::String const text = typed.trim();
    if (text.isEmpty())
        return false;
    AKFilePath named;
    if (text == "~" || text.startsWith("~/")) {
        named = home;
        named.ForceDirectorySyntax();
        // The home folder ends with "/" here, so the rest is appended without one: "~/b" adds "b",
        // and "~" alone adds nothing.
        named = AKFilePath(named.String() + JC2AKPathText(text.substring(text == "~" ? 1 : 2)));
    } else {
        named = AKFilePath(JC2AKPathText(text));
        if (!named.IsAbsolute() && !named.MakeAbsolute(shown))
            return false;
    }
    named.SimplifyPath();
    *path = named;
    return true;
}

JCTypedMeaning JCTypedMeaning::OfText(JCRawBrowseMode mode, juce::String const& typed, AKFilePath const& shown,
                                      AKFilePath const& home, KindOf const& kindOf)
{
    juce::String const text = typed.trim();
    if (text.isEmpty()) {
        // The folder shown, for the folder browsers.
        AKFilePath folder(shown);
        folder.ForceDirectorySyntax();
        if (mode == JCRawBrowseMode::kChooseFolders)
            return {Action::kOpen, folder};
        if (mode == JCRawBrowseMode::kSaveFolder)
            return {Action::kSaveAs, folder};
        return {};
    }
    AKFilePath named;
    if (!Named(text, shown, home, &named))
        return {};
    bool const elsewhere = text.containsChar('/') || text.startsWithChar('~');
    return Meaning(mode, named, elsewhere, text.endsWithChar('/'), shown, kindOf);
}

JCTypedMeaning JCTypedMeaning::OfPath(JCRawBrowseMode mode, AKFilePath const& named, AKFilePath const& shown,
                                      KindOf const& kindOf)
{
    // A row counts as named by its path, so a folder browser goes into the row's folder instead of
    // choosing it.
    return Meaning(mode, named, true, false, shown, kindOf);
}

JCTypedMeaning::Kind JCTypedMeaning::KindOnDisk(AKFilePath const& path)
{
    AKFilePath folder(path);
    folder.ForceDirectorySyntax();
    if (AKFileUtils::DirExists(folder))
        return Kind::kFolder;
    AKFilePath file(path);
    file.ForceFileSyntax();
    // A path left with no file name is kNothing without asking the disk.
    return !file.FileName().IsEmpty() && AKFileUtils::FileExists(file) ? Kind::kFile : Kind::kNothing;
}

// The one rule for what a text typed in the own browser's name field means,
// in every mode, over a disk of a few folders and files; and the order of
// the names it lists.

#include "app/dialogs/JCRawNameOrder.h"
#include "app/dialogs/JCTypedMeaning.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using Action = JCTypedMeaning::Action;
using Kind = JCTypedMeaning::Kind;
using Mode = JCRawBrowseMode;

// /home/u/ and /w/ hold: a/ (a folder), take.wav, x:y/ and b.qvd.
Kind OnTheDisk(AKFilePath const& path)
{
    static std::set<std::string> const folders = {"/", "/home/", "/home/u/", "/w/", "/w/a/", "/w/x:y/"};
    static std::set<std::string> const files = {"/w/take.wav", "/w/b.qvd", "/home/u/notes.txt"};
    AKFilePath folder(path);
    folder.ForceDirectorySyntax();
    if (folders.count(folder.c_str()) != 0)
        return Kind::kFolder;
    return files.count(path.c_str()) != 0 ? Kind::kFile : Kind::kNothing;
}

TEST(JCTypedMeaning, EachModeGoesIntoOpensSavesOrRefusesWhatIsTyped)
{
    struct Case {
        Mode mode;
        char const* typed;
        Action action;
        char const* path;
    };
    Case const cases[] = {
        // Open files: folders gone into, files opened.
        {Mode::kOpenFiles, "take.wav", Action::kOpen, "/w/take.wav"},
        {Mode::kOpenFiles, "/w/b.qvd", Action::kOpen, "/w/b.qvd"},
        {Mode::kOpenFiles, "a", Action::kGoInto, "/w/a/"},
        {Mode::kOpenFiles, "x:y/", Action::kGoInto, "/w/x:y/"},
        {Mode::kOpenFiles, "~", Action::kGoInto, "/home/u/"},
        {Mode::kOpenFiles, "~/notes.txt", Action::kOpen, "/home/u/notes.txt"},
        {Mode::kOpenFiles, "a/../take.wav", Action::kOpen, "/w/take.wav"},
        {Mode::kOpenFiles, "take.wav/", Action::kRefuse, ""},
        {Mode::kOpenFiles, "gone.wav", Action::kRefuse, ""},
        {Mode::kOpenFiles, "", Action::kRefuse, ""},
        // Choose folders: a name in the folder shown chosen, a path to
        // another folder gone into first, nothing typed the folder shown.
        {Mode::kChooseFolders, "", Action::kOpen, "/w/"},
        {Mode::kChooseFolders, "a", Action::kOpen, "/w/a/"},
        {Mode::kChooseFolders, "/w/a/", Action::kGoInto, "/w/a/"},
        {Mode::kChooseFolders, "/w/", Action::kOpen, "/w/"},
        {Mode::kChooseFolders, "take.wav", Action::kRefuse, ""},
        {Mode::kChooseFolders, "new", Action::kRefuse, ""},
        // Save a file: a name or a full path in a folder that is there
        // saved as (a file there too: the question comes after); a folder
        // gone into; a name ending with "/" or in no folder refused.
        {Mode::kSaveFile, "mix", Action::kSaveAs, "/w/mix"},
        {Mode::kSaveFile, "b.qvd", Action::kSaveAs, "/w/b.qvd"},
        {Mode::kSaveFile, "/w/a/mix:1", Action::kSaveAs, "/w/a/mix:1"},
        {Mode::kSaveFile, "~/mix", Action::kSaveAs, "/home/u/mix"},
        {Mode::kSaveFile, "a", Action::kGoInto, "/w/a/"},
        {Mode::kSaveFile, "/home/u", Action::kGoInto, "/home/u/"},
        {Mode::kSaveFile, "new/", Action::kRefuse, ""},
        {Mode::kSaveFile, "/nowhere/mix", Action::kRefuse, ""},
        {Mode::kSaveFile, "", Action::kRefuse, ""},
        // Save into a folder: the one shown, one there or one to make in
        // a folder that is there; a file's name refused.
        {Mode::kSaveFolder, "", Action::kSaveAs, "/w/"},
        {Mode::kSaveFolder, "a", Action::kSaveAs, "/w/a/"},
        {Mode::kSaveFolder, "new", Action::kSaveAs, "/w/new/"},
        {Mode::kSaveFolder, "/home/u/", Action::kGoInto, "/home/u/"},
        {Mode::kSaveFolder, "take.wav", Action::kRefuse, ""},
        {Mode::kSaveFolder, "/nowhere/new", Action::kRefuse, ""},
    };
    for (Case const& c : cases) {
        JCTypedMeaning const meaning =
            JCTypedMeaning::OfText(c.mode, c.typed, AKFilePath("/w/"), AKFilePath("/home/u/"), &OnTheDisk);
        EXPECT_EQ(meaning.action, c.action) << static_cast<int>(c.mode) << " \"" << c.typed << "\"";
        if (c.action != Action::kRefuse) {
            EXPECT_EQ(std::string(meaning.path.c_str()), c.path)
                << static_cast<int>(c.mode) << " \"" << c.typed << "\"";
        }
    }

    // A row taken: its folder gone into in every mode, its file opened or
    // saved as.
    for (Mode mode : {Mode::kOpenFiles, Mode::kChooseFolders, Mode::kSaveFile, Mode::kSaveFolder})
        EXPECT_EQ(JCTypedMeaning::OfPath(mode, AKFilePath("/w/a/"), AKFilePath("/w/"), &OnTheDisk).action,
                  Action::kGoInto);
    EXPECT_EQ(JCTypedMeaning::OfPath(Mode::kOpenFiles, AKFilePath("/w/b.qvd"), AKFilePath("/w/"), &OnTheDisk).action,
              Action::kOpen);
    EXPECT_EQ(JCTypedMeaning::OfPath(Mode::kSaveFile, AKFilePath("/w/b.qvd"), AKFilePath("/w/"), &OnTheDisk).action,
              Action::kSaveAs);
}

TEST(JCRawNameOrder, LatinFirstCaseAndAccentsAsideNumbersByValue)
{
    // Each before the next.
    char const* const names[] = {"Étude 2", "etude 10", "take 7", "Take 007", "Zebra", "Ωmega", "東京", "\xEF\xBF\xBD"};
    for (std::size_t i = 0; i + 1 < std::size(names); ++i) {
        juce::String const a = juce::String::fromUTF8(names[i]);
        juce::String const b = juce::String::fromUTF8(names[i + 1]);
        EXPECT_LT(JCRawCompareNames(a, b), 0) << names[i] << " / " << names[i + 1];
        EXPECT_GT(JCRawCompareNames(b, a), 0) << names[i + 1] << " / " << names[i];
    }
    EXPECT_EQ(JCRawCompareNames("same", "same"), 0);
    EXPECT_EQ(JCRawFolded(juce::String::fromUTF8("ÉtUdÈ")), "etude");
}

}  // namespace

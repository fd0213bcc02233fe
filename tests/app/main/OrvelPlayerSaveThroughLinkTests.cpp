// A document opened through a link to its file, end to end: people keep a
// concert's files in a shared folder and open them through a symbolic link
// or a second hard link. A rename and Ctrl+S write the file itself: every
// name reads the new content, a symbolic link stays a link to the same file,
// a hard link still shares the file's inode; opening the file by its own
// path afterwards brings forward the one window, never a second one on an
// old version.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;

// The parameter: whether the link is a symbolic one (else a hard link).
class OrvelPlayerSaveThroughLink : public ProgramSequenceSession, public ::testing::WithParamInterface<bool>
{
protected:
    static bool Named(fs::path const& document, std::string const& name)
    {
        AKDictionary file;
        return ProgramSessionFiles::ReadDocument(document, &file) &&
               ProgramSessionFiles::FindSavedObject(file, name) != nullptr;
    }

    static ino_t Inode(fs::path const& path)
    {
        struct stat info = {};
        return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }

    // Ctrl+O, the path typed into the chooser's name field, and "Open".
    void OpenByPath(fs::path const& path)
    {
        TypeKeys("ctrl+o");
        ComponentLine field;
        ASSERT_TRUE(WaitForWindowShown("Open Document(s)", true) && FindChooserNameField(&field))
            << "no open chooser:\n"
            << ComponentsText();
        TypeOverTheChooserName(field, path.string());
        ASSERT_TRUE(WaitNudging([&] { return FieldText("file:") == path.string(); }, 30s))
            << "the path was not typed:\n"
            << ComponentsText();
        ComponentLine open;
        ASSERT_TRUE(FindShownStartingWith("TextButton", "Open", &open)) << ComponentsText();
        ClickOn(open);
        ASSERT_TRUE(WaitNudging([&] { return mDisplay->FindWindows("Open Document(s)").empty(); }, 30s))
            << "the chooser stays:\n"
            << ComponentsText();
        // The document window draws again where the chooser's white name field was.
        EXPECT_TRUE(
            WaitNudging([&] { return GrabScreen().At(field.rect.CentreX(), field.rect.CentreY()) != 0xFFFFFFu; }, 30s))
            << "the place of the chooser is not drawn again";
    }
};

TEST_P(OrvelPlayerSaveThroughLink, ASaveWritesTheFileTheLinkNamesAndItsOwnPathOpensTheSameWindow)
{
    bool const symbolic = GetParam();
    SaveFixtureDocument();
    fs::path const shared = mDocument;
    fs::path const aside = mFolder / "concert";
    fs::create_directory(aside);
    fs::path const opened = aside / shared.filename();
    if (symbolic)
        fs::create_symlink(shared, opened);
    else
        fs::create_hard_link(shared, opened);
    ino_t const inode = Inode(shared);
    ASSERT_NE(inode, 0u);

    // The program opens the link; the saves are read back through it.
    mDocument = opened;
    Launch(opened, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());
    ASSERT_NO_FATAL_FAILURE(TypeIntoField("Name", "Brass"));
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s))
        << "no edited mark after a rename: " << ProgramHarness::Tail(mOutput);
    AKDictionary file;
    ASSERT_TRUE(SaveAndRead(
        [](AKDictionary const& saved) { return ProgramSessionFiles::FindSavedObject(saved, "Brass") != nullptr; },
        &file))
        << "the new name was not saved: " << ProgramHarness::Tail(mOutput);

    // Both names read the new content; the link is what it was.
    EXPECT_TRUE(Named(shared, "Brass")) << "the linked file keeps the old content";
    EXPECT_TRUE(Named(opened, "Brass"));
    if (symbolic) {
        EXPECT_TRUE(fs::is_symlink(opened)) << "the link was replaced by a file";
        std::error_code error;
        EXPECT_EQ(fs::read_symlink(opened, error), shared);
    } else {
        EXPECT_EQ(Inode(shared), inode);
        EXPECT_EQ(Inode(opened), inode) << "the hard link no longer shares the file";
        EXPECT_EQ(fs::hard_link_count(shared), 2u);
    }
    std::vector<std::string> left;
    for (fs::path const& folder : {mFolder, aside})
        for (auto const& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind(".orvel-", 0) == 0)
                left.push_back(entry.path().string());
    EXPECT_TRUE(left.empty()) << left.front();

    // The file opened by its own path is the document already open, not a
    // second one on the file's old content.
    ASSERT_NO_FATAL_FAILURE(OpenByPath(shared));
    ASSERT_TRUE(WaitNudging([&] { return SecondOpenLogged(shared); }, 60s)) << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(mDisplay->FindWindows(kTitle).size(), 1u) << "the file is open in two windows";
    EXPECT_EQ(FieldText("Name"), "Brass");
    SaveSnapshot(symbolic ? "save-through-symbolic-link.png" : "save-through-hard-link.png");
    QuitAndCheckNothingIsLeft();
}

INSTANTIATE_TEST_SUITE_P(Links, OrvelPlayerSaveThroughLink, ::testing::Bool(),
                         [](::testing::TestParamInfo<bool> const& info) {
                             return info.param ? std::string("Symbolic") : std::string("Hard");
                         });

}  // namespace

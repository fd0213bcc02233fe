// Opening a path with the system's opener found on PATH: the opener gets the
// full path; a missing path, a PATH without opener and an opener that fails
// answer false; an opener still running after the short wait (a browser in
// the foreground) counts as opened.

#include "app/toolkit/JCOpenWithSystem.h"
#include "app/toolkit/JCStrings.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class JCOpenWithSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char const* path = std::getenv("PATH");
        mPath = path != nullptr ? path : "";
        mFolder = fs::path(mTemp.Path());
        mBin = mFolder / "bin";
        fs::create_directories(mBin);
        mLog = mFolder / "opened.txt";
        mPage = mFolder / "a page.html";
        std::ofstream(mPage) << "<html></html>\n";
        // Only the test's folder: no real opener of the system answers.
        setenv("PATH", mBin.c_str(), 1);
    }
    void TearDown() override { setenv("PATH", mPath.c_str(), 1); }

    // An opener that records its argument, then runs `then`.
    void InstallOpener(std::string const& then)
    {
        fs::path const opener = mBin / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << mLog.string() << "'\n" << then << "\n";
        fs::permissions(opener, fs::perms::owner_all);
    }

    std::string Logged() const
    {
        std::ifstream file(mLog);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    SoundFixtures::TempFolder mTemp;
    std::string mPath;
    fs::path mFolder;
    fs::path mBin;
    fs::path mLog;
    fs::path mPage;
};

TEST_F(JCOpenWithSystemTest, TheOpenerGetsTheFullPath)
{
    InstallOpener("exit 0");
    EXPECT_TRUE(JCOpenWithSystem(juce::File(mPage.string())));
    EXPECT_TRUE(JCOpenWithSystem(juce::File(mFolder.string())));
    EXPECT_EQ(Logged(), mPage.string() + "\n" + mFolder.string() + "\n");
}

TEST_F(JCOpenWithSystemTest, FailuresAnswerFalse)
{
    EXPECT_FALSE(JCOpenWithSystem(juce::File(mPage.string()))) << "no opener on PATH";
    fs::create_directories(mBin / "xdg-open");
    EXPECT_FALSE(JCOpenWithSystem(juce::File(mPage.string()))) << "a folder of the opener's name";
    fs::remove(mBin / "xdg-open");
    InstallOpener("exit 4");
    EXPECT_FALSE(JCOpenWithSystem(juce::File(mPage.string()))) << "the opener failed";
    EXPECT_FALSE(JCOpenWithSystem(juce::File((mFolder / "missing.html").string()))) << "a missing page";
    EXPECT_EQ(Logged(), mPage.string() + "\n") << "a missing page is not handed over";
}

TEST_F(JCOpenWithSystemTest, APathNotUtf8ReachesTheOpenerAsAFileUriOfItsBytes)
{
    // "Scène" in Latin-1: 0xE8 is no UTF-8. The failure names it as a person
    // reads it.
    fs::path const page = mFolder / "Sc\xE8ne page.html";
    std::ofstream(page) << "<html></html>\n";
    juce::File const file(JCPathTextOfSystemText(page.string()));
    InstallOpener("exit 4");
    juce::String failure;
    EXPECT_FALSE(JCOpenWithSystem(file, &failure));
    EXPECT_EQ(Logged(), "file://" + mFolder.string() + "/Sc%E8ne%20page.html\n");
    std::string const shown = mFolder.string() + "/Sc\xEF\xBF\xBDne page.html";
    EXPECT_EQ(failure.toStdString(),
              "\"" + (mBin / "xdg-open").string() + "\" could not open \"" + shown + "\" (status 4).");
    fs::remove(page);
    EXPECT_FALSE(JCOpenWithSystem(file, &failure));
    EXPECT_EQ(failure.toStdString(), "\"" + shown + "\" does not exist.");
}

TEST_F(JCOpenWithSystemTest, AnOpenerStillRunningAfterTheWaitCountsAsOpened)
{
    InstallOpener("/bin/sleep 3");
    EXPECT_TRUE(JCOpenWithSystem(juce::File(mPage.string())));
    EXPECT_EQ(Logged(), mPage.string() + "\n");
}

}  // namespace

// A start that touches no plug-in leaves the known plug-ins as they were:
// the program neither loads its plug-in formats (every LV2 bundle of the
// system) nor writes the list back in its own form. A list the toolkit
// would order otherwise (a crash-guarded file before the plug-ins) keeps
// its bytes in the caches file through a start and a quit, and a second
// start and quit that change nothing leave the caches file unwritten. On a
// bare X server.

#include "tests/app/support/ProgramEffectSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class OrvelPlayerKnownPluginsKept : public ProgramEffectSession
{
protected:
    // The caches file's known list as its bytes lie in the file, from its
    // element's start to its end; "" when it holds none.
    static std::string PluginListBytes(std::string const& file)
    {
        std::string const start = "<VALUE name=\"PluginList\">";
        std::size_t const from = file.find(start);
        if (from == std::string::npos)
            return "";
        std::size_t const to = file.find("</VALUE>", from);
        return to == std::string::npos ? "" : file.substr(from, to - from);
    }

    // What tells a file written anew (the safe save replaces it) from one
    // left alone.
    struct FileStamp {
        ino_t inode = 0;
        long long modifiedNs = 0;
        bool operator==(FileStamp const& other) const { return inode == other.inode && modifiedNs == other.modifiedNs; }
    };
    static FileStamp StampOf(fs::path const& path)
    {
        struct stat status = {};
        if (stat(path.c_str(), &status) != 0)
            return {};
        return {status.st_ino, static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec};
    }
};

TEST_F(OrvelPlayerKnownPluginsKept, AStartAndQuitThatTouchNoPluginLeaveTheKnownListAsItWas)
{
    SaveFixtureDocument();
    // The toolkit writes the crash-guarded files after the plug-ins.
    juce::XmlElement list("KNOWNPLUGINS");
    list.createNewChildElement("BLACKLISTED")->setAttribute("id", "/usr/lib/lv2/crashed.lv2");
    list.addChildElement(EffectDescription().createXml().release());
    ASSERT_TRUE(WriteKnownPluginsXml(mHome, list));
    fs::path const caches = KnownPluginsFilePath(mHome);
    std::string const written = PluginListBytes(ProgramHarness::ReadText(caches));
    ASSERT_NE(written, "");

    // The first start takes the document into the recent list, which the
    // quit writes: the known list goes along as it was.
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(QuitAndCheckNothingIsLeft());
    EXPECT_EQ(FormatLoadsLogged(), 0u) << "a start without plug-ins loaded the formats: "
                                       << ProgramHarness::Tail(mOutput);
    std::string const afterFirst = ProgramHarness::ReadText(caches);
    EXPECT_EQ(PluginListBytes(afterFirst), written) << afterFirst;

    // The second changes nothing: the caches file is not written at all.
    FileStamp const stamp = StampOf(caches);
    ASSERT_NE(stamp.inode, 0u);
    Launch(mDocument, kTitle);
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(QuitAndCheckNothingIsLeft());
    EXPECT_EQ(FormatLoadsLogged(), 0u) << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(ProgramHarness::ReadText(caches), afterFirst);
    EXPECT_TRUE(StampOf(caches) == stamp) << "the caches file was written though nothing in it changed";
}

}  // namespace

// End-to-end: paths that are no finished files to read. A document whose
// sounds, by the time it opens, are a named pipe nothing writes to, a link
// to an endless device, a folder or a recording whose header is not yet
// written opens at once; the alert names each sound and says what it is,
// none is taken for a lost sound. A settings file that is a named pipe is
// not waited on at start, nor saved over. The program quits as usual.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;

class OrvelPlayerOddPaths : public ProgramSequenceSession
{};

TEST_F(OrvelPlayerOddPaths, ADocumentWhoseSoundsAreNoFinishedFilesOpensAndSaysWhatEachIs)
{
    struct Row {
        char const* name;
        std::function<bool(fs::path const&)> make;  // puts the entry in the sound's stead
        std::string reason;
    };
    Row const rows[] = {
        {"Pipe.wav", [](fs::path const& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
         "a named pipe (FIFO), not a regular file"},
        {"Zero.wav", [](fs::path const& p) { return ::symlink("/dev/zero", p.c_str()) == 0; },
         "a character device, not a regular file"},
        {"Folder.wav", [](fs::path const& p) { return fs::create_directory(p); }, "a folder, not a regular file"},
        {"Recording.wav",
         [](fs::path const& p) {
             SoundFixtures::SoundRecipe recipe;
             recipe.frames = 44100;
             if (!SoundFixtures::WriteSoundFile(p.string(), recipe))
                 return false;
             SoundFixtures::SetWavSizes(p.string(), 0, 0);
             return true;
         },
         "still being written"},
    };

    mMix = std::make_unique<MixDocument>();
    QVProvider* const strings = WriteSound("Strings.wav", 1.0);
    ASSERT_NE(strings, nullptr);
    QVObjectSequence* const sequence = mMix->AddSequence(strings, 1.0, nullptr);
    sequence->akmSetName(AKString("Strings"), false);
    ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre, kLayerCentre);
    double offset = 20000.0;
    for (Row const& row : rows) {
        QVProvider* const sound = WriteSound(row.name, 1.0);
        ASSERT_NE(sound, nullptr) << row.name;
        ProgramSessionFiles::StoreSlateCentre(mMix->AddSequence(sound, 1.0, nullptr), kLayerCentre + offset,
                                              kLayerCentre + offset);
        offset += 20000.0;
    }
    ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
    mDocument = SaveDocument(mMix->document, kTitle);
    for (Row const& row : rows) {
        fs::path const path = mFolder / row.name;
        fs::remove(path);
        ASSERT_TRUE(row.make(path)) << row.name;
    }

    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ComponentLine alert;
    ASSERT_TRUE(WaitNudging([&] { return FindAlertSaying("cannot be read", &alert); }, 60s))
        << ComponentsText() << ProgramHarness::Tail(mOutput);
    // The alert may show before the last sound is described: it then tells
    // the others in a second one.
    std::string told;
    for (int shown = 0; shown < 2; ++shown) {
        std::string const text = ComponentsText();
        told += text;
        bool all = true;
        for (Row const& row : rows)
            all = all && told.find((mFolder / row.name).string()) != std::string::npos;
        SaveSnapshot(shown == 0 ? "odd-sound-paths.png" : "odd-sound-paths-more.png");
        ASSERT_NO_FATAL_FAILURE(CloseTheLostSoundAlert());
        if (all || !WaitNudging([&] { return FindAlertSaying("cannot be read", &alert); }, 10s))
            break;
    }
    // Each sound's path, followed by what it is.
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::size_t const at = told.find((mFolder / row.name).string());
        ASSERT_NE(at, std::string::npos) << told;
        EXPECT_EQ(told.compare(told.find('(', at) + 1, row.reason.size(), row.reason), 0) << told.substr(at, 200);
    }
    EXPECT_EQ(told.find("not found"), std::string::npos) << told;
    EXPECT_NE(mProgram.Output().find("it is a named pipe (FIFO), not a regular file"), std::string::npos)
        << ProgramHarness::Tail(mOutput);
    EXPECT_TRUE(mProgram.IsRunning());
    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerOddPaths, ASettingsFileThatIsANamedPipeIsNotWaitedOnAtStart)
{
    SaveFixtureDocument();
    // The recent documents' file; nothing ever writes to the pipe.
    fs::path const caches = ProgramHarness::PreferencesPath(mHome).parent_path() / "Orvel-Player-Caches.xml";
    fs::create_directories(caches.parent_path());
    ASSERT_EQ(::mkfifo(caches.c_str(), 0600), 0);
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    EXPECT_NE(mProgram.Output().find("it is a named pipe (FIFO), not a regular file"), std::string::npos)
        << ProgramHarness::Tail(mOutput);
    // The pipe is never saved over: the start says so once.
    ASSERT_NO_FATAL_FAILURE(AnswerTheStartAlert({"The settings could not be saved (it is a named pipe (FIFO)"},
                                                "settings-file-pipe.png", kTitle));
    QuitAndCheckNothingIsLeft();
    EXPECT_TRUE(fs::is_fifo(caches));
}

}  // namespace

// File names that are not UTF-8 through the open browser, end to end:
// documents and sounds named with a Latin-1 byte ("ascii\xE9") and with
// bytes of no UTF-8 ("d\xF0\xE9-lat") are listed by Open... and by New
// Sequences With Sounds..., shown with a replacement character for each such
// byte, and open by their own bytes: Return on the row or "Open". A document
// opened so saves back into its own file, and is in Open Recent after a
// restart, from where it opens again.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/SoundFixtures.h"

#include "engine/tracks/QVObjectTrack.h"
#include "foundation/files/AKFileSystemText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;

std::string const kReplacement = "\xEF\xBF\xBD";

struct RawName {
    std::string stem;   // the bytes on disk, before the extension
    std::string shown;  // as shown, UTF-8
    bool byReturn;      // taken with Return on its row, else with "Open"
};

RawName const kRawNames[] = {
    {"ascii\xE9", "ascii" + kReplacement, true},
    {"d\xF0\xE9-lat", "d" + kReplacement + kReplacement + "-lat", false},
};

// The names of a folder's entries, as bytes.
std::set<std::string> FolderNames(fs::path const& folder)
{
    std::set<std::string> names;
    for (fs::directory_entry const& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class OrvelPlayerRawNamesBrowser : public ProgramSequenceSession
{
protected:
    void SetUp() override
    {
        ProgramSequenceSession::SetUp();
        mRaw = mFolder / "raw";
        fs::create_directories(mRaw);
    }

    // Takes the row of that text as a person does: a click on it, then
    // Return or "Open", until the browser titled `title` closes.
    void TakeRow(std::string const& title, std::string const& shown, bool byReturn)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            ComponentLine row;
            ASSERT_TRUE(FindChooserRow(shown, &row)) << "the browser does not list " << shown << ":\n"
                                                     << ComponentsText();
            ClickOn(row);
            if (!WaitNudging([&] { return FieldText("file:") == shown; }, 10s))
                continue;
            if (byReturn) {
                XDoTool("key --clearmodifiers Return");
            } else {
                ComponentLine open;
                ASSERT_TRUE(FindShownStartingWith("TextButton", "Open", &open)) << ComponentsText();
                ClickOn(open);
            }
            if (WaitNudging([&] { return mDisplay->FindWindows(title).empty(); }, 10s))
                return;
        }
        FAIL() << "the browser did not take " << shown << ":\n" << ComponentsText();
    }

    static std::string SavedSequenceName(fs::path const& document)
    {
        std::string name = "?";
        ProgramSessionFiles::TakeSavedObject<QVObjectSequence>(document, [&](QVObjectSequence& sequence) {
            name = AKSystemTextFromEnginePathText(sequence.akmGetName());
            return true;
        });
        return name;
    }

    fs::path mRaw;
};

TEST_F(OrvelPlayerRawNamesBrowser, DocumentsAreListedOpenedSavedInPlaceAndInOpenRecentAfterARestart)
{
    SaveFixtureDocument();
    // Each document holds one sequence named after it in ASCII, and a plain
    // document lies beside them; a sound lies there too, which Open does
    // not list.
    std::vector<std::string> sequences;
    for (RawName const& raw : kRawNames) {
        MixDocument mix;
        QVObjectSequence* const sequence = mix.AddSequence(mMix->sounds.front(), 1.0, nullptr);
        sequences.push_back("Seq " + std::to_string(sequences.size() + 1));
        sequence->akmSetName(AKString(sequences.back().c_str()), false);
        ASSERT_EQ(mix.document->DoDocumentSaveAs(SoundFixtures::EnginePath((mRaw / (raw.stem + ".qvd")).string()),
                                                 0x4000, nullptr),
                  0)
            << raw.shown;
    }
    {
        MixDocument plain(0);
        ASSERT_EQ(
            plain.document->DoDocumentSaveAs(SoundFixtures::EnginePath((mRaw / "Plain.qvd").string()), 0x4000, nullptr),
            0);
    }
    fs::copy_file(mFolder / "Strings.wav", mRaw / "ascii\xE9.wav");
    std::set<std::string> const files = FolderNames(mRaw);
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    Window const concert = mWindow;

    for (std::size_t i = 0; i < std::size(kRawNames); ++i) {
        RawName const& raw = kRawNames[i];
        SCOPED_TRACE(raw.shown);
        TypeKeysInto(concert, "ctrl+o");
        ASSERT_TRUE(GoIntoFolderTypedInTheChooser("Open Document(s)", mRaw));
        // Every document listed by its shown name, the sound not.
        std::vector<std::string> const expected = {"ascii" + kReplacement + ".qvd",
                                                   "d" + kReplacement + kReplacement + "-lat.qvd", "Plain.qvd"};
        ASSERT_TRUE(WaitNudging([&] { return ChooserRows() == expected; }, 30s)) << ComponentsText();
        if (i == 0)
            SaveSnapshot("raw-names-open-listed.png");
        ASSERT_NO_FATAL_FAILURE(TakeRow("Open Document(s)", raw.shown + ".qvd", raw.byReturn));

        // Its window, titled with the replacement characters.
        Window window = 0;
        ASSERT_TRUE(WaitNudging([&] { return FindWindow(raw.shown, &window); }, 60s))
            << "no window titled " << raw.shown << ":\n"
            << ComponentsText() << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(mProgram.Output().find("Failed to open"), std::string::npos) << ProgramHarness::Tail(mOutput);

        // A change saved goes into the document's own file: its sequence
        // is there, and no file of another name is made.
        fs::path const document = mRaw / (raw.stem + ".qvd");
        fs::file_time_type const before = fs::last_write_time(document);
        mWindow = window;
        mTitle = raw.shown;
        TypeKeys("ctrl+k");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s)) << ProgramHarness::Tail(mOutput);
        TypeKeys("ctrl+s");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false) && fs::last_write_time(document) != before; }, 30s))
            << "the document was not saved into its own file: " << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(SavedSequenceName(document), sequences[i]);
        EXPECT_EQ(FolderNames(mRaw), files);
    }
    mWindow = concert;
    mTitle = kTitle;
    QuitAndCheckNothingIsLeft();

    // After a restart, Open Recent lists both by their shown paths; each
    // opens from there.
    Launch(mDocument, kTitle);
    if (HasFatalFailure())
        return;
    for (RawName const& raw : kRawNames) {
        SCOPED_TRACE(raw.shown);
        std::string const shown = mRaw.string() + "/" + raw.shown + ".qvd";
        bool listed = false;
        for (int attempt = 0; attempt < 3 && !listed; ++attempt) {
            ASSERT_TRUE(OpenMenu("File")) << ComponentsText();
            ComponentLine recent;
            ASSERT_TRUE(WaitNudging([&] { return MenuShows("Open Recent", &recent); }, 30s)) << ComponentsText();
            MovePointerTo(recent.rect.CentreX(), recent.rect.CentreY());
            listed = WaitNudging([&] { return MenuShows(shown); }, 30s);
            if (!listed) {
                XDoTool("key --clearmodifiers Escape");
                XDoTool("key --clearmodifiers Escape");
            }
        }
        ASSERT_TRUE(listed) << "Open Recent does not list " << shown << ":\n" << ComponentsText();
        SaveSnapshot("raw-names-open-recent.png");
        ASSERT_TRUE(ChooseMenuItem(shown)) << ComponentsText();
        Window window = 0;
        ASSERT_TRUE(WaitNudging([&] { return FindWindow(raw.shown, &window); }, 60s))
            << "Open Recent did not open " << shown << ":\n"
            << ComponentsText() << ProgramHarness::Tail(mOutput);
    }
    EXPECT_EQ(mProgram.Output().find("Failed to open"), std::string::npos) << ProgramHarness::Tail(mOutput);
    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerRawNamesBrowser, SoundsAreListedAndEachMakesASequenceOfItsOwnFile)
{
    SaveFixtureDocument();
    for (RawName const& raw : kRawNames)
        fs::copy_file(mFolder / "Strings.wav", mRaw / (raw.stem + ".wav"));
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(WaitNudging([&] { return SoundsLoaded(1); }, 30s)) << ProgramHarness::Tail(mOutput);

    unsigned int loaded = 1;
    for (RawName const& raw : kRawNames) {
        SCOPED_TRACE(raw.shown);
        ASSERT_TRUE(OpenMenu("Tools")) << ComponentsText();
        ASSERT_TRUE(ChooseMenuItem("New Sequences With Sounds...")) << ComponentsText();
        ASSERT_TRUE(GoIntoFolderTypedInTheChooser("Load Sound-Files", mRaw));
        std::vector<std::string> const expected = {"ascii" + kReplacement + ".wav",
                                                   "d" + kReplacement + kReplacement + "-lat.wav"};
        ASSERT_TRUE(WaitNudging([&] { return ChooserRows() == expected; }, 30s)) << ComponentsText();
        if (loaded == 1)
            SaveSnapshot("raw-names-sounds-listed.png");
        ASSERT_NO_FATAL_FAILURE(TakeRow("Load Sound-Files", raw.shown + ".wav", raw.byReturn));
        ++loaded;
        ASSERT_TRUE(WaitNudging([&] { return SoundsLoaded(loaded); }, 60s)) << ProgramHarness::Tail(mOutput);
    }
    std::string const output = mProgram.Output();
    EXPECT_EQ(output.find("Can't open"), std::string::npos) << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(output.find("cannot be read"), std::string::npos) << ProgramHarness::Tail(mOutput);

    // Saved: the new sequences play the files by their own bytes.
    std::set<std::string> expected;
    for (RawName const& raw : kRawNames)
        expected.insert((mRaw / (raw.stem + ".wav")).string());
    TypeKeys("ctrl+s");
    EXPECT_TRUE(WaitNudging([&] { return ShowsEditedMark(false) && SavedDocumentPlays(mDocument, expected); }, 30s))
        << "the saved document plays " << ::testing::PrintToString(SavedSoundPaths(mDocument)) << ": "
        << ProgramHarness::Tail(mOutput);
    QuitAndCheckNothingIsLeft();
}

}  // namespace

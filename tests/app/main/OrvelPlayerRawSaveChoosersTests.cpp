// The save and folder choosers over names that are not UTF-8, end to end: a
// folder named with a Latin-1 byte ("raw\xE9") holds entries named so
// ("ascii\xE9") and with bytes of no UTF-8 ("d\xF0\xE9-lat"). Save As, the
// bounce's save chooser, the preferences' record folder and the plug-ins'
// search paths each go into that folder by a double click on its row, list
// its entries with a replacement character for each such byte, and take it
// by its own bytes: the document and the bounce are written there under the
// names typed, the folders are kept in the saved settings as they are on
// disk.

#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/files/AKFileSystemText.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/app/support/XdndDragSource.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;

std::string const kShownByte = "\xEF\xBF\xBD";
std::string const kShownAscii = "ascii" + kShownByte;
std::string const kShownNoUtf8 = "d" + kShownByte + kShownByte + "-lat";

class OrvelPlayerRawSaveChoosers : public ProgramSequenceSession
{
protected:
    void SetUp() override
    {
        ProgramSequenceSession::SetUp();
        mRaw = mFolder / "raw\xE9";
        fs::create_directories(mRaw / "ascii\xE9");
        fs::create_directories(mRaw / "d\xF0\xE9-lat");
    }

    // In the chooser of that title, whose name field has the keys: the test
    // folder's path typed and Return show it, a double click on the row of
    // the folder named in Latin-1 goes into that folder, which lists `rows`.
    void GoIntoTheRawFolder(std::string const& title, std::vector<std::string> const& rows)
    {
        ASSERT_TRUE(GoIntoFolderTypedInTheChooser(title, mFolder));
        ASSERT_TRUE(GoIntoTheChooserRow("raw" + kShownByte, mFolder.string() + "/raw" + kShownByte));
        ASSERT_TRUE(WaitNudging([&] { return ChooserRows() == rows; }, 30s))
            << "the chooser lists " << ::testing::PrintToString(ChooserRows()) << ", not "
            << ::testing::PrintToString(rows);
    }

    // "Ok" in "Plugins Search Paths", then Escape in "Audio Plugins": both
    // close, the search paths kept.
    void KeepTheSearchPathsAndCloseAudioPlugins()
    {
        ASSERT_TRUE(ClickShown("TextButton", "Ok")) << ComponentsText();
        ASSERT_TRUE(WaitForWindowShown("Plugins Search Paths", false)) << ComponentsText();
        XDoTool("key --clearmodifiers Escape");
        ASSERT_TRUE(WaitForWindowShown("Audio Plugins", false)) << ComponentsText();
    }

    std::string RawFolderBytes() const { return mRaw.string() + "/"; }

    fs::path mRaw;
};

TEST_F(OrvelPlayerRawSaveChoosers, SaveAsABounceAndEachFolderChooserTakeAFolderNamedInLatin1ByItsBytes)
{
    SaveFixtureDocument();
    // The bounce is written as AIFF, the records' format.
    fs::copy_file(mFolder / "Strings.wav", mRaw / "d\xF0\xE9-lat.aiff");
    fs::copy_file(mDocument, mRaw / "ascii\xE9.qvd");
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;

    struct Case {
        char const* title;              // the chooser's window
        std::vector<std::string> rows;  // what it lists in the folder
        std::function<void()> open;     // opens the chooser as a person does
        std::string typed;              // the name typed, else the folder shown is taken
        std::function<void()> close;    // closes what the chooser was opened from
    };
    Case const cases[] = {
        {"Record Save Location",
         {kShownAscii, kShownNoUtf8},
         [&] { ASSERT_TRUE(OpenRecordFolderChooser()); },
         "",
         [&] {
             // The record page shows the folder chosen, its byte replaced.
             EXPECT_TRUE(WaitNudging([&] { return FieldShowsFolder(mFolder.string() + "/raw" + kShownByte); }, 30s))
                 << "the record folder chosen is not shown:\n"
                 << ComponentsText();
             SaveSnapshot("raw-save-record-folder.png");
             ASSERT_TRUE(ClosePreferencesWithOk());
         }},
        {"Select Plugins Search Paths",
         {kShownAscii, kShownNoUtf8},
         [&] {
             ASSERT_TRUE(OpenPluginSearchPaths());
             ASSERT_TRUE(OpenSearchPathFolderChooser());
         },
         "",
         [&] {
             EXPECT_TRUE(WaitNudging([&] { return TableShowsFolder(mFolder.string() + "/raw" + kShownByte); }, 30s))
                 << "the search path chosen is not listed:\n"
                 << ComponentsText();
             SaveSnapshot("raw-save-search-path.png");
             ASSERT_NO_FATAL_FAILURE(KeepTheSearchPathsAndCloseAudioPlugins());
         }},
        {"Save Bounce",
         {kShownAscii, kShownNoUtf8, kShownNoUtf8 + ".aiff"},
         [&] {
             ASSERT_NO_FATAL_FAILURE(ShowTheBouncePanel());
             ASSERT_TRUE(ClickUntilShown(
                 [&](ComponentLine* found) { return FindShown("TextButton", "Bounce...", found); }, "Save Bounce"));
         },
         "Take",
         [] {}},
        {"Save Document",
         {kShownAscii, kShownNoUtf8, kShownAscii + ".qvd"},
         [&] {
             // A new player changes the document before it is saved.
             TypeKeys("ctrl+k");
             ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s)) << ProgramHarness::Tail(mOutput);
             TypeKeys("ctrl+shift+s");
         },
         "Saved",
         [] {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_NO_FATAL_FAILURE(c.open());
        ASSERT_NO_FATAL_FAILURE(GoIntoTheRawFolder(c.title, c.rows));
        SaveSnapshot(std::string("raw-save-") + c.title + ".png");
        // The list has the keys after the double click: Return there takes
        // the folder shown; a name is typed into the field, clicked first.
        if (!c.typed.empty()) {
            std::vector<ComponentLine> const components = Components();
            ComponentLine const* field = ProgramSessionDumps::FindControlOfLabel(components, "file:", "TextEditor");
            ASSERT_NE(field, nullptr) << ComponentsText();
            ClickOn(*field);
            ASSERT_TRUE(WaitNudging([&] { return FieldHasTheKeys("file:"); }, 30s)) << ComponentsText();
            ASSERT_TRUE(ReplaceTheChooserName(c.typed));
        }
        XDoTool("key --clearmodifiers Return");
        ASSERT_TRUE(WaitForWindowShown(c.title, false)) << "Return did not take the folder:\n"
                                                        << ComponentsText() << ProgramHarness::Tail(mOutput);
        ASSERT_NO_FATAL_FAILURE(c.close());
    }

    // The bounce holds the sequence's second, in the folder's own bytes.
    fs::path const bounce = mRaw / "Take.aiff";
    auto const frames = [&] {
        SF_INFO info = {};
        SNDFILE* const file = sf_open(bounce.c_str(), SFM_READ, &info);
        if (file == nullptr)
            return sf_count_t(-1);
        sf_close(file);
        return info.samplerate > 0 && info.channels == 2 && info.frames == info.samplerate ? info.frames
                                                                                           : sf_count_t(0);
    };
    EXPECT_TRUE(WaitNudging([&] { return frames() > 0; }, 60s))
        << "no bounce of one second at " << bounce << ": " << frames() << ProgramHarness::Tail(mOutput);

    // The document saved there plays the fixture's sound in its sequence and
    // holds the new player beside the first.
    fs::path const saved = mRaw / "Saved.qvd";
    // The window takes the name typed.
    mTitle = "Saved";
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false) && fs::is_regular_file(saved); }, 30s))
        << "no document saved at " << saved << ": " << ProgramHarness::Tail(mOutput);
    // The sequence and both players (single players) read back as the
    // program reads them; the sound the track plays read from the file.
    std::string sequence;
    int players = 0;
    ProgramSessionFiles::TakeSavedObject<AKObject>(saved, [&](AKObject& object) {
        if (object.IsKindOfT<QVObjectSequence>())
            sequence = static_cast<QVObjectSequence&>(object).akmGetName().StdString();
        if (object.IsKindOfT<QVObjectAtomic>())
            ++players;
        return false;
    });
    EXPECT_EQ(sequence, "Strings");
    EXPECT_EQ(players, 2);
    AKDictionary file;
    ASSERT_TRUE(ProgramSessionFiles::ReadDocument(saved, &file));
    AKDictionary const* const track = ProgramSessionFiles::FindSavedObject(file, "Track");
    ASSERT_NE(track, nullptr);
    AKValueArray const& zones = AKValueGetasAKValueArray(track->GetValue(AKString("Zones")));
    ASSERT_EQ(zones.Count(), 1u);
    AKDictionary const& zone = AKValueGetasAKDictionary(zones[0]);
    EXPECT_EQ(AKValueGetasFloat64(zone.GetValue(AKString("end")), true), 1.0);
    AKValueArray const& providers = AKValueGetasAKValueArray(
        AKValueGetasAKDictionary(file.GetValue(AKString("Providers"))).GetValue(AKString("Providers")));
    ASSERT_EQ(providers.Count(), 1u);
    AKDictionary const& provider = AKValueGetasAKDictionary(providers[0]);
    EXPECT_EQ(AKValueGetasFloat64(provider.GetValue(AKString("ID")), true),
              AKValueGetasFloat64(zone.GetValue(AKString("pid")), true));
    AKString sound;
    EXPECT_TRUE(AKValueGetasAKString(provider.GetValue(AKString("Path")), &sound));
    EXPECT_EQ(AKSystemTextFromEnginePathText(sound), (mFolder / "Strings.wav").string());
    // Nothing was written under the shown names.
    EXPECT_FALSE(fs::exists(mFolder / ("raw" + kShownByte)));
    QuitAndCheckNothingIsLeft();

    // The settings keep both folders by their bytes.
    QVPrefs prefs;
    ASSERT_EQ(prefs.LoadFromXmlFile(AKFilePath(ProgramHarness::PreferencesPath(mHome).c_str())), 0);
    EXPECT_EQ(AKSystemTextFromEnginePathText(prefs.GetRecordSoundFolderPath().String()), RawFolderBytes());
    std::vector<std::string> paths;
    for (AKFilePath const& path : prefs.GetPluginSearchPaths())
        paths.push_back(AKSystemTextFromEnginePathText(path.String()));
    EXPECT_NE(std::find(paths.begin(), paths.end(), RawFolderBytes()), paths.end()) << ::testing::PrintToString(paths);
}

TEST_F(OrvelPlayerRawSaveChoosers, AFolderNamedInLatin1DroppedOnThePluginSearchPathsIsKeptByItsBytes)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(OpenPluginSearchPaths());
    ComponentLine table;
    ASSERT_TRUE(WaitNudging(
        [&] {
            std::vector<ComponentLine> const components = Components();
            ComponentLine const* line =
                FindComponent(components, "TableListBox", [](ComponentLine const& c) { return c.rect.width > 0; });
            if (line != nullptr)
                table = *line;
            return line != nullptr;
        },
        30s))
        << ComponentsText();

    XdndDragSource source(mXServer.Display());
    XdndDropResult const result = source.DropFiles(DefaultRootWindow(mDisplay->Get()), table.rect.CentreX(),
                                                   table.rect.CentreY(), std::vector<fs::path>{mRaw});
    ASSERT_TRUE(result.finished) << result.error;
    EXPECT_TRUE(result.accepted) << "the folder's drop was refused";
    EXPECT_TRUE(WaitNudging([&] { return TableShowsFolder(mFolder.string() + "/raw" + kShownByte); }, 30s))
        << "the folder dropped is not listed:\n"
        << ComponentsText();
    SaveSnapshot("raw-drop-search-path.png");
    ASSERT_NO_FATAL_FAILURE(KeepTheSearchPathsAndCloseAudioPlugins());
    QuitAndCheckNothingIsLeft();

    QVPrefs prefs;
    ASSERT_EQ(prefs.LoadFromXmlFile(AKFilePath(ProgramHarness::PreferencesPath(mHome).c_str())), 0);
    std::vector<std::string> paths;
    for (AKFilePath const& path : prefs.GetPluginSearchPaths())
        paths.push_back(AKSystemTextFromEnginePathText(path.String()));
    EXPECT_NE(std::find(paths.begin(), paths.end(), RawFolderBytes()), paths.end()) << ::testing::PrintToString(paths);
}

}  // namespace

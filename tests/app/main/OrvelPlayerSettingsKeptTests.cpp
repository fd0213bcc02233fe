// Settings are on disk soon after they are confirmed: a setting taken with
// "Ok" in the preferences and the document just opened in the recent list
// are kept by a program killed once they are written (a crash, a power cut),
// without a quit that would have saved them. So is what "Ok" confirms in
// each dialog that changes a settings file: a plug-in search folder added
// (the preferences file), a custom player removed (the custom players
// file), a plug-in preset removed (the presets file) and a plug-in removed
// from the known list (the caches file). The caches file is saved through a
// symbolic link, which stays.

#include "audio/plugins/QVPluginFormat.h"
#include "audio/plugins/QVPluginPresetMgr.h"
#include "engine/preferences/QVPrefs.h"
#include "tests/app/support/KnownPluginsFile.h"
#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tree/selection/AKTreeSelModel.h"
#include "tree/selection/AKTreeSelModelMgr.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;

// A plug-in the program knows from its caches file (it is never loaded).
constexpr char kPluginName[] = "Tape Echo";
constexpr unsigned int kPluginId = 0x1234abcd;
QVPluginDescUID const kPluginUID = (static_cast<QVPluginDescUID>(kQVPluginFormatVST3) << 32) | kPluginId;

class OrvelPlayerSettingsKept : public ProgramSequenceSession
{
protected:
    // The boolean the preferences file gives the key, "" when it has none.
    static std::string SavedBoolean(std::string const& text, std::string const& key)
    {
        size_t const at = text.find("<key>" + key + "</key>");
        if (at == std::string::npos)
            return "";
        size_t const value = text.find('<', at + key.size() + 11);
        if (value == std::string::npos)
            return "";
        return text.compare(value, 5, "<true") == 0 ? "true" : (text.compare(value, 6, "<false") == 0 ? "false" : "");
    }

    fs::path Settings(char const* name) const { return ProgramHarness::PreferencesPath(mHome).parent_path() / name; }

    // The caches file of a program that knows these plug-ins (VST3 effects of
    // two channels, ids from kPluginId on).
    void WriteKnownPlugins(std::vector<std::string> const& names)
    {
        juce::KnownPluginList list;
        for (size_t i = 0; i < names.size(); ++i) {
            juce::PluginDescription type;
            type.name = type.descriptiveName = names[i];
            type.pluginFormatName = "VST3";
            type.fileOrIdentifier = (mFolder / (names[i] + ".vst3")).string();
            type.uniqueId = type.deprecatedUid = static_cast<int>(kPluginId + i);
            type.numInputChannels = type.numOutputChannels = 2;
            list.addType(type);
        }
        ASSERT_TRUE(WriteKnownPluginsFile(mHome, list));
    }

    // The names of the plug-ins the caches file knows.
    std::vector<std::string> KnownPlugins() const
    {
        std::vector<std::string> names;
        std::unique_ptr<juce::XmlElement> const properties =
            juce::parseXML(juce::File(Settings("Orvel-Player-Caches.xml").string()));
        if (properties == nullptr)
            return {"(no caches file)"};
        for (juce::XmlElement* value : properties->getChildWithTagNameIterator("VALUE"))
            if (value->getStringAttribute("name") == "PluginList" && value->getFirstChildElement() != nullptr) {
                juce::KnownPluginList list;
                list.recreateFromXml(*value->getFirstChildElement());
                for (juce::PluginDescription const& type : list.getTypes())
                    names.push_back(type.name.toStdString());
            }
        return names;
    }

    // The component of that kind showing that text, the last one in the
    // dump (the front window's come last); waited for.
    bool FindLastShown(char const* kind, std::string const& text, ComponentLine* found)
    {
        return WaitNudging(
            [&] {
                bool seen = false;
                for (ComponentLine const& c : Components())
                    if (c.name.find(kind) != std::string::npos && c.rect.width > 0 && (text.empty() || c.Shows(text))) {
                        *found = c;
                        seen = true;
                    }
                return seen;
            },
            30s);
    }

    // Clicks the button until the dialog of that title shows (a click while
    // a window is still being placed can fall beside the button).
    ::testing::AssertionResult ClickUntilShown(std::string const& button, std::string const& title)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            ComponentLine line;
            if (!FindLastShown("Button", button, &line))
                return ::testing::AssertionFailure() << "no " << button << ":\n" << ComponentsText();
            ClickOn(line);
            if (WaitNudging([&] { return !mDisplay->FindWindows(title).empty(); }, 10s))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << title << " did not open:\n" << ComponentsText();
    }

    // The shortcut, then its dialog.
    ::testing::AssertionResult OpenDialog(std::string const& keys, std::string const& title)
    {
        TypeKeys(keys);
        if (!WaitForWindowShown(title, true))
            return ::testing::AssertionFailure() << title << " did not open: " << ProgramHarness::Tail(mOutput);
        return ::testing::AssertionSuccess();
    }

    // A click on the first row of the last table shown, whose first text
    // is that row's first cell; the row's text is given back.
    ::testing::AssertionResult SelectFirstRow(char const* kind, std::string* row)
    {
        ComponentLine table;
        if (!FindLastShown(kind, "", &table))
            return ::testing::AssertionFailure() << "no table:\n" << ComponentsText();
        *row = table.Text();
        // Below the header of 28 pixels, inside a row of at least 20.
        ClickAt(table.rect.x + 60, table.rect.y + 28 + 8);
        return ::testing::AssertionSuccess();
    }

    // The first row of the dialog's table selected and "Remove": the table
    // no longer shows it. Made again when a click fell beside (a window
    // still being placed).
    ::testing::AssertionResult RemoveFirstRow(std::string* removed)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            ComponentLine table;
            if (!SelectFirstRow("TableListBox", removed) || removed->empty())
                return ::testing::AssertionFailure() << "no row:\n" << ComponentsText();
            ComponentLine remove;
            if (!FindLastShown("TextButton", "Remove", &remove))
                return ::testing::AssertionFailure() << "no Remove:\n" << ComponentsText();
            ClickOn(remove);
            if (WaitNudging([&] { return FindLastShown("TableListBox", "", &table) && !table.Shows(*removed); }, 10s))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << *removed << " was not removed:\n" << ComponentsText();
    }

    // Killed once the file no longer holds what it held before the change:
    // the settings are written on a thread of their own, soon after "Ok",
    // without holding the windows; the kill then leaves what is on disk.
    void KillOnceWritten(fs::path const& file, std::string const& before)
    {
        EXPECT_TRUE(WaitNudging([&] { return ProgramHarness::ReadText(file) != before; }, 30s))
            << "the change is not written to " << file;
        mProgram.Kill();
    }

    // "Ok" of the front dialog until its window closes.
    ::testing::AssertionResult ConfirmWithOk(std::string const& title)
    {
        ComponentLine ok;
        if (!FindLastShown("TextButton", "Ok", &ok))
            return ::testing::AssertionFailure() << "no Ok:\n" << ComponentsText();
        ClickOn(ok);
        if (!WaitForWindowShown(title, false))
            return ::testing::AssertionFailure() << "Ok did not close " << title << ":\n" << ComponentsText();
        return ::testing::AssertionSuccess();
    }
};

TEST_F(OrvelPlayerSettingsKept, APreferenceTakenWithOkAndTheRecentDocumentSurviveAKill)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    fs::path const preferences = ProgramHarness::PreferencesPath(mHome);
    fs::path const recent = preferences.parent_path() / "Orvel-Player-Caches.xml";
    ASSERT_NE(SavedBoolean(ProgramHarness::ReadText(preferences), "AppUseConsole"), "true")
        << ProgramHarness::ReadText(preferences);

    // "Enable Application Console" ticked on "Advanced", taken with "Ok".
    ASSERT_TRUE(TickAdvancedSwitchWithOk());

    // Killed once written: what is on disk is all there is.
    EXPECT_TRUE(WaitNudging(
        [&] { return SavedBoolean(ProgramHarness::ReadText(preferences), "AppUseConsole") == "true"; }, 30s))
        << "the setting confirmed with Ok is not written";
    mProgram.Kill();
    EXPECT_EQ(SavedBoolean(ProgramHarness::ReadText(preferences), "AppUseConsole"), "true")
        << "the setting confirmed with Ok is lost:\n"
        << ProgramHarness::ReadText(preferences);
    EXPECT_NE(ProgramHarness::ReadText(recent).find(mDocument.filename().string()), std::string::npos)
        << "the document opened is not in the recent list:\n"
        << ProgramHarness::ReadText(recent);
}

// The caches file behind a symbolic link (a settings file kept elsewhere
// and linked in): the document opened goes into the file the link names,
// at once and again at quit, and the link stays a link.
TEST_F(OrvelPlayerSettingsKept, TheCachesFileBehindALinkIsSavedThroughTheLink)
{
    SaveFixtureDocument();
    fs::path const caches = ProgramHarness::PreferencesPath(mHome).parent_path() / "Orvel-Player-Caches.xml";
    fs::path const target = mFolder / "kept" / "Caches.xml";
    fs::create_directories(target.parent_path());
    fs::create_directories(caches.parent_path());
    std::ofstream(target) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES/>\n";
    fs::create_symlink(target, caches);
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    std::string const name = mDocument.filename().string();
    EXPECT_TRUE(WaitNudging([&] { return ProgramHarness::ReadText(target).find(name) != std::string::npos; }, 30s))
        << "the document opened is not in the linked file:\n"
        << ProgramHarness::ReadText(target) << ProgramHarness::Tail(mOutput);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(caches))) << "the link was replaced";
    QuitAndCheckNothingIsLeft();
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(caches))) << "the link was replaced at quit";
    EXPECT_EQ(fs::read_symlink(caches), target);
    EXPECT_NE(ProgramHarness::ReadText(target).find(name), std::string::npos) << ProgramHarness::ReadText(target);
}

// "Plugins Search Paths" (from "Audio Plugins"): the folder added with "+"
// (its chooser opens in the document's folder, none chosen before) and
// confirmed with "Ok" is in the preferences file when the program is killed
// at once.
TEST_F(OrvelPlayerSettingsKept, APluginSearchFolderConfirmedWithOkSurvivesAKill)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(OpenDialog("ctrl+shift+alt+l", "Audio Plugins"));
    ASSERT_TRUE(ClickUntilShown("Search Paths...", "Plugins Search Paths"));
    ASSERT_TRUE(OpenSearchPathFolderChooser());
    ComponentLine open;
    ASSERT_TRUE(FindLastShown("TextButton", "Open", &open)) << ComponentsText();
    ClickOn(open);
    ASSERT_TRUE(WaitForWindowShown("Select Plugins Search Paths", false)) << ComponentsText();
    std::string const chosen = mDocument.parent_path().string();
    ComponentLine table;
    ASSERT_TRUE(WaitNudging(
        [&] { return FindLastShown("TableListBox", "", &table) && (table.Shows(chosen) || table.Shows(chosen + "/")); },
        30s))
        << "the folder " << chosen << " was not added:\n"
        << ComponentsText();
    std::string const before = ProgramHarness::ReadText(ProgramHarness::PreferencesPath(mHome));
    ASSERT_TRUE(ConfirmWithOk("Plugins Search Paths"));

    KillOnceWritten(ProgramHarness::PreferencesPath(mHome), before);
    QVPrefs saved;
    ASSERT_EQ(saved.LoadFromXmlFile(AKFilePath(ProgramHarness::PreferencesPath(mHome).c_str())), 0);
    std::vector<std::string> paths;
    for (AKFilePath const& path : saved.GetPluginSearchPaths())
        paths.push_back(path.c_str());
    bool const kept = std::find(paths.begin(), paths.end(), chosen + "/") != paths.end() ||
                      std::find(paths.begin(), paths.end(), chosen) != paths.end();
    EXPECT_TRUE(kept) << "the folder confirmed with Ok is lost:\n"
                      << ProgramHarness::ReadText(ProgramHarness::PreferencesPath(mHome));
}

// "Custom Players" over two kept players: the first removed and "Ok"; the
// file holds the other one alone when the program is killed at once.
TEST_F(OrvelPlayerSettingsKept, ACustomPlayerRemovedWithOkStaysRemovedAfterAKill)
{
    SaveFixtureDocument();
    fs::path const file = Settings(kAKTreeSelModelsFileName);
    {
        // Two custom players made of a player of a document of the test's own.
        MixDocument mix;
        QVObjectAtomic* player = nullptr;
        mix.AddSequence(mMix->sounds.front(), 1.0, &player);
        AKTreeSelModelMgr models;
        ASSERT_NE(models.CreateModelWithObject(mix.document->GetTree(), player, AKString("Alpha")), nullptr);
        ASSERT_NE(models.CreateModelWithObject(mix.document->GetTree(), player, AKString("Beta")), nullptr);
        fs::create_directories(file.parent_path());
        ASSERT_EQ(models.SaveToXmlFile(AKFilePath(file.c_str())), 0);
    }
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(OpenDialog("ctrl+shift+alt+p", "Custom Players"));
    std::string removed;
    ASSERT_TRUE(RemoveFirstRow(&removed));
    ASSERT_TRUE(removed == "Alpha" || removed == "Beta") << removed;
    std::string const other = removed == "Alpha" ? "Beta" : "Alpha";
    std::string const before = ProgramHarness::ReadText(file);
    ASSERT_TRUE(ConfirmWithOk("Custom Players"));

    KillOnceWritten(file, before);
    AKTreeSelModelMgr saved;
    ASSERT_EQ(saved.LoadFromXmlFile(AKFilePath(file.c_str())), 0);
    std::vector<std::string> names;
    for (AKTreeSelModel const* model : saved.GetModels())
        names.push_back(model->GetModelName().c_str());
    EXPECT_EQ(names, std::vector<std::string>{other}) << "the removal confirmed with Ok is lost";
}

// "Plugins Preset" over two presets of a known plug-in: the first removed
// and "Ok"; the presets file holds the other one alone when the program is
// killed at once.
TEST_F(OrvelPlayerSettingsKept, APluginPresetRemovedWithOkStaysRemovedAfterAKill)
{
    SaveFixtureDocument();
    ASSERT_NO_FATAL_FAILURE(WriteKnownPlugins({kPluginName}));
    fs::path const file = Settings(kQVPluginPresetsFileName);
    {
        QVPluginPresetMgr presets;
        char const state[] = "state";
        ASSERT_TRUE(presets.AddPreset(kPluginUID, AKString("Warm"), AKMemoryBlock(state, sizeof state), false));
        ASSERT_TRUE(presets.AddPreset(kPluginUID, AKString("Bright"), AKMemoryBlock(state, sizeof state), false));
        ASSERT_EQ(presets.SaveToBinFile(AKFilePath(file.c_str()), false), 0);
    }
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(OpenDialog("ctrl+shift+alt+r", "Plugins Preset"));
    ComponentLine table;
    ASSERT_TRUE(WaitNudging([&] { return FindLastShown("TableListBox", "", &table) && table.Shows("Warm"); }, 30s))
        << "the presets are not listed:\n"
        << ComponentsText();
    std::string removed;
    ASSERT_TRUE(RemoveFirstRow(&removed));
    ASSERT_TRUE(removed == "Warm" || removed == "Bright") << removed;
    std::string const other = removed == "Warm" ? "Bright" : "Warm";
    std::string const before = ProgramHarness::ReadText(file);
    ASSERT_TRUE(ConfirmWithOk("Plugins Preset"));

    KillOnceWritten(file, before);
    QVPluginPresetMgr saved;
    ASSERT_EQ(saved.LoadFromBinFile(AKFilePath(file.c_str())), 0);
    AKStringArray names;
    saved.GetPresetNamesForPlugin(kPluginUID, &names, nullptr);
    std::vector<std::string> kept;
    for (AKString const& name : names)
        kept.push_back(name.c_str());
    EXPECT_EQ(kept, std::vector<std::string>{other}) << "the removal confirmed with Ok is lost";
}

// "Audio Plugins" over two known plug-ins: the first removed from the list
// (Delete) and "Ok"; the caches file knows the other one alone when the
// program is killed at once.
TEST_F(OrvelPlayerSettingsKept, APluginRemovedFromTheKnownListWithOkStaysRemovedAfterAKill)
{
    SaveFixtureDocument();
    ASSERT_NO_FATAL_FAILURE(WriteKnownPlugins({kPluginName, "Vintage Chorus"}));
    ASSERT_EQ(KnownPlugins(), (std::vector<std::string>{kPluginName, "Vintage Chorus"}));
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(OpenDialog("ctrl+shift+alt+l", "Audio Plugins"));
    // The row clicked takes the keys: Delete removes its plug-in.
    std::string row;
    ASSERT_TRUE(SelectFirstRow("TableListBox", &row));
    XDoTool("key --clearmodifiers Delete");
    std::string const before = ProgramHarness::ReadText(Settings("Orvel-Player-Caches.xml"));
    ASSERT_TRUE(ConfirmWithOk("Audio Plugins"));

    KillOnceWritten(Settings("Orvel-Player-Caches.xml"), before);
    std::vector<std::string> const known = KnownPlugins();
    EXPECT_EQ(known.size(), 1u) << "the known list confirmed with Ok is lost";
    for (std::string const& name : known)
        EXPECT_TRUE(name == kPluginName || name == "Vintage Chorus") << name;
}

}  // namespace

// The preferences file: round trips that write the same bytes twice, the
// rules for entries that are missing, ill-kinded or never stored, the
// overrides of older versions, saving only when modified, unreadable
// files, and the first run, where the settings folder does not exist yet.

#include "foundation/files/AKFile.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKUserNotices.h"
#include "foundation/values/AKValueTyped.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/environment/QVStandardFolders.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Opened as binary so that the comparison sees the bytes as they lie on disk. A file that cannot
// be opened gives an empty string.
std::string ReadBytes(AKFilePath const& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces whatever the file held, so a test can damage a file that was just saved.
void WriteBytes(AKFilePath const& path, std::string const& bytes)
{
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A fresh folder, removed with what it holds afterwards.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        // mkdtemp wants the six X at the very end and writes the real name over them in this same
        // buffer. The closing slash is therefore added afterwards, when the path is made.
        std::string pattern = AKFileUtils::GetSystemTemporaryDirPath().String().StdString() + "prefs_XXXXXX";
        char* const made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        mPath = AKFilePath(std::string(pattern) + "/");
    }
    // The single quotes keep a path with spaces together as one argument of the shell command.
    ~TemporaryFolder() { std::system(("rm -rf '" + mPath.String().StdString() + "'").c_str()); }

    AKFilePath const& Path() const { return mPath; }
    // Works on a copy, so the folder's own path stays as it is. Nothing is created on disk, and
    // the name may point to a file that does not exist.
    AKFilePath File(char const* name) const
    {
        AKFilePath path = mPath;
        path.SetFileName(name);
        return path;
    }

private:
    AKFilePath mPath;
};

// Settings of every stored kind away from their defaults.
void ChangeStoredSettings(QVPrefs* prefs)
{
    // Starting from the defaults gives fixed values to all settings not named below, so two calls
    // yield equal preferences.
    prefs->SetupDefaults();
    prefs->SetupFromParametersString(
        "General_AppUseConsole=1;Gui_FramesPerSecond=30;Gui_SlateConstraint=2;Gui_ShowFPSGauges=1;"
        "Internal_ScriptTimeOutDuration=12.25;Repository_DirPath=/repo/;PortAudio_OutDeviceName=Built-in;"
        "PlayerMulti_DefaultSpeed=-2.5;PlayerMulti_DefaultSpanDuration=3;Provider_SimultaneousLoad=5;"
        "Osc_SendToHostName=studio.local;Midi_InputDeviceNames=Keys");
    // The sound format and the search lists are set through their own setters, not by the
    // parameters string.
    prefs->SetRecordSoundFormat(QVAudioFormatFromAKString("wav"));
    prefs->SetRecordSoundFormatInfo(QVAudioPCMInfoFromAKString("24"));
    prefs->SetPluginSearchPaths({"/plugins/a/", "/plugins/b/"});
    prefs->SetPluginSearchFlags({1, 2});
    // The document preferences inside the global ones have a parameters string of their own.
    prefs->GetDefaultDocPrefs().SetupFromParametersString("Comment_Author=Someone;Audio_MasterVolume=-6");
}

TEST(QVPrefsFileTest, ARoundTripKeepsStoredSettingsAndWritesTheSameBytesAgain)
{
    TemporaryFolder folder;
    QVPrefs original;
    ChangeStoredSettings(&original);
    // These two are in memory as 12 and 10 when the file is written. After loading they must read
    // 8 and 40, their defaults, which shows that they did not travel through the file.
    original.SetupFromParametersString("Player_SpeedMax=12;Gui_BackgroundGridStep=10");  // never stored
    ASSERT_EQ(original.SaveToXmlFile(folder.File("first.plist"), false), 0);

    QVPrefs loaded;
    ASSERT_EQ(loaded.LoadFromXmlFile(folder.File("first.plist")), 0);
    EXPECT_EQ(loaded.GetGuiFramesPerSecond(), 30u);
    EXPECT_EQ(loaded.GetGuiSlateConstraint(), 2u);
    EXPECT_TRUE(loaded.GetGuiShowFPSGauges());
    EXPECT_EQ(loaded.GetPlayerMultiDefaultSpeed(), -2.5);
    EXPECT_EQ(loaded.GetInternalScriptTimeOutDuration(), 12.25);
    EXPECT_EQ(loaded.GetPortAudioOutDeviceName(), AKString("Built-in"));
    EXPECT_EQ(loaded.GetRepositoryDirPath(), AKFilePath("/repo/"));
    EXPECT_EQ(QVAudioFormatToAKString(loaded.GetRecordSoundFormat()), AKString("wav"));
    EXPECT_EQ(loaded.GetRecordSoundFormatInfo(), QVAudioPCMInfoFromAKString("24"));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(loaded.GetPluginSearchPaths(), (AKFilePathArray{"/plugins/a/", "/plugins/b/"}));
    EXPECT_EQ(loaded.GetPluginSearchFlags(), (QVPrefsUIntArray{1, 2}));
    EXPECT_EQ(loaded.GetDefaultDocPrefs().GetCommentAuthor(), AKString("Someone"));
    EXPECT_EQ(loaded.GetDefaultDocPrefs().GetAudioMasterVolume(), -6.0);
    // Tags 2 and 3 are not stored: they come back with their defaults.
    EXPECT_EQ(loaded.GetPlayerSpeedMax(), 8.0);
    EXPECT_EQ(loaded.GetGuiBackgroundGridStep(), 40u);
    // Loading sets many values, yet the result counts as unmodified, and saving only when modified
    // builds on that.
    EXPECT_FALSE(loaded.IsModified());

    // Equal bytes mean that the order of the entries is stable and that numbers and texts survive
    // writing, reading and writing again without drift.
    ASSERT_EQ(loaded.SaveToXmlFile(folder.File("second.plist"), false), 0);
    std::string const first = ReadBytes(folder.File("first.plist"));
    EXPECT_EQ(first, ReadBytes(folder.File("second.plist")));
    // With the second argument 0, rfind tries position 0 alone, so this asks whether the text
    // begins that way.
    EXPECT_EQ(first.rfind("<?xml", 0), 0u);
    EXPECT_NE(first.find("<plist"), std::string::npos);
    EXPECT_NE(first.find("<key>_Version</key>"), std::string::npos);
}

TEST(QVPrefsFileTest, TheFileHoldsOnlyStoredEntries)
{
    QVPrefs prefs;
    prefs.SetupDefaults();
    AKDictionary file;
    // An entry from before must vanish, because writing starts the dictionary afresh.
    file.SetValue("Leftover", AKValueSetasBool(true));
    prefs.WriteToDictionary(&file);
    EXPECT_FALSE(file.ContainsKey("Leftover"));
    EXPECT_EQ(AKValueGetasUInt(file.GetValue("_Version"), false), 4u);
    // Goes through all registered members, so a newly added setting is checked without a change to
    // the test: tags 0 and 1 have an entry, tags 2 and 3 have none.
    for (unsigned int i = 0; i < prefs.GetMemberArray().Count(); ++i) {
        QVPrefMember const& member = prefs.GetMemberArray().GetMember(i);
        SCOPED_TRACE(member.GetKey().c_str());
        EXPECT_EQ(file.ContainsKey(member.GetKey()), member.GetSaveTag() < 2);
    }
    // These entries are looked up by name because the loop over the registered members does not
    // vouch for them.
    for (char const* key : {"Record.SoundFormat", "Record.SoundFormatInfo", "Default.DocPrefs.Comment.Title",
                            "Default.DocPrefs.Audio.MasterVolume", "Plugin.SearchPaths", "Plugin.SearchFlags"})
        EXPECT_TRUE(file.ContainsKey(key)) << key;
}

TEST(QVPrefsFileTest, MissingIllKindedAndUnstoredEntriesKeepTheirDefaults)
{
    AKDictionary file;
    // The current version, so the overrides for older files stay out of this test.
    file.SetValue("_Version", AKValueSetasUInt(4));
    file.SetValue("Gui.FramesPerSecond", AKValueSetasAKString("30"));  // text for a number
    file.SetValue("Osc.SendToHostPort", AKValueSetasSInt(-5));         // negative for an unsigned
    file.SetValue("General.ShowTooltips", AKValueSetasSInt(0));        // number for a bool
    file.SetValue("Player.SpeedMax", AKValueSetasFloat64(12.0));       // tag 3
    file.SetValue("Sequence.ScaleCoeffMax", AKValueSetasFloat64(50));  // tag 2
    file.SetValue("Record.SoundFormat", AKValueSetasSInt(3));
    file.SetValue("Plugin.SearchPaths", AKValueSetasAKString("/one/"));
    file.SetValue("Plugin.SearchFlags", AKValueSetasAKString("1"));
    // Text where a nested dictionary is expected: the document preferences must keep their
    // defaults.
    file.SetValue("Default.DocPrefs", AKValueSetasAKString("none"));
    // Shows that the ill-kinded entries do not end the reading: this one is still taken.
    file.SetValue("Gui.ShowObjectID", AKValueSetasBool(true));  // one good entry

    QVPrefs prefs;
    // Reading begins by setting the defaults. The refused text for this setting therefore leaves
    // 60 and not the 99 given here.
    prefs.SetupFromParametersString("Gui_FramesPerSecond=99");  // replaced by the defaults first
    ASSERT_EQ(prefs.ReadFromDictionary(file), 0);
    EXPECT_EQ(prefs.GetGuiFramesPerSecond(), 60u);
    EXPECT_EQ(prefs.GetOscSendToHostPort(), 5432u);
    EXPECT_TRUE(prefs.GetGeneralShowTooltips());
    EXPECT_EQ(prefs.GetPlayerSpeedMax(), 8.0);
    EXPECT_EQ(prefs.GetSequenceScaleCoeffMax(), 16.0);
    EXPECT_EQ(QVAudioFormatToAKString(prefs.GetRecordSoundFormat()), AKString("aiff"));
    EXPECT_TRUE(prefs.GetPluginSearchPaths().IsEmpty());
    EXPECT_TRUE(prefs.GetPluginSearchFlags().IsEmpty());
    EXPECT_TRUE(prefs.GetDefaultDocPrefs().GetCommentTitle().IsEmpty());
    EXPECT_TRUE(prefs.GetGuiShowObjectID());
    EXPECT_EQ(prefs.GetGuiSlateConstraint(), 0u);  // version 4: no override
}

TEST(QVPrefsFileTest, OlderVersionsGetTodaysDefaultsForAFewSettings)
{
    struct Case {
        char const* label;
        bool withVersion;
        unsigned int version;
        bool withEntries;
        bool overridden;
    };
    // A missing version is treated like an old one, even in an empty file, so the overrides apply
    // to both. They stop at version 4, and a higher number such as 5 is read as it stands.
    Case const cases[] = {
        {"no version", false, 0, true, true}, {"version 3", true, 3, true, true},
        {"version 0", true, 0, true, true},   {"version 4", true, 4, true, false},
        {"version 5", true, 5, true, false},  {"empty file", false, 0, false, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        AKDictionary file;
        // Cases without a version leave the key out altogether, which is tested apart from a
        // stored 0.
        if (c.withVersion)
            file.SetValue("_Version", AKValueSetasUInt(c.version));
        if (c.withEntries) {
            // All five values differ from both the defaults and the overrides, so each check below
            // can tell which source won.
            file.SetValue("Gui.ShowFPSGauges", AKValueSetasBool(true));
            file.SetValue("Gui.SlateConstraint", AKValueSetasUInt(2));
            file.SetValue("PlayerMulti.DefaultSpanDuration", AKValueSetasFloat64(5.0));
            file.SetValue("PlayerMulti.DefaultSpeed", AKValueSetasFloat64(3.0));
            file.SetValue("Gui.FramesPerSecond", AKValueSetasUInt(30));
        }
        QVPrefs prefs;
        prefs.ReadFromDictionary(file);
        // For the four overridden settings the file gives true, 2, 5.0 and 3.0, and an old version
        // turns these into false, 1, 1.0 and 0.0. The cases without an override all carry entries,
        // so the file's values can be expected there.
        EXPECT_EQ(prefs.GetGuiShowFPSGauges(), !c.overridden);
        EXPECT_EQ(prefs.GetGuiSlateConstraint(), c.overridden ? 1u : 2u);
        EXPECT_EQ(prefs.GetPlayerMultiDefaultSpanDuration(), c.overridden ? 1.0 : 5.0);
        EXPECT_EQ(prefs.GetPlayerMultiDefaultSpeed(), c.overridden ? 0.0 : 3.0);
        EXPECT_EQ(prefs.GetGuiFramesPerSecond(), c.withEntries ? 30u : 60u);  // other values stay
    }
    // A fresh start without any file keeps the plain default.
    QVPrefs fresh;
    // Compare the empty file above, which ends with 1: the override belongs to reading an old
    // dictionary and not to the defaults.
    fresh.SetupDefaults();
    EXPECT_EQ(fresh.GetGuiSlateConstraint(), 0u);
}

TEST(QVPrefsFileTest, AnUnreadableFileChangesNothing)
{
    TemporaryFolder folder;
    AKFilePath const path = folder.File("broken.plist");
    // Cut off inside a key, so the parser meets the end of the file with elements still open.
    WriteBytes(path, "<?xml version=\"1.0\"?>\n<plist><dict><key>Gui");
    QVPrefs prefs;
    ChangeStoredSettings(&prefs);
    // The copy has a registry that describes its own fields, so it can be compared later with the
    // preferences that went through the failed load.
    QVPrefs const before = prefs;
    AKLogErrorMute();
    EXPECT_EQ(prefs.LoadFromXmlFile(path), kAKErrorDictionaryXmlCantRead);
    EXPECT_NE(prefs.LoadFromXmlFile(folder.File("missing.plist")), 0);
    AKLogErrorUnmute();
    // A failed load must not reset to defaults first, otherwise all the changed settings would
    // differ from the copy.
    EXPECT_TRUE(prefs.GetMemberArray().AreEqualMemberValues(before.GetMemberArray()));
    EXPECT_EQ(prefs.GetPluginSearchPaths(), before.GetPluginSearchPaths());
    EXPECT_EQ(ReadBytes(path), "<?xml version=\"1.0\"?>\n<plist><dict><key>Gui");
}

TEST(QVPrefsFileTest, SavingOnlyIfModifiedWritesNothingUntilAChange)
{
    TemporaryFolder folder;
    AKFilePath const path = folder.File("prefs.plist");
    QVPrefs prefs;
    prefs.SetupDefaults();
    ASSERT_EQ(prefs.SaveToXmlFile(path, false), 0);
    // Loading clears the modified flag, which saving alone does not do. From here on the
    // preferences count as unchanged.
    ASSERT_EQ(prefs.LoadFromXmlFile(path), 0);
    // With the file gone, its presence after the next calls tells whether anything was written.
    AKFileUtils::RemoveFile(path);
    // Having nothing to save is a success, so the result is 0 although no file appears.
    EXPECT_EQ(prefs.SaveToXmlFile(path, true), 0);
    EXPECT_FALSE(AKFileUtils::FileExists(path));

    prefs.SetGuiShowObjectID(true);
    EXPECT_EQ(prefs.SaveToXmlFile(path, true), 0);
    EXPECT_TRUE(AKFileUtils::FileExists(path));
    EXPECT_TRUE(prefs.IsModified());  // saving leaves the flag to the caller

    AKLogErrorMute();
    // Saving to a given path does not create its folders, unlike saving to the default path, which
    // the first-run test covers.
    EXPECT_EQ(prefs.SaveToXmlFile(folder.File("no/such/folder/prefs.plist"), false), kAKErrorDictionaryXmlCantWrite);
    AKLogErrorUnmute();
}

// Points the user folders, and the settings folder inside them, at a
// fresh home for one test.
class FreshHome
{
public:
    FreshHome()
    {
        // The old values are noted before any is changed, since the destructor can restore only
        // what was read here.
        Keep("HOME", &mHome);
        Keep("XDG_DATA_HOME", &mDataHome);
        Keep("XDG_CONFIG_HOME", &mConfigHome);
        setenv("HOME", mFolder.Path().c_str(), 1);
        // Without this variable the data folder is looked for under HOME, which now lies in the
        // temporary folder.
        unsetenv("XDG_DATA_HOME");
        setenv("XDG_CONFIG_HOME", (mFolder.Path().String().StdString() + ".config").c_str(), 1);
        // The settings folder of a bundled program, several levels below a
        // home where none of them exists yet.
        QVStandardFolders::SetStandardPath(kQVStandardFolderSettings,
                                           AKFilePath(mFolder.Path().String() + ".local/share/Orvel-Player/Settings/"));
    }
    ~FreshHome()
    {
        // Drops the settings path set by the constructor, so that later tests do not inherit a
        // path into a removed folder.
        QVStandardFolders::TerminateStandardPaths();
        Restore("HOME", mHome);
        Restore("XDG_DATA_HOME", mDataHome);
        Restore("XDG_CONFIG_HOME", mConfigHome);
    }

    AKFilePath const& Path() const { return mFolder.Path(); }

private:
    struct Saved {
        // Tells a variable that was absent from one that was set to an empty text; the value alone
        // could not.
        bool set = false;
        std::string value;
    };
    static void Keep(char const* name, Saved* saved)
    {
        char const* value = getenv(name);
        saved->set = value != nullptr;
        // Copied into a string at once, because the pointer from getenv may become invalid when
        // the environment changes.
        saved->value = value != nullptr ? value : "";
    }
    static void Restore(char const* name, Saved const& saved)
    {
        // A variable that was absent before is removed again and not left behind as empty.
        if (saved.set)
            setenv(name, saved.value.c_str(), 1);
        else
            unsetenv(name);
    }

    // Declared first and so destroyed last. The destructor body has restored the environment
    // before the folder is removed.
    TemporaryFolder mFolder;
    Saved mHome;
    Saved mDataHome;
    Saved mConfigHome;
};

TEST(QVPrefsFileTest, AFirstRunCreatesTheSettingsFolderAndTheFile)
{
    FreshHome home;
    AKFilePath const path = QVPrefs::GetDefaultXmlFilePath();
    ASSERT_FALSE(path.IsEmpty());
    // Makes sure that the default path lies inside the temporary home before anything is written
    // to it.
    EXPECT_EQ(path.String().StdString().rfind(home.Path().String().StdString(), 0), 0u);
    EXPECT_EQ(path.FileName(), AKString("Orvel-Player-Prefs.plist"));
    ASSERT_FALSE(AKFileUtils::DirExists(QVStandardFolders::GetStandardPath(kQVStandardFolderSettings)));

    QVPrefs prefs;
    prefs.SetupDefaults();
    // A missing file is not an error here: the defaults are written, and the folder levels that do
    // not exist yet are made on the way.
    ASSERT_EQ(prefs.LoadFromDefaultXmlFile(), 0);
    ASSERT_TRUE(AKFileUtils::FileExists(path));

    // The next start reads that file; its values replace the defaults.
    prefs.SetGuiFramesPerSecond(25);
    ASSERT_EQ(prefs.SaveToDefaultXmlFile(true), 0);
    QVPrefs next;
    next.SetupDefaults();
    ASSERT_EQ(next.LoadFromDefaultXmlFile(), 0);
    EXPECT_EQ(next.GetGuiFramesPerSecond(), 25u);
    EXPECT_EQ(next.GetGuiSlateConstraint(), 0u);  // a version-4 file: no override

    // A settings folder removed while running is made again on saving.
    std::system(("rm -rf '" + QVStandardFolders::GetStandardPath(kQVStandardFolderSettings).String().StdString() + "'")
                    .c_str());
    // Loading left the flag clear, so it is set by hand; otherwise the save would return 0 without
    // making the folder again.
    next.SetModified(true);
    EXPECT_EQ(next.SaveToDefaultXmlFile(true), 0);
    EXPECT_TRUE(AKFileUtils::FileExists(path));
}

TEST(QVPrefsFileTest, ADamagedFileIsSetAsideAndTheDefaultsWrittenInItsPlace)
{
    FreshHome home;
    AKFilePath const path = QVPrefs::GetDefaultXmlFilePath();
    std::string const damaged = "<?xml version=\"1.0\"?>\n<plist><dict><key>Gui";
    AKFilePath const aside(path.String().StdString() + ".bad");
    // The notices are shared by the whole program. Taking them empties the list, so the count
    // below includes nothing from earlier tests.
    AKUserNotices::sShared.Take();
    {
        QVPrefs prefs;
        prefs.SetupDefaults();
        // Creates the settings folder, which WriteBytes needs because it does not make folders
        // itself.
        ASSERT_EQ(prefs.SaveToDefaultXmlFile(false), 0);
        WriteBytes(path, damaged);
        LogCapture log;
        // Reports success, since the program can go on with the defaults; the user learns of it
        // through the notice.
        EXPECT_EQ(prefs.LoadFromDefaultXmlFile(), 0);
        // The damaged bytes are moved aside unaltered, so nothing the user had in the file is
        // lost.
        EXPECT_EQ(ReadBytes(aside), damaged);
        AKDictionary written;
        EXPECT_EQ(written.LoadFromXmlFile(path, true), 0) << "the defaults are written in its place";
        AKStringArray const notices = AKUserNotices::sShared.Take();
        ASSERT_EQ(notices.Count(), 1u);
        std::string const text = notices[0].StdString();
        // The text ends at the minus sign, which leaves the error number open.
        EXPECT_NE(text.find("The preferences file could not be read (Error -"), std::string::npos) << text;
        EXPECT_NE(text.find(":\n\"" + path.String().StdString() + "\"\nIt has been kept as:\n\"" +
                            aside.String().StdString() + "\"\nThe default preferences are used."),
                  std::string::npos)
            << text;
    }
    {
        // A file that cannot even be set aside (a folder holds its new name)
        // is never written over.
        AKFileUtils::RemoveFile(aside);
        // A folder that is not empty cannot be replaced by renaming a file to its name, so setting
        // the damaged file aside must fail.
        std::filesystem::create_directories(aside.String().StdString() + "/keep");
        WriteBytes(path, damaged);
        QVPrefs prefs;
        prefs.SetupDefaults();
        LogCapture log;
        // Unlike the first case, the reading error is passed on, because the damaged file is still
        // in its place.
        EXPECT_EQ(prefs.LoadFromDefaultXmlFile(), kAKErrorDictionaryXmlCantRead);
        // Marks the preferences modified, so the save below really tries to write and is not
        // skipped as unchanged.
        prefs.SetGuiFramesPerSecond(25);
        // The load that failed keeps the default file closed to saving, so the only copy of the
        // user's settings survives.
        EXPECT_EQ(prefs.SaveToDefaultXmlFile(true), kAKErrorFileCantWrite);
        EXPECT_EQ(ReadBytes(path), damaged);
        // No notice is left in this case, as the text about a kept file would not be true.
        EXPECT_TRUE(AKUserNotices::sShared.IsEmpty());
    }
}

}  // namespace

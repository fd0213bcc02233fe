// Plug-in presets: keys, name treatment, adding, renaming and removing, the
// lists for the presets dialog, and the presets file, byte for byte, with
// its missing and damaged cases.

#include "foundation/values/AKDictionary.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/support/LogCapture.h"
#include "tests/audio/plugins/PluginTestFixtures.h"
#include "audio/plugins/QVPluginPresetMgr.h"
#include "foundation/files/AKFileSystemText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// An Audio Unit of type "aufx" and sub-type "bpas".
constexpr QVPluginDescUID kBandPass = 0x6175667862706173ull;
// A second plug-in, used to show that presets of the same name under different UIDs do not affect
// each other.
constexpr QVPluginDescUID kOther = 0x7673743300000042ull;

// "Café" in the program's Mac Roman text, and its UTF-8 bytes.
constexpr char kCafeMacRoman[] = "Caf\x8E";
// Text enters the manager as 43 61 66 8E; keys and file must hold 43 61 66 C3 A9.
constexpr char kCafeUTF8[] = "Caf\xC3\xA9";

AKMemoryBlock Block(std::initializer_list<unsigned char> bytes)
{
    std::vector<unsigned char> const data(bytes);
    return AKMemoryBlock(data.data(), static_cast<unsigned int>(data.size()));
}

// A file that cannot be opened gives an empty vector, so a comparison with expected bytes fails
// instead of the helper reporting an error.
std::vector<unsigned char> ReadAll(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole content and creates the file if needed, but the folder must already exist.
void WriteAll(std::string const& path, std::vector<unsigned char> const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// --- The binary dictionary layout, written out by hand ---

using Bytes = std::vector<unsigned char>;

// The left side is taken by value and appended to, so the operands stay unchanged and a layout can
// be written as one long sum.
Bytes operator+(Bytes a, Bytes const& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Lowest byte first, whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
Bytes U32(uint32_t value)
{
    return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

// The low half goes first, so the eight bytes are also in lowest-first order.
Bytes U64(uint64_t value) { return U32(static_cast<uint32_t>(value)) + U32(static_cast<uint32_t>(value >> 32)); }

// Bytes followed by NULs up to a multiple of 4.
Bytes Padded(std::string const& text)
{
    // "Date" has 4 bytes and stays as it is, "State" has 5 and grows to 8, and an empty text stays
    // empty. No extra NUL is added to a length that already fits.
    Bytes bytes(text.begin(), text.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    return bytes;
}

// The string file form: the padded length, then the padded UTF-8 bytes.
Bytes Str(std::string const& utf8) { return U32(static_cast<uint32_t>(Padded(utf8).size())) + Padded(utf8); }

// A chunk: the signature's letters, the payload's size, the payload.
Bytes Chunk(char const* signature, Bytes const& payload)
{
    // Takes exactly four letters, so the signature must have at least that many; its closing NUL
    // is left out. The size excludes these 8 bytes of header: a date has size 8 but takes up 16
    // bytes.
    return Bytes(signature, signature + 4) + U32(static_cast<uint32_t>(payload.size())) + payload;
}

Bytes PresetChunk(std::string const& nameUTF8, uint64_t date, std::string const& state)
{
    // The state may hold any bytes, zeros included, so its true length is stored ahead of the
    // padding. "warm!" gives the length 5, then 8 bytes, a payload of 12. The name has no such
    // length: its chunk size already counts the padding.
    return Chunk("dict", U32(3) + Str("Date") + Chunk("intg", U64(date)) + Str("Name") +
                             Chunk("strg", Padded(nameUTF8)) + Str("State") +
                             Chunk("bina", U32(static_cast<uint32_t>(state.size())) + Padded(state)));
}

class QVPluginPresetMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvel-presets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mDir = pattern;
        // Sends the default presets file into this test's own temporary folder, so real settings
        // are not touched.
        mServices.mSettingsDir = AKFilePath((mDir + "/").c_str());
        QVAudioServices::Install(&mServices);
    }
    void TearDown() override
    {
        QVAudioServices::Install(nullptr);
        std::filesystem::remove_all(mDir);
    }

    // Must match the name that the default load and save build from the settings folder.
    std::string FilePath() const { return mDir + "/Orvel-Player-PluginPresets"; }

    AKDictionary const* PluginEntry(QVPluginDescUID uid) const
    {
        AKDictionary presets;
        mPresets.WriteToDictionary(&presets);
        // The pointer returned below leads into this copy, since the local dictionary ends with
        // the call. It is therefore valid only until the next call of PluginEntry; it is null when
        // the plug-in has no entry.
        mCopy = presets;
        return mCopy.GetValue(QVPluginPresetMgr::_LowGenerateKey(uid)).GetasAKDictionary();
    }

    std::vector<std::string> Names(QVPluginDescUID uid) const
    {
        AKStringArray names;
        // The result is not checked: for a plug-in without presets the list simply stays empty.
        // Dates are optional and not asked for.
        mPresets.GetPresetNamesForPlugin(uid, &names, nullptr);
        std::vector<std::string> result;
        for (AKString const& name : names)
            result.push_back(name.c_str());
        return result;
    }

    std::string mDir;
    FakeAudioServices mServices;
    QVPluginPresetMgr mPresets;
    mutable AKDictionary mCopy;
};

TEST(QVPluginPresetKeysTest, KeysAreHexadecimalFormsOfTheBytes)
{
    // The UID's lowest byte, 73, comes first, each byte as two capital hexadecimal digits after an
    // underscore. Such keys contain no dot, so they can be joined into dotted paths whatever the
    // preset is called.
    EXPECT_EQ(QVPluginPresetMgr::_LowGenerateKey(kBandPass), "_7361706278667561");
    EXPECT_EQ(QVPluginPresetMgr::_LowGenerateKey(QVPluginDescUID(1)), "_0100000000000000");
    // An empty key is the sign that the UID or name cannot be used.
    EXPECT_EQ(QVPluginPresetMgr::_LowGenerateKey(kQVNullPluginDescUID), "");
    EXPECT_EQ(QVPluginPresetMgr::_LowGenerateKey(AKString("Warm")), "_5761726D");
    // The key is made from the UTF-8 form, so the single byte 8E appears as C3A9.
    EXPECT_EQ(QVPluginPresetMgr::_LowGenerateKey(AKString(kCafeMacRoman)), "_436166C3A9");
    EXPECT_EQ(QVPluginPresetMgr::_LowGenerateKey(AKString()), "");
}

TEST(QVPluginPresetKeysTest, NamesLoseOuterBlanksAndKeep64Characters)
{
    // Spaces and tabs go from both ends only; the blank inside the name stays. A name of nothing
    // but blanks becomes empty.
    EXPECT_EQ(QVPluginPresetMgr::_LowTreatInputName(" \t Warm Pad \t"), "Warm Pad");
    EXPECT_EQ(QVPluginPresetMgr::_LowTreatInputName(" \t "), "");
    std::string const seventy(70, 'x');
    EXPECT_EQ(QVPluginPresetMgr::_LowTreatInputName(seventy).Length(), 64u);
}

// A name beyond Mac Roman near the limit keeps whole characters, 64 at
// most, and names the same preset when given again.
TEST(QVPluginPresetKeysTest, NamesBeyondMacRomanAreCutAtACharacter)
{
    // The literal is split before the "d" because a hexadecimal escape takes in all the hex digits
    // that follow: "\xB3d" would be read as one number.
    std::string const name = "\xC5\x81\xC3\xB3"
                             "d\xC5\xBA \xE9\x9F\xB3 \xE2\x99\xAB ";  // 9 characters
    std::string seven;                                                // 63 characters
    for (int i = 0; i < 7; ++i)
        seven += name;
    // The first case has 63 + 1 = 64 characters and stays whole. The second has 65 and loses one
    // complete character, not part of its bytes. The third starts with a blank, which has to go
    // before the cut or it would use up one of the 64.
    struct Case {
        std::string given;
        std::string treated;
    } const cases[] = {
        {seven + "x", seven + "x"},
        {seven + "\xE2\x99\xAB\xE9\x9F\xB3", seven + "\xE2\x99\xAB"},
        {" " + seven + "\xC5\x81\xC5\x81", seven + "\xC5\x81"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.given);
        AKString const treated = QVPluginPresetMgr::_LowTreatInputName(AKEnginePathTextFromSystemText(c.given));
        EXPECT_EQ(AKSystemTextFromEnginePathText(treated), c.treated);
        // Treating a treated name must change nothing, because a name read from a list is treated
        // again when it is used to find its preset.
        EXPECT_EQ(QVPluginPresetMgr::_LowTreatInputName(treated), treated);
    }
}

TEST_F(QVPluginPresetMgrTest, TheFileMatchesTheDictionaryLayoutByteForByte)
{
    ASSERT_TRUE(mPresets.AddPreset(kBandPass, "Warm", Block({'w', 'a', 'r', 'm', '!'}), false));
    ASSERT_TRUE(mPresets.AddPreset(kBandPass, kCafeMacRoman, Block({1, 2, 3, 4}), false));
    // Fixed dates, so that the bytes are known.
    AKDictionary presets;
    // AddPreset stamps the current time, so the presets are exported, given fixed dates and read
    // back in. Each path names the plug-in's key, the preset's key and the field.
    mPresets.WriteToDictionary(&presets);
    presets.SetValue("_7361706278667561._5761726D.Date", AKValueSetasUInt(1500000000));
    presets.SetValue("_7361706278667561._436166C3A9.Date", AKValueSetasUInt(1600000000));
    mPresets.ReadFromDictionary(presets);
    // True means that only changes are written. Reading from a dictionary does not clear the
    // changes made by the two AddPreset calls, so the file is written here.
    ASSERT_EQ(mPresets.SaveToDefaultBinFile(true), 0);

    // Entries are written in key order, not in the order of adding: "_43..." stands before
    // "_57...", although Warm was added first.
    Bytes const golden =
        Chunk("dict", U32(1) + Str("_7361706278667561") +
                          Chunk("dict", U32(2) + Str("_436166C3A9") +
                                            PresetChunk(kCafeUTF8, 1600000000, std::string("\x01\x02\x03\x04", 4)) +
                                            Str("_5761726D") + PresetChunk("Warm", 1500000000, "warm!")));
    EXPECT_EQ(ReadAll(FilePath()), golden);

    // And the file reads back into the same presets.
    QVPluginPresetMgr reloaded;
    ASSERT_EQ(reloaded.LoadFromDefaultBinFile(), 0);
    AKStringArray names;
    ATNumberArray<unsigned int, unsigned int, 32> dates;
    ASSERT_TRUE(reloaded.GetPresetNamesForPlugin(kBandPass, &names, &dates));
    ASSERT_EQ(names.Count(), 2u);
    // The name is UTF-8 in the file but comes back in the program's own text form.
    EXPECT_EQ(names[0], kCafeMacRoman);
    EXPECT_EQ(names[1], "Warm");
    // Names and dates are parallel lists: equal indexes describe the same preset.
    EXPECT_EQ(dates[0], 1600000000u);
    EXPECT_EQ(dates[1], 1500000000u);
    AKMemoryBlock state;
    ASSERT_TRUE(reloaded.GetPreset(kBandPass, "Warm", &state));
    EXPECT_EQ(state, Block({'w', 'a', 'r', 'm', '!'}));
    EXPECT_FALSE(reloaded.IsModified());
}

TEST_F(QVPluginPresetMgrTest, TreatedNamesNameTheSamePreset)
{
    ASSERT_TRUE(mPresets.AddPreset(kBandPass, "  Warm  ", Block({7}), false));
    EXPECT_TRUE(mPresets.ExistsPreset(kBandPass, "Warm"));
    EXPECT_TRUE(mPresets.ExistsPreset(kBandPass, "\tWarm"));
    // The stored "  Warm  " was trimmed first, so this is a clash with an existing name and is
    // refused without overwrite.
    EXPECT_FALSE(mPresets.AddPreset(kBandPass, "Warm", Block({8}), false));
    EXPECT_EQ(Names(kBandPass), std::vector<std::string>{"Warm"});

    // 70 characters, cut to the sixty "a" and "bcde". Asking with the cut name must find the same
    // preset.
    std::string const seventy = std::string(60, 'a') + "bcdefghijk";
    ASSERT_TRUE(mPresets.AddPreset(kBandPass, seventy.c_str(), Block({9}), false));
    EXPECT_TRUE(mPresets.ExistsPreset(kBandPass, seventy.substr(0, 64).c_str()));
    EXPECT_EQ(Names(kBandPass)[1], seventy.substr(0, 64));  // "W" (57) sorts before "a" (61)
}

TEST_F(QVPluginPresetMgrTest, UnusableNamesAndUIDZeroAreRefusedEverywhere)
{
    AKMemoryBlock state = Block({1});
    ASSERT_TRUE(mPresets.AddPreset(kBandPass, "Warm", state, false));
    struct Case {
        QVPluginDescUID uid;
        char const* name;
    };
    // One unusable UID with a good name, then two names that are empty after trimming. Overwrite
    // is on below, to show that it does not lift the refusal.
    for (Case const c : {Case{kQVNullPluginDescUID, "Warm"}, Case{kBandPass, "   "}, Case{kBandPass, ""}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(mPresets.AddPreset(c.uid, c.name, state, true));
        EXPECT_FALSE(mPresets.ExistsPreset(c.uid, c.name));
        EXPECT_FALSE(mPresets.GetPreset(c.uid, c.name, &state));
        // A failed GetPreset clears the output, so the block is filled again afterwards for the
        // next round.
        EXPECT_TRUE(state.IsEmpty());
        state = Block({1});
        EXPECT_FALSE(mPresets.RemovePreset(c.uid, c.name));
        AKString newName = "Cold";
        EXPECT_FALSE(mPresets.RenamePreset(c.uid, c.name, &newName, nullptr));
        newName = c.name;
        // Here the old name is good and the new one is not, or the UID is zero. The new name is
        // passed by pointer and may be rewritten, so it is set before each call.
        EXPECT_FALSE(mPresets.RenamePreset(c.uid, "Warm", &newName, nullptr));
    }
    AKStringArray names = {"stale"};
    EXPECT_FALSE(mPresets.GetPresetNamesForPlugin(kQVNullPluginDescUID, &names, nullptr));
    EXPECT_TRUE(names.IsEmpty());
    EXPECT_EQ(Names(kBandPass), std::vector<std::string>{"Warm"});
}

TEST_F(QVPluginPresetMgrTest, AddingOverAnExistingNameNeedsOverwrite)
{
    ASSERT_TRUE(mPresets.AddPreset(kBandPass, "Warm", Block({1}), false));
    AKDictionary presets;
    mPresets.WriteToDictionary(&presets);
    // A date of 12 is far from any current time, so it shows at once whether a call has stamped
    // the preset, without waiting for the clock to move.
    presets.SetValue("_7361706278667561._5761726D.Date", AKValueSetasUInt(12));
    mPresets.ReadFromDictionary(presets);

    EXPECT_FALSE(mPresets.AddPreset(kBandPass, "Warm", Block({2}), false));
    ATNumberArray<unsigned int, unsigned int, 32> dates;
    AKMemoryBlock state;
    mPresets.GetPresetNamesForPlugin(kBandPass, nullptr, &dates);
    // The refused call must leave both date and state as they were.
    EXPECT_EQ(dates[0], 12u);
    ASSERT_TRUE(mPresets.GetPreset(kBandPass, "Warm", &state));
    EXPECT_EQ(state, Block({1}));

    EXPECT_TRUE(mPresets.AddPreset(kBandPass, "Warm", Block({2}), true));
    mPresets.GetPresetNamesForPlugin(kBandPass, nullptr, &dates);
    // Overwriting replaces the state and gives the preset a new date.
    EXPECT_GT(dates[0], 12u);
    ASSERT_TRUE(mPresets.GetPreset(kBandPass, "Warm", &state));
    EXPECT_EQ(state, Block({2}));
    EXPECT_TRUE(mPresets.IsModified());
}

TEST_F(QVPluginPresetMgrTest, RenamingKeepsDateAndStateAndRefusesClashes)
{
    ASSERT_TRUE(mPresets.AddPreset(kBandPass, "Warm", Block({1}), false));
    ASSERT_TRUE(mPresets.AddPreset(kBandPass, "Cold", Block({2}), false));
    AKDictionary before;
    mPresets.WriteToDictionary(&before);
    AKValue const warmDate = before.GetValue("_7361706278667561._5761726D.Date");

    AKString newName = " Warm";
    // Starts as true to prove that the call writes it. Renaming to the same name fails, but it is
    // not reported as taken. The new name comes back trimmed even so.
    bool taken = true;
    EXPECT_FALSE(mPresets.RenamePreset(kBandPass, "Warm", &newName, &taken));
    EXPECT_FALSE(taken);
    EXPECT_EQ(newName, "Warm");

    newName = "Cold ";
    EXPECT_FALSE(mPresets.RenamePreset(kBandPass, "Warm", &newName, &taken));
    EXPECT_TRUE(taken);
    EXPECT_EQ(newName, "Cold");

    // The preset to be renamed does not exist, so the call fails without calling the new name
    // taken. The line for kOther covers a plug-in with no presets at all.
    newName = "Missing";
    EXPECT_FALSE(mPresets.RenamePreset(kBandPass, "Nowhere", &newName, &taken));
    EXPECT_FALSE(taken);
    EXPECT_FALSE(mPresets.RenamePreset(kOther, "Warm", &newName, &taken));

    newName = "  Hot\t";
    ASSERT_TRUE(mPresets.RenamePreset(kBandPass, "Warm", &newName, &taken));
    EXPECT_EQ(newName, "Hot");
    EXPECT_FALSE(mPresets.ExistsPreset(kBandPass, "Warm"));
    EXPECT_EQ(Names(kBandPass), (std::vector<std::string>{"Cold", "Hot"}));
    AKDictionary after;
    mPresets.WriteToDictionary(&after);
    // "Hot" is 48 6F 74.
    EXPECT_EQ(after.GetValue("_7361706278667561._486F74.Date"), warmDate);
    AKMemoryBlock state;
    ASSERT_TRUE(mPresets.GetPreset(kBandPass, "Hot", &state));
    EXPECT_EQ(state, Block({1}));
}

TEST_F(QVPluginPresetMgrTest, RemovingTheLastPresetRemovesThePluginEntry)
{
    ASSERT_TRUE(mPresets.AddPreset(kBandPass, "Warm", Block({1}), false));
    ASSERT_TRUE(mPresets.AddPreset(kBandPass, "Cold", Block({2}), false));
    ASSERT_TRUE(mPresets.AddPreset(kOther, "Warm", Block({3}), false));
    EXPECT_FALSE(mPresets.RemovePreset(kBandPass, "Hot"));
    EXPECT_TRUE(mPresets.RemovePreset(kBandPass, "Warm"));
    // One preset is left, so the plug-in's entry must still be there. It goes with the last one,
    // so no empty entry remains.
    ASSERT_NE(PluginEntry(kBandPass), nullptr);
    EXPECT_TRUE(mPresets.RemovePreset(kBandPass, " Cold"));
    EXPECT_EQ(PluginEntry(kBandPass), nullptr);
    // With both outputs null the call only answers whether the plug-in has presets.
    EXPECT_FALSE(mPresets.GetPresetNamesForPlugin(kBandPass, nullptr, nullptr));
    EXPECT_TRUE(mPresets.ExistsPreset(kOther, "Warm"));
}

TEST_F(QVPluginPresetMgrTest, OnlyListedPluginsWithPresetsAreOffered)
{
    FakePluginHost* const host = new FakePluginHost();
    host->mList.Push(QVPluginDesc(kBandPass, kQVPluginFormatAudioUnit, "Band Pass", "aufx,bpas,none/", 2, 2));
    host->mList.Push(FakeDesc(kOther, "Alpha"));
    host->mList.Push(FakeDesc(0x7673743300000043ull, "Without Presets"));
    // The manager takes ownership of the host. This fixture does not terminate the shared manager,
    // so the test does so itself at its end.
    QVPluginMgr::sShared.SetQVLibExtendedFunctions(host);
    QVPluginMgr::sShared.InitializeWithCurrentPrefs();

    ASSERT_TRUE(mPresets.AddPreset(kOther, "One", Block({1}), false));
    ASSERT_TRUE(mPresets.AddPreset(kBandPass, "Two", Block({2}), false));
    // This UID is not in the manager's list, so it cannot be offered. Its preset must still be
    // kept, as checked below.
    ASSERT_TRUE(mPresets.AddPreset(0x1234, "Unlisted", Block({3}), false));

    QVPluginDescArray descs;
    descs.Push(FakeDesc(1, "stale"));
    EXPECT_TRUE(mPresets.GetPluginsThatHavePresets(&descs));
    ASSERT_EQ(descs.Count(), 2u);
    EXPECT_EQ(descs[0].GetName(), "AU-Band Pass");  // the manager's name order
    EXPECT_EQ(descs[1].GetName(), "VST3-Alpha");
    EXPECT_TRUE(mPresets.ExistsPreset(0x1234, "Unlisted"));

    QVPluginMgr::sShared.Terminate();
    // After Terminate only "No Plugin" is listed, so the presets match nothing: the call returns
    // false and clears the old result.
    EXPECT_FALSE(mPresets.GetPluginsThatHavePresets(&descs));
    EXPECT_TRUE(descs.IsEmpty());
}

TEST_F(QVPluginPresetMgrTest, WithoutFileOrChangesNothingIsWritten)
{
    // At the default place a missing file counts as having no presets and gives 0, unlike
    // LoadFromBinFile with a path, which reports an error.
    EXPECT_EQ(mPresets.LoadFromDefaultBinFile(), 0);
    EXPECT_EQ(mPresets.SaveToDefaultBinFile(true), 0);
    EXPECT_FALSE(std::filesystem::exists(FilePath()));

    // Copies do not count as changes.
    AKDictionary presets;
    presets.SetValue("_0100000000000000._41.Name", AKValueSetasAKString("A"));
    mPresets.ReadFromDictionary(presets);
    EXPECT_EQ(mPresets.SaveToDefaultBinFile(true), 0);
    EXPECT_FALSE(std::filesystem::exists(FilePath()));
    // False writes even without changes, so the copied presets now reach the disk.
    EXPECT_EQ(mPresets.SaveToDefaultBinFile(false), 0);
    EXPECT_TRUE(std::filesystem::exists(FilePath()));
}

TEST_F(QVPluginPresetMgrTest, WithoutASettingsFolderSavingFails)
{
    mServices.mSettingsDir.Clear();
    EXPECT_EQ(mPresets.LoadFromDefaultBinFile(), 0);
    // A change is needed here: without one, saving returns 0 and has nothing to write.
    ASSERT_TRUE(mPresets.AddPreset(kBandPass, "Warm", Block({1}), false));
    LogCapture capture;
    EXPECT_EQ(mPresets.SaveToDefaultBinFile(true), kAKErrorCantFindDirectory);
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST_F(QVPluginPresetMgrTest, ADamagedFileIsSetAsideBeforeTheNextSave)
{
    // The size field reads FF FF 00 00, which is 65535, but only one byte follows, so the chunk
    // runs past the end of the file.
    Bytes const damaged = {'d', 'i', 'c', 't', 0xFF, 0xFF, 0, 0, 1};
    WriteAll(FilePath(), damaged);
    {
        // The load's own messages end with this inner scope, so they do not count in the later
        // capture.
        LogCapture capture;
        EXPECT_NE(mPresets.LoadFromDefaultBinFile(), 0);
    }
    EXPECT_FALSE(mPresets.GetPresetNamesForPlugin(kBandPass, nullptr, nullptr));

    // Nothing changed: nothing is written, the damaged file stays as it is.
    EXPECT_EQ(mPresets.SaveToDefaultBinFile(true), 0);
    EXPECT_EQ(ReadAll(FilePath()), damaged);

    ASSERT_TRUE(mPresets.AddPreset(kBandPass, "Warm", Block({1}), false));
    LogCapture capture;
    // The manager remembers the failed load. It moves the damaged file to ".bad" before writing,
    // and one log line names that place.
    ASSERT_EQ(mPresets.SaveToDefaultBinFile(true), 0);
    EXPECT_EQ(ReadAll(FilePath() + ".bad"), damaged);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find(FilePath() + ".bad"), std::string::npos);

    QVPluginPresetMgr reloaded;
    ASSERT_EQ(reloaded.LoadFromDefaultBinFile(), 0);
    EXPECT_TRUE(reloaded.ExistsPreset(kBandPass, "Warm"));

    // Set aside once: the next save just writes.
    ASSERT_TRUE(mPresets.AddPreset(kBandPass, "Cold", Block({2}), false));
    ASSERT_EQ(mPresets.SaveToDefaultBinFile(true), 0);
    // The second save must not move the good file over the damaged bytes. The same capture is
    // still running, so its count of one shows that no new message came either.
    EXPECT_EQ(ReadAll(FilePath() + ".bad"), damaged);
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST_F(QVPluginPresetMgrTest, ADamagedFileThatCannotBeSetAsideIsNotOverwritten)
{
    Bytes const damaged = {'x', 'y', 'z'};
    WriteAll(FilePath(), damaged);
    // A non-empty folder where the damaged file would go.
    std::filesystem::create_directory(FilePath() + ".bad");
    // The file inside keeps the folder from being empty, so the damaged file cannot be moved to
    // that name.
    WriteAll(FilePath() + ".bad/keep", {1});
    {
        LogCapture capture;
        EXPECT_NE(mPresets.LoadFromBinFile(FilePath().c_str()), 0);
    }
    ASSERT_TRUE(mPresets.AddPreset(kBandPass, "Warm", Block({1}), false));
    LogCapture capture;
    // If setting aside fails, the save gives up with an error and one log line; the unreadable
    // bytes stay in place and the presets are not written.
    EXPECT_EQ(mPresets.SaveToBinFile(FilePath().c_str(), true), kAKErrorFileCantWrite);
    EXPECT_EQ(ReadAll(FilePath()), damaged);
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST_F(QVPluginPresetMgrTest, AMissingFileIsNotSetAside)
{
    {
        LogCapture capture;
        // Loading from a given path reports a missing file as an error, but this must not be
        // remembered as damage: the next save just creates the file and leaves no ".bad".
        EXPECT_NE(mPresets.LoadFromBinFile(FilePath().c_str()), 0);
    }
    ASSERT_TRUE(mPresets.AddPreset(kBandPass, "Warm", Block({1}), false));
    ASSERT_EQ(mPresets.SaveToBinFile(FilePath().c_str(), true), 0);
    EXPECT_FALSE(std::filesystem::exists(FilePath() + ".bad"));
    EXPECT_TRUE(std::filesystem::exists(FilePath()));
}

}  // namespace

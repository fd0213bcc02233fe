// A player's value or its plug-in's changed by another thread while a save
// writes the document: the change is in the file or the document is still
// modified, and then the next save holds it. Each row streams one door's
// values into a sequence of a document of 300 while the main thread saves
// through one of the C-style interface's saves, and stops the door as the
// file is renamed into place (the save's last step before the document
// takes it), so that the door's last value comes after the save read the
// values. The doors: the OSC receive thread's interpreter, a MIDI input's
// control changes, and a host's audio thread pulling blocks while a
// presets recall glides the value (presets hold no plug-in value, and no
// MIDI patch reaches one).

#include "control/cstyle/QVUniversalProcs.h"
#include "control/midi/QVMidiGandler.h"
#include "control/midi/QVMidiPatcher.h"
#include "control/osc/QVOscInterpreter.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVPresetsBlock.h"
#include "engine/preferences/QVPrefs.h"
#include "audio/plugins/QVPluginDesc.h"
#include "audio/plugins/QVPluginInstance.h"
#include "audio/plugins/QVPluginMgr.h"
#include "audio/plugins/QVPluginMgrLibext.h"
#include "tree/AKTree.h"
#include "tests/control/osc/QVOscEngineFixture.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSequences = 300;
constexpr int kWatched = 150;
constexpr unsigned int kChannels = 2;
constexpr unsigned int kBlock = 64;
// The file keeps a volume to single precision.
constexpr double kStored = 1e-5;

void NoLog(char const*) {}

// A plug-in of one value, which is its whole state; any thread sets it.
constexpr QVPluginDescUID kLevelUID = 0x6C6576656C000001ull;

class Level : public QVPluginInstance
{
public:
    explicit Level(QVPluginDesc const& desc) : QVPluginInstance(desc) {}
    bool SetStateInformation(AKMemoryBlock const& state) override
    {
        double value = 0.0;
        if (state.Size() != sizeof(value))
            return false;
        std::memcpy(&value, state.Data(), sizeof(value));
        mValue.store(value);
        return true;
    }
    bool GetStateRunningIfStale(AKMemoryBlock* state) override
    {
        double const value = mValue.load();
        state->Allocate(sizeof(value), false);
        std::memcpy(state->Data(), &value, sizeof(value));
        return true;
    }
    void PrepareAudioResources(QVAudioInfo const&) override {}
    void ReleaseAudioResources() override {}
    bool ShowPluginWindow(bool) override { return false; }
    unsigned int GetParameterCount() const override { return 1; }
    double GetParameterValue(unsigned int) const override { return mValue.load(); }
    void SetParameterValue(unsigned int, double value) override { mValue.store(value); }
    void ApplyRTFilterSelf(QXSampleBuffer<double>*, bool, bool) const override {}

private:
    std::atomic<double> mValue{0.0};
};

class LevelHost : public QVPluginMgrLibext
{
public:
    LevelHost() : QVPluginMgrLibext(&QVPluginMgr::sShared) {}
    void GrabCurrentPluginList(QVPluginDescArray* descs) const override
    {
        descs->Push(QVPluginDesc(kLevelUID, kQVPluginFormatVST3, "Level", "/plugins/Level", 2, 2));
    }
    QVPluginInstance* CreatePluginInstance(QVPluginDesc const& desc, QVAudioInfo const&) override
    {
        return new Level(desc);
    }
};

class HostEngine : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_EQ(_QX_initialize("RealTime=1;HostIdle=0;", &NoLog), 0);
        QVMidiGandler::sShared.InitializeWithCurrentPrefs();
        QVPluginMgr::sShared.SetQVLibExtendedFunctions(new LevelHost());
        if (QVPluginMgr::sShared.IsInitialized())
            QVPluginMgr::sShared.SynchronizePluginList();
        else
            QVPluginMgr::sShared.InitializeWithCurrentPrefs();
    }
    void TearDown() override
    {
        QVMidiGandler::sShared.Terminate();
        EXPECT_EQ(_QX_terminate(), 0);
    }
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new HostEngine());

class QuietSender : public QVOscSenderLibext
{
public:
    bool Connect(AKString const&, uint32_t, bool) override { return true; }
    void Disconnect() override {}
    bool IsConnected() const override { return true; }
    bool SendPacket(char const*, int) override { return true; }
};

// The inode and change time of a file, which a rename into place changes;
// zeros when there is none.
struct FileIdentity {
    ino_t inode = 0;
    long long changed = 0;
    bool operator==(FileIdentity const& other) const { return inode == other.inode && changed == other.changed; }
};

FileIdentity IdentityOf(std::string const& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return {};
    return {info.st_ino, static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec};
}

// One door: sets up what it needs on the main thread, then acts once per
// call on its own thread on the value `read` reads.
struct Door {
    char const* name;
    std::function<void(int document, QVObjectSequence* watched)> prepare;
    std::function<void(int document, QVObjectSequence* watched, unsigned int step)> act;
    double (*read)(QVObjectSequence const& watched);
};

double Volume(QVObjectSequence const& watched) { return watched.GetUserVolume(); }
double PluginValue(QVObjectSequence const& watched) { return watched.GetPluginParameter(0); }

void NoPreparation(int, QVObjectSequence*) {}

void AttachLevel(int, QVObjectSequence* watched) { ASSERT_TRUE(watched->AttachPlugin(kLevelUID)); }

void OscPluginValue(int, QVObjectSequence*, unsigned int step)
{
    static QuietSender sender;
    QVOscInterpreter interpreter(sender);
    std::string const packet =
        osctest::Quorvex("plugin", ":S150", "param", int32_t(0), "value", 0.001 * double(step % 1000));
    interpreter.InterpretPacket(packet.data(), int(packet.size()), nullptr);
}

void OscVolume(int, QVObjectSequence*, unsigned int step)
{
    static QuietSender sender;
    QVOscInterpreter interpreter(sender);
    double const volume = -40.0 + 0.01 * double(step % 4000);
    std::string const packet = osctest::Quorvex("sequence", ":S150", "volume", volume);
    interpreter.InterpretPacket(packet.data(), int(packet.size()), nullptr);
}

void MidiPatchVolume(int, QVObjectSequence* watched)
{
    QVMidiParamPatch* const patch = QVMidiGetPatcher(watched)->FindParamByTemplateID(kQVPrmID_Volume);
    ASSERT_NE(patch, nullptr);
    patch->SetMatchMidiType(kQVMidiMessageType_Controller);
    patch->SetMatchMidiNumber(7);
}

void MidiVolume(int, QVObjectSequence*, unsigned int step)
{
    uint8_t const bytes[] = {0xB0, 7, uint8_t(step % 128)};
    QVMidiResult result;
    QVMidiGandler::sShared.HandleMidiInputPacket(QVDocumentMgr::sShared, bytes, 3, &result);
}

// Preset 1 at -40 dB, preset 2 at +6 dB, and a recall of preset 2 over the
// longest duration: each block the host pulls moves the volume.
void GlidePresets(int document, QVObjectSequence* watched)
{
    QVPrefs::sShared.SetPresetRecallMaxDuration(3600.0);
    ASSERT_EQ(_QX_audioPrepareResources(document, kChannels, kBlock, 48000.0), 0);
    ASSERT_TRUE(watched->SetUserVolume(-40.0));
    ASSERT_TRUE(watched->DoUserPresetSave(1));
    ASSERT_TRUE(watched->SetUserVolume(6.0));
    ASSERT_TRUE(watched->DoUserPresetSave(2));
    ASSERT_TRUE(watched->SetUserVolume(-40.0));
    ASSERT_TRUE(watched->SetUserPresetDur(3600.0));
    ASSERT_TRUE(watched->DoUserPresetRecall(2, nullptr));
}

void HostPull(int document, QVObjectSequence*, unsigned int)
{
    static thread_local std::vector<double> left(kBlock), right(kBlock);
    double* channels[kChannels] = {left.data(), right.data()};
    _QX_audioCopyNextBuffer64(document, channels, nullptr, kChannels, 0);
}

std::vector<Door> const& Doors()
{
    static std::vector<Door> const doors = {
        {"OscVolume", &NoPreparation, &OscVolume, &Volume},
        {"MidiVolume", &MidiPatchVolume, &MidiVolume, &Volume},
        {"HostThreadGlideVolume", &GlidePresets, &HostPull, &Volume},
        {"OscPluginValue", &AttachLevel, &OscPluginValue, &PluginValue},
    };
    return doors;
}

enum class Save { Save, SaveAs };

struct Row {
    int door;
    Save save;
};

std::string RowName(::testing::TestParamInfo<Row> const& info)
{
    return std::string(Doors()[size_t(info.param.door)].name) + (info.param.save == Save::Save ? "Save" : "SaveAs");
}

class SaveForeignWritesTest : public ::testing::TestWithParam<Row>
{
protected:
    static QVDocument* EngineDocument(int document)
    {
        return QVDocumentMgr::sShared.GetDocumentByID(QVDocumentID(document));
    }
    static QVObjectSequence* Watched(int document)
    {
        int* ids = nullptr;
        int count = 0;
        if (_QX_getDocumentSequences(document, &ids, &count) != 0 || count != kSequences)
            return nullptr;
        return EngineDocument(document)->GetTree()->GetObjectT<QVObjectSequence>(AKNodeID(ids[kWatched]));
    }
    // The door's value in the document file at that path, read from a copy
    // (an open document's file is not opened twice).
    double ValueInFile(Door const& door, std::string const& path)
    {
        std::string const copy = mFolder.File("copy.qvd");
        std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
        int document = 0;
        EXPECT_EQ(_QX_openDocument(copy.c_str(), &document), 0);
        QVObjectSequence* const watched = Watched(document);
        double const value = watched != nullptr ? door.read(*watched) : NAN;
        EXPECT_EQ(_QX_closeDocument(document), 0);
        return value;
    }

    SoundFixtures::TempFolder mFolder;
};

TEST_P(SaveForeignWritesTest, AValueChangedDuringTheWriteIsSavedOrStillMarked)
{
    Door const& door = Doors()[size_t(GetParam().door)];
    std::string const path = mFolder.File("large.qvd");
    int document = 0;
    ASSERT_EQ(_QX_newDocument("large", &document), 0);
    for (int i = 0; i < kSequences; ++i) {
        int sequence = 0;
        ASSERT_EQ(_QX_createSequence(document, ("S" + std::to_string(i)).c_str(), 1, &sequence), 0);
    }
    ASSERT_EQ(_QX_saveAsDocument(document, path.c_str(), 1), 0);
    QVObjectSequence* const watched = Watched(document);
    ASSERT_NE(watched, nullptr);
    ASSERT_NO_FATAL_FAILURE(door.prepare(document, watched));

    std::string const target = GetParam().save == Save::Save ? path : mFolder.File("other.qvd");
    FileIdentity const before = IdentityOf(target);
    std::atomic<bool> started{false};
    std::atomic<bool> stop{false};
    std::atomic<unsigned int> afterRename{0};
    double const start = door.read(*watched);
    std::thread foreign([&] {
        unsigned int step = 0;
        // Until the file is renamed into place, and then no further.
        while (!stop.load(std::memory_order_acquire) && IdentityOf(target) == before) {
            door.act(document, watched, ++step);
            if (door.read(*watched) != start)
                started.store(true, std::memory_order_release);
        }
        afterRename.store(step, std::memory_order_release);
    });
    while (!started.load(std::memory_order_acquire))
        std::this_thread::yield();
    // The save writes as the door acts: the document must be modified to
    // save at all.
    ASSERT_TRUE(EngineDocument(document)->IsModified());
    int const saved =
        GetParam().save == Save::Save ? _QX_saveDocument(document) : _QX_saveAsDocument(document, target.c_str(), 1);
    stop.store(true, std::memory_order_release);
    foreign.join();
    ASSERT_EQ(saved, 0);
    ASSERT_GT(afterRename.load(), 0u);

    double const last = door.read(*watched);
    double const inFile = ValueInFile(door, target);
    EXPECT_TRUE(EngineDocument(document)->IsModified() || std::fabs(inFile - last) < kStored)
        << "the last value (" << last << ") is not in the file (" << inFile << "), yet the document is marked saved";
    // The next save holds it.
    ASSERT_EQ(_QX_saveDocument(document), 0);
    EXPECT_FALSE(EngineDocument(document)->IsModified());
    EXPECT_NEAR(ValueInFile(door, target), last, kStored);
    ASSERT_EQ(_QX_closeDocument(document), 0);
}

INSTANTIATE_TEST_SUITE_P(DoorsAndSaves, SaveForeignWritesTest,
                         ::testing::Values(Row{0, Save::Save}, Row{0, Save::SaveAs}, Row{1, Save::Save},
                                           Row{1, Save::SaveAs}, Row{2, Save::Save}, Row{2, Save::SaveAs},
                                           Row{3, Save::Save}, Row{3, Save::SaveAs}),
                         RowName);

}  // namespace

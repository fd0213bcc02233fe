/*
 * Supplies the world the playable tests run in. PlayableEnvironment resets the preferences,
 * registers the classes, installs the audio services and the plug-in host, and only then
 * initializes the plug-in manager; its teardown goes the other way round. Tests get their objects
 * from NewPlayTest, whose pointer deletes them through AKClass. PlayTestSequence keeps plain
 * pointers to the players it is given, so the test owns both and decides in which order they go.
 */
#pragma once

// What the playable tests stand on: concrete playables of the three kinds
// (the sequence keeps its players as subs and links them the way its fast
// links will), an effect whose state, bypass and parameters are plain
// values, a plug-in host that knows one such effect, an audio format for
// the plug-in manager, and an environment registering the classes and
// installing all of it.

#include "tree/objects/AKClassMgr.h"
#include "foundation/values/AKMemoryBlock.h"
#include "tree/objects/AKObjectFolderRoot.h"
#include "tests/engine/objects/EngineTreeFixtures.h"
#include "audio/services/QVAudioServices.h"
#include "engine/objects/QVObjectPlayable.h"
#include "audio/plugins/QVPluginDesc.h"
#include "audio/plugins/QVPluginInstance.h"
#include "audio/plugins/QVPluginMgr.h"
#include "audio/plugins/QVPluginMgrLibext.h"
#include "engine/preferences/QVPrefs.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The effect the host can make; any other UID is unknown to it.
constexpr QVPluginDescUID kKnownPluginUID = 0x7673743300000045ull;
constexpr QVPluginDescUID kUnknownPluginUID = 0x7673743300000099ull;

class PlayTestAtomic : public QVObjectZlayer
{
public:
    AKCLASS_DECLARE_CONCRETE_HOOKS(PlayTestAtomic, "atomic")
    PlayTestAtomic() : QVObjectZlayer(0, kQVPlayableKindAtomic) {}

    // Standalone in the player folder (kind 0x3).
    void MakeStandalone()
    {
        // The last link argument is the index GetFLIndex reports. Players in a sequence count from
        // 1, so 0 goes with having no parent.
        SetKind(kQVPlayableKindAtomicStandalone);
        SetFLLinks(nullptr, nullptr, nullptr, 0);
    }
    // Directly in a sequence, at 1-based index.
    void LinkIntoSequence(QVObjectPlayable* sequence, unsigned int index)
    {
        // The kind is the same as for a standalone player; only the links tell the two situations
        // apart.
        SetKind(kQVPlayableKindAtomicStandalone);
        SetFLLinks(sequence, nullptr, sequence, index);
    }
};

class PlayTestCursor : public QVObjectZlayer
{
public:
    AKCLASS_DECLARE_CONCRETE_HOOKS(PlayTestCursor, "cursor")
    PlayTestCursor() : QVObjectZlayer(0, kQVPlayableKindCursor) {}
};

class PlayTestSequence : public QVObjectPlayable
{
public:
    AKCLASS_DECLARE_CONCRETE_HOOKS(PlayTestSequence, "sequenc")
    PlayTestSequence() : QVObjectPlayable(0, kQVPlayableKindSequence) {}

    void AddPlayer(PlayTestAtomic* player)
    {
        // Pushed before linking, so that Count() is already the 1-based index: the first player
        // gets 1, the second 2. The array holds the bare pointer and does not take over the
        // player.
        mPlayers.Push(player);
        player->LinkIntoSequence(this, mPlayers.Count());
        // The array is a member, so the address handed over is good for as long as the sequence
        // lives.
        SetFLSubPlayables(&mPlayers);
    }

    int mPluginCarriers = 0;

protected:
    // Sums the deltas instead of storing the last one, so +1, +1, -1 leaves 1 in mPluginCarriers.
    void ChangeFLPluginCarrierCount(int delta) override { mPluginCarriers += delta; }

private:
    QVObjectPlayableArray mPlayers;
};

// State, bypass and two parameters held as plain values.
class PlayTestEffect : public QVPluginInstance
{
public:
    explicit PlayTestEffect(QVPluginDesc const& desc) : QVPluginInstance(desc) {}

    bool SetStateInformation(AKMemoryBlock const& state) override
    {
        // The bytes are kept as they come and never interpreted, so what is read back equals what
        // was set.
        mState = state;
        return true;
    }
    bool GetStateRunningIfStale(AKMemoryBlock* state) override
    {
        *state = mState;
        // Reports success on every call, whether or not the state changed since the last read.
        return true;
    }
    void PrepareAudioResources(QVAudioInfo const& info) override
    {
        mPrepared = info;
        // Counted as well as stored: a second prepare with the same format would not show in
        // mPrepared alone.
        ++mPrepareCalls;
    }
    void ReleaseAudioResources() override { ++mReleaseCalls; }
    bool ShowPluginWindow(bool show) override
    {
        // The request is recorded even when mWindowWorks is false, so a test can play a window
        // that fails to open and still see that it was asked for.
        mShown = show;
        return mWindowWorks;
    }
    unsigned int GetParameterCount() const override { return 2; }
    AKString GetParameterName(unsigned int index) const override { return index == 0 ? "Mix" : "Time"; }
    // The index must be below GetParameterCount(), that is 0 or 1; it goes straight into the
    // array.
    double GetParameterValue(unsigned int index) const override { return mParams[index]; }
    void SetParameterValue(unsigned int index, double value) override
    {
        // Limits to 0..1: 1.5 is stored as 1.0 and -0.2 as 0.0.
        mParams[index] = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
    }
    void ApplyRTFilterSelf(QXSampleBuffer<double>*, bool, bool) const override {}

    AKMemoryBlock mState;
    QVAudioInfo mPrepared;
    int mPrepareCalls = 0;
    int mReleaseCalls = 0;
    bool mShown = false;
    bool mWindowWorks = true;
    double mParams[2] = {0.5, 0.25};
};

class PlayTestHost : public QVPluginMgrLibext
{
public:
    PlayTestHost() : QVPluginMgrLibext(&QVPluginMgr::sShared) {}

    void GrabCurrentPluginList(QVPluginDescArray* descs) const override
    {
        // Appends one entry and leaves what the array already holds.
        descs->Push(QVPluginDesc(kKnownPluginUID, kQVPluginFormatVST3, "Echo", "/plugins/Echo", 2, 2));
    }
    QVPluginInstance* CreatePluginInstance(QVPluginDesc const& desc, QVAudioInfo const&) override
    {
        // The UID is not looked at here; the known effect differs from others only by being in the
        // list above.
        return new PlayTestEffect(desc);
    }
};

class PlayTestAudioServices : public QVAudioServices
{
public:
    // A fixed format, so that results do not depend on the audio device of the machine.
    PlayTestAudioServices() { mInfo.Setup(2, 512, 48000.0); }
    QVAudioInfo GetCurrentAudioInfo() const override { return mInfo; }

    QVAudioInfo mInfo;
};

inline PlayTestAudioServices& PlayTestServices()
{
    // Built on the first call and kept until the program ends, so the pointer installed by the
    // environment outlives every test.
    static PlayTestAudioServices sServices;
    return sServices;
}

class PlayableEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QVPrefs::sShared.SetupDefaults();
        AKClassID const object = AKObject::_ClassID();
        // Each entry names the class ID of its base, and bases are listed before the classes
        // derived from them.
        RegisterClassesAfresh({
            AKClassInfoOfAbstract<AKObject>(object, "AKObject"),
            AKClassInfoOfConcrete<AKObjectFolderRoot>(object, "AKObjectFolderRoot"),
            AKClassInfoOfAbstract<QVObjectPoolable>(object, "QVObjectPoolable"),
            AKClassInfoOfAbstract<QVObjectPlayable>(QVObjectPoolable::_ClassID(), "QVObjectPlayable"),
            AKClassInfoOfAbstract<QVObjectZlayer>(QVObjectPlayable::_ClassID(), "QVObjectZlayer"),
            AKClassInfoOfConcrete<PlayTestAtomic>(QVObjectZlayer::_ClassID(), "PlayTestAtomic"),
            AKClassInfoOfConcrete<PlayTestCursor>(QVObjectZlayer::_ClassID(), "PlayTestCursor"),
            AKClassInfoOfConcrete<PlayTestSequence>(QVObjectPlayable::_ClassID(), "PlayTestSequence"),
        });
        // A fatal assertion leaves only the function it is in, so without this check the setup
        // would go on with classes that failed to register.
        if (::testing::Test::HasFatalFailure())
            return;
        QVAudioServices::Install(&PlayTestServices());
        QVPluginMgr::sShared.SetQVLibExtendedFunctions(new PlayTestHost());
        QVPluginMgr::sShared.InitializeWithCurrentPrefs();
    }
    void TearDown() override
    {
        // The plug-in manager goes first, while the services and classes set up before it are
        // still there.
        QVPluginMgr::sShared.Terminate();
        QVAudioServices::Install(nullptr);
        AKClassMgr::sShared.Terminate();
    }
};

struct PlayTestDeleter {
    // Objects made by AKNew go back through AKClass, not through a plain delete.
    void operator()(AKObject* object) const { AKClass::DeleteObject(object); }
};
template <class T>
using PlayTestPtr = std::unique_ptr<T, PlayTestDeleter>;

template <class T>
PlayTestPtr<T> NewPlayTest()
{
    return PlayTestPtr<T>(AKNew<T>("%s", ""));
}

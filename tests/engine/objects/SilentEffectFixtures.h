/*
 * Lets tests attach a plug-in without scanning for or loading a real one. SetUp installs audio
 * services that report one fixed format, gives the plug-in manager a host that lists a single
 * descriptor and builds the effect on request, then initialises the manager from the current
 * preferences. TearDown undoes this in reverse order and ends with the base environment.
 */
#pragma once

// The sequence tests' environment with one plug-in on offer: an effect that
// leaves the sound as it is, hosted under kSilentEffectUID, with stereo
// audio services for it to be made against.

#include "audio/services/QVAudioServices.h"
#include "audio/plugins/QVPluginDesc.h"
#include "audio/plugins/QVPluginInstance.h"
#include "audio/plugins/QVPluginMgr.h"
#include "audio/plugins/QVPluginMgrLibext.h"
#include "tests/engine/objects/SequenceTestFixtures.h"

#include <gtest/gtest.h>

constexpr QVPluginDescUID kSilentEffectUID = 0x7365717100000001ull;

class SilentEffect : public QVPluginInstance
{
public:
    explicit SilentEffect(QVPluginDesc const& desc) : QVPluginInstance(desc) {}
    bool SetStateInformation(AKMemoryBlock const&) override { return true; }
    bool GetStateRunningIfStale(AKMemoryBlock*) override { return true; }
    void PrepareAudioResources(QVAudioInfo const&) override {}
    void ReleaseAudioResources() override {}
    bool ShowPluginWindow(bool) override { return false; }
    void ApplyRTFilterSelf(QXSampleBuffer<double>*, bool, bool) const override {}
};

class SilentEffectHost : public QVPluginMgrLibext
{
public:
    SilentEffectHost() : QVPluginMgrLibext(&QVPluginMgr::sShared) {}
    void GrabCurrentPluginList(QVPluginDescArray* descs) const override
    {
        descs->Push(QVPluginDesc(kSilentEffectUID, kQVPluginFormatVST3, "Silence", "/plugins/Silence", 2, 2));
    }
    QVPluginInstance* CreatePluginInstance(QVPluginDesc const& desc, QVAudioInfo const&) override
    {
        // The descriptor is not compared with kSilentEffectUID: each request gets a new instance
        // built from whatever descriptor is passed in.
        return new SilentEffect(desc);
    }
};

class StereoAudioServices : public QVAudioServices
{
public:
    StereoAudioServices() { mInfo.Setup(2, 512, 48000.0); }
    QVAudioInfo GetCurrentAudioInfo() const override { return mInfo; }
    QVAudioInfo mInfo;
};

class SilentEffectEnvironment : public SequenceTestEnvironment
{
public:
    void SetUp() override
    {
        SequenceTestEnvironment::SetUp();
        QVAudioServices::Install(&mServices);
        // The host is set before the manager is initialised, so the manager already has this
        // plug-in list to draw on.
        QVPluginMgr::sShared.SetQVLibExtendedFunctions(new SilentEffectHost());
        QVPluginMgr::sShared.InitializeWithCurrentPrefs();
    }
    void TearDown() override
    {
        // The manager ends first, while mServices is still installed. The services are a member of
        // this environment, so they are uninstalled before it goes away.
        QVPluginMgr::sShared.Terminate();
        QVAudioServices::Install(nullptr);
        SequenceTestEnvironment::TearDown();
    }

private:
    StereoAudioServices mServices;
};

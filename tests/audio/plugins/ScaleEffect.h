#pragma once

// A plug-in that scales its input, a gain plug-in at one setting, and the
// host that offers it to the engine's plug-in manager at two settings:
// kScaleEffectUnityUID (x 1) and kScaleEffectTenthUID (x 0.1); it counts
// the blocks it processes. With
// ScaleEffectServices installed while a plug-in is attached, an instance is
// made without a device.

#include "audio/plugins/QVPluginDesc.h"
#include "audio/plugins/QVPluginInstance.h"
#include "audio/plugins/QVPluginMgr.h"
#include "audio/plugins/QVPluginMgrLibext.h"
#include "audio/services/QVAudioServices.h"

#include <atomic>

constexpr QVPluginDescUID kScaleEffectUnityUID = 0x6f776e6700000001ull;
constexpr QVPluginDescUID kScaleEffectTenthUID = 0x6f776e6700000002ull;

class ScaleEffect : public QVPluginInstance
{
public:
    ScaleEffect(QVPluginDesc const& desc, double scale) : QVPluginInstance(desc), mScale(scale) {}
    bool SetStateInformation(AKMemoryBlock const&) override { return true; }
    bool GetStateRunningIfStale(AKMemoryBlock*) override { return true; }
    void PrepareAudioResources(QVAudioInfo const&) override {}
    void ReleaseAudioResources() override {}
    bool ShowPluginWindow(bool) override { return false; }
    void ApplyRTFilterSelf(QXSampleBuffer<double>* block, bool, bool renderBypassed) const override
    {
        mProcessed.fetch_add(1, std::memory_order_relaxed);
        if (!renderBypassed)
            block->ApplyGain(mScale, kQVSampleRangeAll);
    }
    // Blocks processed: one a block for a plug-in that is heard once.
    unsigned long Processed() const { return mProcessed.load(std::memory_order_relaxed); }

private:
    double const mScale;
    mutable std::atomic<unsigned long> mProcessed{0};
};

class ScaleEffectHost : public QVPluginMgrLibext
{
public:
    ScaleEffectHost() : QVPluginMgrLibext(&QVPluginMgr::sShared) {}
    void GrabCurrentPluginList(QVPluginDescArray* descs) const override
    {
        descs->Push(QVPluginDesc(kScaleEffectUnityUID, kQVPluginFormatVST3, "Unity", "/plugins/Unity", 2, 2));
        descs->Push(QVPluginDesc(kScaleEffectTenthUID, kQVPluginFormatVST3, "Tenth", "/plugins/Tenth", 2, 2));
    }
    QVPluginInstance* CreatePluginInstance(QVPluginDesc const& desc, QVAudioInfo const&) override
    {
        return new ScaleEffect(desc, desc.GetUID() == kScaleEffectTenthUID ? 0.1 : 1.0);
    }
};

class ScaleEffectServices : public QVAudioServices
{
public:
    ScaleEffectServices(unsigned int channels, unsigned long long frames, double rate)
    {
        mInfo.Setup(channels, frames, rate);
    }
    QVAudioInfo GetCurrentAudioInfo() const override { return mInfo; }

private:
    QVAudioInfo mInfo;
};

// The services above installed and the scale plug-ins offered while it
// lives: the set-up of a test whose documents carry them.
class ScaleEffectPlugins
{
public:
    ScaleEffectPlugins(unsigned int channels, unsigned long long frames, double rate)
        : mServices(channels, frames, rate)
    {
        QVAudioServices::Install(&mServices);
        QVPluginMgr::sShared.SetQVLibExtendedFunctions(new ScaleEffectHost());
        QVPluginMgr::sShared.InitializeWithCurrentPrefs();
    }
    ~ScaleEffectPlugins()
    {
        QVPluginMgr::sShared.Terminate();
        QVAudioServices::Install(nullptr);
    }
    ScaleEffectPlugins(ScaleEffectPlugins const&) = delete;
    ScaleEffectPlugins& operator=(ScaleEffectPlugins const&) = delete;

private:
    ScaleEffectServices mServices;
};

// A value that another thread sets in a real LV2 effect (x42's limiter)
// while the instance prepares it stays the plug-in's: the toolkit makes an
// LV2 plug-in anew at each preparation and the instance puts back the
// values it read before, so it must put back the door's value, not an
// older one. Each row prepares the effect by one path (a state read with no
// device, which prepares, runs and releases it; a device starting) while a
// thread, as OSC or MIDI do, sets a new value the moment the preparation
// has begun. Skipped when the package is missing.

#include "tests/support/EnvironmentSkip.h"
#include "app/plugins/CPluginInstance.h"
#include "app/plugins/CPluginMgrLibext.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/services/QVEngineServices.h"
#include "audio/plugins/QVPluginMgr.h"
#include "foundation/values/AKMemoryBlock.h"
#include "tests/app/support/RealPluginEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

// The toolkit's bundled LV2 library keeps a copy of its search path each time
// the path is set, and never frees the earlier one: not this program's leak.
extern "C" char const* __lsan_default_suppressions() { return "leak:lilv_world_set_option\n"; }

// Plug-in libraries stay loaded until the program ends (see
// CPluginRealEffectTests.cpp).
extern "C" int dlclose(void*) { return 0; }

namespace {

RealEffect const kLimiter{"x42-plugins", "LV2", "http://gareus.org/oss/lv2/dpl#stereo",
                          "/usr/lib/lv2/dpl.lv2/manifest.ttl", 2};

constexpr int kTrials = 40;
// A preparation may end before the door's thread is given a processor on a
// loaded machine: the trials go on until a value came during one, up to this.
constexpr int kMostTrials = 5000;

class CPluginDoorWritesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVEngineServices::Install();
        mHost = new CPluginMgrLibext();
        QVPluginMgr::sShared.SetQVLibExtendedFunctions(mHost);
        QVPluginMgr::sShared.InitializeWithCurrentPrefs();
    }
    void TearDown() override
    {
        if (mInstance != nullptr)
            QVPluginMgr::sShared.ReleasePluginInstance(mInstance);
        QVPluginMgr::sShared.Terminate();
        QVEngineServices::Uninstall();
    }

    juce::ScopedJuceInitialiser_GUI mToolkit;
    CPluginMgrLibext* mHost = nullptr;
    CPluginInstance* mInstance = nullptr;
};

TEST_F(CPluginDoorWritesTest, AValueSetWhileThePluginIsPreparedIsKept)
{
    if (!juce::File(kLimiter.installed).exists())
        ORVEL_SKIP_FOR_ENVIRONMENT() << kLimiter.package << " is not installed (scripts/install-deps.sh installs it): "
                                     << kLimiter.installed << " is missing";
    QVPluginDescUID const uid = ScanRealEffect(*mHost, kLimiter);
    ASSERT_NE(uid, kQVNullPluginDescUID);
    mInstance = dynamic_cast<CPluginInstance*>(QVPluginMgr::sShared.CreatePluginInstance(uid));
    ASSERT_NE(mInstance, nullptr);
    unsigned int const at = kLimiter.setting;
    QVAudioInfo const info = QVDocumentMgr::sShared.GetCurrentAudioInfo();

    struct Row {
        char const* name;
        std::function<void(CPluginInstance&)> prepare;
    };
    Row const rows[] = {
        {"a state read with no device",
         [](CPluginInstance& instance) {
             AKMemoryBlock state;
             EXPECT_TRUE(instance.GetStateRunningIfStale(&state));
         }},
        {"a device start", [&info](CPluginInstance& instance) { instance.PrepareAudioResources(info); }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        int during = 0;
        for (int trial = 0; trial < kTrials || (during == 0 && trial < kMostTrials); ++trial) {
            mInstance->ReleaseAudioResources();
            // A value set before, on this thread: the state does not hold it
            // yet, so the state read prepares the plug-in.
            float const before = 0.1f + 0.01f * static_cast<float>(trial % 30);
            float const set = before + 0.5f;
            mInstance->SetParameterValue(at, before);
            std::atomic<bool> done{false};
            std::atomic<bool> watching{false};
            std::atomic<bool> setDuring{false};
            std::thread door([&] {
                watching.store(true);
                while (!mInstance->IsBeingPrepared() && !done.load())
                    std::this_thread::yield();
                setDuring.store(mInstance->IsBeingPrepared());
                mInstance->SetParameterValue(at, set);
            });
            // The door watches before the preparation begins: a preparation
            // shorter than a thread's start is still met.
            while (!watching.load())
                std::this_thread::yield();
            row.prepare(*mInstance);
            done.store(true);
            door.join();
            during += setDuring.load() ? 1 : 0;
            double const kept = mInstance->GetParameterValue(at);
            EXPECT_NEAR(kept, set, 1e-3) << "trial " << trial
                                         << ": the value set while the plug-in was prepared was put back to " << before;
            if (std::fabs(kept - set) > 1e-3)
                break;
        }
        EXPECT_GT(during, 0) << "no value came while the plug-in was prepared";
    }
}

}  // namespace

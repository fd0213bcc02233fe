// Real effects from the system's plug-in packages, through the host: the
// toolkit scans the effect's file, the engine gets its description, an
// instance is made for the engine's audio format and filters a sine. Each
// test is skipped when its package is missing.

#include "tests/support/EnvironmentSkip.h"
#include "app/plugins/CPluginInstance.h"
#include "app/plugins/CPluginMgrLibext.h"
#include "app/shell/JCAppUserSettings.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/services/QVEngineServices.h"
#include "audio/plugins/QVPluginMgr.h"
#include "audio/buffers/QXSampleBuffer.h"
#include "foundation/values/AKMemoryBlock.h"
#include "tests/app/support/RealPluginEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

// The toolkit's bundled LV2 library keeps a copy of its search path each time
// the path is set, and never frees the earlier one: not this program's leak.
extern "C" char const* __lsan_default_suppressions() { return "leak:lilv_world_set_option\n"; }

// Plug-in libraries stay loaded until the program ends: what their start-up
// code allocates stays reachable from their globals instead of turning into
// leaks of unknown origin when the toolkit unloads them.
extern "C" int dlclose(void*) { return 0; }

namespace {

constexpr double kPi = 3.14159265358979323846;

class CPluginRealEffectTest : public ::testing::Test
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

    // Scans the effect's file into the host's list and makes an instance of
    // it through the engine; null (with a failure) when any step fails.
    CPluginInstance* ScanAndInstantiate(RealEffect const& effect)
    {
        int found = 0;
        QVPluginDescUID const uid = ScanRealEffect(*mHost, effect, &found);
        EXPECT_NE(found, 0) << effect.identifier;
        if (uid == kQVNullPluginDescUID)
            return nullptr;
        mInstance = dynamic_cast<CPluginInstance*>(QVPluginMgr::sShared.CreatePluginInstance(uid));
        EXPECT_NE(mInstance, nullptr) << effect.identifier;
        return mInstance;
    }

    // Filters a stereo sine of amplitude 0.9 for twelve blocks of four
    // prepared lengths each (limiters and compressors settle, and look-ahead
    // delays fill), then checks the last block: every sample finite, some
    // sound, and not the input.
    static void ExpectFiltersASine(CPluginInstance* instance, QVAudioInfo const& info)
    {
        unsigned int const frames = 4 * static_cast<unsigned int>(info.frameCount);
        QXSampleBuffer<double> block;
        ASSERT_TRUE(block.AllocateClean(2, frames, info.sampleRate));
        auto sine = [&info](unsigned long long frame) {
            return 0.9 * std::sin(2.0 * kPi * 440.0 * static_cast<double>(frame) / info.sampleRate);
        };
        unsigned long long position = 0;
        for (int pass = 0; pass < 12; ++pass, position += frames) {
            for (unsigned int i = 0; i < frames; ++i)
                *block.SamplePtr(0, i) = *block.SamplePtr(1, i) = sine(position + i);
            instance->ApplyRTFilterSelf(&block, false, false);
        }
        position -= frames;
        double difference = 0.0, energy = 0.0;
        for (unsigned int c = 0; c < 2; ++c) {
            for (unsigned int i = 0; i < frames; ++i) {
                double const y = *block.SamplePtrConst(c, i);
                ASSERT_TRUE(std::isfinite(y)) << "sample " << i << " of channel " << c;
                difference = std::max(difference, std::fabs(y - sine(position + i)));
                energy += y * y;
            }
        }
        EXPECT_GT(difference, 0.01) << "the effect left the sine as it was";
        EXPECT_GT(std::sqrt(energy / (2.0 * frames)), 0.05) << "the effect made the sine silent";
    }

    void ExpectEffectFiltersASine(RealEffect const& effect)
    {
        if (!juce::File(effect.installed).exists())
            ORVEL_SKIP_FOR_ENVIRONMENT() << effect.package
                                         << " is not installed (scripts/install-deps.sh installs it): "
                                         << effect.installed << " is missing";
        CPluginInstance* const instance = ScanAndInstantiate(effect);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->GetInputChannelCount(), 2u);
        ExpectFiltersASine(instance, QVDocumentMgr::sShared.GetCurrentAudioInfo());
    }

    juce::ScopedJuceInitialiser_GUI mToolkit;
    CPluginMgrLibext* mHost = nullptr;
    CPluginInstance* mInstance = nullptr;
};

// A digital peak limiter with look-ahead.
TEST_F(CPluginRealEffectTest, AnLV2EffectFiltersASine)
{
    ExpectEffectFiltersASine(
        {"x42-plugins", "LV2", "http://gareus.org/oss/lv2/dpl#stereo", "/usr/lib/lv2/dpl.lv2/manifest.ttl"});
}

// A value set in the plug-in is in the state the document saves at once,
// whether the instance is prepared for a device or released (no device),
// and a device starting keeps it: the plug-in keeps the value it has not
// run with yet, and a second instance given the saved state has it too.
TEST_F(CPluginRealEffectTest, AValueSetIsInTheStateSavedAtOnceAndKept)
{
    RealEffect const effect{"x42-plugins", "LV2", "http://gareus.org/oss/lv2/dpl#stereo",
                            "/usr/lib/lv2/dpl.lv2/manifest.ttl"};
    if (!juce::File(effect.installed).exists())
        ORVEL_SKIP_FOR_ENVIRONMENT() << effect.package << " is not installed: " << effect.installed << " is missing";
    CPluginInstance* const instance = ScanAndInstantiate(effect);
    ASSERT_NE(instance, nullptr);
    // The first continuous value (the first is the bypass switch).
    juce::Array<juce::AudioProcessorParameter*> const& parameters = instance->GetToolkitPlugin()->getParameters();
    int const index = static_cast<int>(
        std::find_if(parameters.begin(), parameters.end(), [](auto* p) { return p->getNumSteps() > 2; }) -
        parameters.begin());
    ASSERT_LT(index, parameters.size()) << "the effect has no continuous value";
    unsigned int const at = static_cast<unsigned int>(index);
    QVAudioInfo const info = QVDocumentMgr::sShared.GetCurrentAudioInfo();
    // Each row: the instance released or prepared as the value is set, then
    // prepared for a device or not before the state is read; the value set
    // as the plug-in's editor sets it, or as OSC, scripts and the C-style
    // interface set it (through the engine).
    struct Case {
        char const* name;
        bool released;
        bool preparedAfter;
        bool byTheEngine;
        float value;
    };
    for (Case const c :
         {Case{"prepared", false, false, false, 0.75f}, Case{"released", true, false, false, 0.25f},
          Case{"prepared again", false, false, false, 0.6f}, Case{"released again", true, false, false, 0.9f},
          Case{"released, then a device starts", true, true, false, 0.4f},
          Case{"released, set by the engine", true, false, true, 0.3f},
          Case{"released, set by the engine, then a device starts", true, true, true, 0.8f}}) {
        SCOPED_TRACE(c.name);
        if (c.released)
            instance->ReleaseAudioResources();
        else
            instance->PrepareAudioResources(info);
        if (c.byTheEngine) {
            instance->SetParameterValue(at, c.value);
        } else {
            juce::AudioProcessorParameter* const parameter = parameters[index];
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost(c.value);
            parameter->endChangeGesture();
        }
        if (c.preparedAfter)
            instance->PrepareAudioResources(info);
        AKMemoryBlock state;
        ASSERT_TRUE(instance->GetStateRunningIfStale(&state));
        EXPECT_NEAR(instance->GetParameterValue(at), c.value, 1e-3)
            << "the plug-in lost the value as its state was read";

        QVPluginInstance* const copy = QVPluginMgr::sShared.CreatePluginInstance(instance->GetUID());
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->SetStateInformation(state));
        EXPECT_NEAR(copy->GetParameterValue(at), c.value, 1e-3) << "the saved state lacks the value";
        QVPluginMgr::sShared.ReleasePluginInstance(copy);
    }
}

// A compressor, whose default threshold lies below the sine's peaks.
TEST_F(CPluginRealEffectTest, AVSTEffectFiltersASine)
{
    ExpectEffectFiltersASine({"lsp-plugins-vst", "VST", "/usr/lib/vst/lsp-plugins/compressor-stereo.so",
                              "/usr/lib/vst/lsp-plugins/compressor-stereo.so"});
}

}  // namespace

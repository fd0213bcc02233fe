// Real effects attached, replaced and taken off a player by the document's
// commands (every door runs them: the plug-ins drawer's rows dropped on a
// strip, the "No Plugin" row, the Detach Plugin menu item), then undone and
// redone: a plug-in that a replay takes away comes back, on the opposite
// replay, with the settings it had when it went, whatever was set since its
// step. Each case is skipped when its package is missing.

#include "tests/support/EnvironmentSkip.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"
#include "app/plugins/CPluginInstance.h"
#include "app/plugins/CPluginMgrLibext.h"
#include "engine/services/QVEngineServices.h"
#include "audio/plugins/QVPluginMgr.h"
#include "audio/buffers/QXSampleBuffer.h"
#include "engine/documents/QVDocumentMgr.h"
#include "tests/app/support/RealPluginEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The toolkit's bundled LV2 library keeps a copy of its search path each time
// the path is set, and never frees the earlier one: not this program's leak.
extern "C" char const* __lsan_default_suppressions() { return "leak:lilv_world_set_option\n"; }

// Plug-in libraries stay loaded until the program ends (see
// CPluginRealEffectTests.cpp).
extern "C" int dlclose(void*) { return 0; }

namespace {

// A digital peak limiter (LV2) and a compressor (VST), both stereo, with
// their threshold and attack time.
RealEffect const kLimiter{"x42-plugins", "LV2", "http://gareus.org/oss/lv2/dpl#stereo",
                          "/usr/lib/lv2/dpl.lv2/manifest.ttl", 2};
RealEffect const kCompressor{"lsp-plugins-vst", "VST", "/usr/lib/vst/lsp-plugins/compressor-stereo.so",
                             "/usr/lib/vst/lsp-plugins/compressor-stereo.so", 18};

class CPluginUndoRedoTest : public ::testing::Test
{
public:
    // The steps of the table's cases, which take the fixture.
    void Plug(QVPluginDescUID uid);
    void Detach();
    void Undo();
    void Redo();
    void Set(double value)
    {
        Player()->SetPluginParameter(Setting(), value);
        Process();
    }
    void Check()
    {
        Process();
        mSeen.push_back(Slot());
    }

    QVPluginDescUID mUIDs[2] = {kQVNullPluginDescUID, kQVNullPluginDescUID};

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
        mDoc.reset();
        QVPluginMgr::sShared.Terminate();
        QVEngineServices::Uninstall();
    }

    QVPluginDescUID Scan(RealEffect const& effect) { return ScanRealEffect(*mHost, effect); }

    static bool Installed(RealEffect const& effect) { return juce::File(effect.installed).exists(); }

    QVObjectPlayable* Player() const { return mDoc->player; }
    // A few blocks of silence through the attached effect, as the audio
    // thread runs them after each step (a new instance is prepared first):
    // an LV2 effect takes a new setting or state in its processing.
    void Process()
    {
        QVPluginInstance* const instance = Player()->GetPluginInstance();
        if (instance == nullptr)
            return;
        QVAudioInfo const info = QVDocumentMgr::sShared.GetCurrentAudioInfo();
        if (instance != mPrepared) {
            instance->PrepareAudioResources(info);
            mPrepared = instance;
        }
        QXSampleBuffer<double> block;
        ASSERT_TRUE(block.AllocateClean(2, static_cast<unsigned int>(info.frameCount), info.sampleRate));
        for (int pass = 0; pass < 3; ++pass)
            instance->ApplyRTFilterSelf(&block, false, false);
    }
    // The attached effect (0 the limiter, 1 the compressor) and its setting.
    unsigned int Effect() const { return Player()->GetPluginUID() == mUIDs[0] ? 0 : 1; }
    unsigned int Setting() const { return (Effect() == 0 ? kLimiter : kCompressor).setting; }
    // The effect and its setting, in hundredths, as a person sees them.
    std::string Slot() const
    {
        QVObjectPlayable const* const player = Player();
        if (player->GetPluginInstance() == nullptr)
            return "none";
        return std::to_string(Effect()) + " at " +
               std::to_string(std::lround(player->GetPluginParameter(Setting()) * 100.0));
    }
    juce::ScopedJuceInitialiser_GUI mToolkit;
    CPluginMgrLibext* mHost = nullptr;
    std::unique_ptr<GandlerDoc> mDoc;
    std::vector<std::string> mSeen;
    QVPluginInstance const* mPrepared = nullptr;
};

void CPluginUndoRedoTest::Plug(QVPluginDescUID uid)
{
    QVGandlerParam param = mDoc->Param({mDoc->player});
    param.WithOptionAsUIntID<QVPluginDescUID>("PluginDescUID", uid);
    ASSERT_EQ(QVGandler::sShared.DoCmd_PlayablePlug(param), 0);
    Process();
}
void CPluginUndoRedoTest::Detach()
{
    QVGandlerParam param = mDoc->Param({mDoc->player});
    ASSERT_EQ(QVGandler::sShared.DoCmd_PlayablePlugNone(param), 0);
    Process();
}
void CPluginUndoRedoTest::Undo()
{
    QVGandlerParam param = mDoc->Param();
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(param), 0);
    Process();
}
void CPluginUndoRedoTest::Redo()
{
    QVGandlerParam param = mDoc->Param();
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditRedo(param), 0);
    Process();
}

// Each door that takes a plug-in away, by a command or by a replay of the
// history, then the replay that brings it back: "<effect> at <its
// setting, in hundredths>" after each step. The settings are put between the
// steps as a person does, in the plug-in's window: outside commands.
TEST_F(CPluginUndoRedoTest, APluginComesBackWithTheSettingsItHadWhenAReplayTookItAway)
{
    for (RealEffect const* effect : {&kLimiter, &kCompressor}) {
        if (!Installed(*effect))
            ORVEL_SKIP_FOR_ENVIRONMENT() << effect->package
                                         << " is not installed (scripts/install-deps.sh installs it): "
                                         << effect->installed << " is missing";
    }
    mUIDs[0] = Scan(kLimiter);
    mUIDs[1] = Scan(kCompressor);
    ASSERT_NE(mUIDs[0], kQVNullPluginDescUID);
    ASSERT_NE(mUIDs[1], kQVNullPluginDescUID);

    struct Case {
        char const* door;
        std::function<void(CPluginUndoRedoTest&)> steps;
        std::vector<std::string> expected;  // the slot after each checked step
    };
    using T = CPluginUndoRedoTest;
    std::vector<Case> const cases = {
        {"redo of an attach",
         [](T& t) {
             t.Plug(t.mUIDs[0]), t.Set(0.25), t.Check();
             t.Undo(), t.Check();
             t.Redo(), t.Check();
         },
         {"0 at 25", "none", "0 at 25"}},
        {"undo of a detach, after its redo",
         [](T& t) {
             t.Plug(t.mUIDs[0]), t.Set(0.25), t.Detach(), t.Check();
             t.Undo(), t.Check();
             t.Set(0.75), t.Redo(), t.Check();
             t.Undo(), t.Check();
         },
         {"none", "0 at 25", "none", "0 at 75"}},
        {"undo and redo of a replacement",
         [](T& t) {
             t.Plug(t.mUIDs[0]), t.Set(0.25), t.Plug(t.mUIDs[1]), t.Set(0.5), t.Check();
             t.Undo(), t.Check();
             t.Set(0.75), t.Redo(), t.Check();
             t.Undo(), t.Check();
         },
         {"1 at 50", "0 at 25", "1 at 50", "0 at 75"}},
        {"the attach's redo after a detach was undone",
         [](T& t) {
             t.Plug(t.mUIDs[0]), t.Set(0.25), t.Detach(), t.Undo(), t.Set(0.5), t.Check();
             t.Undo(), t.Check();
             t.Redo(), t.Check();
             t.Redo(), t.Undo(), t.Check();
         },
         {"0 at 50", "none", "0 at 50", "0 at 50"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.door);
        mDoc = std::make_unique<GandlerDoc>();
        mSeen.clear();
        c.steps(*this);
        EXPECT_EQ(mSeen, c.expected);
        mDoc.reset();
    }
}

}  // namespace

#pragma once

// Fixtures of the player strip tests: the engine with its parameter table
// and one effect plug-in on offer (whose window shows are counted), and a
// document shown by a renderer on a fake clock:
//   "Intro", a sequence with two empty tracks, the single player "Flute" and
//   the multi-player "Deck" of three subs attached to it;
//   the free single player "Solo" and the free multi-player "Pad" of two subs.

#include "docview/host/CRenderer.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
#include "docview/panels/CMainPanel.h"
#include "docview/players/CPanelCrsMain.h"
#include "docview/players/CPanelCrsPlayable.h"
#include "audio/plugins/QVPluginDesc.h"
#include "audio/plugins/QVPluginInstance.h"
#include "audio/plugins/QVPluginMgr.h"
#include "audio/plugins/QVPluginMgrLibext.h"
#include "audio/services/QVAudioServices.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/params/QVParams.h"
#include "foundation/values/AKValueTyped.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/docview/support/DocviewEnvironments.h"
#include "tests/docview/support/RendererViewFixture.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <vector>

constexpr QVPluginDescUID kStripEffectUID = 0x7673743300000077ull;

struct StripEffectWindows {
    static int& Shown()
    {
        static int sShown = 0;
        return sShown;
    }
};

class StripEffect : public QVPluginInstance
{
public:
    explicit StripEffect(QVPluginDesc const& desc) : QVPluginInstance(desc) {}
    bool SetStateInformation(AKMemoryBlock const&) override { return true; }
    bool GetStateRunningIfStale(AKMemoryBlock*) override { return true; }
    void PrepareAudioResources(QVAudioInfo const&) override {}
    void ReleaseAudioResources() override {}
    bool ShowPluginWindow(bool show) override
    {
        if (show)
            ++StripEffectWindows::Shown();
        return show;
    }
    void ApplyRTFilterSelf(QXSampleBuffer<double>*, bool, bool) const override {}
};

class StripEffectHost : public QVPluginMgrLibext
{
public:
    StripEffectHost() : QVPluginMgrLibext(&QVPluginMgr::sShared) {}
    void GrabCurrentPluginList(QVPluginDescArray* descs) const override
    {
        descs->Push(QVPluginDesc(kStripEffectUID, kQVPluginFormatVST3, "Echo", "/plugins/Echo", 2, 2));
    }
    QVPluginInstance* CreatePluginInstance(QVPluginDesc const& desc, QVAudioInfo const&) override
    {
        return new StripEffect(desc);
    }
};

class StripAudioServices : public QVAudioServices
{
public:
    StripAudioServices() { mInfo.Setup(2, 512, 48000.0); }
    QVAudioInfo GetCurrentAudioInfo() const override { return mInfo; }
    QVAudioInfo mInfo;
};

class StripEnvironment : public ParamsEnvironment
{
public:
    void SetUp() override
    {
        ParamsEnvironment::SetUp();
        QVAudioServices::Install(&mServices);
        QVPluginMgr::sShared.SetQVLibExtendedFunctions(new StripEffectHost());
        QVPluginMgr::sShared.InitializeWithCurrentPrefs();
    }
    void TearDown() override
    {
        QVPluginMgr::sShared.Terminate();
        QVAudioServices::Install(nullptr);
        ParamsEnvironment::TearDown();
    }

private:
    StripAudioServices mServices;
};

struct StripDoc {
    StripDoc()
    {
        QVTreeHandler* const h = BeginDocumentBuild(document);
        std::vector<QVObjectTrack*> tracks;
        intro = NewSequenceOfEmptyTracks(h, "Intro", 2, &tracks);
        track = tracks.empty() ? nullptr : tracks[0];
        EXPECT_EQ(h->DoEasyNewCursor(&flute, AKString("Flute"), 0, 0.0, intro, kAKLinkModeLastChildren), 0);
        EXPECT_EQ(h->DoEasyNewCursor(&deck, AKString("Deck"), 3, 0.0, intro, kAKLinkModeLastChildren), 0);
        EXPECT_EQ(h->DoEasyNewCursor(&solo, AKString("Solo"), 0, 0.0, nullptr, kAKLinkModeLastChildren), 0);
        EXPECT_EQ(h->DoEasyNewCursor(&pad, AKString("Pad"), 2, 0.0, nullptr, kAKLinkModeLastChildren), 0);
        EndDocumentBuild(h);
    }
    QVObjectPlayable* Sub(QVObjectPlayable* multi, unsigned int i) const
    {
        return static_cast<QVObjectCursor*>(multi)->GetFLSubAtomics()[i];
    }

    ViewDocument document;
    QVObjectSequence* intro = nullptr;
    QVObjectTrack* track = nullptr;
    QVObjectPlayable* flute = nullptr;
    QVObjectPlayable* deck = nullptr;
    QVObjectPlayable* solo = nullptr;
    QVObjectPlayable* pad = nullptr;
};

// The document in a renderer of 1000 x 700, refreshed once, every slate
// seen and built (after each command too).
class StripTest : public RendererViewTest<StripDoc>
{
protected:
    StripTest() : RendererViewTest(AGRect{0, 0, 1000, 700})
    {
        doc.document.seesEverySlate = true;
        Refresh();
    }

    AKTree const* Tree() const { return doc.document.GetTree(); }
    // Deletes the object and undoes the last step, as the menu's commands do.
    int Delete(QVObjectPoolable* object)
    {
        QVGandlerParam remove(&doc.document);
        remove.GetTreeActionParam().WithTreeObject(object);
        return QVGandler::sShared.DoCmd_EditDelete(remove);
    }
    int Undo()
    {
        QVGandlerParam undo(&doc.document);
        return QVGandler::sShared.DoCmd_EditUndo(undo);
    }

    // The strip showing the object in the layer's slates (a player slate's
    // strip sits in the player's panel, which carries the same ID).
    CPanelCrsPlayable* Strip(QVObjectPlayable const* object) const
    {
        LPanelForSlate* const found =
            LPanelForSlate::FindPanelForSlateByUserID(Layer(), static_cast<int>(object->GetID()), true);
        if (auto* const main = dynamic_cast<CPanelCrsMain*>(found))
            return main->GetMainStrip();
        return dynamic_cast<CPanelCrsPlayable*>(found);
    }
    CSlateObject* SlateOf(QVObjectPlayable const* object) const
    {
        return dynamic_cast<CSlateObject*>(
            LPanelForSlate::FindPanelForSlateByUserID(Layer(), static_cast<int>(object->GetID()), false));
    }
    void Frames(double seconds)
    {
        double const end = services.now + seconds;
        while (services.now < end - 1e-9) {
            services.now += 0.01;
            renderer.DoScheduleAll(services.now, services.modifiers);
        }
    }
    // A click at the middle of the panel with the modifiers held.
    void Click(LPanel const* panel, LKeyModifier modifiers = 0)
    {
        AGRect const b = panel->GetWindowBounds();
        AGPoint const p{(b.x1 + b.x2) * 0.5, (b.y1 + b.y2) * 0.5};
        services.modifiers = modifiers;
        services.now += 0.01;
        renderer.DoTouchEvent(kLTouchDown, 1, modifiers, p, services.now);
        services.now += 0.01;
        renderer.DoTouchEvent(kLTouchUp, 1, modifiers, p, services.now);
        services.modifiers = 0;
        Frames(0.05);
    }
    LDragSource Drag(char const* type, AKValue const& id) const
    {
        AKDictionary parameters;
        parameters.SetValue(AKString("Type"), AKValueSetasAKString(AKString(type)));
        parameters.SetValue(AKString("ID"), id);
        return LDragSource(AKString(""), parameters);
    }
    bool Drop(LDropTarget* target, LDragSource const& drag, bool copy, AKString* hint)
    {
        target->ListenToDragSource(nullptr, kLDragEnter, copy, AGPoint{0, 0}, drag, *hint);
        return target->ListenToDragSource(nullptr, kLDragDrop, copy, AGPoint{0, 0}, drag, *hint);
    }
};

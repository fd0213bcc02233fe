// Sequence slates of an opened document build their tracks and players when
// first seen, read back from a document window on an X server of the
// test's own: slates stacked under the front one or out of view hold their
// title only, a slate brought into view is drawn whole (waveform, player
// strip), and a value set over OSC on a slate out of sight shows once it is
// in view, whether the slate was never seen or was seen and left.

#include "control/osc/QVOscInterpreter.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
#include "docview/players/CPanelCrsMain.h"
#include "docview/players/CPanelCrsPlayable.h"
#include "docview/sequence/CPanelSeqCombo.h"
#include "docview/sequence/CPanelSeqMain.h"
#include "docview/tracks/CPanelSeqTrack.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/params/QVParams.h"
#include "engine/preferences/QVPrefs.h"
#include "widgets/controls/LNumericBox.h"

#include "tests/control/osc/QVOscEngineFixture.h"
#include "tests/docview/support/SineTracksDoc.h"
#include "tests/support/ShippedResources.h"
#include "tests/viewhost/support/DocviewWindowFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

// Mesa's software rasteriser through GLX leaves LeakSanitizer's tracer
// crashing now and then after the tests passed (as in the layer's drawing
// tests): no leak check in this program.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

using docview_window::PumpUntil;

bool const kResources = (UseShippedResources(), true);

constexpr int kWidth = 600;
constexpr unsigned int kSequences = 4;

// Four sequences, each of one track over the sine and one player, none with
// a stored place: their slates stack at the layer's centre.
struct StackedSinesDoc {
    StackedSinesDoc()
    {
        // The parameters' table the OSC interpreter reads, built once before
        // any object.
        static bool const kTable = (QVParams::BuildParamInfoList(), true);
        EXPECT_TRUE(kTable);
        SoundFixtures::SoundRecipe recipe;
        recipe.channels = 1;
        recipe.frames = 2 * 44100;
        recipe.signal = SoundFixtures::Signal::Sine;
        EXPECT_TRUE(SoundFixtures::WriteSoundFile(folder.File("sine.wav"), recipe));
        AKFilePath const sine = SoundFixtures::EnginePath(folder.File("sine.wav"));
        EXPECT_EQ(document.OnDocumentNew(AKString("Doc"), 0, false), 0);
        QVTreeHandler* const h = QVTreeHandlerOfDocument(&document);
        h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
        for (unsigned int s = 0; s < kSequences; ++s) {
            QVObjectTrackArray tracks;
            tracks.Push(AKNew<QVObjectTrack>("%s", ""));
            QVProvider* provider = nullptr;
            tracks[0]->InitWithSound(sine, &provider, nullptr);
            if (provider != nullptr) {
                EXPECT_EQ(provider->LoadSoundSync(), 0);
            }
            QVObjectSequence* sequence = nullptr;
            std::string const name = "Seq " + std::to_string(s + 1);
            EXPECT_EQ(h->DoEasyNewSequenceWithNewTracks(&sequence, AKString(name.c_str()), &tracks), 0);
            QVObjectPlayable* player = nullptr;
            EXPECT_EQ(h->DoEasyNewCursor(&player, AKString("Player"), 0, 1.0, sequence, kAKLinkModeLastChildren), 0);
            sequences.push_back(sequence);
            players.push_back(player);
        }
        h->DoEasyEnd();
        h->SynchronizeFLFastLinks();
        EXPECT_EQ(h->ReopenHistory(), 0);
    }

    SoundFixtures::TempFolder folder;
    // Not private: the document manager finds it for OSC.
    TestDocument document{kQVDocumentFlagUndoRedo};
    std::vector<QVObjectSequence*> sequences;
    std::vector<QVObjectPlayable*> players;
};

class CSlateSeenContentTest : public DocumentWindowTest<docview_window::FrameGrabBridge, StackedSinesDoc>
{
protected:
    CSlateSeenContentTest() : DocumentWindowTest(kWidth, 400) {}
    void SetUp() override
    {
        QVPrefs::sShared.SetGuiShowWaveformHD(false);
        DocumentWindowTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(PumpUntil([&] { return Layer()->GetLayerViewedSize().width == kWidth; }));
        Refresh();
        Frame();
    }

    CSlateSequence* Slate(unsigned int index) const { return Layer()->FindSequenceSlate(SequenceID(index)); }
    AKNodeID SequenceID(unsigned int index) const { return mDoc.sequences[index]->GetID(); }
    static CPanelSeqMain* Panel(CSlateSequence* slate) { return dynamic_cast<CPanelSeqMain*>(slate->GetChildren()[0]); }
    // The slate in front of the stack (drawn last).
    CSlateSequence* FrontSlate() const
    {
        for (unsigned int i = Layer()->GetSlateCount(); i-- > 0;)
            if (auto* slate = dynamic_cast<CSlateSequence*>(Layer()->GetSlate(i)))
                return slate;
        return nullptr;
    }
    // The slate moved far to the right of the stack, out of view, each one
    // to a place of its own.
    void MoveAside(CSlateSequence* slate)
    {
        AGPoint const at = slate->GetSlatePlace().origin;
        slate->SetSlateOrigin(AGPoint{at.x + 3000.0 * double(++mMovedAside), at.y});
    }
    unsigned int mMovedAside = 0;
    // The view over the slate, which shows at half its size.
    void LookAt(CSlateSequence* slate)
    {
        Layer()->SetLayerCenter(slate->GetSlatePlace().origin);
        Layer()->SetLayerZoomCoeff(1.0 / 3.0);
    }
    void LookAway()
    {
        AGPoint const at = Layer()->GetLayerCenter();
        Layer()->SetLayerCenter(AGPoint{at.x, at.y + 5000.0});
    }
    // The volume box of the slate's player strip, null while unbuilt.
    static LNumericBox const* VolumeBox(CSlateSequence* slate)
    {
        CPanelSeqMain* const panel = Panel(slate);
        if (panel == nullptr || panel->GetPlayerPanels().empty())
            return nullptr;
        CPanelCrsPlayable const* strip = nullptr;
        for (LPanel* child : panel->GetPlayerPanels()[0]->GetChildren())
            if ((strip = dynamic_cast<CPanelCrsPlayable const*>(child)) != nullptr)
                break;
        return strip != nullptr ? strip->GetWidgets().volumeBox : nullptr;
    }
    int SetVolumeOverOsc(QVObjectPlayable const* player, double volume)
    {
        QVDocumentMgr::sShared.SetActiveDocument(&mDoc.document);
        osctest::RecordingSender sender;
        std::vector<int> statuses;
        std::string const packet = osctest::Quorvex("player", osctest::IDOf(player), "volume", volume);
        QVOscInterpreter(sender).InterpretPacket(packet.data(), int(packet.size()), &statuses);
        QVDocumentMgr::sShared.SetActiveDocument(nullptr);
        return statuses.size() == 1 ? statuses[0] : -1;
    }
};

}  // namespace

TEST_F(CSlateSeenContentTest, OnlyTheSlateSeenIsBuiltAndOneBroughtIntoViewIsDrawnWhole)
{
    ASSERT_EQ(Layer()->GetSequenceSlates().Count(), kSequences);
    CSlateSequence* const front = FrontSlate();
    ASSERT_NE(front, nullptr);
    for (CSlateSequence* slate : Layer()->GetSequenceSlates()) {
        SCOPED_TRACE(slate->GetSequence()->GetFLDynamicName(false, nullptr).c_str());
        CPanelSeqMain* const panel = Panel(slate);
        ASSERT_NE(panel, nullptr);
        bool const seen = slate == front;
        EXPECT_EQ(slate->IsSlateContentBuilt(), seen);
        EXPECT_EQ(slate->IsSlateSeen(), seen);
        EXPECT_EQ(panel->GetTrackCombos().size(), seen ? 1u : 0u);
        EXPECT_EQ(panel->GetPlayerPanels().size(), seen ? 1u : 0u);
        // Built or not, the slate keeps the size of its content.
        EXPECT_DOUBLE_EQ(slate->GetSlateSize().height, front->GetSlateSize().height);
        EXPECT_DOUBLE_EQ(slate->GetSlateSize().width, front->GetSlateSize().width);
    }

    // The slate at the back, moved out of view, stays unbuilt; in view it is
    // built and drawn: its waveform in its track's band, its player strip.
    CSlateSequence* const back = dynamic_cast<CSlateSequence*>(Layer()->GetSlate(0));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back, front);
    MoveAside(back);
    Frame();
    EXPECT_FALSE(back->IsSlateContentBuilt());
    LookAt(back);
    Frame();
    Frame();
    ASSERT_TRUE(back->IsSlateContentBuilt());
    EXPECT_TRUE(back->IsSlateSeen());
    CPanelSeqMain* const panel = Panel(back);
    ASSERT_EQ(panel->GetTrackCombos().size(), 1u);
    ASSERT_EQ(panel->GetPlayerPanels().size(), 1u);
    if (char const* dump = std::getenv("ORVEL_TEST_SLATE_PNG"))
        mBridge->Save(dump);
    // A column of the track's band clear of the player's playhead (in the
    // middle).
    AGRect const w = panel->GetTrackCombos()[0]->GetTrackPanel()->GetWindowBounds();
    ASSERT_GT(w.x2 - w.x1, 50.0);
    int waveform = 0;
    for (int y = int(w.y1); y < int(w.y2); ++y)
        waveform += IsWaveform(mBridge->Pixel(w.x1 + (w.x2 - w.x1) * 0.3, y)) ? 1 : 0;
    EXPECT_GE(waveform, 3) << "the waveform in the track's band";
    AGRect const s = panel->GetPlayerPanels()[0]->GetWindowBounds();
    ASSERT_GT(s.x2 - s.x1, 50.0);
    std::set<uint32_t> colours;
    for (int x = int(s.x1) + 1; x < int(s.x2); ++x)
        colours.insert(mBridge->Pixel(x, (s.y1 + s.y2) / 2));
    EXPECT_GT(colours.size(), 3u) << "the player strip's controls";
    // The slates left under the front one are still unbuilt.
    for (CSlateSequence* slate : Layer()->GetSequenceSlates()) {
        if (slate != front && slate != back) {
            EXPECT_FALSE(slate->IsSlateContentBuilt());
        }
    }
}

TEST_F(CSlateSeenContentTest, AVolumeSetOverOscOutOfSightShowsOnceTheSlateIsInView)
{
    struct Case {
        char const* name;
        bool seenBefore;
        double volume;
    };
    for (Case const& c : {Case{"never seen", false, -12.0}, Case{"seen and left", true, -18.0}}) {
        SCOPED_TRACE(c.name);
        // A slate under the front one, each case its own.
        CSlateSequence* slate = nullptr;
        for (CSlateSequence* candidate : Layer()->GetSequenceSlates())
            if (candidate != FrontSlate() && !candidate->IsSlateContentBuilt())
                slate = candidate;
        ASSERT_NE(slate, nullptr);
        QVObjectPlayable const* const player = slate->GetSequence()->GetFLSubPlayers()[0];
        MoveAside(slate);
        if (c.seenBefore) {
            LookAt(slate);
            Frame();
            ASSERT_TRUE(PumpUntil([&] { return VolumeBox(slate) != nullptr && VolumeBox(slate)->GetValue() == 0.0; }));
            LookAway();
            Frame();
            ASSERT_FALSE(slate->IsSlateSeen());
        }
        ASSERT_EQ(SetVolumeOverOsc(player, c.volume), 0);
        ASSERT_DOUBLE_EQ(player->GetUserVolume(), c.volume);
        Frame();
        EXPECT_EQ(slate->IsSlateContentBuilt(), c.seenBefore);

        LookAt(slate);
        Frame();
        EXPECT_TRUE(slate->IsSlateSeen());
        EXPECT_TRUE(PumpUntil([&] {
            LNumericBox const* box = VolumeBox(slate);
            return box != nullptr && std::fabs(box->GetValue() - c.volume) < 1e-9;
        })) << (VolumeBox(slate) != nullptr ? VolumeBox(slate)->GetValue() : 1.0);
    }
}

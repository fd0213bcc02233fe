// The MIDI strip while a second thread plays the MIDI input: messages go
// through the MIDI handler into the document and its notice into the strip,
// while the message thread idles, repaints the rows and starts learning
// again. Run under ThreadSanitizer too: the input thread touches no row.

#include "tests/insp/midi/MidiViewFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include "engine/params/QVParamInfo.h"

#include <atomic>
#include <thread>

namespace {

using CInspMidiLearnThreadTest = MidiViewTest;

}  // namespace

TEST_F(CInspMidiLearnThreadTest, RowsLearnFromTheInputThreadOnTheMessageThread)
{
    Select("Deck");
    CInspMidiParamPatch& volume = Row(kQVPrmID_Volume);
    CInspMidiParamPatch& speed = Row(kQVPrmID_Speed);
    volume.buttonClicked(&volume.GetLearnButton());
    speed.buttonClicked(&speed.GetLearnButton());

    constexpr int kMessages = 2000;
    std::atomic<bool> started{false};
    std::atomic<int> learned{0};
    std::thread input([&] {
        started.store(true);
        for (int i = 0; i < kMessages; ++i) {
            uint8_t const bytes[] = {0xB2, uint8_t(i % 100), uint8_t(i & 0x7F)};
            QVMidiResult result;
            QVMidiGandler::sShared.HandleReceivedMidiPacket(held, bytes, 3, &result);
            learned.fetch_add(int(result.mLearnedCount));
        }
    });
    while (!started.load())
        std::this_thread::yield();
    juce::Image image(juce::Image::ARGB, 720, 28, true);
    for (int pass = 0; pass < 200; ++pass) {
        Idle();
        juce::Graphics g(image);
        volume.paint(g);
        speed.paint(g);
        if (pass % 50 == 0 && !volume.ReadPatch().IsModeLearn())
            volume.buttonClicked(&volume.GetLearnButton());
    }
    input.join();
    EXPECT_GT(learned.load(), 0);

    // The last message learned shows, and learning ends 0.8 s after it.
    Idle();
    EXPECT_EQ(speed.GetTypeCombo().getText(), "Controller");
    EXPECT_EQ(speed.GetChannelCombo().getText(), "3");
    EXPECT_EQ(speed.GetNumberField().getText(), juce::String((kMessages - 1) % 100));
    MidiFakes::Clock() += 1.0;
    Idle();
    EXPECT_FALSE(speed.ReadPatch().IsModeLearn());
    EXPECT_FALSE(volume.ReadPatch().IsModeLearn());
}

// The range, channel-count, sample-rate and sound-format boxes: their items,
// the translation between items and engine values, the FLAC depth
// restriction as a user meets it, and their layouts.

#include "app/toolkit/JCBoxSoundFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test gets a running toolkit of its own. The initialiser is a fixture member, so it exists
// before the components a test body creates and is destroyed after them.
class JCInputBoxesTest : public testing::Test
{
protected:
    // Lets asynchronous combo-box notifications arrive.
    static void DeliverMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }

    juce::ScopedJuceInitialiser_GUI mToolkit;
};

std::vector<juce::String> ItemTexts(juce::ComboBox const& combo)
{
    std::vector<juce::String> texts;
    // Text and id are joined, as in "8000 Hz#1", so one comparison of lists checks the wording,
    // the ids and the order together.
    for (int i = 0; i < combo.getNumItems(); ++i)
        texts.push_back(combo.getItemText(i) + "#" + juce::String(combo.getItemId(i)));
    return texts;
}

QVAudioFormat Format(char const* text) { return QVAudioFormatFromAKString(AKString(text)); }

// Remembers what the depth combo held when the format combo announced a change.
class DepthSpy : public juce::ComboBox::Listener
{
public:
    explicit DepthSpy(JCBoxSoundFormat& box) : mBox(box) {}
    void comboBoxChanged(juce::ComboBox* combo) override
    {
        // The depth is read at the moment of the announcement, not afterwards, which lets a test
        // tell whether the restriction was applied before or after listeners heard of the new
        // format.
        if (combo == &mBox.getFormatCombo())
            depthsHeard.push_back(mBox.getDepthCombo().getSelectedId());
        else
            ++depthChanges;
    }

    JCBoxSoundFormat& mBox;
    std::vector<int> depthsHeard;
    int depthChanges = 0;
};

TEST_F(JCInputBoxesTest, SampleRatesSelectTheNearestItem)
{
    JCBoxSampleRate box;
    EXPECT_EQ(ItemTexts(box),
              (std::vector<juce::String>{"8000 Hz#1", "11025 Hz#2", "16000 Hz#3", "22050 Hz#4", "32000 Hz#5",
                                         "44100 Hz#6", "48000 Hz#7", "88200 Hz#8", "96000 Hz#9"}));
    EXPECT_EQ(box.getSampleRate(), -1) << "a fresh box holds no rate";
    struct Case {
        double rate;
        double expected;
    };
    // The nearest value wins, with "no rate" taking part as -1. So 46051 is 1949 from 48000 but
    // 1951 from 44100, while 3999.5 is 4000.5 from both -1 and 8000 and the tie again goes to the
    // lower one.
    Case const cases[] = {
        {44100, 44100}, {45000, 44100},  {46050, 44100},  // midway: the tie keeps the lower rate
        {46051, 48000}, {192000, 96000}, {4000, 8000},   {8000, 8000},
        {0, -1},        {3999, -1},      {3999.5, -1},  // as near to "no rate" as to 8000, or nearer
        {-1, -1},       {-500, -1},
    };
    for (Case const& c : cases) {
        // Starting each case from 48000 means a call that wrongly leaves the selection alone is
        // noticed wherever another result is expected, above all where the selection must be
        // cleared.
        box.setSelectedId(7, juce::dontSendNotification);
        box.setSampleRate(c.rate, juce::dontSendNotification);
        EXPECT_EQ(box.getSampleRate(), c.expected) << c.rate;
        EXPECT_EQ(box.getSelectedId() == 0, c.expected < 0) << c.rate;
    }
    // The table is shared and filled once.
    JCBoxSampleRate second;
    // Two boxes have been built by now, so a constructor that filled the table again would have
    // made it longer than ten.
    EXPECT_EQ(JCBoxSampleRate::sSampleRates.size(), 10u);
    EXPECT_EQ(second.getNumItems(), 9);
}

TEST_F(JCInputBoxesTest, ChannelCountsOutsideOneToEightKeepTheSelection)
{
    JCBoxChannelCount box;
    EXPECT_EQ(ItemTexts(box),
              (std::vector<juce::String>{"Mono#1", "Stereo#2", "3Ch#3", "4Ch#4", "5Ch#5", "6Ch#6", "7Ch#7", "8Ch#8"}));
    EXPECT_EQ(box.getChannelCount(), 0u);
    box.setChannelCount(6, juce::dontSendNotification);
    EXPECT_EQ(box.getChannelCount(), 6u);
    // The selection of 6 made above must survive each of these. The last count does not fit a
    // signed 32-bit integer, so a range check made after such a conversion would see a negative
    // number.
    for (unsigned int count : {0u, 9u, 4000000000u}) {
        box.setChannelCount(count, juce::dontSendNotification);
        EXPECT_EQ(box.getChannelCount(), 6u) << count;
    }
    int changes = 0;
    box.onChange = [&] { ++changes; };
    // Synchronous notification runs onChange before the call returns, so the count can be checked
    // without delivering messages.
    box.setChannelCount(2, juce::sendNotificationSync);
    EXPECT_EQ(box.getChannelCount(), 2u);
    EXPECT_EQ(changes, 1);
}

TEST_F(JCInputBoxesTest, SoundFormatsTranslateBothWays)
{
    JCBoxSoundFormat box(false);
    EXPECT_EQ(ItemTexts(box.getFormatCombo()), (std::vector<juce::String>{"AIFF#1", "WAV#2", "FLAC#3"}));
    EXPECT_EQ(ItemTexts(box.getDepthCombo()),
              (std::vector<juce::String>{"16 Bits Integer#1", "24 Bits Integer#2", "32 Bits Integer#3",
                                         "32 Bits Float#4", "64 Bits Float#5"}));
    // With nothing selected yet, the getters give null values instead of falling back to the first
    // item.
    EXPECT_EQ(box.getSoundFormat(), kQVNullAudioFormat);
    EXPECT_EQ(box.getSoundPCMInfo(), QVAudioPCMInfoFromAKString(AKString("")));

    struct Case {
        char const* format;
        QVAudioPCMInfo info;
        int formatId, depthId;
    };
    // The float flag is part of the value looked up: plain 32 selects item 3, while 32 with the
    // flag selects item 4.
    Case const cases[] = {
        {"aiff", 16, 1, 1},
        {"wav", 24, 2, 2},
        {"wav", 32, 2, 3},
        {"aiff", 32 | kQVAudioPCMInfoFloat, 1, 4},
        {"wav", 64 | kQVAudioPCMInfoFloat, 2, 5},
        {"flac", 16, 3, 1},
    };
    for (Case const& c : cases) {
        box.setSoundFormat(Format(c.format), c.info);
        EXPECT_EQ(box.getFormatCombo().getSelectedId(), c.formatId) << c.format;
        EXPECT_EQ(box.getDepthCombo().getSelectedId(), c.depthId) << c.info;
        EXPECT_EQ(box.getSoundFormat(), Format(c.format));
        EXPECT_EQ(box.getSoundPCMInfo(), c.info);
    }

    // Values not in the tables leave their combo alone: another format, a
    // different letter case, a depth with a byte order, an unsigned depth.
    box.setSoundFormat(Format("wav"), 24);
    box.setSoundFormat(Format("mp3"), 24 | kQVAudioPCMInfoLittleEndian);
    box.setSoundFormat(Format("WAV"), 8 | kQVAudioPCMInfoUnsigned);
    // Format and depth are both still those of the first call, since neither of the two later
    // calls had a value that matches an item exactly.
    EXPECT_EQ(box.getSoundFormat(), Format("wav"));
    EXPECT_EQ(box.getSoundPCMInfo(), 24);

    JCBoxSoundFormat shortLabels(true);
    EXPECT_EQ(ItemTexts(shortLabels.getDepthCombo()),
              (std::vector<juce::String>{"16 Bits#1", "24 Bits#2", "32 Bits#3", "32 Bits F#4", "64 Bits F#5"}));
}

TEST_F(JCInputBoxesTest, FlacHoldsAtMost24BitsWhenChosenOrSet)
{
    JCBoxSoundFormat box(false);
    DepthSpy spy(box);
    box.addListener(&spy);
    // The spy is already listening, so its later counts also show that setting a format from code
    // announces nothing. The depth starts at item 4, beyond what FLAC takes.
    box.setSoundFormat(Format("wav"), 32 | kQVAudioPCMInfoFloat);

    // The user steps the format down from WAV to FLAC with the arrow key.
    ASSERT_TRUE(box.getFormatCombo().keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    // Combo boxes announce a change through a posted message, so the restriction and the spy's
    // entry can be checked only after the message loop has run.
    DeliverMessages();
    EXPECT_EQ(box.getSoundFormat(), Format("flac"));
    EXPECT_EQ(box.getSoundPCMInfo(), 24);
    // Item 2 is 24 bits; a 4 here would mean that the listener ran before the depth was lowered.
    EXPECT_EQ(spy.depthsHeard, std::vector<int>{2}) << "the listener finds the depth already restricted";
    EXPECT_EQ(spy.depthChanges, 0) << "the depth falls back without notification";
    for (int id = 1; id <= 5; ++id)
        EXPECT_EQ(box.getDepthCombo().isItemEnabled(id), id <= 2) << id;
    // The deeper items can no longer be stepped to.
    box.getDepthCombo().keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    // Item 2 is the last one enabled, so the arrow key finds nothing further down and the depth
    // stays.
    DeliverMessages();
    EXPECT_EQ(box.getSoundPCMInfo(), 24);

    // Back to WAV: the items come back, the depth stays at 24 bits.
    box.getFormatCombo().keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    DeliverMessages();
    EXPECT_EQ(box.getSoundFormat(), Format("wav"));
    // Lifting the restriction only enables items; the 32-bit float depth held before FLAC was
    // chosen is not brought back.
    EXPECT_EQ(box.getSoundPCMInfo(), 24);
    for (int id = 1; id <= 5; ++id)
        EXPECT_TRUE(box.getDepthCombo().isItemEnabled(id)) << id;

    // Set by a dialog, a deep FLAC depth falls back at once.
    box.setSoundFormat(Format("flac"), 64 | kQVAudioPCMInfoFloat);
    // No messages are delivered in between, so the fallback has to happen inside the setter
    // itself.
    EXPECT_EQ(box.getSoundPCMInfo(), 24);
    EXPECT_FALSE(box.getDepthCombo().isItemEnabled(5));
    // The spy is declared after the box and destroyed before it, so it must be taken off the
    // listener list first.
    box.removeListener(&spy);
}

TEST_F(JCInputBoxesTest, RangeFieldsShareTheWidthAroundTheLabelAndKeepThreeDecimals)
{
    juce::Component parent;
    JCBoxValueRange range(kJCTextEditFormat_FloatPositive, 0);
    JCTextEditor single(kJCTextEditFormat_Float, 0);
    parent.addAndMakeVisible(range);
    parent.addAndMakeVisible(single);
    range.setBounds(0, 0, 225, 20);
    // The label takes 24 of the 225 pixels and each field half of the remaining 201, rounded down
    // to 100. The odd pixel stays unused at the right edge.
    EXPECT_EQ(range.getFromField().getBounds(), juce::Rectangle<int>(0, 0, 100, 20));
    EXPECT_EQ(range.getToLabel().getBounds(), juce::Rectangle<int>(100, 0, 24, 20));
    EXPECT_EQ(range.getToField().getBounds(), juce::Rectangle<int>(124, 0, 100, 20));
    EXPECT_EQ(range.getToLabel().getText(), "to");
    EXPECT_EQ(range.getToField().getFormat(), kJCTextEditFormat_FloatPositive);

    // The call on the parent reaches the plain field, but the two fields inside the range box keep
    // their three decimals.
    JCTextEditor::setChildrenFloatPrecision(&parent, 6, true);
    EXPECT_EQ(single.getFloatPrecision(), 6);
    EXPECT_EQ(range.getFromField().getFloatPrecision(), 3);
    EXPECT_EQ(range.getToField().getFloatPrecision(), 3);

    // Typed text is kept whole, to be judged when committed; Return on a
    // number reaches the box's listener, on a refused text it does not.
    struct Spy : juce::TextEditor::Listener {
        void textEditorReturnKeyPressed(juce::TextEditor& field) override { returned.push_back(&field); }
        std::vector<juce::TextEditor*> returned;
    } spy;
    range.addListener(&spy);
    range.getFromField().insertTextAtCaret("1x2.5-");
    EXPECT_EQ(range.getFromField().getText(), "1x2.5-");
    range.getFromField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    DeliverMessages();
    EXPECT_TRUE(spy.returned.empty());
    EXPECT_TRUE(range.getFromField().isRefused());
    // The refused text has to go first, or the new digits would be inserted into it and the field
    // refused again.
    range.getFromField().setText({}, false);
    range.getFromField().insertTextAtCaret("12.5");
    range.getToField().setValueLow(2.25, false);
    // The three fixed decimals show in the text: 2.25 is written with a trailing zero.
    EXPECT_EQ(range.getToField().getText(), "2.250");
    range.getFromField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    range.getToField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    DeliverMessages();
    EXPECT_EQ(spy.returned, (std::vector<juce::TextEditor*>{&range.getFromField(), &range.getToField()}));
    range.removeListener(&spy);

    // The label is drawn between the fields.
    juce::Image const image = range.createComponentSnapshot(range.getLocalBounds(), false);
    int inked = 0;
    // Columns 100 to 123 are the label's own bounds from the layout above, so the pixels of the
    // fields are not counted.
    for (int y = 0; y < 20; ++y) {
        for (int x = 100; x < 124; ++x)
            inked += image.getPixelAt(x, y).getBrightness() < 0.5f ? 1 : 0;
    }
    EXPECT_GT(inked, 4) << "the \"to\" label shows";
}

TEST_F(JCInputBoxesTest, TheFormatComboNarrowsWithTheBox)
{
    JCBoxSoundFormat box(true);
    struct Case {
        int width;
        int formatWidth;
    };
    // The widths sit on both sides of each step: 80 from 200 up, 60 from 140 to 199, and below
    // that half of what is left after the 4-pixel gap, as in (139 - 4) / 2 = 67.
    Case const cases[] = {{300, 80}, {200, 80}, {199, 60}, {140, 60}, {139, 67}, {40, 18}};
    for (Case const& c : cases) {
        box.setBounds(0, 0, c.width, 22);
        EXPECT_EQ(box.getFormatCombo().getBounds(), juce::Rectangle<int>(0, 0, c.formatWidth, 22)) << c.width;
        EXPECT_EQ(box.getDepthCombo().getBounds(),
                  juce::Rectangle<int>(c.formatWidth + 4, 0, c.width - c.formatWidth - 4, 22))
            << c.width;
    }
}

}  // namespace

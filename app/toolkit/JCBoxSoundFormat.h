#pragma once

// Compound input boxes for values that dialogs ask for again and again: a
// from-to range of numbers, a channel count, a sample rate and a sound-file
// format with its sample depth. The combo boxes keep their choices in fixed
// tables and translate between item IDs and engine values, so a dialog
// writes engine values into them and reads engine values back. Main thread
// only (the shared tables are filled by the first box built).

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/toolkit/JCComboBox.h"
#include "app/toolkit/JCTextEditor.h"
#include "audio/format/QVAudioFormat.h"
#include "audio/format/QVAudioPCMInfo.h"

#include <string>
#include <vector>

// Two number fields of one format, "from" and "to", with a centred "to"
// label between them. The owner reads and writes the fields directly.
class JCBoxValueRange : public juce::Component
{
public:
    // Both fields get the format and maximum length, and 3 decimals (which
    // JCTextEditor::setChildrenFloatPrecision leaves alone).
    JCBoxValueRange(JCTextEditFormat format, int maxLength);

    JCTextEditor& getFromField() { return mFrom; }
    JCTextEditor& getToField() { return mTo; }
    juce::Label& getToLabel() { return mLabel; }

    // Listens to both fields.
    void addListener(juce::TextEditor::Listener* listener);
    void removeListener(juce::TextEditor::Listener* listener);

    // The fields share the width left by the 24-pixel label.
    void resized() override;

    static constexpr int kLabelWidth = 24;

private:
    juce::Label mLabel;
    JCTextEditor mFrom;
    JCTextEditor mTo;
};

// "Mono", "Stereo", "3Ch" to "8Ch"; the item ID is the channel count.
class JCBoxChannelCount : public JCComboBox
{
public:
    static constexpr unsigned int kMaxChannelCount = 8;

    // Nothing selected.
    JCBoxChannelCount();

    // Selects the count when it is 1 to 8; any other count leaves the
    // selection as it was.
    void setChannelCount(unsigned int count, juce::NotificationType notification);
    // The selected count, 0 when nothing is selected.
    unsigned int getChannelCount() const;
};

// The common sample rates, "8000 Hz" to "96000 Hz".
class JCBoxSampleRate : public JCComboBox
{
public:
    // The rates; entry 0 (-1) stands for no rate and has no item, entry i is
    // the item with ID i.
    static std::vector<double> sSampleRates;

    // Nothing selected.
    JCBoxSampleRate();

    // Selects the rate nearest to the value (a tie keeps the lower entry);
    // when no rate is nearer than "no rate" (-1), nothing is selected.
    void setSampleRate(double rate, juce::NotificationType notification);
    // The selected rate; -1 when nothing is selected.
    double getSampleRate() const;

    // The index of the table entry nearest to the rate, -1 for an empty table.
    static int FindNearestRate(double rate);
};

// A format combo (AIFF, WAV, FLAC) and a depth combo (16 to 64 bits). FLAC
// holds at most 24 bits: while it is selected the deeper items are disabled
// and a deeper choice falls back to 24 bits.
class JCBoxSoundFormat : public juce::Component, private juce::ComboBox::Listener
{
public:
    // Entry 0 of each table (the empty text) means none and has no item;
    // entry i is the item with ID i.
    static std::vector<std::string> sFormats;   // format texts ("aiff")
    static std::vector<std::string> sPCMInfos;  // short depth texts ("32F")

    enum : int { kFormatIdFLAC = 3, kDepthId24 = 2 };

    // Short depth labels ("32 Bits F") or long ones ("32 Bits Float");
    // nothing selected.
    explicit JCBoxSoundFormat(bool shortLabels);
    ~JCBoxSoundFormat() override;

    juce::ComboBox& getFormatCombo() { return mFormat; }
    juce::ComboBox& getDepthCombo() { return mDepth; }

    // Listens to both combos. The box hears its format combo first, so the
    // listener already finds the depth restricted to what the format holds.
    void addListener(juce::ComboBox::Listener* listener);
    void removeListener(juce::ComboBox::Listener* listener);

    // Selects the format and the depth with those text forms, without
    // notification; a value not in the tables leaves its combo as it was
    // (the empty format clears the format combo). Then restricts the depth.
    void setSoundFormat(QVAudioFormat format, QVAudioPCMInfo info);
    // The selected format; the empty format when nothing is selected.
    QVAudioFormat getSoundFormat() const;
    // The selected depth; the code of the empty text when nothing is selected.
    QVAudioPCMInfo getSoundPCMInfo() const;

    // The format combo gets 80 pixels from a width of 200, 60 from 140,
    // otherwise half of what the 4-pixel gap leaves; the depth the rest.
    void resized() override;

private:
    void comboBoxChanged(juce::ComboBox* combo) override;
    void RestrictDepthToFormat();

    JCComboBox mFormat;
    JCComboBox mDepth;
};

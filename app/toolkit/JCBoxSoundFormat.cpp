/*
 * Implements a from/to pair of text fields and combo boxes for a channel count, a sample rate and
 * a sound format with its depth. The rate and format combos use an entry's index in a shared table
 * as its item ID. Entry 0 stands for no choice and is never added as an item, since JUCE reserves
 * ID 0 for nothing selected. The first box built fills the tables and later ones reuse them. A
 * format set by the user or by code ends in RestrictDepthToFormat, which keeps the depth within
 * what that format allows.
 */
#include "app/toolkit/JCBoxSoundFormat.h"

#include "app/toolkit/JCStrings.h"
#include "foundation/text/AKTextForms.h"

#include <cmath>
#include <iterator>

std::vector<double> JCBoxSampleRate::sSampleRates;
std::vector<std::string> JCBoxSoundFormat::sFormats;
std::vector<std::string> JCBoxSoundFormat::sPCMInfos;

namespace {

// Each list ends with its terminator (0 or null), which is not copied.
double const kSampleRates[] = {-1, 8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 0};
// An entry's position is its item ID, which RestrictDepthToFormat compares with kFormatIdFLAC and
// kDepthId24; reordering this list or kPCMInfos means changing those constants too.
char const* const kFormats[] = {"", "aiff", "wav", "flac", nullptr};
char const* const kPCMInfos[] = {"", "16", "24", "32", "32F", "64F", nullptr};

// The depth items' labels, short and long, in the order of kPCMInfos after the empty entry.
char const* const kDepthShortLabels[] = {"16 Bits", "24 Bits", "32 Bits", "32 Bits F", "64 Bits F"};
// Needs as many entries as kDepthShortLabels, whose size bounds the loop that reads either list.
char const* const kDepthLongLabels[] = {"16 Bits Integer", "24 Bits Integer", "32 Bits Integer", "32 Bits Float",
                                        "64 Bits Float"};

void FillOnce(std::vector<std::string>* table, char const* const* words)
{
    // A table that already has entries is left alone, so later boxes don't append the words again.
    if (!table->empty())
        return;
    for (; *words != nullptr; ++words)
        table->emplace_back(*words);
}

// The index of the entry equal to the text, -1 when none is.
int FindEntry(std::vector<std::string> const& table, std::string const& text)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] == text)
            return static_cast<int>(i);
    }
    // 0 is a real match, for the empty text, so callers must test for -1; "24" in the depth table
    // gives 2.
    return -1;
}

// The entry of the table whose index is the item ID, the empty text for an
// ID out of the table.
std::string EntryOfId(std::vector<std::string> const& table, int itemId)
{
    // The sign is tested before the cast, which would turn -1 into a huge index. ID 0, nothing
    // selected, gives the empty entry 0.
    return itemId >= 0 && static_cast<std::size_t>(itemId) < table.size() ? table[static_cast<std::size_t>(itemId)]
                                                                          : std::string();
}

}  // namespace

// ---- JCBoxValueRange

JCBoxValueRange::JCBoxValueRange(JCTextEditFormat format, int maxLength)
    : mFrom(format, maxLength), mTo(format, maxLength)
{
    getProperties().set(kJCKeepsFieldPrecision, true);
    mLabel.setText(JCLocalised("to"), juce::dontSendNotification);
    mLabel.setJustificationType(juce::Justification::centred);
    mFrom.setFloatPrecision(3);
    mTo.setFloatPrecision(3);
    addAndMakeVisible(mLabel);
    addAndMakeVisible(mFrom);
    addAndMakeVisible(mTo);
}

void JCBoxValueRange::addListener(juce::TextEditor::Listener* listener)
{
    mFrom.addListener(listener);
    mTo.addListener(listener);
}

void JCBoxValueRange::removeListener(juce::TextEditor::Listener* listener)
{
    mFrom.removeListener(listener);
    mTo.removeListener(listener);
}

void JCBoxValueRange::resized()
{
    // When the width left beside the label is odd, the division rounds down and one pixel stays
    // free at the right edge.
    int const fieldWidth = (getWidth() - kLabelWidth) / 2;
    int const height = getHeight();
    mFrom.setBounds(0, 0, fieldWidth, height);
    mLabel.setBounds(fieldWidth, 0, kLabelWidth, height);
    mTo.setBounds(fieldWidth + kLabelWidth, 0, fieldWidth, height);
}

// ---- JCBoxChannelCount

JCBoxChannelCount::JCBoxChannelCount()
{
    // The item ID is the count itself, so no table is needed and getChannelCount can return the ID
    // as it is.
    for (unsigned int count = 1; count <= kMaxChannelCount; ++count) {
        char text[32];
        strSetasChannCount(text, static_cast<int>(count));
        addItem(JCLocalised(text), static_cast<int>(count));
    }
}

void JCBoxChannelCount::setChannelCount(unsigned int count, juce::NotificationType notification)
{
    // A count out of range leaves the present selection as it was.
    if (count >= 1 && count <= kMaxChannelCount)
        setSelectedId(static_cast<int>(count), notification);
}

unsigned int JCBoxChannelCount::getChannelCount() const
{
    int const id = getSelectedId();
    return id > 0 ? static_cast<unsigned int>(id) : 0;
}

// ---- JCBoxSampleRate

JCBoxSampleRate::JCBoxSampleRate()
{
    if (sSampleRates.empty()) {
        // The leading -1 is copied along with the rates, so 8000 gets index 1 and 44100 index 6.
        for (double const* rate = kSampleRates; *rate != 0; ++rate)
            sSampleRates.push_back(*rate);
    }
    for (std::size_t i = 1; i < sSampleRates.size(); ++i)
        addItem(JCStringFormatted("%.0lf Hz", sSampleRates[i]), static_cast<int>(i));
}

int JCBoxSampleRate::FindNearestRate(double rate)
{
    if (sSampleRates.empty())
        return -1;
    // The -1 entry takes part in the search: a rate of 0 is nearest to it and gives index 0. Only
    // a strictly smaller distance replaces the best, so a tie keeps the lower rate: 46050 lies
    // 1950 from both 44100 and 48000 and gives 44100.
    int best = 0;
    double bestDistance = std::fabs(sSampleRates[0] - rate);
    if (bestDistance == 0)
        return best;
    for (std::size_t i = 1; i < sSampleRates.size(); ++i) {
        double const distance = std::fabs(sSampleRates[i] - rate);
        if (distance == 0)
            return static_cast<int>(i);
        if (distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

void JCBoxSampleRate::setSampleRate(double rate, juce::NotificationType notification)
{
    int const nearest = FindNearestRate(rate);
    // Index 0 passes this test and clears the selection, as ID 0 means nothing selected.
    if (nearest >= 0)
        setSelectedId(nearest, notification);
}

double JCBoxSampleRate::getSampleRate() const
{
    int const id = getSelectedId();
    // With nothing selected the ID is 0 and entry 0 holds -1, the same answer as for an ID out of
    // the table.
    if (id < 0 || static_cast<std::size_t>(id) >= sSampleRates.size())
        return -1;
    return sSampleRates[static_cast<std::size_t>(id)];
}

// ---- JCBoxSoundFormat

JCBoxSoundFormat::JCBoxSoundFormat(bool shortLabels)
{
    FillOnce(&sFormats, kFormats);
    FillOnce(&sPCMInfos, kPCMInfos);
    for (std::size_t i = 1; i < sFormats.size(); ++i)
        mFormat.addItem(juce::String(sFormats[i]).toUpperCase(), static_cast<int>(i));
    char const* const* labels = shortLabels ? kDepthShortLabels : kDepthLongLabels;
    // The labels have no empty entry, hence i - 1: "24" has ID 2 and takes label 1.
    for (std::size_t i = 1; i < sPCMInfos.size() && i <= std::size(kDepthShortLabels); ++i)
        mDepth.addItem(JCLocalised(labels[i - 1]), static_cast<int>(i));
    mFormat.addListener(this);
    addAndMakeVisible(mFormat);
    addAndMakeVisible(mDepth);
}

JCBoxSoundFormat::~JCBoxSoundFormat() { mFormat.removeListener(this); }

void JCBoxSoundFormat::addListener(juce::ComboBox::Listener* listener)
{
    // The combo calls its newest listener first: the box re-registers after
    // the listener so that the depth is restricted before the listener hears.
    mFormat.removeListener(this);
    mFormat.addListener(listener);
    mFormat.addListener(this);
    mDepth.addListener(listener);
}

void JCBoxSoundFormat::removeListener(juce::ComboBox::Listener* listener)
{
    mFormat.removeListener(listener);
    mDepth.removeListener(listener);
}

void JCBoxSoundFormat::setSoundFormat(QVAudioFormat format, QVAudioPCMInfo info)
{
    // A format or depth missing from its table leaves that combo unchanged, while one whose text
    // is empty matches entry 0 and clears it.
    int const formatIndex = FindEntry(sFormats, QVAudioFormatToAKString(format).StdString());
    if (formatIndex >= 0)
        mFormat.setSelectedId(formatIndex, juce::dontSendNotification);
    int const depthIndex = FindEntry(sPCMInfos, QVAudioPCMInfoToAKString(info, false).StdString());
    if (depthIndex >= 0)
        mDepth.setSelectedId(depthIndex, juce::dontSendNotification);
    // The silent selections above don't reach comboBoxChanged, so the restriction is applied
    // directly; FLAC given with 32 bits ends up at 24.
    RestrictDepthToFormat();
}

QVAudioFormat JCBoxSoundFormat::getSoundFormat() const
{
    return QVAudioFormatFromAKString(AKString(EntryOfId(sFormats, mFormat.getSelectedId())));
}

QVAudioPCMInfo JCBoxSoundFormat::getSoundPCMInfo() const
{
    return QVAudioPCMInfoFromAKString(AKString(EntryOfId(sPCMInfos, mDepth.getSelectedId())));
}

void JCBoxSoundFormat::resized()
{
    int const width = getWidth();
    int const height = getHeight();
    int formatWidth = (width - 4) / 2;
    // The fixed format widths leave the remaining space to the longer depth labels. Below 140 both
    // combos share the width: 100 gives 48 each around the gap of 4.
    if (width >= 200)
        formatWidth = 80;
    else if (width >= 140)
        formatWidth = 60;
    mFormat.setBounds(0, 0, formatWidth, height);
    mDepth.setBounds(formatWidth + 4, 0, width - formatWidth - 4, height);
}

void JCBoxSoundFormat::comboBoxChanged(juce::ComboBox* combo)
{
    if (combo == &mFormat)
        RestrictDepthToFormat();
}

void JCBoxSoundFormat::RestrictDepthToFormat()
{
    bool const flac = mFormat.getSelectedId() == kFormatIdFLAC;
    // Depth IDs run from 1 without gaps, so the item count is also the highest ID. The loop runs
    // for other formats too, to enable again what FLAC had disabled.
    for (int id = kDepthId24 + 1; id <= mDepth.getNumItems(); ++id)
        mDepth.setItemEnabled(id, !flac);
    // Disabling an item doesn't deselect it, so a selected depth above 24 has to be moved. The
    // change is silent: listeners on the depth combo are not told.
    if (flac && mDepth.getSelectedId() > kDepthId24)
        mDepth.setSelectedId(kDepthId24, juce::dontSendNotification);
}

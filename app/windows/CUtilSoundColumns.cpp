/*
 * Builds the shared header columns and turns sound information into cell texts. A table model
 * first asks CUtilCellOfSound for the text of a column, overwrites it for the columns it handles
 * itself, then passes the result to CUtilCellFinish, which settles the colour. An empty string
 * means "no value" all along this path, so the formatting functions return one instead of a
 * placeholder of their own.
 */
#include "app/windows/CUtilSoundColumns.h"

#include "app/toolkit/JCStrings.h"
#include "audio/format/QVAudioFormat.h"
#include "audio/format/QVAudioPCMInfo.h"
#include "foundation/text/AKTextForms.h"

namespace {

constexpr int kFixedColumn = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::appearsOnColumnMenu;
constexpr int kResizableColumn = kFixedColumn | juce::TableHeaderComponent::resizable;
constexpr int kFormatColumnWidth = 60;

}  // namespace

void CUtilAddSoundColumns(juce::TableHeaderComponent& header, juce::String const& nameTitle)
{
    // The name column starts at its minimum of 180; the -1 leaves it without a maximum.
    header.addColumn(nameTitle, CUtilSoundColumns::kColumnName, 180, 180, -1, kResizableColumn);
    // The order must match the enum in CUtilSoundColumns, as the IDs are counted up from
    // kColumnFormat: "Format" gets 2 and "Dur" gets 7, just before kColumnOwn at 8.
    char const* const titles[] = {"Format", "Chann", "S.Rate", "B.Depth", "B.Rate", "Dur"};
    int columnId = CUtilSoundColumns::kColumnFormat;
    for (char const* title : titles)
        CUtilAddOwnColumn(header, JCLocalised(title), columnId++, kFormatColumnWidth);
}

void CUtilAddOwnColumn(juce::TableHeaderComponent& header, juce::String const& title, int columnId, int width,
                       bool stretching)
{
    // The width is also the minimum. Without stretching it is the maximum too, which pins the
    // column.
    header.addColumn(title, columnId, width, width, stretching ? -1 : width, kFixedColumn);
}

juce::String CUtilCellOfSound(int columnId, QVAudioFileInfo const& info, double seconds, AKFilePath const& path,
                              bool unread)
{
    // Tested before the unread case, since format is the one column that still has something to
    // show for an unread file.
    if (columnId == CUtilSoundColumns::kColumnFormat)
        return unread ? CUtilCellExtension(path) : CUtilCellFormat(info);
    if (unread)
        return juce::String();
    switch (columnId) {
    case CUtilSoundColumns::kColumnChannels:
        return CUtilCellChannels(info);
    case CUtilSoundColumns::kColumnSampleRate:
        return CUtilCellSampleRate(info);
    case CUtilSoundColumns::kColumnBitDepth:
        return CUtilCellBitDepth(info);
    case CUtilSoundColumns::kColumnBitRate:
        return CUtilCellBitRate(info);
    case CUtilSoundColumns::kColumnDuration:
        return CUtilCellDuration(seconds);
    // The name and a table's own columns end here; their text is left to the model.
    default:
        return juce::String();
    }
}

void CUtilCellFinish(juce::String const& errorWord, bool statusColumn, juce::String* text, juce::Colour* colour)
{
    // Noted before "n/a" replaces the text, because the colour below depends on it. A format of
    // "WAV" is black for a sound without error and grey for one in error.
    bool const empty = text->isEmpty();
    if (empty)
        *text = JCLocalised("n/a");
    if (errorWord.isNotEmpty() && statusColumn) {
        *text = errorWord;
        *colour = kCUtilCellColorError;
    } else {
        *colour = errorWord.isEmpty() && !empty ? kCUtilCellColorText : kCUtilCellColorGrey;
    }
}

juce::String CUtilCellFormat(QVAudioFileInfo const& info) { return AK2JCString(QVAudioFormatGetName(info.format)); }

juce::String CUtilCellExtension(AKFilePath const& path)
{
    // Upper case comes first so that the comparisons hold for any spelling: ".aif" becomes ".AIF",
    // then "AIF", then "AIFF".
    juce::String extension = AK2JCString(path.Extension()).toUpperCase();
    if (extension.startsWithChar('.'))
        extension = extension.substring(1);
    if (extension == "AIF")
        return "AIFF";
    if (extension == "OGA")
        return "OGG";
    return extension;
}

juce::String CUtilCellChannels(QVAudioFileInfo const& info)
{
    char buffer[64];
    return JCLocalised(strSetasChannCount(buffer, static_cast<int>(info.channelCount)));
}

juce::String CUtilCellSampleRate(QVAudioFileInfo const& info) { return JCStringFormatted("%.0lf", info.sampleRate); }

juce::String CUtilCellBitDepth(QVAudioFileInfo const& info)
{
    // The raw layout takes precedence over the file's own figure. Both are padded to two digits,
    // so 8 bits shows as "08".
    if (info.pcmInfo != kQVNullAudioPCMInfo) {
        juce::String text = JCStringFormatted("%02d", static_cast<int>(QVAudioPCMInfoGetBitsPerSample(info.pcmInfo)));
        if (QVAudioPCMInfoIsFloat(info.pcmInfo))
            text << " F";
        return text;
    }
    if (info.bitsPerSample != 0)
        return JCStringFormatted("%02d", static_cast<int>(info.bitsPerSample));
    return juce::String();
}

juce::String CUtilCellBitRate(QVAudioFileInfo const& info)
{
    // A rate of 0 counts as unknown and ends up as "n/a" in a table cell.
    return info.bitRate > 0.0 ? JCStringFormatted("%.0lf", info.bitRate) : juce::String();
}

juce::String CUtilCellDuration(double seconds)
{
    char buffer[64];
    return juce::String(strSetasDuration(buffer, seconds, -1));
}

juce::String CUtilCellMemory(long long bytes)
{
    char buffer[64];
    return JCLocalised(strSetasMemory(buffer, bytes));
}

juce::String CUtilCellCount(unsigned int count, char const* none, char const* one, char const* many)
{
    // The word for none is a whole phrase and gets no number: with "No Sound", "Sound" and
    // "Sounds", counts of 0, 1 and 3 give "No Sound", "1 Sound" and "3 Sounds".
    if (count == 0)
        return JCLocalised(none);
    if (count == 1)
        return JCStringFormatted("1 %s", jc_str(JCLocalised(one)));
    return JCStringFormatted("%u %s", count, jc_str(JCLocalised(many)));
}

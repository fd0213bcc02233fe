/*
 * Turns audio file fields and plain numbers into short cell texts, keeping nothing between calls.
 * Bit depth and bit rate give an empty text when their value is absent, so a table shows a blank
 * cell rather than a zero.
 */
#include "app/windows/CUtilWindowCells.h"

#include "app/toolkit/JCStrings.h"
#include "audio/format/QVAudioFormat.h"
#include "audio/format/QVAudioPCMInfo.h"
#include "foundation/text/AKTextForms.h"

juce::String CUtilCellFormat(QVAudioFileInfo const& info) { return AK2JCString(QVAudioFormatGetName(info.format)); }

juce::String CUtilCellExtension(AKFilePath const& path)
{
    juce::String extension = AK2JCString(path.Extension()).toUpperCase();
    // Both ".aif" and "aif" end as "AIFF", whether or not the extension comes with its dot.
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

// Rounds rather than truncates: 11025.6 shows as "11026".
juce::String CUtilCellSampleRate(QVAudioFileInfo const& info) { return JCStringFormatted("%.0lf", info.sampleRate); }

juce::String CUtilCellBitDepth(QVAudioFileInfo const& info)
{
    if (info.pcmInfo != kQVNullAudioPCMInfo) {
        // Two digits at least: 8 bits show as "08", 16 as "16".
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
    // A negative or NaN rate fails this test too and gives the empty text.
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
    // The zero text stands alone, without a digit. Below, the number is put before the translated
    // word, so a translation cannot move it.
    if (count == 0)
        return JCLocalised(none);
    if (count == 1)
        return JCStringFormatted("1 %s", jc_str(JCLocalised(one)));
    return JCStringFormatted("%u %s", count, jc_str(JCLocalised(many)));
}

#pragma once

// Cell texts shared by the tables of the loaded sounds and the current
// bounces: the sound-file format columns and the status colours.

#include <juce_gui_basics/juce_gui_basics.h>

#include "audio/format/QVAudioInfo.h"
#include "foundation/files/AKFilePath.h"

// The format's name.
juce::String CUtilCellFormat(QVAudioFileInfo const& info);
// For a file that could not be read: its extension in upper case, "AIF"
// shown as "AIFF" and "OGA" as "OGG".
juce::String CUtilCellExtension(AKFilePath const& path);
// "Mono", "Stereo", "6Ch".
juce::String CUtilCellChannels(QVAudioFileInfo const& info);
// The sample rate without decimals.
juce::String CUtilCellSampleRate(QVAudioFileInfo const& info);
// The raw layout's bits ("24", "32 F" for floating point) when the file is
// read as raw samples, else the file's bits when known; empty otherwise.
juce::String CUtilCellBitDepth(QVAudioFileInfo const& info);
// The bit rate without decimals when above 0; empty otherwise.
juce::String CUtilCellBitRate(QVAudioFileInfo const& info);
// "5.25s", "1m15s".
juce::String CUtilCellDuration(double seconds);
// "2 Sounds / 3.5 MB".
juce::String CUtilCellMemory(long long bytes);
// "No Item", "1 Item", "3 Items" with the given words.
juce::String CUtilCellCount(unsigned int count, char const* none, char const* one, char const* many);

// The columns both sound tables begin with, by id; a table's own follow
// from kColumnOwn. The tables' models derive from it to name them.
struct CUtilSoundColumns {
    enum : int {
        kColumnName = 1,
        kColumnFormat,
        kColumnChannels,
        kColumnSampleRate,
        kColumnBitDepth,
        kColumnBitRate,
        kColumnDuration,
        kColumnOwn,
    };
};

// Adds the first columns, the name column under that title: listed in the
// header's menu, no dragging or sorting; only the name can be resized.
void CUtilAddSoundColumns(juce::TableHeaderComponent& header, juce::String const& nameTitle);
// Adds one of a table's own columns, fixed at that width, or resizable from
// that width when stretching.
void CUtilAddOwnColumn(juce::TableHeaderComponent& header, juce::String const& title, int columnId, int width,
                       bool stretching = false);
// The text of a first column but the name for a sound of that info and
// duration; a file that could not be read shows its extension as format
// and nothing else.
juce::String CUtilCellOfSound(int columnId, QVAudioFileInfo const& info, double seconds, AKFilePath const& path,
                              bool unread);
// Gives an empty cell "n/a" in grey. With an error word (not empty), the
// status column shows it in red and every other cell is grey.
void CUtilCellFinish(juce::String const& errorWord, bool statusColumn, juce::String* text, juce::Colour* colour);

// Colours of the texts: an ordinary cell, a cell without value or of an
// entry in error, and the error word.
juce::Colour const kCUtilCellColorText = juce::Colours::black;
juce::Colour const kCUtilCellColorGrey = juce::Colours::grey;
juce::Colour const kCUtilCellColorError = juce::Colours::red;

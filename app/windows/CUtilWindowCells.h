#pragma once

// Cell texts shared by the tables of the loaded sounds and the current
// bounces: the sound-file format columns and the status colours.

#include <juce_graphics/juce_graphics.h>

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

// Colours of the texts: an ordinary cell, a cell without value or of an
// entry in error, and the error word.
juce::Colour const kCUtilCellColorText = juce::Colours::black;
juce::Colour const kCUtilCellColorGrey = juce::Colours::grey;
juce::Colour const kCUtilCellColorError = juce::Colours::red;
// The frame drawn around a panel while files are dragged over it.
juce::Colour const kCUtilPanelHilitedColor(106, 106, 255);

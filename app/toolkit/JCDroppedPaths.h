#pragma once

// Filters for paths dragged onto the application (the document view, the
// sound-files window, the plug-in search paths): a drop target accepts a drag
// exactly when its filter keeps at least one path. Each output is emptied
// first; order is kept and duplicates are not removed.

#include <juce_core/juce_core.h>

#include "foundation/files/AKFilePath.h"
#include "foundation/text/AKStringArray.h"

// Keeps the existing folders, in directory syntax.
bool JCFilterAndConvertDirPaths(AKFilePathArray* out, juce::StringArray const& paths);
// Keeps what is not an existing folder and has one of the extensions
// (letter case ignored); an empty list keeps nothing. With `refused`, the
// paths not kept go there, as they came.
bool JCFilterAndConvertFilePaths(AKFilePathArray* out, juce::StringArray const& paths, AKStringArray const& extensions,
                                 juce::StringArray* refused);
bool JCFilterAndConvertFilePaths(AKFilePathArray* out, juce::StringArray const& paths, AKStringArray const& extensions);
// The same with the sound-file extensions the engine reads.
bool JCFilterAndConvertSoundFilePaths(AKFilePathArray* out, juce::StringArray const& paths, juce::StringArray* refused);
bool JCFilterAndConvertSoundFilePaths(AKFilePathArray* out, juce::StringArray const& paths);

#pragma once

// Filters for paths dragged onto the application (the document view, the
// sound-files window, the plug-in search paths): a drop target accepts a drag
// exactly when its filter keeps at least one path. Each output is emptied
// first; order is kept and duplicates are not removed. Dropped files are
// engine paths of their own bytes (JCDroppedEnginePaths), so that a name that
// is not UTF-8 opens as it is on disk.

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/files/AKFilePath.h"
#include "foundation/text/AKStringArray.h"

// The engine paths of the files of a drag onto the target, as the toolkit
// gave them: by the drag's own bytes while the target's window holds them,
// else each file's text.
void JCDroppedEnginePaths(AKFilePathArray* out, juce::Component const& target, juce::StringArray const& files);
// Each file's text as an engine path.
void JCDroppedEnginePaths(AKFilePathArray* out, juce::StringArray const& files);

// Keeps the existing folders, in directory syntax.
bool JCFilterDirPaths(AKFilePathArray* out, AKFilePathArray const& dropped);
// Keeps the absolute paths that are not existing folders and have one of the
// extensions (letter case ignored); an empty list keeps nothing. With
// `refused`, the paths not kept go there, as they came.
bool JCFilterFilePaths(AKFilePathArray* out, AKFilePathArray const& dropped, AKStringArray const& extensions,
                       AKFilePathArray* refused);
// The same with the sound-file extensions the engine reads.
bool JCFilterSoundFilePaths(AKFilePathArray* out, AKFilePathArray const& dropped, AKFilePathArray* refused);
bool JCFilterSoundFilePaths(AKFilePathArray* out, AKFilePathArray const& dropped);

// The same filters over the toolkit's texts of the files (refused ones
// given back as they came).
bool JCFilterAndConvertDirPaths(AKFilePathArray* out, juce::StringArray const& paths);
bool JCFilterAndConvertFilePaths(AKFilePathArray* out, juce::StringArray const& paths, AKStringArray const& extensions,
                                 juce::StringArray* refused);
bool JCFilterAndConvertFilePaths(AKFilePathArray* out, juce::StringArray const& paths, AKStringArray const& extensions);
bool JCFilterAndConvertSoundFilePaths(AKFilePathArray* out, juce::StringArray const& paths, juce::StringArray* refused);
bool JCFilterAndConvertSoundFilePaths(AKFilePathArray* out, juce::StringArray const& paths);

#include "app/toolkit/JCDroppedPaths.h"

#include "app/toolkit/JCStrings.h"
#include "audio/soundfiles/QVSoundFileReader.h"

namespace {

// The toolkit file of a dropped path (an absolute path; anything else gives
// the default file, which exists as nothing).
juce::File DroppedFile(juce::String const& path)
{
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}

}  // namespace

bool JCFilterAndConvertDirPaths(AKFilePathArray* out, juce::StringArray const& paths)
{
    if (out == nullptr)
        return false;
    out->Clear();
    out->Reserve(static_cast<unsigned int>(paths.size()));
    for (juce::String const& path : paths) {
        juce::File const file = DroppedFile(path);
        if (file != juce::File() && file.isDirectory())
            out->Push(JC2AKFilePath(file, true));
    }
    return out->Count() > 0;
}

bool JCFilterAndConvertFilePaths(AKFilePathArray* out, juce::StringArray const& paths, AKStringArray const& extensions,
                                 juce::StringArray* refused)
{
    if (refused != nullptr)
        refused->clear();
    if (out == nullptr)
        return false;
    out->Clear();
    out->Reserve(static_cast<unsigned int>(paths.size()));
    for (juce::String const& path : paths) {
        juce::File const file = DroppedFile(path);
        bool kept = false;
        if (extensions.Count() > 0 && file != juce::File() && !file.isDirectory()) {
            AKFilePath const converted = JC2AKFilePath(file, false);
            kept = converted.HasExtension(extensions);
            if (kept)
                out->Push(converted);
        }
        if (!kept && refused != nullptr)
            refused->add(path);
    }
    return out->Count() > 0;
}

bool JCFilterAndConvertSoundFilePaths(AKFilePathArray* out, juce::StringArray const& paths, juce::StringArray* refused)
{
    return JCFilterAndConvertFilePaths(out, paths, QVSoundFileReader::GetRecognizedFileExtensions(), refused);
}

bool JCFilterAndConvertFilePaths(AKFilePathArray* out, juce::StringArray const& paths, AKStringArray const& extensions)
{
    return JCFilterAndConvertFilePaths(out, paths, extensions, nullptr);
}

bool JCFilterAndConvertSoundFilePaths(AKFilePathArray* out, juce::StringArray const& paths)
{
    return JCFilterAndConvertSoundFilePaths(out, paths, nullptr);
}

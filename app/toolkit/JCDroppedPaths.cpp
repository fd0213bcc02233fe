/*
 * Converts the files of a drag to engine paths and picks out those a drop target can take. The
 * overloads that take toolkit strings first convert them with JCDroppedEnginePaths, then pass the
 * result to JCFilterDirPaths or JCFilterFilePaths, which check each path against the disk; the
 * sound-file variants supply only the extension list. The filters return whether anything was
 * kept, so a null output gives false. Nothing is remembered between calls.
 */
#include "app/toolkit/JCDroppedPaths.h"

#include "app/toolkit/JCStrings.h"
#include "app/toolkit/JCXdndDropBytes.h"
#include "audio/soundfiles/QVSoundFileReader.h"
#include "foundation/files/AKFileSystemText.h"
#include "foundation/files/AKFileUtils.h"

#include <string>
#include <vector>

void JCDroppedEnginePaths(AKFilePathArray* out, juce::StringArray const& files)
{
    if (out == nullptr)
        return;
    out->Clear();
    out->Reserve(static_cast<unsigned int>(files.size()));
    for (juce::String const& file : files)
        out->Push(AKFilePath(JC2AKPathText(file)));
}

void JCDroppedEnginePaths(AKFilePathArray* out, juce::Component const& target, juce::StringArray const& files)
{
    if (out == nullptr)
        return;
    std::vector<std::string> own;
    // A true result has to come with one entry in own for each file, in the same order, because
    // the loop below reads both by one index.
    if (!JCXdndDroppedPaths(target, files, &own)) {
        JCDroppedEnginePaths(out, files);
        return;
    }
    out->Clear();
    out->Reserve(static_cast<unsigned int>(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        out->Push(AKFilePath(AKEnginePathTextFromSystemText(own[static_cast<std::size_t>(i)])));
    }
}

bool JCFilterDirPaths(AKFilePathArray* out, AKFilePathArray const& dropped)
{
    if (out == nullptr)
        return false;
    // Emptied before dropped is read, so the two must not be the same array.
    out->Clear();
    out->Reserve(dropped.Count());
    for (AKFilePath const& path : dropped) {
        // The test for an absolute path comes first, so a relative one is dropped without a look
        // at the disk.
        if (path.IsAbsolute() && AKFileUtils::DirExists(path)) {
            AKFilePath folder(path);
            folder.ForceDirectorySyntax();
            out->Push(folder);
        }
    }
    return out->Count() > 0;
}

bool JCFilterFilePaths(AKFilePathArray* out, AKFilePathArray const& dropped, AKStringArray const& extensions,
                       AKFilePathArray* refused)
{
    // Emptied before the test of out, so a call that fails for a null output does not leave old
    // entries here.
    if (refused != nullptr)
        refused->Clear();
    if (out == nullptr)
        return false;
    out->Clear();
    out->Reserve(dropped.Count());
    for (AKFilePath const& path : dropped) {
        // Only existing folders are ruled out, so a path with nothing on disk can still be kept.
        // With wav as the only extension, a file a.wav is kept, while c.txt and a folder named
        // b.wav are refused.
        bool const kept = extensions.Count() > 0 && path.IsAbsolute() && !AKFileUtils::DirExists(path) &&
                          path.HasExtension(extensions);
        if (kept)
            out->Push(path);
        else if (refused != nullptr)
            refused->Push(path);
    }
    return out->Count() > 0;
}

bool JCFilterSoundFilePaths(AKFilePathArray* out, AKFilePathArray const& dropped, AKFilePathArray* refused)
{
    return JCFilterFilePaths(out, dropped, QVSoundFileReader::GetRecognizedFileExtensions(), refused);
}

bool JCFilterSoundFilePaths(AKFilePathArray* out, AKFilePathArray const& dropped)
{
    return JCFilterSoundFilePaths(out, dropped, nullptr);
}

bool JCFilterAndConvertDirPaths(AKFilePathArray* out, juce::StringArray const& paths)
{
    AKFilePathArray dropped;
    JCDroppedEnginePaths(&dropped, paths);
    return JCFilterDirPaths(out, dropped);
}

bool JCFilterAndConvertFilePaths(AKFilePathArray* out, juce::StringArray const& paths, AKStringArray const& extensions,
                                 juce::StringArray* refused)
{
    AKFilePathArray dropped;
    JCDroppedEnginePaths(&dropped, paths);
    AKFilePathArray notKept;
    bool const kept = JCFilterFilePaths(out, dropped, extensions, &notKept);
    if (refused != nullptr) {
        // With a null out the filter returns early and notKept stays empty, so the caller's list
        // ends up empty as well.
        refused->clear();
        for (AKFilePath const& path : notKept)
            refused->add(AK2JCPathText(path.String()));
    }
    return kept;
}

bool JCFilterAndConvertFilePaths(AKFilePathArray* out, juce::StringArray const& paths, AKStringArray const& extensions)
{
    return JCFilterAndConvertFilePaths(out, paths, extensions, nullptr);
}

bool JCFilterAndConvertSoundFilePaths(AKFilePathArray* out, juce::StringArray const& paths, juce::StringArray* refused)
{
    return JCFilterAndConvertFilePaths(out, paths, QVSoundFileReader::GetRecognizedFileExtensions(), refused);
}

bool JCFilterAndConvertSoundFilePaths(AKFilePathArray* out, juce::StringArray const& paths)
{
    return JCFilterAndConvertSoundFilePaths(out, paths, nullptr);
}

#pragma once

// The caches file of the program in a test's home, which tells the plug-ins
// the program knows without scanning for them.

#include "tests/app/support/ProgramHarness.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <filesystem>

// The caches file of the program in that home.
inline std::filesystem::path KnownPluginsFilePath(std::filesystem::path const& home)
{
    return ProgramHarness::PreferencesPath(home).parent_path() / "Orvel-Player-Caches.xml";
}

// Writes the caches file of the program in that home, holding that list as
// given (a list the toolkit made or one written by hand); whether it was
// written.
inline bool WriteKnownPluginsXml(std::filesystem::path const& home, juce::XmlElement const& list)
{
    juce::XmlElement properties("PROPERTIES");
    juce::XmlElement* const value = properties.createNewChildElement("VALUE");
    value->setAttribute("name", "PluginList");
    value->addChildElement(new juce::XmlElement(list));
    std::filesystem::create_directories(KnownPluginsFilePath(home).parent_path());
    return properties.writeTo(juce::File(KnownPluginsFilePath(home).string()));
}

// Writes the caches file of the program in that home, knowing the plug-ins
// of the list; whether it was written.
inline bool WriteKnownPluginsFile(std::filesystem::path const& home, juce::KnownPluginList const& list)
{
    return WriteKnownPluginsXml(home, *list.createXml());
}

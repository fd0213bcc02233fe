#pragma once

// The caches file of the program in a test's home, which tells the plug-ins
// the program knows without scanning for them.

#include "tests/app/support/ProgramHarness.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <filesystem>

// Writes the caches file of the program in that home, knowing the plug-ins
// of the list; whether it was written.
inline bool WriteKnownPluginsFile(std::filesystem::path const& home, juce::KnownPluginList const& list)
{
    juce::XmlElement properties("PROPERTIES");
    juce::XmlElement* const value = properties.createNewChildElement("VALUE");
    value->setAttribute("name", "PluginList");
    value->addChildElement(list.createXml().release());
    std::filesystem::path const folder = ProgramHarness::PreferencesPath(home).parent_path();
    std::filesystem::create_directories(folder);
    return properties.writeTo(juce::File((folder / "Orvel-Player-Caches.xml").string()));
}

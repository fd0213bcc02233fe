#pragma once

// The end-to-end fixture of a document of one sequence into which a real
// effect without an editor of its own (its window shows the toolkit's
// generic editor) is plugged from the inspector: the program knows the
// effect from its caches file, and the inspector's "Plugin" popup plugs it
// into the object inspected.

#include "tests/app/support/KnownPluginsFile.h"
#include "tests/app/support/ProgramSequenceSession.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

class ProgramEffectSession : public ProgramSequenceSession
{
public:
    static constexpr char const* kEffectName = "Micro Delay Line";
    static constexpr char const* kEffectURI = "http://gareus.org/oss/lv2/nodelay#micro";
    static constexpr char const* kEffectManifest = "/usr/lib/lv2/nodelay.lv2/manifest.ttl";

protected:
    std::filesystem::path Settings(char const* name) const
    {
        return ProgramHarness::PreferencesPath(mHome).parent_path() / name;
    }

    // Whether the effect's package is installed (a test without it skips).
    static bool EffectInstalled() { return std::filesystem::exists(kEffectManifest); }

    // The effect as the program's known list describes it.
    static juce::PluginDescription EffectDescription()
    {
        juce::PluginDescription type;
        type.name = type.descriptiveName = kEffectName;
        type.pluginFormatName = "LV2";
        type.fileOrIdentifier = kEffectURI;
        type.uniqueId = type.deprecatedUid = 0x6e6f646c;
        type.numInputChannels = type.numOutputChannels = 1;
        return type;
    }

    // The caches file of a program that knows the effect.
    void WriteKnownEffect()
    {
        juce::KnownPluginList list;
        list.addType(EffectDescription());
        ASSERT_TRUE(WriteKnownPluginsFile(mHome, list));
    }

    // The line the program logs when it loads its plug-in formats, at
    // their first use.
    static constexpr char const* kFormatsLoadedLog = "plugin format(s) loaded";

    // How many times the program's log of this run says it loaded them.
    std::size_t FormatLoadsLogged() const
    {
        std::string const log = mProgram.Output();
        std::size_t count = 0;
        for (std::size_t at = log.find(kFormatsLoadedLog); at != std::string::npos;
             at = log.find(kFormatsLoadedLog, at + 1))
            ++count;
        return count;
    }

    // The inspector's "Plugin" popup, and the effect chosen in it: the
    // object inspected carries it, and the document shows the edited mark.
    // The popup names the effect after its format's tag ("OTHR-..."), and
    // the effect's window is titled so: the name goes to mEffectTitle.
    void PlugTheEffectFromTheInspector()
    {
        using namespace std::chrono_literals;
        ComponentLine combo;
        ASSERT_TRUE(WaitNudging(
            [&] {
                std::vector<ComponentLine> const components = Components();
                ComponentLine const* found = ProgramSessionDumps::FindControlOfLabel(components, "Plugin", "ComboBox");
                if (found != nullptr)
                    combo = *found;
                return found != nullptr;
            },
            30s))
            << "no plug-in popup in the inspector:\n"
            << ComponentsText();
        ClickOn(combo);
        std::string item;
        ASSERT_TRUE(WaitNudging(
            [&] {
                for (ComponentLine const& c : Components()) {
                    std::string const text = c.Text();
                    std::string const name = kEffectName;
                    if (c.name.find("PopupMenu") != std::string::npos && text.size() >= name.size() &&
                        text.compare(text.size() - name.size(), name.size(), name) == 0)
                        item = text;
                }
                return !item.empty();
            },
            30s))
            << "the effect is not offered:\n"
            << ComponentsText();
        ASSERT_TRUE(ChooseMenuItem(item)) << "the effect could not be chosen:\n" << ComponentsText();
        mEffectTitle = item;
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s))
            << "the effect was not plugged: " << ProgramHarness::Tail(mOutput);
    }

    // The fixture document saved with a window tall enough for the
    // inspector's plug-in block to show whole ("Show Window" with it), and
    // launched.
    void LaunchTallFixtureDocument() { LaunchFixtureDocumentInWindow(10, 30, 960, 980); }

    std::string mEffectTitle = kEffectName;
};

#pragma once

// Real effects from the system's plug-in packages, scanned through the
// program's plug-in host into the engine's list.

#include "app/plugins/CPluginMgrLibext.h"
#include "audio/plugins/QVPluginMgr.h"

#include <gtest/gtest.h>

struct RealEffect {
    char const* package;
    char const* format;        // the toolkit's format name
    char const* identifier;    // the toolkit's file or identifier
    char const* installed;     // a file the package installs
    unsigned int setting = 0;  // the index of a setting of continuous values
};

// Scans the effect's file into the host's list; the engine's UID of it, or
// the null UID (with a failure) when it is not among the engine's effects.
// `found` (when given) is how many descriptions the scan added.
inline QVPluginDescUID ScanRealEffect(CPluginMgrLibext& host, RealEffect const& effect, int* found = nullptr)
{
    juce::AudioPluginFormat* format = nullptr;
    for (int i = 0; i < host.GetFormatManager()->getNumFormats(); ++i) {
        if (host.GetFormatManager()->getFormat(i)->getName() == effect.format)
            format = host.GetFormatManager()->getFormat(i);
    }
    EXPECT_NE(format, nullptr) << effect.format;
    if (format == nullptr)
        return kQVNullPluginDescUID;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    host.GetKnownPluginList().scanAndAddFile(effect.identifier, true, descriptions, *format);
    if (found != nullptr)
        *found = descriptions.size();
    host.SynchronizePluginList();
    for (QVPluginDesc const& desc : QVPluginMgr::sShared.GetPluginDescs()) {
        if (desc.GetFileID() == effect.identifier)
            return desc.GetUID();
    }
    ADD_FAILURE() << effect.identifier << " is not among the engine's effects";
    return kQVNullPluginDescUID;
}

#include "app/toolkit/JCOpenWithSystem.h"

#include "app/toolkit/JCStrings.h"
#include "foundation/files/AKFileSystemText.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

char const kOpenerName[] = "xdg-open";

// How long the opener is given to report a failure. It hands the path to
// the desktop and ends at once; a generic fallback may run the browser in
// the foreground and never end while it is open.
constexpr int kOpenerWaitMs = 1500;

juce::String FindOpener()
{
    juce::StringArray folders;
    folders.addTokens(juce::SystemStats::getEnvironmentVariable("PATH", {}), ":", {});
    for (juce::String const& folder : folders) {
        if (folder.isEmpty())
            continue;
        juce::String const candidate = juce::File::addTrailingSeparator(folder) + kOpenerName;
        if (::access(candidate.toRawUTF8(), X_OK) == 0 && !juce::File(candidate).isDirectory())
            return candidate;
    }
    return {};
}

// Openers still running after the wait, kept until they end so that each is
// reaped (isRunning collects an ended child).
std::vector<std::unique_ptr<juce::ChildProcess>>& RunningOpeners()
{
    static std::vector<std::unique_ptr<juce::ChildProcess>> openers;
    return openers;
}

void ForgetEndedOpeners()
{
    auto& openers = RunningOpeners();
    openers.erase(std::remove_if(openers.begin(), openers.end(), [](auto const& child) { return !child->isRunning(); }),
                  openers.end());
}

}  // namespace

bool JCOpenWithSystem(juce::File const& path, juce::String* failure)
{
    auto const fail = [&](juce::String const& text) {
        if (failure != nullptr)
            *failure = text;
        return false;
    };
    ForgetEndedOpeners();
    juce::String const full = JCShownPathText(path.getFullPathName());
    std::string const bytes = AKSystemTextFromEnginePathText(JC2AKPathText(path.getFullPathName()));
    if (::access(bytes.c_str(), F_OK) != 0)
        return fail("\"" + full + "\" does not exist.");
    juce::String const opener = FindOpener();
    if (opener.isEmpty()) {
        AKLogError(kAKErrorCantFindFile, "No \"%s\" on PATH to open %s", kOpenerName, jc_str(path));
        return fail(juce::String("No program to open \"") + full + "\" was found: \"" + kOpenerName +
                    "\" is not installed.");
    }
    auto child = std::make_unique<juce::ChildProcess>();
    if (!child->start(juce::StringArray{opener, JCHandedPathText(bytes)}, 0)) {
        AKLogError(kAKErrorFileCantOpen, "Cannot start %s", opener.toRawUTF8());
        return fail("\"" + JCShownPathText(opener) + "\" could not be started to open \"" + full + "\".");
    }
    if (!child->waitForProcessToFinish(kOpenerWaitMs)) {
        RunningOpeners().push_back(std::move(child));
        return true;
    }
    juce::uint32 const status = child->getExitCode();
    if (status != 0) {
        AKLogError(kAKErrorFileCantOpen, "%s could not open %s (status %u)", opener.toRawUTF8(), jc_str(path),
                   unsigned(status));
        return fail("\"" + JCShownPathText(opener) + "\" could not open \"" + full + "\" (status " +
                    juce::String(status) + ").");
    }
    return true;
}

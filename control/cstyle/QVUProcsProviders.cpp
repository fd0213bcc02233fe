// Sound files (providers) through the C-style interface.

#include "foundation/files/AKFilePath.h"
#include "foundation/containers/AKKeyCWords.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderMgr.h"
#include "control/cstyle/internal/QVUProcCall.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "control/cstyle/QVUniversalProcs.h"

#include <vector>

namespace {

// Lets a C host load sound files and ask about them by integer provider ID. Loading runs an
// application command and then looks the provider up by its path; the other functions read or
// change QVProviderMgr or one provider directly. Functions that take an ID check it first and
// return the failing status, except the existence test, which turns it into its answer. The three
// keys here are the words that the text query understands.
AKKeyC15 const kProviderKeyName("name");
AKKeyC15 const kProviderKeyPath("path");
AKKeyC15 const kKeyInfo("info");

}  // namespace

extern "C" {

int _QX_newProviderWithSound(char const* path, int* provider)
{
    QVUProcCall const call;
    QVUProcPut(provider, 0);
    // Loading is done for the application and not for one document, hence the null document.
    QVGandlerParam param(nullptr);
    param.WithOptionAsAKFilePath("SoundPath", AKFilePath(QVUProcText(path)));
    int const status =
        QVGandler::sShared.DoCommand(kQVCmdID_ApplicationLoadSounds, param, QVGandlerDoor::kGivenNoDialogs);
    if (status != 0)
        return status;
    // The command gives back only a status, so the new provider is found by the path. It has to be
    // built from the same text as the "SoundPath" option above.
    QVProvider const* const found = QVProviderMgr::sShared.GetProviderByPath(AKFilePath(QVUProcText(path)), true);
    // A path with no provider gives ID 0 while the call still returns 0, so the host should test
    // the ID as well.
    QVUProcPut(provider, found != nullptr ? static_cast<int>(found->GetID()) : 0);
    return 0;
}

int _QX_getProviders(int** ids, int* count)
{
    QVUProcCall const call;
    // Static so that the list survives the return; the next call overwrites it.
    static std::vector<int> sIDs;
    sIDs.clear();
    QVUProcPutIDs(QVProviderMgr::sShared.GetProviderIDs(), &sIDs, ids, count);
    return 0;
}

int _QX_getProvidersGlobalState(int* loading, int* loaded, int* total, int* memoryKiB)
{
    QVUProcCall const call;
    QVProviderMgr const& providers = QVProviderMgr::sShared;
    QVUProcPut(loading, static_cast<int>(providers.GetLoadingCount()));
    QVUProcPut(loaded, static_cast<int>(providers.GetFinishedCount()));
    QVUProcPut(total, static_cast<int>(providers.GetProviders().Count()));
    // Bytes to whole KiB, rounded down: 1023 gives 0 and 1536 gives 1.
    QVUProcPut(memoryKiB, static_cast<int>(providers.GetMemory() / 1024));
    return 0;
}

int _QX_purgeUnusedSounds(void)
{
    QVUProcCall const call;
    QVProviderMgr::sShared.RemoveUnusedProviders(nullptr);
    return 0;
}

int _QX_logProviders(void)
{
    QVUProcCall const call;
    QVProviderMgr::sShared.LogInfo(2);
    return 0;
}

int _QX_existsProvider(int provider, int* exists)
{
    QVUProcCall const call;
    QVProvider* found = nullptr;
    // A missing provider is a valid answer here and not an error, so the failing check must not
    // reach the log.
    AKLogErrorMute();
    int const status = QVUProcCheckProvider(provider, &found);
    AKLogErrorUnmute();
    QVUProcPut(exists, status == 0 ? 1 : 0);
    return 0;
}

int _QX_getProviderState(int provider, int* state, double* progress)
{
    QVUProcCall const call;
    // A sound whose load has not started reads 0, never the caller's
    // leftover value.
    QVUProcPut(state, 0);
    QVUProcPut(progress, 0.0);
    QVProvider* found = nullptr;
    int const status = QVUProcCheckProvider(provider, &found);
    if (status != 0)
        return status;
    // Errors are tested before the load state, so a failed sound reads -2 (not found) or -1
    // (unusable) whatever its state. Loading and Loaded both read 1; only Done reads 2.
    if (found->GetError() == kQVProviderErrorNotFound)
        QVUProcPut(state, -2);
    else if (found->GetError() == kQVProviderErrorUnusable)
        QVUProcPut(state, -1);
    else if (found->GetState() == kQVProviderStateLoading || found->GetState() == kQVProviderStateLoaded)
        QVUProcPut(state, 1);
    else if (found->GetState() == kQVProviderStateDone)
        QVUProcPut(state, 2);
    QVUProcPut(progress, found->LoadingProgress());
    return 0;
}

int _QX_getProviderSoundInfo(int provider, int* channels, double* duration, double* sampleRate)
{
    QVUProcCall const call;
    // Zeros go out before the check, so an unknown provider leaves defined values behind the error
    // status.
    QVUProcPut(channels, 0);
    QVUProcPut(duration, 0.0);
    QVUProcPut(sampleRate, 0.0);
    QVProvider* found = nullptr;
    int const status = QVUProcCheckProvider(provider, &found);
    if (status != 0)
        return status;
    QVAudioFileInfo const& info = found->GetFileInfo();
    QVUProcPut(channels, static_cast<int>(info.channelCount));
    QVUProcPut(duration, info.duration);
    QVUProcPut(sampleRate, info.sampleRate);
    return 0;
}

int _QX_getProviderParamString(int provider, char const* key, char const** value)
{
    QVUProcCall const call;
    // QVUProcPutText hands out the string's own pointer, not a copy, so the path and info texts
    // are kept here to outlive the call. The next call resets this string whatever its key, which
    // ends the use of a pointer handed out earlier from it.
    static AKString sValue;
    sValue = AKString();
    QVUProcPut(value, QVUProcEmptyText());
    QVProvider* found = nullptr;
    int status = QVUProcCheckProvider(provider, &found);
    AKKeyC15 word;
    if (status == 0)
        status = QVUProcCheckKey(key, &word, true);
    if (status != 0)
        return status;
    if (word == kProviderKeyName) {
        QVUProcPutText(value, found->GetShortName());
    } else if (word == kProviderKeyPath) {
        sValue = found->GetPath().String();
        QVUProcPutText(value, sValue);
    } else if (word == kKeyInfo) {
        // An empty info text is replaced by a placeholder, so the host can show the result as it
        // is.
        sValue = found->GetInfoString().IsEmpty() ? AKString("(Unknown Format)") : found->GetInfoString();
        QVUProcPutText(value, sValue);
    } else {
        // Reached by a key that passed QVUProcCheckKey but is none of the three words; the value
        // stays the empty text put at the start.
        return AKLogError(kQVErrorUProcParamKeyUnknown, "Unknown parameter \"%s\" for object of type <%s>",
                          word.c_str(), "provider");
    }
    return 0;
}

int _QX_logInfoProvider(int provider)
{
    QVUProcCall const call;
    QVProvider* found = nullptr;
    int const status = QVUProcCheckProvider(provider, &found);
    if (status != 0)
        return status;
    found->LogInfo(3);
    return 0;
}

}  // extern "C"

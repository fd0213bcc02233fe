// Commands on the engine as a whole: the global settings, scripts, the
// shared sound files, quitting, logging and the standard dialogs. None of
// them works on a document or leaves an undo step.

#include "foundation/files/AKFilePath.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKRandom.h"
#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreePasteboard.h"
#include "engine/documents/QVDocumentMgr.h"
#include "control/handler/QVGandler.h"
#include "control/executors/internal/QVGandlerExecShared.h"
#include "engine/preferences/QVPrefs.h"
#include "audio/providers/QVProviderMgr.h"
#include "control/scripts/QVJavaScriptEngine.h"
#include "audio/providers/QVProvider.h"
#include "engine/documents/QVDocument.h"

#include <algorithm>
#include <vector>

namespace {

int RunWithScriptEngine(AKFilePath const& path) { return QVJavaScriptEngine::sShared.ExecuteFromFile(path); }

// Set before any code runs, so that every way into the handler (the
// application, the C-style interface, OSC, a host calling the commands
// directly) finds the script engine whatever it started.
QVGandler::ScriptRunner sScriptRunner = &RunWithScriptEngine;

constexpr unsigned int kVerboseLevelMax = 9;

int UndefinedOption(char const* key) { return AKLogError(kQVErrorGandlerUndefOption, "Undefined parameter <%s>", key); }

// The sounds' files before a repair (Replace Sound, Retrieve Lost Sounds).
// Afterwards every open document whose tracks play a sound that now reads
// from another file is marked modified: its file still names the old one,
// and the repair would be lost at its next open unless it is saved.
class MovedSoundsMark
{
public:
    MovedSoundsMark()
    {
        for (QVProvider* provider : QVProviderMgr::sShared.GetProviders())
            mBefore.push_back({provider->GetID(), provider->GetPath()});
    }
    MovedSoundsMark(MovedSoundsMark const&) = delete;
    MovedSoundsMark& operator=(MovedSoundsMark const&) = delete;

    void MarkDocuments() const
    {
        QVProviderMgr const& providers = QVProviderMgr::sShared;
        std::vector<QVProviderID> moved;
        for (Sound const& sound : mBefore) {
            QVProvider const* const provider = providers.GetProviderByID(sound.id);
            if (provider != nullptr && !(provider->GetPath() == sound.path))
                moved.push_back(sound.id);
        }
        if (moved.empty())
            return;
        for (QVDocument* document : QVDocumentMgr::sShared.GetDocuments()) {
            QVProviderIDArray used;
            providers.GrabActiveProviderIDsInDocument(&used, document);
            for (QVProviderID id : used) {
                if (std::find(moved.begin(), moved.end(), id) != moved.end()) {
                    document->SetModified(kQVDocumentModifiedStrong);
                    break;
                }
            }
        }
    }

private:
    struct Sound {
        QVProviderID id;
        AKFilePath path;
    };
    std::vector<Sound> mBefore;
};

}  // namespace

void QVGandler::InstallScriptRunner(ScriptRunner runner)
{
    sScriptRunner = runner != nullptr ? runner : &RunWithScriptEngine;
}

// --- Global settings ---

int QVGandler::DoCmd_GlobalSetVerboseLevel(QVGandlerParam& param)
{
    unsigned int level = 0;
    bool const found = param.GetOptionAsUInt("Level", &level);
    VerboseCommand("Global VerboseLevel:%u", level);
    if (!found) {
        int const status = UndefinedOption("Level");
        VerboseResult(status, false, nullptr);
        return status;
    }
    if (level > kVerboseLevelMax)
        level = kVerboseLevelMax;
    QVPrefs::sShared.SetInternalVerboseLevel(level);
    VerboseResult(0, false, nullptr);
    return 0;
}

int QVGandler::DoCmd_GlobalSetRandomSeed(QVGandlerParam& param)
{
    unsigned int seed = 0;
    bool const found = param.GetOptionAsUInt("Seed", &seed);
    VerboseCommand("Global RandomSeed:%u", seed);
    int status = 0;
    if (!found)
        status = UndefinedOption("Seed");
    else
        akrand::randomInit(seed);
    VerboseResult(status, false, nullptr);
    return status;
}

int QVGandler::DoCmd_GlobalSetTreatExtraIntv(QVGandlerParam& param)
{
    bool flag = false;
    bool const found = param.GetOptionAsBool("Flag", &flag);
    VerboseCommand("Global TreatExtraIntv:%d", flag ? 1 : 0);
    int status = 0;
    if (!found)
        status = UndefinedOption("Flag");
    else
        QVPrefs::sShared.SetSequenceTreatExtraIntv(flag);
    VerboseResult(status, false, nullptr);
    return status;
}

// --- Scripts ---

int QVGandler::DoCmd_ApplicationLaunchScript(QVGandlerParam& param)
{
    AKFilePath path;
    bool const found = param.GetOptionAsAKFilePath("ScriptPath", &path);
    VerboseCommand("Application LaunchScript:\"%s\"", path.FileName().c_str());
    int status;
    if (!found || path.IsEmpty())
        status = UndefinedOption("ScriptPath");
    else
        status = sScriptRunner(path);
    if (status == 0) {
        AKString detail;
        detail.Appendf("Application EndScript:\"%s\"", path.ShortFileName().c_str());
        VerboseResult(0, false, detail.c_str());
    } else {
        VerboseResult(status, false, nullptr);
    }
    return status;
}

// --- Sound files ---

int QVGandler::DoCmd_ApplicationLoadSounds(QVGandlerParam& param, bool withDialog)
{
    AKFilePathArray kept;
    bool chosen = false;
    if (!QVGandlerExec_GatherSoundPaths(param, withDialog, GetLibext(), &kept, &chosen))
        return 0;
    for (unsigned int i = 0; i < kept.Count(); ++i)
        VerboseCommand("Application LoadSound:\"%s\"", kept[i].FileName().c_str());
    if (kept.IsEmpty()) {
        int const status = UndefinedOption("SoundPath or SoundPaths");
        VerboseResult(status, false, nullptr);
        return status;
    }
    int status = 0;
    bool inBackground = false;
    param.GetOptionAsBool("InBackground", &inBackground);
    if (chosen || inBackground) {
        // A person's choice or drop, of any number of files: the command
        // returns at once, the loader reads their headers and the sounds
        // fill in; one that cannot be read is told then, and left out (see
        // QVProviderMgr).
        for (unsigned int i = 0; i < kept.Count(); ++i)
            QVProviderMgr::sShared.RegisterProviderDescribedLater(kept[i]);
        QVProviderMgr::sShared.LoadAllProvidersSoundFile(kQVProviderLoadNow);
        VerboseResult(status, false, nullptr);
        return status;
    }
    // Paths given by a caller that uses the sounds at once (a script, the
    // C-style interface, a drop): each is described here, every readable
    // one is loaded, and the first that cannot be is the command's error.
    for (unsigned int i = 0; i < kept.Count(); ++i) {
        int const one = QVGandlerExec_RegisterPlayableSound(kept[i], withDialog);
        if (status == 0)
            status = one;
    }
    QVProviderMgr::sShared.LoadAllProvidersSoundFile(kQVProviderLoadNow);
    VerboseResult(status, false, nullptr);
    return status;
}

int QVGandler::DoCmd_ApplicationReplaceSound(QVGandlerParam& param, bool withDialog)
{
    AKFilePath oldPath;
    AKFilePath newPath;
    bool const foundOld = param.GetOptionAsAKFilePath("OldPath", &oldPath);
    bool foundNew = param.GetOptionAsAKFilePath("SoundPath", &newPath);
    if (!foundNew && withDialog) {
        QVProvider* const provider = QVProviderMgr::sShared.GetProviderByPath(oldPath, true);
        if (provider != nullptr) {
            AKString title;
            title.Appendf("Replace Sound <%s>", provider->GetPath().ShortFileName().c_str());
            AKFilePathArray chosen;
            if (!GetLibext().DoDialogOpenSoundFiles(&chosen, title, false) || chosen.IsEmpty())
                return 0;
            newPath = chosen[0];
            foundNew = true;
        }
    }
    VerboseCommand("Application ReplaceSound:\"%s\" By:\"%s\"", oldPath.FileName().c_str(), newPath.FileName().c_str());
    int status = 0;
    if (!foundOld)
        status = UndefinedOption("OldPath");
    else if (!foundNew)
        status = UndefinedOption("SoundPath");
    else if (oldPath.IsEmpty())
        status = UndefinedOption("OldPath");
    else if (newPath.IsEmpty())
        status = UndefinedOption("SoundPath");
    if (status == 0) {
        MovedSoundsMark const mark;
        status = QVProviderMgr::sShared.ReplaceSoundProvider(oldPath, newPath, true);
        mark.MarkDocuments();
        QVProviderMgr::sShared.LoadAllProvidersSoundFile(kQVProviderLoadNow);
    }
    VerboseResult(status, false, nullptr);
    return status;
}

int QVGandler::DoCmd_ApplicationRetrieveLostSounds(QVGandlerParam& param, bool withDialog)
{
    if (QVProviderMgr::sShared.GetTotalLostSoundCount() == 0)
        return 0;
    AKFilePath folder;
    param.GetOptionAsAKFilePath("BasePath", &folder);
    if (withDialog && folder.IsEmpty()) {
        if (!GetLibext().DoDialogChooseDirectory(&folder, "Choose Directory to Retrieve Lost Sounds"))
            return 0;
    }
    VerboseCommand("Application RetrieveLostSounds From:\"%s\"", folder.c_str());
    if (folder.IsEmpty()) {
        int const status = UndefinedOption("BasePath");
        VerboseResult(status, false, nullptr);
        return status;
    }
    unsigned int lost = 0;
    unsigned int retrieved = 0;
    unsigned int weak = 0;
    unsigned int duplicates = 0;
    MovedSoundsMark const mark;
    int const status =
        QVProviderMgr::sShared.RetrieveAllLostSounds(folder, true, &lost, &retrieved, &weak, &duplicates);
    mark.MarkDocuments();
    QVProviderMgr::sShared.LoadAllProvidersSoundFile(kQVProviderLoadNow);
    if (withDialog) {
        AKString text;
        if (retrieved > 0) {
            text.Appendf("Has retrieved %u sound(s) on a total of %u.", retrieved, lost);
            if (duplicates > 0)
                text.Appendf(" %u duplicate(s) have been removed.", duplicates);
            if (weak > 0)
                text.Appendf("\n\nWarning: %u of those sound(s) have been identified weakly (only by their file name).",
                             weak);
        } else {
            text = "Can't retrieved any sound.";
        }
        GetLibext().DoAlertMessage(text);
    }
    VerboseResult(status, false, nullptr);
    return status;
}

int QVGandler::DoCmd_ApplicationPurgeUnusedSounds(QVGandlerParam&, bool withDialog)
{
    VerboseCommand("Application PurgeUnusedSounds");
    bool cancelled = false;
    if (withDialog) {
        AKString question("Are you sure you want to release unused sounds ?");
        if (!AKTreePasteboard::sShared.IsEmpty())
            question.Append("\n\nBy doing this, you will also empty the pasteboard.");
        cancelled = !GetLibext().DoAlertOkCancel(question);
    }
    if (!cancelled) {
        // The pasteboard may hold the last references to some sounds.
        AKTreePasteboard::sShared.Clear();
        unsigned int count = 0;
        QVProviderMgr::sShared.RemoveUnusedProviders(&count);
        if (withDialog) {
            AKString text;
            if (count == 0)
                text = "No sound to release.";
            else if (count == 1)
                text = "Has released 1 sound.";
            else
                text.Appendf("Has released %d sounds.", static_cast<int>(count));
            GetLibext().DoAlertMessage(text);
        }
    }
    VerboseResult(0, cancelled, nullptr);
    return 0;
}

// --- Quitting, logging, dialogs ---

int QVGandler::DoCmd_ApplicationQuit(QVGandlerParam&, bool withDialog)
{
    VerboseCommand("Application Quit");
    bool cancelled = false;
    int const status = GetLibext().DoApplicationQuit(withDialog ? kQVGandlerFlagInteractive : 0, &cancelled);
    // Without a cancel the application is ending: no result line.
    if (cancelled)
        VerboseResult(status, true, nullptr);
    return status;
}

int QVGandler::DoCmd_ApplicationLogInfo(QVGandlerParam& param)
{
    unsigned int level = 0;
    param.GetOptionAsUInt("Level", &level);
    VerboseCommand(level != 0 ? "Application LogInfoAll" : "Application LogInfo");
    QVProviderMgr::sShared.LogInfo(level);
    QVDocumentMgr::sShared.LogInfo(static_cast<int>(level));
    return 0;
}

int QVGandler::DoCmd_ApplicationStandardDialog(QVGandlerDialogID dialogID)
{
    return GetLibext().DoDialogStandard(dialogID);
}

/*
 * Hosts plug-ins through JUCE around one list of known descriptions, which fills the engine's list
 * and is searched again by UID when an instance is made. InitializeWithCurrentPrefs has to come
 * first, since GetFormatManager returns null before it; Terminate stores the list and takes
 * everything down. A rescan empties the list and then lives on mFormatIndex and mScanner:
 * StartRescanAllPlugins makes the first scanner, idlingCallback advances it and moves to the next
 * format when one runs out, and LowEndScan resets the state and hands the result to the engine.
 */
#include "app/plugins/CPluginMgrLibext.h"

#include <algorithm>
#include <cmath>

#include "foundation/files/AKFilePath.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "app/plugins/CPluginInstance.h"
#include "app/shell/JCAppUserSettings.h"
#include "app/shell/JCPluginsDialogLink.h"
#include "app/toolkit/JCStrings.h"
#include "audio/plugins/QVPluginDesc.h"
#include "audio/plugins/QVPluginFormat.h"
#include "audio/plugins/QVPluginMgr.h"

CPluginMgrLibext* CPluginMgrLibext::gShared = nullptr;
char const* const CPluginMgrLibext::kPluginListSettings = "PluginList";

namespace {

// The standard folders of a format as engine paths in directory form.
void AppendFormatDefaultPaths(juce::AudioPluginFormat* format, AKFilePathArray* paths)
{
    juce::FileSearchPath const locations = format->getDefaultLocationsToSearch();
    for (int i = 0; i < locations.getNumPaths(); ++i)
        paths->Push(JC2AKFilePath(locations[i], true));
}

// Packs four characters with the first one highest, so "aufx" gives 0x61756678. The step through
// unsigned char keeps a byte above 0x7F from being sign-extended over the others. The caller
// guarantees four readable bytes.
unsigned int FourBytesAt(char const* bytes)
{
    return (static_cast<unsigned int>(static_cast<unsigned char>(bytes[0])) << 24) |
           (static_cast<unsigned int>(static_cast<unsigned char>(bytes[1])) << 16) |
           (static_cast<unsigned int>(static_cast<unsigned char>(bytes[2])) << 8) |
           static_cast<unsigned int>(static_cast<unsigned char>(bytes[3]));
}

}  // namespace

CPluginMgrLibext::CPluginMgrLibext(QVPluginMgr* manager) : QVPluginMgrLibext(manager)
{
    if (gShared == nullptr)
        gShared = this;
}

CPluginMgrLibext::~CPluginMgrLibext()
{
    // Does nothing when the owner has already terminated the host, because mInitialized is then
    // false.
    Terminate();
    // A second host never took gShared, so its end must leave the first one's pointer in place.
    if (gShared == this)
        gShared = nullptr;
}

void CPluginMgrLibext::InitializeWithCurrentPrefs()
{
    if (mInitialized)
        return;
    mInitialized = true;
    if (JCSettingsFile* settings = JCGetAppUserSettings()) {
        if (std::unique_ptr<juce::XmlElement> xml = settings->getXmlValue(kPluginListSettings))
            mKnownPlugins.recreateFromXml(*xml);
    }
    // Taken from the rebuilt list rather than from the stored XML, so both sides of the later
    // comparison went through the same serialisation. With nothing in the settings this is the
    // text of an empty list, and an untouched empty list is not stored either.
    mStoredListText = KnownListText();
    SynchronizePluginList();
    mKnownPlugins.addChangeListener(this);
}

void CPluginMgrLibext::Terminate()
{
    if (!mInitialized)
        return;
    // The scanner refers to the known list and to a format owned by mFormatManager, so it has to
    // go before both. StopRescan also needs mInitialized to be still true.
    StopRescan();
    // Must precede the clear below, or the empty list would replace the stored one.
    StoreKnownPluginList();
    mKnownPlugins.removeChangeListener(this);
    mKnownPlugins.clear();
    mFormatManager.reset();
    mInitialized = false;
}

juce::AudioPluginFormatManager* CPluginMgrLibext::GetFormatManager() const
{
    if (!mInitialized)
        return nullptr;
    if (mFormatManager == nullptr) {
        // A plug-in library may only be loaded where its windows and timers
        // will run.
        juce::MessageManager* const messages = juce::MessageManager::getInstanceWithoutCreating();
        // The thread is tested only on the way to making the formats. When no message manager
        // exists yet, there is no thread to compare with and the making goes ahead.
        if (messages != nullptr && !messages->isThisTheMessageThread()) {
            AKLogError(kQVErrorCantLoadPlugin, "Can't load the plugin formats outside of the message thread");
            return nullptr;
        }
        double const start = juce::Time::getMillisecondCounterHiRes();
        mFormatManager = std::make_unique<juce::AudioPluginFormatManager>();
        mFormatManager->addDefaultFormats();
        AKLog("# PLUGIN: %d plugin format(s) loaded in %.1f ms\n", mFormatManager->getNumFormats(),
              juce::Time::getMillisecondCounterHiRes() - start);
    }
    return mFormatManager.get();
}

juce::String CPluginMgrLibext::KnownListText() const
{
    std::unique_ptr<juce::XmlElement> const xml = mKnownPlugins.createXml();
    // One fixed layout without a header, so that equal lists compare as equal text; a list that
    // yields no XML counts as empty text.
    return xml != nullptr ? xml->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String();
}

void CPluginMgrLibext::StoreKnownPluginList()
{
    JCSettingsFile* const settings = JCGetAppUserSettings();
    if (settings == nullptr)
        return;
    juce::String const text = KnownListText();
    // Written back as the toolkit writes it, the list read would change its
    // bytes (the toolkit's order and attributes): an unchanged list is left
    // as the settings hold it.
    if (text == mStoredListText)
        return;
    if (std::unique_ptr<juce::XmlElement> xml = mKnownPlugins.createXml()) {
        settings->setValue(kPluginListSettings, xml.get());
        // Updated only once the settings have received the list, so the next comparison is against
        // what they really hold.
        mStoredListText = text;
    }
}

void CPluginMgrLibext::SaveKnownPluginList()
{
    JCSettingsFile* const settings = JCGetAppUserSettings();
    if (!mInitialized || settings == nullptr)
        return;
    StoreKnownPluginList();
    // A failure is logged and noted by the safe save.
    settings->SaveIfNeeded();
}

void CPluginMgrLibext::GetDefaultSearchPaths(AKFilePathArray* paths) const
{
    if (paths == nullptr)
        return;
    // Emptied before the formats are asked for, so a caller gets no stale paths when there are
    // none.
    paths->Clear();
    juce::AudioPluginFormatManager* const formats = GetFormatManager();
    if (formats == nullptr)
        return;
    for (int i = 0; i < formats->getNumFormats(); ++i)
        AppendFormatDefaultPaths(formats->getFormat(i), paths);
}

bool CPluginMgrLibext::StartRescanAllPlugins()
{
    juce::AudioPluginFormatManager* const formats = GetFormatManager();
    // A null manager also covers a host that is not initialised. Both refusals come before the
    // clear, so a refused call leaves the known list, and a scan under way, as they are.
    if (formats == nullptr || mRescanning)
        return false;
    // The scan rebuilds the whole list.
    mKnownPlugins.clear();
    if (formats->getNumFormats() > 0) {
        // Set before LowCreateNextScanner, which makes no scanner while this is false.
        mRescanning = true;
        // LowCreateNextScanner increments before it reads, so -1 makes format 0 the first. With
        // three formats it serves 0, 1 and 2, and the call that reaches 3 returns false.
        mFormatIndex = -1;
        mFormatCount = formats->getNumFormats();
        LowCreateNextScanner();
        giveMeIdling(true);
    }
    return mRescanning;
}

void CPluginMgrLibext::StopRescan()
{
    if (!mInitialized || !mRescanning)
        return;
    LowEndScan();
    TellDialogPluginsManagerIsLoading(false, juce::String());
}

// The common end of a finished and of a stopped scan. It leaves the dialog to its callers, because
// idlingCallback also has a last file name to report. SynchronizePluginList comes last, when
// IsRescanning already answers false.
void CPluginMgrLibext::LowEndScan()
{
    giveMeIdling(false);
    mScanner.reset();
    mRescanning = false;
    mFormatIndex = -1;
    mFormatCount = 0;
    SynchronizePluginList();
}

bool CPluginMgrLibext::LowCreateNextScanner()
{
    juce::AudioPluginFormatManager* const formats = GetFormatManager();
    if (formats == nullptr || !mRescanning)
        return mScanner != nullptr;
    // Released before the bounds test, so running out of formats leaves mScanner null and a
    // further idlingCallback returns at once.
    mScanner.reset();
    ++mFormatIndex;
    if (mFormatIndex >= mFormatCount || mFormatIndex >= formats->getNumFormats())
        return false;
    juce::AudioPluginFormat* format = formats->getFormat(mFormatIndex);
    AKFilePathArray standard, toScan;
    AppendFormatDefaultPaths(format, &standard);
    // The plug-in manager decides which folders are scanned, given the format's standard ones.
    // Without a manager toScan stays empty.
    if (mPluginMgr != nullptr)
        mPluginMgr->GetSearchPathsToScann(&toScan, standard);
    juce::FileSearchPath folders;
    for (AKFilePath const& path : toScan) {
        juce::File const folder = AK2JCFilePath(path);
        // A path that converts to an empty File is left out of the search.
        if (folder != juce::File())
            folders.add(folder);
    }
    // The first flag searches subfolders too; the last one leaves out plug-ins that need
    // asynchronous instantiation. The scanner adds what it finds straight to mKnownPlugins.
    mScanner = std::make_unique<juce::PluginDirectoryScanner>(mKnownPlugins, *format, folders, true,
                                                              GetDeadMansPedalFile(), false);
    return true;
}

void CPluginMgrLibext::idlingCallback()
{
    if (mScanner == nullptr)
        return;
    juce::String scanned;
    // True skips files already listed and up to date. The result is false once this format has no
    // more files, and the same pass then prepares the next format. With two formats, the end of
    // the first gives index 1 and the scan goes on; the end of the second gives index 2 and
    // LowEndScan runs.
    bool goesOn = mScanner->scanNextFile(true, scanned);
    if (!goesOn) {
        goesOn = LowCreateNextScanner();
        if (!goesOn)
            LowEndScan();
    }
    // Sent after LowEndScan on the last pass, so the dialog hears false when the engine's list is
    // already synchronised.
    TellDialogPluginsManagerIsLoading(goesOn, scanned);
}

// Appends to the array without emptying it first.
void CPluginMgrLibext::GrabCurrentPluginList(QVPluginDescArray* descs) const
{
    if (descs == nullptr)
        return;
    for (juce::PluginDescription const& type : mKnownPlugins.getTypes()) {
        // Only effects reach the engine: no instruments, inputs and outputs both present.
        if (type.isInstrument || type.numInputChannels < 1 || type.numOutputChannels < 1)
            continue;
        // The UID is the way back from an engine description to the toolkit's: LowFindJCPluginDesc
        // computes it again for each known type, so both must use the same conversion.
        descs->Push(QVPluginDesc(JC2QVPluginDescUID(&type), JC2QVPluginFormat(type.pluginFormatName),
                                 JC2AKString(type.name), JC2AKPathText(type.fileOrIdentifier),
                                 static_cast<unsigned int>(type.numInputChannels),
                                 static_cast<unsigned int>(type.numOutputChannels)));
    }
}

// The first match wins if two descriptions share a UID; found is written only on a match and must
// not be null.
bool CPluginMgrLibext::LowFindJCPluginDesc(QVPluginDescUID uid, juce::PluginDescription* found) const
{
    for (juce::PluginDescription const& type : mKnownPlugins.getTypes()) {
        if (JC2QVPluginDescUID(&type) == uid) {
            *found = type;
            return true;
        }
    }
    return false;
}

QVPluginInstance* CPluginMgrLibext::CreatePluginInstance(QVPluginDesc const& desc, QVAudioInfo const& info)
{
    if (!mInitialized || desc.GetUID() == kQVNullPluginDescUID)
        return nullptr;
    juce::PluginDescription type;
    if (!LowFindJCPluginDesc(desc.GetUID(), &type))
        return nullptr;
    // Asked for after the lookup, so a plug-in missing from the list does not cause the formats to
    // be loaded.
    juce::AudioPluginFormatManager* const formats = GetFormatManager();
    if (formats == nullptr)
        return nullptr;
    juce::String error;
    // Capped at 1073741824 before narrowing to int: a frame count of 4294967296 would otherwise
    // become 0.
    int const blockSize = static_cast<int>(std::min<unsigned long long>(info.frameCount, 1u << 30));
    // The rate is rounded to a whole number, so 44099.6 is passed as 44100.
    std::unique_ptr<juce::AudioPluginInstance> plugin =
        formats->createPluginInstance(type, std::floor(info.sampleRate + 0.5), blockSize, error);
    if (plugin == nullptr) {
        AKLog("# PLUGIN Warning: Plugin \"%s\" can't be instanciated because:\n%s\n", desc.GetName().c_str(),
              jc_str(error));
        return nullptr;
    }
    CPluginInstance* instance = new CPluginInstance(desc, plugin.release());
    instance->PrepareAudioResources(info);
    return instance;
}

// The component keeps references to the formats and to the known list, so it has to be deleted
// before Terminate.
juce::PluginListComponent* CPluginMgrLibext::CreatePluginListComponent(CPanelPlugins* /*panel*/)
{
    juce::AudioPluginFormatManager* const formats = GetFormatManager();
    if (formats == nullptr)
        return nullptr;
    return new juce::PluginListComponent(*formats, mKnownPlugins, GetDeadMansPedalFile(), JCGetAppUserSettings(),
                                         false);
}

juce::PluginListComponent* CreatePluginListComponent(CPanelPlugins* panel)
{
    return CPluginMgrLibext::gShared != nullptr ? CPluginMgrLibext::gShared->CreatePluginListComponent(panel) : nullptr;
}

juce::File CPluginMgrLibext::GetDeadMansPedalFile()
{
    static juce::File sDeadMansPedalFile;
    if (sDeadMansPedalFile == juce::File()) {
        if (JCSettingsFile* settings = JCGetAppUserSettings())
            sDeadMansPedalFile = settings->getFile().getSiblingFile("Orvel-Player-Reports");
    }
    return sDeadMansPedalFile;
}

// The names are compared exactly, case included; others, such as "LV2", share
// kQVPluginFormatOther. The result is also the upper half of most UIDs, so changing a mapping
// changes those UIDs.
QVPluginFormat CPluginMgrLibext::JC2QVPluginFormat(juce::String const& formatName)
{
    if (formatName == "VST")
        return kQVPluginFormatVST;
    if (formatName == "VST3")
        return kQVPluginFormatVST3;
    if (formatName == "AudioUnit")
        return kQVPluginFormatAudioUnit;
    return kQVPluginFormatOther;
}

QVPluginDescUID CPluginMgrLibext::JC2QVPluginDescUID(juce::PluginDescription const* desc)
{
    if (desc == nullptr)
        return kQVNullPluginDescUID;
    // An Audio Unit's identifier ends in "/type,subt,manu".
    std::string const id = desc->fileOrIdentifier.toStdString();
    size_t const length = id.size();
    // The length test comes first because the unsigned subtractions would wrap on a short
    // identifier. In "/aufx,dely,abcd" the type starts 14 characters from the end and the subtype
    // 9, giving 0x6175667864656C79; the last code is not part of the UID.
    if (length >= 15 && id[length - 15] == '/' && id[length - 10] == ',' && id[length - 5] == ',') {
        return (static_cast<QVPluginDescUID>(FourBytesAt(id.data() + length - 14)) << 32) |
               FourBytesAt(id.data() + length - 9);
    }
    // Through unsigned int a negative uniqueId stays in the lower half: -1 fills only the low 32
    // bits and leaves the format above intact.
    return (static_cast<QVPluginDescUID>(JC2QVPluginFormat(desc->pluginFormatName)) << 32) |
           static_cast<unsigned int>(desc->uniqueId);
}

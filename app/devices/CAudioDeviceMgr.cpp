#include "app/devices/CAudioDeviceMgr.h"

#include "app/devices/CAudioMasterSource.h"
#include "app/devices/CJackDevice.h"
#include "app/devices/CMidiMasterInput.h"
#include "app/toolkit/JCStrings.h"
#include "audio/format/QVAudioChannelsBitmap.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/system/AKLog.h"
#include "foundation/text/AKStringArray.h"

#include <algorithm>

CAudioDeviceMgr CAudioDeviceMgr::sShared;

namespace {

constexpr double kSampleRateMin = 100.0;
constexpr double kSampleRateMax = 200000.0;
constexpr int kBufferSizeMin = 8;
constexpr int kBufferSizeMax = 50000;
// The selector's output channel range.
constexpr int kSelectorOutputsMin = 1;
constexpr int kSelectorOutputsMax = 16;
// How often a lost output is looked for again.
constexpr int kOutputCheckMilliSec = 2000;

juce::BigInteger BitmapChannels(unsigned int bitmap)
{
    juce::BigInteger channels;
    for (int bit = 0; bit < 32; ++bit) {
        if ((bitmap >> bit) & 1u)
            channels.setBit(bit);
    }
    return channels;
}

unsigned int ChannelsBitmap(juce::BigInteger const& channels)
{
    return static_cast<unsigned int>(channels.getBitRangeAsInt(0, 32));
}

// The program's own JACK type among the manager's types; null when none.
CJackDeviceType const* JackDeviceType(juce::AudioDeviceManager& manager)
{
    for (juce::AudioIODeviceType* type : manager.getAvailableDeviceTypes()) {
        if (auto const* jack = dynamic_cast<CJackDeviceType const*>(type))
            return jack;
    }
    return nullptr;
}

// The toolkit's device manager with ALSA and the program's own JACK type: the
// toolkit's JACK type (not built) opens and at once closes a client of the
// server each time it lists the devices, and a closed client's threads are
// cancelled wherever they stand (see CJackConnection).
class ToolkitDeviceManager : public juce::AudioDeviceManager
{
public:
    void createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types) override
    {
        if (juce::AudioIODeviceType* const alsa = juce::AudioIODeviceType::createAudioIODeviceType_ALSA())
            types.add(alsa);
        types.add(new CJackDeviceType());
    }
};

}  // namespace

class CAudioDeviceMgr::OutputCheckTimer : public juce::Timer
{
public:
    explicit OutputCheckTimer(CAudioDeviceMgr& owner) : mOwner(owner) {}
    ~OutputCheckTimer() override { stopTimer(); }
    void timerCallback() override { mOwner.CheckOutput(); }

private:
    CAudioDeviceMgr& mOwner;
};

CAudioDeviceMgr::CAudioDeviceMgr(QVPrefs* prefs, QVDocumentMgr* documents) : mPrefs(prefs), mDocuments(documents) {}

CAudioDeviceMgr::~CAudioDeviceMgr() { Terminate(); }

QVPrefs& CAudioDeviceMgr::Prefs() const { return mPrefs != nullptr ? *mPrefs : QVPrefs::sShared; }

std::unique_ptr<juce::AudioDeviceManager> CAudioDeviceMgr::CreateToolkitDeviceManager() const
{
    return std::make_unique<ToolkitDeviceManager>();
}

// --- Opening and closing ---

void CAudioDeviceMgr::InitializeWithCurrentPrefs()
{
    if (IsInitialized())
        return;
    mDeviceManager = CreateToolkitDeviceManager();
    mDeviceManager->addChangeListener(this);
    juce::String const error = _LowUpdateAudioSetupFromCurrentPrefs(true);
    _LowUpdateCurrentPrefsFromAudioSetup(nullptr);
    ShowADeviceType();
    if (!IsOutputOpen()) {
        // Without an output the players run silently: say so once, naming
        // the device the preferences ask for (they stay as they are).
        juce::String const name = MakeAudioSetup(Prefs()).outputDeviceName;
        CJackConnection::Problem const problem = CJackConnection::sShared.GetProblem();
        if (problem == CJackConnection::Problem::kNotAnswered) {
            // The program goes on without it; the output check takes the
            // device once the server answers.
            ServerDidNotAnswer(name);
        } else if (problem == CJackConnection::Problem::kNotActivated) {
            // The output check asks the server again.
            AKLog("# AUDIO: No sound output: the sound server refused to activate the program (device \"%s\").\n",
                  name.isEmpty() ? "default" : jc_str(name));
            OutputLost(ServerProblemMessage(name));
        } else {
            AKLog("# AUDIO: No sound output: the device \"%s\" could not be opened (%s).\n",
                  name.isEmpty() ? "default" : jc_str(name), error.isEmpty() ? "no device found" : jc_str(error));
            OutputLost("No sound output: the device \"" + (name.isEmpty() ? juce::String("default") : name) +
                       "\" could not be opened. It is opened as soon as it is offered.");
        }
    }

    mSourcePlayer = std::make_unique<juce::AudioSourcePlayer>();
    mMasterSource =
        std::make_unique<CAudioMasterSource>(mDocuments, [this] { return GetCurrentAudioInfo().channelCount; });
    mSourcePlayer->setSource(mMasterSource.get());
    mDeviceManager->addAudioCallback(mSourcePlayer.get());

    _LowUpdateMidiSetupFromCurrentPrefs();
    mMidiInput = std::make_unique<CMidiMasterInput>(mDocuments);
    mDeviceManager->addMidiInputDeviceCallback(juce::String(), mMidiInput.get());
    mOutputCheck = std::make_unique<OutputCheckTimer>(*this);
    mOutputCheck->startTimer(kOutputCheckMilliSec);
}

void CAudioDeviceMgr::Terminate()
{
    if (!IsInitialized())
        return;
    mOutputCheck.reset();
    mOutputLost = false;
    mLostForAnswer = false;
    mLostMessage = juce::String();
    mDeviceManager->removeMidiInputDeviceCallback(juce::String(), mMidiInput.get());
    mMidiInput.reset();
    // The player lets go of the source under its own lock, so no block uses
    // it afterwards; then it stops being called.
    mSourcePlayer->setSource(nullptr);
    mDeviceManager->removeAudioCallback(mSourcePlayer.get());
    mMasterSource.reset();
    mSourcePlayer.reset();
    mDeviceManager->removeChangeListener(this);
    mDeviceManager->closeAudioDevice();
    mDeviceManager.reset();
}

void CAudioDeviceMgr::UpdateAudioSetupFromCurrentPrefs()
{
    if (!IsInitialized())
        return;
    _LowUpdateAudioSetupFromCurrentPrefs(false);
    _LowUpdateMidiSetupFromCurrentPrefs();
}

juce::String CAudioDeviceMgr::_LowUpdateAudioSetupFromCurrentPrefs(bool initialise)
{
    juce::AudioDeviceManager& manager = *mDeviceManager;
    AudioSetup setup = MakeAudioSetup(Prefs());
    // Scans the device types (ALSA, then JACK) once.
    juce::OwnedArray<juce::AudioIODeviceType> const& types = manager.getAvailableDeviceTypes();
    juce::AudioIODeviceType* type = FindDeviceTypeListing(types, setup.outputDeviceName);

    if (!initialise) {
        if (type != nullptr && type->getTypeName() != manager.getCurrentAudioDeviceType())
            manager.setCurrentAudioDeviceType(type->getTypeName(), true);
        return manager.setAudioDeviceSetup(setup, true);
    }

    if (setup.outputDeviceName.isEmpty()) {
        // The default type is the first one with devices; its default device.
        type = manager.getCurrentDeviceTypeObject();
        if (type != nullptr) {
            juce::StringArray const names = type->getDeviceNames(false);
            setup.outputDeviceName = names[std::max(0, type->getDefaultDeviceIndex(false))];
        }
    }
    if (type == nullptr)
        return "No such device: " + setup.outputDeviceName;

    // The toolkit's saved-state form is its one way to open a device of a
    // type other than the first one with devices without opening a device
    // of that first type on the way.
    juce::XmlElement state("DEVICESETUP");
    state.setAttribute("deviceType", type->getTypeName());
    state.setAttribute("audioOutputDeviceName", setup.outputDeviceName);
    state.setAttribute("audioInputDeviceName", juce::String());
    state.setAttribute("audioDeviceRate", setup.sampleRate);
    state.setAttribute("audioDeviceBufferSize", setup.bufferSize);
    state.setAttribute("audioDeviceInChans", "0");
    if (!setup.useDefaultOutputChannels)
        state.setAttribute("audioDeviceOutChans", setup.outputChannels.toString(2));
    return manager.initialise(0, 2, &state, false, juce::String(), nullptr);
}

void CAudioDeviceMgr::ShowADeviceType()
{
    // With no device of any type (no sound card, no sound server) the
    // toolkit chooses no type, and its selector shows an empty type and no
    // output at all: the sound server's type is shown instead, with what
    // stands in its way (GetOutputStatusText), until a device comes.
    juce::AudioDeviceManager& manager = *mDeviceManager;
    if (manager.getCurrentAudioDeviceType().isNotEmpty())
        return;
    if (CJackDeviceType const* const jack = JackDeviceType(manager))
        manager.setCurrentAudioDeviceType(jack->getTypeName(), false);
}

juce::String CAudioDeviceMgr::GetOutputStatusText() const
{
    if (!IsInitialized() || IsOutputOpen())
        return juce::String();
    juce::AudioIODeviceType const* const type = mDeviceManager->getCurrentDeviceTypeObject();
    if (type != nullptr && type == JackDeviceType(*mDeviceManager)) {
        switch (CJackConnection::sShared.GetProblem()) {
        case CJackConnection::Problem::kNoServer:
            return "No output available: the sound server is not running.";
        case CJackConnection::Problem::kNotAnswered:
            return "No output available: the sound server did not answer.";
        case CJackConnection::Problem::kNotActivated:
            return "No output available: the sound server refused to activate the program.";
        case CJackConnection::Problem::kNone:
            break;
        }
    }
    if (type != nullptr && type->getDeviceNames(false).isEmpty())
        return "No output available: no device of this type was found.";
    return "No output available: no device is open.";
}

// --- A lost output ---

bool CAudioDeviceMgr::IsOutputCheckRunning() const { return mOutputCheck != nullptr && mOutputCheck->isTimerRunning(); }

bool CAudioDeviceMgr::IsOutputOpen() const
{
    juce::AudioIODevice* const device = IsInitialized() ? mDeviceManager->getCurrentAudioDevice() : nullptr;
    return device != nullptr && device->isOpen();
}

void CAudioDeviceMgr::OutputLost(juce::String const& message)
{
    mOutputLost = true;
    mLostMessage = message;
    if (mNotifier)
        mNotifier(message);
}

juce::String CAudioDeviceMgr::ServerProblemMessage(juce::String const& name)
{
    juce::String const shown = name.isEmpty() ? juce::String("default") : name;
    switch (CJackConnection::sShared.GetProblem()) {
    case CJackConnection::Problem::kNotAnswered:
        return "No sound output: the sound server did not answer. The device \"" + shown +
               "\" is opened as soon as it answers.";
    case CJackConnection::Problem::kNotActivated:
        return "No sound output: the sound server refused to activate the program. The device \"" + shown +
               "\" is opened as soon as it does.";
    case CJackConnection::Problem::kNone:
    case CJackConnection::Problem::kNoServer:
        break;
    }
    return juce::String();
}

void CAudioDeviceMgr::ServerDidNotAnswer(juce::String const& name)
{
    juce::String const shown = name.isEmpty() ? juce::String("default") : name;
    AKLog("# AUDIO: No sound output: the sound server did not answer (device \"%s\").\n", jc_str(shown));
    mLostForAnswer = true;
    OutputLost("No sound output: the sound server did not answer. The device \"" + shown +
               "\" is opened as soon as it answers.");
}

void CAudioDeviceMgr::TellWhyStillLost()
{
    // The device looked for: the one whose open the server did not answer,
    // or the preferences' one.
    CJackDeviceType const* const jack = JackDeviceType(*mDeviceManager);
    juce::String name = MakeAudioSetup(Prefs()).outputDeviceName;
    if (mLostForAnswer && jack != nullptr && jack->GetUnansweredOpen().device.isNotEmpty())
        name = jack->GetUnansweredOpen().device;
    juce::String const message = ServerProblemMessage(name);
    if (message.isEmpty() || message == mLostMessage)
        return;
    AKLog("# AUDIO: %s\n", jc_str(message));
    OutputLost(message);
}

bool CAudioDeviceMgr::NoticeLostOutput()
{
    if (mOutputLost)
        return true;
    if (IsOutputOpen())
        return false;
    juce::AudioIODevice* const device = mDeviceManager->getCurrentAudioDevice();
    // A JACK device whose open the server did not answer in time (the
    // person's choice in the selector, the preferences' device): the
    // toolkit forgot it, its type did not.
    CJackDeviceType const* const jack = JackDeviceType(*mDeviceManager);
    juce::String const unanswered = jack != nullptr ? jack->GetUnansweredOpen().device : juce::String();
    // No device at all, and none waiting for the server, is the person's
    // choice in the selector (or a device the selector said it could not
    // open).
    if (device == nullptr && unanswered.isEmpty())
        return false;
    juce::String const name = device != nullptr ? device->getName() : unanswered;
    if (device != nullptr) {
        // A device that is there but closed stopped under the program (a
        // JACK server that went away). After its server ended, a JACK
        // client may only be closed. The next look for the device opens a
        // client of the library, which then clears what it kept of the
        // ended server, and any call on the old client's ports afterwards
        // (a port change still waiting for this thread) aborts the
        // program: the dead device goes first, and what it had waiting
        // goes with it.
        mDeviceManager->closeAudioDevice();
    }
    if (unanswered.isNotEmpty()) {
        ServerDidNotAnswer(unanswered);
        return true;
    }
    AKLog("# AUDIO: No sound output: the device \"%s\" stopped.\n", jc_str(name));
    OutputLost("No sound output: the device \"" + name + "\" stopped. It is opened again as soon as it is offered.");
    return true;
}

void CAudioDeviceMgr::CheckOutput()
{
    if (!IsInitialized() || !NoticeLostOutput())
        return;
    // The person may have opened a device in the selector meanwhile.
    if (!IsOutputOpen() && !TryReopenOutput()) {
        // The notice says why the output is still missing, as that changes
        // (a server that came back but refuses the program).
        TellWhyStillLost();
        return;
    }
    mOutputLost = false;
    mLostForAnswer = false;
    mLostMessage = juce::String();
    AKLog("# AUDIO: Sound output back on the device \"%s\".\n",
          jc_str(mDeviceManager->getCurrentAudioDevice()->getName()));
    if (mNotifier)
        mNotifier(juce::String());
}

bool CAudioDeviceMgr::TryReopenOutput()
{
    juce::AudioDeviceManager& manager = *mDeviceManager;
    // An open the JACK server did not answer is made again as it was asked;
    // any other lost output goes back to the device of the preferences.
    AudioSetup setup = MakeAudioSetup(Prefs());
    CJackDeviceType const* const jack = JackDeviceType(manager);
    if (mLostForAnswer && jack != nullptr && jack->GetUnansweredOpen().device.isNotEmpty()) {
        setup.outputDeviceName = jack->GetUnansweredOpen().device;
        setup.outputChannels = jack->GetUnansweredOpen().outputs;
        setup.useDefaultOutputChannels = false;
    }
    juce::OwnedArray<juce::AudioIODeviceType> const& types = manager.getAvailableDeviceTypes();
    // The lists are read again: a device comes back (or a JACK server
    // starts) without the toolkit being told.
    for (juce::AudioIODeviceType* type : types) {
        if (type != nullptr)
            type->scanForDevices();
    }
    juce::AudioIODeviceType* type = FindDeviceTypeListing(types, setup.outputDeviceName);
    if (setup.outputDeviceName.isEmpty()) {
        for (juce::AudioIODeviceType* candidate : types) {
            juce::StringArray const names =
                candidate != nullptr ? candidate->getDeviceNames(false) : juce::StringArray();
            if (!names.isEmpty()) {
                type = candidate;
                setup.outputDeviceName = names[std::max(0, candidate->getDefaultDeviceIndex(false))];
                break;
            }
        }
    }
    if (type == nullptr)
        return false;
    if (type->getTypeName() != manager.getCurrentAudioDeviceType())
        manager.setCurrentAudioDeviceType(type->getTypeName(), true);
    else
        manager.closeAudioDevice();
    manager.setAudioDeviceSetup(setup, true);
    return IsOutputOpen();
}

// --- Writing back ---

bool CAudioDeviceMgr::_LowUpdateCurrentPrefsFromAudioSetup(AudioSetup* copy)
{
    AudioSetup const setup = mDeviceManager->getAudioDeviceSetup();
    if (copy != nullptr)
        *copy = setup;
    juce::AudioIODevice* const device = mDeviceManager->getCurrentAudioDevice();
    // A device that did not open reports no real setup: the stored one stays.
    if (device == nullptr || !device->isOpen())
        return false;
    return WriteAudioSetupToPrefs(&Prefs(), setup);
}

void CAudioDeviceMgr::_LowUpdateMidiSetupFromCurrentPrefs()
{
    juce::Array<juce::MidiDeviceInfo> const available = juce::MidiInput::getAvailableDevices();
    juce::StringArray const enabled = MidiInputsToEnable(Prefs().GetMidiInputDeviceNames(), available);
    for (juce::MidiDeviceInfo const& input : available)
        mDeviceManager->setMidiInputDeviceEnabled(input.identifier, enabled.contains(input.identifier));
}

void CAudioDeviceMgr::_LowUpdateCurrentPrefsFromMidiSetup()
{
    juce::AudioDeviceManager* const manager = mDeviceManager.get();
    unsigned int count = 0;
    AKString const names = MidiInputNamesText(
        juce::MidiInput::getAvailableDevices(),
        [manager](juce::String const& id) { return manager->isMidiInputDeviceEnabled(id); }, &count);
    Prefs().SetMidiInputDeviceNames(names);
    Prefs().SetMidiInputDeviceCount(count);
}

void CAudioDeviceMgr::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (!IsInitialized() || source != mDeviceManager.get())
        return;
    unsigned int const channelsBefore = Prefs().GetPortAudioOutChannelsBitmap();
    AudioSetup setup;
    bool const changed = _LowUpdateCurrentPrefsFromAudioSetup(&setup);
    _LowUpdateCurrentPrefsFromMidiSetup();
    if (Prefs().GetPortAudioOutChannelsBitmap() != channelsBefore) {
        // The documents' output routing follows the device's channels.
        (mDocuments != nullptr ? *mDocuments : QVDocumentMgr::sShared).ForceRefreshAllDocuments();
    }
    if (changed) {
        AKLog("# AUDIO: Reinit Device:\"%s\" Channels:%s BufferSize:%d SampleRate:%.0lf.\n\n",
              jc_str(setup.outputDeviceName),
              QVAudioChannelsBitmapGetStringInfo(ChannelsBitmap(setup.outputChannels)).c_str(), setup.bufferSize,
              setup.sampleRate);
    }
    // An open the JACK server did not answer in time (a device chosen in
    // the selector while the server is stopped) is told at once, and made
    // again by the output check.
    NoticeLostOutput();
}

void CAudioDeviceMgr::AddChangeListener(juce::ChangeListener* listener)
{
    if (IsInitialized() && listener != nullptr)
        mDeviceManager->addChangeListener(listener);
}

void CAudioDeviceMgr::RemoveChangeListener(juce::ChangeListener* listener)
{
    if (IsInitialized() && listener != nullptr)
        mDeviceManager->removeChangeListener(listener);
}

// --- State ---

QVAudioInfo CAudioDeviceMgr::GetCurrentAudioInfo() const
{
    QVAudioInfo info;
    if (!IsInitialized())
        return info;
    AudioSetup const setup = mDeviceManager->getAudioDeviceSetup();
    int const channels = setup.outputChannels.countNumberOfSetBits();
    if (channels <= 0 || setup.bufferSize < 0 || !(setup.sampleRate > 0.0))
        return info;
    info.Setup(static_cast<unsigned int>(channels), static_cast<unsigned long long>(setup.bufferSize),
               setup.sampleRate);
    return info;
}

double CAudioDeviceMgr::GetCurrentCpuUsage() const { return IsInitialized() ? mDeviceManager->getCpuUsage() : 0.0; }

std::unique_ptr<juce::AudioDeviceSelectorComponent> CAudioDeviceMgr::CreateDeviceSelectorComponent(CPanelPrefAudio*)
{
    if (!IsInitialized())
        return nullptr;
    // The selector scans the device types as it is made, opening a client
    // of the JACK library: a device that stopped under the program is let
    // go first, as the output check does.
    CheckOutput();
    return std::make_unique<juce::AudioDeviceSelectorComponent>(*mDeviceManager, 0, 0, kSelectorOutputsMin,
                                                                kSelectorOutputsMax, true, false, true, false);
}

// --- Conversions ---

CAudioDeviceMgr::AudioSetup CAudioDeviceMgr::MakeAudioSetup(QVPrefs const& prefs)
{
    AudioSetup setup;
    setup.outputDeviceName = AK2JCString(prefs.GetPortAudioOutDeviceName());
    setup.inputDeviceName = juce::String();
    setup.sampleRate = prefs.GetPortAudioSampleRate();
    setup.bufferSize = static_cast<int>(std::min<unsigned int>(prefs.GetPortAudioBufferSize(), kBufferSizeMax));
    unsigned int const bitmap = prefs.GetPortAudioOutChannelsBitmap();
    setup.outputChannels = BitmapChannels(bitmap);
    setup.useDefaultOutputChannels = bitmap == 0;
    setup.inputChannels.clear();
    setup.useDefaultInputChannels = false;
    return setup;
}

bool CAudioDeviceMgr::WriteAudioSetupToPrefs(QVPrefs* prefs, AudioSetup const& setup)
{
    bool changed = prefs->SetPortAudioOutDeviceName(JC2AKString(setup.outputDeviceName));
    unsigned int const bitmap = ChannelsBitmap(setup.outputChannels);
    if (bitmap != prefs->GetPortAudioOutChannelsBitmap())
        changed |= prefs->SetPortAudioOutChannelsBitmap(bitmap);
    double const rate = std::clamp(std::max(0.0, setup.sampleRate), kSampleRateMin, kSampleRateMax);
    if (rate != prefs->GetPortAudioSampleRate())
        changed |= prefs->SetPortAudioSampleRate(rate);
    unsigned int const block = static_cast<unsigned int>(std::clamp(setup.bufferSize, kBufferSizeMin, kBufferSizeMax));
    if (block != prefs->GetPortAudioBufferSize())
        changed |= prefs->SetPortAudioBufferSize(block);
    return changed;
}

juce::AudioIODeviceType* CAudioDeviceMgr::FindDeviceTypeListing(juce::OwnedArray<juce::AudioIODeviceType> const& types,
                                                                juce::String const& outputName)
{
    if (outputName.isEmpty())
        return nullptr;
    for (juce::AudioIODeviceType* type : types) {
        if (type != nullptr && type->getDeviceNames(false).contains(outputName))
            return type;
    }
    return nullptr;
}

AKString CAudioDeviceMgr::MidiInputNamesText(juce::Array<juce::MidiDeviceInfo> const& available,
                                             std::function<bool(juce::String const&)> const& isEnabled,
                                             unsigned int* count)
{
    AKString text;
    unsigned int enabled = 0;
    for (juce::MidiDeviceInfo const& input : available) {
        if (!isEnabled || !isEnabled(input.identifier))
            continue;
        text.Append(JC2AKString(input.name));
        text.Append(";");
        ++enabled;
    }
    if (count != nullptr)
        *count = std::min(enabled, kCAudioDeviceMgrMidiInputCountMax);
    return text;
}

juce::StringArray CAudioDeviceMgr::MidiInputsToEnable(AKString const& storedNames,
                                                      juce::Array<juce::MidiDeviceInfo> const& available)
{
    AKStringArray const pieces = storedNames.SplitToArray(",;", nullptr);
    juce::StringArray identifiers;
    for (juce::MidiDeviceInfo const& input : available) {
        AKString const name = JC2AKString(input.name);
        unsigned int index = 0;
        if (!name.IsEmpty() && pieces.Find(name, &index))
            identifiers.add(input.identifier);
    }
    return identifiers;
}

#pragma once

// CAudioDeviceMgr: the engine's road to the machine's audio output and MIDI
// inputs, through the toolkit's device manager (ALSA and JACK devices).
//
// It opens the output device that the preferences name, writes back into
// the preferences what the device really became (also after the user
// changed it in the device selector), feeds the device from the document
// manager's real-time mix (CAudioMasterSource) and routes every incoming
// MIDI message to the engine's MIDI handler (CMidiMasterInput).
//
// The preferences keep a device name only. Before opening, the device type
// is the first one (ALSA, then JACK) that lists the stored name; an empty
// name opens the default type's default device. The stored output channels
// are opened as they are (all channels of the toolkit's default when the
// bitmap is 0); no input channel is ever opened. A stored device that the
// system does not offer opens nothing and leaves the preferences as they
// are: only a device that really opened is written back.
//
// An output that is lost (the device could not be opened at start, or it
// stopped under the program, as a JACK device does when its server goes
// away) is told once to the notifier, naming the device, and the device
// the preferences name is looked for again every two seconds on the
// message thread and reopened as soon as it is offered; the preferences
// stay as they are meanwhile. A JACK server that does not answer (stopped or
// stuck) holds nothing up: the program waits for it a few seconds at most
// at start, and for each later request a bounded time (CJackConnection),
// goes on without output, says the server did not answer, and takes the
// device once it does (CJackDevice): the device whose open was not
// answered (the person's choice in the selector among them) is opened
// again, the preferences staying as they are until it opens. A server that
// refuses to activate the program's client is told so, and asked again at
// each look (CJackConnection). While the output is lost, the notice says
// the server's present trouble, and it goes only once a device plays. A
// device that stopped under the program is let go as soon as that is
// noticed, before the device is looked for again. An output the person
// closed in the selector is left closed.
//
// MIDI inputs are stored by name ("A;B;", each name followed by ";") and
// enabled by the toolkit's identifiers: at each start, every input whose
// name equals one of the stored names exactly is enabled, every other one
// disabled. A name holding ";" or "," therefore never matches again.
//
// The shared instance outlives the toolkit: it is destroyed with the
// program's statics, after the toolkit's own. So every toolkit object it
// uses (the device manager, the player, the MIDI callback and the timer of
// the output check) exists only between InitializeWithCurrentPrefs and
// Terminate, which the application calls before the toolkit shuts down.
//
// Threads: everything here runs on the message thread; the blocks run on
// the device's thread in CAudioMasterSource, the MIDI messages on the MIDI
// thread in CMidiMasterInput.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "audio/format/QVAudioInfo.h"
#include "foundation/text/AKString.h"

#include <functional>
#include <memory>

class CAudioMasterSource;
class CMidiMasterInput;
class CPanelPrefAudio;
class QVDocumentMgr;
class QVPrefs;

constexpr unsigned int kCAudioDeviceMgrMidiInputCountMax = 255;

class CAudioDeviceMgr : public juce::ChangeListener
{
public:
    using AudioSetup = juce::AudioDeviceManager::AudioDeviceSetup;

    static CAudioDeviceMgr sShared;

    // Null arguments mean the shared preferences and document manager.
    explicit CAudioDeviceMgr(QVPrefs* prefs = nullptr, QVDocumentMgr* documents = nullptr);
    // Terminates when still initialised; after Terminate it touches nothing
    // of the toolkit.
    ~CAudioDeviceMgr() override;

    CAudioDeviceMgr(CAudioDeviceMgr const&) = delete;
    CAudioDeviceMgr& operator=(CAudioDeviceMgr const&) = delete;

    // Opens the devices from the preferences; nothing when already done.
    // An output device that cannot be opened is logged once, by name.
    void InitializeWithCurrentPrefs();
    // Closes the devices and deletes everything; nothing when not initialised.
    void Terminate();
    bool IsInitialized() const { return mDeviceManager != nullptr; }

    // Told, on the message thread, the message naming the device when the
    // output is lost, and an empty text when it is back.
    using OutputNotifier = std::function<void(juce::String const& message)>;
    void SetOutputNotifier(OutputNotifier notifier) { mNotifier = std::move(notifier); }
    // Whether the output is lost and looked for again.
    bool IsOutputLost() const { return mOutputLost; }
    // Notices a lost output and, when lost, tries to reopen the device of
    // the preferences (the output check's work, every two seconds).
    void CheckOutput();
    // Whether the output check runs (while initialised).
    bool IsOutputCheckRunning() const;

    // When initialised: applies the audio preferences to the device (as the
    // user's choice) and the MIDI preferences to the inputs. An empty device
    // name closes the output.
    void UpdateAudioSetupFromCurrentPrefs();

    // The device manager's changes (any other broadcaster is ignored): the
    // setup written back when a device is open, the enabled MIDI inputs
    // stored, the documents refreshed when the output channels changed.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void AddChangeListener(juce::ChangeListener* listener);
    void RemoveChangeListener(juce::ChangeListener* listener);

    // The open device's format {output channels, block size, rate}; cleared
    // when not initialised, without output channel, or with a block size
    // below 0 or a rate not above 0.
    QVAudioInfo GetCurrentAudioInfo() const;
    // The device's processor load (0..1); 0 when not initialised.
    double GetCurrentCpuUsage() const;

    // The device selector of the preferences' audio tab, owned by the
    // caller: no input channel, 1 to 16 output channels shown as stereo
    // pairs, MIDI inputs, no MIDI output, advanced options shown. Null when
    // not initialised. The output is checked first.
    std::unique_ptr<juce::AudioDeviceSelectorComponent> CreateDeviceSelectorComponent(CPanelPrefAudio* panel);

    // What the audio page says of the output: empty while a device plays,
    // else why none does ("No output available: the sound server is not
    // running.", or that it did not answer, refused the program, or that
    // the type offers no device).
    juce::String GetOutputStatusText() const;

    // The parts, for the preferences dialog and tests; null when not
    // initialised.
    juce::AudioDeviceManager* GetDeviceManager() const { return mDeviceManager.get(); }
    CAudioMasterSource* GetMasterSource() const { return mMasterSource.get(); }
    CMidiMasterInput* GetMidiInput() const { return mMidiInput.get(); }

    // --- The conversions, each on its own ---

    // The setup the preferences ask for: the output device name, the stored
    // channels (the toolkit's default ones for a bitmap of 0), the rate and
    // block size; no input device and no input channel.
    static AudioSetup MakeAudioSetup(QVPrefs const& prefs);
    // Writes the setup into the preferences: the device name, the channel
    // bitmap, the rate kept within 100..200000 Hz and the block size within
    // 8..50000 frames; true when one of them changed.
    static bool WriteAudioSetupToPrefs(QVPrefs* prefs, AudioSetup const& setup);
    // The first type, in order, whose output devices include the name; for
    // an empty name, or a name no type lists, null.
    static juce::AudioIODeviceType* FindDeviceTypeListing(juce::OwnedArray<juce::AudioIODeviceType> const& types,
                                                          juce::String const& outputName);
    // The names of the enabled inputs, in the order of the available ones,
    // each followed by ";"; their number (at most 255) goes to count.
    static AKString MidiInputNamesText(juce::Array<juce::MidiDeviceInfo> const& available,
                                       std::function<bool(juce::String const& identifier)> const& isEnabled,
                                       unsigned int* count);
    // The identifiers of the available inputs whose name equals one of the
    // stored names (split at ";" and ",", trimmed) exactly.
    static juce::StringArray MidiInputsToEnable(AKString const& storedNames,
                                                juce::Array<juce::MidiDeviceInfo> const& available);

protected:
    // The toolkit's device manager with its device types (a test gives one
    // with device types of its own).
    virtual std::unique_ptr<juce::AudioDeviceManager> CreateToolkitDeviceManager() const;

private:
    QVPrefs& Prefs() const;
    // Opens (initialise) or reconfigures the device from the preferences;
    // the toolkit's error text, which is not shown.
    juce::String _LowUpdateAudioSetupFromCurrentPrefs(bool initialise);
    // Writes the device's setup back when a device is open; true when a
    // preference changed. The setup goes to `copy` when given.
    bool _LowUpdateCurrentPrefsFromAudioSetup(AudioSetup* copy);
    // Enables exactly the stored MIDI inputs.
    void _LowUpdateMidiSetupFromCurrentPrefs();
    // Stores the enabled MIDI inputs' names and number.
    void _LowUpdateCurrentPrefsFromMidiSetup();
    bool IsOutputOpen() const;
    // Makes the sound server's type the current one when the toolkit chose
    // none (no device of any type).
    void ShowADeviceType();
    // Tells the notifier that the output is lost (the caller logs).
    void OutputLost(juce::String const& message);
    // Logs and tells that the JACK server did not answer the open of that
    // device; the setup tried is opened again by the output check.
    void ServerDidNotAnswer(juce::String const& name);
    // The notice's text when the JACK server is why that device gives no
    // output (it does not answer, or refuses to activate the program's
    // client); empty otherwise.
    static juce::String ServerProblemMessage(juce::String const& name);
    // While the output is lost: tells the JACK server's problem anew when
    // it is not the one the notice shows.
    void TellWhyStillLost();
    // When the output was not lost yet: notices a device that stopped (let
    // go) or an open the JACK server did not answer, and tells it once.
    // Whether the output is lost.
    bool NoticeLostOutput();
    // Rescans the device types and opens the device of the preferences
    // when one lists it; true when an output is open afterwards.
    bool TryReopenOutput();

    // The toolkit timer of the output check, made and deleted with the
    // devices.
    class OutputCheckTimer;

    QVPrefs* mPrefs;
    QVDocumentMgr* mDocuments;
    std::unique_ptr<juce::AudioDeviceManager> mDeviceManager;
    std::unique_ptr<juce::AudioSourcePlayer> mSourcePlayer;
    std::unique_ptr<CAudioMasterSource> mMasterSource;
    std::unique_ptr<CMidiMasterInput> mMidiInput;
    std::unique_ptr<OutputCheckTimer> mOutputCheck;
    OutputNotifier mNotifier;
    bool mOutputLost = false;
    // Lost because the JACK server did not answer: the device whose open it
    // did not answer is opened again rather than the preferences' device.
    bool mLostForAnswer = false;
    // What the notice of the lost output says.
    juce::String mLostMessage;
};

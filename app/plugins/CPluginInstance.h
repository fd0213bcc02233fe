#pragma once

// CPluginInstance: the engine's plug-in instance on a toolkit-hosted plug-in.
// It owns the toolkit plug-in and converts between the engine's planar
// double blocks and the toolkit's float buffers: every buffer the audio
// thread uses is sized by PrepareAudioResources, so a processed block
// allocates nothing.
//
// The toolkit's host convention keeps the plug-in's processing apart from
// changes made on the message thread: a state is restored while processing
// is suspended (suspendProcessing, which takes the plug-in's callback lock),
// and a block is processed under that lock unless processing is suspended.
// The audio thread only tries the lock: a block that finds it taken or
// processing suspended is silence, so a restore never makes it wait.
//
// Threads: who writes the plug-in's values and state, and the hand-over
// between them.
// - Values: any door's thread (OSC, MIDI, the message thread for commands,
//   scripts and the C-style interface) through SetParameterValue; the
//   plug-in's window on the message thread. A door's set never waits: it is
//   counted as begun and ended around the toolkit's write (DoorValue).
// - Preparation (PrepareAudioResources and the hand-over below; the message
//   thread or the device glue's thread): the toolkit's LV2 host makes the
//   plug-in anew and puts back what its ports held, so the preparation puts
//   each value back itself, and for a value a door set since it looked,
//   the door's last value, never the one it read before (a door's set in
//   flight is let end first: a few instructions).
// - State: restored on the message thread while processing is suspended;
//   read by GetStateRunningIfStale on the message thread. An LV2 plug-in's
//   state takes a value only when the plug-in runs: each set moves a count
//   on, each processed block records the count it handed over, and the
//   state is current when the two agree. A read of a state not current runs
//   the plug-in for no frames under its callback lock (a block that comes
//   at that moment is silence; one in progress is let end first).
// - The audio thread: processes under a try of the callback lock and never
//   waits, locks or allocates otherwise.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

#include "app/plugins/CPluginEditorEdits.h"
#include "audio/plugins/QVPluginInstance.h"

class CPluginInstance : public QVPluginInstance
{
public:
    // Takes ownership of the toolkit plug-in.
    CPluginInstance(QVPluginDesc const& desc, juce::AudioPluginInstance* plugin);
    ~CPluginInstance() override;

    // An empty block changes nothing and answers false. Processing is
    // suspended while the plug-in takes the state.
    bool SetStateInformation(AKMemoryBlock const& state) override;
    // False, with the block emptied, when the plug-in gives no bytes. May
    // prepare, run and release the plug-in (see Threads above).
    bool GetStateRunningIfStale(AKMemoryBlock* state) override;
    // Work buffer of max(inputs, outputs) channels by the frame count, then
    // the plug-in's preparation at the rate rounded to an integer.
    void PrepareAudioResources(QVAudioInfo const& info) override;
    void ReleaseAudioResources() override;
    // The base request; a change is shown by the window of the instance
    // (posted to the message thread when asked from another thread).
    bool SetBypassed(unsigned int bypass) override;
    // Shows or hides the editor's window through the window manager.
    bool ShowPluginWindow(bool show) override;
    unsigned int GetParameterCount() const override;
    AKString GetParameterName(unsigned int index) const override;
    double GetParameterValue(unsigned int index) const override;
    void SetParameterValue(unsigned int index, double value) override;
    // Feeds input channel j from block channel j modulo the block's channels
    // and fills block channel j from output j modulo the plug-in's outputs,
    // in chunks of the prepared frame count.
    void ApplyRTFilterSelf(QXSampleBuffer<double>* block, bool appliedBypass, bool renderBypassed) const override;

    // The plug-in's own editor, or a generic one on its parameters; named
    // after the instance. Owned by the caller. The changes made in it from
    // now on mark the carrier modified (see CPluginEditorEdits).
    juce::AudioProcessorEditor* CreatePluginEditorIfNeeded();
    // A change made in the plug-in's window other than through the editor
    // (a preset recalled): the carrier is marked modified.
    void NoteChangeInWindow() { mEditorEdits->MarkCarrierModified(); }

    juce::AudioPluginInstance* GetToolkitPlugin() const { return mPlugin.get(); }
    // A value changed by any door or in the plug-in's window: the state is
    // not current until the plug-in runs. Any thread; never waits.
    void NoteValueSet() { mValuesSet.fetch_add(1, std::memory_order_release); }
    // Whether the plug-in's last run handed it every value set.
    bool IsStateCurrent() const
    {
        return mValuesRun.load(std::memory_order_acquire) == mValuesSet.load(std::memory_order_acquire);
    }
    // While the instance prepares its plug-in or hands it values: what the
    // toolkit tells of the plug-in then is the host's doing, not the person's.
    bool IsBeingPrepared() const { return mBeingPrepared.load(std::memory_order_relaxed); }

    using QVPluginInstance::GetParameterValue;
    using QVPluginInstance::SetParameterValue;

private:
    // Gives the plug-in the parameter values set since it last ran, so that
    // its state holds them. Message thread.
    void LowHandParametersToPlugin();
    // Prepares the plug-in for a rate and a block length, keeping its values.
    // The toolkit's LV2 host makes its plug-in anew at each preparation and
    // puts back the values its ports held: a value set since the plug-in
    // last ran would be lost, from its state and from its window.
    void LowPrepareKeepingValues(double sampleRate, int frames);
    // Puts back the value of parameter `index` read before a preparation,
    // when `ended` door sets had ended; the door's last value instead when a
    // set was in flight then or began since.
    void LowPutBack(int index, float read, unsigned int ended);
    // One chunk of n frames (at most the prepared count) from frame first;
    // false when the plug-in was not run (silence).
    bool LowProcessChunk(QXSampleBuffer<double>* block, unsigned long long first, int n, unsigned int inputs,
                         unsigned int outputs, bool renderBypassed) const;

    // A door's sets of one parameter: counted as begun before the toolkit's
    // write and as ended after it, with the value set last.
    struct DoorValue {
        std::atomic<unsigned int> begun{0};
        std::atomic<unsigned int> ended{0};
        std::atomic<float> value{0.0f};
    };

    std::unique_ptr<juce::AudioPluginInstance> mPlugin;
    // Mutable: the processing entry point is const in the engine's interface.
    mutable juce::AudioBuffer<float> mWorkBuffer;
    mutable juce::MidiBuffer mNoMidi;
    // One per parameter of the plug-in, made with the instance.
    std::unique_ptr<DoorValue[]> mDoorValues;
    int mDoorValueCount = 0;
    // The values set (moved on by every set), and the count the plug-in's
    // last run handed over (IsStateCurrent).
    std::atomic<unsigned int> mValuesSet{0};
    mutable std::atomic<unsigned int> mValuesRun{0};
    // Set while the message thread prepares the plug-in or hands it values.
    mutable std::atomic<bool> mBeingPrepared{false};
    // After the plug-in: it stops listening before the plug-in goes.
    std::unique_ptr<CPluginEditorEdits> mEditorEdits;
};

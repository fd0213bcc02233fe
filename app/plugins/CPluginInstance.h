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
    // False, with the block emptied, when the plug-in gives no bytes.
    bool GetStateInformation(AKMemoryBlock* state) const override;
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
    // While the instance prepares its plug-in or hands it values: what the
    // toolkit tells of the plug-in then is the host's doing, not the person's.
    bool IsBeingPrepared() const { return mBeingPrepared.load(std::memory_order_relaxed); }

    using QVPluginInstance::GetParameterValue;
    using QVPluginInstance::SetParameterValue;

private:
    // Gives the plug-in the parameter values set since it last ran, so that
    // its state holds them. Message thread.
    void LowHandParametersToPlugin() const;
    // Prepares the plug-in for a rate and a block length, keeping its values.
    // The toolkit's LV2 host makes its plug-in anew at each preparation and
    // puts back the values its ports held: a value set since the plug-in
    // last ran would be lost, from its state and from its window. Message
    // thread.
    void LowPrepareKeepingValues(double sampleRate, int frames) const;
    // One chunk of n frames (at most the prepared count) from frame first.
    void LowProcessChunk(QXSampleBuffer<double>* block, unsigned long long first, int n, unsigned int inputs,
                         unsigned int outputs, bool renderBypassed) const;

    std::unique_ptr<juce::AudioPluginInstance> mPlugin;
    // Mutable: the processing entry point is const in the engine's interface.
    mutable juce::AudioBuffer<float> mWorkBuffer;
    mutable juce::MidiBuffer mNoMidi;
    // When the audio thread last ran the plug-in (the steady clock's count).
    mutable std::atomic<long long> mLastRun{0};
    // Set while the message thread prepares the plug-in or hands it values.
    mutable std::atomic<bool> mBeingPrepared{false};
    // After the plug-in: it stops listening before the plug-in goes.
    std::unique_ptr<CPluginEditorEdits> mEditorEdits;
};

#pragma once

// CPluginEditorEdits: marks the playable that carries a toolkit plug-in
// modified when the person changes the plug-in in its window (showing the
// window marks it too, at the playable's show), so that a change made after
// the document was saved with the window open is saved. The toolkit tells of the
// plug-in's parameter changes: those told on the message thread while a
// window shows the plug-in are gathered, and once the message loop gets to
// them the plug-in's parameter values and state are compared with those it
// had when its editor was made (or when it last marked its carrier): a
// difference marks the carrier modified. The values are compared too: an
// LV2 plug-in's state takes a parameter's new value only at its next run.
// An editor that only sends back the values it shows as it opens changes
// nothing, and so marks nothing.
//
// Main thread only. Changes told on other threads (the audio thread's own,
// a host's automation) are left out here: the audio thread may not post.
// Left out too: what the toolkit tells as the instance prepares its plug-in
// or hands it values (its LV2 host makes the plug-in anew and puts back the
// values its ports held).

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class CPluginInstance;

class CPluginEditorEdits : private juce::AudioProcessorListener, private juce::AsyncUpdater
{
public:
    // Listens to the instance's toolkit plug-in (none: nothing is told).
    explicit CPluginEditorEdits(CPluginInstance& instance);
    ~CPluginEditorEdits() override;

    CPluginEditorEdits(CPluginEditorEdits const&) = delete;
    CPluginEditorEdits& operator=(CPluginEditorEdits const&) = delete;

    // The plug-in's state now is the one its carrier holds: taken as its
    // editor is made.
    void TakeStateAsSeen();
    // A change made in the window, told by the window itself (a preset
    // recalled): the carrier is marked modified at once.
    void MarkCarrierModified();
    // The instance handed its plug-in the values set since it last ran, to
    // read its state: a state that moved with those values alone is no new
    // edit (the values are compared themselves). Without this, a change
    // whose end is told after a save (a slider let go after Ctrl+S) would
    // find the saved state new and mark the carrier again.
    void NoteHandOver(juce::MemoryBlock const& before, juce::MemoryBlock const& after);

private:
    void audioProcessorParameterChanged(juce::AudioProcessor* processor, int index, float value) override;
    void audioProcessorChanged(juce::AudioProcessor* processor, ChangeDetails const& details) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor* processor, int index) override;
    void handleAsyncUpdate() override;

    // A change told: gathered when it comes on the message thread while a
    // window shows the plug-in.
    void Told();

    // The parameter values and the toolkit's state block, as last seen.
    struct Seen {
        std::vector<float> values;
        juce::MemoryBlock state;
        bool operator==(Seen const& other) const { return values == other.values && state == other.state; }
    };
    Seen Look() const;

    CPluginInstance& mInstance;
    Seen mSeen;
};

#pragma once

// The callback of every enabled MIDI input: each message goes to the
// engine's MIDI handler for the active document. Without an active document
// the message is dropped. Which input it came from does not matter.
//
// Threads: handleIncomingMidiMessage runs on the toolkit's MIDI input thread;
// the handler holds the active document for the whole message
// (QVMidiGandler::HandleMidiInputPacket).

#include <juce_audio_devices/juce_audio_devices.h>

class QVDocumentMgr;
class QVMidiGandler;

class CMidiMasterInput : public juce::MidiInputCallback
{
public:
    // Null arguments mean the shared document manager and MIDI handler.
    explicit CMidiMasterInput(QVDocumentMgr* documents, QVMidiGandler* handler = nullptr);

    void handleIncomingMidiMessage(juce::MidiInput* source, juce::MidiMessage const& message) override;

private:
    QVDocumentMgr* mDocuments;
    QVMidiGandler* mHandler;
};

/*
 * Hands each message's raw bytes and the document manager to the handler; null constructor
 * arguments select the shared instances, and both objects must outlive this one.
 */
#include "app/devices/CMidiMasterInput.h"

#include "control/midi/QVMidiGandler.h"
#include "engine/documents/QVDocumentMgr.h"

CMidiMasterInput::CMidiMasterInput(QVDocumentMgr* documents, QVMidiGandler* handler)
    : mDocuments(documents != nullptr ? documents : &QVDocumentMgr::sShared),
      mHandler(handler != nullptr ? handler : &QVMidiGandler::sShared)
{}

void CMidiMasterInput::handleIncomingMidiMessage(juce::MidiInput*, juce::MidiMessage const& message)
{
    mHandler->HandleMidiInputPacket(*mDocuments, message.getRawData(), message.getRawDataSize());
}

#include "app/devices/CMidiMasterInput.h"

#include "control/midi/QVMidiGandler.h"
#include "engine/documents/QVDocumentMgr.h"

CMidiMasterInput::CMidiMasterInput(QVDocumentMgr* documents, QVMidiGandler* handler)
    : mDocuments(documents != nullptr ? documents : &QVDocumentMgr::sShared),
      mHandler(handler != nullptr ? handler : &QVMidiGandler::sShared)
{}

void CMidiMasterInput::handleIncomingMidiMessage(juce::MidiInput*, juce::MidiMessage const& message)
{
    QVDocument* const document = mDocuments->GetActiveDocument();
    if (document == nullptr)
        return;
    mHandler->HandleReceivedMidiPacket(document, message.getRawData(), message.getRawDataSize());
}

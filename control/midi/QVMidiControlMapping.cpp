/*
 * Works out what one MIDI message sends to a patch's parameter, choosing the rule by parameter
 * type. The result depends on the two arguments alone, and a message that should do nothing, or an
 * unhandled type, leaves mSend false.
 */
#include "control/midi/QVMidiControlMapping.h"

#include "control/midi/QVMidiParamTemplate.h"

bool QVMidiMessageIsPressed(QVMidiMessage const& message)
{
    if (message.mType == kQVMidiMessageType_Note)
        return message.mValue > 0;
    // 63 is still released and 64 is pressed.
    return message.mValue > 63;
}

QVMidiControlSend QVMidiComputeControlSend(QVMidiControlMapping const& mapping, QVMidiMessage const& message)
{
    QVMidiControlSend send;
    bool const pressed = QVMidiMessageIsPressed(message);
    switch (mapping.mParamType) {
    case kQVMidiParamType_Integer:
    case kQVMidiParamType_Real:
        // A note release would otherwise pull the value back to its begin.
        if (message.mType == kQVMidiMessageType_Note && message.mValue == 0)
            break;
        send.mSend = true;
        // With begin 10 and end 0, value 0 sends 10 and value 127 sends 0, so a reversed range
        // works.
        send.mValue = mapping.mValueBegin + (mapping.mValueEnd - mapping.mValueBegin) * double(message.mValue) / 127.0;
        break;
    case kQVMidiParamType_Action:
        if (!pressed)
            break;
        // The index stays 0 unless the patch covers several numbers: first number 36 and message
        // number 38 give 2.
        send.mSend = true;
        // Numbers below the patch's first cannot match; guard the index anyway.
        if (mapping.mHasExtraNumbers && message.mNumber >= mapping.mNumber)
            send.mIndex = uint32_t(message.mNumber - mapping.mNumber);
        break;
    case kQVMidiParamType_Flag:
        if (mapping.mToggle) {
            // Sending on release too would toggle twice per key press.
            send.mSend = pressed;
            send.mValue = 2.0;
        } else {
            send.mSend = true;
            send.mValue = pressed ? 1.0 : 0.0;
        }
        break;
    default:
        break;
    }
    return send;
}

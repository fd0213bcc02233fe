/*
 * Owns the OSC sender and receiver, connects them as the preferences ask and routes incoming
 * packets to an interpreter. The constructor installs a default pair and later changes replace it,
 * so the other methods use both pointers without a null test. Packets are checked for form before
 * any interpreter sees them.
 */
#include "control/osc/QVOscGandler.h"

#include "foundation/system/AKLog.h"
#include "control/osc/QVOscInterpreter.h"
#include "control/osc/QVOscPacketReader.h"
#include "control/osc/QVOscReceiverLibext.h"
#include "control/osc/QVOscSenderLibext.h"
#include "engine/preferences/QVPrefs.h"

QVOscGandler QVOscGandler::sShared;

QVOscGandler::QVOscGandler() { SetQVLibExtendedFunctions(nullptr, nullptr); }

QVOscGandler::~QVOscGandler()
{
    // The receiver goes first: its thread may still be sending a reply.
    delete mReceiver;
    delete mSender;
}

// Takes ownership of both arguments; null stands for a new default one. Neither may be the object
// already installed, as that one is deleted first.
void QVOscGandler::SetQVLibExtendedFunctions(QVOscSenderLibext* sender, QVOscReceiverLibext* receiver)
{
    delete mReceiver;
    delete mSender;
    mSender = sender != nullptr ? sender : new QVOscSenderLibext();
    mReceiver = receiver != nullptr ? receiver : new QVOscReceiverLibext();
    // The receiver needs this link before it starts listening, which happens only in a later
    // reconnect.
    mReceiver->SetOscGandler(this);
}

void QVOscGandler::ReconnectWithCurrentPrefs(bool force) { ReconnectWithPrefs(QVPrefs::sShared, force); }

void QVOscGandler::ReconnectWithPrefs(QVPrefs const& prefs, bool force)
{
    if (prefs.GetOscSendEnabled())
        mSender->Connect(prefs.GetOscSendToHostName(), prefs.GetOscSendToHostPort(), force);
    else
        mSender->Disconnect();
    if (prefs.GetOscReceiveEnabled())
        mReceiver->StartListening(prefs.GetOscReceiveOnPort(), false);
    else
        mReceiver->StopListening();
}

bool QVOscGandler::IsSenderConnected() const { return mSender->IsConnected(); }

bool QVOscGandler::IsReceiverListening() const { return mReceiver->IsListening(); }

void QVOscGandler::Disconnect()
{
    mSender->Disconnect();
    mReceiver->StopListening();
}

void QVOscGandler::Terminate()
{
    mSender->Disconnect();
    mReceiver->StopListening();
    // Leaves a fresh, unconnected pair, so later calls still find valid objects.
    SetQVLibExtendedFunctions(nullptr, nullptr);
}

// A null proc brings back the built-in interpreter. The user data is handed back to the proc as
// given.
void QVOscGandler::SetPacketInterpreter(QVOscPacketProc proc, void* userData)
{
    mPacketProc = proc;
    mPacketProcData = userData;
}

bool QVOscGandler::HandleReceivedOscPacket(char const* data, int size)
{
    // Null means well formed. The check comes first so that an installed proc is covered too.
    if (char const* fault = QVOscPacketReader::FindFault(data, size)) {
        AKLog("# OSC Error: Dropped a malformed packet of %d bytes (%s).\n", size, fault);
        return false;
    }
    if (mPacketProc != nullptr)
        return mPacketProc(mPacketProcData, data, size);
    // Made anew for each packet; its replies go out through the current sender.
    QVOscInterpreter interpreter(*mSender);
    return interpreter.InterpretPacket(data, size, nullptr);
}

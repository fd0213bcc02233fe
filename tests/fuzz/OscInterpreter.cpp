// Fuzz target: received OSC datagrams through the handler's whole path, the
// framing check and then the "/quorvex" interpreter, against a document with
// a sequence, a single player, a multi-player and a track that answer by ID
// and by name path, and two more sequences with players whose names hold
// text beyond ASCII: "Café" as typed and "Beta ♫ Łódź" as made from a file's
// name (path escapes). The first input byte's bit 0 says whether replies can
// be sent; the rest is the datagram. Every reply sent must read back as one
// bundle holding one "/quorvex" message whose texts are all UTF-8, and every
// time, span and speed must stay a number within its range.

#include "foundation/files/AKFileSystemText.h"
#include "foundation/system/AKLog.h"
#include "foundation/text/AKStringEncoding.h"
#include "tree/history/QVCommandInfo.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "control/osc/QVOscGandler.h"
#include "control/osc/QVOscSenderLibext.h"
#include "engine/params/QVParams.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/handler/QVTreeHandler.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <oscpack/osc/OscReceivedElements.h>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Well-formed UTF-8: the engine's own conversion empties any other text.
bool IsUTF8(char const* text)
{
    AKString const bytes(text);
    return bytes.IsEmpty() ||
           !AKStringCopyWithEncoding(bytes, kAKStringEncodingUTF8, kAKStringEncodingMacRoman).IsEmpty();
}

// Checks every reply instead of sending it.
class CheckingSender : public QVOscSenderLibext
{
public:
    bool Connect(AKString const&, uint32_t, bool) override { return true; }
    bool IsConnected() const override { return true; }
    bool SendPacket(char const* data, int size) override
    {
        try {
            osc::ReceivedPacket const packet(data, osc::osc_bundle_element_size_t(size));
            Check(packet.IsBundle());
            osc::ReceivedBundle const bundle(packet);
            Check(bundle.ElementCount() == 1);
            osc::ReceivedMessage const message(*bundle.ElementsBegin());
            Check(std::strcmp(message.AddressPattern(), "/quorvex") == 0);
            for (auto it = message.ArgumentsBegin(); it != message.ArgumentsEnd(); ++it)
                if (it->IsString())
                    Check(IsUTF8(it->AsStringUnchecked()));
        } catch (osc::Exception const&) {
            Check(false);
        }
        return mAccepts;
    }
    bool mAccepts = true;
};

struct Engine {
    Engine()
    {
        AKSetCustomLogMessageProc(nullptr, true);
        Check(QVLibEnv::Initialize(false) == 0);
        QVParams::BuildParamInfoList();
        document = new QVDocument(1, 0);
        Check(document->OnDocumentNew(AKString("Fuzz"), 0, false) == 0);
        QVTreeHandler& handler = *static_cast<QVTreeHandler*>(document->GetTreeHandler());
        Check(handler.DoEasyStart(QVCommandInfo(8201, "Edit"), nullptr) == 0);
        QVObjectSequence* sequence = nullptr;
        QVObjectTrack* track = AKNew<QVObjectTrack>("%s", "");
        Check(handler.DoEasyNewSequenceWithNewTrack(&sequence, AKString("A"), &track) == 0);
        QVObjectPlayable* player = nullptr;
        Check(handler.DoEasyNewCursor(&player, AKString(), 0, 0.0, sequence, kAKLinkModeLastChildren) == 0);
        playables.push_back(player);
        Check(handler.DoEasyNewCursor(&player, AKString(), 2, 0.0, sequence, kAKLinkModeLastChildren) == 0);
        playables.push_back(player);
        QVObjectPlayable* const multi = player;
        for (AKString const& name :
             {AKString("Caf\x8E"), AKEnginePathTextFromSystemText("Beta \xE2\x99\xAB \xC5\x81\xC3\xB3"
                                                                  "d\xC5\xBA")}) {
            QVObjectSequence* named = nullptr;
            QVObjectTrack* namedTrack = AKNew<QVObjectTrack>("%s", "");
            Check(handler.DoEasyNewSequenceWithNewTrack(&named, name, &namedTrack) == 0);
            Check(handler.DoEasyNewCursor(&player, AKString(), 0, 0.0, named, kAKLinkModeLastChildren) == 0);
            playables.push_back(named);
            playables.push_back(player);
        }
        handler.DoEasyEnd();
        document->SynchronizeAllAndNotifyGandlerListeners();
        playables.push_back(sequence);
        for (QVObjectPlayable* sub : multi->GetFLSubPlayables())
            playables.push_back(sub);
        QVDocumentMgr::sShared.SetActiveDocument(document);
        sender = new CheckingSender();
        gandler.SetQVLibExtendedFunctions(sender, nullptr);
    }

    // Whatever a datagram says, every time, span and speed stays a number
    // within what its parameter allows.
    void CheckValues() const
    {
        double const speedMax = QVPrefs::sShared.GetPlayerSpeedMax();
        for (QVObjectPlayable const* playable : playables) {
            Check(std::fabs(playable->GetUserTime()) <= kQVPlayableTimeFar);
            Check(playable->GetUserSpan() >= 0.0 && playable->GetUserSpan() <= kQVPlayableTimeFar);
            Check(std::fabs(playable->GetUserSpeed()) <= speedMax);
            Check(playable->GetUserGain() >= 0.0 && playable->GetUserGain() <= kQVEngineGainMax);
            Check(std::isfinite(playable->GetUserPhase()));
        }
    }

    QVDocument* document = nullptr;
    CheckingSender* sender = nullptr;
    QVOscGandler gandler;
    std::vector<QVObjectPlayable*> playables;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static Engine* const sEngine = new Engine();
    if (size < 1 || size > 65536)
        return 0;
    sEngine->sender->mAccepts = (data[0] & 1) != 0;
    // A copy of exactly the datagram's size, so that any read past it is caught.
    std::string const packet(reinterpret_cast<char const*>(data + 1), size - 1);
    sEngine->gandler.HandleReceivedOscPacket(packet.data(), int(packet.size()));
    sEngine->CheckValues();
    return 0;
}

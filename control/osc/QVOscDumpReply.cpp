/*
 * Answers dump requests by packing an engine object, or the list of a document's sequences, into
 * one OSC packet. ClassOf pairs an object with the table for its class, and the builders fill a
 * ReplyBody with table rows or node IDs. WriteReply then measures that body and writes it, and the
 * Send methods pass the packet to the sender. Values are read from the object only during the
 * writing, so the object has to stay alive until the packet is built. The tables are constant and
 * nothing is kept between calls.
 */
#include "control/osc/QVOscDumpReply.h"

#include "foundation/files/AKFileSystemText.h"
#include "foundation/system/AKLog.h"
#include "foundation/text/AKUTF8.h"
#include "tree/nodes/AKNode.h"
#include "tree/AKTree.h"
#include "engine/documents/QVDocument.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "control/osc/QVOscSenderLibext.h"

#include <oscpack/osc/OscOutboundPacketStream.h>

namespace {

char const kAddress[] = "/quorvex";

// One value of a dump: its key, whether it is a flag, and how it is read.
struct DumpValue {
    // Both the text a request is matched against and the text sent. Matching goes through
    // AKKeyC15, so the keys of one table must differ within their first 15 characters.
    char const* key;
    // Readers give a double either way; this picks int32 0 or 1 instead of float32 on the wire.
    bool flag;
    // Casts the object without a check, so it may be called only with an object of the class
    // ClassOf paired with this table.
    double (*read)(AKObject const* object);
};

QVObjectPlayable const* Playable(AKObject const* object) { return static_cast<QVObjectPlayable const*>(object); }
QVObjectTrack const* Track(AKObject const* object) { return static_cast<QVObjectTrack const*>(object); }

double Play(AKObject const* o) { return Playable(o)->IsUserPlay() ? 1 : 0; }
double Loop(AKObject const* o) { return Playable(o)->IsUserLoop() ? 1 : 0; }
double Time(AKObject const* o) { return Playable(o)->GetUserTime(); }
double RelaTime(AKObject const* o) { return Playable(o)->GetUserRelaTime(); }
double Phase(AKObject const* o) { return Playable(o)->GetUserPhase(); }
double Span(AKObject const* o) { return Playable(o)->GetUserSpan(); }
double Speed(AKObject const* o) { return Playable(o)->GetUserSpeed(); }
double Wow(AKObject const* o) { return Playable(o)->GetUserSpeedWow(); }
double Subx(AKObject const* o) { return Playable(o)->GetUserSpeedSubx(); }
double Volume(AKObject const* o) { return Playable(o)->GetUserVolume(); }
double Gain(AKObject const* o) { return Playable(o)->GetUserGain(); }
double Panora(AKObject const* o) { return Playable(o)->GetUserPanora(); }
double Fadio(AKObject const* o) { return Playable(o)->GetUserFadio(); }
double Mute(AKObject const* o) { return Playable(o)->IsUserMute() ? 1 : 0; }
double Solo(AKObject const* o) { return Playable(o)->IsUserSolo() ? 1 : 0; }
// Tracks have their own getters, yet the values go out under the same "volume" and "gain" keys as
// a player's.
double TrackVolume(AKObject const* o) { return Track(o)->GetUserTrackVolume(); }
double TrackGain(AKObject const* o) { return Track(o)->GetUserTrackGain(); }

// Row order is the order of the pairs in a "values" reply. A new row is served both there and
// under its own key with no other change.
DumpValue const kSingleValues[] = {
    {"play", true, Play},    {"loop", true, Loop},      {"time", false, Time},   {"relaTime", false, RelaTime},
    {"phase", false, Phase}, {"speed", false, Speed},   {"wow", false, Wow},     {"volume", false, Volume},
    {"gain", false, Gain},   {"panora", false, Panora}, {"fadio", false, Fadio}, {"mute", true, Mute},
    {"solo", true, Solo},
};
// Differs from the single player's table by having "span" and "subx" and by lacking "phase" and
// "fadio".
DumpValue const kMultiValues[] = {
    {"play", true, Play},      {"loop", true, Loop},    {"time", false, Time},     {"relaTime", false, RelaTime},
    {"span", false, Span},     {"speed", false, Speed}, {"wow", false, Wow},       {"subx", false, Subx},
    {"volume", false, Volume}, {"gain", false, Gain},   {"panora", false, Panora}, {"mute", true, Mute},
    {"solo", true, Solo},
};
DumpValue const kSequenceValues[] = {
    {"time", false, Time},     {"span", false, Span}, {"volume", false, Volume}, {"gain", false, Gain},
    {"panora", false, Panora}, {"mute", true, Mute},  {"solo", true, Solo},
};
DumpValue const kTrackValues[] = {
    {"volume", false, TrackVolume},
    {"gain", false, TrackGain},
};

// What one class answers: its key, its values and its subs (none: null).
struct DumpClass {
    char const* key;
    DumpValue const* values;
    size_t valueCount;
    // Null makes a "subs" request fall through to the key search, where it ends as an unknown
    // type.
    void (*subs)(AKObject const* object, std::vector<osc::int32>* ids);
};

template <class Array>
void IDsOf(Array const& array, std::vector<osc::int32>* ids)
{
    // An empty slot is sent as 0 rather than skipped, so each ID keeps the position of its slot in
    // the array.
    for (unsigned int i = 0; i < array.Count(); ++i)
        ids->push_back(array[i] != nullptr ? array[i]->NodeOwnerID() : 0);
}

void SubsOfCursor(AKObject const* object, std::vector<osc::int32>* ids)
{
    IDsOf(static_cast<QVObjectCursor const*>(object)->GetFLSubAtomics(), ids);
}

void SubsOfSequence(AKObject const* object, std::vector<osc::int32>* ids)
{
    IDsOf(static_cast<QVObjectSequence const*>(object)->GetFLSubPlayers(), ids);
}

// The first matching kind wins. Single and multi-players share the key "player" but not the table,
// and only the latter have subs. On false *dumpClass is left unwritten and must not be read.
bool ClassOf(AKObject const* object, DumpClass* dumpClass)
{
    if (object == nullptr)
        return false;
    if (object->IsKindOfT<QVObjectAtomic>())
        *dumpClass = {"player", kSingleValues, std::size(kSingleValues), nullptr};
    else if (object->IsKindOfT<QVObjectCursor>())
        *dumpClass = {"player", kMultiValues, std::size(kMultiValues), SubsOfCursor};
    else if (object->IsKindOfT<QVObjectSequence>())
        *dumpClass = {"sequence", kSequenceValues, std::size(kSequenceValues), SubsOfSequence};
    else if (object->IsKindOfT<QVObjectTrack>())
        *dumpClass = {"track", kTrackValues, std::size(kTrackValues), nullptr};
    else
        return false;
    return true;
}

// The arguments of a reply after its class key and ID.
struct ReplyBody {
    // Points into the constant tables above, so nothing here is owned or can go stale.
    std::vector<DumpValue const*> values;
    bool withSubs = false;
    std::vector<osc::int32> subs;
};

// Every text of a reply leaves here, as UTF-8: engine text read as the
// display reads it (Mac Roman, path escapes as the characters they keep).
std::string OutgoingText(AKString const& engineText)
{
    std::u32string codePoints;
    AKUnicodeFromEnginePathText(engineText, &codePoints);
    std::string utf8;
    for (char32_t const codePoint : codePoints)
        AKAppendUTF8(codePoint, &utf8);
    return utf8;
}

// An OSC string ends with at least one zero byte and fills up to a multiple of four: 3 characters
// take 4 bytes, while 4 characters take 8.
size_t PaddedStringSize(std::string const& text) { return (text.size() + 4) & ~size_t(3); }

// Writes the reply about `object` (null: the folder, ID 0) into a buffer of
// exactly the bytes it needs.
void WriteReply(char const* classKey, AKObject const* object, ReplyBody const& body, std::vector<char>* packet)
{
    osc::int32 const id = object != nullptr ? object->NodeOwnerID() : 0;
    // Texts are converted before measuring because the size depends on their UTF-8 length, not on
    // the engine text's.
    std::string const classText = OutgoingText(AKString(classKey));
    std::vector<std::string> keyTexts;
    for (DumpValue const* value : body.values)
        keyTexts.push_back(OutgoingText(AKString(value->key)));
    std::string const subsText = OutgoingText(AKString("subs"));

    // Example: "values" of a track has 2 + 2 * 2 = 6 arguments. Its type tags, a comma, six
    // letters and a zero, take 8 bytes, so the size starts at 16 + 4 + 12 + 8 = 40. "track" with
    // its ID, "volume" and "gain" with their values add 12 each, giving 76.
    size_t argumentCount = 2 + 2 * body.values.size() + (body.withSubs ? 1 + body.subs.size() : 0);
    // Bundle tag and time tag, element size, address, type tags.
    size_t size = 16 + 4 + PaddedStringSize(kAddress) + ((argumentCount + 1 + 4) & ~size_t(3));
    // The 4 is the int32 ID. Values also count 4 each, whether sent as int32 or float32, so the
    // flag does not matter here.
    size += PaddedStringSize(classText) + 4;
    for (std::string const& key : keyTexts)
        size += PaddedStringSize(key) + 4;
    if (body.withSubs)
        size += PaddedStringSize(subsText) + 4 * body.subs.size();
    // oscpack throws when its buffer is too small, so any argument added to the writing below must
    // be counted above too.
    packet->assign(size, 0);

    osc::OutboundPacketStream stream(packet->data(), packet->size());
    stream << osc::BeginBundleImmediate << osc::BeginMessage(kAddress) << classText.c_str() << id;
    for (size_t i = 0; i < body.values.size(); ++i) {
        double const number = body.values[i]->read(object);
        stream << keyTexts[i].c_str();
        if (body.values[i]->flag)
            stream << osc::int32(number != 0 ? 1 : 0);
        else
            stream << float(number);
    }
    if (body.withSubs) {
        stream << subsText.c_str();
        for (osc::int32 sub : body.subs)
            stream << sub;
    }
    // The message and the bundle have to be closed before Size() gives the length of the finished
    // packet.
    stream << osc::EndMessage << osc::EndBundle;
    packet->resize(stream.Size());
}

int Send(QVOscSenderLibext& sender, std::vector<char> const& packet)
{
    if (!sender.SendPacket(packet.data(), int(packet.size())))
        return AKLogError(-1984, "OSC Can't send message");
    return 0;
}

}  // namespace

int QVOscDumpReply::BuildObjectReply(AKObject const* object, AKKeyC15 const& type, std::vector<char>* packet)
{
    DumpClass dumpClass;
    // Leaves *packet untouched, and SendObjectReply passes the -1 on without sending.
    if (!ClassOf(object, &dumpClass))
        return -1;
    ReplyBody body;
    if (type == AKKeyC15("values")) {
        for (size_t i = 0; i < dumpClass.valueCount; ++i)
            body.values.push_back(&dumpClass.values[i]);
    } else if (type == AKKeyC15("subs") && dumpClass.subs != nullptr) {
        body.withSubs = true;
        dumpClass.subs(object, &body.subs);
    } else {
        // Stops at the first match, so a single-value reply has one pair: "gain" on a track gives
        // "track", the ID, "gain" and the number.
        for (size_t i = 0; i < dumpClass.valueCount && body.values.empty(); ++i)
            if (AKKeyC15(dumpClass.values[i].key) == type)
                body.values.push_back(&dumpClass.values[i]);
        // Only warns: the reply is still written and 0 returned, so the client gets an answer to
        // an unknown type.
        if (body.values.empty())
            AKLogWarning(1990, "OSC Unknown dump type <%s>", type.c_str());
    }
    WriteReply(dumpClass.key, object, body, packet);
    return 0;
}

void QVOscDumpReply::BuildFolderReply(QVDocument const& document, std::vector<char>* packet)
{
    ReplyBody body;
    body.withSubs = true;
    // Without a tree or a sequence folder the reply still goes out, with the "subs" key and no IDs
    // after it.
    AKNode const* const root = document.GetTree() != nullptr ? document.GetTree()->GetRootNode() : nullptr;
    for (AKNode* node = root != nullptr ? root->GetSub() : nullptr; node != nullptr; node = node->GetNext()) {
        AKObject const* const folder = node->GetObject();
        if (folder == nullptr || !folder->IsKindOfT<QVObjectFolderSequence>())
            continue;
        // Takes direct children only. Nodes without a sequence are skipped, not sent as 0 as in
        // IDsOf.
        for (AKNode* sub = node->GetSub(); sub != nullptr; sub = sub->GetNext())
            if (sub->GetObject() != nullptr && sub->GetObject()->IsKindOfT<QVObjectSequence>())
                body.subs.push_back(sub->GetObject()->NodeOwnerID());
        // Only the first sequence folder directly below the root counts.
        break;
    }
    WriteReply("folder", nullptr, body, packet);
}

int QVOscDumpReply::SendObjectReply(QVOscSenderLibext& sender, AKObject const* object, AKKeyC15 const& type)
{
    if (!sender.IsConnected())
        return 0;
    std::vector<char> packet;
    if (int const status = BuildObjectReply(object, type, &packet))
        return status;
    return Send(sender, packet);
}

int QVOscDumpReply::SendFolderReply(QVOscSenderLibext& sender, QVDocument const& document)
{
    if (!sender.IsConnected())
        return 0;
    std::vector<char> packet;
    BuildFolderReply(document, &packet);
    return Send(sender, packet);
}

/*
 * Connects raw MIDI messages to the objects of a document. Initialization fills the template table
 * and installs the patcher services. Each packet is then decoded, offered under the tree guard to
 * the patches of the sequence and player folders' objects, and reported to the notifier, the log
 * and the caller. One QVMidiResult travels through the whole dispatch and collects the counts,
 * while the table itself is not touched by a message.
 */
#include "control/midi/QVMidiGandler.h"

#include "foundation/system/AKLog.h"
#include "tree/nodes/AKNode.h"
#include "tree/AKTree.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentHold.h"
#include "control/midi/QVMidiControlMapping.h"
#include "control/midi/QVMidiPatcher.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/params/QVParams.h"
#include "engine/preferences/QVPrefs.h"

#include <mutex>

QVMidiGandler QVMidiGandler::sShared;

namespace {

// The engine's parameter table as the templates read it.
class ParamTableSource final : public QVMidiParamSource
{
public:
    // Answers from the QVParams row of the ID and returns false for an unknown one, which makes
    // InitializeWithParams leave the template out. On false, info is not written.
    bool GetMidiParamInfo(uint32_t paramID, QVMidiParamInfo& info) const override
    {
        // ID 0 has no row to look up; it succeeds with default info, so a definition without a
        // parameter still gets its template filled.
        if (paramID == 0) {
            info = QVMidiParamInfo();
            return true;
        }
        QVParamInfo const& row = QVParams::GetByID(paramID);
        // This comparison relies on the order of the type constants: a type numbered above
        // kQVPrmTypeReal has no MIDI template.
        if (row.IsNull() || row.GetType() > kQVPrmTypeReal)
            return false;
        info.mType = row.GetType();
        info.mDisplayName = row.GetGuiName();
        info.mPersistentName = row.GetXmlName();
        info.mMinimum = row.GetMin();
        info.mMaximum = row.GetMax();
        return true;
    }
};

// Looks only at the direct children of the root node and returns the first whose object is a T, or
// null when there is no tree, root or such child. It walks live tree links, so call it with the
// tree guard held.
template <class T>
T* FirstFolderOf(QVDocument const* doc)
{
    AKTree const* const tree = doc->GetTree();
    AKNode const* const root = tree != nullptr ? tree->GetRootNode() : nullptr;
    for (AKNode* node = root != nullptr ? root->GetSub() : nullptr; node != nullptr; node = node->GetNext())
        if (T* const folder = dynamic_cast<T*>(node->GetObject()))
            return folder;
    return nullptr;
}

}  // namespace

void QVMidiGandler::InitializeWithCurrentPrefs() { InitializeWithParams(ParamTableSource()); }

void QVMidiGandler::InitializeWithParams(QVMidiParamSource const& params)
{
    // Clearing first matters on a repeated initialization: a parameter the new source lacks must
    // not keep its earlier template.
    ClearTable();
    for (unsigned int i = 0; i < kQVMidiParamTemplateDefCount; ++i) {
        QVMidiParamTemplateDef const& def = kQVMidiParamTemplateDefs[i];
        QVMidiParamInfo info;
        // The range test comes first, so an ID of 47 or more is never used as an index into
        // mTemplates.
        if (def.mParamID >= kTemplateSlotCount || !params.GetMidiParamInfo(def.mParamID, info)) {
            AKLog("# MIDI: no parameter %u for a MIDI template; it is left out\n", unsigned(def.mParamID));
            continue;
        }
        // The definition's own template is filled in place and the table merely points to it,
        // which is why ClearTable deletes nothing.
        QVMidiParamTemplateFill(*def.mTemplate, def, info);
        mTemplates[def.mParamID] = def.mTemplate;
    }
    // Installed last, once the table is complete.
    QVObjectMidiServices::Install(&QVMidiPatcherServices::sShared);
}

void QVMidiGandler::ClearTable()
{
    for (QVMidiParamTemplate*& slot : mTemplates)
        slot = nullptr;
}

void QVMidiGandler::Terminate()
{
    ClearTable();
    // Services that someone else installed in the meantime are left in place.
    if (QVObjectMidiServices::GetInstalled() == &QVMidiPatcherServices::sShared)
        QVObjectMidiServices::Install(nullptr);
}

QVMidiParamTemplate const* QVMidiGandler::GetTemplateByID(uint32_t paramID) const
{
    // A definition with ID 0 may occupy slot 0, but that slot is not handed out here.
    if (paramID == 0 || paramID >= kTemplateSlotCount)
        return nullptr;
    return mTemplates[paramID];
}

void QVMidiGandler::SetMidiViewNotifier(MidiViewNotifier notifier, void* userData)
{
    // Both fields are written without a lock and read by LowHandleHeldPacket on the input thread,
    // hence the rule to set them before input starts.
    mNotifier = notifier;
    mNotifierData = userData;
}

bool QVMidiGandler::BuildMidiMessageFromMidiPacket(uint8_t const* data, int size, QVMidiMessage& message)
{
    return QVMidiMessageDecode(data, size, message);
}

bool QVMidiGandler::HandleMidiInputPacket(QVDocumentMgr const& documents, uint8_t const* data, int size,
                                          QVMidiResult* result)
{
    QVDocumentHold const hold(documents.GetActiveDocumentID(), documents);
    if (hold.Get() == nullptr)
        return false;
    return LowHandleHeldPacket(hold.Get(), data, size, result);
}

bool QVMidiGandler::HandleReceivedMidiPacket(QVDocumentHold const& held, uint8_t const* data, int size,
                                             QVMidiResult* result)
{
    return LowHandleHeldPacket(held.Get(), data, size, result);
}

bool QVMidiGandler::LowHandleHeldPacket(QVDocument* doc, uint8_t const* data, int size, QVMidiResult* result)
{
    // Counts are gathered in a local, so the dispatch works the same when the caller passes no
    // result.
    QVMidiResult local;
    bool const decoded = BuildMidiMessageFromMidiPacket(data, size, local.mMessage);
    if (decoded) {
        // Without a document the dispatch is skipped, yet the notifier below still runs and
        // receives a null document.
        if (doc != nullptr) {
            // The folders are looked up inside this scope as well, because an edit could otherwise
            // remove them before the dispatch. The scope closes with the block, which releases the
            // guard before the notifier runs.
            QVDocumentTreeGuard::ReadScope read(doc->GetTreeGuard());
            DispatchMidiMessageToObjects(FirstFolderOf<QVObjectFolderSequence>(doc),
                                         FirstFolderOf<QVObjectFolderCursor>(doc), local);
        }
        if (mNotifier != nullptr)
            mNotifier(mNotifierData, doc, local);
    }
    // Packets that failed to decode are logged too, but a packet of a single byte is not.
    if (data != nullptr && size >= 2 && QVPrefs::sShared.GetMidiLogRawMessages()) {
        AKLog("# MIDI: %s    Raw:[%s]    Match:%u\n", QVMidiMessageGetStringDesc(local.mMessage).c_str(),
              QVMidiMessageGetStringDescFromRaw(data, size).c_str(), unsigned(local.mMatchedCount));
    }
    // Written even when decoding failed; all counts are then 0.
    if (result != nullptr)
        *result = local;
    return decoded;
}

void QVMidiGandler::DispatchMidiMessageToObjects(QVObjectFolderSequence const* sequences,
                                                 QVObjectFolderCursor const* players, QVMidiResult& result) const
{
    if (sequences != nullptr) {
        QVObjectPoolableArray const& list = sequences->GetFLSubSequences();
        for (unsigned int i = 0; i < list.Count(); ++i) {
            QVObjectSequence* const sequence = dynamic_cast<QVObjectSequence*>(list[i]);
            if (sequence == nullptr)
                continue;
            QVObjectPlayableArray const& playables = sequence->GetFLAllPlayables();
            for (unsigned int k = 0; k < playables.Count(); ++k)
                DispatchMidiMessageToObjectsLow(playables[k], result);
            QVObjectTrackArray const& tracks = sequence->GetFLSubTracks();
            for (unsigned int k = 0; k < tracks.Count(); ++k)
                DispatchMidiMessageToObjectsLow(tracks[k], result);
        }
    }
    if (players != nullptr) {
        QVObjectPoolableArray const& list = players->GetFLSubPlayers();
        for (unsigned int i = 0; i < list.Count(); ++i)
            DispatchMidiMessageToObjectsLow(list[i], result);
    }
}

void QVMidiGandler::DispatchMidiMessageToObjectsLow(QVObjectPoolable* object, QVMidiResult& result) const
{
    // An object without patcher has nothing mapped nor learning: no patcher
    // is made here, so the MIDI thread never allocates for an idle object.
    QVMidiPatcher* const patcher = QVMidiPeekPatcher(object);
    if (patcher == nullptr)
        return;
    bool const anyChannel = QVPrefs::sShared.GetMidiLearnAnyChannel();
    // Held over the whole loop, so the patch list and each mapping stay the same from learning to
    // applying. The mutex is recursive, so calls made below on this thread may lock it again.
    std::lock_guard<std::recursive_mutex> lock(patcher->GetLock());
    for (unsigned int i = 0; i < patcher->CountPatches(); ++i) {
        QVMidiParamPatch* const patch = patcher->GetPatch(i);
        if (patch->IsModeLearn()) {
            patch->SetupFromLearnedMidiMessage(result.mMessage, anyChannel);
            // Learning marks the patcher even when the mapping was the same.
            patcher->SetPatcherModified(true);
            ++result.mLearnedCount;
        }
        // A patch that has just learned is tested against the same message, so one message can
        // count as both learned and acted.
        if (!patch->ItMatchMidiMessage(result.mMessage))
            continue;
        // Matched may exceed acted: releasing the key of an action patch matches but sends
        // nothing.
        ++result.mMatchedCount;
        if (ControlObjectFromMidiMessage(object, *patch, result.mMessage))
            ++result.mActedCount;
    }
}

bool QVMidiGandler::ControlObjectFromMidiMessage(QVObjectPoolable* object, QVMidiParamPatch const& patch,
                                                 QVMidiMessage const& message)
{
    QVMidiParamTemplate const* const tmpl = patch.GetTemplate();
    if (object == nullptr || tmpl == nullptr || tmpl->mParamID == 0)
        return false;
    // Play is handled before any mapping is built, since smart play needs the press state and the
    // starter behaviour rather than a value. An object that is not playable gives false.
    if (tmpl->mParamType == kQVMidiParamType_Flag && tmpl->mParamID == kQVPrmID_Play) {
        QVObjectPlayable* const playable = dynamic_cast<QVObjectPlayable*>(object);
        return playable != nullptr &&
               playable->DoUserSmartPlay(QVMidiMessageIsPressed(message), patch.GetDestBehavior());
    }
    QVMidiControlMapping mapping;
    mapping.mParamType = tmpl->mParamType;
    mapping.mNumber = static_cast<uint8_t>(patch.GetMatchMidiNumber());
    mapping.mHasExtraNumbers = tmpl->mExtraNumbers > 0;
    mapping.mValueBegin = patch.GetDestValueBeg();
    mapping.mValueEnd = patch.GetDestValueEnd();
    mapping.mToggle = patch.GetDestBehavior() == kQVStarterBehaviorToggle;
    QVMidiControlSend const send = QVMidiComputeControlSend(mapping, message);
    // Returning false here keeps a message without effect, such as a note release on a real
    // parameter, out of mActedCount.
    if (!send.mSend)
        return false;
    return QVParams::SetObjectParameter(object, tmpl->mParamID, send.mIndex, send.mValue, 0.0, false, nullptr);
}

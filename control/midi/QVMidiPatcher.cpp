/*
 * Holds the MIDI patches of one object and moves them between the object, a shared pasteboard,
 * files and dictionaries. The constructor picks the patches by the owner's class, and later calls
 * change them in place. mLock guards the patches, and mEnabledCount caches how many are enabled
 * and mapped, with -1 for stale. The pasteboard has its own mutex, which the methods here never
 * hold together with mLock. Both readers hand their records to SetupAndPushReadedParam, and both
 * writers skip patches that are not enabled and mapped.
 */
#include "control/midi/QVMidiPatcher.h"

#include "foundation/files/AKFileChunk.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueTyped.h"
#include "control/midi/QVMidiGandler.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/objects/QVKeptValueTable.h"

#include <iterator>

namespace {

char const* const kKey_MidiPatcher = "MidiPatcher";

// The mappings are learnt and edited outside commands (MIDI learn, the MIDI
// inspector): re-read in place by the history with their object (undo and
// redo of a revision), the patcher keeps them as they are now. No command
// records them.
QVKeptValueRow<QVMidiPatcher> const kMidiPatcherKeptRows[] = {
    {kKey_MidiPatcher,
     [](QVMidiPatcher const& patcher) {
         AKDictionary form;
         patcher.WriteToDictionary(form);
         // WriteToDictionary leaves the key out when nothing is mapped; an empty array is given
         // instead, so that having no mappings is still a value.
         AKValue const& mappings = form.GetValue(kKey_MidiPatcher);
         return mappings.IsEmpty() ? AKValueSetasAKValueArray(AKValueArray()) : mappings;
     },
     nullptr, true, false},
};

QVKeptValueTable<QVMidiPatcher> const kMidiPatcherKeptValues(kMidiPatcherKeptRows);

using Lock = std::lock_guard<std::recursive_mutex>;

// Which patches each class has, in patcher order: 'y' enabled, 'o' present
// but not enabled, '-' absent.
struct PatchRow {
    uint32_t mParamID;
    char mSequence;
    char mSingle;
    char mMulti;
};

// Row order is patch order, and so the index for GetPatch and the order in files. A sequence, for
// example, gets 11 patches, of which only Fadio is not enabled.
PatchRow const kPatchRows[] = {
    {3, 'y', 'y', 'y'},   // Play
    {17, 'y', 'o', 'y'},  // Span
    {28, 'y', 'y', 'y'},  // Volume
    {30, 'y', 'y', 'y'},  // Panora
    {31, 'o', 'y', 'y'},  // Fadio
    {26, 'y', 'y', 'y'},  // Mute
    {27, 'y', 'y', 'y'},  // Solo
    {19, '-', 'y', 'y'},  // Speed
    {21, '-', 'y', 'y'},  // SpeedWow
    {22, '-', '-', 'y'},  // SpeedSubx
    {36, 'y', '-', '-'},  // PresetCall
    {37, 'y', '-', '-'},  // PresetDur
    {10, 'y', 'y', 'y'},  // ToBegin
    {11, 'y', 'y', 'y'},  // ToEnd
    {8, '-', 'y', 'y'},   // Rewind
    {9, '-', 'y', 'y'},   // Forward
    {23, '-', 'y', 'y'},  // SpeedSens
    {24, '-', 'y', 'y'},  // SpeedLess
    {25, '-', 'y', 'y'},  // SpeedMore
};

// The track's one patch: its own volume.
constexpr uint32_t kTrackVolumeParamID = 28;

// The template of a parameter; the null template while the table has none
// (an engine started without the MIDI templates makes empty patches).
QVMidiParamTemplate const* TemplateOf(uint32_t paramID)
{
    QVMidiParamTemplate const* const tmpl = QVMidiGandler::sShared.GetTemplateByID(paramID);
    return tmpl != nullptr ? tmpl : &kQVMidiParamTemplate_None;
}

std::mutex sPasteboardMutex;
std::vector<QVMidiParamPatch> sPasteboard;

}  // namespace

QVMidiPatcher::QVMidiPatcher(QVObjectPoolable* owner) : mOwner(owner)
{
    // A track gets one volume patch and skips the table. For the others the first matching cast
    // selects a column; an owner of another class, or a null owner, gets no patches.
    if (dynamic_cast<QVObjectTrack*>(owner) != nullptr) {
        mPatches.emplace_back(TemplateOf(kTrackVolumeParamID), true);
    } else {
        char PatchRow::*column = nullptr;
        if (dynamic_cast<QVObjectSequence*>(owner) != nullptr)
            column = &PatchRow::mSequence;
        else if (dynamic_cast<QVObjectCursor*>(owner) != nullptr)
            column = &PatchRow::mMulti;
        else if (dynamic_cast<QVObjectAtomic*>(owner) != nullptr)
            column = &PatchRow::mSingle;
        if (column != nullptr) {
            // Room for every row at once: a document's open makes a patcher
            // for each of its thousands of objects.
            mPatches.reserve(std::size(kPatchRows));
            for (PatchRow const& row : kPatchRows) {
                if (row.*column != '-')
                    mPatches.emplace_back(TemplateOf(row.mParamID), row.*column == 'y');
            }
        }
    }
    // The patches are linked only after the vector is complete; before this they have no patcher,
    // so they take no lock and mark nothing.
    SetupAllObjectOwner();
}

void QVMidiPatcher::SetupAllObjectOwner()
{
    Lock lock(mLock);
    for (QVMidiParamPatch& patch : mPatches)
        patch.mPatcher = this;
}

QVMidiParamPatch* QVMidiPatcher::GetPatch(unsigned int index)
{
    return index < mPatches.size() ? &mPatches[index] : nullptr;
}

QVMidiParamPatch const* QVMidiPatcher::GetPatch(unsigned int index) const
{
    return index < mPatches.size() ? &mPatches[index] : nullptr;
}

QVMidiParamPatch* QVMidiPatcher::FindParamByTemplateID(uint32_t paramID)
{
    // ID 0 belongs to the None template, so several patches may carry it when templates are
    // missing; none of them is returned.
    if (paramID == 0)
        return nullptr;
    for (QVMidiParamPatch& patch : mPatches)
        if (patch.mParamID == paramID)
            return &patch;
    return nullptr;
}

QVMidiParamPatch const* QVMidiPatcher::FindParamByTemplateID(uint32_t paramID) const
{
    return const_cast<QVMidiPatcher*>(this)->FindParamByTemplateID(paramID);
}

int QVMidiPatcher::ComputeEnabledParamCount(bool force) const
{
    // The cached count is read without the lock. The patch setters store -1 while they hold mLock,
    // so their changes cannot slip between the count below and its store.
    int count = mEnabledCount.load(std::memory_order_acquire);
    if (count >= 0 && !force)
        return count;
    Lock lock(mLock);
    count = 0;
    for (QVMidiParamPatch const& patch : mPatches)
        if (patch.mEnabled && patch.IsMapped())
            ++count;
    mEnabledCount.store(count, std::memory_order_release);
    return count;
}

void QVMidiPatcher::SetPatcherModified(bool countChanged)
{
    if (mOwner != nullptr)
        mOwner->SetModified(true);
    if (countChanged)
        mEnabledCount.store(-1, std::memory_order_release);
}

bool QVMidiPatcher::ClearAllParams()
{
    Lock lock(mLock);
    bool changed = false;
    // Clear stands before the || so that it runs for each patch, even after changed is true.
    for (QVMidiParamPatch& patch : mPatches)
        changed = patch.Clear() || changed;
    return changed;
}

void QVMidiPatcher::ResetAllModeLearn()
{
    Lock lock(mLock);
    for (QVMidiParamPatch& patch : mPatches)
        patch.mModeLearn = false;
}

// --- Pasteboard ---

bool QVMidiPatcher::HasPasteboard()
{
    std::lock_guard<std::mutex> guard(sPasteboardMutex);
    return !sPasteboard.empty();
}

void QVMidiPatcher::ClearPasteboard()
{
    std::lock_guard<std::mutex> guard(sPasteboardMutex);
    sPasteboard.clear();
}

void QVMidiPatcher::CopyPatcherToPasteboard() const
{
    std::vector<QVMidiParamPatch> copy;
    {
        Lock lock(mLock);
        copy = mPatches;
    }
    // The copies must be loose: a stored pointer could outlive this patcher, and CopyFrom would
    // take the lock behind it.
    for (QVMidiParamPatch& patch : copy)
        patch.mPatcher = nullptr;
    std::lock_guard<std::mutex> guard(sPasteboardMutex);
    sPasteboard.swap(copy);
}

bool QVMidiPatcher::PastePatcherFromPasteboard()
{
    std::vector<QVMidiParamPatch> pasteboard;
    {
        std::lock_guard<std::mutex> guard(sPasteboardMutex);
        pasteboard = sPasteboard;
    }
    if (pasteboard.empty())
        return false;
    Lock lock(mLock);
    bool changed = false;
    for (QVMidiParamPatch& patch : mPatches) {
        QVMidiParamPatch const* source = nullptr;
        // A patch that is not enabled, or has no counterpart in the pasteboard, is cleared.
        // Pasting a track's single volume patch into a sequence therefore sets Volume and empties
        // the rest.
        if (patch.mEnabled) {
            for (QVMidiParamPatch const& candidate : pasteboard)
                if (candidate.mParamID == patch.mParamID) {
                    source = &candidate;
                    break;
                }
        }
        changed = (source != nullptr ? patch.CopyFrom(*source) : patch.Clear()) || changed;
    }
    return changed;
}

// --- Persistence ---

bool QVMidiPatcher::SetupAndPushReadedParam(QVMidiPatchRecord const& record)
{
    // The ID is checked against the slot range before the lookup. An ID that this owner's class
    // lacks, such as 36 on a cursor, ends in the same warning, and the readers go on with the next
    // record.
    QVMidiParamPatch* const patch = record.mParamID >= 1 && record.mParamID < QVMidiGandler::kTemplateSlotCount &&
                                            QVMidiGandler::sShared.GetTemplateByID(record.mParamID) != nullptr
                                        ? FindParamByTemplateID(record.mParamID)
                                        : nullptr;
    if (patch == nullptr) {
        AKLogWarning(kQVMidiWarningUnknownParam, "Unknown Midi Parameter %d", int(record.mParamID));
        return false;
    }
    Lock lock(mLock);
    // The patch as a whole is replaced: a new patch of the template, limited
    // by the setters' rules (a document is outside input).
    QVMidiParamPatch fresh(QVMidiGandler::sShared.GetTemplateByID(record.mParamID), true);
    // The limits depend on the template, so fresh is built from it first. A patch that started as
    // not enabled becomes enabled here, and of two records for one ID the later one wins.
    fresh.LowSetupFromRecord(record);
    // Assignment copies mPatcher too; without this line the patch would lose its lock and its way
    // to report changes.
    fresh.mPatcher = this;
    *patch = fresh;
    // Only the count is reset; reading a record does not mark the owner modified.
    mEnabledCount.store(-1, std::memory_order_release);
    return true;
}

QVKeptValueTable<QVMidiPatcher> const& QVMidiPatcher::KeptValueTable() { return kMidiPatcherKeptValues; }

int QVMidiPatcher::InitFromFile(AKFile const& file, AKReadKind kind)
{
    // A missing chunk is not an error, since a patcher without mappings writes none.
    if (!AKFileIsSignat32(file, kQVMidiPatcherSignature, true))
        return 0;
    AKFileChunk chunk(kQVMidiPatcherSignature);
    unsigned int count = 0;
    // The chunk size includes the 4-byte count. Sizes below 4 are refused first, as the unsigned
    // subtraction would wrap. At 40 bytes a patch, three patches need a size of 124 or more.
    int status = AKFileReadCountedChunkHeader(file, &chunk, &count, kQVMidiPatchFileSize);
    if (status != 0)
        return status;
    // The patches must fit the chunk itself, not only the file.
    if (chunk.size < 4 || (unsigned long long)count * kQVMidiPatchFileSize > chunk.size - 4u)
        return AKLogError(kAKErrorChunkBadItemCount, "# MIDI: %u patches do not fit a chunk of %u bytes", count,
                          chunk.size);
    // When the mappings are not to be taken, the patches stay as they are and the jump to the
    // chunk end passes over the records.
    if (kMidiPatcherKeptValues.Takes(kKey_MidiPatcher, kind)) {
        for (unsigned int i = 0; i < count && status == 0; ++i) {
            QVMidiPatchRecord record;
            status = QVMidiParamPatch::ReadFromFile(file, &record);
            if (status == 0)
                SetupAndPushReadedParam(record);
        }
    }
    if (status == 0)
        status = AKFileGotoChunkEnd(file, chunk);
    return status;
}

int QVMidiPatcher::WriteToFile(AKFile& file) const
{
    Lock lock(mLock);
    // The count goes in front of the patches, so they are counted first; the same condition and
    // one held lock make both loops agree.
    unsigned int count = 0;
    for (QVMidiParamPatch const& patch : mPatches)
        if (patch.mEnabled && patch.IsMapped())
            ++count;
    if (count == 0)
        return 0;
    AKFileChunk chunk(kQVMidiPatcherSignature);
    int status = AKFileWriteChunkHeader(file, chunk);
    if (status == 0)
        status = AKFileWriteUInt32(file, count);
    for (QVMidiParamPatch const& patch : mPatches) {
        if (status != 0)
            break;
        if (patch.mEnabled && patch.IsMapped())
            status = patch.WriteToFile(file);
    }
    if (status == 0)
        status = AKFileWriteChunkComplete(file, chunk);
    return status;
}

int QVMidiPatcher::InitFromDictionary(AKDictionary const& dictionary)
{
    AKValueArray elements;
    if (!AKValueGetasAKValueArray(dictionary.GetValue(kKey_MidiPatcher), &elements))
        return 0;
    for (unsigned int i = 0; i < elements.Count(); ++i) {
        QVMidiPatchRecord record;
        // An element that cannot be read as a patch is skipped, and the others are still read.
        if (QVMidiParamPatch::ReadFromValue(elements[i], &record))
            SetupAndPushReadedParam(record);
    }
    return 0;
}

int QVMidiPatcher::WriteToDictionary(AKDictionary& dictionary) const
{
    Lock lock(mLock);
    AKValueArray elements;
    for (QVMidiParamPatch const& patch : mPatches)
        if (patch.mEnabled && patch.IsMapped())
            elements.Push(AKValueSetasAKDictionary(patch.WriteToValue()));
    if (elements.Count() == 0)
        return 0;
    return dictionary.SetValue(kKey_MidiPatcher, AKValueSetasAKValueArray(elements));
}

// --- Services ---

QVMidiPatcherServices QVMidiPatcherServices::sShared;

QVObjectMidiPatcher* QVMidiPatcherServices::CreateMidiPatcher(QVObjectPoolable* owner) const
{
    // The new patcher passes to the caller; nothing here keeps or deletes it.
    return new QVMidiPatcher(owner);
}

// Gives null for a null object, for one without a patcher and for one whose patcher is of another
// class.
QVMidiPatcher* QVMidiPeekPatcher(QVObjectPoolable const* object)
{
    return object != nullptr ? dynamic_cast<QVMidiPatcher*>(object->PeekMidiPatcher()) : nullptr;
}

QVMidiPatcher* QVMidiGetPatcher(QVObjectPoolable* object)
{
    return object != nullptr ? dynamic_cast<QVMidiPatcher*>(object->GetMidiPatcher()) : nullptr;
}

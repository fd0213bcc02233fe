/*
 * Gives a single player its place in the tree and, inside a sequence, the buffer in which one
 * audio block leaves a tail for the next. SynchronizeFLFastLinks sets the kind and the owning
 * sequence; the audio preparation, the names and the stamps read them, so it has to run first.
 * Preparation and release replace or free the buffer through an atomic pointer, while a serial
 * tells a block whether the tail it finds still belongs to the buffer it read.
 */
#include "engine/objects/QVObjectAtomic.h"

#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "audio/format/QVAudioInfo.h"
#include "engine/environment/QVLocale.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVPlayableRTStateInputs.h"
#include "engine/preferences/QVRealTimePrefs.h"
#include "audio/buffers/QXSampleBuffer.h"

#include <new>

namespace {

// One difference is enough for a new buffer: 2 channels of 256 frames at 48000 do not match the
// same channels and frames at 44100.
bool SameShape(QXSampleBuffer<double> const& buffer, QVAudioInfo const& info, unsigned long long frames)
{
    return buffer.TotalChannelCount() == info.channelCount && buffer.TotalFrameCount() == frames &&
           buffer.SampleRate() == info.sampleRate;
}

}  // namespace

QVObjectAtomic::QVObjectAtomic() : QVObjectZlayer(0, kQVPlayableKindAtomic) {}

QVObjectAtomic::~QVObjectAtomic()
{
    // Two buffers can exist here, the current one and the one retired by the last change of shape.
    // Either may be null, which delete accepts.
    delete mOverlap.exchange(nullptr, std::memory_order_acq_rel);
    FreeRetiredOverlap();
}

AKString QVObjectAtomic::akmGetName() const
{
    // The kind is tested before the name, so a name stored in the player stays hidden as long as
    // it is a sub.
    if (QVPlayableKindIsSub(GetKind()))
        return AKString(QVLocaleGetString("Sub"));
    return fName.IsEmpty() ? AKString(QVLocaleGetString("Player")) : fName;
}

// --- Audio resources ---

void QVObjectAtomic::FreeRetiredOverlap()
{
    delete mRetiredOverlap;
    mRetiredOverlap = nullptr;
}

int QVObjectAtomic::PrepareAudioResources(QVAudioInfo const& info, unsigned long long overlapFrames)
{
    mPrepared = true;
    // A buffer swapped out earlier is no longer in any block.
    FreeRetiredOverlap();
    int const status = QVObjectPlayable::PrepareAudioResources(info, overlapFrames);
    if (status != 0 || GetFLOwningSequence() == nullptr)
        return status;
    // Reached only inside a sequence, so the links must be up to date before the player is
    // prepared.
    QXSampleBuffer<double>* const current = GetOverlapBuffer();
    // The same shape: the previous pool may be rendering with it, its
    // samples stay.
    if (current != nullptr && SameShape(*current, info, overlapFrames))
        return 0;
    // The new buffer is completed before anything is published: if either allocation fails, the
    // current buffer, its samples and the serial stay as they were.
    auto* fresh = new (std::nothrow) QXSampleBuffer<double>();
    if (fresh == nullptr)
        return AKLogError(kAKErrorNoMemory, "QVObjectAtomic: no memory for the overlap buffer of #%d.", GetID());
    if (!fresh->AllocateClean(info.channelCount, overlapFrames, info.sampleRate)) {
        delete fresh;
        return AKLogError(kAKErrorNoMemory,
                          "QVObjectAtomic: cannot allocate the overlap buffer of #%d (%u channels, %llu frames).",
                          GetID(), info.channelCount, overlapFrames);
    }
    // A block that reads the new buffer reads the serial moved past every tail kept in the old one.
    mOverlapSerial.fetch_add(1, std::memory_order_acq_rel);
    // The retired slot was emptied at the top of this call, so storing the former buffer here
    // loses no older one.
    mRetiredOverlap = mOverlap.exchange(fresh, std::memory_order_acq_rel);
    return 0;
}

void QVObjectAtomic::ReleaseAudioResources()
{
    QVObjectPlayable::ReleaseAudioResources();
    // The document's audio is released: no block runs until the next
    // preparation, whatever pools still name this player.
    mPrepared = false;
    FreeRetiredOverlap();
    // Moved before the pointer is cleared, so that a tail kept before the release cannot match a
    // buffer made by a later preparation.
    mOverlapSerial.fetch_add(1, std::memory_order_acq_rel);
    delete mOverlap.exchange(nullptr, std::memory_order_acq_rel);
}

// With serial 7, an undisturbed block moves it to 8 and returns. If a preparation has already
// moved it to 8 for a new buffer, the exchange fails and the loop goes on to 9, so that the tail
// kept under 8 in the old buffer matches nothing.
void QVObjectAtomic::MoveOverlapSerial(unsigned long long serial, QXSampleBuffer<double> const* buffer)
{
    unsigned long long current = serial;
    if (GetOverlapBuffer() == buffer &&
        mOverlapSerial.compare_exchange_strong(current, serial + 1, std::memory_order_acq_rel))
        return;
    // The buffer was replaced meanwhile: the reads kept at serial + 1 went
    // into the old one and must never match.
    current = mOverlapSerial.load(std::memory_order_acquire);
    // A failed exchange reloads current, so the test is made on the latest value; the loop ends
    // without writing once another thread has moved the serial past serial + 1.
    while (current <= serial + 1 &&
           !mOverlapSerial.compare_exchange_weak(current, serial + 2, std::memory_order_acq_rel)) {
    }
}

// --- Links and names ---

void QVObjectAtomic::SynchronizeFLFastLinks(AKObject* parent, unsigned int index)
{
    QVObjectPlayable* sequence = nullptr;
    if (parent != nullptr && parent->IsKindOfT<QVObjectCursor>()) {
        auto* cursor = static_cast<QVObjectCursor*>(parent);
        SetKind(kQVPlayableKindAtomicSub);
        // Taken from the multi-player, which must therefore have set its own links before it
        // refreshes its subs. It is null when the multi-player stands outside a sequence.
        sequence = cursor->GetFLOwningSequence();
        SetFLLinks(sequence, cursor, cursor, index);
        // A sub has no starter key of its own.
        ResetUserUIStarterKey();
    } else if (parent != nullptr && parent->IsKindOfT<QVObjectSequence>()) {
        sequence = static_cast<QVObjectSequence*>(parent);
        SetKind(kQVPlayableKindAtomicStandalone);
        SetFLLinks(sequence, nullptr, sequence, index);
    } else {
        SetKind(kQVPlayableKindAtomicStandalone);
        SetFLLinks(nullptr, nullptr, nullptr, index);
    }
    // A sub and a player standing directly in the sequence are both given the address of the
    // sequence's one track array, not a copy. The class test guards the cast, as the link is typed
    // as a plain playable.
    if (sequence != nullptr && sequence->IsKindOfT<QVObjectSequence>())
        SetSubPoolables(&static_cast<QVObjectSequence*>(sequence)->GetFLSubTrackPoolables());
    else
        SetSubPoolables(nullptr);
}

AKString QVObjectAtomic::GetFLDynamicName(bool ignoreName, bool* isName) const
{
    // A sub at index 3 answers "3" whatever ignoreName says. Otherwise isName is true even for the
    // fallback "Player".
    if (QVPlayableKindIsSub(GetKind())) {
        if (isName != nullptr)
            *isName = false;
        AKString position;
        position.Assignf("%u", GetFLIndex());
        return position;
    }
    if (isName != nullptr)
        *isName = true;
    if (!ignoreName && !fName.IsEmpty())
        return fName;
    return AKString(QVLocaleGetString("Player"));
}

unsigned int QVObjectAtomic::PoolableStampSubLinks() const
{
    // What lies below a player is the sequence's track list, hence the sequence's stamp and not
    // one of its own.
    QVObjectPlayable const* const sequence = GetFLOwningSequence();
    return sequence != nullptr ? sequence->PoolableStampSubLinks() : kAKNullStampVers;
}

unsigned int QVObjectAtomic::PoolableStampFarSubLinks() const
{
    QVObjectPlayable const* const sequence = GetFLOwningSequence();
    return sequence != nullptr ? sequence->PoolableStampFarSubLinks() : kAKNullStampVers;
}

// --- Log ---

void QVObjectAtomic::LogInfo(unsigned int) const
{
    AKLog("| Atomic:    #%d \"%s\"\n", GetID(), akmGetName().c_str());
    AKLog("| Playing:   %d\n", IsUserPlay() ? 1 : 0);
    AKLog("| Loop:      %d\n", IsUserLoop() ? 1 : 0);
    AKLog("| Mute:      %d\n", IsUserMute() ? 1 : 0);
    AKLog("| Solo:      %d\n", IsUserSolo() ? 1 : 0);
    AKLog("| Time:      %.3lf\n", GetUserTime());
    AKLog("| Volume:    %.2lf\n", GetUserVolume());
    AKLog("| Gain:      %.2lf\n", GetUserGain());
    AKLog("| Speed:     %.2lf\n", GetUserSpeed());
    AKLog("| SpeedWow:  %.2lf\n", GetUserSpeedWow());
    AKLog("+----------------------------------------------------------------------------------+\n");
}

// --- Real-time state ---

QVPlayableRTState QVObjectAtomic::ComputeRTCurrStateSelf(QVPlayableRTState const& parent,
                                                         QVPlayableRTState const& previous, double dt) const
{
    return QVComputeAtomicRTState(QVReadPlayableRTInputs(*this), QVReadPlayableRTPrefs(QVRealTimePrefs::sShared),
                                  parent, previous, dt);
}

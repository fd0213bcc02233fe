#pragma once

// AKMappingGuard: file mappings whose file may be cut or rewritten by another
// program while they are read. Reading a page that no longer has its bytes in
// the file raises SIGBUS, which ends the process. A guarded mapping instead
// reads zeros from the faulting page to its end: the bus error handler maps
// anonymous zero pages over that range and marks the mapping as damaged, for
// its owner to notice later on its own thread. A bus error outside every
// guarded mapping goes on to the handler that was there before (the default
// one ends the process as it always did).
//
// The registry of guarded mappings is a table of slots, claimed and released
// with atomic operations only: the handler reads it from whatever thread
// faulted, and takes no lock and allocates nothing. The table grows by
// blocks of slots that never move and are kept to the end of the process;
// growing happens in Guard, never in the handler. Guarding and releasing may
// happen on any thread; a mapping is released before it is unmapped, and
// only once nothing reads it any more.

class AKMappingGuard
{
public:
    // Slots in a block of the table, and the most guarded mappings that can
    // be live at once (more than the system lets a process map).
    static constexpr int kBlockSlotCount = 512;
    static constexpr int kSlotCount = 128 * kBlockSlotCount;

    // Installs the handler when it is not yet, then lists the mapping:
    // its slot, or -1 when it cannot be guarded (no free slot, no memory for
    // a new block, empty range, the handler could not be installed). A
    // mapping that cannot be guarded must not be read where its file may
    // change: its owner reads the file another way.
    static int Guard(void const* address, unsigned long long length);
    // Takes the mapping off the list (nothing for -1); call before unmapping.
    static void Release(int slot);
    // Whether a read of the mapping met pages the file no longer holds, or
    // its owner found the file's bytes changed under it (MarkDamaged).
    static bool IsDamaged(int slot);
    // Marks a listed mapping damaged and moves the stamp on, as a caught
    // fault does: its owner read bytes the file was rewritten with. Any
    // thread; atomic operations only (nothing for -1 or a slot not listed).
    static void MarkDamaged(int slot);
    // Moves on at every caught fault: owners compare it with what they saw
    // last before they look at their mappings.
    static unsigned int DamageStamp();
    // Mappings listed now.
    static unsigned int GuardedCount();
};

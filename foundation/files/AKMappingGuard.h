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
// The registry of guarded mappings is a fixed table of slots, claimed and
// released with atomic operations only: the handler reads it from whatever
// thread faulted, and takes no lock and allocates nothing. Guarding and
// releasing may happen on any thread; a mapping is released before it is
// unmapped, and only once nothing reads it any more.

class AKMappingGuard
{
public:
    // Guarded mappings that can be live at once; further ones go unguarded.
    static constexpr int kSlotCount = 512;

    // Installs the handler when it is not yet, then lists the mapping:
    // its slot, or -1 when it cannot be guarded (no free slot, empty range,
    // the handler could not be installed).
    static int Guard(void const* address, unsigned long long length);
    // Takes the mapping off the list (nothing for -1); call before unmapping.
    static void Release(int slot);
    // Whether a read of the mapping met pages the file no longer holds.
    static bool IsDamaged(int slot);
    // Moves on at every caught fault: owners compare it with what they saw
    // last before they look at their mappings.
    static unsigned int DamageStamp();
    // Mappings listed now.
    static unsigned int GuardedCount();
};

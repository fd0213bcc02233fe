// The global operator new and delete of a program whose tests watch
// allocations: every plain form (single and array, nothrow, sized) over
// malloc and free, reporting to AllocationProbe. Compiled once and linked
// as an object into each such program (tests/CMakeLists.txt), so that the
// files of one subsystem that watch allocations share a program; never a
// library member, which would take new and delete away from
// AddressSanitizer's own checks in every test program.

#include "tests/support/AllocationProbe.h"

#include <cstddef>
#include <new>

void* operator new(std::size_t size) { return AllocationProbe::AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocationProbe::AllocateOrThrow(size); }
void* operator new(std::size_t size, std::nothrow_t const&) noexcept { return AllocationProbe::Allocate(size); }
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept { return AllocationProbe::Allocate(size); }
void operator delete(void* p) noexcept { AllocationProbe::Release(p); }
void operator delete[](void* p) noexcept { AllocationProbe::Release(p); }
void operator delete(void* p, std::size_t) noexcept { AllocationProbe::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { AllocationProbe::Release(p); }
void operator delete(void* p, std::nothrow_t const&) noexcept { AllocationProbe::Release(p); }
void operator delete[](void* p, std::nothrow_t const&) noexcept { AllocationProbe::Release(p); }

namespace {

[[maybe_unused]] bool const kAllocationProbeReplaced = AllocationProbe::MarkReplaced();

}  // namespace

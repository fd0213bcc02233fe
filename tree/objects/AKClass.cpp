// AKClass: the class record, its naming, the shared look-ups, object memory
// and the per-class hooks' cache.

#include "tree/objects/AKClass.h"

#include "tree/objects/AKClassMgr.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"

#include <cstdlib>
#include <cstring>

// Only the record's own data is set here: the mask starts as the class's own bit, while
// super-class, depth, family ID and lineage keep their defaults until registration links the
// record. The missing creator alone decides abstractness, so an external class without one gets
// 0x10 | 0x80 = 0x90. Every name starts as the source name until SetClassName replaces it.
AKClass::AKClass(AKClassInfo const& info, bool external, AKClassQCast flag)
    : fClassID(info.fClassID), fSupClassID(info.fSupClassID), fCreator(info.fCreator), fDestroyer(info.fDestroyer),
      fQCastFlag(flag), fQCastMask(flag),
      fFlags((info.fCreator == nullptr ? kAKClassFlagAbstract : kAKClassFlagConcrete) |
             (external ? kAKClassFlagExternal : kAKClassFlagBuiltIn)),
      fSourceName(info.fSourceName), fUserName(info.fSourceName), fDisplayName(info.fSourceName),
      fPluralName(info.fSourceName), fObjectSize(info.fObjectSize)
{}

bool AKClass::IsKindOfClass(AKClass const* base) const
{
    if (base == nullptr)
        return false;
    if (base == this)
        return true;
    // The lineage is exact once linked; before that only identity answers.
    unsigned int depth = base->fDepth;
    // The lineage runs from the top class down, so a base of depth d can stand only at index d and
    // one comparison replaces a climb through the super-classes. With a base of depth 2 and a
    // lineage of five, only entry 2 is tested; a base deeper than this class fails the count test
    // first.
    return depth < fLineage.Count() && fLineage[depth] == base;
}

// --- Registration ---

int AKClass::ClassSetup(AKClassInfo const& info, unsigned int external, AKClass** outClass)
{
    return AKClassMgr::sShared.RegisterClass(info, external != 0, outClass);
}

int AKClass::SetClassName(AKClass* aClass, AKString const& user, AKString const& display, AKString const& plural)
{
    if (aClass == nullptr)
        return AKLogError(-1, "Can't name a null class");
    if (aClass->IsComplete())
        return AKLogError(kAKErrorClassAlreadyInited, "Class <%s> is already inited", aClass->fSourceName.c_str());
    aClass->fUserName = user;
    aClass->fDisplayName = display;
    if (plural.IsEmpty()) {
        // The plural is built on its own copy, leaving the display name as given: display "Curve"
        // with an empty plural yields "Curves".
        aClass->fPluralName = display;
        aClass->fPluralName.Append("s");
    } else {
        aClass->fPluralName = plural;
    }
    return 0;
}

int AKClass::SetClassComments(AKClass* aClass, AKString const& comments)
{
    if (aClass == nullptr)
        return AKLogError(-1, "Can't comment a null class");
    if (aClass->IsComplete())
        return AKLogError(kAKErrorClassAlreadyInited, "Class <%s> is already inited", aClass->fSourceName.c_str());
    aClass->fComments = comments;
    return 0;
}

// --- Shared look-ups ---

AKClass* AKClass::GetTopClass() { return AKClassMgr::sShared.GetTopClass(); }

AKClass* AKClass::GetClassOfID(AKClassID id) { return AKClassMgr::sShared.GetClassOfID(id); }

void AKClass::GetClassCollection(AKClassArray* array, AKClass const* base, unsigned int flags)
{
    AKClassMgr::sShared.GetClassCollection(array, base, flags);
}

AKClass* AKClassOfID(AKClassID id) { return AKClassMgr::sShared.GetClassOfID(id); }

AKClass* _AKClassInitStaticPtr(AKClassID id) { return AKClassMgr::sShared.GetClassOfID(id); }

AKClassQCast _AKClassInitStaticQCastF(AKClassID id)
{
    AKClass const* aClass = AKClassMgr::sShared.GetClassOfID(id);
    return aClass != nullptr ? aClass->GetQCastFlag() : kAKNullClassQCast;
}

// --- Per-class hooks ---

namespace {

// Fills both values and only then publishes the generation with release order, so a thread whose
// acquire load sees the new generation also sees the class and bit that belong to it. An unknown
// ID is remembered too, as null and 0, until the generation changes.
void RefreshCache(AKClassStaticCache& cache, AKClassID id, unsigned int generation)
{
    AKClass* aClass = AKClassMgr::sShared.GetClassOfID(id);
    cache.fClass.store(aClass, std::memory_order_relaxed);
    cache.fQCastFlag.store(aClass != nullptr ? aClass->GetQCastFlag() : kAKNullClassQCast, std::memory_order_relaxed);
    cache.fGeneration.store(generation, std::memory_order_release);
}

}  // namespace

// A cache filled in an older generation (before a Terminate and a new pass)
// would point at a freed record: it is looked up again.
AKClass* _AKClassCachedPtr(AKClassStaticCache& cache, AKClassID id)
{
    // Read before the look-up and stored with its result: should the registry move on in between,
    // the cache carries the older number and the next call looks again.
    unsigned int generation = AKClassMgr::GetGeneration();
    if (cache.fGeneration.load(std::memory_order_acquire) != generation)
        RefreshCache(cache, id, generation);
    return cache.fClass.load(std::memory_order_relaxed);
}

AKClassQCast _AKClassCachedQCastF(AKClassStaticCache& cache, AKClassID id)
{
    unsigned int generation = AKClassMgr::GetGeneration();
    if (cache.fGeneration.load(std::memory_order_acquire) != generation)
        RefreshCache(cache, id, generation);
    return cache.fQCastFlag.load(std::memory_order_relaxed);
}

// --- Object memory ---

namespace {

// The block most recently handed out on this thread, until its object's
// constructor takes the class from it.
thread_local void const* tConstructingObject = nullptr;

// Undoes the offset added by _AKClassObjectAlloc, since free needs the start of the block and not
// the object's address.
unsigned char* BlockOfObject(void const* object)
{
    return static_cast<unsigned char*>(const_cast<void*>(object)) - kAKClassObjectHeaderSize;
}

}  // namespace

void* _AKClassObjectAlloc(AKClass const* aClass, unsigned int size)
{
    // calloc gives the fundamental alignment; the header keeps it for the object.
    void* block = std::calloc(1, kAKClassObjectHeaderSize + static_cast<size_t>(size));
    if (block == nullptr) {
        AKLogError(kAKErrorNoMemory, "Can't allocate an object of %u bytes", size);
        return nullptr;
    }
    unsigned char* object = static_cast<unsigned char*>(block) + kAKClassObjectHeaderSize;
    // The pointer fills the last bytes of the header, so it can be found from the object's address
    // alone. With a 16-byte header and 8-byte pointers, the object starts at byte 16 of the block
    // and its class pointer occupies bytes 8 to 15.
    std::memcpy(object - sizeof(AKClass const*), &aClass, sizeof(AKClass const*));
    // One slot per thread: construction must follow before the next allocation on this thread, or
    // the earlier object's take answers null.
    tConstructingObject = object;
    return object;
}

// Reads memory in front of the address, so a non-null object must come from _AKClassObjectAlloc.
// Where that is uncertain, the take form below checks first.
AKClass const* _AKClassObjectGetHiddenClassPtr(void const* object)
{
    if (object == nullptr)
        return nullptr;
    AKClass const* aClass = nullptr;
    std::memcpy(&aClass, static_cast<unsigned char const*>(object) - sizeof(AKClass const*), sizeof(AKClass const*));
    return aClass;
}

AKClass const* _AKClassObjectTakeHiddenClassPtr(void const* object)
{
    // The address is compared before any header byte is read, so an object built on the stack or
    // inside another one gets null.
    if (object == nullptr || object != tConstructingObject)
        return nullptr;
    // Emptied on the first match, so a second take for the same address answers null.
    tConstructingObject = nullptr;
    return _AKClassObjectGetHiddenClassPtr(object);
}

void _AKClassObjectDealloc(void* object)
{
    if (object == nullptr)
        return;
    // Reached when a constructor throws before taking its class. A stale address left here could
    // match an unrelated object later built at the same place, which would then read a header it
    // does not have.
    if (object == tConstructingObject)
        tConstructingObject = nullptr;
    // Releases memory only; no destructor runs here, so the object must already be destroyed or
    // never have been fully constructed.
    std::free(BlockOfObject(object));
}

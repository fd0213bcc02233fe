/*
 * Objects of this class add one to a per-thread count while they live, and Check fails once that
 * count exceeds the limit.
 */
#include "foundation/values/AKValueChunkNesting.h"

#include "foundation/files/AKFile.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"

thread_local unsigned int AKValueChunkNesting::sDepth = 0;

AKValueChunkNesting::AKValueChunkNesting() { ++sDepth; }

AKValueChunkNesting::~AKValueChunkNesting() { --sDepth; }

int AKValueChunkNesting::Check(AKFile const& file) const
{
    // The asking object is counted too: depth 256 passes, 257 fails.
    if (sDepth <= kAKValueChunkMaxNesting)
        return 0;
    return AKLogError(kAKErrorFileCantRead, "Values nested deeper than %u levels in file \"%s\"",
                      kAKValueChunkMaxNesting, file.GetLogName());
}

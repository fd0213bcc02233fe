/*
 * Answers link and class questions from a summary kept beside the stored content, so neither the
 * stream nor the dictionary is read for them. A writer calls Clear, fills the content, then calls
 * SetSummary; until that last call the store still counts as empty.
 */
#include "tree/selection/AKTreeSelCache.h"

#include "tree/nodes/AKNode.h"
#include "tree/selection/internal/AKTreeSelKindOf.h"

AKTreeSelCache::AKTreeSelCache(unsigned int options)
    : fDictionaryForm((options & kAKTreeSelCacheDictionaryForm) != 0), fMemoryStream(kAKFileModeMemoryStream)
{}

void AKTreeSelCache::Clear()
{
    fObjectCount = 0;
    fClasses.Clear();
    fCommonBaseClass = nullptr;
    fContentDuration = -1.0;
    if (fDictionaryForm)
        fDictionary.Clear();
    else
        fMemoryStream.Close();
}

void AKTreeSelCache::SetSummary(unsigned int objectCount, AKClassArray const& classes, AKClass const* commonBaseClass)
{
    fObjectCount = objectCount;
    fClasses = classes;
    fCommonBaseClass = commonBaseClass;
}

bool AKTreeSelCache::CanLink(AKNode const* node, AKLinkMode mode) const
{
    if (node == nullptr || IsEmpty())
        return false;
    return node->CanLinkWithObjectsOfClass(fClasses, mode);
}

bool AKTreeSelCache::HasOneNodeOfClass(AKClass const* aClass) const
{
    // With two top objects this is false even where HasAllNodesOfClass is true.
    return fObjectCount == 1 && AKTreeSelIsKindOf(fCommonBaseClass, aClass);
}

bool AKTreeSelCache::HasAllNodesOfClass(AKClass const* aClass) const
{
    return AKTreeSelIsKindOf(fCommonBaseClass, aClass);
}

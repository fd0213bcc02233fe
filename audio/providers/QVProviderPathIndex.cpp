// QVProviderPathIndex: providers by the exact text of their paths.

#include "audio/providers/QVProviderPathIndex.h"

QVProvider* QVProviderPathIndex::FirstInList(AKFilePath const& path, ATArray<QVProvider*> const& list,
                                             QVProvider* except)
{
    for (QVProvider* provider : list)
        if (provider != except && provider->GetPath() == path)
            return provider;
    return nullptr;
}

void QVProviderPathIndex::Add(QVProvider* provider, AKFilePath const& path, ATArray<QVProvider*> const& list)
{
    Entry& entry = mEntries[path.String().StdString()];
    if (entry.count++ == 0) {
        entry.first = provider;
        return;
    }
    // A second provider of the path: which comes first is the list's word.
    // Rare (a sound pointed at another's file), so the walk is affordable.
    entry.first = FirstInList(path, list, nullptr);
}

void QVProviderPathIndex::Remove(QVProvider* provider, AKFilePath const& path, ATArray<QVProvider*> const& list)
{
    auto const found = mEntries.find(path.String().StdString());
    if (found == mEntries.end())
        return;
    Entry& entry = found->second;
    if (--entry.count == 0) {
        mEntries.erase(found);
        return;
    }
    if (entry.first == provider)
        entry.first = FirstInList(path, list, provider);
}

QVProvider* QVProviderPathIndex::Find(AKFilePath const& path) const
{
    auto const found = mEntries.find(path.String().StdString());
    return found != mEntries.end() ? found->second.first : nullptr;
}

#pragma once

// QVProviderPathIndex: the providers of the manager's list by path, so that
// a look-up by path costs the same with ten sounds held or tens of
// thousands. Paths are equal as AKFilePath::operator== has them: the bytes
// of their texts, case and all (backslashes were turned into "/" when the
// paths were built). Where several providers share a path (a sound pointed
// at the file of another), the index answers the first of them in the
// list's order, as a walk of the list would.

#include "audio/providers/QVProvider.h"
#include "foundation/containers/ATArray.h"
#include "foundation/files/AKFilePath.h"

#include <string>
#include <unordered_map>

class QVProviderPathIndex
{
public:
    void Clear() { mEntries.clear(); }
    // The provider is listed with this path; `list` is the manager's list,
    // the provider in it.
    void Add(QVProvider* provider, AKFilePath const& path, ATArray<QVProvider*> const& list);
    // The provider is listed with this path no more (it leaves the list or
    // takes another path); `list` may still hold it.
    void Remove(QVProvider* provider, AKFilePath const& path, ATArray<QVProvider*> const& list);
    // The first provider of the list with exactly this path, or null.
    QVProvider* Find(AKFilePath const& path) const;

private:
    struct Entry {
        QVProvider* first = nullptr;
        unsigned int count = 0;
    };
    // The first provider of the list with the path, leaving `except` out.
    static QVProvider* FirstInList(AKFilePath const& path, ATArray<QVProvider*> const& list, QVProvider* except);

    std::unordered_map<std::string, Entry> mEntries;
};

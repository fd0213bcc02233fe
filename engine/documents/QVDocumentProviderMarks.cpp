/*
 * Marks the provider IDs a document uses in a byte array indexed by ID, and passes newly described
 * sounds on to its tracks. Both walks visit the nodes of the document's tree and pick out the
 * track objects, which do the work themselves. Marking then adds the IDs kept for that document in
 * a side table, which lasts between calls until they are replaced or forgotten.
 */
#include "engine/documents/QVDocumentProviderMarks.h"

#include "tree/nodes/AKNode.h"
#include "tree/AKTree.h"
#include "engine/documents/QVDocument.h"
#include "engine/tracks/QVObjectTrack.h"

#include <map>

namespace {

// Keyed by the document's address, so an entry left behind would apply to a later document made at
// the same address.
std::map<QVDocument const*, ATArray<unsigned int>>& Table()
{
    static std::map<QVDocument const*, ATArray<unsigned int>> sTable;
    return sTable;
}

}  // namespace

void QVDocumentProviderMarks::GrabActiveProviders(QVDocument const* document,
                                                  ATNumberArray<unsigned char, unsigned char, 0>* marks)
{
    if (document == nullptr || marks == nullptr || marks->Count() < 2)
        return;
    if (AKTree const* const tree = document->GetTree()) {
        for (AKNode const* node : tree->GetNodes()) {
            AKObject const* const object = node->GetObject();
            if (object != nullptr && object->IsKindOfT<QVObjectTrack>())
                static_cast<QVObjectTrack const*>(object)->GrabActiveProviders(marks);
        }
    }
    // Uses find, since indexing the map would add an empty entry for each document asked about.
    auto found = Table().find(document);
    if (found == Table().end())
        return;
    for (unsigned int id : found->second)
        if (id < marks->Count())
            (*marks)[id] = 1;
}

void QVDocumentProviderMarks::SoundsDescribed(QVDocument const* document,
                                              ATNumberArray<unsigned char, unsigned char, 0> const& described)
{
    AKTree const* const tree = document != nullptr ? document->GetTree() : nullptr;
    if (tree == nullptr)
        return;
    for (AKNode const* node : tree->GetNodes()) {
        AKObject* const object = node->GetObject();
        if (object != nullptr && object->IsKindOfT<QVObjectTrack>())
            static_cast<QVObjectTrack*>(object)->SoundsDescribed(described);
    }
}

void QVDocumentProviderMarks::SetActiveProviderIDsForTesting(QVDocument const* document,
                                                             ATArray<unsigned int> const& ids)
{
    // Replaces the document's earlier list instead of adding to it.
    Table()[document] = ids;
}

void QVDocumentProviderMarks::Forget(QVDocument const* document) { Table().erase(document); }

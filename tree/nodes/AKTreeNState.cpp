// The client registry of a tree: its slots. The operations over every node
// of the tree are in AKNodeStatesTreeNodes.cpp.

#include "tree/nodes/AKTreeNState.h"

// Only the address matters, never the value; all registries share it.
char const AKTreeNState::sTreeSlotMarker = 0;

AKTreeNState::AKTreeNState(AKTree const* tree) : fTree(tree)
{
    // The scans of the slots start at 1, so this entry is neither found, counted nor handed out.
    fClients[0] = &sTreeSlotMarker;
    for (unsigned int slot = 1; slot < kAKNSClientMaxCount; ++slot)
        fClients[slot] = nullptr;
}

unsigned int AKTreeNState::FindSlot(void const* client) const
{
    // Free slots hold null, so without this test a null client would be "found" in the first free
    // slot.
    if (client == nullptr)
        return kAKNSClientMaxCount;
    for (unsigned int slot = 1; slot < kAKNSClientMaxCount; ++slot) {
        if (fClients[slot] == client)
            return slot;
    }
    return kAKNSClientMaxCount;
}

AKNSClientID AKTreeNState::GetRegisteredGUIClient(void const* client) const
{
    unsigned int slot = FindSlot(client);
    // The null ID stands for "not found"; otherwise slot 3 gives index 4.
    return slot < kAKNSClientMaxCount ? AKNSClientIDOfIndex(slot + 1) : kAKNullNSClientID;
}

unsigned int AKTreeNState::CountRegisteredGUIClients() const
{
    unsigned int count = 0;
    for (unsigned int slot = 1; slot < kAKNSClientMaxCount; ++slot) {
        if (fClients[slot] != nullptr)
            ++count;
    }
    return count;
}

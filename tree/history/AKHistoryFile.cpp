// The history file and its snapshot list.

#include "tree/history/AKHistoryFile.h"

#include "foundation/files/AKFileChunk.h"
#include "tree/nodes/AKNode.h"
#include "tree/nodes/AKNodeArray.h"

// --- Snapshot list ---

void AKHistoryFile::AKChunkList::AddChunkPos(unsigned long long position, AKNodeID nodeID)
{
    if (!fRecording)
        return;
    // Positions stay strictly increasing, which SetCurrChunkPos relies on. After 100 and 250, a
    // second 250 or a 180 is ignored.
    if (!fEntries.IsEmpty() && position <= fEntries.Last().position)
        return;
    Entry entry;
    entry.position = position;
    entry.nodeID = nodeID;
    fEntries.Push(entry);
}

// Makes fCurrIndex the number of entries before position. With entries at 100, 250 and 400,
// position 250 gives 1. Truncating also drops 250 and 400; if they stayed, AddChunkPos would
// ignore a new snapshot written at 250.
void AKHistoryFile::AKChunkList::SetCurrChunkPos(unsigned long long position, bool truncate)
{
    unsigned int index = fEntries.Count();
    while (index > 0 && fEntries[index - 1].position >= position)
        --index;
    fCurrIndex = index;
    if (truncate)
        fEntries.SetCount(index);
}

// Searches backwards from the current index for the n-th snapshot of the node, n starting at 1. If
// node 7 has entries at 100 and 400, both before the index, n = 1 gives 400, n = 2 gives 100 and n
// = 3 gives 0, meaning none.
unsigned long long AKHistoryFile::AKChunkList::FindChunkPosForNode(AKNodeID nodeID, unsigned int n) const
{
    unsigned int index = fCurrIndex < fEntries.Count() ? fCurrIndex : fEntries.Count();
    while (index > 0) {
        --index;
        if (fEntries[index].nodeID == nodeID && --n == 0)
            return fEntries[index].position;
    }
    return 0;
}

unsigned long long AKHistoryFile::AKChunkList::GetCurrentChunkPosForNode(AKNodeID nodeID) const
{
    return FindChunkPosForNode(nodeID, 1);
}

unsigned long long AKHistoryFile::AKChunkList::GetPreviousChunkPosForNode(AKNodeID nodeID) const
{
    return FindChunkPosForNode(nodeID, 2);
}

void AKHistoryFile::AKChunkList::Clear()
{
    fEntries.Clear();
    fCurrIndex = 0;
    // Recording has to be switched on again before AddChunkPos takes anything.
    fRecording = false;
}

// --- File ---

// A temporary file is buffered: snapshots are written and read field by field.
AKHistoryFile::AKHistoryFile() : AKFile(kAKFileModePreferedCache)
{
    // AKHistoryFileNoteNodeChunk recognises a history file by this marker before it casts.
    SetMarker(kAKHistoryFileMarker);
    SetBuffered(true);
}

int AKHistoryFile::NoteNodeChunksOfArray(unsigned long long arrayPosition)
{
    if (!fChunkList.IsRecording())
        return 0;
    unsigned long long resume = 0;
    int status = GetPos(&resume);
    AKFileChunk array(kAKNodeArrayChunkSignature);
    unsigned int count = 0;
    if (status == 0)
        status = SetPos(arrayPosition);
    if (status == 0)
        status = AKFileCheckChunkHeader(*this, &array);
    if (status == 0)
        status = AKFileReadUInt32(*this, &count);
    if (status == 0)
        status = AKFileSkip(*this, 4);
    for (unsigned int i = 0; status == 0 && i < count; ++i) {
        AKFileChunk node(kAKNodeChunkSignature);
        AKNodeID nodeID = kAKNullNodeID;
        status = AKFileCheckChunkHeader(*this, &node);
        if (status == 0)
            status = AKFileReadAKNodeID(*this, &nodeID);
        if (status == 0) {
            // Noted only once header and ID have been read; entries from earlier nodes remain if a
            // later one fails.
            fChunkList.AddChunkPos(node.position, nodeID);
            status = AKFileGotoChunkEnd(*this, node);
        }
    }
    // Runs after a failed read as well, and the read's error wins over one from SetPos.
    int const back = SetPos(resume);
    return status != 0 ? status : back;
}

void AKHistoryFileNoteNodeChunk(AKFile& file, unsigned long long position, AKNodeID nodeID)
{
    if (file.GetMarker() != kAKHistoryFileMarker)
        return;
    static_cast<AKHistoryFile&>(file).GetChunkList().AddChunkPos(position, nodeID);
}

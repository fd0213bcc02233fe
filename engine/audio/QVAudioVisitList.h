#pragma once

// QVAudioVisitList: the sequences of one pool copy that the blocks visit,
// as indices of their records, in record order (the order of the mix).
//
// A stopped sequence costs a block nothing: the blocks visit a sequence
// while something in it sounds, fades, rings or changes life (a Born or
// Dying record anywhere in its branch, a plug-in, a preset recall, a
// playing or stopping player), then put it to sleep (QVObjectPlayable's
// wakes) and leave it out. The message thread builds the list of a copy
// after each synchronisation, from the records' life states and the
// sequences' wakes; once the copy is live the block thread owns the list:
// it adds the sequences woken meanwhile (the wake stamp moved since the
// list last looked) and removes those it put to sleep.
//
// The list holds room for every record, so the block thread never
// allocates. Copies of a pool copy never carry the list: each copy's list
// is built for it.

#include <vector>

struct QVAudioPool;

class QVAudioVisitList
{
public:
    // --- Message thread, on a copy no block reads ---

    // Every sequence record that needs the blocks now, or may.
    void Rebuild(std::vector<QVAudioPool> const& pools);

    // --- Block thread, on the live copy ---

    // When the wake stamp moved: the woken sequences join the list.
    void CatchWakes(std::vector<QVAudioPool> const& pools);
    unsigned int Count() const { return static_cast<unsigned int>(mIndices.size()); }
    unsigned int operator[](unsigned int position) const { return mIndices[position]; }
    // The record at that position leaves the list.
    void RemoveAt(unsigned int position);

    // A sequence record's branch holds a Born or Dying record.
    static bool HasLifeChange(QVAudioPool const& record);

private:
    void Insert(unsigned int index);

    std::vector<unsigned int> mIndices;
    // Per record: listed or not.
    std::vector<unsigned char> mListed;
    unsigned int mWakeStamp = 0;
};

#pragma once

// QVKeptValueTable: one class's values that the history's re-read in place
// may keep (AKReadKind::Reread), declared once as rows:
//   key          the value's key, as the dictionary form names it and the
//                kept-values step (AKTreeHistoryActionOnKeptValues) records it;
//   grab         the value as it is now;
//   set          for a recordable row, puts the value of the row's key from a
//                kept-values dictionary back through the user setter (false
//                when nothing changed);
//   keptOnReread a re-read in place leaves the value as it is now, since it
//                changes outside commands (faders, OSC, MIDI, the view);
//   recordable   a command that changes it on purpose records it
//                (AKTreeHandler::DoEasyRecordKeptValues), so that its undo
//                gives it back.
// The readers ask Takes whether a read applies a value, and the object's
// akmGrabKeptValues and akmSetKeptValues are Grab and Set: a value kept on
// re-read cannot be skipped by the reader and forgotten by the grab and set.

#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValue.h"
#include "tree/objects/AKReadKind.h"

#include <cstddef>
#include <cstring>

template <class Object>
struct QVKeptValueRow {
    char const* key;
    AKValue (*grab)(Object const& object);
    bool (*set)(Object& object, AKDictionary const& values);
    bool keptOnReread;
    bool recordable;
};

template <class Object>
class QVKeptValueTable
{
public:
    using Row = QVKeptValueRow<Object>;

    template <std::size_t N>
    constexpr explicit QVKeptValueTable(Row const (&rows)[N]) : mRows(rows), mCount(N)
    {}

    Row const* begin() const { return mRows; }
    Row const* end() const { return mRows + mCount; }

    // The row of the key; null when the table has none.
    Row const* Find(char const* key) const
    {
        for (Row const& row : *this) {
            if (std::strcmp(row.key, key) == 0)
                return &row;
        }
        return nullptr;
    }

    // Whether a read of that kind applies the value of the key: every read
    // but a re-read in place of a value it keeps. A key the table lacks is
    // not kept.
    bool Takes(char const* key, AKReadKind kind) const
    {
        Row const* const row = Find(key);
        return AKReadKindIsNew(kind) || row == nullptr || !row->keptOnReread;
    }

    // The recordable values as they are now.
    void Grab(Object const& object, AKDictionary& values) const
    {
        for (Row const& row : *this) {
            if (row.recordable)
                values.SetValue(row.key, row.grab(object));
        }
    }

    // Puts back the recordable values the dictionary holds; true when one
    // changed.
    bool Set(Object& object, AKDictionary const& values) const
    {
        bool changed = false;
        for (Row const& row : *this) {
            if (row.recordable && row.set != nullptr && !values.GetValue(row.key).IsEmpty())
                changed = row.set(object, values) || changed;
        }
        return changed;
    }

private:
    Row const* mRows;
    std::size_t mCount;
};

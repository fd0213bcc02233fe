#pragma once

// QVPlayerLink: one control bound to one value of one playable, by the
// playable's node ID in its document's tree. The link looks the playable up
// every time it acts or refreshes and keeps no pointer to it, so a player
// that an undo, a cut or a deletion took out of the tree makes the link do
// nothing (and read nothing) until an object comes back under that ID.
//
// QVPlayerLinks<Control>: the table of links of one panel, each row a
// control of the panel's toolkit with the value it stands for. A control
// acts with the value its message carries; once a frame the table refreshes
// each control whose object's stamp moved.
//
// Message thread only.

#include "engine/objects/QVObjectLink.h"
#include "engine/objects/QVPlayerControlInfo.h"
#include "foundation/values/AKStamps.h"

#include <vector>

class QVPlayerLink
{
public:
    QVPlayerLink(AKTree const* tree, AKNodeID id, QVPlayerControl control) : mPlayable(tree, id), mControl(control) {}

    // The playable now under the node ID, or null.
    QVObjectPlayable* Find() const { return mPlayable.Find(); }
    // Runs the control's user operation with the value on the playable found;
    // answers whether it changed something (false without a playable).
    bool Act(double value) const;
    // When the control shows a value and the playable's stamp moved since the
    // last refresh: remembers the stamp, writes the value and answers true.
    bool Refresh(double* value);
    // The value shown now, whatever the stamp: false without a playable or
    // for a control that only acts.
    bool Read(double* value) const;
    // The next Refresh reads whatever the stamp says.
    void Reset() { mStamp = kAKNullStampSync; }
    // Binds the link to another playable (the next Refresh reads afresh).
    void Retarget(AKTree const* tree, AKNodeID id)
    {
        mPlayable.Retarget(tree, id);
        Reset();
    }

    QVPlayerControl GetControl() const { return mControl; }

private:
    QVObjectLink<QVObjectPlayable> mPlayable;
    QVPlayerControl mControl;
    unsigned int mStamp = kAKNullStampSync;
};

template <class Control>
class QVPlayerLinks
{
public:
    // Every link of the table names this playable.
    QVPlayerLinks(AKTree const* tree, AKNodeID id) : mPlayable(tree, id) {}

    void Add(Control* control, QVPlayerControl which)
    {
        mRows.push_back(Row{control, QVPlayerLink(mPlayable.GetTree(), mPlayable.GetNodeID(), which)});
    }

    // The link of the control, or null for a control of no row.
    QVPlayerLink const* Find(Control const* control) const
    {
        for (Row const& row : mRows)
            if (row.control == control)
                return &row.link;
        return nullptr;
    }
    QVPlayerLink const* Find(QVPlayerControl which) const
    {
        for (Row const& row : mRows)
            if (row.link.GetControl() == which)
                return &row.link;
        return nullptr;
    }
    // The playable now under the node ID, or null.
    QVObjectPlayable* FindPlayable() const { return mPlayable.Find(); }

    // apply(control, value) for each control whose value may have changed.
    template <class Apply>
    void Refresh(Apply apply)
    {
        double value = 0.0;
        for (Row& row : mRows)
            if (row.link.Refresh(&value))
                apply(row.control, value);
    }
    void Reset()
    {
        for (Row& row : mRows)
            row.link.Reset();
    }
    // Binds every link to another playable (for a panel that follows the
    // selection).
    void Retarget(AKTree const* tree, AKNodeID id)
    {
        mPlayable.Retarget(tree, id);
        for (Row& row : mRows)
            row.link.Retarget(tree, id);
    }
    AKNodeID GetNodeID() const { return mPlayable.GetNodeID(); }
    AKTree const* GetTree() const { return mPlayable.GetTree(); }

private:
    struct Row {
        Control* control;
        QVPlayerLink link;
    };
    QVObjectLink<QVObjectPlayable> mPlayable;
    std::vector<Row> mRows;
};

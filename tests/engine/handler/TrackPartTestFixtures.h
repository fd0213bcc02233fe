/*
 * Builds a small document with known zones and turns its state into text or bytes, so that a test
 * can compare it before and after an edit, an undo or a redo. LoadStandard has to run first: the
 * track look-ups read the handler's fast links, which it fills, and it opens the history on the
 * finished tree. Selecting then prepares the parameter of an edit, while Undo and Redo drive the
 * same handler with a parameter of their own.
 */
#pragma once

// A document tree of the test document type with its engine handler and an
// open history, whose tracks hold zones of sound IDs that no sound backs, and
// the pictures the track-part tests compare: every track's zones as text and
// the tree's whole binary form.

#include "foundation/files/AKFile.h"
#include "tree/nodes/AKNode.h"
#include "foundation/system/AKStatus.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreePasteboard.h"
#include "tree/selection/AKTreeSel.h"
#include "engine/documents/QVDocumentTreeGuard.h"
#include "tests/engine/tracks/QVTrackZoneFixtures.h"
#include "engine/handler/QVTreeHandler.h"
#include "tests/engine/objects/SequenceTestFixtures.h"
#include "tests/support/MemoryStreamBytes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// Zones of the IDs, each playing [0, duration] of its sound.
inline QVTrackZoneArray TrackPartZones(std::initializer_list<QVProviderID> ids, double duration)
{
    QVTrackZoneArray zones;
    for (QVProviderID id : ids)
        zones.Push(QVTrackZone::Make(id, 0.0, duration));
    // Runs after the loop so that one pass covers every zone pushed.
    zones.UpdateZonesLocalTime(nullptr, nullptr);
    return zones;
}

inline std::vector<unsigned char> TrackPartTreeBytes(AKTree const& tree)
{
    AKFile file(kAKFileModeMemoryStream);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // after a failure the bytes are still returned, but the test is marked as failed.
    EXPECT_EQ(file.CreateForReadWrite(), 0);
    EXPECT_EQ(tree.WriteToBinFile(file), 0);
    return MemoryStreamBytes(file);
}

struct TrackPartDoc {
    QVDocumentTreeGuard guard;
    AKTree tree{0};
    // Declared last because it takes the addresses of the tree and the guard: members are
    // destroyed in reverse order, so both outlive it.
    QVTreeHandler handler{&tree, &guard};

    // Intro: tracks A (sounds 1, 2), B (3), C (4, 5, 6), a single player;
    // Coda: track D (7); every zone 1 s long. A free single player.
    void LoadStandard()
    {
        AKDictionary const form = SeqDocument(
            {SeqNode("sequenc", "Intro",
                     {SeqNode("track", "A"), SeqNode("track", "B"), SeqNode("track", "C"), SeqNode("atomic", "Lead")}),
             SeqNode("sequenc", "Coda", {SeqNode("track", "D")})},
            {SeqNode("atomic", "Free")});
        // A failure here leaves only LoadStandard, not the test that called it; the caller has to
        // check HasFatalFailure() before using the tracks.
        ASSERT_EQ(tree.InitFromDictionary(form, SequenceTestDocumentType(), nullptr), 0);
        // Track() finds its sequence through these links, so they must be filled before the zones
        // can be set.
        handler.SynchronizeFLFastLinks();
        Track(0, 0)->InitWithTrackZones(TrackPartZones({1, 2}, 1.0));
        Track(0, 1)->InitWithTrackZones(TrackPartZones({3}, 1.0));
        Track(0, 2)->InitWithTrackZones(TrackPartZones({4, 5, 6}, 1.0));
        Track(1, 0)->InitWithTrackZones(TrackPartZones({7}, 1.0));
        handler.SynchronizeFLFastLinks();
        // Comes after the zones are set, so the history starts from the complete document.
        ASSERT_EQ(handler.ReopenHistory(), 0);
    }
    QVObjectSequence* Sequence(unsigned int index) const
    {
        // The index must be below the count of sequences, 0 or 1 after LoadStandard.
        return static_cast<QVObjectSequence*>(handler.GetFLSequences()[index]);
    }
    QVObjectTrack* Track(unsigned int sequence, unsigned int index) const
    {
        QVObjectTrackArray tracks;
        QVObject_ResolveSequenceAndTracks(Sequence(sequence), &tracks, false);
        // The index counts tracks only: in Intro, 2 is track C and 3 gives null, although the
        // player Lead is a fourth child.
        return index < tracks.Count() ? tracks[index] : nullptr;
    }
    std::string Zones(unsigned int sequence, unsigned int index) const
    {
        return zonefixtures::Describe(Track(sequence, index)->GetTrackZones());
    }
    // Every track of every sequence, "|" between tracks, "||" between sequences.
    std::string AllZones() const
    {
        std::string text;
        for (unsigned int s = 0; s < handler.GetFLSequences().Count(); ++s) {
            // Dividers depend on position, not on content, so a sequence without tracks still
            // keeps its place in the text.
            if (s != 0)
                text += " || ";
            QVObjectTrackArray tracks;
            QVObject_ResolveSequenceAndTracks(Sequence(s), &tracks, false);
            for (unsigned int t = 0; t < tracks.Count(); ++t) {
                if (t != 0)
                    text += " | ";
                text += zonefixtures::Describe(tracks[t]->GetTrackZones());
            }
        }
        return text;
    }
    AKTreeActionParam Selecting(std::vector<AKObject*> const& objects, AKTimeIntv range, bool withRange = true)
    {
        ATObjectArray<AKObject> list;
        for (AKObject* object : objects)
            list.Push(object);
        AKTreeActionParam param(&tree);
        param.SetActionName(8286, AKString("Track Edit"));
        param.WithTreeObjects(list);
        if (withRange) {
            // Read after the objects are set, given the range and then put back, so the time range
            // is added to the selection the parameter already has.
            AKTreeSel selection = param.GetTreeSel();
            selection.SetTimeSel(range);
            param.WithTreeSel(selection);
        }
        return param;
    }
    int Undo(AKTreeActionParam* out = nullptr)
    {
        AKTreeActionParam param(&tree);
        int const status = handler.DoUndo(param);
        // Copied whatever the status, so a test can also look at the parameter of a failed undo.
        if (out != nullptr)
            *out = param;
        return status;
    }
    int Redo(AKTreeActionParam* out = nullptr)
    {
        AKTreeActionParam param(&tree);
        int const status = handler.DoRedo(param);
        if (out != nullptr)
            *out = param;
        return status;
    }
    unsigned int UndoSteps() const { return handler.GetHistory().GetCurrentPosition(); }
};

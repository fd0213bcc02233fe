#pragma once

// The steps that build a test document through the tree handler, all in
// one command made before the history opens: the document then starts with
// nothing to undo, as one just opened.

#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"

#include "tests/control/handler/GandlerFixtures.h"

#include <gtest/gtest.h>

#include <vector>

// A new document with the handler's build command open; its objects are
// then made through the handler returned.
inline QVTreeHandler* BeginDocumentBuild(TestDocument& document, QVCommandInfo const& command = kQVCmd_SequenceNewEmpty)
{
    EXPECT_EQ(document.OnDocumentNew(AKString("Doc"), 0, false), 0);
    QVTreeHandler* const h = QVTreeHandlerOfDocument(&document);
    h->DoEasyStart(command, nullptr);
    return h;
}

// Closes the build command and opens the history after it.
inline void EndDocumentBuild(QVTreeHandler* h)
{
    h->DoEasyEnd();
    h->SynchronizeFLFastLinks();
    EXPECT_EQ(h->ReopenHistory(), 0);
}

// A new sequence of that name with that many tracks without sound; the
// tracks are added to `made` when it is given.
inline QVObjectSequence* NewSequenceOfEmptyTracks(QVTreeHandler* h, char const* name, unsigned int trackCount,
                                                  std::vector<QVObjectTrack*>* made = nullptr)
{
    QVObjectTrackArray tracks;
    for (unsigned int i = 0; i < trackCount; ++i)
        tracks.Push(AKNew<QVObjectTrack>("%s", ""));
    QVObjectSequence* sequence = nullptr;
    EXPECT_EQ(h->DoEasyNewSequenceWithNewTracks(&sequence, AKString(name), &tracks), 0);
    if (made != nullptr)
        for (unsigned int i = 0; i < tracks.Count(); ++i)
            made->push_back(tracks[i]);
    return sequence;
}

// A caller with a time limit (QVLongEditServices) stops the long making of a
// multi-player between two of its subs: the call returns the caller's status
// and the document is as it was, nothing in it and nothing to undo. Told to
// go on, the same calls make the multi-player whole, as one undo step.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "engine/handler/QVLongEditServices.h"
#include "foundation/system/AKStatus.h"

#include <gtest/gtest.h>

namespace {

// Says stop at its given question, and counts the questions.
class StopAt final : public QVLongEditServices
{
public:
    explicit StopAt(int question) : mStopAt(question) { Install(this); }
    ~StopAt() override { Install(nullptr); }
    StopAt(StopAt const&) = delete;
    StopAt& operator=(StopAt const&) = delete;

    int CheckGoOn() const override { return ++mAsked >= mStopAt ? kQVErrorJScriptTimeOut : 0; }
    int Asked() const { return mAsked; }

private:
    int const mStopAt;
    mutable int mAsked = 0;
};

int Count(int (*list)(int, int, int**, int*), int document, int node)
{
    int* ids = nullptr;
    int count = -1;
    EXPECT_EQ(list(document, node, &ids, &count), 0);
    return count;
}

int Players(int document)
{
    int* ids = nullptr;
    int count = -1;
    EXPECT_EQ(_QX_getDocumentPlayers(document, &ids, &count), 0);
    return count;
}

bool CanUndo(int document)
{
    int result = -1;
    EXPECT_EQ(_QX_historyOnDocument(document, "canUndo", &result), 0);
    return result == 1;
}

TEST(LongEdits, AMultiPlayerStoppedBetweenItsSubsIsNotMadeAtAll)
{
    int document = 0;
    ASSERT_EQ(_QX_newDocument("Long", &document), 0);
    int sequence = 0;
    ASSERT_EQ(_QX_createSequence(document, "S", 0, &sequence), 0);
    ASSERT_EQ(_QX_commandOnDocument(document, "undo", nullptr, 0, nullptr, nullptr), 0);
    ASSERT_EQ(_QX_commandOnDocument(document, "redo", nullptr, 0, nullptr, nullptr), 0);
    int const players = Players(document);
    int const attached = Count(&_QX_getAttachedPlayers, document, sequence);

    // In the players' folder and attached to a sequence; stopped at the
    // first sub, midway and at the last.
    for (int stopAt : {1, 50, 100}) {
        SCOPED_TRACE(stopAt);
        int player = -1;
        {
            StopAt const stop(stopAt);
            EXPECT_EQ(_QX_createPlayer(document, "Many", 100, &player), kQVErrorJScriptTimeOut);
            EXPECT_EQ(stop.Asked(), stopAt) << "asked between the subs, and no more once stopped";
        }
        EXPECT_EQ(player, 0);
        {
            StopAt const stop(stopAt);
            EXPECT_EQ(_QX_createAndAttachPlayer(document, sequence, "Many", 100, &player), kQVErrorJScriptTimeOut);
        }
        EXPECT_EQ(player, 0);
        EXPECT_EQ(Players(document), players);
        EXPECT_EQ(Count(&_QX_getAttachedPlayers, document, sequence), attached);
        // The sequence's making is still the step to undo: the stopped
        // calls left none of their own.
        ASSERT_EQ(_QX_commandOnDocument(document, "undo", nullptr, 0, nullptr, nullptr), 0);
        EXPECT_FALSE(CanUndo(document));
        ASSERT_EQ(_QX_commandOnDocument(document, "redo", nullptr, 0, nullptr, nullptr), 0);
    }

    StopAt const never(1000);
    int player = 0;
    ASSERT_EQ(_QX_createAndAttachPlayer(document, sequence, "Many", 100, &player), 0);
    EXPECT_EQ(Count(&_QX_getSubPlayers, document, player), 100);
    EXPECT_EQ(Count(&_QX_getAttachedPlayers, document, sequence), attached + 1);
    ASSERT_EQ(_QX_commandOnDocument(document, "undo", nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(Count(&_QX_getAttachedPlayers, document, sequence), attached);
    EXPECT_EQ(Players(document), players);
    EXPECT_EQ(_QX_closeDocument(document), 0);
}

}  // namespace

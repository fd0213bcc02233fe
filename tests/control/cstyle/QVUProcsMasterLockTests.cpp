// The master-mode lock of a document refuses the commands of its lock list
// whichever door they come through: the C-style interface a host drives (its
// edits, its commands by name, its copy into a pasteboard of its own), a
// script, and each door of the handler's one entry (a person's command on
// the selection from the menus, buttons and inspector, a host's command by
// name, the view's door of given objects). Refused, a command returns -1 (a script
// goes on) and changes nothing, the host's pasteboard included; unlocked,
// the same call works. Commands off the list (renaming) run while locked, and
// OSC, which runs no command and only sets values, plays a locked layer.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerLibext.h"
#include "control/osc/QVOscGandler.h"
#include "control/scripts/QVJavaScriptEngine.h"
#include "engine/environment/QVStandardFolders.h"
#include "tests/support/SoundFixtures.h"
#include "engine/documents/QVDocument.h"
#include "tree/AKTree.h"
#include "tree/nodes/AKNode.h"
#include "tree/selection/AKTreeActionParam.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// A document whose master-mode lock the test sets, as the application's
// document answers for its view.
class LockableDocument : public QVDocument
{
public:
    explicit LockableDocument(unsigned int type, unsigned int flags) : QVDocument(type, flags) {}
    bool IsDocumentMasterModeLocked() const override { return mLocked; }
    bool mLocked = false;
};

// Makes the documents of the C-style interface lockable and keeps the last.
class LockableHost : public QVGandlerLibext
{
public:
    explicit LockableHost(LockableDocument** last) : mLast(last) {}
    QVDocument* DoDocumentNew(unsigned int type, unsigned int flags) override
    {
        *mLast = new LockableDocument(type, flags);
        return *mLast;
    }

private:
    LockableDocument** mLast;
};

std::vector<int> List(int (*get)(int, int**, int*), int document)
{
    int* ids = nullptr;
    int count = 0;
    EXPECT_EQ(get(document, &ids, &count), 0);
    return std::vector<int>(ids, ids + count);
}

std::string NameOf(int document, int node)
{
    char const* text = nullptr;
    EXPECT_EQ(_QX_getObjectParamString(document, node, "name", &text), 0);
    return text != nullptr ? text : "";
}

// What a person sees of the document: its sequences with their names and
// tracks and attached players (playing or not), and its players with their
// names and their sequences; and whether the host's pasteboard is empty.
struct Seen {
    bool pasteboardEmpty = true;
    std::vector<int> sequences;
    std::vector<std::string> sequenceNames;
    std::vector<int> tracks;
    std::vector<int> attached;
    std::vector<double> attachedPlays;
    std::vector<int> players;
    std::vector<std::string> playerNames;
    std::vector<int> playerSequences;

    bool operator==(Seen const& other) const
    {
        return pasteboardEmpty == other.pasteboardEmpty && sequences == other.sequences &&
               sequenceNames == other.sequenceNames && tracks == other.tracks && attached == other.attached &&
               attachedPlays == other.attachedPlays && players == other.players && playerNames == other.playerNames &&
               playerSequences == other.playerSequences;
    }
};

Seen Look(int document, int pasteboard)
{
    Seen seen;
    int empty = 0;
    EXPECT_EQ(_QX_isEmptyPasteboard(pasteboard, &empty), 0);
    seen.pasteboardEmpty = empty != 0;
    seen.sequences = List(&_QX_getDocumentSequences, document);
    for (int const sequence : seen.sequences) {
        seen.sequenceNames.push_back(NameOf(document, sequence));
        int* ids = nullptr;
        int count = 0;
        EXPECT_EQ(_QX_getSubTracks(document, sequence, &ids, &count), 0);
        seen.tracks.insert(seen.tracks.end(), ids, ids + count);
        EXPECT_EQ(_QX_getAttachedPlayers(document, sequence, &ids, &count), 0);
        seen.attached.push_back(-1);
        seen.attached.insert(seen.attached.end(), ids, ids + count);
        for (int const player : std::vector<int>(ids, ids + count)) {
            double play = -1.0;
            EXPECT_EQ(_QX_getObjectParameter(document, player, "playable", "play", 0, &play, nullptr, nullptr), 0);
            seen.attachedPlays.push_back(play);
        }
    }
    seen.players = List(&_QX_getDocumentPlayers, document);
    for (int const player : seen.players) {
        seen.playerNames.push_back(NameOf(document, player));
        int sequence = 0;
        int parent = 0;
        int situation = 0;
        int index = 0;
        EXPECT_EQ(_QX_getPlayerSituation(document, player, &sequence, &parent, &situation, &index), 0);
        seen.playerSequences.push_back(sequence);
    }
    return seen;
}

// The document every door works on: two sequences with a track each, one
// free player and one attached to the first sequence; and an empty
// pasteboard of the host's own.
struct Stage {
    int pasteboard = 0;
    int document = 0;
    int first = 0;
    int second = 0;
    int freePlayer = 0;
    int attached = 0;
};

Stage Build(LockableDocument** last)
{
    Stage stage;
    EXPECT_EQ(_QX_newPasteboard(&stage.pasteboard), 0);
    EXPECT_EQ(_QX_newDocument("Locked", &stage.document), 0);
    EXPECT_EQ(_QX_createSequence(stage.document, "First", 1, &stage.first), 0);
    EXPECT_EQ(_QX_createSequence(stage.document, "Second", 1, &stage.second), 0);
    EXPECT_EQ(_QX_createPlayer(stage.document, "Free", 0, &stage.freePlayer), 0);
    EXPECT_EQ(_QX_createAndAttachPlayer(stage.document, stage.first, "On first", 0, &stage.attached), 0);
    EXPECT_NE(*last, nullptr);
    return stage;
}

// An OSC message as the receive thread hands it over: "/quorvex" with the
// arguments "player", the node ID, "play", 1.
std::string OscPlay(int node)
{
    auto text = [](std::string word) {
        word.push_back('\0');
        word.resize((word.size() + 3) / 4 * 4, '\0');
        return word;
    };
    auto integer = [](int value) {
        uint32_t const bits = static_cast<uint32_t>(value);
        return std::string{static_cast<char>(bits >> 24), static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
                           static_cast<char>(bits)};
    };
    return text("/quorvex") + text(",sisi") + text("player") + integer(node) + text("play") + integer(1);
}

// Runs the script with an empty prelude from a folder of its own; the
// scripts folder is put back after.
int RunScript(std::string const& text)
{
    SoundFixtures::TempFolder folder;
    std::ofstream(folder.File(QVJavaScriptEngine::kPreludeFileName)) << "";
    AKFilePath const kept = QVStandardFolders::GetStandardPath(kQVStandardFolderScripts);
    QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, AKFilePath(folder.Path().c_str()));
    int const status = QVJavaScriptEngine::sShared.ExecuteFromString(AKString(text.c_str()), AKString("Lock"));
    QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, kept);
    return status;
}

// The handler's parameter on one object, as the view builds it.
QVGandlerParam ParamOn(QVDocument* document, int node)
{
    QVGandlerParam param(document);
    AKNode const* const found = document->GetTree()->GetNode(node);
    EXPECT_NE(found, nullptr);
    if (found != nullptr)
        param.GetTreeActionParam().WithTreeObject(found->GetObject());
    return param;
}

TEST(QVUProcsMasterLock, EveryDoorGetsTheLocksRefusalAndChangesNothing)
{
    LockableDocument* last = nullptr;
    QVGandler::sShared.SetQVLibExtendedFunctions(new LockableHost(&last));

    struct Door {
        char const* name;
        bool onLockList;
        std::function<int(Stage const&, QVDocument*)> run;
    };
    Door const doors[] = {
        {"_QX_destroyObject", true,
         [](Stage const& s, QVDocument*) { return _QX_destroyObject(s.document, s.second); }},
        {"_QX_createSequence", true,
         [](Stage const& s, QVDocument*) {
             int made = 0;
             return _QX_createSequence(s.document, "Third", 0, &made);
         }},
        {"_QX_createPlayer", true,
         [](Stage const& s, QVDocument*) {
             int made = 0;
             return _QX_createPlayer(s.document, "Another", 0, &made);
         }},
        {"_QX_attachPlayer", true,
         [](Stage const& s, QVDocument*) { return _QX_attachPlayer(s.document, s.freePlayer, s.document, s.second); }},
        {"_QX_detachPlayer", true,
         [](Stage const& s, QVDocument*) { return _QX_detachPlayer(s.document, s.attached); }},
        {"_QX_mixWithSequence", true,
         [](Stage const& s, QVDocument*) { return _QX_mixWithSequence(s.document, s.first, s.document, s.second); }},
        {"_QX_commandOnDocument delete", true,
         [](Stage const& s, QVDocument*) {
             int const objects[] = {s.document, s.second};
             int* results = nullptr;
             int count = 0;
             return _QX_commandOnDocument(s.document, "delete", objects, 2, &results, &count);
         }},
        // The host's copy into a pasteboard of its own.
        {"_QX_writeObjectsToPasteboard", true,
         [](Stage const& s, QVDocument*) {
             int const objects[] = {s.document, s.second};
             return _QX_writeObjectsToPasteboard(s.pasteboard, s.document, objects, 2);
         }},
        // A script asks through the same interface and goes on silently.
        {"_QS_destroyObject", true,
         [](Stage const& s, QVDocument*) {
             return RunScript("_QS_destroyObject(" + std::to_string(s.document) + ", " + std::to_string(s.second) +
                              ");\n");
         }},
        // The handler's one entry, through each of its doors: the menus',
        // buttons' and inspector's, a host's command by name, the view's.
        {"DoCommand user delete", true,
         [](Stage const& s, QVDocument* document) {
             QVGandlerParam param = ParamOn(document, s.second);
             return QVGandler::sShared.DoCommand(kQVCmdID_EditDelete, param, QVGandlerDoor::kSelectionWithDialogs);
         }},
        {"DoCommand host delete", true,
         [](Stage const& s, QVDocument* document) {
             QVGandlerParam param = ParamOn(document, s.second);
             return QVGandler::sShared.DoCommand(kQVCmdID_EditDelete, param, QVGandlerDoor::kSelectionNoDialogs);
         }},
        {"DoCommand direct delete", true,
         [](Stage const& s, QVDocument* document) {
             QVGandlerParam param = ParamOn(document, s.second);
             return QVGandler::sShared.DoCommand(kQVCmdID_EditDelete, param, QVGandlerDoor::kGivenNoDialogs);
         }},
        // OSC only sets values (a player's play here) and runs no command:
        // playing is never locked, so a locked layer can still be played.
        {"OSC player play", false,
         [](Stage const& s, QVDocument*) {
             EXPECT_EQ(_QX_activateDocument(s.document), 0);
             std::string const packet = OscPlay(s.attached);
             return QVOscGandler::sShared.HandleReceivedOscPacket(packet.data(), int(packet.size())) ? 0 : -1;
         }},
        // Off the lock list: runs while locked.
        {"_QX_setObjectParamString name", false,
         [](Stage const& s, QVDocument*) { return _QX_setObjectParamString(s.document, s.first, "name", "Renamed"); }},
    };

    for (Door const& door : doors) {
        for (bool const locked : {true, false}) {
            SCOPED_TRACE(std::string(door.name) + (locked ? " locked" : " unlocked"));
            last = nullptr;
            Stage const stage = Build(&last);
            ASSERT_NE(last, nullptr);
            Seen const before = Look(stage.document, stage.pasteboard);
            ASSERT_EQ(before.sequences.size(), 2u);
            ASSERT_GE(before.attached.size(), 3u);
            ASSERT_FALSE(before.players.empty());
            last->mLocked = locked;
            int const status = door.run(stage, last);
            last->mLocked = false;
            Seen const after = Look(stage.document, stage.pasteboard);
            bool const script = std::string(door.name).rfind("_QS_", 0) == 0;
            if (locked && door.onLockList) {
                EXPECT_EQ(status, script ? 0 : -1);
                EXPECT_TRUE(after == before);
            } else {
                EXPECT_EQ(status, 0);
                EXPECT_FALSE(after == before);
            }
            EXPECT_EQ(_QX_closeDocument(stage.document), 0);
            EXPECT_EQ(_QX_removePasteboard(stage.pasteboard), 0);
        }
    }
    QVGandler::sShared.SetQVLibExtendedFunctions(nullptr);
}

}  // namespace

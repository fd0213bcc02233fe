// The links that sequences, players and multi-players cache about their
// neighbours (a sequence's tracks, players and playables, a player's
// sequence, multi-player and parent, a multi-player's subs, a track's
// sequence, each folder's children) after every command, as a person
// reaches them: seeded walks of copies and pastes of slates and tracks,
// cuts, duplicates, deletes of tracks, players and sequences, moves, player
// groups, drops of sound files, undo and redo, with the document's idle
// passes in between that free what left the tree. After every step each
// cached link names an object the tree still holds, of its kind, at the
// place the link says. The walks run under the sanitizers: a link that
// outlived its object is a clean failure here, or a use-after-free report
// when a command reads it first. The failing seed and step are printed.

#include "tree/nodes/AKNode.h"
#include "tree/objects/AKObject.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreePasteboard.h"
#include "tests/control/handler/GandlerFixtures.h"
#include "audio/providers/QVProviderMgr.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "tests/support/SoundFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define ORVEL_WALK_DEATH_CALLBACK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVEL_WALK_DEATH_CALLBACK 1
#endif
#if defined(ORVEL_WALK_DEATH_CALLBACK)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

using SoundFixtures::EnginePath;

// What a failing run tells about where it was, also when a sanitizer ends
// the process.
std::string& WalkPlace()
{
    static std::string sPlace;
    return sPlace;
}

#if defined(ORVEL_WALK_DEATH_CALLBACK)
void PrintWalkPlace()
{
    if (!WalkPlace().empty())
        std::fprintf(stderr, "\nfast links walk: %s\n", WalkPlace().c_str());
}
#endif

// The kinds of the tree's objects the links name.
enum class LinkKind { Other, FolderSequence, FolderPlayer, Sequence, Track, Multi, Single };

// The quick-cast bits of the kinds, in the order they are tested, read
// once for a whole tree rather than once for each object.
struct LinkKindFlags {
    AKClassQCast folderSequence = QVObjectFolderSequence::_ClassQCastFlag();
    AKClassQCast folderPlayer = QVObjectFolderCursor::_ClassQCastFlag();
    AKClassQCast sequence = QVObjectSequence::_ClassQCastFlag();
    AKClassQCast track = QVObjectTrack::_ClassQCastFlag();
    AKClassQCast multi = QVObjectCursor::_ClassQCastFlag();
    AKClassQCast single = QVObjectAtomic::_ClassQCastFlag();
};

LinkKind LinkKindOf(AKObject const* object, LinkKindFlags const& flags)
{
    if (object->IsKindOfQCast(flags.folderSequence))
        return LinkKind::FolderSequence;
    if (object->IsKindOfQCast(flags.folderPlayer))
        return LinkKind::FolderPlayer;
    if (object->IsKindOfQCast(flags.sequence))
        return LinkKind::Sequence;
    if (object->IsKindOfQCast(flags.track))
        return LinkKind::Track;
    if (object->IsKindOfQCast(flags.multi))
        return LinkKind::Multi;
    if (object->IsKindOfQCast(flags.single))
        return LinkKind::Single;
    return LinkKind::Other;
}

LinkKind LinkKindOf(AKObject const* object) { return LinkKindOf(object, LinkKindFlags()); }

char const* LinkKindName(LinkKind kind)
{
    switch (kind) {
    case LinkKind::FolderSequence:
        return "sequence folder";
    case LinkKind::FolderPlayer:
        return "player folder";
    case LinkKind::Sequence:
        return "sequence";
    case LinkKind::Track:
        return "track";
    case LinkKind::Multi:
        return "multi-player";
    case LinkKind::Single:
        return "single player";
    case LinkKind::Other:
        break;
    }
    return "other";
}

bool IsPlayerKind(LinkKind kind) { return kind == LinkKind::Multi || kind == LinkKind::Single; }

// Every object of the tree with its kind and its parent's object, read from
// the nodes alone: never through a cached link.
class LiveTreeObjects
{
public:
    // Checked after each of thousands of commands: the objects are listed
    // in the tree's order and found in one open hash table (no allocation
    // per object, which the sanitizer makes costly). A walk reads the tree
    // again into the same table: each reading stamps its entries with a
    // number of its own, so the table is never cleared.
    LiveTreeObjects() = default;
    explicit LiveTreeObjects(AKTree const& tree) { Read(tree); }

    void Read(AKTree const& tree)
    {
        unsigned int bits = 4;
        while ((std::size_t(1) << bits) < 2 * std::size_t(tree.GetNodes().Count()))
            ++bits;
        ++mReading;
        if (bits > mBits || mTable.empty() || mReading == 0) {
            mBits = std::max(bits, mBits);
            mTable.assign(std::size_t(1) << mBits, Entry{});
            mReading = 1;
        }
        mAll.clear();
        LinkKindFlags const flags;
        for (AKNode const* node : tree.GetNodes()) {
            AKObject const* object = node->GetObject();
            if (object == nullptr)
                continue;
            Entry* const slot = &mTable[SlotOf(object)];
            if (slot->reading == mReading)
                continue;
            AKNode const* parent = node->Parent();
            LinkKind const kind = LinkKindOf(object, flags);
            *slot = Entry{object, kind, parent != nullptr ? parent->GetObject() : nullptr, mReading};
            mAll.emplace_back(const_cast<AKObject*>(object), kind);
        }
    }

    // Empty when the pointer names a live object of an accepted kind whose
    // parent is `parent` (any parent when null); else what is wrong. The
    // pointer itself is never read.
    template <class Accept>
    std::string Check(void const* pointer, Accept accept, AKObject const* parent) const
    {
        Entry const* const found = Find(static_cast<AKObject const*>(pointer));
        if (found == nullptr)
            return "an object that left the tree";
        if (!accept(found->kind))
            return std::string("a ") + LinkKindName(found->kind);
        if (parent != nullptr && found->parent != parent)
            return "an object elsewhere in the tree";
        return std::string();
    }

    std::vector<std::pair<AKObject*, LinkKind>> const& All() const { return mAll; }

private:
    // An entry of an earlier reading is empty.
    struct Entry {
        AKObject const* object = nullptr;
        LinkKind kind = LinkKind::Other;
        AKObject const* parent = nullptr;
        unsigned int reading = 0;
    };

    // The slot holding the object, or the empty one where it would go.
    std::size_t SlotOf(AKObject const* object) const
    {
        std::size_t const mask = mTable.size() - 1;
        std::size_t at = std::size_t(std::uint64_t(reinterpret_cast<std::uintptr_t>(object)) * 0x9E3779B97F4A7C15ull >>
                                     (64 - mBits));
        while (mTable[at].reading == mReading && mTable[at].object != object)
            at = (at + 1) & mask;
        return at;
    }
    Entry const* Find(AKObject const* object) const
    {
        Entry const& slot = mTable[SlotOf(object)];
        return slot.reading == mReading ? &slot : nullptr;
    }

    unsigned int mBits = 4;
    unsigned int mReading = 0;
    std::vector<Entry> mTable;
    std::vector<std::pair<AKObject*, LinkKind>> mAll;
};

// Every fast link of the document's objects, as the program and its
// interfaces read them between two commands; `live` is read from the tree
// here.
std::vector<std::string> CheckFastLinks(AKTree const& tree, QVTreeHandler const& handler, LiveTreeObjects& live)
{
    live.Read(tree);
    std::vector<std::string> faults;
    // The message is written only for a fault: thousands of links are
    // checked after every command.
    auto expect = [&faults](std::string const& fault, AKObject const* owner, char const* what) {
        if (fault.empty())
            return;
        std::string const whose = owner != nullptr ? std::string(LinkKindName(LinkKindOf(owner))) + " #" +
                                                         std::to_string(owner->GetID()) + "'s "
                                                   : std::string("the ");
        faults.push_back(whose + what + " names " + fault);
    };
    auto sequence = [](LinkKind kind) { return kind == LinkKind::Sequence; };
    auto track = [](LinkKind kind) { return kind == LinkKind::Track; };
    auto player = [](LinkKind kind) { return IsPlayerKind(kind); };
    auto multi = [](LinkKind kind) { return kind == LinkKind::Multi; };
    auto single = [](LinkKind kind) { return kind == LinkKind::Single; };
    auto playable = [](LinkKind kind) { return kind == LinkKind::Sequence || IsPlayerKind(kind); };

    QVObjectFolderSequence const* const sequences = handler.GetFolderSequence();
    QVObjectFolderCursor const* const players = handler.GetFolderCursor();
    for (QVObjectPoolable const* each : sequences->GetFLSubSequences())
        expect(live.Check(each, sequence, sequences), nullptr, "sequence folder's sequence");
    for (QVObjectPoolable const* each : players->GetFLSubPlayers())
        expect(live.Check(each, player, players), nullptr, "player folder's player");

    for (auto const& [object, kind] : live.All()) {
        if (kind == LinkKind::Sequence) {
            auto const* s = static_cast<QVObjectSequence const*>(object);
            for (QVObjectTrack const* each : s->GetFLSubTracks())
                expect(live.Check(each, track, s), object, "track");
            for (QVObjectPoolable const* each : s->GetFLSubTrackPoolables())
                expect(live.Check(each, track, s), object, "track poolable");
            for (QVObjectPlayable const* each : s->GetFLSubPlayers())
                expect(live.Check(each, player, s), object, "player");
            for (QVObjectPlayable const* each : s->GetFLAllPlayables())
                expect(live.Check(each, playable, nullptr), object, "playable");
            for (QVObjectPoolable const* each : s->GetSubPoolables())
                expect(live.Check(each, player, s), object, "sub poolable");
        } else if (kind == LinkKind::Track) {
            auto const* t = static_cast<QVObjectTrack const*>(object);
            if (t->GetFLParentSequence() != nullptr)
                expect(live.Check(t->GetFLParentSequence(), sequence, nullptr), object, "sequence");
        } else if (IsPlayerKind(kind)) {
            auto const* p = static_cast<QVObjectPlayable const*>(object);
            if (p->GetFLOwningSequence() != nullptr)
                expect(live.Check(p->GetFLOwningSequence(), sequence, nullptr), object, "owning sequence");
            if (p->GetFLOwningCursor() != nullptr)
                expect(live.Check(p->GetFLOwningCursor(), multi, nullptr), object, "owning multi-player");
            if (p->GetFLParentPlayable() != nullptr)
                expect(live.Check(p->GetFLParentPlayable(), playable, nullptr), object, "parent playable");
            for (QVObjectPlayable const* each : p->GetFLSubPlayables())
                expect(live.Check(each, single, kind == LinkKind::Multi ? object : nullptr), object, "sub playable");
            for (QVObjectPoolable const* each : p->GetSubPoolables())
                expect(live.Check(each, kind == LinkKind::Multi ? single : track, nullptr), object, "sub poolable");
            if (kind == LinkKind::Multi) {
                for (QVObjectPlayable const* each : static_cast<QVObjectCursor const*>(p)->GetFLSubAtomics())
                    expect(live.Check(each, single, object), object, "sub");
            }
        }
    }
    return faults;
}

std::vector<std::string> CheckFastLinks(AKTree const& tree, QVTreeHandler const& handler)
{
    LiveTreeObjects live;
    return CheckFastLinks(tree, handler, live);
}

// One seeded walk over a document of realistic size.
class FastLinksWalk
{
public:
    FastLinksWalk(unsigned int seed, std::vector<std::string> const& sounds) : mRng(seed), mSeed(seed), mSounds(sounds)
    {
        AKTreePasteboard::sShared.Clear();
        EXPECT_EQ(mDocument.OnDocumentNew(AKString("Walk"), 0, false), 0);
        Populate();
    }
    ~FastLinksWalk()
    {
        AKTreePasteboard::sShared.Clear();
        WalkPlace().clear();
    }

    // Runs the steps; false, with the faults reported, at the first step
    // after which a link is wrong.
    bool Run(unsigned int steps)
    {
        if (!Check("the document as built"))
            return false;
        for (mStep = 1; mStep <= steps; ++mStep) {
            std::string const what = RandomStep();
            if (!Check(what))
                return false;
            if (::testing::Test::HasFatalFailure())
                return false;
        }
        return true;
    }

    unsigned int CommandsRun() const { return mCommandsRun; }

private:
    QVTreeHandler* Handler() const { return QVTreeHandlerOfDocument(&mDocument); }
    AKTree& Tree() const { return *mDocument.GetTree(); }

    unsigned int Pick(unsigned int count) { return std::uniform_int_distribution<unsigned int>(0, count - 1)(mRng); }
    bool Chance(unsigned int percent) { return Pick(100) < percent; }

    // Sequences with tracks and players, multi-players with subs, free
    // players: made before the history opens, as a document read from a file.
    void Populate()
    {
        QVTreeHandler* const h = Handler();
        h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
        for (unsigned int i = 0; i < 40; ++i) {
            QVObjectTrackArray tracks;
            unsigned int const trackCount = 1 + Pick(5);
            for (unsigned int t = 0; t < trackCount; ++t)
                tracks.Push(AKNew<QVObjectTrack>("%s", ""));
            QVObjectSequence* sequence = nullptr;
            AKString const name(("Sequence " + std::to_string(i + 1)).c_str());
            ASSERT_EQ(h->DoEasyNewSequenceWithNewTracks(&sequence, name, &tracks), 0);
            unsigned int const playerCount = Pick(3);
            for (unsigned int p = 0; p < playerCount; ++p)
                ASSERT_EQ(h->DoEasyNewCursor(nullptr, AKString(), Chance(40) ? 2 + Pick(3) : 0, 0.0, sequence,
                                             kAKLinkModeLastChildren),
                          0);
        }
        for (unsigned int i = 0; i < 12; ++i)
            ASSERT_EQ(h->DoEasyNewCursor(nullptr, AKString(), Chance(50) ? 2 + Pick(3) : 0, 0.0, nullptr,
                                         kAKLinkModeLastChildren),
                      0);
        h->DoEasyEnd();
        mDocument.SynchronizeAllAndNotifyGandlerListeners();
        ASSERT_EQ(h->ReopenHistory(), 0);
    }

    std::vector<AKObject*> ObjectsOf(std::initializer_list<LinkKind> kinds) const
    {
        std::vector<AKObject*> objects;
        LinkKindFlags const flags;
        for (AKNode const* node : Tree().GetNodes()) {
            AKObject* object = node->GetObject();
            if (object == nullptr)
                continue;
            LinkKind const kind = LinkKindOf(object, flags);
            for (LinkKind wanted : kinds)
                if (kind == wanted)
                    objects.push_back(object);
        }
        return objects;
    }

    // A few objects of the kinds, from one parent or from anywhere.
    std::vector<AKObject*> Choose(std::initializer_list<LinkKind> kinds, unsigned int most)
    {
        std::vector<AKObject*> all = ObjectsOf(kinds);
        std::vector<AKObject*> chosen;
        if (all.empty())
            return chosen;
        AKObject* const first = all[Pick(static_cast<unsigned int>(all.size()))];
        chosen.push_back(first);
        bool const sameParent = Chance(60);
        unsigned int const wanted = 1 + Pick(most);
        for (unsigned int tries = 0; chosen.size() < wanted && tries < 4 * most; ++tries) {
            AKObject* const other = all[Pick(static_cast<unsigned int>(all.size()))];
            bool seen = false;
            for (AKObject* each : chosen)
                seen = seen || each == other;
            if (seen || (sameParent && other->ParentObject() != first->ParentObject()))
                continue;
            chosen.push_back(other);
        }
        return chosen;
    }

    AKObject* One(std::initializer_list<LinkKind> kinds)
    {
        std::vector<AKObject*> const all = ObjectsOf(kinds);
        return all.empty() ? nullptr : all[Pick(static_cast<unsigned int>(all.size()))];
    }

    static std::string Describe(std::vector<AKObject*> const& objects)
    {
        std::string text;
        for (AKObject const* object : objects)
            text += std::string(text.empty() ? "" : " ") + LinkKindName(LinkKindOf(object)) + "#" +
                    std::to_string(object->GetID());
        return text.empty() ? "nothing" : text;
    }

    QVGandlerParam Param(std::vector<AKObject*> const& selected, AKObject* target = nullptr)
    {
        QVGandlerParam param(&mDocument);
        ATObjectArray<AKObject> objects;
        for (AKObject* object : selected)
            objects.Push(object);
        if (!objects.IsEmpty())
            param.GetTreeActionParam().WithTreeObjects(objects);
        if (target != nullptr)
            param.GetTreeActionParam().WithTargetObject(target, kAKLinkModeLastChildren);
        return param;
    }

    std::string Generic(int commandID, char const* word, std::vector<AKObject*> const& selected,
                        AKObject* target = nullptr)
    {
        std::string const what = std::string(word) + " " + Describe(selected) +
                                 (target != nullptr ? " to " + Describe({target}) : std::string());
        Enter(what);
        QVGandlerParam param = Param(selected, target);
        return Run(commandID, param, what);
    }

    // A command on the selection that the last command's result left, as
    // a document window's selection follows the results.
    std::string OnResult(int commandID, char const* word)
    {
        if (!ResultStillInTree())
            return Generic(commandID, word, Choose({LinkKind::Track}, 3));
        std::string const what = std::string(word) + " the last result " + Describe(mResultObjects);
        Enter(what);
        QVGandlerParam param(&mDocument);
        param.GetTreeActionParam().WithTreeSel(mResult);
        return Run(commandID, param, what);
    }

    std::string Run(int commandID, QVGandlerParam& param, std::string const& what)
    {
        // Moves have no menu entry: drags and the C-style interface run
        // their executor.
        int const status = commandID == kQVCmdID_SmartMoveTo
                               ? QVGandler::sShared.DoCmd_SmartMoveTo(param)
                               : QVGandler::sShared.DoCommand(commandID, param, QVGandlerDoor::kSelectionNoDialogs);
        ++mCommandsRun;
        KeepResult(param);
        return what + " (" + std::to_string(status) + ")";
    }

    void KeepResult(QVGandlerParam& param)
    {
        AKTreeActionParam const& action = param.GetTreeActionParam();
        unsigned int const steps = kAKTreeActionDone | kAKTreeActionUndone | kAKTreeActionRedone;
        if ((action.GetResultFlags() & steps) == 0)
            return;
        mResult = action.GetResultTreeSel();
        mResultNodes.clear();
        mResultObjects.clear();
        for (AKNode* node : mResult.GetNodes()) {
            mResultNodes.emplace_back(node->GetID(), node);
            mResultObjects.push_back(node->GetObject());
        }
    }

    // Whether every node of the kept result is still the tree's, found by
    // its ID without reading the node.
    bool ResultStillInTree() const
    {
        if (mResultNodes.empty())
            return false;
        for (auto const& [id, node] : mResultNodes)
            if (Tree().GetNode(id) != node)
                return false;
        return true;
    }

    // Sound files dropped on the layer of slates: new sequences, each with
    // its player.
    std::string Drop()
    {
        AKFilePathArray paths;
        unsigned int const count = 1 + Pick(2);
        for (unsigned int i = 0; i < count; ++i)
            paths.Push(EnginePath(mSounds[Pick(static_cast<unsigned int>(mSounds.size()))]));
        std::string const what = "drop " + std::to_string(count) + " sound files";
        Enter(what);
        QVGandlerParam param(&mDocument);
        param.WithOptionAsAKFilePathArray("SoundPaths", paths);
        int const status =
            QVGandler::sShared.DoCommand(kQVCmdID_SequenceNewWithSounds, param, QVGandlerDoor::kGivenNoDialogs);
        ++mCommandsRun;
        KeepResult(param);
        return what + " (" + std::to_string(status) + ")";
    }

    // A sound file dropped on a sequence: a new track there.
    std::string DropOnSequence()
    {
        AKObject* const sequence = One({LinkKind::Sequence});
        if (sequence == nullptr)
            return Drop();
        std::string const what = "drop a sound file on " + Describe({sequence});
        Enter(what);
        QVGandlerParam param(&mDocument);
        param.GetTreeActionParam().WithTargetObject(sequence, kAKLinkModeLastChildren);
        param.WithOptionAsAKFilePath("SoundPath", EnginePath(mSounds[Pick(static_cast<unsigned int>(mSounds.size()))]));
        int const status =
            QVGandler::sShared.DoCommand(kQVCmdID_SequenceAddNewTrackWithSound, param, QVGandlerDoor::kGivenNoDialogs);
        ++mCommandsRun;
        KeepResult(param);
        return what + " (" + std::to_string(status) + ")";
    }

    std::string Idle()
    {
        unsigned int const passes = 1 + Pick(12);
        Enter(std::to_string(passes) + " idle passes");
        for (unsigned int i = 0; i < passes; ++i)
            mDocument.DoIdlingForTreeObjectsAndGarbage();
        return std::to_string(passes) + " idle passes";
    }

    std::string UndoOrRedo(bool redo)
    {
        unsigned int const times = 1 + Pick(3);
        std::string what;
        for (unsigned int i = 0; i < times; ++i) {
            what +=
                (i > 0 ? ", " : "") + Generic(redo ? kQVCmdID_EditRedo : kQVCmdID_EditUndo, redo ? "redo" : "undo", {});
            std::vector<std::string> const faults = CheckFastLinks(Tree(), *Handler(), mLive);
            if (!faults.empty())
                break;
        }
        return what;
    }

    // What a person copies and pastes: slates (sequences and players
    // together), tracks, players.
    std::vector<AKObject*> ChooseCopied()
    {
        switch (Pick(4)) {
        case 0:
            return Choose({LinkKind::Sequence}, 3);
        case 1:
            return Choose({LinkKind::Track}, 3);
        case 2: {
            std::vector<AKObject*> slates = Choose({LinkKind::Sequence}, 2);
            for (AKObject* each : Choose({LinkKind::Multi, LinkKind::Single}, 2))
                if (each->ParentObject() == Handler()->GetFolderCursor())
                    slates.push_back(each);
            return slates;
        }
        default:
            return Choose({LinkKind::Multi, LinkKind::Single}, 2);
        }
    }

    std::string RandomStep()
    {
        unsigned int const roll = Pick(100);
        if (roll < 14) {
            std::string what = Generic(kQVCmdID_EditCopy, "copy", ChooseCopied());
            AKObject* const target = Chance(40) ? One({LinkKind::Sequence}) : nullptr;
            return what + ", " + Generic(kQVCmdID_EditPaste, "paste", {}, target);
        }
        if (roll < 20)
            return Generic(kQVCmdID_EditPaste, "paste", {}, Chance(30) ? One({LinkKind::Sequence}) : nullptr);
        if (roll < 34)
            return UndoOrRedo(false);
        if (roll < 44)
            return UndoOrRedo(true);
        if (roll < 49)
            return Generic(kQVCmdID_EditDelete, "delete", Choose({LinkKind::Track}, 4));
        if (roll < 54)
            return OnResult(Chance(70) ? kQVCmdID_EditDelete : kQVCmdID_EditCut, "delete or cut");
        if (roll < 59)
            return Generic(kQVCmdID_EditDelete, "delete", Choose({LinkKind::Multi, LinkKind::Single}, 3));
        if (roll < 63)
            return Generic(kQVCmdID_EditDelete, "delete", Choose({LinkKind::Sequence}, 3));
        if (roll < 66)
            return Generic(kQVCmdID_EditCut, "cut", ChooseCopied());
        if (roll < 69)
            return Generic(kQVCmdID_EditDuplicate, "duplicate", ChooseCopied());
        if (roll < 74)
            return Drop();
        if (roll < 77)
            return DropOnSequence();
        if (roll < 80)
            return Generic(kQVCmdID_SmartMoveTo, "move", Choose({LinkKind::Track}, 2),
                           Chance(70) ? One({LinkKind::Sequence}) : Handler()->GetFolderSequence());
        if (roll < 83)
            return Generic(kQVCmdID_SmartMoveTo, "move", Choose({LinkKind::Multi, LinkKind::Single}, 2),
                           Chance(70) ? One({LinkKind::Sequence}) : Handler()->GetFolderCursor());
        if (roll < 85)
            return Generic(kQVCmdID_CursorGroup, "group", Choose({LinkKind::Single}, 3));
        if (roll < 87)
            return Generic(kQVCmdID_CursorAddNewAtomic, "add a sub", {}, One({LinkKind::Multi}));
        if (roll < 89)
            return Generic(kQVCmdID_SequenceAddNewCursor, "add a player", {}, One({LinkKind::Sequence}));
        if (roll < 91) {
            std::vector<AKObject*> chosen = Choose({LinkKind::Sequence}, 1);
            for (AKObject* each : Choose({LinkKind::Multi, LinkKind::Single}, 2))
                chosen.push_back(each);
            return Generic(Chance(50) ? kQVCmdID_CursorAttach : kQVCmdID_CursorDetach, "attach or detach", chosen);
        }
        return Idle();
    }

    void Enter(std::string const& what)
    {
        WalkPlace() = "seed " + std::to_string(mSeed) + ", step " + std::to_string(mStep) + ": " + what;
    }

    bool Check(std::string const& what)
    {
        std::vector<std::string> const faults = CheckFastLinks(Tree(), *Handler(), mLive);
        if (faults.empty())
            return true;
        std::ostringstream out;
        out << "seed " << mSeed << ", step " << mStep << " (" << what << "): " << faults.size()
            << " stale links, first: " << faults.front();
        ADD_FAILURE() << out.str();
        return false;
    }

    TestDocument mDocument;
    // The tree's objects as the last check read them.
    LiveTreeObjects mLive;
    std::mt19937 mRng;
    unsigned int mSeed;
    unsigned int mStep = 0;
    unsigned int mCommandsRun = 0;
    std::vector<std::string> mSounds;
    AKTreeSel mResult;
    std::vector<std::pair<AKNodeID, AKNode const*>> mResultNodes;
    std::vector<AKObject*> mResultObjects;
};

class FastLinksWalkTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
#if defined(ORVEL_WALK_DEATH_CALLBACK)
        __sanitizer_set_death_callback(PrintWalkPlace);
#endif
    }

    void SetUp() override
    {
        for (char const* name : {"left.wav", "right.wav", "both.wav"}) {
            ASSERT_TRUE(SoundFixtures::WriteSoundFile(mFolder.File(name), SoundFixtures::SoundRecipe()));
            mSounds.push_back(mFolder.File(name));
        }
        mWithPlayer = QVPrefs::sShared.GetSequenceNewAlwaysWithPlayer();
        QVPrefs::sShared.SetSequenceNewAlwaysWithPlayer(true);
    }
    void TearDown() override
    {
        QVPrefs::sShared.SetSequenceNewAlwaysWithPlayer(mWithPlayer);
        unsigned int count = 0;
        QVProviderMgr::sShared.RemoveAllProviders(&count);
    }

    SoundFixtures::TempFolder mFolder;
    std::vector<std::string> mSounds;
    bool mWithPlayer = false;
    ScopedVerboseLevel mQuiet{0};
};

// Tracks pasted without a target land in a new sequence; redoing that
// paste selects the pasted tracks, and a window's selection follows the
// result. Deleting that selection takes the tracks out of the new sequence,
// whose track list must forget them before the document frees them and a
// drop makes every sequence take its list again.
TEST_F(FastLinksWalkTest, DeletingTheTracksARedoneTrackPasteSelectedLeavesNoLinkToThem)
{
    GandlerDoc doc;
    QVObjectFolderSequence* const folder = doc.handler()->GetFolderSequence();
    unsigned int const before = folder->GetFLSubSequences().Count();
    auto run = [](int commandID, QVGandlerParam param) {
        return QVGandler::sShared.DoCommand(commandID, param, QVGandlerDoor::kSelectionNoDialogs);
    };
    ASSERT_EQ(run(kQVCmdID_EditCopy, doc.Param({doc.tracks[0], doc.tracks[1]})), 0);
    ASSERT_EQ(run(kQVCmdID_EditPaste, doc.Param()), 0);
    ASSERT_EQ(folder->GetFLSubSequences().Count(), before + 1);
    ASSERT_EQ(run(kQVCmdID_EditUndo, doc.Param()), 0);
    QVGandlerParam redo = doc.Param();
    ASSERT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_EditRedo, redo, QVGandlerDoor::kSelectionNoDialogs), 0);
    AKTreeSel const selected = redo.GetTreeActionParam().GetResultTreeSel();
    ASSERT_EQ(selected.CountNodes(), 2u);
    // The sequence made anew around them.
    AKObject* const parent = selected.GetObjects()[0]->ParentObject();
    ASSERT_TRUE(parent != nullptr && parent->IsKindOfT<QVObjectSequence>());
    auto* const pasted = static_cast<QVObjectSequence*>(parent);
    ASSERT_EQ(pasted->GetFLSubTracks().Count(), 2u);
    EXPECT_TRUE(CheckFastLinks(*doc.document.GetTree(), *doc.handler()).empty());

    QVGandlerParam remove(&doc.document);
    remove.GetTreeActionParam().WithTreeSel(selected);
    ASSERT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_EditDelete, remove, QVGandlerDoor::kSelectionNoDialogs), 0);
    EXPECT_EQ(pasted->GetFLSubTracks().Count(), 0u);
    std::vector<std::string> faults = CheckFastLinks(*doc.document.GetTree(), *doc.handler());
    EXPECT_TRUE(faults.empty()) << faults.size() << " stale links, first: " << faults.front();

    // The tree frees what it took out, then a drop synchronises every sequence.
    for (int i = 0; i < 2 * kAKTreeDeletionCountdown; ++i)
        doc.document.DoIdlingForTreeObjectsAndGarbage();
    AKFilePathArray paths;
    paths.Push(EnginePath(mSounds[0]));
    paths.Push(EnginePath(mSounds[1]));
    QVGandlerParam drop(&doc.document);
    drop.WithOptionAsAKFilePathArray("SoundPaths", paths);
    ASSERT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_SequenceNewWithSounds, drop, QVGandlerDoor::kGivenNoDialogs), 0);
    EXPECT_EQ(folder->GetFLSubSequences().Count(), before + 3);
    faults = CheckFastLinks(*doc.document.GetTree(), *doc.handler());
    EXPECT_TRUE(faults.empty()) << faults.size() << " stale links, first: " << faults.front();
}

TEST_F(FastLinksWalkTest, EveryCachedLinkNamesALiveObjectAfterEveryCommand)
{
    for (unsigned int seed : {11u, 2026u, 48611u, 90001u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        FastLinksWalk walk(seed, mSounds);
        if (::testing::Test::HasFatalFailure())
            return;
        bool const passed = walk.Run(1500);
        EXPECT_TRUE(passed);
        EXPECT_GT(walk.CommandsRun(), 1000u);
        if (!passed)
            return;
    }
}

}  // namespace

// The selection of a document window on a real document: its kinds, the
// gestures that change it under each set of select-mode bits, select all
// and deselect, and the results of commands.

#include "docview/selection/CTreeSelector.h"

#include "engine/objects/QVObjectCursor.h"
#include "widgets/services/LWidgetServices.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/docview/support/DocumentBuild.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks a CTreeSelector against a small real document, without a window. KeyServices installs
// itself as the widget services, so a test sets the held modifier keys by writing one field.
// SelectorDoc builds the document and maps short labels to its objects, which lets expected
// selections be written as plain text. The fixture joins these with a selector that starts with no
// mode bit, so a test that clicks must first switch one on. Tests then click, or apply a command's
// result, and compare the selection, its change stamp and the sequence's time range.
class KeyServices : public LWidgetServices
{
public:
    KeyServices() { Install(this); }
    ~KeyServices() override { Install(nullptr); }
    unsigned int GetCurrentModifiers() const override { return modifiers; }
    unsigned int modifiers = 0;
};

// Sequences "Intro" (tracks T1 and T2, single player P1 and multi-player M
// with subs M.1 and M.2) and "Verse"; free players "Deck" (single) and
// "Crowd" (multi, subs Crowd.1 and Crowd.2).
class SelectorDoc
{
public:
    // GoogleTest's fatal ASSERT macros can't be used in a constructor, so a failed build step here
    // is reported but the construction goes on.
    SelectorDoc()
    {
        QVTreeHandler* const h = BeginDocumentBuild(document);
        std::vector<QVObjectTrack*> tracks;
        QVObjectSequence* const intro = NewSequenceOfEmptyTracks(h, "Intro", 2, &tracks);
        QVObjectSequence* verse = nullptr;
        EXPECT_EQ(h->DoEasyNewSequenceEmpty(&verse, AKString("Verse")), 0);
        QVObjectPlayable* p1 = nullptr;
        QVObjectPlayable* m = nullptr;
        QVObjectPlayable* deck = nullptr;
        QVObjectPlayable* crowd = nullptr;
        // The third argument gives the number of subs: 0 makes a single player, 2 a multi-player
        // with two. The parent places it: intro here, nullptr below for the free players.
        EXPECT_EQ(h->DoEasyNewCursor(&p1, AKString("P1"), 0, 0.0, intro, kAKLinkModeLastChildren), 0);
        EXPECT_EQ(h->DoEasyNewCursor(&m, AKString("M"), 2, 0.0, intro, kAKLinkModeLastChildren), 0);
        EXPECT_EQ(h->DoEasyNewCursor(&deck, AKString("Deck"), 0, 0.0, nullptr, kAKLinkModeLastChildren), 0);
        EXPECT_EQ(h->DoEasyNewCursor(&crowd, AKString("Crowd"), 2, 0.0, nullptr, kAKLinkModeLastChildren), 0);
        // The history stays as the build left it: the tests undo nothing.
        h->DoEasyEnd();
        h->SynchronizeFLFastLinks();
        // The keys are the labels the tests use in their tables. They are kept by hand, so a
        // renamed or added object needs its entry here too.
        objects = {{"Intro", intro}, {"Verse", verse}, {"T1", tracks[0]}, {"T2", tracks[1]},
                   {"P1", p1},       {"M", m},         {"Deck", deck},    {"Crowd", crowd}};
        // Walks a separate list of labels, not the map, because the body adds entries to the map.
        // Sub index 0 of M becomes "M.1" and index 1 becomes "M.2".
        for (auto const& multi : {std::string("M"), std::string("Crowd")}) {
            auto* cursor = static_cast<QVObjectCursor*>(objects[multi]);
            EXPECT_EQ(cursor->GetFLSubAtomics().Count(), 2u);
            // Bounded by the real count rather than 2, so a wrong count fails the check above
            // without reading past the end.
            for (unsigned int i = 0; i < cursor->GetFLSubAtomics().Count(); ++i)
                objects[multi + "." + std::to_string(i + 1)] = cursor->GetFLSubAtomics()[i];
        }
    }

    // A label that isn't in the map throws std::out_of_range, where operator[] of the map would
    // quietly add a null object.
    QVObjectPoolable* operator[](std::string const& name) { return objects.at(name); }

    // The names of the selected objects, sorted, with "|t" for a time range.
    std::string Names(AKTreeSel const& selection) const
    {
        // Objects are matched by pointer, and a selected object without a label is left out of the
        // text. Sorting makes the result independent of click order: Verse then Intro, with a time
        // range, gives "Intro Verse|t".
        std::vector<std::string> names;
        for (unsigned int i = 0; i < selection.GetObjects().Count(); ++i)
            for (auto const& entry : objects)
                if (entry.second == selection.GetObjects()[i])
                    names.push_back(entry.first);
        std::sort(names.begin(), names.end());
        std::string text;
        for (std::string const& name : names)
            text += (text.empty() ? "" : " ") + name;
        return selection.HasTimeSel() ? text + "|t" : text;
    }

    // Builds a selection directly, without going through a selector, so no mode bit or kind rule
    // applies and mixed kinds are possible. Labels are split at white space; an empty text gives a
    // selection of no objects. No time range is set here: callers that need one add it with
    // SetTimeSel.
    AKTreeSel Selection(std::string const& names)
    {
        ATObjectArray<AKObject> list;
        std::istringstream in(names);
        for (std::string name; in >> name;)
            list.Push(objects.at(name));
        AKTreeSel selection(document.GetTree());
        selection.InitWithObjects(list);
        return selection;
    }

    TestDocument document;
    std::map<std::string, QVObjectPoolable*> objects;
};

class CTreeSelectorTest : public ::testing::Test
{
protected:
    // The order of these members matters. The services are in place before the document and
    // selector are built and are removed after both are gone, and the selector holds on to a
    // document that must outlive it.
    KeyServices keys;
    SelectorDoc doc;
    CTreeSelector selector{nullptr, &doc.document, doc.document.GetTree()};
};

}  // namespace

TEST_F(CTreeSelectorTest, KindsNeverMixObjects)
{
    struct Case {
        char const* names;
        // Passed to the computation as its own argument, since the selections built for these
        // cases carry no time range themselves.
        bool withTime;
        unsigned int kind;
    };
    // A kind needs every object to fit it. "M.1 Crowd.1" has two subs, yet M.1 counts as a player
    // of a sequence and Crowd.1 as a sub of a free player, so the result is none. "Intro" with
    // time is none as well, while "T1" with time is a track part.
    Case const cases[] = {
        {"", false, kCTreeSelKindNone},
        {"Intro Deck", false, kCTreeSelKindTopLevel},
        {"Deck Crowd", false, kCTreeSelKindTopLevel},
        {"P1 M", false, kCTreeSelKindSeqPlayers},
        {"P1 M.1", false, kCTreeSelKindSeqPlayers},  // a sub counts as its multi-player
        {"Crowd.1 Crowd.2", false, kCTreeSelKindSubPlayers},
        {"M.1 M.2", false, kCTreeSelKindSeqPlayers},
        {"T1 T2", false, kCTreeSelKindTracks},
        {"T1", true, kCTreeSelKindTrackPart},
        {"T1 P1", false, kCTreeSelKindNone},
        {"Intro", true, kCTreeSelKindNone},
        {"M.1 Crowd.1", false, kCTreeSelKindNone},
        {"Verse P1", false, kCTreeSelKindNone},
    };
    for (Case const& c : cases)
        EXPECT_EQ(CTreeSelector::LowComputeTreeSelType(doc.Selection(c.names), c.withTime), c.kind)
            << c.names << (c.withTime ? " with time" : "");
    EXPECT_EQ(CTreeSelector::LowComputeTreeSelType(AKTreeSel(), false), kCTreeSelKindNone) << "no tree";
}

TEST_F(CTreeSelectorTest, GesturesUnderEachSetOfSelectModeBits)
{
    struct Row {
        unsigned int bits;
        char const* before;  // clicked in order with shift held; "~" marks a click with time
        // A verb, then a label where the verb needs one. Modifier prefixes can be combined, as in
        // "shift-ctrl-click Deck".
        char const* gesture;
        // Written as Names() returns it: labels in sorted order, with "|t" at the end for a time
        // range. "Verse Intro" would never match.
        char const* after;
    };
    Row const rows[] = {
        // Nothing is selectable while every user of the selection is closed.
        {0, "", "click Intro", ""},
        {0, "", "select-all", ""},
        {kCTreeSelectModeInspector, "", "click Intro", "Intro"},
        // The last bit to go empties the selection; another open user keeps it.
        {kCTreeSelectModeInspector | kCTreeSelectModeMidi, "Intro", "close-inspector", "Intro"},
        {kCTreeSelectModeInspector, "Intro", "close-inspector", ""},
        {kCTreeSelectModeCommands, "Intro", "open-inspector", "Intro"},
        // Another kind replaces the selection, even when extending.
        {kCTreeSelectModeInspector, "P1", "shift-click T1", "T1"},
        {kCTreeSelectModeInspector, "Deck", "shift-click P1", "P1"},
        {kCTreeSelectModeInspector, "T1", "time-click T2", "T2|t"},
        {kCTreeSelectModeInspector, "~T1", "shift-click T2", "T2"},
        // Shift and command extend; alt, or no modifier, deselects first.
        {kCTreeSelectModeInspector, "Verse", "shift-click Intro", "Intro Verse"},
        {kCTreeSelectModeInspector, "Verse", "ctrl-click Deck", "Deck Verse"},
        {kCTreeSelectModeInspector, "Verse", "shift-ctrl-click Deck", "Deck Verse"},
        {kCTreeSelectModeInspector, "Verse", "alt-click Intro", "Intro"},
        {kCTreeSelectModeInspector, "Verse", "shift-alt-click Intro", "Intro"},
        {kCTreeSelectModeInspector, "Verse", "click Intro", "Intro"},
        {kCTreeSelectModeInspector, "Verse Intro", "toggle Verse", "Intro"},
        {kCTreeSelectModeInspector, "Verse", "deselect Verse", ""},
        // Select all widens within the kind.
        {kCTreeSelectModeInspector, "", "select-all", "Crowd Deck Intro Verse"},
        {kCTreeSelectModeInspector, "Deck", "select-all", "Crowd Deck Intro Verse"},
        {kCTreeSelectModeInspector, "P1", "select-all", "M P1"},
        {kCTreeSelectModeInspector, "T1", "select-all", "T1 T2"},
        {kCTreeSelectModeInspector, "Crowd.1", "select-all", "Crowd.1 Crowd.2"},
        {kCTreeSelectModeInspector, "~T1", "select-all", "T1|t"},
        {kCTreeSelectModeInspector, "Intro Verse", "deselect-all", ""},
        // Closing a multi-player's panel deselects its subs.
        {kCTreeSelectModeInspector, "Crowd.1 Crowd.2", "close Crowd", ""},
        {kCTreeSelectModeInspector, "M.1 P1", "close M", "P1"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(::testing::Message() << "bits " << row.bits << ", " << row.before << ": " << row.gesture);
        // Each row gets a new selector, but the document is shared by all rows, so what a row
        // leaves in its objects is still there for the next one.
        CTreeSelector s(nullptr, &doc.document, doc.document.GetTree());
        // The result isn't checked because the rows with no bits change nothing, and the call then
        // returns false.
        s.SetTreeSelectMode(row.bits, true);
        keys.modifiers = kLModifierShift;
        std::istringstream before(row.before);
        // These clicks skip DoDeselectAuto, so each adds to the one before when the kinds agree.
        // Each must succeed, so a row that lists objects here also needs a mode bit that allows
        // selecting.
        for (std::string name; before >> name;) {
            bool const withTime = name[0] == '~';
            EXPECT_TRUE(s.LowDoObjectSelect(doc[withTime ? name.substr(1) : name], withTime, 1));
        }
        // Opens every object so that the "close" gesture has an open panel to close; its first
        // call must report a change and its second must not.
        for (auto const& entry : doc.objects)
            entry.second->SetUserUIOpened(true);

        std::istringstream gesture(row.gesture);
        std::string verb;
        std::string name;
        gesture >> verb >> name;
        unsigned int mods = 0;
        if (verb.find("shift-") != std::string::npos)
            mods |= kLModifierShift;
        if (verb.find("ctrl-") != std::string::npos)
            mods |= kLModifierCommand;
        if (verb.find("alt-") != std::string::npos)
            mods |= kLModifierAlt;
        // Must be set before the gesture runs, since DoDeselectAuto decides by the held keys
        // whether to keep the selection. This also drops the shift held during the setup clicks.
        keys.modifiers = mods;
        unsigned int const stamp = s.GetChangeStamp();
        // An ordinary click is two steps: DoDeselectAuto clears the selection or keeps it
        // according to the modifiers, then the object is selected. The outcome of the second step
        // isn't checked here, because rows without a mode bit expect nothing to be selected.
        if (verb.size() >= 5 && verb.compare(verb.size() - 5, 5, "click") == 0 && verb != "time-click") {
            s.DoDeselectAuto();
            s.LowDoObjectSelect(doc[name], false, 1);
        } else if (verb == "time-click") {
            // No DoDeselectAuto here, so when T2 with time replaces T1, it is the change of kind
            // that removes T1 and not the modifiers.
            s.LowDoObjectSelect(doc[name], true, 1);
        } else if (verb == "toggle") {
            // The last argument picks the action: 2 toggles, 1 selects and 0 deselects.
            EXPECT_TRUE(s.LowDoObjectSelect(doc[name], false, 2));
        } else if (verb == "deselect") {
            EXPECT_TRUE(s.LowDoObjectSelect(doc[name], false, 0));
        } else if (verb == "select-all") {
            s.DoSelectAll();
        } else if (verb == "deselect-all") {
            s.DoDeselect(true);
        } else if (verb == "close-inspector") {
            EXPECT_TRUE(s.SetTreeSelectMode(kCTreeSelectModeInspector, false));
        } else if (verb == "open-inspector") {
            EXPECT_TRUE(s.SetTreeSelectMode(kCTreeSelectModeInspector, true));
        } else if (verb == "close") {
            EXPECT_TRUE(s.LowDoObjectOpen(doc[name], 0));
            EXPECT_FALSE(s.LowDoObjectOpen(doc[name], 0)) << "already closed";
        } else {
            // FAIL is fatal and leaves the test, so a misspelled verb also stops the rows after
            // it.
            FAIL() << "unknown gesture";
        }
        EXPECT_EQ(doc.Names(s.GetCurrentTreeSel()), row.after);
        // A selection that holds something must also have a kind; only an empty one may have none.
        bool const coherent = s.GetCurrentTreeSel().IsEmpty() || s.GetCurrentKind() != kCTreeSelKindNone;
        EXPECT_TRUE(coherent);
        // The texts are compared as written, so "~T1" and "T1|t" count as different and that
        // select-all row needs a new stamp too.
        if (row.bits != 0 && std::string(row.after) != row.before) {
            EXPECT_NE(s.GetChangeStamp(), stamp) << "every change raises the stamp";
        }
        // Checks each object's own state against the expected text. Spaces are put around the
        // labels so that "M" isn't found inside "M.1"; the second search catches the last label
        // before "|t", such as T2 in "T1 T2|t".
        for (auto const& entry : doc.objects)
            EXPECT_EQ(s.LowIsObjectSelected(entry.second, false),
                      (" " + std::string(row.after) + " ").find(" " + entry.first + " ") != std::string::npos ||
                          (" " + std::string(row.after)).find(" " + entry.first + "|") != std::string::npos)
                << entry.first << " in the node states";
    }
}

TEST_F(CTreeSelectorTest, TheCommandParameterTargetsASingleSelectedNode)
{
    selector.SetTreeSelectMode(kCTreeSelectModeCommands, true);
    EXPECT_TRUE(selector.LowDoObjectSelect(doc["Intro"], false, 1));
    AKTreeActionParam const& one = selector.GetCurrentParam().GetTreeActionParam();
    EXPECT_EQ(one.GetTreeSel().CountNodes(), 1u);
    EXPECT_EQ(one.GetTargetNode(), doc["Intro"]->GetNodeOwner());
    EXPECT_EQ(one.GetLinkMode(), kAKLinkModeLastChildren);
    EXPECT_TRUE(selector.IsUniqueSequenceSelected());

    // With shift held, DoDeselectAuto keeps Intro, so Verse joins it. Two nodes leave no single
    // target, hence the null target node below.
    keys.modifiers = kLModifierShift;
    selector.DoDeselectAuto();
    EXPECT_TRUE(selector.LowDoObjectSelect(doc["Verse"], false, 1));
    AKTreeActionParam const& two = selector.GetCurrentParam().GetTreeActionParam();
    EXPECT_EQ(two.GetTreeSel().CountNodes(), 2u);
    EXPECT_EQ(two.GetTargetNode(), nullptr);
    EXPECT_FALSE(selector.IsUniqueSequenceSelected());
}

TEST_F(CTreeSelectorTest, TimeRangesFollowTheSequenceAndResultsMoveAStillSequence)
{
    auto* intro = static_cast<QVObjectSequence*>(doc["Intro"]);
    selector.SetTreeSelectMode(kCTreeSelectModeInspector, true);
    intro->LowSetUserTimeAndSpan(10.0, 4.0, false);
    // Read back rather than assumed, so the checks hold for whatever the sequence stored. The user
    // time is the middle of the range: 10 with a span of 4 covers 8 to 12.
    double const time = intro->GetUserTime();
    double const span = intro->GetUserSpan();
    ASSERT_TRUE(selector.LowDoObjectSelect(doc["T1"], true, 1));
    ASSERT_TRUE(selector.GetCurrentTreeSel().HasTimeSel());
    AKTimeIntv const range = selector.GetCurrentTreeSel().GetTimeRange();
    EXPECT_DOUBLE_EQ(range.beg, time - span / 2.0);
    EXPECT_DOUBLE_EQ(range.end, time - span / 2.0 + span);
    EXPECT_TRUE(selector.LowIsObjectSelected(doc["T1"], true));
    EXPECT_FALSE(selector.LowIsObjectSelected(doc["T2"], true));

    // Deselecting with a reset takes the sequence's time range away.
    selector.DoDeselect(true);
    EXPECT_EQ(intro->GetUserSpan(), 0.0);
    EXPECT_TRUE(selector.GetCurrentTreeSel().IsEmpty());

    // A result with a time range on a sequence that is not playing moves
    // the sequence's own range there.
    AKTreeActionParam result(doc.document.GetTree());
    AKTreeSel resultSel = doc.Selection("T1 T2");
    // From 2 to 8 the middle is 5 and the length 6, the time and span expected of the sequence at
    // the end.
    resultSel.SetTimeSel(AKTimeIntv{2.0, 8.0});
    result.SetResultTreeSel(resultSel);
    unsigned int const stamp = selector.GetChangeStamp();
    selector.ApplyResultTreeSel(result);
    EXPECT_EQ(doc.Names(selector.GetCurrentTreeSel()), "T1 T2|t");
    EXPECT_NE(selector.GetChangeStamp(), stamp);
    EXPECT_TRUE(selector.LowIsObjectSelected(doc["T2"], true)) << "the node states follow the result";
    EXPECT_DOUBLE_EQ(intro->GetUserTime(), 5.0);
    EXPECT_DOUBLE_EQ(intro->GetUserSpan(), 6.0);
}

// A command's result range (an undo or a redo of a track-part edit too)
// becomes the time selection as a person's own: never before the tracks.
TEST_F(CTreeSelectorTest, AResultRangeBeforeTheTracksSelectsFromZero)
{
    auto* intro = static_cast<QVObjectSequence*>(doc["Intro"]);
    // Without a mode bit a result like this would not be applied, and the sequence would keep the
    // range set in the loop.
    selector.SetTreeSelectMode(kCTreeSelectModeInspector, true);
    struct Row {
        char const* what;
        AKTimeIntv range;
        double begin, end;
    } const rows[] = {
        {"across 0: the end stays", {-3.5, 1.0}, 0.0, 1.0},
        {"wholly before 0: the length from 0", {-5.0, -1.0}, 0.0, 4.0},
        {"after 0: as given", {0.5, 2.0}, 0.5, 2.0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // Puts the range back to 8 to 12 before each row, so a result that isn't applied can't
        // pass on the values of the row before.
        intro->LowSetUserTimeAndSpan(10.0, 4.0, false);
        AKTreeActionParam result(doc.document.GetTree());
        AKTreeSel resultSel = doc.Selection("T1");
        resultSel.SetTimeSel(row.range);
        result.SetResultTreeSel(resultSel);
        selector.ApplyResultTreeSel(result);
        // Turns middle and span back into a beginning and an end. For -5 to -1 the length of 4 is
        // kept from 0, so the sequence should hold time 2 and span 4.
        EXPECT_DOUBLE_EQ(intro->GetUserTime() - intro->GetUserSpan() / 2.0, row.begin);
        EXPECT_DOUBLE_EQ(intro->GetUserTime() + intro->GetUserSpan() / 2.0, row.end);
    }
}

// The commands over the selection (copy, cut, bounce of a part...) take the
// part of it the view shows: one read from a file to begin before the
// tracks is taken from 0, and the sequence keeps it as it was read.
TEST_F(CTreeSelectorTest, TheTimeRangeOfASelectionBeforeTheTracksIsThePartShown)
{
    auto* intro = static_cast<QVObjectSequence*>(doc["Intro"]);
    selector.SetTreeSelectMode(kCTreeSelectModeInspector, true);
    struct Row {
        char const* what;
        double time, span;
        AKTimeIntv range;
    } const rows[] = {
        {"across 0", 0.5, 3.0, {0.0, 2.0}},
        {"wholly before 0: none", -3.0, 2.0, kAKNullTimeIntv},
        {"after 0", 3.0, 2.0, {2.0, 4.0}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        selector.DoDeselect(false);
        intro->LowSetUserTimeAndSpan(row.time, row.span, false);
        ASSERT_TRUE(selector.LowDoObjectSelect(doc["T1"], true, 1));
        // Holds for the row wholly before 0 too: the selection still counts as having a time
        // range, although the range it returns is the null one.
        ASSERT_TRUE(selector.GetCurrentTreeSel().HasTimeSel());
        EXPECT_EQ(selector.GetCurrentTreeSel().GetTimeRange(), row.range);
        // Compared exactly, because selecting must only read the sequence's range. An applied
        // result differs: it writes its corrected range into the sequence.
        EXPECT_EQ(intro->GetUserTime(), row.time);
        EXPECT_EQ(intro->GetUserSpan(), row.span);
    }
}

TEST_F(CTreeSelectorTest, ResultsApplyWithoutAModeBitOnlyForTrackPartMoves)
{
    // No mode bit is set in this test, so the action name alone decides whether the same result is
    // applied.
    AKTreeActionParam result(doc.document.GetTree());
    result.SetResultTreeSel(doc.Selection("Intro"));
    result.SetActionName(kQVCmdID_SequenceNewEmpty, AKString("New"));
    selector.ApplyResultTreeSel(result);
    EXPECT_TRUE(selector.GetCurrentTreeSel().IsEmpty());

    result.SetActionName(kQVCmdID_TrackPartMoveOrCopy, AKString("Move"));
    selector.ApplyResultTreeSel(result);
    EXPECT_EQ(doc.Names(selector.GetCurrentTreeSel()), "Intro");
}

TEST_F(CTreeSelectorTest, ModeBitsChangeOnlyWhenTheyDiffer)
{
    EXPECT_FALSE(selector.SetTreeSelectMode(0, true));
    // Clearing a bit that isn't set reports no change, just as setting one that is already set
    // does below.
    EXPECT_FALSE(selector.SetTreeSelectMode(kCTreeSelectModeMidi, false));
    EXPECT_TRUE(selector.SetTreeSelectMode(kCTreeSelectModeMidi, true));
    EXPECT_FALSE(selector.SetTreeSelectMode(kCTreeSelectModeMidi, true));
    EXPECT_EQ(selector.GetTreeSelectMode(), kCTreeSelectModeMidi);
}

TEST_F(CTreeSelectorTest, AResultKeepsThePlayheadOfAPlayingSequence)
{
    auto* intro = static_cast<QVObjectSequence*>(doc["Intro"]);
    selector.SetTreeSelectMode(kCTreeSelectModeCommands, true);
    intro->LowSetUserTimeAndSpan(10.0, 4.0, false);
    double const time = intro->GetUserTime();
    double const span = intro->GetUserSpan();
    // Both conditions are fatal if they fail: with nothing playing in Intro, the result would move
    // its range to time 5 and span 6, and the checks below would test the wrong case.
    ASSERT_TRUE(static_cast<QVObjectPlayable*>(doc["P1"])->SetUserPlay(1));
    ASSERT_TRUE(intro->IsFLSomeSubPlaying());

    AKTreeActionParam result(doc.document.GetTree());
    AKTreeSel resultSel = doc.Selection("T1");
    resultSel.SetTimeSel(AKTimeIntv{2.0, 8.0});
    result.SetResultTreeSel(resultSel);
    selector.ApplyResultTreeSel(result);
    EXPECT_EQ(doc.Names(selector.GetCurrentTreeSel()), "T1|t") << "the selection follows";
    EXPECT_EQ(intro->GetUserTime(), time) << "the playhead does not";
    EXPECT_EQ(intro->GetUserSpan(), span);
}

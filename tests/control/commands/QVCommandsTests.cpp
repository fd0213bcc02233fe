// The command table: every entry found by its ID is its named instance with
// the texts of its row, the IDs run without a gap from 8193 to 8300, IDs
// outside give the null command, and the texts shown for a command fall back
// from the short and popup labels to the menu label.

#include "control/commands/QVCommandShortcut.h"
#include "control/commands/QVCommands.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace {

// One expected table entry, kept as plain literals so that the test compares the built table with
// values written out here and not with the constants that the table itself may use. The short
// label, the popup label and the icon are left to Labels because few commands have them.
struct Row {
    // Compared by address with what GetByID returns, so a copy holding the same ID and texts would
    // not pass.
    QVCommandInfo const* instance;
    int id;
    // The seven rows that hold "xxxx" have the same IDs that the hidden-command test expects:
    // 8193, 8194, 8195, 8216, 8217, 8223 and 8231. A change to one list has to be matched in the
    // other.
    char const* menuLabel;
    // Words parted by spaces, the key first and then its modifiers, as in "S SHIFT ALT". A TICK at
    // the end marks a toggle and may stand alone, as for 8246. An empty text means the command has
    // no shortcut.
    char const* shortcut;
};

// Every command in ID order.
Row const kRows[] = {
    {&kQVCmd_GlobalSetVerboseLevel, 8193, "xxxx", ""},
    {&kQVCmd_GlobalSetRandomSeed, 8194, "xxxx", ""},
    {&kQVCmd_GlobalSetTreatExtraIntv, 8195, "xxxx", ""},
    {&kQVCmd_ApplicationLaunchScript, 8196, "Launch JavaScript...", "R"},
    {&kQVCmd_ApplicationLaunchLastScript, 8197, "Relaunch Last JavaScript", "R SHIFT"},
    {&kQVCmd_ApplicationLoadSounds, 8198, "Load Sounds...", ""},
    {&kQVCmd_ApplicationRetrieveLostSounds, 8199, "Retrieve Lost Sounds...", ""},
    {&kQVCmd_ApplicationPurgeUnusedSounds, 8200, "Purge Unused Sounds...", ""},
    {&kQVCmd_ApplicationShowAbout, 8201, "About Orvel-Player...", ""},
    {&kQVCmd_ApplicationShowAppHome, 8202, "Home And Documentation...", "F1"},
    {&kQVCmd_ApplicationShowWebHelp, 8203, "Online Documentation...", ""},
    {&kQVCmd_ApplicationShowWebSite, 8204, "Web Site...", ""},
    {&kQVCmd_ApplicationShowPreferences, 8205, "Preferences...", ","},
    {&kQVCmd_ApplicationShowPrefAudioSetup, 8206, "Audio And Midi Setup...", "A ALT"},
    {&kQVCmd_ApplicationShowPrefRecordSetup, 8207, "Record Setup...", ""},
    {&kQVCmd_ApplicationShowProviders, 8208, "Loaded Sounds...", "S SHIFT ALT"},
    {&kQVCmd_ApplicationShowBouncers, 8209, "Current Bounces...", "B SHIFT ALT"},
    {&kQVCmd_ApplicationShowCursorModels, 8210, "Custom Players...", "P SHIFT ALT"},
    {&kQVCmd_ApplicationShowPlugins, 8211, "Audio Plugins...", "L SHIFT ALT"},
    {&kQVCmd_ApplicationShowPluginPresets, 8212, "Audio Plugins Presets...", "R SHIFT ALT"},
    {&kQVCmd_ApplicationShowMiscTest, 8213, "Miscellaneous Test...", "T SHIFT ALT"},
    {&kQVCmd_ApplicationShowConsole, 8214, "Show Console", "C SHIFT ALT TICK"},
    {&kQVCmd_ApplicationClearConsole, 8215, "Clear Console", ""},
    {&kQVCmd_ApplicationLogInfo, 8216, "xxxx", ""},
    {&kQVCmd_ApplicationLogInfoAll, 8217, "xxxx", ""},
    {&kQVCmd_ApplicationQuit, 8218, "Quit", "Q"},
    {&kQVCmd_DocumentNew, 8219, "New Document", "N"},
    {&kQVCmd_DocumentOpen, 8220, "Open...", "O"},
    {&kQVCmd_DocumentOpenRecent, 8221, "Open Recent", ""},
    {&kQVCmd_DocumentOpenRecentClear, 8222, "Clear Menu", ""},
    {&kQVCmd_DocumentActivate, 8223, "xxxx", ""},
    {&kQVCmd_DocumentClose, 8224, "Close", "W"},
    {&kQVCmd_DocumentSave, 8225, "Save", "S"},
    {&kQVCmd_DocumentSaveAs, 8226, "Save As...", "S SHIFT"},
    {&kQVCmd_DocumentShowProperties, 8227, "Document Properties...", ""},
    {&kQVCmd_DocumentResetAllStartKeys, 8228, "Reset Starter Keys", ""},
    {&kQVCmd_DocumentResetAllMutesAndSolos, 8229, "Reset Mutes And Solos", ""},
    {&kQVCmd_DocumentStopAllPlayers, 8230, "Stop All Players", ". SHIFT"},
    {&kQVCmd_DocumentLogInfo, 8231, "xxxx", ""},
    {&kQVCmd_EditUndo, 8232, "Undo", "Z"},
    {&kQVCmd_EditRedo, 8233, "Redo", "Z SHIFT"},
    {&kQVCmd_EditSelectAll, 8234, "Select All", "A"},
    {&kQVCmd_EditSelectNone, 8235, "Deselect", "A SHIFT"},
    {&kQVCmd_EditCut, 8236, "Cut", "X"},
    {&kQVCmd_EditCopy, 8237, "Copy", "C"},
    {&kQVCmd_EditPaste, 8238, "Paste", "V"},
    {&kQVCmd_EditPasteModel, 8239, "Paste Model", ""},
    {&kQVCmd_EditDuplicate, 8240, "Duplicate", "D"},
    {&kQVCmd_EditDelete, 8241, "Delete", "DEL"},
    {&kQVCmd_EditRename, 8242, "Rename...", ""},
    {&kQVCmd_ViewShowHideCommands, 8243, "Show Commands Drawer", "M TICK"},
    {&kQVCmd_ViewShowHideSupplies, 8244, "Show Supplies Drawer", "U TICK"},
    {&kQVCmd_ViewLockUnlockLayer, 8245, "Lock Layer", "L TICK"},
    {&kQVCmd_ViewSequenceToFit, 8246, "Lock Sequence To Fit", "TICK"},
    {&kQVCmd_ViewZoomDefault, 8247, "Zoom By Default", ""},
    {&kQVCmd_ViewZoomIn, 8248, "Zoom In", "+"},
    {&kQVCmd_ViewZoomOut, 8249, "Zoom Out", "-"},
    {&kQVCmd_ViewToggleFullScreen, 8250, "Enter / Exit Full Screen", "F"},
    {&kQVCmd_ViewShowHideInspector, 8251, "Show Inspector", "I TICK"},
    {&kQVCmd_ViewShowHideInspectorMidi, 8252, "Show Midi Inspector", "J TICK"},
    {&kQVCmd_ViewShowHideInstantHelp, 8253, "Show Instant Help", "F2 TICK"},
    {&kQVCmd_ViewShowHideTooltips, 8254, "Show Tooltips", "T TICK"},
    {&kQVCmd_ViewReloadAppear, 8255, "Reload Appearence Setup", "F5"},
    {&kQVCmd_SequenceNewEmpty, 8256, "New Sequence", ""},
    {&kQVCmd_SequenceNewWithEmptyTrack, 8257, "New Sequence", "K SHIFT"},
    {&kQVCmd_SequenceNewWithTrackParts, 8258, "New Sequence With Track-Parts", ""},
    {&kQVCmd_SequenceNewWithSound, 8259, "New Sequence With Sound...", ""},
    {&kQVCmd_SequenceNewWithSounds, 8260, "New Sequences With Sounds...", ""},
    {&kQVCmd_SequenceNewWithRandom, 8261, "New Sequence With Random", ""},
    {&kQVCmd_SequenceAddNewCursor, 8262, "Add Player To Sequence", ""},
    {&kQVCmd_SequenceAddNewTrack, 8263, "Add Track To Sequence", ""},
    {&kQVCmd_SequenceAddNewTrackWithSound, 8264, "Add Track With Sound To Sequence", ""},
    {&kQVCmd_SequenceGroup, 8265, "Mix Sequences", ""},
    {&kQVCmd_SequenceBounce, 8266, "Bounce Sequence", ""},
    {&kQVCmd_CursorNew, 8267, "New Player", "K"},
    {&kQVCmd_CursorAddNewAtomic, 8268, "Add Sub To Player", ""},
    {&kQVCmd_CursorGroup, 8269, "Group Players", "G"},
    {&kQVCmd_CursorAttach, 8270, "Attach Players", ""},
    {&kQVCmd_CursorDetach, 8271, "Detach Players", ""},
    {&kQVCmd_PlayablePlug, 8272, "Attach Plugin", ""},
    {&kQVCmd_PlayablePlugNone, 8273, "Detach Plugin", ""},
    {&kQVCmd_SmartMoveTo, 8274, "Move To", ""},
    {&kQVCmd_SmartCopyTo, 8275, "Copy To", ""},
    {&kQVCmd_SmartAssociateObjects, 8276, "Associate", ""},
    {&kQVCmd_TrackShowHideDualChannels, 8277, "Show Tracks Dual-Channels", "C ALT TICK"},
    {&kQVCmd_TrackShowHideMarkers, 8278, "Show Tracks Markers", "M ALT TICK"},
    {&kQVCmd_TrackShowHideRegions, 8279, "Show Tracks Regions", "R ALT TICK"},
    {&kQVCmd_TrackReinitWithSound, 8280, "Reinit Track With Sound", ""},
    {&kQVCmd_TrackInsertSound, 8281, "Insert Sound in Track", ""},
    {&kQVCmd_TrackPartCut, 8282, "Cut Track Selection", ""},
    {&kQVCmd_TrackPartCopy, 8283, "Copy Track Selection", ""},
    {&kQVCmd_TrackPartPaste, 8284, "Paste Track Selection", ""},
    {&kQVCmd_TrackPartDuplicate, 8285, "Duplicate Track Selection", ""},
    {&kQVCmd_TrackPartDelete, 8286, "Delete Track Selection", ""},
    {&kQVCmd_TrackPartReset, 8287, "Reset Track", ""},
    {&kQVCmd_TrackPartExtract, 8288, "Extract Track Selection", ""},
    {&kQVCmd_TrackPartCrop, 8289, "Crop Track Selection", ""},
    {&kQVCmd_TrackPartMoveOrCopy, 8290, "Move or Copy Track Selection", ""},
    {&kQVCmd_TrackPartErase, 8291, "Erase Track Selection", ""},
    {&kQVCmd_TrackPartSilent, 8292, "Silent Track Selection", ""},
    {&kQVCmd_TrackPartScale, 8293, "Scale Track Selection", ""},
    {&kQVCmd_TrackPartReverse, 8294, "Reverse Track Selection", ""},
    {&kQVCmd_TrackPartBounce, 8295, "Bounce Track Selection", ""},
    {&kQVCmd_TrackPartZxperScale, 8296, "Scale Track Selection", ""},
    {&kQVCmd_TrackPartZxperRepeat, 8297, "Repeat Track Selection", ""},
    {&kQVCmd_TrackPartZxperMingle, 8298, "Mingle Track Selection", ""},
    {&kQVCmd_TrackPartZxperStretch, 8299, "Stretch-Test Track Selection", ""},
    {&kQVCmd_DragTrackMarkerMove, 8300, "Move Marker", ""},
};

// The texts of a command that has at least one of the three. An ID with no row here is expected to
// have all three empty, so a label or icon added to the table without a row here makes the first
// test fail.
struct Labels {
    int id;
    char const* shortLabel;
    char const* popupLabel;
    // Compared as text only; these tests do not open the image.
    char const* icon;
};

// The only entries with a short label, a popup label or an icon.
Labels const kLabelled[] = {
    {8236, "", "", "ButPopupCut.png"},
    {8237, "", "", "ButPopupCopy.png"},
    {8238, "", "Paste In", "ButPopupPaste.png"},
    {8240, "", "", "ButPopupDuplicate.png"},
    {8241, "", "", "ButPopupDelete.png"},
    {8246, "", "To Fit", "ButPopupSeqToFit.png"},
    {8262, "Add Player", "Add Player In", "ButPopupAddSub.png"},
    {8263, "Add Track", "Add Track In", "ButPopupAddSub.png"},
    {8265, "Mix", "", ""},
    {8266, "Bounce", "Bounce", "ButPopupBounce.png"},
    {8268, "Add Sub", "Add Sub In", "ButPopupAddSub.png"},
    {8269, "Group", "", ""},
    {8270, "Attach", "", ""},
    {8271, "Detach", "", ""},
    {8282, "Cut", "", ""},
    {8283, "Copy", "", ""},
    {8284, "Paste", "", ""},
    {8285, "Duplicate", "", ""},
    {8286, "Delete", "", ""},
    {8287, "Reset", "", ""},
    {8288, "Extract", "", ""},
    {8289, "Crop", "", ""},
    {8290, "Move or Copy", "", ""},
    {8291, "Erase", "", ""},
    {8292, "Silent", "", ""},
    {8293, "Scale", "", ""},
    {8294, "Reverse", "", ""},
    {8295, "Bounce", "", ""},
    {8296, "Scale", "", ""},
    {8297, "Repeat", "", ""},
    {8298, "Mingle", "", ""},
    {8299, "Stretch-Test", "", ""},
};

// Tests that read the table use this fixture; the one that constructs its own QVCommandInfo does
// without it.
class QVCommandsTest : public ::testing::Test
{
protected:
    // GoogleTest calls this once, before the first test of the suite, so the entries are filled in
    // before a lookup or a read of a named instance. The tests share the built table and may run
    // in any order, since the one that rebuilds it expects the same contents afterwards.
    static void SetUpTestSuite() { QVCommands::BuildCommandInfoList(); }
};

// Checks that a lookup ended at the one shared null instance, with ID 0 and six empty texts.
// Callers can therefore read a command found by a bad ID without testing for a null pointer.
void ExpectNullCommand(QVCommandInfo const* entry)
{
    // A fatal check, since the lines below dereference the entry. It leaves this helper only; the
    // calling test goes on with its next ID.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, &kQVCmd_Null);
    EXPECT_EQ(entry->GetCommandID(), 0);
    // Taking these addresses compiles only because the getters return references to texts the
    // entry holds; a getter returning by value would break the loop.
    for (AKString const* text : {&entry->GetName(), &entry->GetMenuLabel(), &entry->GetShortcutText(),
                                 &entry->GetShortLabel(), &entry->GetPopupLabel(), &entry->GetIconFileName()})
        EXPECT_TRUE(text->IsEmpty());
}

// Walks the expected rows and the table side by side. Each ID has to lead to the named instance,
// and that instance has to carry the texts of its row in kRows and, where there is one, of its row
// in kLabelled.
TEST_F(QVCommandsTest, EveryEntryIsItsInstanceWithTheTextsOfItsRow)
{
    // Has to be fatal and come first: the loop indexes kRows up to kQVCommandCount, so a shorter
    // list would be read past its end. With IDs 8193 to 8300 the count is 8300 - 8193 + 1 = 108.
    ASSERT_EQ(std::size(kRows), kQVCommandCount);
    // Indexes the sparse rows by ID. If kLabelled held an ID twice, the later row would silently
    // win.
    std::map<int, Labels> labelled;
    for (Labels const& labels : kLabelled)
        labelled[labels.id] = labels;

    // Collects the instances found so far. An insert that reports false means two IDs led to the
    // same object.
    std::set<QVCommandInfo const*> instances;
    for (unsigned int i = 0; i < kQVCommandCount; ++i) {
        Row const& row = kRows[i];
        SCOPED_TRACE(row.id);
        // Ties the position to the ID, which proves there is no gap and no row out of order: i = 0
        // gives 8193 and i = 107 gives 8300.
        EXPECT_EQ(row.id, kQVCommandIDFirst + static_cast<int>(i));
        QVCommandInfo const* entry = QVCommands::GetByID(row.id);
        EXPECT_EQ(entry, row.instance);
        EXPECT_TRUE(instances.insert(entry).second);
        EXPECT_EQ(entry->GetCommandID(), row.id);
        // No command of the table has a name; the texts shown come from the labels.
        EXPECT_TRUE(entry->GetName().IsEmpty());
        EXPECT_EQ(entry->GetMenuLabel().StdString(), row.menuLabel);
        EXPECT_EQ(entry->GetShortcutText().StdString(), row.shortcut);

        // Stands in for a missing kLabelled row so that the checks below need no branch. ID 8193
        // is compared with three empty texts, while 8238 is found in the map and compared with "",
        // "Paste In" and "ButPopupPaste.png".
        Labels const none = {row.id, "", "", ""};
        auto const found = labelled.find(row.id);
        Labels const& labels = found != labelled.end() ? found->second : none;
        EXPECT_EQ(entry->GetShortLabel().StdString(), labels.shortLabel);
        EXPECT_EQ(entry->GetPopupLabel().StdString(), labels.popupLabel);
        EXPECT_EQ(entry->GetIconFileName().StdString(), labels.icon);
    }
    // Closes the range at its upper end: together with the count and the gapless IDs, it shows
    // that the first and last constants and the count agree.
    EXPECT_EQ(kRows[kQVCommandCount - 1].id, kQVCommandIDLast);
}

// Samples both ends and the middle of the range. A constant inserted or removed in between shifts
// those after it, which the two literal numbers at the end catch even when the constants and the
// instances shift together.
TEST_F(QVCommandsTest, IDConstantsNameTheirEntries)
{
    EXPECT_EQ(kQVCmdID_GlobalSetVerboseLevel, kQVCommandIDFirst);
    EXPECT_EQ(kQVCmdID_DragTrackMarkerMove, kQVCommandIDLast);
    EXPECT_EQ(kQVCmd_DocumentOpen.GetCommandID(), kQVCmdID_DocumentOpen);
    EXPECT_EQ(kQVCmd_TrackPartZxperStretch.GetCommandID(), kQVCmdID_TrackPartZxperStretch);
    EXPECT_EQ(kQVCmdID_CursorNew, 8267);
    // Also the lower bound of the track-part range that the shortcut test relies on.
    EXPECT_EQ(kQVCmdID_TrackPartCut, 8282);
}

TEST_F(QVCommandsTest, IDsOutsideTheTableGiveTheNullCommand)
{
    // The neighbours 8192 and 8301 catch a bound that is off by one, and 0 is the null command's
    // own ID. INT_MIN is there because a lookup that subtracted 8193 from it as an int would
    // overflow before any range check on the result.
    for (int id : {kQVCommandIDFirst - 1, kQVCommandIDLast + 1, 0, -5, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(id);
        ExpectNullCommand(QVCommands::GetByID(id));
    }
    ExpectNullCommand(&kQVCmd_Null);
}

// A second build has to refill the same objects, so that pointers and references taken before it
// still lead to the right command.
TEST_F(QVCommandsTest, RebuildingGivesTheSameTable)
{
    QVCommandInfo const& held = kQVCmd_SequenceNewWithSounds;
    // A copy, unlike the reference above, so it keeps the ID and label from before the rebuild for
    // comparison.
    QVCommandInfo const before = held;
    QVCommands::BuildCommandInfoList();
    EXPECT_EQ(QVCommands::GetByID(kQVCmdID_SequenceNewWithSounds), &held);
    EXPECT_EQ(held.GetCommandID(), before.GetCommandID());
    EXPECT_EQ(held.GetMenuLabel(), before.GetMenuLabel());
    // The literal pins the text itself, independently of the copy.
    EXPECT_EQ(held.GetMenuLabel().StdString(), "New Sequences With Sounds...");
}

// A menu label does not identify a command. IDs 8256 and 8257 both read "New Sequence" and differ
// in their shortcut, "" against "K SHIFT".
TEST_F(QVCommandsTest, SharedMenuLabelsStayDistinctCommands)
{
    EXPECT_EQ(kQVCmd_SequenceNewEmpty.GetMenuLabel(), kQVCmd_SequenceNewWithEmptyTrack.GetMenuLabel());
    EXPECT_NE(kQVCmd_SequenceNewEmpty.GetShortcutText(), kQVCmd_SequenceNewWithEmptyTrack.GetShortcutText());
    EXPECT_EQ(kQVCmd_TrackPartScale.GetMenuLabel(), kQVCmd_TrackPartZxperScale.GetMenuLabel());
    // These two, 8293 and 8296, have the same menu label, short label and empty shortcut, so only
    // the ID and the address tell them apart.
    EXPECT_NE(&kQVCmd_TrackPartScale, &kQVCmd_TrackPartZxperScale);
}

// Collects the hidden IDs over the whole range and compares complete sets, so a command hidden by
// mistake fails the test just as one shown by mistake does.
TEST_F(QVCommandsTest, HiddenCommandsAreThoseReachedByIDOnly)
{
    std::set<int> hidden;
    for (int id = kQVCommandIDFirst; id <= kQVCommandIDLast; ++id) {
        if (QVCommands::GetByID(id)->IsHidden())
            hidden.insert(id);
    }
    EXPECT_EQ(hidden, (std::set<int>{8193, 8194, 8195, 8216, 8217, 8223, 8231}));
}

// The button text is the short label, or else the menu label; it passes over the popup label. The
// popup tip tries the popup label, then the short label, then the menu label.
TEST_F(QVCommandsTest, ShownTextsFallBackToTheMenuLabel)
{
    struct Case {
        QVCommandInfo const* entry;
        char const* button;
        char const* popupTip;
    };
    // Paste has only a popup label, so its button stays "Paste" while its tip is "Paste In". Group
    // Players has only a short label, and its tip is "Group", not "Group Players", which shows
    // that the short label comes before the menu label.
    Case const cases[] = {
        {&kQVCmd_DocumentOpen, "Open...", "Open..."},                   // no short or popup label
        {&kQVCmd_EditPaste, "Paste", "Paste In"},                       // popup label only
        {&kQVCmd_CursorGroup, "Group", "Group"},                        // short label only
        {&kQVCmd_SequenceAddNewCursor, "Add Player", "Add Player In"},  // both
        {&kQVCmd_ViewSequenceToFit, "Lock Sequence To Fit", "To Fit"},  // popup label only
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.entry->GetCommandID());
        EXPECT_EQ(c.entry->GetButtonLabel().StdString(), c.button);
        EXPECT_EQ(c.entry->GetPopupTip().StdString(), c.popupTip);
    }
}

// Builds its own entry, so it needs neither the fixture nor a built table.
TEST(QVCommandInfoTest, NullTextsGiveEmptyStrings)
{
    // The first text is the name and the second the menu label; the four after them are the
    // shortcut, the short label, the popup label and the icon in some order, all null here. Each
    // null has to read as an empty string.
    QVCommandInfo const entry(8300, nullptr, "Move Marker", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(entry.GetCommandID(), 8300);
    EXPECT_EQ(entry.GetMenuLabel().StdString(), "Move Marker");
    for (AKString const* text : {&entry.GetName(), &entry.GetShortcutText(), &entry.GetShortLabel(),
                                 &entry.GetPopupLabel(), &entry.GetIconFileName()})
        EXPECT_TRUE(text->IsEmpty());
    // With the popup and short labels both empty, the tip falls through to the menu label.
    EXPECT_EQ(entry.GetPopupTip().StdString(), "Move Marker");
}

// Each shortcut text of the table reads as a keystroke, except the empty ones
// and the toggle mark alone; none of the track-part commands has one.
TEST_F(QVCommandsTest, EveryShortcutOfTheTableNamesAKey)
{
    // Reads the shortcuts from kRows; the first test is what ties these texts to the built table.
    for (Row const& row : kRows) {
        SCOPED_TRACE(row.id);
        std::string const words = row.shortcut;
        QVCommandShortcut const shortcut = QVCommandShortcut::Parse(AKString(row.shortcut));
        // "M TICK" has to give a keystroke and a toggle, "TICK" alone a toggle without a
        // keystroke, and "" neither.
        EXPECT_EQ(shortcut.HasKeystroke(), !words.empty() && words != "TICK");
        EXPECT_EQ(shortcut.mIsToggle, words.find("TICK") != std::string::npos);
        // Both ends are included, 8282 to 8299; 8300, the marker move, lies outside. This pins the
        // missing shortcuts separately, since the check above would accept one if a row gained it.
        if (row.id >= kQVCmdID_TrackPartCut && row.id <= kQVCmdID_TrackPartZxperStretch) {
            EXPECT_FALSE(shortcut.HasKeystroke());
        }
    }
}

}  // namespace

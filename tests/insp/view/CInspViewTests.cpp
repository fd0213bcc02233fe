// The inspector column on a real document: which blocks the selection
// brings, their places and heights, the Empty block's message, the
// select-mode bit and idling that follow the column's visibility, the
// title bars, and the column painted into an image.

#include "insp/rubrics/CInspRubricObject.h"
#include "insp/rubrics/CInspRubricSeqParams.h"
#include "insp/view/CInspHeadTitle.h"

#include "app/toolkit/JCComponentDump.h"
#include "tests/app/support/JCModalDriver.h"

#include "tests/insp/support/InspFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Indexed with the same number as GetRubric, so the order must follow the column's blocks. A block
// added to the column needs its name at the same place here, or Layout would read a wrong name or
// run past the end.
char const* const kRubricNames[] = {"Empty",       "Object", "Selection", "SeqParams", "Player",
                                    "TrackParams", "Route",  "Regions",   "Plugin"};

// Adds to the inspector's document a one-line text of the column's layout, so that a whole
// arrangement can be compared with a single string.
class CInspViewTest : public InspectorTest
{
protected:
    // The visible blocks, top to bottom: "Name y h".
    std::string Layout() const
    {
        std::string text;
        for (unsigned int i = 0; i < view->GetRubricCount(); ++i) {
            CInspRubric* const rubric = view->GetRubric(i);
            if (!rubric->isVisible())
                continue;
            if (!text.empty())
                text += ", ";
            // Positions are relative to the parent that holds the blocks, not to the column, so
            // scrolling does not change the text.
            text += std::string(kRubricNames[i]) + " " + std::to_string(rubric->getY()) + " " +
                    std::to_string(rubric->getHeight());
        }
        return text;
    }
};

TEST_F(CInspViewTest, TheSelectionChoosesTheBlocksAndTheirPlaces)
{
    struct Case {
        char const* names;
        char const* layout;
        char const* title;  // of the block heading the column
        char const* message;
    };
    // Hidden blocks leave no gap, so a block starts where the one above it ends: for "Intro" 180 +
    // 244 = 424, then 424 + 212 = 636. "Verse" has no track and so no Selection block, which moves
    // SeqParams up to 180. Two tracks of one sequence still get blocks, while two players, or a
    // sequence with a player, fall back to the Empty block and its message.
    Case const cases[] = {
        {"", "Empty 0 84", "Inspector", "Select an Object to Inspect"},
        {"Deck Crowd", "Empty 0 84", "Inspector", "<Multiple Selection>"},
        {"Intro Deck", "Empty 0 84", "Inspector", "<Multiple Selection>"},
        {"Intro", "Object 0 180, Selection 180 244, SeqParams 424 212, Plugin 636 180", "Sequence", ""},
        {"Verse", "Object 0 180, SeqParams 180 212, Plugin 392 180", "Sequence", ""},
        {"Deck", "Object 0 180, Player 180 436, Plugin 616 180", "Single-Player", ""},
        {"Crowd", "Object 0 180, Player 180 436, Plugin 616 180", "Multi-Player", ""},
        {"Crowd.1", "Object 0 180, Player 180 436, Plugin 616 180", "Sub-Player", ""},
        {"P1", "Object 0 180, Player 180 436, Plugin 616 180", "Single-Player", ""},
        {"T1", "Object 0 180, Selection 180 244, TrackParams 424 84, Route 508 148, Regions 656 244", "Track", ""},
        {"T1 T2", "Object 0 180, Selection 180 244", "2 Tracks", ""},
    };
    for (Case const& c : cases) {
        Select(c.names);
        EXPECT_EQ(Layout(), c.layout) << c.names;
        // Either the Empty block, index 0, or the Object block, index 1, heads the column, and the
        // heading one carries the title.
        unsigned int const head = view->GetRubric(kCInspRubricObject)->isVisible() ? 1 : 0;
        EXPECT_EQ(view->GetRubric(head)->GetRubricTitle().toStdString(), c.title) << c.names;
        if (head == 0) {
            EXPECT_EQ(Rubric<CInspRubricEmpty>(0).GetMessage().toStdString(), c.message) << c.names;
        }
        for (unsigned int i = 0; i < view->GetRubricCount(); ++i)
            if (view->GetRubric(i)->isVisible()) {
                // The tallest layouts here end at 900, the column's own height, so no scroll bar
                // takes away from the width.
                EXPECT_EQ(view->GetRubric(i)->getWidth(), 278) << c.names;
            }
    }
}

TEST_F(CInspViewTest, TheColumnHoldsItsSelectModeBitAndIdlesOnlyWhileShown)
{
    EXPECT_TRUE(view->isIdlingRegistered());
    EXPECT_EQ(selector.GetTreeSelectMode(), kCTreeSelectModeInspector);
    Select("Intro");

    // Another user of the selection keeps it while the column is hidden.
    selector.SetTreeSelectMode(kCTreeSelectModeCommands, true);
    // Hiding must clear the column's own bit alone; the bit set for the other user has to survive.
    view->OpenView(false);
    EXPECT_FALSE(view->isIdlingRegistered());
    EXPECT_EQ(selector.GetTreeSelectMode(), kCTreeSelectModeCommands);
    selector.DoDeselect(true);
    // The selection changes with no idle pass in between, so the Layout check below still finds
    // the blocks of "Intro".
    EXPECT_TRUE(selector.LowDoObjectSelect(doc["Deck"], false, 1));
    EXPECT_EQ(Layout(), "Object 0 180, Selection 180 244, SeqParams 424 212, Plugin 636 180")
        << "nothing refreshed while hidden";

    // Opening again catches up on the first idle pass.
    view->OpenView(true);
    EXPECT_EQ(selector.GetTreeSelectMode(), kCTreeSelectModeCommands | kCTreeSelectModeInspector);
    Idle();
    EXPECT_EQ(view->GetRubric(kCInspRubricObject)->GetRubricTitle(), "Single-Player");

    // A window that hides the column directly has the same effect.
    view->setVisible(false);
    EXPECT_EQ(selector.GetTreeSelectMode(), kCTreeSelectModeCommands);
    EXPECT_FALSE(view->isIdlingRegistered());
}

TEST_F(CInspViewTest, TheCloseButtonOfEitherHeadingBlockHidesTheColumn)
{
    for (char const* names : {"", "Intro"}) {
        // The round before ended with the column hidden, so it has to be shown again before the
        // next heading block can be tried.
        view->OpenView(true);
        Select(names);
        CInspRubric* const head = view->GetRubric(*names == 0 ? kCInspRubricEmpty : kCInspRubricObject);
        ASSERT_TRUE(head->isVisible()) << names;
        head->GetHeadTitle().getCloseButton().triggerClick();
        // triggerClick posts the click as a message instead of running it, so the message loop
        // needs a moment before the result can be checked.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        EXPECT_FALSE(view->isVisible()) << names;
        EXPECT_EQ(selector.GetTreeSelectMode() & kCTreeSelectModeInspector, 0u) << names;
    }
}

TEST_F(CInspViewTest, TitleBarsPlaceTheirButtonsFromTheRightEdge)
{
    struct Case {
        unsigned int flags;
        bool close;
        bool reveal;
        int revealX;
    };
    // Bit 1 of the flags adds the close button and bit 2 the reveal button, so 255 gives both. A
    // button takes 25 pixels from the right edge: the reveal button sits at 250 - 50 = 200 beside
    // a close button and at 225 without one.
    for (Case const& c : {Case{255, true, true, 250 - 50}, Case{0, false, false, 250 - 25},
                          Case{2, false, true, 250 - 25}, Case{1, true, false, 250 - 50}}) {
        CInspHeadTitle bar("Title", c.flags);
        bar.setBounds(0, 0, 250, 28);
        // A button the flags leave out still exists as a member but has no parent, so the parent
        // tells whether it is in the bar.
        EXPECT_EQ(bar.getCloseButton().getParentComponent() == &bar, c.close) << c.flags;
        EXPECT_EQ(bar.getRevealButton().getParentComponent() == &bar, c.reveal) << c.flags;
        // The bounds are set whether or not the button was added: 250 - 25 = 225 across, and (28 -
        // 20) / 2 = 4 down to centre it.
        EXPECT_EQ(bar.getCloseButton().getBounds(), juce::Rectangle<int>(225, 4, 20, 20)) << c.flags;
        EXPECT_EQ(bar.getRevealButton().getX(), c.revealX) << c.flags;
    }
}

TEST_F(CInspViewTest, TheColumnPaintsItsTitleBarsAboveEachBlock)
{
    Select("Intro");
    juce::Image image(juce::Image::ARGB, 278, 900, true);
    {
        // The inner scope ends the drawing before any pixel is read back.
        juce::Graphics g(image);
        view->paintEntireComponent(g, true);
    }
    juce::Colour const head(31, 31, 41);
    // Each visible block starts with its dark title bar; the right end of
    // the bar, where the parameter blocks have no buttons, is bar colour.
    for (int top : {0, 180, 424, 636})
        EXPECT_EQ(image.getPixelAt(270, top + 2), head) << "bar of the block at " << top;
    EXPECT_NE(image.getPixelAt(270, 180 + 40), head) << "below the bar";
}

TEST_F(CInspViewTest, TheWindowsColumnStartsHiddenAndTakesThePrecisionPreferenceOnce)
{
    // The preference is on only while the first column is created. The second is created with it
    // off, so a flag that is still true shows that the value was not read again.
    QVPrefs::sShared.SetGeneralInspFloatHighPrec(true);
    // The factory hands over a bare pointer, and the unique_ptr takes ownership. Neither a
    // document nor a selector is given, which the steps below rely on.
    std::unique_ptr<juce::Component> column(CInspViewCreate(nullptr, nullptr));
    QVPrefs::sShared.SetGeneralInspFloatHighPrec(false);
    ASSERT_NE(dynamic_cast<CInspView*>(column.get()), nullptr);
    EXPECT_FALSE(column->isVisible());
    EXPECT_TRUE(CInspView::sIsFloatHighPrecision);
    std::unique_ptr<juce::Component> second(CInspViewCreate(nullptr, nullptr));
    EXPECT_TRUE(CInspView::sIsFloatHighPrecision) << "taken at the first column only";

    // Without a selector, showing and idling do nothing harmful.
    auto* const view = static_cast<CInspView*>(column.get());
    view->setBounds(0, 0, 278, 600);
    view->OpenView(true);
    view->idlingCallback();
    EXPECT_TRUE(view->GetRubric(kCInspRubricEmpty)->isVisible());
    view->OpenView(false);
}

TEST_F(CInspViewTest, TheTestDumpShowsTheSelectedObjectsNameInTheObjectBlock)
{
    Select("Intro");
    std::string const text = JCComponentDumpText(*view);
    // The line breaks on both sides make the search match a whole line of the dump: the type, then
    // x, y, width, height and the text.
    EXPECT_NE(text.find("\nJCLabel 8 2 262 24 \"Sequence\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nJCTextEditor 124 40 142 24 \"Intro\"\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Select an Object"), std::string::npos) << "the Empty block is hidden";
}

}  // namespace

namespace {

// A column shorter than its blocks scrolls: with its scroll bar moved as
// far as it goes toward each control, every control of every block shown,
// those at the bottom of the plug-in block included, lies whole in the
// column and takes the click aimed at it.
TEST_F(CInspViewTest, AShortColumnScrollsToEveryControlOfEveryBlock)
{
    // Even the shortest of the four layouts, that of "Verse", ends at 392 + 180 = 572, so a column
    // of 400 has to scroll for all of them.
    view->setBounds(0, 0, 278, 400);
    for (char const* names : {"Deck", "Intro", "Verse", "Crowd.1"}) {
        SCOPED_TRACE(names);
        Select(names);
        std::vector<juce::ScrollBar*> bars;
        JCFindComponent<juce::ScrollBar>(*view, [&](juce::ScrollBar& bar) {
            // The column's own, not a table's inside a block.
            juce::Component const* const frame = bar.getParentComponent();
            // The column's bar sits in a viewport that is a direct child of the column, so its
            // grandparent is the view. A bar inside a block lies deeper.
            if (bar.isVertical() && bar.isVisible() && frame != nullptr && frame->getParentComponent() == view.get())
                bars.push_back(&bar);
            // Returning false keeps the search going, so the callback collects the matches instead
            // of stopping at the first.
            return false;
        });
        // This must stop the test before the front of an empty list is used.
        ASSERT_EQ(bars.size(), 1u) << "the column shows no scroll bar";
        juce::ScrollBar& bar = *bars.front();
        std::vector<juce::Component*> controls;
        for (unsigned int i = 0; i < view->GetRubricCount(); ++i) {
            CInspRubric* const rubric = view->GetRubric(i);
            if (!rubric->isVisible())
                continue;
            JCFindComponent<juce::Component>(*rubric, [&](juce::Component& c) {
                // isVisible tells a component's own flag alone, so the parents up to the block are
                // asked too. A control inside a hidden group is left out, as it cannot be scrolled
                // to or clicked.
                bool shown = true;
                for (juce::Component* p = &c; p != rubric && shown; p = p->getParentComponent())
                    shown = p->isVisible();
                if (shown &&
                    (dynamic_cast<juce::Button*>(&c) != nullptr || dynamic_cast<juce::TextEditor*>(&c) != nullptr ||
                     dynamic_cast<juce::ComboBox*>(&c) != nullptr))
                    controls.push_back(&c);
                return false;
            });
        }
        CInspRubricPlugin& plugin = Rubric<CInspRubricPlugin>(kCInspRubricPlugin);
        // Without these two checks the loop below could pass simply because the controls of the
        // plug-in block were never collected.
        ASSERT_NE(std::find(controls.begin(), controls.end(), &plugin.GetBypassToggle()), controls.end());
        ASSERT_NE(std::find(controls.begin(), controls.end(), &plugin.GetShowWindowButton()), controls.end());
        juce::Component* const content = view->GetRubric(kCInspRubricObject)->getParentComponent();
        for (juce::Component* control : controls) {
            // The position is taken in the parent shared by the blocks, the space the scroll bar
            // moves through. The bar stops at its limit: the blocks of "Intro" end at 816, so in a
            // column of 400 the start goes no further than 416, and a control at 700 would show at
            // 284 and not at the top.
            int const top = content->getLocalArea(control, control->getLocalBounds()).getY();
            bar.setCurrentRangeStart(top, juce::sendNotificationSync);
            juce::Rectangle<int> const shown = view->getLocalArea(control, control->getLocalBounds());
            EXPECT_TRUE(view->getLocalBounds().contains(shown)) << control->getName() << " " << control->getTitle()
                                                                << " stays out of the column at " << shown.toString();
            // The deepest component at the point is returned, which may be a child of the control,
            // such as the label inside a combo box. That counts as a hit as well.
            juce::Component* const hit = view->getComponentAt(shown.getCentre());
            EXPECT_TRUE(hit == control || control->isParentOf(hit))
                << "a click on " << shown.toString() << " does not reach the control";
        }
        // Back to the top, so the next object starts from an unscrolled column.
        bar.setCurrentRangeStart(0, juce::sendNotificationSync);
    }
}

// The Regions block takes the rest of the column, and never less than its
// least height: in a short column the column scrolls to it.
TEST_F(CInspViewTest, TheRegionsBlockTakesTheRestOfTheColumnAndTheColumnScrollsToItWhenShort)
{
    Select("T1");
    view->setBounds(0, 0, 278, 600);
    // The blocks above end at 508 + 148 = 656, already past the column's 600, so Regions falls
    // back to its least height of 160. Layout is read without an idle pass, since setting the
    // bounds lays the blocks out at once.
    EXPECT_EQ(Layout(), "Object 0 180, Selection 180 244, TrackParams 424 84, Route 508 148, Regions 656 160");
    CInspRubric* const regions = view->GetRubric(kCInspRubricTrackRegions);
    juce::Component* const content = regions->getParentComponent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getHeight(), 816) << "the column does not scroll to the whole block";
    juce::Viewport* const viewport = content->findParentComponentOfClass<juce::Viewport>();
    ASSERT_NE(viewport, nullptr);
    // The lowest scroll position is the content's height less the visible part: 816 - 600 = 216,
    // which puts the block at 440 to 600 in the column.
    viewport->setViewPosition(0, content->getHeight() - viewport->getViewHeight());
    juce::Rectangle<int> const shown = view->getLocalArea(regions, regions->getLocalBounds());
    EXPECT_TRUE(view->getLocalBounds().contains(shown)) << "the block stays out of the column at " << shown.toString();
    view->setBounds(0, 0, 278, 1000);
    // With room to spare the block takes what is left, 1000 - 656 = 344, just as it takes 244 in
    // the usual column of 900.
    EXPECT_EQ(Layout(), "Object 0 180, Selection 180 244, TrackParams 424 84, Route 508 148, Regions 656 344");
}

}  // namespace

// The program's menu bar: a command of one of its menus, invoked through
// the command manager as a shortcut invokes it, highlights that menu's
// title for a moment (none for a command that asks for no feedback). The
// flash ends by itself with the title under the pointer highlighted when
// the bar hears the pointer, and none when a modal component blocks it.

#include "app/menus/CMenuBarComponent.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kOpen = 1;
constexpr int kCopy = 2;
constexpr int kQuiet = 3;

class Target : public juce::ApplicationCommandTarget
{
public:
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override { commands.addArray({kOpen, kCopy, kQuiet}); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo("Command " + juce::String(id), {}, {},
                     id == kQuiet ? juce::ApplicationCommandInfo::dontTriggerVisualFeedback : 0);
    }
    bool perform(InvocationInfo const&) override { return true; }
};

class Model : public juce::MenuBarModel
{
public:
    explicit Model(juce::ApplicationCommandManager& manager) : mManager(manager)
    {
        setApplicationCommandManagerToWatch(&manager);
    }
    juce::StringArray getMenuBarNames() override { return {"File", "Edit"}; }
    juce::PopupMenu getMenuForIndex(int index, juce::String const&) override
    {
        juce::PopupMenu menu;
        if (index == 0) {
            menu.addCommandItem(&mManager, kOpen);
            menu.addCommandItem(&mManager, kQuiet);
        } else {
            menu.addCommandItem(&mManager, kCopy);
        }
        return menu;
    }
    void menuItemSelected(int, int) override {}

private:
    juce::ApplicationCommandManager& mManager;
};

class MenuBarFlash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        mManager = std::make_unique<juce::ApplicationCommandManager>();
        mManager->registerAllCommandsForTarget(&mTarget);
        mManager->setFirstCommandTarget(&mTarget);
        mModel = std::make_unique<Model>(*mManager);
        mBar = std::make_unique<CMenuBarComponent>(mModel.get());
        // On the screen: the bar takes a title only at a point that shows it.
        mBar->setBounds(0, 0, 300, 24);
        mBar->addToDesktop(0);
        mBar->setVisible(true);
    }

    void TearDown() override
    {
        mBar.reset();
        mModel.reset();
        mManager.reset();
    }

    juce::Image Shot(int title) const
    {
        return mBar->createComponentSnapshot(mBar->getChildComponent(title)->getBounds());
    }

    static bool Same(juce::Image const& a, juce::Image const& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    }

    // Runs the message loop until the condition holds.
    template <class Condition>
    static bool WaitFor(Condition&& condition)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        return true;
    }

    // Whether each title shows highlighted (differs from its look at rest)
    // as `highlighted` says, the first title first.
    bool Shows(juce::Image const (&rest)[2], bool first, bool second) const
    {
        return Same(Shot(0), rest[0]) != first && Same(Shot(1), rest[1]) != second;
    }

    Target mTarget;
    std::unique_ptr<juce::ApplicationCommandManager> mManager;
    std::unique_ptr<Model> mModel;
    std::unique_ptr<CMenuBarComponent> mBar;
};

TEST_F(MenuBarFlash, AnInvokedCommandHighlightsItsMenusTitleUntilTheFlashEnds)
{
    juce::Image const rest[2] = {Shot(0), Shot(1)};
    struct Case {
        int command;
        int flashed;  // the title highlighted, -1 for none
    };
    for (Case const c : {Case{kOpen, 0}, Case{kCopy, 1}, Case{kQuiet, -1}}) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(mManager->invokeDirectly(c.command, false));
        for (int title = 0; title < 2; ++title)
            EXPECT_EQ(!Same(Shot(title), rest[title]), title == c.flashed) << "title " << title;
        EXPECT_TRUE(WaitFor([&] { return Shows(rest, false, false); })) << "the flash does not end";
    }
}

TEST_F(MenuBarFlash, TheFlashEndsOnTheTitleUnderThePointerOnlyWhileNoModalComponentBlocksTheBar)
{
    juce::Image const rest[2] = {Shot(0), Shot(1)};
    // The pointer over the first title, heard by the bar. It is moved by a
    // pixel each round: a window just mapped may miss the first move.
    juce::Point<int> const title = mBar->localPointToGlobal(mBar->getChildComponent(0)->getBounds().getCentre());
    int round = 0;
    ASSERT_TRUE(WaitFor([&] {
        if (mBar->isMouseOver(true) && Shows(rest, true, false))
            return true;
        juce::Desktop::setMousePosition(title.translated(++round % 2, 0));
        return false;
    })) << "the bar does not hear the pointer";
    for (bool const blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "blocked" : "free");
        juce::Component modal;
        if (blocked)
            modal.enterModalState(false);
        ASSERT_TRUE(mManager->invokeDirectly(kCopy, false));
        EXPECT_TRUE(Shows(rest, false, true)) << "the second title does not flash";
        EXPECT_TRUE(WaitFor([&] { return Shows(rest, !blocked, false); })) << "the flash ends on the wrong title";
        if (blocked)
            modal.exitModalState(0);
    }
}

}  // namespace

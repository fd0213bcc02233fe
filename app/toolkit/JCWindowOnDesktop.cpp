#include "app/toolkit/JCWindowOnDesktop.h"

#include "app/toolkit/JCWindowDrawnWhenShown.h"
#include "app/toolkit/JCWindowOnScreen.h"

#include <algorithm>

namespace {

// Whether the window manager has told the frame it puts around the window.
bool FrameKnown(juce::Component const& window)
{
    juce::ComponentPeer* const peer = window.getPeer();
    juce::ComponentPeer::OptionalBorderSize const frame =
        peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
    return frame && (*frame).getTop() > 0;
}

// Set on a window kept whole with the frame its window manager told.
constexpr char const* kKeptWithFrame = "JCKeptWithFrame";

// Keeps the windows it follows whole on their screen. A window is placed
// while hidden (centred on a larger window, at a size made for a larger
// screen) and only then shown: each placement of a hidden window and each
// showing is brought inside the area, before its native window is mapped.
// A window manager tells the frame of a window only once it has framed it,
// where the window was asked to be: the window is kept whole once more with
// that frame, the first time it is told.
class WholeOnScreen : public juce::ComponentListener
{
public:
    void Follow(juce::TopLevelWindow& window)
    {
        window.addComponentListener(this);
        Keep(window);
    }

    void componentMovedOrResized(juce::Component& window, bool, bool) override
    {
        if (!window.isVisible() || (FrameKnown(window) && !window.getProperties()[kKeptWithFrame]))
            Keep(window);
    }

    void componentVisibilityChanged(juce::Component& window) override
    {
        if (window.isVisible())
            Keep(window);
    }

private:
    void Keep(juce::Component& window)
    {
        if (mKeeping || !window.isOnDesktop())
            return;
        auto* const resizable = dynamic_cast<juce::ResizableWindow*>(&window);
        if (resizable != nullptr && (resizable->isFullScreen() || resizable->isKioskMode()))
            return;
        window.getProperties().set(kKeptWithFrame, FrameKnown(window));
        juce::Rectangle<int> const area = JCWindowOnScreen::GetParentScreenBounds(&window);
        juce::BorderSize<int> const frame = JCWindowOnScreen::GetFrame(window);
        juce::Rectangle<int> const room = frame.subtractedFrom(area);
        // A minimum larger than the screen would make the window manager or
        // the next constrained resize grow it past the edge again.
        if (juce::ComponentBoundsConstrainer* constrainer =
                resizable != nullptr ? resizable->getConstrainer() : nullptr;
            constrainer != nullptr &&
            (constrainer->getMinimumWidth() > room.getWidth() || constrainer->getMinimumHeight() > room.getHeight())) {
            constrainer->setSizeLimits(std::min(constrainer->getMinimumWidth(), room.getWidth()),
                                       std::min(constrainer->getMinimumHeight(), room.getHeight()),
                                       constrainer->getMaximumWidth(), constrainer->getMaximumHeight());
        }
        juce::Rectangle<int> const whole = JCWindowOnScreen::KeepWhole(window.getBounds(), frame, area);
        if (whole == window.getBounds())
            return;
        mKeeping = true;
        window.setBounds(whole);
        mKeeping = false;
    }

    bool mKeeping = false;
};

// Never destroyed: a window that outlives the statics still tells it.
WholeOnScreen& TheWholeOnScreen()
{
    static WholeOnScreen* const keeper = new WholeOnScreen();
    return *keeper;
}

}  // namespace

void JCPutOnDesktopOnce(juce::TopLevelWindow& window)
{
    if (!window.isOnDesktop())
        window.addToDesktop();
    // Kept whole first: it is drawn at the size it shows.
    TheWholeOnScreen().Follow(window);
    JCDrawWindowWhenShown(window);
}

void JCPutOnDesktopOnceInFront(juce::TopLevelWindow& window, std::function<void()> const& place)
{
    JCPutOnDesktopOnce(window);
    // Placed while its native window is hidden: kept whole there too.
    place();
    // Bringing it to the front with the keys maps it.
    JCDrawWindowIntoItsBackground(window);
    window.toFront(true);
}

bool JCAnyWindowStaysOnTop()
{
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (juce::Component const* window = desktop.getComponent(i); window != nullptr && window->isAlwaysOnTop())
            return true;
    return false;
}

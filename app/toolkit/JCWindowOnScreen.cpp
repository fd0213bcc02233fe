#include "app/toolkit/JCWindowOnScreen.h"

#include "app/toolkit/JCAutoResizer.h"

#include <algorithm>
#include <cmath>

int JCWindowOnScreen::sCurrWindowMarginX = 10;
int JCWindowOnScreen::sCurrWindowMarginY = 10;

namespace {

// A minimum side: at least kMinimumSide, at most the room there is (when the
// wanted minimum is above kMinimumSide).
int MinimumSide(int wanted, int room)
{
    return wanted <= JCWindowOnScreen::kMinimumSide ? JCWindowOnScreen::kMinimumSide : std::min(wanted, room);
}

// The whole pixels of a fraction (clamped to 0..1) of a length. A product
// that falls short of a whole number only by rounding error (1440 x 0.35)
// counts as that number.
int FractionOf(int length, double ratio)
{
    return static_cast<int>(std::floor(length * std::clamp(ratio, 0.0, 1.0) + 1e-6));
}

// The window's constrainer minimums, 0 without a constrainer.
void GetMinimums(juce::ResizableWindow* window, int* minWidth, int* minHeight)
{
    *minWidth = 0;
    *minHeight = 0;
    if (juce::ComponentBoundsConstrainer* constrainer = window->getConstrainer()) {
        *minWidth = constrainer->getMinimumWidth();
        *minHeight = constrainer->getMinimumHeight();
    }
}

// Puts the window's content at `content` (a window drawing its own title bar
// and border gets them around it).
void PlaceContent(juce::ResizableWindow* window, juce::Rectangle<int> const& content)
{
    window->setBounds(window->getContentComponentBorder().addedTo(content));
}

}  // namespace

juce::Rectangle<int> JCWindowOnScreen::GetParentScreenBounds(juce::Component const* window)
{
    juce::Displays const& displays = juce::Desktop::getInstance().getDisplays();
    juce::Displays::Display const* display = nullptr;
    if (window != nullptr)
        display = displays.getDisplayForRect(window->getScreenBounds());
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    // Without any monitor (no display server), a common screen size keeps
    // the arithmetic of the callers sound.
    return display != nullptr ? display->userArea : juce::Rectangle<int>(0, 0, 1280, 1024);
}

juce::BorderSize<int> JCWindowOnScreen::GetFrame(juce::Component const& window)
{
    juce::ComponentPeer* const peer = window.getPeer();
    juce::ComponentPeer::OptionalBorderSize const frame =
        peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
    // Before the window manager framed the window, a title bar is counted
    // all the same: the window must not come out under the screen's bottom.
    if (!frame || (*frame).getTop() <= 0)
        return juce::BorderSize<int>(kTitleBarAllowance, 0, 0, 0);
    return *frame;
}

juce::Rectangle<int> JCWindowOnScreen::KeepWhole(juce::Rectangle<int> const& content,
                                                 juce::BorderSize<int> const& frame, juce::Rectangle<int> const& area)
{
    juce::Rectangle<int> whole = frame.addedTo(content);
    whole.setSize(std::min(whole.getWidth(), area.getWidth()), std::min(whole.getHeight(), area.getHeight()));
    whole.setPosition(std::clamp(whole.getX(), area.getX(), area.getRight() - whole.getWidth()),
                      std::clamp(whole.getY(), area.getY(), area.getBottom() - whole.getHeight()));
    return frame.subtractedFrom(whole);
}

juce::Rectangle<int> JCWindowOnScreen::FitBounds(juce::Rectangle<int> const& bounds, juce::Rectangle<int> const& screen,
                                                 int minWidth, int minHeight)
{
    int const sx = screen.getX(), sy = screen.getY(), sw = screen.getWidth(), sh = screen.getHeight();
    int const minW = MinimumSide(minWidth, sw);
    int const minH = MinimumSide(minHeight, sh);
    int const width = bounds.getWidth() <= minW ? minW : std::min(bounds.getWidth(), sw);
    int const frameHeight =
        bounds.getHeight() + kTitleBarAllowance <= minH ? minH : std::min(bounds.getHeight() + kTitleBarAllowance, sh);
    int const x = bounds.getX() <= sx ? sx : std::min(bounds.getX(), sx + sw - width);
    int const frameTop = bounds.getY() - kTitleBarAllowance;
    int const top = frameTop <= sy ? sy : std::min(frameTop, sy + sh - frameHeight);
    return {x, top + kTitleBarAllowance, width, frameHeight - kTitleBarAllowance};
}

juce::Rectangle<int> JCWindowOnScreen::CornerBounds(juce::Rectangle<int> const& screen, double widthRatio,
                                                    double heightRatio, unsigned int flags, int minWidth, int minHeight)
{
    int const sx = screen.getX(), sy = screen.getY(), sw = screen.getWidth(), sh = screen.getHeight();
    int const mx = sCurrWindowMarginX, my = sCurrWindowMarginY;
    int const wanted = FractionOf(sw, widthRatio);
    int const wantedHeight = FractionOf(sh, heightRatio);
    int const roomW = sw - 2 * mx;
    int const roomH = sh - 2 * my;
    int const minW = MinimumSide(minWidth, roomW);
    int const minH = MinimumSide(minHeight, roomH);
    int const width = minW >= wanted ? minW : std::min(wanted, roomW);
    int const frameHeight = minH >= wantedHeight ? minH : std::min(wantedHeight, roomH);
    int const x = sx + ((flags & kJCAnchorRight) != 0 ? sw - mx - width : mx);
    int const top = sy + ((flags & kJCAnchorBottom) != 0 ? sh - my - frameHeight : my);
    return {x, top + kTitleBarAllowance, width, frameHeight - kTitleBarAllowance};
}

void JCWindowOnScreen::SetBounds(juce::ResizableWindow* window, juce::Rectangle<int> const& bounds)
{
    if (window == nullptr)
        return;
    int minWidth = 0, minHeight = 0;
    GetMinimums(window, &minWidth, &minHeight);
    PlaceContent(window, FitBounds(bounds, GetParentScreenBounds(window), minWidth, minHeight));
}

void JCWindowOnScreen::SetBoundsWithScreenRatio(juce::ResizableWindow* window, double widthRatio, double heightRatio,
                                                unsigned int flags, int minWidth, int minHeight, bool setLimits)
{
    if (window == nullptr)
        return;
    juce::Rectangle<int> const screen = GetParentScreenBounds(window);
    PlaceContent(window, CornerBounds(screen, widthRatio, heightRatio, flags, minWidth, minHeight));
    if (setLimits) {
        window->setResizeLimits(MinimumSide(minWidth, screen.getWidth()), MinimumSide(minHeight, screen.getHeight()),
                                kMaximumSide, kMaximumSide);
    }
}

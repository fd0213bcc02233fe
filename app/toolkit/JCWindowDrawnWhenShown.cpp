// The toolkit's header brings the X server's calls with it (before its
// inclusion by this file's own header).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "app/toolkit/JCWindowDrawnWhenShown.h"

#include "app/toolkit/JCImageOpaqueWords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace {

::Display* ToolkitDisplay()
{
    juce::XWindowSystem* const system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

::Window NativeWindow(juce::Component const& window)
{
    juce::ComponentPeer* const peer = window.getPeer();
    return peer != nullptr ? reinterpret_cast<::Window>(peer->getNativeHandle()) : 0;
}

// Whether the native window's visual keeps red, green and blue in the bytes
// of a 0xRRGGBB pixel, the only layout the pictures and colours here are
// made in.
bool HasPlainLayout(XWindowAttributes const& attributes)
{
    return attributes.visual != nullptr && (attributes.depth == 24 || attributes.depth == 32) &&
           attributes.visual->red_mask == 0xFF0000 && attributes.visual->green_mask == 0x00FF00 &&
           attributes.visual->blue_mask == 0x0000FF;
}

// The window's plain background colour as a pixel of a visual of that
// layout and depth.
unsigned long PlainPixelOf(juce::Component const& window, int depth)
{
    juce::Colour colour;
    if (auto const* resizable = dynamic_cast<juce::ResizableWindow const*>(&window))
        colour = resizable->getBackgroundColour();
    else if (dynamic_cast<juce::AlertWindow const*>(&window) != nullptr)
        colour = window.findColour(juce::AlertWindow::backgroundColourId);
    else
        colour = window.findColour(juce::ResizableWindow::backgroundColourId);
    return (colour.getARGB() & 0x00FFFFFFu) | (depth == 32 ? 0xFF000000u : 0u);
}

// The window's plain background colour as a pixel of its native window's
// visual; false for a visual of another layout.
bool PlainPixel(::Display* display, ::Window native, juce::Component const& window, unsigned long* pixel)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, native, &attributes) == 0 || !HasPlainLayout(attributes))
        return false;
    *pixel = PlainPixelOf(window, attributes.depth);
    return true;
}

// The picture of the window's content as a pixmap of its native window's
// depth, its plain colour around it up to the size of the screen; 0 when it
// cannot be made (a visual of another layout). The server tiles a
// background from the window's top left: grown from outside before the
// program has made its background plain (in the moment it maps, or while
// the program is busy), the window then shows its plain colour in the area
// it gains on the screen, never a copy of itself.
Pixmap MakePicture(::Display* display, ::Window native, juce::Component const& window, juce::Image const& image)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, native, &attributes) == 0 || !HasPlainLayout(attributes))
        return 0;
    int const width = image.getWidth();
    int const height = image.getHeight();
    // 32 bits a pixel, 0xFFRRGGBB in the program's byte order; Xlib converts
    // it for the server when needed.
    std::vector<uint32_t> pixels;
    JCImageOpaqueWords(image, &pixels);
    XImage* const picture =
        XCreateImage(display, attributes.visual, static_cast<unsigned int>(attributes.depth), ZPixmap, 0,
                     reinterpret_cast<char*>(pixels.data()), static_cast<unsigned int>(width),
                     static_cast<unsigned int>(height), 32, width * 4);
    if (picture == nullptr)
        return 0;
    int const screen = XScreenNumberOfScreen(attributes.screen);
    unsigned int const pixmapWidth = static_cast<unsigned int>(std::max(width, DisplayWidth(display, screen)));
    unsigned int const pixmapHeight = static_cast<unsigned int>(std::max(height, DisplayHeight(display, screen)));
    Pixmap const pixmap =
        XCreatePixmap(display, native, pixmapWidth, pixmapHeight, static_cast<unsigned int>(attributes.depth));
    GC const gc = XCreateGC(display, pixmap, 0, nullptr);
    XSetForeground(display, gc, PlainPixelOf(window, attributes.depth));
    XFillRectangle(display, pixmap, gc, 0, 0, pixmapWidth, pixmapHeight);
    XPutImage(display, pixmap, gc, picture, 0, 0, 0, 0, static_cast<unsigned int>(width),
              static_cast<unsigned int>(height));
    XFreeGC(display, gc);
    // The pixels belong to the vector, not to the image.
    picture->data = nullptr;
    XDestroyImage(picture);
    return pixmap;
}

// Keeps the picture of the windows it follows in their background while they
// are hidden: a window on the desktop is mapped by whoever shows it or
// brings it to the front (the toolkit's top-level windows map themselves as
// they become visible, before anyone is told), so its picture is made ahead,
// each time its size or its children change. Once the server has mapped a
// window (and filled it with its picture), its background becomes its plain
// colour, its old pixels staying at its top left: a part of it uncovered
// later shows that colour until the program draws it, not the content it had
// when hidden, and the server frees the picture. Until then the picture's
// plain margin stands in for it where the window grows.
class DrawnWhenShown : public juce::ComponentListener, private juce::Timer
{
public:
    void componentMovedOrResized(juce::Component& window, bool, bool resized) override
    {
        if (!window.isVisible())
            DrawUnlessHeld(window);
        else if (resized)
            MakeBackgroundPlain(window);
    }

    void componentChildrenChanged(juce::Component& window) override
    {
        if (!window.isVisible())
            DrawUnlessHeld(window);
    }

    void componentVisibilityChanged(juce::Component& window) override
    {
        // Hidden: drawn again for its next showing.
        if (!window.isVisible())
            DrawUnlessHeld(window);
        else
            MakePlainOnceMapped(window);
    }

    void Hold(juce::Component& window)
    {
        if (FindHeld(window) == mHeld.end())
            mHeld.push_back(Held{&window, false});
    }

    void EndHold(juce::Component& window)
    {
        auto const held = FindHeld(window);
        if (held == mHeld.end())
            return;
        bool const changed = held->changed;
        mHeld.erase(held);
        if (changed && !window.isVisible())
            JCDrawWindowIntoItsBackground(window);
    }

    // The window's background becomes plain once the server has mapped it:
    // the toolkit maps it (or asks the window manager to) without telling.
    void MakePlainOnceMapped(juce::Component& window)
    {
        for (auto const& waiting : mWaitingForMap)
            if (waiting.getComponent() == &window)
                return;
        mWaitingForMap.emplace_back(&window);
        if (!isTimerRunning())
            startTimer(20);
    }

private:
    // A window whose drawings are held, and whether it changed meanwhile.
    struct Held {
        juce::Component::SafePointer<juce::Component> window;
        bool changed;
    };

    std::vector<Held>::iterator FindHeld(juce::Component& window)
    {
        return std::find_if(mHeld.begin(), mHeld.end(), [&](Held const& held) { return held.window == &window; });
    }

    void DrawUnlessHeld(juce::Component& window)
    {
        auto const held = FindHeld(window);
        if (held != mHeld.end())
            held->changed = true;
        else
            JCDrawWindowIntoItsBackground(window);
    }

    void timerCallback() override
    {
        ::Display* const display = ToolkitDisplay();
        for (auto waiting = mWaitingForMap.begin(); waiting != mWaitingForMap.end();) {
            juce::Component* const window = waiting->getComponent();
            // Hidden meanwhile: it carries its picture for its next showing.
            bool done = window == nullptr || !window->isVisible() || display == nullptr || NativeWindow(*window) == 0;
            if (!done) {
                XWindowAttributes attributes;
                juce::XWindowSystemUtilities::ScopedXLock const lock;
                // Viewable, not just mapped: in a window manager's frame not
                // yet mapped, it is drawn only when the frame maps.
                done = XGetWindowAttributes(display, NativeWindow(*window), &attributes) == 0 ||
                       attributes.map_state == IsViewable;
            }
            if (done && window != nullptr && window->isVisible())
                MakeBackgroundPlain(*window);
            waiting = done ? mWaitingForMap.erase(waiting) : waiting + 1;
        }
        if (mWaitingForMap.empty())
            stopTimer();
    }

    static void MakeBackgroundPlain(juce::Component& window)
    {
        ::Display* const display = ToolkitDisplay();
        ::Window const native = NativeWindow(window);
        if (display == nullptr || native == 0)
            return;
        juce::XWindowSystemUtilities::ScopedXLock const lock;
        XSetWindowAttributes attributes{};
        attributes.bit_gravity = NorthWestGravity;
        unsigned long mask = CWBitGravity;
        if (PlainPixel(display, native, window, &attributes.background_pixel))
            mask |= CWBackPixel;
        else {
            attributes.background_pixmap = None;
            mask |= CWBackPixmap;
        }
        XChangeWindowAttributes(display, native, mask, &attributes);
        // At the server now, not at the toolkit's next read of its events.
        XFlush(display);
    }

    std::vector<juce::Component::SafePointer<juce::Component>> mWaitingForMap;
    std::vector<Held> mHeld;
};

// Never destroyed: a window that outlives the statics still tells it.
DrawnWhenShown& TheDrawnWhenShown()
{
    static DrawnWhenShown* const drawer = new DrawnWhenShown();
    return *drawer;
}

}  // namespace

void JCDrawWindowWhenShown(juce::Component& window)
{
    window.addComponentListener(&TheDrawnWhenShown());
    if (!window.isVisible())
        JCDrawWindowIntoItsBackground(window);
}

void JCHoldWindowDrawings(juce::Component& window) { TheDrawnWhenShown().Hold(window); }

void JCEndWindowDrawingsHold(juce::Component& window) { TheDrawnWhenShown().EndHold(window); }

void JCDrawWindowIntoItsBackground(juce::Component& window)
{
    if (!window.isOnDesktop() || window.getWidth() <= 0 || window.getHeight() <= 0)
        return;
    ::Display* const display = ToolkitDisplay();
    ::Window const native = NativeWindow(window);
    if (display == nullptr || native == 0)
        return;
    juce::Image const image = window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f);
    {
        juce::XWindowSystemUtilities::ScopedXLock const lock;
        Pixmap const picture = MakePicture(display, native, window, image);
        if (picture == 0)
            return;
        XSetWindowBackgroundPixmap(display, native, picture);
        // The window holds the picture as long as it uses it.
        XFreePixmap(display, picture);
        XFlush(display);
    }
    // Shown already: plain again once the server has it mapped.
    if (window.isVisible())
        TheDrawnWhenShown().MakePlainOnceMapped(window);
}

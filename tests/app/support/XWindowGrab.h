#pragma once

// Reading a program's windows on an X display, as a person would see them:
// top-level windows found by their title, and a window's pixels grabbed with
// XGetImage, checked by region and written as a PNG to look at.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

// Xlib's macros of these names break GoogleTest's templates.
#undef None
#undef Bool
#undef Status

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

// An area of a window, in the window's pixels.
struct XWindowArea {
    int x = 0, y = 0, width = 0, height = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
    bool Holds(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    // The smallest area that holds both.
    XWindowArea With(XWindowArea const& other) const
    {
        if (other.Empty())
            return *this;
        if (Empty())
            return other;
        int const left = std::min(x, other.x), top = std::min(y, other.y);
        int const right = std::max(x + width, other.x + other.width);
        int const bottom = std::max(y + height, other.y + other.height);
        return {left, top, right - left, bottom - top};
    }
};

// Pixels as 0xRRGGBB, row by row from the top. An image of a part of the
// window only (a wait's look, see WaitForPixels) keeps the window's width
// and height and its coordinates: `pixels` then holds `part` alone, and a
// read outside it gives 0 and is noted in `readOutside`. Every image notes
// the area its reads covered.
struct XWindowPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    bool partial = false;
    XWindowArea part;
    mutable XWindowArea read;
    mutable bool readOutside = false;

    uint32_t At(int x, int y) const
    {
        Note(x, y);
        if (!partial)
            return pixels[static_cast<size_t>(y) * width + x];
        if (!part.Holds(x, y)) {
            readOutside = true;
            return 0;
        }
        return pixels[static_cast<size_t>(y - part.y) * part.width + (x - part.x)];
    }

    // The distinct colours of a region (clipped to the image).
    std::set<uint32_t> Colours(int x, int y, int w, int h) const
    {
        std::set<uint32_t> colours;
        for (int row = std::max(0, y); row < std::min(height, y + h); ++row)
            for (int col = std::max(0, x); col < std::min(width, x + w); ++col)
                colours.insert(At(col, row));
        return colours;
    }

    // Pixels of a region whose red, green and blue are all at most `level`.
    int CountDark(int x, int y, int w, int h, int level) const
    {
        int count = 0;
        for (int row = std::max(0, y); row < std::min(height, y + h); ++row)
            for (int col = std::max(0, x); col < std::min(width, x + w); ++col) {
                uint32_t const p = At(col, row);
                if (int((p >> 16) & 0xFF) <= level && int((p >> 8) & 0xFF) <= level && int(p & 0xFF) <= level)
                    ++count;
            }
        return count;
    }

    bool WritePng(std::string const& path) const
    {
        if (partial)
            return false;
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
        if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            std::fclose(file);
            return false;
        }
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<size_t>(width) * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint32_t const p = At(x, y);
                row[x * 3] = static_cast<png_byte>(p >> 16);
                row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
                row[x * 3 + 2] = static_cast<png_byte>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        return std::fclose(file) == 0;
    }

private:
    void Note(int x, int y) const
    {
        if (read.Holds(x, y))
            return;
        read = read.With({x, y, 1, 1});
    }
};

// Whether an image holds 0x00RRGGBB words in this machine's byte order (what
// an X server of this machine gives a true-colour screen): its lines are then
// read as they are, where Xlib's reading costs a call per pixel.
inline bool XImageHoldsHostWords(XImage const& image)
{
    uint16_t const one = 1;
    int const hostOrder = *reinterpret_cast<uint8_t const*>(&one) == 1 ? LSBFirst : MSBFirst;
    return image.bits_per_pixel == 32 && image.byte_order == hostOrder && image.red_mask == 0xFF0000 &&
           image.green_mask == 0xFF00 && image.blue_mask == 0xFF;
}

// The pixels of an area of a window (inside it) as the screen shows them now;
// an empty image when it cannot be read.
inline XWindowPixels XGrabWindowArea(Display* display, Window window, int x, int y, int width, int height)
{
    XWindowPixels result;
    if (display == nullptr || width <= 0 || height <= 0)
        return result;
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned int>(width),
                              static_cast<unsigned int>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return result;
    result.width = width;
    result.height = height;
    result.pixels.resize(static_cast<size_t>(width) * height);
    bool const words = XImageHoldsHostWords(*image);
    for (int row = 0; row < height; ++row) {
        uint32_t* const line = result.pixels.data() + static_cast<size_t>(row) * width;
        if (words) {
            std::memcpy(line, image->data + static_cast<size_t>(row) * image->bytes_per_line,
                        static_cast<size_t>(width) * sizeof(uint32_t));
            for (int col = 0; col < width; ++col)
                line[col] &= 0xFFFFFF;
        } else {
            for (int col = 0; col < width; ++col)
                line[col] = static_cast<uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFF;
        }
    }
    XDestroyImage(image);
    return result;
}

// A window's pixels as the screen shows them now; an empty image when it
// cannot be read.
inline XWindowPixels XGrabWindowPixels(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (display == nullptr || XGetWindowAttributes(display, window, &attributes) == 0)
        return XWindowPixels();
    return XGrabWindowArea(display, window, 0, 0, attributes.width, attributes.height);
}

// The pixels of an area of a window as the screen shows them now, in an
// image of the whole window (see XWindowPixels): only the area crosses from
// the server. An empty image when the window cannot be read; an empty area
// costs no grab.
inline XWindowPixels XGrabWindowPart(Display* display, Window window, XWindowArea const& area)
{
    XWindowAttributes attributes;
    if (display == nullptr || XGetWindowAttributes(display, window, &attributes) == 0)
        return XWindowPixels();
    int const left = std::max(area.x, 0), top = std::max(area.y, 0);
    int const right = std::min(area.x + area.width, attributes.width);
    int const bottom = std::min(area.y + area.height, attributes.height);
    XWindowPixels result;
    if (right > left && bottom > top) {
        result = XGrabWindowArea(display, window, left, top, right - left, bottom - top);
        if (result.width == 0)
            return XWindowPixels();
        result.part = {left, top, right - left, bottom - top};
    }
    result.width = attributes.width;
    result.height = attributes.height;
    result.partial = true;
    return result;
}

class XDisplayConnection
{
public:
    explicit XDisplayConnection(std::string const& name) : mDisplay(XOpenDisplay(name.c_str()))
    {
        // The program's windows come and go while the test looks at them (a
        // splash that times out, a dialog that closes): a request about a
        // window that has just gone fails and its caller sees the failure,
        // instead of Xlib's default handler ending the test process.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XDisplayConnection()
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }
    XDisplayConnection(XDisplayConnection const&) = delete;
    XDisplayConnection& operator=(XDisplayConnection const&) = delete;

    bool IsOpen() const { return mDisplay != nullptr; }
    Display* Get() const { return mDisplay; }

    // The viewable top-level windows titled exactly `title` (under a window
    // manager, the program's windows inside the manager's frames).
    std::vector<Window> FindWindows(std::string const& title) const
    {
        std::vector<Window> found;
        if (mDisplay == nullptr)
            return found;
        for (Window const window : Children(DefaultRootWindow(mDisplay))) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(mDisplay, window, &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            if (NameOf(window) == title) {
                found.push_back(window);
                continue;
            }
            for (Window const inner : Children(window))
                if (NameOf(inner) == title)
                    found.push_back(inner);
        }
        return found;
    }

    // Whether a viewable top-level window without a title, at least `size`
    // pixels each way, shows: the splash at start-up.
    bool ShowsUntitledWindow(int size) const
    {
        bool shows = false;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (mDisplay == nullptr ||
            XQueryTree(mDisplay, DefaultRootWindow(mDisplay), &root, &parent, &children, &count) == 0)
            return false;
        for (unsigned int i = 0; i < count && !shows; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(mDisplay, children[i], &attributes) == 0 || attributes.map_state != IsViewable ||
                attributes.width < size || attributes.height < size)
                continue;
            // The toolkit gives an untitled window an empty name: that is
            // no title either.
            std::string const title = TitleOf(children[i]);
            shows = title.empty() || title[0] == '\0';
        }
        if (children != nullptr)
            XFree(children);
        return shows;
    }

    // The window's pixels; an empty image when it cannot be read.
    XWindowPixels Grab(Window window) const { return XGrabWindowPixels(mDisplay, window); }

    // Grabs the window until its pixels pass `shows` or the limit passes;
    // whether they did, the last grab in *shot (for the failure message and
    // the snapshot). What a program draws reaches the screen some time after
    // the state its dumps, files or log report, and later still on a loaded
    // machine: a check of pixels waits for them as for any other state. A
    // check that never holds costs the limit, which only bounds a failure.
    //
    // Only the first grab and the ones `shows` passes are of the whole
    // window: the polls between grab the area the check has read so far (a
    // small part of a screen of 5 MB, at every poll). A look that passes, or
    // whose check read outside it, is taken again whole, and only a whole
    // grab that passes ends the wait: *shot is always whole.
    template <class Shows>
    bool WaitForPixels(Window window, Shows&& shows, XWindowPixels* shot,
                       std::chrono::milliseconds limit = std::chrono::seconds(30)) const
    {
        auto const deadline = std::chrono::steady_clock::now() + limit;
        XWindowArea looked;
        auto const passes = [&](XWindowPixels const& grab) {
            bool const passed = grab.width > 0 && shows(grab);
            looked = looked.With(grab.read);
            return passed;
        };
        for (bool first = true;; first = false) {
            // The last grab, at the limit, is whole: what the failure shows.
            bool const last = !first && std::chrono::steady_clock::now() >= deadline;
            if (!first && !last) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                XWindowPixels const look = XGrabWindowPart(mDisplay, window, looked);
                if (look.width > 0 && !passes(look) && !look.readOutside)
                    continue;
            }
            *shot = Grab(window);
            if (passes(*shot))
                return true;
            if (last)
                return false;
        }
    }

    // The windows inside a window (none when it cannot be read).
    std::vector<Window> Children(Window window) const
    {
        std::vector<Window> found;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (mDisplay == nullptr || XQueryTree(mDisplay, window, &root, &parent, &children, &count) == 0)
            return found;
        found.assign(children, children + count);
        if (children != nullptr)
            XFree(children);
        return found;
    }

    // Whether a window manager runs on the display: one that follows the
    // desktop conventions names its check window on the root window.
    bool HasWindowManager() const
    {
        if (mDisplay == nullptr)
            return false;
        Atom const check = XInternAtom(mDisplay, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == 0)
            return false;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        bool const found = XGetWindowProperty(mDisplay, DefaultRootWindow(mDisplay), check, 0, 1, False,
                                              AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
                           items > 0;
        if (data != nullptr)
            XFree(data);
        return found;
    }

    // The title of a window, or else of the first titled window inside it (a
    // window manager's frame holds the program's window); empty when none.
    std::string TitleOf(Window window) const
    {
        std::string title = NameOf(window);
        for (Window child : Children(window)) {
            if (!title.empty())
                break;
            title = TitleOf(child);
        }
        return title;
    }

    // The title of the front one of the viewable titled windows on the
    // screen (menus and tooltips, which no window manager handles, aside).
    std::string FrontWindowTitle() const
    {
        std::vector<Window> const windows = Children(DefaultRootWindow(mDisplay));
        for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(mDisplay, *w, &attributes) == 0 || attributes.map_state != IsViewable ||
                attributes.override_redirect)
                continue;
            std::string const title = TitleOf(*w);
            if (!title.empty())
                return title;
        }
        return {};
    }

    // The title of the top-level window that holds the keyboard focus;
    // empty when none does.
    std::string FocusedWindowTitle() const
    {
        if (mDisplay == nullptr)
            return {};
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(mDisplay, &focus, &revert);
        Window const rootWindow = DefaultRootWindow(mDisplay);
        if (focus == 0 || focus == PointerRoot || focus == rootWindow)
            return {};
        for (;;) {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(mDisplay, focus, &root, &parent, &children, &count) == 0)
                return {};
            if (children != nullptr)
                XFree(children);
            if (parent == root || parent == 0)
                break;
            focus = parent;
        }
        return TitleOf(focus);
    }

    // The front top-level window shown at a point of the screen; 0 when
    // none shows there (a window just hidden no longer counts).
    Window TopWindowAt(int x, int y) const
    {
        std::vector<Window> const stacked = Children(DefaultRootWindow(mDisplay));
        for (auto window = stacked.rbegin(); window != stacked.rend(); ++window) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(mDisplay, *window, &attributes) == 0 || attributes.map_state != IsViewable ||
                attributes.c_class == InputOnly)
                continue;
            if (x >= attributes.x && y >= attributes.y && x < attributes.x + attributes.width &&
                y < attributes.y + attributes.height)
                return *window;
        }
        return 0;
    }

    // The window's position on the screen and size.
    bool Geometry(Window window, int* x, int* y, int* width, int* height) const
    {
        XWindowAttributes attributes;
        if (mDisplay == nullptr || XGetWindowAttributes(mDisplay, window, &attributes) == 0)
            return false;
        Window child = 0;
        XTranslateCoordinates(mDisplay, window, DefaultRootWindow(mDisplay), 0, 0, x, y, &child);
        *width = attributes.width;
        *height = attributes.height;
        return true;
    }

private:
    // The window's own name (empty without one). The toolkit writes it as
    // UTF-8 text, which XFetchName does not return.
    std::string NameOf(Window window) const
    {
        std::string text;
        XTextProperty name{};
        if (mDisplay != nullptr && window != 0 && XGetWMName(mDisplay, window, &name) != 0 && name.value != nullptr) {
            text.assign(reinterpret_cast<char const*>(name.value), name.nitems);
            XFree(name.value);
        }
        return text;
    }

    Display* mDisplay;
};

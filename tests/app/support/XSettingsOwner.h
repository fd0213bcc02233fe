#pragma once

// The settings manager (XSETTINGS) of a test's X server, as a desktop runs
// one: the toolkit reads the theme's name from it at each start. Without
// one, every start of a program forks a process of the desktop's settings
// tool to ask, and waits for it up to 200 ms. The theme named is the one
// that tool gives in a test's empty home, so a program sees what it saw
// before. The settings live while this object's connection is open; a
// server that cannot be reached leaves the toolkit asking the tool.
//
// Xlib is reached through dlopen: its macros (None, Bool, Status) would
// break GoogleTest in the files that include this, and every test program
// of the toolkit's layers loads the library anyway.

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

class XSettingsOwner
{
public:
    XSettingsOwner() = default;
    ~XSettingsOwner() { Release(); }

    XSettingsOwner(XSettingsOwner const&) = delete;
    XSettingsOwner& operator=(XSettingsOwner const&) = delete;

    // The theme the desktop's settings tool names with no settings of the
    // user's.
    static constexpr char const* kThemeName = "Adwaita";

    // Owns the settings of the display's first screen; whether it could.
    bool Own(std::string const& display)
    {
        Release();
        Xlib const& x = Xlib::Get();
        if (!x.loaded)
            return false;
        mDisplay = x.openDisplay(display.c_str());
        if (mDisplay == nullptr)
            return false;
        unsigned long const root = x.defaultRootWindow(mDisplay);
        unsigned long const window = x.createSimpleWindow(mDisplay, root, 0, 0, 1, 1, 0, 0, 0);
        unsigned long const settings = x.internAtom(mDisplay, "_XSETTINGS_SETTINGS", 0);
        unsigned long const selection = x.internAtom(mDisplay, "_XSETTINGS_S0", 0);
        std::vector<unsigned char> const bytes = Settings();
        x.changeProperty(mDisplay, window, settings, settings, 8, kPropModeReplace, bytes.data(),
                         static_cast<int>(bytes.size()));
        x.setSelectionOwner(mDisplay, selection, window, kCurrentTime);
        x.sync(mDisplay, 0);
        return x.getSelectionOwner(mDisplay, selection) == window;
    }

    // Closes the connection: the settings go with it.
    void Release()
    {
        if (mDisplay != nullptr)
            Xlib::Get().closeDisplay(mDisplay);
        mDisplay = nullptr;
    }

private:
    static constexpr int kPropModeReplace = 0;
    static constexpr unsigned long kCurrentTime = 0;

    // The property's bytes: a little-endian header (serial 0, one setting),
    // then Net/ThemeName as a string, names and values padded to 4 bytes.
    static std::vector<unsigned char> Settings()
    {
        std::vector<unsigned char> bytes;
        auto card16 = [&](uint16_t v) {
            bytes.push_back(static_cast<unsigned char>(v));
            bytes.push_back(static_cast<unsigned char>(v >> 8));
        };
        auto card32 = [&](uint32_t v) {
            card16(static_cast<uint16_t>(v));
            card16(static_cast<uint16_t>(v >> 16));
        };
        auto padded = [&](std::string const& text) {
            bytes.insert(bytes.end(), text.begin(), text.end());
            bytes.resize((bytes.size() + 3) & ~std::size_t(3), 0);
        };
        std::string const name = "Net/ThemeName";
        std::string const value = kThemeName;
        bytes = {0 /* LSBFirst */, 0, 0, 0};
        card32(0);           // serial
        card32(1);           // settings
        bytes.push_back(1);  // a string
        bytes.push_back(0);
        card16(static_cast<uint16_t>(name.size()));
        padded(name);
        card32(0);  // the setting's serial
        card32(static_cast<uint32_t>(value.size()));
        padded(value);
        return bytes;
    }

    // The few Xlib functions used, with X's ids as unsigned long.
    struct Xlib {
        using Display = void;
        bool loaded = false;
        Display* (*openDisplay)(char const*) = nullptr;
        int (*closeDisplay)(Display*) = nullptr;
        unsigned long (*defaultRootWindow)(Display*) = nullptr;
        unsigned long (*createSimpleWindow)(Display*, unsigned long, int, int, unsigned int, unsigned int, unsigned int,
                                            unsigned long, unsigned long) = nullptr;
        unsigned long (*internAtom)(Display*, char const*, int) = nullptr;
        int (*changeProperty)(Display*, unsigned long, unsigned long, unsigned long, int, int, unsigned char const*,
                              int) = nullptr;
        int (*setSelectionOwner)(Display*, unsigned long, unsigned long, unsigned long) = nullptr;
        unsigned long (*getSelectionOwner)(Display*, unsigned long) = nullptr;
        int (*sync)(Display*, int) = nullptr;

        static Xlib const& Get()
        {
            static Xlib const xlib = [] {
                Xlib x;
                void* const library = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
                if (library == nullptr)
                    return x;
                auto find = [&](auto& function, char const* name) {
                    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
                    return function != nullptr;
                };
                x.loaded = find(x.openDisplay, "XOpenDisplay") && find(x.closeDisplay, "XCloseDisplay") &&
                           find(x.defaultRootWindow, "XDefaultRootWindow") &&
                           find(x.createSimpleWindow, "XCreateSimpleWindow") && find(x.internAtom, "XInternAtom") &&
                           find(x.changeProperty, "XChangeProperty") &&
                           find(x.setSelectionOwner, "XSetSelectionOwner") &&
                           find(x.getSelectionOwner, "XGetSelectionOwner") && find(x.sync, "XSync");
                return x;
            }();
            return xlib;
        }
    };

    void* mDisplay = nullptr;
};

#pragma once

// Keys, clicks, pointer moves and focus for the end-to-end tests, sent from
// the test's own process through libxdo, the library the xdotool command is
// built on. A test writes its input as it would for that command
// ("windowfocus --sync W key --clearmodifiers ctrl+q", "mousemove --sync X Y
// click 1", ...), and each command keeps the command's meaning: its default
// delays between keys (12 ms) and between repeated clicks (100 ms), --sync
// waits for the focus or for the pointer to have moved, --clearmodifiers
// lifts the modifiers held for the strokes and presses them again after,
// and a "search" leaves its windows for the next "key". A process of the
// command for each step cost more processor time than the program spent
// on most of the steps.
//
// What the command would refuse fails here, naming the command: a command
// or option it does not know, a missing or unreadable argument, an X error
// (a window that has gone). The connection is flushed after each command,
// so the program sees the events in the order the text gives them.
//
// The driver uses a connection its owner keeps open longer than the driver,
// and only the thread that runs a text uses it meanwhile. Characters that
// no key gives are put on spare keys first (XSpareKeys), and the library's
// copy of the keyboard map is read again after.

#include "tests/app/support/XSpareKeys.h"
#include "tests/support/ShellWords.h"

#if defined(__SANITIZE_ADDRESS__)
#define XDO_DRIVER_UNDER_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XDO_DRIVER_UNDER_LEAK_CHECK 1
#endif
#endif
#if defined(XDO_DRIVER_UNDER_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern "C" {
#include <xdo.h>
}

// Xlib's macros of these names break GoogleTest's templates (the headers
// that need them are read above).
#undef None
#undef Bool
#undef Status

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <strings.h>
#include <unistd.h>

class XDoDriver
{
public:
    explicit XDoDriver(Display* display) : mDisplay(display) { Open(); }
    ~XDoDriver()
    {
        // The library leaves a connection it did not open alone.
        xdo_free(mXDo);
    }
    XDoDriver(XDoDriver const&) = delete;
    XDoDriver& operator=(XDoDriver const&) = delete;

    bool IsOpen() const { return mXDo != nullptr; }
    Display* Connection() const { return mDisplay; }

    // Runs the commands of the text one after the other; false at the first
    // that fails, with what failed in *failure.
    bool Run(std::string const& text, std::string* failure)
    {
        failure->clear();
        std::vector<std::string> words;
        if (!ShellWords::Split(text, &words))
            return Fail(failure, "unbalanced quotes in \"" + text + "\"");
        if (mXDo == nullptr)
            return Fail(failure, "no libxdo context on the X connection");
        if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            if (!XSpareKeys::Bind(mDisplay, text))
                return Fail(failure, "no spare keys for \"" + text + "\"");
            xdo_free(mXDo);
            Open();
        }
        mWindows.clear();
        Command command{words, 0};
        while (command.at < words.size()) {
            std::size_t const first = command.at;
            ErrorTrap trap;
            bool const ran = RunOne(&command, failure);
            XSync(mDisplay, 0);
            std::string const said = std::string(ran ? "" : *failure) + trap.Said(mDisplay);
            if (!said.empty()) {
                // The failed command and what follows it, as the test wrote them.
                std::string quoted;
                for (std::size_t i = first; i < words.size(); ++i)
                    quoted += (i > first ? " " : "") + words[i];
                return Fail(failure, "\"" + quoted + "\": " + said);
            }
        }
        return true;
    }

private:
    struct Command {
        std::vector<std::string> const& words;
        std::size_t at;

        bool More() const { return at < words.size(); }
        std::string const& Next() { return words[at++]; }
        std::string const& Peek() const { return words[at]; }
    };

    // The first X error while it is held (the command's own errors only:
    // the connection is synchronised before it ends).
    class ErrorTrap
    {
    public:
        ErrorTrap() : mPrevious(XSetErrorHandler(&Record)) { Code() = 0; }
        ~ErrorTrap() { XSetErrorHandler(mPrevious); }
        ErrorTrap(ErrorTrap const&) = delete;
        ErrorTrap& operator=(ErrorTrap const&) = delete;

        static bool Caught() { return Code() != 0; }
        std::string Said(Display* display) const
        {
            if (!Caught())
                return "";
            char text[160] = {};
            XGetErrorText(display, Code(), text, sizeof text);
            return std::string("X error: ") + text + " (request " + std::to_string(Request()) + ")";
        }

    private:
        static int& Code()
        {
            static int code = 0;
            return code;
        }
        static int& Request()
        {
            static int request = 0;
            return request;
        }
        static int Record(Display*, XErrorEvent* error)
        {
            if (Code() == 0) {
                Code() = error->error_code;
                Request() = error->request_code;
            }
            return 0;
        }

        XErrorHandler mPrevious;
    };

    // The command's options and words as the command reads them.
    struct Options {
        bool sync = false;
        bool clearModifiers = false;
        bool name = false;
        long delayMs = -1;
        long repeat = 1;
        Window window = CURRENTWINDOW;
        bool hasWindow = false;
    };

    // The library reads the keyboard map as it makes a context and never
    // frees what it read: that block is the library's, so it is made while
    // the leak checker looks away. Matched by a suppression instead, it
    // started the symbolizer at the end of every test process (the block's
    // stack ends inside libX11: only a function's name matched it), about a
    // second of processor time each.
    void Open()
    {
        mXDo = nullptr;
        if (mDisplay == nullptr)
            return;
#if defined(XDO_DRIVER_UNDER_LEAK_CHECK)
        __lsan::ScopedDisabler const libraryOwnBlocks;
#endif
        mXDo = xdo_new_with_opened_display(mDisplay, nullptr, 0);
    }

    static bool Fail(std::string* failure, std::string const& what)
    {
        *failure = what;
        return false;
    }

    // The command's words, as xdotool knows them: a key list ends at one.
    static bool IsCommand(std::string const& word)
    {
        static char const* const kCommands[] = {"click",
                                                "getactivewindow",
                                                "getmouselocation",
                                                "getwindowfocus",
                                                "getwindowname",
                                                "getwindowpid",
                                                "help",
                                                "key",
                                                "keydown",
                                                "keyup",
                                                "mousedown",
                                                "mousemove",
                                                "mousemove_relative",
                                                "mouseup",
                                                "search",
                                                "selectwindow",
                                                "set_window",
                                                "sleep",
                                                "type",
                                                "version",
                                                "windowactivate",
                                                "windowfocus",
                                                "windowkill",
                                                "windowmap",
                                                "windowminimize",
                                                "windowmove",
                                                "windowraise",
                                                "windowsize",
                                                "windowunmap",
                                                "behave"};
        return std::any_of(std::begin(kCommands), std::end(kCommands),
                           [&](char const* name) { return strcasecmp(name, word.c_str()) == 0; });
    }

    // Whether every part of a key sequence ("ctrl+a") names a key. The
    // library would leave out a name it does not know, and type the rest.
    static bool NamesKeys(std::string const& sequence)
    {
        static char const* const kAliases[] = {"alt", "ctrl", "control", "meta", "super", "shift"};
        std::size_t from = 0;
        for (;;) {
            std::size_t const plus = sequence.find('+', from);
            std::string const part = sequence.substr(from, plus == std::string::npos ? plus : plus - from);
            bool const known = std::any_of(std::begin(kAliases), std::end(kAliases),
                                           [&](char const* alias) { return part == alias; }) ||
                               XStringToKeysym(part.c_str()) != NoSymbol ||
                               (!part.empty() && std::isdigit(static_cast<unsigned char>(part[0])) != 0);
            if (!known)
                return false;
            if (plus == std::string::npos)
                return true;
            from = plus + 1;
        }
    }

    static bool ParseLong(std::string const& word, long* value)
    {
        char* end = nullptr;
        errno = 0;
        long const parsed = std::strtol(word.c_str(), &end, 0);
        if (word.empty() || *end != '\0' || errno != 0)
            return false;
        *value = parsed;
        return true;
    }

    // Reads the options a command takes (`allowed`, space-separated, a
    // trailing '=' when one takes a value) up to its first other word or
    // "--".
    static bool ReadOptions(Command* command, std::string const& allowed, Options* options, std::string* failure)
    {
        std::string const padded = " " + allowed + " ";
        while (command->More() && command->Peek().size() > 1 && command->Peek()[0] == '-') {
            std::string const word = command->Next();
            if (word == "--")
                return true;
            std::string const name = word.substr(word.rfind('-') + 1);
            bool const takesValue = padded.find(" " + name + "= ") != std::string::npos;
            if (!takesValue && padded.find(" " + name + " ") == std::string::npos)
                return Fail(failure, "unknown option " + word);
            if (!takesValue) {
                options->sync |= name == "sync";
                options->clearModifiers |= name == "clearmodifiers";
                options->name |= name == "name";
                continue;
            }
            long value = 0;
            if (!command->More() || !ParseLong(command->Peek(), &value))
                return Fail(failure, word + " wants a number");
            command->Next();
            if (name == "delay")
                options->delayMs = value;
            else if (name == "repeat")
                options->repeat = value;
            else if (name == "window") {
                options->window = static_cast<Window>(value);
                options->hasWindow = true;
            }
        }
        return true;
    }

    static bool ReadNumbers(Command* command, int count, long* values, std::string* failure)
    {
        for (int i = 0; i < count; ++i) {
            if (!command->More())
                return Fail(failure, "too few arguments");
            std::string const& word = command->Next();
            if (!ParseLong(word, &values[i]))
                return Fail(failure, "\"" + word + "\" is not a number");
        }
        return true;
    }

    bool RunOne(Command* command, std::string* failure)
    {
        std::string const name = command->Next();
        Options options;
        if (name == "key" || name == "keydown" || name == "keyup")
            return Keys(name, command, failure);
        if (name == "type")
            return Type(command, failure);
        if (name == "mousemove" || name == "mousemove_relative") {
            long xy[2] = {0, 0};
            if (!ReadOptions(command, "sync clearmodifiers", &options, failure) ||
                !ReadNumbers(command, 2, xy, failure))
                return false;
            return Move(name == "mousemove_relative", static_cast<int>(xy[0]), static_cast<int>(xy[1]), options,
                        failure);
        }
        if (name == "click" || name == "mousedown" || name == "mouseup") {
            long button = 0;
            if (!ReadOptions(command,
                             name == "click" ? "clearmodifiers window= repeat= delay=" : "clearmodifiers window=",
                             &options, failure) ||
                !ReadNumbers(command, 1, &button, failure))
                return false;
            return Button(name, static_cast<int>(button), options, failure);
        }
        if (name == "windowfocus" || name == "windowraise" || name == "windowsize")
            return WindowCommand(name, command, failure);
        if (name == "search")
            return Search(command, failure);
        return Fail(failure, "unknown command");
    }

    // key, keydown and keyup: key sequences ("ctrl+a") up to the next
    // command; to the window a "search" left, else as typed on the keyboard.
    bool Keys(std::string const& name, Command* command, std::string* failure)
    {
        Options options;
        if (!ReadOptions(command, "clearmodifiers delay= window=", &options, failure))
            return false;
        std::vector<std::string> sequences;
        while (command->More() && !IsCommand(command->Peek()))
            sequences.push_back(command->Next());
        if (sequences.empty())
            return Fail(failure, "no keys");
        for (std::string const& sequence : sequences)
            if (!NamesKeys(sequence))
                return Fail(failure, "no key named in \"" + sequence + "\"");
        Window const window = options.hasWindow ? options.window : (mWindows.empty() ? CURRENTWINDOW : mWindows[0]);
        useconds_t const delay = static_cast<useconds_t>((options.delayMs < 0 ? 12 : options.delayMs) * 1000);
        auto* const send = name == "key"       ? &xdo_send_keysequence_window
                           : name == "keydown" ? &xdo_send_keysequence_window_down
                                               : &xdo_send_keysequence_window_up;
        return WithModifiersCleared(options.clearModifiers, window, [&] {
            for (std::string const& sequence : sequences)
                if (send(mXDo, window, sequence.c_str(), delay) != XDO_SUCCESS)
                    return Fail(failure, "no keys for \"" + sequence + "\"");
            return true;
        });
    }

    // type: every word after the options, each character a stroke.
    bool Type(Command* command, std::string* failure)
    {
        Options options;
        if (!ReadOptions(command, "clearmodifiers delay= window=", &options, failure))
            return false;
        if (!command->More())
            return Fail(failure, "nothing to type");
        useconds_t const delay = static_cast<useconds_t>((options.delayMs < 0 ? 12 : options.delayMs) * 1000);
        return WithModifiersCleared(options.clearModifiers, options.window, [&] {
            while (command->More())
                if (xdo_enter_text_window(mXDo, options.window, command->Next().c_str(), delay) != XDO_SUCCESS)
                    return Fail(failure, "the text was not typed");
            return true;
        });
    }

    // The modifiers held now lifted around the strokes, and held again after.
    template <class Strokes>
    bool WithModifiersCleared(bool clear, Window window, Strokes&& strokes)
    {
        charcodemap_t* held = nullptr;
        int count = 0;
        if (clear) {
            xdo_get_active_modifiers(mXDo, &held, &count);
            xdo_clear_active_modifiers(mXDo, window, held, count);
        }
        bool const typed = strokes();
        if (clear) {
            xdo_set_active_modifiers(mXDo, window, held, count);
            std::free(held);
        }
        return typed;
    }

    // mousemove to a point (none when the pointer stands there already: a
    // synchronous move would wait for a move that never comes) or
    // mousemove_relative; --sync waits until the pointer has left where it
    // stood.
    bool Move(bool relative, int x, int y, Options const& options, std::string* failure)
    {
        int fromX = 0, fromY = 0, screen = 0;
        if (xdo_get_mouse_location(mXDo, &fromX, &fromY, &screen) != XDO_SUCCESS)
            return Fail(failure, "the pointer cannot be read");
        if (!relative && fromX == x && fromY == y)
            return true;
        return WithModifiersCleared(options.clearModifiers, CURRENTWINDOW, [&] {
            int const moved = relative ? xdo_move_mouse_relative(mXDo, x, y) : xdo_move_mouse(mXDo, x, y, screen);
            if (moved != XDO_SUCCESS)
                return Fail(failure, "the pointer was not moved");
            if (options.sync)
                xdo_wait_for_mouse_move_from(mXDo, fromX, fromY);
            return true;
        });
    }

    // click (with its 100 ms after each click), mousedown, mouseup.
    bool Button(std::string const& name, int button, Options const& options, std::string* failure)
    {
        return WithModifiersCleared(options.clearModifiers, options.window, [&] {
            int done = XDO_SUCCESS;
            if (name == "click") {
                useconds_t const delay = static_cast<useconds_t>((options.delayMs < 0 ? 100 : options.delayMs) * 1000);
                done = xdo_click_window_multiple(mXDo, options.window, button, static_cast<int>(options.repeat), delay);
            } else {
                done = name == "mousedown" ? xdo_mouse_down(mXDo, options.window, button)
                                           : xdo_mouse_up(mXDo, options.window, button);
            }
            return done == XDO_SUCCESS || Fail(failure, "the button was not pressed");
        });
    }

    // windowfocus [--sync], windowraise and windowsize of the window named
    // first, or of the one a "search" left.
    bool WindowCommand(std::string const& name, Command* command, std::string* failure)
    {
        Options options;
        if (!ReadOptions(command, name == "windowfocus" ? "sync" : "", &options, failure))
            return false;
        int const sizes = name == "windowsize" ? 2 : 0;
        std::size_t left = 0;
        while (command->at + left < command->words.size() && !IsCommand(command->words[command->at + left]))
            ++left;
        Window window = mWindows.empty() ? CURRENTWINDOW : mWindows[0];
        if (left > static_cast<std::size_t>(sizes)) {
            long named = 0;
            if (!ReadNumbers(command, 1, &named, failure))
                return false;
            window = static_cast<Window>(named);
        }
        if (window == CURRENTWINDOW)
            return Fail(failure, "no window");
        if (name == "windowraise")
            return xdo_raise_window(mXDo, window) == XDO_SUCCESS || Fail(failure, "not raised");
        if (name == "windowsize") {
            long size[2] = {0, 0};
            if (!ReadNumbers(command, 2, size, failure))
                return false;
            return xdo_set_window_size(mXDo, window, static_cast<int>(size[0]), static_cast<int>(size[1]), 0) ==
                       XDO_SUCCESS ||
                   Fail(failure, "not sized");
        }
        if (xdo_focus_window(mXDo, window) != XDO_SUCCESS)
            return Fail(failure, "not focused");
        return !options.sync || WaitForFocus(window, failure);
    }

    // The library's wait (30 ms between looks, 500 looks), left at once
    // when the window has gone.
    bool WaitForFocus(Window window, std::string* failure)
    {
        for (int look = 0; look < 500 && !ErrorTrap::Caught(); ++look) {
            Window focused = 0;
            if (xdo_get_focused_window(mXDo, &focused) != XDO_SUCCESS)
                return Fail(failure, "the focus cannot be read");
            if (focused == window)
                return true;
            usleep(30000);
        }
        return true;
    }

    // search --name PATTERN: the windows whose name matches, left for the
    // next command; fails when there is none.
    bool Search(Command* command, std::string* failure)
    {
        Options options;
        if (!ReadOptions(command, "name", &options, failure))
            return false;
        if (!options.name || !command->More())
            return Fail(failure, "only \"search --name PATTERN\" is known");
        std::string const pattern = command->Next();
        xdo_search_t search;
        std::memset(&search, 0, sizeof search);
        search.winname = pattern.c_str();
        search.searchmask = SEARCH_NAME;
        search.max_depth = -1;
        search.require = xdo_search_t::SEARCH_ANY;
        Window* found = nullptr;
        unsigned int count = 0;
        xdo_search_windows(mXDo, &search, &found, &count);
        mWindows.assign(found, found + count);
        std::free(found);
        return !mWindows.empty() || Fail(failure, "no window matches");
    }

    Display* mDisplay = nullptr;
    xdo_t* mXDo = nullptr;
    std::vector<Window> mWindows;  // what the last search found
};

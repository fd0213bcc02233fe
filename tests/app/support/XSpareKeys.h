#pragma once

// The characters of a test's text that the keyboard map of its X server
// lacks, each put on a spare key of its own for the rest of that server's
// life. The typing tool types a character the map lacks by binding it to a
// spare key for the moment of the press and unbinding it after; the program
// looks the key up when it reads the press, and on a loaded machine that is
// after the unbinding: the character is lost. A character already on a key
// is typed by that key, and the map no longer changes under the program.
//
// Only the test's thread writes the map, through Bind, before it types; the
// server tells every client of the change (MappingNotify) ahead of any key
// pressed after it, and Bind returns once the server's map shows it.

#include <X11/Xlib.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

class XSpareKeys
{
public:
    // Puts every character of the UTF-8 text that no key gives yet on a
    // spare key; true once the server's map gives them all (false when it
    // has no spare key left).
    static bool Bind(Display* display, std::string const& text)
    {
        std::vector<KeySym> wanted;
        for (std::size_t i = 0; i < text.size();) {
            // A byte of no UTF-8 is left to the typing tool, which refuses it.
            unsigned long code = 0;
            if (!Decode(text, &i, &code))
                ++i;
            else if (code >= 0x80)
                wanted.push_back(KeySymOf(code));
        }
        if (wanted.empty())
            return true;
        int first = 0, last = 0;
        XDisplayKeycodes(display, &first, &last);
        std::vector<KeySym> map = Map(display, first, last);
        if (map.empty())
            return false;
        int const perKey = static_cast<int>(map.size()) / (last - first + 1);
        for (KeySym symbol : wanted) {
            if (KeyOf(map, perKey, symbol) >= 0)
                continue;
            int const spare = SpareKey(map, perKey);
            if (spare < 0)
                return false;
            // On every column, so that no modifier state changes what the
            // key gives.
            std::vector<KeySym> columns(static_cast<std::size_t>(perKey), symbol);
            XChangeKeyboardMapping(display, first + spare, perKey, columns.data(), 1);
            std::copy(columns.begin(), columns.end(), map.begin() + spare * perKey);
        }
        // Read back: the server has made the change, and told the program.
        std::vector<KeySym> const shown = Map(display, first, last);
        for (KeySym symbol : wanted)
            if (KeyOf(shown, perKey, symbol) < 0)
                return false;
        return true;
    }

private:
    // The keysym that names a character: Latin-1 keeps its own code, the
    // rest of Unicode is offset (the typing tool names them the same way).
    static KeySym KeySymOf(unsigned long code) { return code < 0x100 ? code : (code | 0x01000000); }

    // The whole map, `per key` keysyms a key from `first` to `last`.
    static std::vector<KeySym> Map(Display* display, int first, int last)
    {
        int perKey = 0;
        KeySym* keys = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perKey);
        std::vector<KeySym> map;
        if (keys != nullptr) {
            map.assign(keys, keys + static_cast<std::size_t>(perKey) * static_cast<std::size_t>(last - first + 1));
            XFree(keys);
        }
        return map;
    }

    // The index of a key giving that keysym on some column; -1 when none.
    static int KeyOf(std::vector<KeySym> const& map, int perKey, KeySym symbol)
    {
        auto const found = std::find(map.begin(), map.end(), symbol);
        return found == map.end() ? -1 : static_cast<int>((found - map.begin()) / perKey);
    }

    // The index of the last key that gives nothing; -1 when none. The typing
    // tool takes its moment's key from the first ones.
    static int SpareKey(std::vector<KeySym> const& map, int perKey)
    {
        for (int key = static_cast<int>(map.size()) / perKey - 1; key >= 0; --key) {
            auto const begin = map.begin() + static_cast<std::ptrdiff_t>(key) * perKey;
            if (std::all_of(begin, begin + perKey, [](KeySym k) { return k == NoSymbol; }))
                return key;
        }
        return -1;
    }

    // The code of the UTF-8 character at `*at`, which then moves past it;
    // false, and `*at` left, when the bytes there are not one.
    static bool Decode(std::string const& text, std::size_t* at, unsigned long* code)
    {
        auto const lead = static_cast<unsigned char>(text[*at]);
        std::size_t const length = lead < 0x80   ? 1
                                   : lead < 0xC0 ? 0
                                   : lead < 0xE0 ? 2
                                   : lead < 0xF0 ? 3
                                   : lead < 0xF8 ? 4
                                                 : 0;
        if (length == 0 || *at + length > text.size())
            return false;
        *code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto const next = static_cast<unsigned char>(text[*at + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            *code = (*code << 6) | (next & 0x3F);
        }
        *at += length;
        return true;
    }
};

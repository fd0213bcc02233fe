#pragma once

// A command line's words as the shell parts them, for the test helpers that
// take the words tests once gave a command's process (xdotool's, oscsend's):
// blanks part them, single quotes keep everything, double quotes keep all
// but \" \\ \$ \`, and a backslash elsewhere keeps the next character.

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

class ShellWords
{
public:
    // The words of the text; false when a quote is left open.
    static bool Split(std::string const& text, std::vector<std::string>* words)
    {
        std::string word;
        bool inWord = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char const c = text[i];
            if (c == ' ' || c == '\t' || c == '\n') {
                if (inWord)
                    words->push_back(word);
                word.clear();
                inWord = false;
                continue;
            }
            inWord = true;
            if (c == '\'') {
                std::size_t const end = text.find('\'', i + 1);
                if (end == std::string::npos)
                    return false;
                word += text.substr(i + 1, end - i - 1);
                i = end;
            } else if (c == '"') {
                for (++i; i < text.size() && text[i] != '"'; ++i) {
                    if (text[i] == '\\' && i + 1 < text.size() && std::strchr("\"\\$`", text[i + 1]) != nullptr)
                        ++i;
                    word += text[i];
                }
                if (i >= text.size())
                    return false;
            } else if (c == '\\' && i + 1 < text.size()) {
                word += text[++i];
            } else {
                word += c;
            }
        }
        if (inWord)
            words->push_back(word);
        return true;
    }
};

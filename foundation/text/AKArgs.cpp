/*
 * Builds a list of argument strings from a process's argument vector or from one command text, and
 * answers prefix queries on it. The text constructors pass pointer and length to Split, which
 * fills mArgs; the queries then read that list without changing it. They scan in list order and
 * stop at the first match, so when an option is repeated the earliest one decides.
 */
#include "foundation/text/AKArgs.h"

#include <string>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

AKArgs::AKArgs(int argc, char const* const* argv)
{
    if (argv == nullptr || argc <= 0)
        return;
    mArgs.Reserve(static_cast<unsigned int>(argc));
    for (int i = 0; i < argc; ++i)
        mArgs.Push(AKString(argv[i]));
}

AKArgs::AKArgs(AKString const& text, bool removeQuotes) { Split(text.c_str(), text.Length(), removeQuotes); }

AKArgs::AKArgs(char const* text, bool removeQuotes)
{
    if (text != nullptr)
        Split(text, static_cast<unsigned int>(std::char_traits<char>::length(text)), removeQuotes);
}

void AKArgs::Split(char const* text, unsigned int length, bool removeQuotes)
{
    unsigned int pos = 0;
    for (;;) {
        while (pos < length && IsBlank(text[pos]))
            ++pos;
        if (pos >= length)
            return;
        std::string arg;
        bool quoted = false;
        for (; pos < length && (quoted || !IsBlank(text[pos])); ++pos) {
            char c = text[pos];
            if (c == '"') {
                quoted = !quoted;
                // The quoted state has toggled already, so dropping the character does not affect
                // where the argument ends.
                if (removeQuotes)
                    continue;
            }
            arg.push_back(c);
        }
        // Pushed even when arg is empty, since a pair of quotes with nothing between them still
        // counts as an argument.
        mArgs.Push(AKString(arg));
    }
}

char const* AKArgs::argv(int index) const
{
    if (index < 0 || static_cast<unsigned int>(index) >= mArgs.Count())
        return nullptr;
    return mArgs[static_cast<unsigned int>(index)].c_str();
}

AKString const& AKArgs::GetArg(unsigned int index) const
{
    return index < mArgs.Count() ? mArgs[index] : kAKNullString;
}

bool AKArgs::IsParam(AKString const& prefix) const
{
    for (AKString const& arg : mArgs) {
        if (arg.StartsWith(prefix))
            return true;
    }
    return false;
}

AKString AKArgs::GetParam(AKString const& prefix) const
{
    AKString rest;
    GetParam(prefix, &rest);
    return rest;
}

bool AKArgs::GetParam(AKString const& prefix, AKString* outRest) const
{
    if (mArgs.IsEmpty())
        return false;
    for (AKString const& arg : mArgs) {
        if (arg.StartsWith(prefix)) {
            // Measured before writing: the out-string may be the prefix itself.
            unsigned int const skip = prefix.Length();
            // With the prefix "-name:" skip is 6, so "-name:Track 1" of 13 characters leaves the 7
            // characters "Track 1".
            if (outRest != nullptr)
                *outRest = AKString(arg.c_str() + skip, arg.Length() - skip);
            return true;
        }
    }
    if (outRest != nullptr)
        outRest->Clear();
    return false;
}

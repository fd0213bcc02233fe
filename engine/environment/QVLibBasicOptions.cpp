// QVLibBasicOptions: the start options and their parameters string.

#include "engine/environment/QVLibBasicOptions.h"

#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/text/AKTextForms.h"

#include <cstring>
#include <string>

// Fills the engine's start options, either with the values of a default-built object or from a
// text of key=value items separated by semicolons. Parsing starts with Reset, so an option the
// text does not name ends up false whatever it was before. Unknown keys and wrong values are
// logged and skipped, and the result is still 0, so a caller cannot tell from it that an item was
// refused.
QVLibBasicOptions gQVLib;

// The values go to the members by position. A member added to the class needs its own false here,
// or it would take its default value instead.
void QVLibBasicOptions::Reset() { *this = QVLibBasicOptions{false, false, false, false, false, false, false}; }

int QVLibBasicOptions::SetupForCompleteApplication()
{
    *this = QVLibBasicOptions{};
    return 0;
}

namespace {

std::string Trimmed(std::string const& text)
{
    char const* const blanks = " \n\r\t";
    size_t const first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

int QVLibBasicOptions::SetupFromParametersString(char const* text)
{
    Reset();
    if (text == nullptr || text[0] == 0)
        return 0;
    std::string joined;
    // Spaces go everywhere, even inside a word, so "Real Time = 1" reads as "RealTime=1". Tabs and
    // line breaks stay, and Trimmed removes them only at the ends of an item.
    for (char const* c = text; *c != 0; ++c)
        if (*c != ' ')
            joined.push_back(*c);

    struct Key {
        char const* name;
        bool QVLibBasicOptions::*option;
    };
    static Key const kKeys[] = {{"RealTime", &QVLibBasicOptions::realTime},
                                {"HostIdle", &QVLibBasicOptions::hostIdle},
                                {"UndoRedo", &QVLibBasicOptions::undoRedo},
                                {"Waveform", &QVLibBasicOptions::waveform},
                                {"PersistIDs", &QVLibBasicOptions::persistIDs}};

    size_t start = 0;
    // For "RealTime=1;UndoRedo=0", 21 characters, the first item ends at 10 and the next starts at
    // 11; that one ends at 21, and start becomes 22, which stops the loop.
    while (start <= joined.size()) {
        size_t end = joined.find(';', start);
        if (end == std::string::npos)
            end = joined.size();
        std::string const item = Trimmed(joined.substr(start, end - start));
        start = end + 1;
        if (item.empty())
            continue;
        size_t const equal = item.find('=');
        // An item without "=" gets an empty key, which matches no candidate, so it is reported as
        // unknown.
        std::string const key = equal == std::string::npos ? std::string() : item.substr(0, equal);
        std::string const value = equal == std::string::npos ? item : item.substr(equal + 1);
        Key const* found = nullptr;
        for (Key const& candidate : kKeys)
            if (key == candidate.name)
                found = &candidate;
        if (found == nullptr) {
            AKLogWarning(kQVWarningUProcOptionKeyUnknown, "Unknown parameter \"%s\"", item.c_str());
            continue;
        }
        int number = -1;
        // Only 0 and 1 are accepted. A refused value leaves the option as it is: false from Reset,
        // or what an earlier item with the same key set.
        if (strGetasSInt(value.c_str(), &number, -1) && (number == 0 || number == 1))
            this->*(found->option) = number == 1;
        else
            AKLogWarning(kQVWarningUProcOptionWrongType, "Wrong value for parameter \"%s\"", item.c_str());
    }
    return 0;
}

#include "app/toolkit/JCXdndDropBytes.h"

#include "foundation/text/AKHexDigitValue.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cctype>

namespace {

// The property the toolkit has the source write a drop's data into, on the
// window under the drop. It reads it without deleting it.
char const kDropProperty[] = "JXSelectionWindowProperty";

bool IsAsciiBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The text the toolkit reads from bytes taken as UTF-8 (a byte that is not
// UTF-8 read as it reads it).
juce::String ToolkitReading(std::string const& bytes)
{
    return juce::String(juce::CharPointer_UTF8(bytes.c_str()), juce::CharPointer_UTF8(bytes.c_str() + bytes.size()));
}

// A line of the list by its bytes: every "file://" taken out and each %XX
// escape made its byte, as the toolkit does before it reads them as UTF-8.
std::string DecodedLine(std::string const& line)
{
    std::string text;
    text.reserve(line.size());
    static std::string const scheme = "file://";
    for (std::size_t i = 0; i < line.size();) {
        bool const isScheme =
            line.size() - i >= scheme.size() &&
            std::equal(scheme.begin(), scheme.end(), line.begin() + static_cast<long>(i),
                       [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
        if (isScheme) {
            i += scheme.size();
            continue;
        }
        text += line[i++];
    }
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && AKHexDigitValue(text[i + 1]) >= 0 &&
            AKHexDigitValue(text[i + 2]) >= 0) {
            bytes += static_cast<char>(AKHexDigitValue(text[i + 1]) * 16 + AKHexDigitValue(text[i + 2]));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

std::string TrimmedOfBlanks(std::string const& bytes)
{
    std::size_t begin = 0, end = bytes.size();
    while (begin < end && IsAsciiBlank(bytes[begin]))
        ++begin;
    while (end > begin && IsAsciiBlank(bytes[end - 1]))
        --end;
    return bytes.substr(begin, end - begin);
}

// The window's drop data, whole; false when it has none.
bool ReadDropProperty(::Display* display, ::Window window, std::string* data)
{
    ::Atom const property = XInternAtom(display, kDropProperty, True);
    if (property == 0)
        return false;
    data->clear();
    for (;;) {
        ::Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* chunk = nullptr;
        long const offset = static_cast<long>(data->size() / 4);
        if (XGetWindowProperty(display, window, property, offset, 65536, False, AnyPropertyType, &type, &format, &count,
                               &left, &chunk) != Success) {
            return false;
        }
        bool const bytes = type != 0 && format == 8;
        if (bytes && chunk != nullptr)
            data->append(reinterpret_cast<char const*>(chunk), count);
        if (chunk != nullptr)
            XFree(chunk);
        if (!bytes)
            return false;
        // The next read starts at a multiple of four bytes.
        if (left == 0 || data->size() % 4 != 0)
            return left == 0;
    }
}

}  // namespace

bool JCXdndPathsOfUriList(std::string const& uriList, juce::StringArray const& files, std::vector<std::string>* paths)
{
    if (paths == nullptr)
        return false;
    paths->clear();
    std::vector<std::string> own;
    juce::StringArray made;
    for (std::size_t begin = 0; begin < uriList.size();) {
        std::size_t end = uriList.find_first_of("\r\n", begin);
        if (end == std::string::npos)
            end = uriList.size();
        std::string const line = uriList.substr(begin, end - begin);
        // CR LF, CR and LF each end a line.
        begin = end + (uriList.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        std::string const decoded = DecodedLine(line);
        juce::String const file = ToolkitReading(decoded).trim();
        if (file.isEmpty())
            continue;
        // The toolkit's trim reads a last byte that is not UTF-8 (0xE9 and
        // the like) as a blank and cuts it: the bytes keep it.
        made.add(file);
        own.push_back(TrimmedOfBlanks(decoded));
    }
    if (made != files)
        return false;
    *paths = std::move(own);
    return true;
}

bool JCXdndDroppedPaths(juce::Component const& target, juce::StringArray const& files, std::vector<std::string>* paths)
{
    if (paths == nullptr)
        return false;
    paths->clear();
    juce::ComponentPeer const* const peer = target.getPeer();
    juce::XWindowSystem* const system = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* const display = system != nullptr ? system->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr)
        return false;
    std::string data;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        if (!ReadDropProperty(display, reinterpret_cast<::Window>(peer->getNativeHandle()), &data))
            return false;
    }
    return JCXdndPathsOfUriList(data, files, paths);
}

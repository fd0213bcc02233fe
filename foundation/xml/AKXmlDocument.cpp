// TinyXML documents to and from bytes.

#include "foundation/xml/internal/AKXmlParsedDocument.h"

#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKWorkProgressListener.h"

#include <tinyxml.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Each level of element nesting costs the library two frames, about 250
// bytes (measured with and without the address sanitizer); the budget
// leaves a wide margin. Every element starts with a "<", so a text with
// fewer than kInlineElementLimit of them cannot nest deeper than the
// caller's stack holds.
constexpr size_t kInlineElementLimit = 2000;
constexpr size_t kStackBytesPerElement = 640;
constexpr size_t kStackBytesBase = 1024 * 1024;

// NUL bytes after the text: the library's UTF-8 reader steps over up to four
// bytes at once and may land past the terminating NUL.
constexpr size_t kTerminatorBytes = 8;

// --- Nesting scan ---

bool StartsWith(char const* p, char const* prefix) { return std::strncmp(p, prefix, std::strlen(prefix)) == 0; }

// Moves past the next `end`, or to the terminating NUL. Looked for by its
// first character rather than with strstr: the address sanitizer's strstr
// measures the whole rest of the text at every call, which made the scan of
// a large document quadratic in the sanitizer build (minutes at a thousand
// sequences).
char const* SkipPast(char const* p, char const* end)
{
    size_t const length = std::strlen(end);
    for (char const* at = std::strchr(p, end[0]); at != nullptr; at = std::strchr(at + 1, end[0])) {
        if (std::strncmp(at, end, length) == 0)
            return at + length;
    }
    return p + std::strlen(p);
}

// The start tag from which start tags left open nest deeper than the limit,
// or null. The text between tags is skipped whole; lines are counted only
// for a text refused.
char const* FirstTagTooDeep(char const* p)
{
    unsigned int depth = 0;
    for (p = std::strchr(p, '<'); p != nullptr; p = std::strchr(p, '<')) {
        if (StartsWith(p, "<!--")) {
            p = SkipPast(p + 4, "-->");
        } else if (StartsWith(p, "<![CDATA[")) {
            p = SkipPast(p + 9, "]]>");
        } else if (p[1] == '?' || p[1] == '!') {
            p = SkipPast(p + 2, ">");
        } else if (p[1] == '/') {
            if (depth > 0)
                --depth;
            p = SkipPast(p + 2, ">");
        } else {
            // A start tag; its quoted attribute values may hold ">".
            char const* const tag = p;
            bool empty = false;
            for (++p;;) {
                p += std::strcspn(p, "\"'>");
                if (*p == '\0')
                    break;
                if (*p == '>') {
                    empty = p[-1] == '/';
                    ++p;
                    break;
                }
                char const* const close = std::strchr(p + 1, *p);
                p = close != nullptr ? close + 1 : p + std::strlen(p);
            }
            if (!empty && ++depth > kAKXmlMaxElementNesting)
                return tag;
        }
    }
    return nullptr;
}

// The library's file load: line breaks become LF, the text ends at the
// first NUL. Runs without a CR are copied whole.
void CopyAsLoaded(char const* bytes, size_t size, std::vector<char>* text)
{
    char const* const nul = static_cast<char const*>(std::memchr(bytes, '\0', size));
    char const* const stop = nul != nullptr ? nul : bytes + size;
    text->reserve(static_cast<size_t>(stop - bytes) + kTerminatorBytes);
    for (char const* p = bytes; p < stop;) {
        char const* const cr = static_cast<char const*>(std::memchr(p, '\r', static_cast<size_t>(stop - p)));
        text->insert(text->end(), p, cr != nullptr ? cr : stop);
        if (cr == nullptr)
            break;
        text->push_back('\n');
        p = cr + 1;
        if (p < stop && *p == '\n')
            ++p;
    }
    text->insert(text->end(), kTerminatorBytes, '\0');
}

// --- Parsing and freeing ---

// The library's tab width when it counts lines and columns; none when it
// keeps no position.
constexpr int kTabSize = 4;

struct ParseJob {
    TiXmlDocument* document;
    char const* text;
    bool lines;
};

void* ParseOnThread(void* argument)
{
    ParseJob* job = static_cast<ParseJob*>(argument);
    job->document->SetTabSize(job->lines ? kTabSize : 0);
    job->document->Parse(job->text, nullptr, TIXML_ENCODING_UNKNOWN);
    return nullptr;
}

// Waits for the parse's thread. Work listened to is told of it every
// 50 ms meanwhile (its length unknown), so that the host's windows stay live;
// a cancel is answered once the library's parse, which cannot stop, ends.
int JoinTellingProgress(pthread_t thread)
{
    if (!AKWorkProgressIsListened()) {
        pthread_join(thread, nullptr);
        return 0;
    }
    bool goOn = true;
    for (;;) {
        timespec until{};
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += 50 * 1000 * 1000;
        if (until.tv_nsec >= 1000 * 1000 * 1000) {
            until.tv_nsec -= 1000 * 1000 * 1000;
            ++until.tv_sec;
        }
        if (pthread_timedjoin_np(thread, nullptr, &until) == 0)
            break;
        goOn = AKWorkProgressTell(-1.0) && goOn;
    }
    return goOn ? 0 : kAKErrorCancelled;
}

// Frees every child of the node, deepest first, so that the library's
// recursive destructors only ever meet childless nodes.
void ReleaseChildren(TiXmlNode* root)
{
    TiXmlNode* node = root;
    for (;;) {
        TiXmlNode* last = node->LastChild();
        if (last != nullptr) {
            node = last;
            continue;
        }
        if (node == root)
            return;
        TiXmlNode* parent = node->Parent();
        parent->RemoveChild(node);
        node = parent;
    }
}

}  // namespace

AKXmlParsedDocument::AKXmlParsedDocument() : mDocument(new TiXmlDocument) {}

AKXmlParsedDocument::~AKXmlParsedDocument()
{
    ReleaseChildren(mDocument);
    delete mDocument;
}

int AKXmlParsedDocument::Parse(char const* bytes, size_t size, int* line, bool lines)
{
    std::vector<char> text;
    CopyAsLoaded(bytes, size, &text);
    size_t const elements = static_cast<size_t>(std::count(text.begin(), text.end(), '<'));

    char const* const start = text.data();
    if (char const* const tag = FirstTagTooDeep(start)) {
        *line = 1 + static_cast<int>(std::count(start, tag, '\n'));
        return kAKErrorDictionaryXmlBadStructure;
    }

    ParseJob job = {mDocument, text.data(), lines};
    if (elements < kInlineElementLimit) {
        ParseOnThread(&job);
        return 0;
    }

    pthread_attr_t attributes;
    int result = pthread_attr_init(&attributes);
    if (result == 0) {
        pthread_t thread;
        result = pthread_attr_setstacksize(&attributes, kStackBytesBase + elements * kStackBytesPerElement);
        if (result == 0)
            result = pthread_create(&thread, &attributes, ParseOnThread, &job);
        pthread_attr_destroy(&attributes);
        if (result == 0)
            return JoinTellingProgress(thread);
    }
    errno = result;
    return AKLogErrorWithErrno(kAKErrorCantStartThread, "Can't start the thread parsing an Xml-file");
}

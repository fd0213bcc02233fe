#pragma once

// An external file drag, as a file manager makes one: an X client of its
// own that drags file:// URIs (text/uri-list) onto a window under the XDND
// protocol (versions 3 to 5) and drops them there.
//
//     XdndDragSource source(":42");
//     XdndDropResult const r = source.DropFiles(window, 300, 200, {"/tmp/a.wav", "/tmp/b.wav"});
//     ASSERT_TRUE(r.finished) << r.error;
//
// The point is in the given window's coordinates; the files go to whatever
// XDND-aware window shows at that point of the screen (the window itself, or
// a dialog over it), found as a source finds its target: from the root
// down, the first window at the point that carries XdndAware. The pointer
// is not moved: the protocol gives the target every position itself. The
// source enters a few pixels left of the point, moves onto it, and drops;
// each position waits for the target's XdndStatus, and the drop for its
// XdndFinished. Meanwhile the source answers the target's requests for the
// selection (SelectionRequest) with the URIs, one a line ending in CR LF,
// each byte outside the unreserved ones percent-encoded (UTF-8 names pass
// as their bytes). A target that refuses the drag in its last status gets
// XdndLeave instead of the drop, as the protocol asks.
//
// Each call opens and closes its own connection; nothing is shared with the
// program under test. Waits end on the reply they need, or fail after the
// limit (a target that does not answer is reported, never waited for
// forever).

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// Xlib's macros of these names break GoogleTest's templates.
#undef None
#undef Bool
#undef Status

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct XdndDropResult {
    // The drop was sent and the target said it was done with it.
    bool finished = false;
    // The target's last XdndStatus accepted the drag.
    bool accepted = false;
    // The target asked for the files (a SelectionRequest for the URIs).
    bool filesRequested = false;
    // The window the files went to (0 when none was found).
    unsigned long target = 0;
    // Why the drop did not finish; empty when it did.
    std::string error;
};

class XdndDragSource
{
public:
    explicit XdndDragSource(std::string display, std::chrono::milliseconds limit = std::chrono::milliseconds(20000))
        : mDisplayName(std::move(display)), mLimit(limit)
    {}

    // Drags the files onto (x, y) of the window and drops them there;
    // `atPoint`, when given, runs once the drag rests on the point, before
    // the drop (the target draws the drag meanwhile).
    XdndDropResult DropFiles(unsigned long window, int x, int y, std::vector<std::filesystem::path> const& paths,
                             std::function<void()> const& atPoint = {})
    {
        XdndDropResult result;
        Session session(mDisplayName);
        if (session.display == nullptr) {
            result.error = "cannot open the display " + mDisplayName;
            return result;
        }
        Run(session, window, x, y, UriList(paths), atPoint, &result);
        return result;
    }

    // The text/uri-list of the paths: "file://" and the percent-encoded
    // absolute path, one a line, each line ending in CR LF.
    static std::string UriList(std::vector<std::filesystem::path> const& paths)
    {
        std::string list;
        for (std::filesystem::path const& path : paths) {
            list += "file://";
            for (unsigned char c : std::filesystem::absolute(path).string()) {
                bool const plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                   c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
                if (plain) {
                    list += static_cast<char>(c);
                } else {
                    char escaped[4];
                    std::snprintf(escaped, sizeof escaped, "%%%02X", c);
                    list += escaped;
                }
            }
            list += "\r\n";
        }
        return list;
    }

private:
    // The highest protocol version this source speaks.
    static constexpr long kVersion = 5;

    struct Session {
        explicit Session(std::string const& name) : display(XOpenDisplay(name.c_str()))
        {
            if (display == nullptr)
                return;
            root = DefaultRootWindow(display);
            // The source's own window: never mapped, it owns the selection
            // and receives the target's messages.
            source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
            aware = Atom("XdndAware");
            enter = Atom("XdndEnter");
            position = Atom("XdndPosition");
            status = Atom("XdndStatus");
            leave = Atom("XdndLeave");
            drop = Atom("XdndDrop");
            finished = Atom("XdndFinished");
            selection = Atom("XdndSelection");
            typeList = Atom("XdndTypeList");
            copy = Atom("XdndActionCopy");
            uriList = Atom("text/uri-list");
        }
        ~Session()
        {
            if (display == nullptr)
                return;
            XDestroyWindow(display, source);
            XCloseDisplay(display);
        }
        Session(Session const&) = delete;
        Session& operator=(Session const&) = delete;

        ::Atom Atom(char const* name) const { return XInternAtom(display, name, False); }

        Display* display;
        ::Window root = 0;
        ::Window source = 0;
        ::Atom aware = 0, enter = 0, position = 0, status = 0, leave = 0, drop = 0, finished = 0;
        ::Atom selection = 0, typeList = 0, copy = 0, uriList = 0;
    };

    void Run(Session& s, unsigned long window, int x, int y, std::string const& uris,
             std::function<void()> const& atPoint, XdndDropResult* result) const
    {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        if (!XTranslateCoordinates(s.display, window, s.root, x, y, &rootX, &rootY, &child)) {
            result->error = "the window is not on the display's screen";
            return;
        }
        long targetVersion = 0;
        ::Window const target = FindTarget(s, rootX, rootY, &targetVersion);
        result->target = target;
        if (target == 0) {
            result->error = "no XDND-aware window at " + std::to_string(rootX) + "," + std::to_string(rootY);
            return;
        }
        long const version = targetVersion < kVersion ? targetVersion : kVersion;
        if (version < 3) {
            result->error = "the target speaks XDND version " + std::to_string(targetVersion) + " only";
            return;
        }

        ::Atom types[] = {s.uriList};
        XChangeProperty(s.display, s.source, s.typeList, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(types), 1);
        XSetSelectionOwner(s.display, s.selection, s.source, CurrentTime);
        if (XGetSelectionOwner(s.display, s.selection) != s.source) {
            result->error = "cannot own the XdndSelection";
            return;
        }

        Send(s, target, s.enter, {static_cast<long>(s.source), version << 24, static_cast<long>(s.uriList), 0, 0});
        // In from the left, then onto the point: a target that asks for the
        // files on its first position has them by the later ones.
        for (int dx : {-8, -4, 0}) {
            long const at = (static_cast<long>(rootX + dx) << 16) | (rootY & 0xFFFF);
            Send(s, target, s.position, {static_cast<long>(s.source), 0, at, CurrentTime, static_cast<long>(s.copy)});
            XEvent reply;
            if (!WaitFor(s, s.status, uris, result, &reply)) {
                result->error = "no XdndStatus from the target after a position";
                Send(s, target, s.leave, {static_cast<long>(s.source), 0, 0, 0, 0});
                XFlush(s.display);
                return;
            }
            result->accepted = (reply.xclient.data.l[1] & 1) != 0;
        }
        if (!result->accepted) {
            Send(s, target, s.leave, {static_cast<long>(s.source), 0, 0, 0, 0});
            XFlush(s.display);
            result->error = "the target refused the drag";
            return;
        }
        if (atPoint)
            atPoint();
        Send(s, target, s.drop, {static_cast<long>(s.source), 0, CurrentTime, 0, 0});
        XEvent reply;
        if (!WaitFor(s, s.finished, uris, result, &reply)) {
            result->error = "no XdndFinished from the target after the drop";
            return;
        }
        result->finished = true;
    }

    // From the root down, the first window at the root point that carries
    // XdndAware, and the version it gives.
    static ::Window FindTarget(Session& s, int rootX, int rootY, long* version)
    {
        ::Window current = s.root;
        while (current != 0) {
            if (current != s.root && AwareVersion(s, current, version))
                return current;
            int localX = 0, localY = 0;
            ::Window child = 0;
            if (!XTranslateCoordinates(s.display, s.root, current, rootX, rootY, &localX, &localY, &child))
                return 0;
            current = child;
        }
        return 0;
    }

    static bool AwareVersion(Session& s, ::Window window, long* version)
    {
        ::Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool aware = false;
        if (XGetWindowProperty(s.display, window, s.aware, 0, 1, False, AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr && format == 32 && count == 1) {
            *version = *reinterpret_cast<long*>(data);
            aware = true;
        }
        if (data != nullptr)
            XFree(data);
        return aware;
    }

    static void Send(Session& s, ::Window target, ::Atom type, std::vector<long> const& data)
    {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.display = s.display;
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        for (std::size_t i = 0; i < 5 && i < data.size(); ++i)
            event.xclient.data.l[i] = data[i];
        XSendEvent(s.display, target, False, NoEventMask, &event);
        XFlush(s.display);
    }

    // Waits for the client message of that type, answering the selection
    // requests that come first.
    bool WaitFor(Session& s, ::Atom type, std::string const& uris, XdndDropResult* result, XEvent* reply) const
    {
        auto const deadline = std::chrono::steady_clock::now() + mLimit;
        for (;;) {
            while (XPending(s.display) > 0) {
                XEvent event;
                XNextEvent(s.display, &event);
                if (event.type == SelectionRequest)
                    AnswerSelectionRequest(s, event.xselectionrequest, uris, result);
                else if (event.type == ClientMessage && event.xclient.message_type == type) {
                    *reply = event;
                    return true;
                }
            }
            auto const left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd connection = {ConnectionNumber(s.display), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left.count() < 200 ? left.count() : 200));
        }
    }

    static void AnswerSelectionRequest(Session& s, XSelectionRequestEvent const& request, std::string const& uris,
                                       XdndDropResult* result)
    {
        XEvent answer = {};
        answer.xselection.type = SelectionNotify;
        answer.xselection.display = s.display;
        answer.xselection.requestor = request.requestor;
        answer.xselection.selection = request.selection;
        answer.xselection.target = request.target;
        answer.xselection.time = request.time;
        // An obsolete requestor gives no property: the target itself.
        ::Atom const property = request.property != 0 ? request.property : request.target;
        answer.xselection.property = 0;
        if (request.selection == s.selection && request.target == s.uriList) {
            XChangeProperty(s.display, request.requestor, property, s.uriList, 8, PropModeReplace,
                            reinterpret_cast<unsigned char const*>(uris.data()), static_cast<int>(uris.size()));
            answer.xselection.property = property;
            result->filesRequested = true;
        }
        XSendEvent(s.display, request.requestor, False, NoEventMask, &answer);
        XFlush(s.display);
    }

    std::string mDisplayName;
    std::chrono::milliseconds mLimit;
};

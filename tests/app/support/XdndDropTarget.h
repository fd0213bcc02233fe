#pragma once

// A place on the screen that files are dragged to, as a file manager's
// folder window or desktop is: an X client of its own with one window that
// takes file drops under the XDND protocol (it says version 5); or a plain
// window that takes none (a program that knows no drops), over which a drag
// ends as over nothing; or a folder window that takes the files of a drop
// but never says it is done with it (a file manager busy copying, or hung);
// or a folder window slow to answer, whose answers to the drag's positions
// wait until AnswerHeldPositions. As the protocol asks, a drop that comes
// when no drag is over the window (after XdndLeave) is ignored.
//
//     XdndDropTarget folder(":42", 900, 100, 200, 200, XdndDropTargetKind::kFolder);
//     ASSERT_TRUE(folder.IsShown()) << folder.Seen().error;
//     ... the program drags a file there and the button is released ...
//     ASSERT_TRUE(ProgramHarness::WaitFor([&] { return folder.Seen().finished; }, 30s));
//     folder.Seen().files  // the dropped files' paths
//
// The window answers from a thread of its own, at once and for as long as
// it lives: every position with a status that accepts a copy, a drop with a
// request for the files (text/uri-list) and, once they came, XdndFinished.
// It never moves the pointer and shares nothing with the program under
// test. It is deleted before its X server ends.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// Xlib's macros of these names break GoogleTest's templates.
#undef None
#undef Bool
#undef Status

#include <poll.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum class XdndDropTargetKind {
    kPlain,
    kFolder,
    kFolderThatNeverFinishes,
    kFolderSlowToAnswer,
};

// What the window has seen of the drags over it.
struct XdndDropTargetSeen {
    int enters = 0;
    int positions = 0;
    int leaves = 0;
    int drops = 0;
    // Drops that came when no drag was over the window.
    int strayDrops = 0;
    // The files of the last drop, once the source gave them.
    std::vector<std::filesystem::path> files;
    // The files of the last drop came (and XdndFinished was sent for it,
    // unless the window never finishes).
    bool finished = false;
    // What went wrong (a drop without files, a window that did not show).
    std::string error;

    // All of it in one line, for a failure's message.
    std::string Describe() const
    {
        return std::to_string(enters) + " enters, " + std::to_string(positions) + " positions, " +
               std::to_string(leaves) + " leaves, " + std::to_string(drops) + " drops, " + std::to_string(strayDrops) +
               " stray drops, " + std::to_string(files.size()) + " files" + (finished ? ", finished" : "") +
               (error.empty() ? "" : ": " + error);
    }
};

class XdndDropTarget
{
public:
    XdndDropTarget(std::string const& display, int x, int y, int width, int height, XdndDropTargetKind kind)
        : mDisplay(XOpenDisplay(display.c_str())), mKind(kind)
    {
        if (mDisplay == nullptr) {
            mSeen.error = "cannot open the display " + display;
            return;
        }
        ::Window const root = DefaultRootWindow(mDisplay);
        XSetWindowAttributes attributes = {};
        // No window manager places it: it stands where it is put.
        attributes.override_redirect = True;
        attributes.background_pixel = kind == XdndDropTargetKind::kPlain ? 0xA04040 : 0x40A040;
        attributes.event_mask = StructureNotifyMask;
        mWindow = XCreateWindow(mDisplay, root, x, y, static_cast<unsigned int>(width),
                                static_cast<unsigned int>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
        mAware = Intern("XdndAware");
        mEnter = Intern("XdndEnter");
        mPosition = Intern("XdndPosition");
        mStatus = Intern("XdndStatus");
        mLeave = Intern("XdndLeave");
        mDrop = Intern("XdndDrop");
        mFinished = Intern("XdndFinished");
        mSelection = Intern("XdndSelection");
        mCopy = Intern("XdndActionCopy");
        mUriList = Intern("text/uri-list");
        mProperty = Intern("XdndDropTargetData");
        if (kind != XdndDropTargetKind::kPlain) {
            long const version = 5;
            XChangeProperty(mDisplay, mWindow, mAware, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char const*>(&version), 1);
        }
        XMapRaised(mDisplay, mWindow);
        mShown = WaitForMap();
        if (!mShown)
            mSeen.error = "the window did not show";
        else
            mThread = std::thread([this] { Serve(); });
    }

    ~XdndDropTarget()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        if (mDisplay != nullptr) {
            XDestroyWindow(mDisplay, mWindow);
            XCloseDisplay(mDisplay);
        }
    }

    XdndDropTarget(XdndDropTarget const&) = delete;
    XdndDropTarget& operator=(XdndDropTarget const&) = delete;

    bool IsShown() const { return mShown; }
    unsigned long Window() const { return mWindow; }

    // Sends the answers held back so far (a slow folder window's).
    void AnswerHeldPositions()
    {
        std::lock_guard<std::mutex> const lock(mMutex);
        for (::Window source : mHeld)
            Send(source, mStatus, 1 | 2, 0, 0, static_cast<long>(mCopy));
        mHeld.clear();
    }

    XdndDropTargetSeen Seen() const
    {
        std::lock_guard<std::mutex> const lock(mMutex);
        return mSeen;
    }

private:
    ::Atom Intern(char const* name) const { return XInternAtom(mDisplay, name, False); }

    bool WaitForMap()
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        XFlush(mDisplay);
        while (std::chrono::steady_clock::now() < deadline) {
            while (XPending(mDisplay) > 0) {
                XEvent event;
                XNextEvent(mDisplay, &event);
                if (event.type == MapNotify && event.xmap.window == mWindow)
                    return true;
            }
            pollfd connection = {ConnectionNumber(mDisplay), POLLIN, 0};
            poll(&connection, 1, 100);
        }
        return false;
    }

    void Serve()
    {
        while (!mStop) {
            while (XPending(mDisplay) > 0) {
                XEvent event;
                XNextEvent(mDisplay, &event);
                if (event.type == ClientMessage)
                    Answer(event.xclient);
                else if (event.type == SelectionNotify)
                    TakeFiles(event.xselection);
            }
            pollfd connection = {ConnectionNumber(mDisplay), POLLIN, 0};
            poll(&connection, 1, 50);
        }
    }

    void Send(::Window to, ::Atom type, long l1, long l2, long l3, long l4)
    {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.display = mDisplay;
        event.xclient.window = to;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(mWindow);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent(mDisplay, to, False, NoEventMask, &event);
        // The source reads the answer before anything the test does next.
        XSync(mDisplay, False);
    }

    void Answer(XClientMessageEvent const& message)
    {
        std::lock_guard<std::mutex> const lock(mMutex);
        ::Window const source = static_cast<::Window>(message.data.l[0]);
        if (message.message_type == mEnter) {
            ++mSeen.enters;
            mSource = source;
            mInside = true;
        } else if (message.message_type == mPosition) {
            ++mSeen.positions;
            // Accepted, as a copy; a position at every move, please.
            if (mKind == XdndDropTargetKind::kFolderSlowToAnswer)
                mHeld.push_back(source);
            else
                Send(source, mStatus, 1 | 2, 0, 0, static_cast<long>(mCopy));
        } else if (message.message_type == mLeave) {
            ++mSeen.leaves;
            mInside = false;
        } else if (message.message_type == mDrop && !mInside) {
            ++mSeen.strayDrops;
        } else if (message.message_type == mDrop) {
            mInside = false;
            ++mSeen.drops;
            mSeen.files.clear();
            mSeen.finished = false;
            mSource = source;
            XConvertSelection(mDisplay, mSelection, mUriList, mProperty, mWindow, static_cast<Time>(message.data.l[2]));
            XFlush(mDisplay);
        }
    }

    void TakeFiles(XSelectionEvent const& event)
    {
        std::lock_guard<std::mutex> const lock(mMutex);
        std::string list;
        if (event.property != 0) {
            ::Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(mDisplay, mWindow, event.property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                                   &count, &after, &data) == Success &&
                data != nullptr && format == 8)
                list.assign(reinterpret_cast<char const*>(data), count);
            if (data != nullptr)
                XFree(data);
        }
        for (std::size_t start = 0; start < list.size();) {
            std::size_t end = list.find('\n', start);
            if (end == std::string::npos)
                end = list.size();
            std::string line = list.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind("file://", 0) == 0)
                mSeen.files.push_back(Unescape(line.substr(7)));
        }
        if (mSeen.files.empty())
            mSeen.error = "the drop gave no files (\"" + list + "\")";
        // Version 5: whether the drop was taken, and as what.
        if (mKind != XdndDropTargetKind::kFolderThatNeverFinishes)
            Send(mSource, mFinished, mSeen.files.empty() ? 0 : 1, mSeen.files.empty() ? 0 : static_cast<long>(mCopy), 0,
                 0);
        mSeen.finished = true;
    }

    static std::string Unescape(std::string const& text)
    {
        std::string plain;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%' && i + 2 < text.size()) {
                plain += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                plain += text[i];
            }
        }
        return plain;
    }

    ::Display* mDisplay;
    XdndDropTargetKind mKind;
    ::Window mWindow = 0;
    ::Window mSource = 0;
    ::Atom mAware = 0, mEnter = 0, mPosition = 0, mStatus = 0, mLeave = 0, mDrop = 0, mFinished = 0;
    ::Atom mSelection = 0, mCopy = 0, mUriList = 0, mProperty = 0;
    bool mShown = false;
    // A drag is over the window (entered, neither left nor dropped).
    bool mInside = false;
    std::vector<::Window> mHeld;
    std::atomic<bool> mStop{false};
    mutable std::mutex mMutex;
    XdndDropTargetSeen mSeen;
    std::thread mThread;
};

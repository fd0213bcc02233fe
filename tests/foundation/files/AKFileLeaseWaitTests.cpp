// The file layer's open for writing over a file whose reader holds a read
// lease and never answers its break (another program): the open waits no
// longer than the layer allows and fails with EWOULDBLOCK while that reader
// still holds its lease; the wait is told to the work's listener, or to one
// the host makes for it naming the file, whose Cancel ends it (ECANCELED);
// a reader that lets go meanwhile lets the open through.

#include "foundation/files/AKFileKinds.h"
#include "foundation/system/AKWorkProgressListener.h"
#include "tests/foundation/files/ScratchFolder.h"
#include "tests/support/ReadLeaseHolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace {

// What the host's listener of a wait does at each step told.
enum class LeaseWaitAnswer { GoOn, Cancel, LetGo };

struct LeaseWaitScene {
    LeaseWaitAnswer answer = LeaseWaitAnswer::GoOn;
    ReadLeaseHolder* reader = nullptr;
    std::string askedFor;
    int told = 0;
};
LeaseWaitScene* gLeaseWaitScene = nullptr;

class LeaseWaitListener : public AKWorkProgressListener
{
public:
    bool OnWorkProgress(double fraction) override
    {
        // The work's start, told as the listener is installed, goes on; then
        // come the steps of a wait of unknown length.
        ++gLeaseWaitScene->told;
        if (gLeaseWaitScene->told == 1) {
            EXPECT_EQ(fraction, 0.0) << "the work's start";
            return true;
        }
        EXPECT_LT(fraction, 0.0) << "a wait of unknown length";
        if (gLeaseWaitScene->answer == LeaseWaitAnswer::LetGo)
            gLeaseWaitScene->reader->Release();
        return gLeaseWaitScene->answer != LeaseWaitAnswer::Cancel;
    }
};

std::unique_ptr<AKWorkProgressListener> MakeLeaseWaitListener(char const* fileName)
{
    gLeaseWaitScene->askedFor = fileName;
    return std::make_unique<LeaseWaitListener>();
}

TEST(AKFileLeaseWait, AnUnansweredLeaseEndsTheWaitWhileItStandsAndTheHostsListenerIsTold)
{
    struct Case {
        char const* name;
        bool host;  // the host makes a listener for the wait
        LeaseWaitAnswer answer;
        int errorOrZero;
    };
    Case const cases[] = {
        {"no listener", false, LeaseWaitAnswer::GoOn, EWOULDBLOCK},
        {"the host's listener, the wait shown to its end", true, LeaseWaitAnswer::GoOn, EWOULDBLOCK},
        {"the host's listener cancelled", true, LeaseWaitAnswer::Cancel, ECANCELED},
        {"the reader lets go during the wait", true, LeaseWaitAnswer::LetGo, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        std::string const path = folder.At("held by a reader.txt");
        std::ofstream(path) << "the reader's bytes";
        ReadLeaseHolder reader(path);
        ASSERT_TRUE(reader.IsHeld()) << "the system grants no read lease in " << folder.Root();
        LeaseWaitScene scene;
        scene.answer = c.answer;
        scene.reader = &reader;
        gLeaseWaitScene = &scene;
        AKWorkProgressSetWaitMaker(c.host ? &MakeLeaseWaitListener : nullptr);

        errno = 0;
        int const fd = AKFileOpenAtPastLeaseBreak(AT_FDCWD, path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        int const reason = errno;
        AKWorkProgressSetWaitMaker(nullptr);
        gLeaseWaitScene = nullptr;

        if (c.errorOrZero == 0) {
            EXPECT_NE(fd, -1) << "errno " << reason;
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(reason, c.errorOrZero);
            EXPECT_TRUE(ReadLeaseListed(path)) << "the open waited out the system's lease-break-time";
            EXPECT_NE(AKFileHeldByReaderText(reason), nullptr);
        }
        if (fd != -1)
            ::close(fd);
        EXPECT_EQ(scene.askedFor, c.host ? "held by a reader.txt" : "");
        if (c.host)
            EXPECT_GT(scene.told, 1) << "the wait was never told";
        if (c.answer == LeaseWaitAnswer::Cancel)
            EXPECT_EQ(scene.told, 2) << "the wait went on after its Cancel";
    }
}

TEST(AKFileLeaseWait, AWaitInsideWorkTellsThatWorksListenerAndAsksTheHostForNone)
{
    ScratchFolder folder;
    std::string const path = folder.At("held.txt");
    std::ofstream(path) << "bytes";
    ReadLeaseHolder reader(path);
    ASSERT_TRUE(reader.IsHeld());
    LeaseWaitScene scene;
    scene.answer = LeaseWaitAnswer::Cancel;
    gLeaseWaitScene = &scene;
    AKWorkProgressSetWaitMaker(&MakeLeaseWaitListener);
    LeaseWaitListener work;
    int fd = -1;
    int reason = 0;
    {
        AKWorkProgressScope const scope(&work);
        fd = AKFileOpenAtPastLeaseBreak(AT_FDCWD, path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        reason = errno;
    }
    AKWorkProgressSetWaitMaker(nullptr);
    gLeaseWaitScene = nullptr;
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(reason, ECANCELED);
    EXPECT_EQ(scene.askedFor, "") << "the host was asked for a second listener";
    EXPECT_EQ(scene.told, 2) << "the work's start, then the wait's step that cancels";
}

}  // namespace

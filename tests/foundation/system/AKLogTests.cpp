/*
 * Pins down what the logging calls send to the sink, what they return and what they leave alone.
 * Most tests hold a LogCapture for the length of a case, make the calls, then compare Lines() with
 * whole expected strings, so an extra, missing or altered line fails. The mute counter, errno and
 * the installed sink outlive a single call; tests therefore set errno just before the call under
 * test and pair their mutes with unmutes. The later tests cover worker threads, the table of
 * status names and the error catchers that nest within a thread.
 */
#include "foundation/system/AKLog.h"
#include "foundation/system/AKLogErrorCatcher.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Kept in variables so that the compiler's format checks do not object to them
// (clang still flags a format that is not a literal: these are on purpose).
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wformat-security"
#endif
char const* kNoFormat = nullptr;
char const* kEmptyFormat = "";

// Wraps one line as a whole list, so comparing it with Lines() also checks that nothing else was
// logged.
std::vector<std::string> Only(std::string const& line) { return {line}; }

// Logs from a freshly started thread and waits for it.
template <typename Fn>
void OnWorkerThread(Fn fn)
{
    // The join makes it valid for fn to capture the caller's locals by reference, and makes what
    // the worker wrote visible to the caller on return.
    std::thread worker(fn);
    worker.join();
}

}  // namespace

// The sign of the code picks the wording and the result: a negative code prints Error and is
// returned, while zero or a positive one prints Warning and returns 0. The name in brackets
// appears only for codes that have one, and the colon only when there is a message.
TEST(AKLogTests, ErrorAndWarningLinesAreExact)
{
    struct Case {
        char const* label;
        // The lambdas capture nothing, so each converts to a plain function pointer and a row can
        // hold its own call.
        int (*call)();
        int expectedResult;
        char const* expectedLine;
    };
    Case const cases[] = {
        {"error with name and message", [] { return AKLogError(kAKErrorCantStartThread, "Can't start thread"); },
         kAKErrorCantStartThread, "# Quorvex Error -894 (kAKErrorCantStartThread): Can't start thread.\n"},
        {"message with arguments",
         [] { return AKLogError(kAKErrorFileCantOpen, "Can't open \"%s\" (%d)", "a.wav", 7); }, kAKErrorFileCantOpen,
         "# Quorvex Error -891 (kAKErrorFileCantOpen): Can't open \"a.wav\" (7).\n"},
        {"null format has no colon", [] { return AKLogError(kAKErrorNoMemory, kNoFormat); }, kAKErrorNoMemory,
         "# Quorvex Error -899 (kAKErrorNoMemory).\n"},
        {"empty format has no colon", [] { return AKLogError(kAKErrorNoMemory, kEmptyFormat); }, kAKErrorNoMemory,
         "# Quorvex Error -899 (kAKErrorNoMemory).\n"},
        {"code 0 is a warning without name", [] { return AKLogError(0, "x"); }, 0, "# Quorvex Warning 0: x.\n"},
        {"named warning returns 0", [] { return AKLogError(kQVWarningProviderIncompleteField, "field %s", "Rate"); }, 0,
         "# Quorvex Warning 503 (kQVWarningProviderIncompleteField): field Rate.\n"},
        {"code without a name", [] { return AKLogError(-1985, "OSC"); }, -1985, "# Quorvex Error -1985: OSC.\n"},
        {"unnamed positive warning", [] { return AKLogError(1990, kNoFormat); }, 0, "# Quorvex Warning 1990.\n"},
        {"miscellaneous", [] { return AKLogError(-1, "m"); }, -1, "# Quorvex Error -1 (kAKErrorMiscellaneous): m.\n"},
        {"warning call",
         [] {
             // AKLogWarning gives no result to compare here, so the lambda returns 0 itself and
             // only the line is really tested in this row.
             AKLogWarning(kAKWarningTreeActionParamWrongOwner, "owner %d", 3);
             return 0;
         },
         0, "# Quorvex Warning 601 (kAKWarningTreeActionParamWrongOwner): owner 3.\n"},
        {"warning call with an error code",
         [] {
             // A negative code still prints as Error through the warning call: the word follows
             // the code, not the function used.
             AKLogWarning(kAKErrorTreeHistoryClosed, kNoFormat);
             return 0;
         },
         0, "# Quorvex Error -697 (kAKErrorTreeHistoryClosed).\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh capture for each row keeps the lines of earlier rows out of the comparison.
        LogCapture capture;
        EXPECT_EQ(c.expectedResult, c.call());
        EXPECT_EQ(Only(c.expectedLine), capture.Lines());
    }
}

// The errno part comes after the message's own full stop and is closed by another one. An errno of
// 0 adds nothing, so that line equals the one from AKLogError.
TEST(AKLogTests, ErrnoPartFollowsTheLine)
{
    struct Case {
        int errnoValue;
        char const* expectedLine;
    };
    // The numbers and texts are those of Linux. 35 and 41 are expected as UNKNOWN although the
    // values around them have names, which checks that a gap doesn't borrow a neighbour's name.
    Case const cases[] = {
        {ENOMEM, "# Quorvex Error -894 (kAKErrorCantStartThread): Can't start thread. (errno 12: ENOMEM: Cannot "
                 "allocate memory).\n"},
        {0, "# Quorvex Error -894 (kAKErrorCantStartThread): Can't start thread.\n"},
        {ENOENT, "# Quorvex Error -894 (kAKErrorCantStartThread): Can't start thread. (errno 2: ENOENT: No such file "
                 "or directory).\n"},
        {EAGAIN, "# Quorvex Error -894 (kAKErrorCantStartThread): Can't start thread. (errno 11: EAGAIN: Resource "
                 "temporarily unavailable).\n"},
        {EPIPE,
         "# Quorvex Error -894 (kAKErrorCantStartThread): Can't start thread. (errno 32: EPIPE: Broken pipe).\n"},
        {EDEADLK, "# Quorvex Error -894 (kAKErrorCantStartThread): Can't start thread. (errno 35: UNKNOWN).\n"},
        {ELOOP, "# Quorvex Error -894 (kAKErrorCantStartThread): Can't start thread. (errno 40: ELOOP: Too many levels "
                "of symbolic links).\n"},
        {41, "# Quorvex Error -894 (kAKErrorCantStartThread): Can't start thread. (errno 41: UNKNOWN).\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.errnoValue);
        LogCapture capture;
        // Set after the capture is built, since building it could change errno, and right before
        // the call that reads it.
        errno = c.errnoValue;
        EXPECT_EQ(kAKErrorCantStartThread, AKLogErrorWithErrno(kAKErrorCantStartThread, "Can't start thread"));
        EXPECT_EQ(c.errnoValue, errno) << "logging must leave errno as it found it";
        EXPECT_EQ(Only(c.expectedLine), capture.Lines());
    }
}

TEST(AKLogTests, ErrnoIsReadBeforeTheMessageIsFormatted)
{
    LogCapture capture;
    errno = EACCES;
    // Formatting a float may touch errno; the value on entry is the one reported.
    EXPECT_EQ(kAKErrorFileCantOpen, AKLogErrorWithErrno(kAKErrorFileCantOpen, "%s %.3f", "open", 1.5));
    EXPECT_EQ(Only("# Quorvex Error -891 (kAKErrorFileCantOpen): open 1.500. (errno 13: EACCES: Permission denied).\n"),
              capture.Lines());
}

// AKLog adds no prefix, full stop or line feed: "value 42" arrives without a line end, and "line"
// keeps the one it was given. A null format, an empty format and a format that yields empty text
// send nothing, so five calls leave two entries.
TEST(AKLogTests, PlainTextIsSentAsFormatted)
{
    LogCapture capture;
    AKLog("value %d", 42);
    AKLog("%s\n", "line");
    AKLog(kNoFormat);
    AKLog(kEmptyFormat);
    AKLog("%s", "");
    EXPECT_EQ((std::vector<std::string>{"value 42", "line\n"}), capture.Lines());
}

TEST(AKLogTests, WithoutSinkNothingIsWrittenAndCodesAreReturned)
{
    LogCapture capture;
    // Replaces the sink while the capture is still alive, so its empty list at the end shows that
    // no call reached it.
    AKSetCustomLogMessageProc(nullptr, true);
    EXPECT_EQ(kAKErrorFileCantOpen, AKLogError(kAKErrorFileCantOpen, "no sink"));
    // The result depends on the code alone: a warning gives 0 and an error its own code, with or
    // without a sink.
    EXPECT_EQ(0, AKLogError(kQVWarningProviderIncompleteField, "no sink"));
    errno = EIO;
    EXPECT_EQ(kAKErrorFileCantRead, AKLogErrorWithErrno(kAKErrorFileCantRead, "no sink"));
    AKLogWarning(kAKWarningObjectCantInit, "no sink");
    AKLog("no sink");
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(AKLogTests, OverlongLinesAreCutAtTheBufferEnd)
{
    std::string const longMessage(40000, 'a');
    std::string const prefix = "# Quorvex Error -896 (kAKErrorCantFindFile): ";
    {
        LogCapture capture;
        AKLogError(kAKErrorCantFindFile, "%s", longMessage.c_str());
        std::vector<std::string> lines = capture.Lines();
        ASSERT_EQ(1u, lines.size());
        // One byte of the buffer is kept for the terminating zero, so the longest line is one less
        // than the buffer size.
        EXPECT_EQ(kAKLogLineBufferSize - 1, lines[0].size());
        EXPECT_EQ(prefix, lines[0].substr(0, prefix.size()));
        EXPECT_EQ('a', lines[0].back()) << "a cut line has no final full stop nor line feed";
    }
    {
        LogCapture capture;
        errno = ENOMEM;
        AKLogErrorWithErrno(kAKErrorCantFindFile, "%s", longMessage.c_str());
        std::vector<std::string> lines = capture.Lines();
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(kAKLogLineBufferSize - 1, lines[0].size());
        // The errno part is added after the message, so a message that fills the buffer leaves no
        // room for it.
        EXPECT_EQ(std::string::npos, lines[0].find("errno"));
    }
    {
        LogCapture capture;
        AKLog("%s", longMessage.c_str());
        // Plain text has no prefix, so the whole room goes to the message itself.
        EXPECT_EQ(Only(longMessage.substr(0, kAKLogLineBufferSize - 1)), capture.Lines());
    }
}

TEST(AKLogTests, LinesAtTheBufferLimit)
{
    std::string const prefix = "# Quorvex Error -896 (kAKErrorCantFindFile): ";
    size_t const lineRoom = kAKLogLineBufferSize - 1;
    {
        // The whole line, line feed included, fills the buffer exactly.
        LogCapture capture;
        // The 2 stands for the full stop and the line feed. The prefix is 45 characters, so the
        // message gets lineRoom - 47, and 45 + (lineRoom - 47) + 2 is exactly lineRoom.
        std::string const message(lineRoom - prefix.size() - 2, 'b');
        AKLogError(kAKErrorCantFindFile, "%s", message.c_str());
        EXPECT_EQ(Only(prefix + message + ".\n"), capture.Lines());
    }
    {
        // One byte more: the full stop fits, the line feed does not.
        LogCapture capture;
        // Now 45 + (lineRoom - 46) + 1 for the full stop already reaches lineRoom, so the line
        // feed is dropped.
        std::string const message(lineRoom - prefix.size() - 1, 'b');
        AKLogError(kAKErrorCantFindFile, "%s", message.c_str());
        EXPECT_EQ(Only(prefix + message + "."), capture.Lines());
    }
}

// Muting is a counter, not a switch: two mutes and one unmute leave it at 1, and errors and
// warnings stay silent until the second unmute. Muted calls still return their code, and AKLog
// ignores the counter, which is why "plain" is the first line heard.
TEST(AKLogTests, MutingNestsAndSparesPlainText)
{
    LogCapture capture;
    AKLogErrorMute();
    AKLogErrorMute();
    EXPECT_EQ(kAKErrorCantFindFile, AKLogError(kAKErrorCantFindFile, "muted"));
    AKLogErrorUnmute();
    AKLogError(kAKErrorCantFindFile, "still muted");
    AKLogWarning(kAKWarningObjectCantInit, "still muted");
    errno = ENOENT;
    EXPECT_EQ(kAKErrorCantFindFile, AKLogErrorWithErrno(kAKErrorCantFindFile, "still muted"));
    AKLog("plain\n");
    AKLogErrorUnmute();
    AKLogError(kAKErrorCantFindFile, "heard");
    AKLogErrorUnmute();  // one unmute too many leaves the counter at 0
    AKLogError(kAKErrorCantFindFile, "heard again");
    AKLogErrorMute();  // so a single mute silences again
    AKLogError(kAKErrorCantFindFile, "muted again");
    // Brings the counter back to 0, so that later tests are not silenced.
    AKLogErrorUnmute();
    EXPECT_EQ((std::vector<std::string>{
                  "plain\n",
                  "# Quorvex Error -896 (kAKErrorCantFindFile): heard.\n",
                  "# Quorvex Error -896 (kAKErrorCantFindFile): heard again.\n",
              }),
              capture.Lines());
}

TEST(AKLogTests, SinkNotThreadSafeHearsOnlyTheMainThread)
{
    // The false declares the sink not thread-safe; lines from other threads are then dropped, not
    // kept for later, as the list still holds only the main thread's line at the end.
    LogCapture capture(false);
    OnWorkerThread([] {
        AKLogError(kAKErrorCantStartThread, "from worker");
        AKLogWarning(kQVWarningProviderIncompleteField, "from worker");
        AKLog("from worker\n");
    });
    EXPECT_TRUE(capture.Lines().empty());
    AKLogError(kAKErrorCantStartThread, "from main");
    EXPECT_EQ(Only("# Quorvex Error -894 (kAKErrorCantStartThread): from main.\n"), capture.Lines());
}

TEST(AKLogTests, ThreadSafeSinkHearsWorkerThreads)
{
    LogCapture capture(true);
    int result = 0;
    // The result is written on the worker and read after the join inside OnWorkerThread, so it
    // needs no lock.
    OnWorkerThread([&result] { result = AKLogError(kAKErrorCantStartThread, "from worker"); });
    EXPECT_EQ(kAKErrorCantStartThread, result);
    EXPECT_EQ(Only("# Quorvex Error -894 (kAKErrorCantStartThread): from worker.\n"), capture.Lines());
}

TEST(AKLogTests, ConcurrentLinesNeverMix)
{
    LogCapture capture(true);
    constexpr int kLinesPerThread = 500;
    // Neither '=' nor '~' occurs in the prefix or the number, so one character is enough to tell
    // whose line it is. The long runs give two threads ample chance to overlap if lines were not
    // kept apart.
    std::string const messages[2] = {std::string(3000, '='), std::string(3000, '~')};
    std::vector<std::thread> threads;
    for (std::string const& message : messages) {
        // Holding the message by reference is valid because the array outlives the threads, which
        // are joined below.
        threads.emplace_back([&message] {
            for (int i = 0; i < kLinesPerThread; ++i)
                AKLogError(-1, "%s %d", message.c_str(), i);
        });
    }
    for (std::thread& t : threads)
        t.join();

    std::vector<std::string> lines = capture.Lines();
    ASSERT_EQ(2u * kLinesPerThread, lines.size());
    int counts[2] = {0, 0};
    int nextIndex[2] = {0, 0};
    for (std::string const& line : lines) {
        int which = line.find('=') != std::string::npos ? 0 : 1;
        // Lines of the two threads may alternate freely, but each thread's own must come in the
        // order logged. If the first three lines are '=', '~', '=', they must carry the numbers 0,
        // 0 and 1.
        std::string const expected = "# Quorvex Error -1 (kAKErrorMiscellaneous): " + messages[which] + " " +
                                     std::to_string(nextIndex[which]) + ".\n";
        ASSERT_EQ(expected, line);
        ++nextIndex[which];
        ++counts[which];
    }
    EXPECT_EQ(kLinesPerThread, counts[0]);
    EXPECT_EQ(kLinesPerThread, counts[1]);
}

// Codes just outside a range are listed next to its ends, so a wrong bound shows up. Where a range
// runs on, the nameless neighbour lies further out: 512 and 513 still have names, and 514 is the
// first without.
TEST(AKLogTests, StatusRawNames)
{
    struct Case {
        int code;
        char const* name;
    };
    // The ends of every range of the table, and codes that have no name.
    Case const cases[] = {
        {-899, "kAKErrorNoMemory"},
        {-881, "kAKErrorFileDataTooBig"},
        {-880, "kAKErrorChunkUnknownSignature"},
        {-875, "kAKErrorChunkBadItemCount"},
        {-874, "kAKErrorDictionaryInvalidKey"},
        {-866, "kAKErrorDictionaryXmlUnknownType"},
        {-799, "kAKErrorClassInternalFatalError"},
        {-788, "kAKErrorObjectNoAttachedDocument"},
        {-699, "kAKErrorTreeAlreadyInitialized"},
        {-678, "kAKErrorTreeHandlerModelUnknown"},
        {-599, "kQVErrorGandlerUndefDocument"},
        {-591, "kQVErrorDocumentCantOverwriteExistingFile"},
        {-571, "kQVErrorProviderNotValid"},
        {-567, "kQVErrorBouncerCantStartBounceThread"},
        {-566, "kQVErrorUProcParamBooleanWrong"},
        {-546, "kQVErrorUProcCantBounce"},
        {-541, "kQVErrorJScriptTimeOut"},
        {-538, "kQVErrorCantLoadPlugin"},
        {-1, "kAKErrorMiscellaneous"},
        {501, "kQVWarningHandlerCantCompletePaste"},
        {511, "kQVWarningAudioPoolChainCorrupted"},
        {601, "kAKWarningTreeActionParamWrongOwner"},
        {605, "kAKWarningTreeNodeDeletedStillOwner"},
        {701, "kAKWarningClassUndefMethod"},
        {709, "kAKWarningObjectDeletedStillOwned"},
        {0, ""},
        {1, ""},
        {1990, ""},
        {-1985, ""},
        {-2989, ""},
        {-900, ""},
        {-865, "kAKErrorCancelled"},
        {-864, ""},
        {-800, ""},
        {-787, ""},
        {-700, ""},
        {-677, ""},
        {-600, ""},
        {-537, ""},
        {500, ""},
        {512, "kQVWarningProviderNonFiniteSamples"},
        {513, "kQVWarningProviderMappingBudget"},
        {514, ""},
        {600, ""},
        {606, ""},
        {700, ""},
        {710, ""},
        {12345, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.code);
        char const* name = AKGetStatusRawName(c.code);
        // A code without a name gives an empty string, never null, so callers may use the result
        // as text without a check.
        ASSERT_NE(nullptr, name);
        EXPECT_STREQ(c.name, name);
    }
}

// Follows what a catcher takes: not a warning, not a muted error, not another thread's error, and
// not a second error once it holds one. With two alive on a thread, the inner one takes the error
// and the outer one hears nothing of it.
TEST(AKLogTests, ACatcherKeepsTheFirstErrorOfItsThreadAndTheSinkStillGetsEveryLine)
{
    LogCapture capture;
    AKLogErrorCatcher outer;
    {
        AKLogErrorCatcher catcher;
        AKLogWarning(kAKWarningObjectCantInit, "a warning is no refusal");
        AKLogErrorMute();
        AKLogError(kAKErrorFileCantOpen, "muted: expected by a probe");
        AKLogErrorUnmute();
        // This line reaches the sink and counts among the four at the end, yet the catcher on the
        // main thread stays empty.
        OnWorkerThread([] { AKLogError(kAKErrorFileCantRead, "another thread's"); });
        EXPECT_FALSE(catcher.HasError());
        EXPECT_EQ(kAKErrorFileCantOpen, AKLogError(kAKErrorFileCantOpen, "track <%s> refused", "Strings"));
        errno = EIO;
        AKLogErrorWithErrno(kAKErrorFileCantRead, "a second error");
        EXPECT_EQ(catcher.GetStatus(), kAKErrorFileCantOpen);
        // The caught message is the formatted text alone, without the prefix, code name or closing
        // full stop that the sink's line has.
        EXPECT_EQ(catcher.GetMessage(), "track <Strings> refused");
    }
    EXPECT_FALSE(outer.HasError()) << "the inner catcher caught in its place";
    // The inner catcher is gone by now, so the outer one takes the next error; with the sink
    // removed, catching is shown not to depend on one.
    AKSetCustomLogMessageProc(nullptr, true);
    AKLogErrorWithErrno(kAKErrorFileCantRead, "without a sink too");
    EXPECT_EQ(outer.GetMessage(), "without a sink too");
    // The muted error and the one logged after the sink was removed are the two that are not
    // counted.
    EXPECT_EQ(capture.Lines().size(), 4u) << "warning, the two errors and the other thread's";
}

// Script runs: log lines, prelude and line numbers, the time-out watcher (also
// over long work inside the interpreter and its teardown), the script's
// exit(), failed checks, the memory cap, and the sandbox memory left after
// every kind of run.

#include "foundation/system/AKStatus.h"
#include "tests/engine/environment/EnvironmentFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SanitizedBuild.h"
#include "control/scripts/QVJavaScriptEngine.h"
#include "engine/preferences/QVPrefs.h"
#include "control/scripts/QVScriptSandbox.h"
#include "engine/environment/QVStandardFolders.h"
#include "control/cstyle/QVUniversalProcs.h"
#include "tests/support/SoundFixtures.h"
#include "control/scripts/QVWrapperClass.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <pthread.h>
#include <ctime>
#include <string>
#include <vector>

namespace {

class JavaScriptEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVStandardFolders::InitStandardPaths();
        QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, mFolder.Folder());
        QVPrefs::sShared.SetInternalScriptTimeOutDuration(1.0);
        SetPrelude("");
    }
    void TearDown() override
    {
        QVJavaScriptEngine::sShared.SetMemoryCap(QVScriptMemory::kDefaultByteCap);
        QVStandardFolders::TerminateStandardPaths();
    }

    void SetPrelude(std::string const& text) { mFolder.MakeFile(QVJavaScriptEngine::kPreludeFileName, text); }

    // Runs the script and checks what every run must leave: no tracked block
    // and clear error statics.
    QVJavaScriptEngine::Report Run(std::string const& script, std::string const& name = "")
    {
        QVJavaScriptEngine::sShared.ExecuteFromString(AKString(script.c_str(), script.size()), AKString(name.c_str()));
        EXPECT_EQ(QVScriptSandbox::GetMemory().GetBlockCount(), 0u) << script;
        EXPECT_EQ(QVScriptSandbox::GetMemory().GetByteCount(), 0u) << script;
        EXPECT_EQ(QVWrapperClass::sCurrError, 0);
        EXPECT_FALSE(QVScriptSandbox::IsStopRaised());
        return QVJavaScriptEngine::sShared.GetLastReport();
    }

    std::vector<std::string> LinesSaid() const
    {
        std::vector<std::string> said;
        for (std::string const& line : mLog.Lines())
            if (line.rfind("# JavaScript", 0) != 0 && line != "\n" && line.rfind("# Quorvex", 0) != 0)
                said.push_back(line);
        return said;
    }

    // Runs the script under a short time-out and checks that it ends with the
    // time-out, having worked no more than a second past it, its teardown
    // included: each script would run for seconds or for ever. (One step of
    // a built-in, such as a string of ten million characters, took half a
    // second of the thread's time under the address checker on a busy host.) The
    // work is the time the script's thread ran (the run is on this thread),
    // not the time on the wall: a loaded machine keeps the thread waiting
    // for as long as it likes, which says nothing of when the run stopped.
    QVJavaScriptEngine::Report RunAgainstTimeOut(std::string const& script, double timeOut)
    {
        QVJavaScriptEngine::sShared.SetTimeOutOverride(timeOut);
        double const start = ThreadSeconds();
        QVJavaScriptEngine::Report const report = Run(script);
        double const worked = ThreadSeconds() - start;
        QVJavaScriptEngine::sShared.SetTimeOutOverride(0.0);
        EXPECT_LT(worked, timeOut + kStopMargin) << script;
        return report;
    }

    // The time this thread has run, in seconds.
    static double ThreadSeconds()
    {
        timespec now = {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    }

    // One step of a built-in that no stop point interrupts (the string of ten
    // million characters) runs several times slower under the sanitizers:
    // under the thread checker with every core busy it took 1.4 s of the
    // thread's time past a 0.3 s time-out. Without a time-out these scripts
    // run for minutes or for ever, so seconds still show the stop.
    static constexpr double kStopMargin = kSanitizedBuild ? 3.0 : 1.0;

    TempFolder mFolder;
    LogCapture mLog;
};

std::string WithLineEnds(std::string text, bool crlf)
{
    if (!crlf)
        return text;
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

TEST_F(JavaScriptEngine, SuccessfulRunLogsStartEndAndAnEmptyLine)
{
    QVJavaScriptEngine::Report const report = Run("_QS_log('hello');\n", "My.js");
    EXPECT_EQ(report.mStatus, 0);
    std::vector<std::string> const lines = mLog.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "# JavaScript Start:\"My.js\".\n\n");
    EXPECT_EQ(lines[1], "hello");
    EXPECT_EQ(lines[2].rfind("# JavaScript End (", 0), 0u);
    EXPECT_EQ(lines[2].substr(lines[2].size() - 8), " sec.).\n");
    EXPECT_EQ(lines[3], "\n");

    mLog.Clear();
    EXPECT_EQ(Run("var x = 1;").mStatus, 0);
    ASSERT_FALSE(mLog.Lines().empty());
    EXPECT_EQ(mLog.Lines()[0], "# JavaScript Start.\n\n");
}

TEST_F(JavaScriptEngine, FailedRunLogsStatusLineAndMessage)
{
    QVJavaScriptEngine::Report const report = Run("var a = 1;\nvar b = 2;\n_QS_mathFun1('sqrt');\n");
    EXPECT_EQ(report.mStatus, kQVErrorJScriptArgumentBadCount);
    EXPECT_EQ(report.mLine, 3);
    std::vector<std::string> const lines = mLog.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "# JavaScript Error -544 at Line 3: 2 argument(s) expected in callback proc _QS_mathFun1().\n");
    EXPECT_EQ(lines[3], "\n");
}

TEST_F(JavaScriptEngine, RunawayScriptsEndWithTheTimeOutAndTheNextRunSucceeds)
{
    char const* const scripts[] = {
        "for (;;) {}",
        "try {\n for (;;) {}\n} catch (e) {}\nfor (;;) {}",
        "for (;;) { try { for (;;) {} } catch (e) { _QS_log('caught'); } }",
        "function f() { try { f(); } catch (e) { f(); } }\nf();",
        "while (true) { try { throw 1; } finally { continue; } }",
        "for (;;) { try { var s = 'x'.repeat(1000000); } catch (e) {} }",
    };
    for (char const* script : scripts) {
        mLog.Clear();
        QVJavaScriptEngine::Report const report = Run(script);
        EXPECT_EQ(report.mStatus, kQVErrorJScriptTimeOut) << script;
        EXPECT_EQ(report.mMessage, AKString("Time-out")) << script;
        EXPECT_GE(report.mLine, 1) << script;
        EXPECT_TRUE(LinesSaid().empty()) << script;  // no catch block ran after the stop
        EXPECT_EQ(Run("_QS_log('next');").mStatus, 0) << script;
    }
}

TEST_F(JavaScriptEngine, TimeOutStopsLongWorkInsideTheInterpreter)
{
    // Work that runs for long without executing a script instruction: in
    // built-in functions over huge or sparse arrays and strings, in a
    // regular expression's backtracking, in costly instructions, in the
    // collector. Each runs for seconds at least, whatever the build.
    struct Case {
        char const* script;
        // The lines the run may stand on when it is stopped: the long work's
        // own, or before it where the set-up is itself real work (a string
        // of ten million characters, a chain of objects) that a slow build
        // on a busy machine may not finish within the time-out. A set-up
        // that takes no time whatever the machine (a length set on an empty
        // array, a short string) cannot be where the clock runs out.
        int firstLine;
        int lastLine;
    };
    Case const cases[] = {
        {"var a = [];\na.length = 1e8;\na.reverse();", 3, 3},
        {"var a = [];\na.length = 1e8;\nvar s = a.join('');", 3, 3},
        {"var s = 'a'.repeat(30) + 'b';\n/^(a+)+$/.test(s);", 2, 2},
        {"var a = [];\na.length = 1e8;\na.sort();", 3, 3},
        {"var s = 'a'.repeat(1e7);\ns.indexOf('a'.repeat(1e4) + 'b');", 1, 2},
        {"var s = 'a'.repeat(1e7);\ns.split('a'.repeat(1e4) + 'b');", 1, 2},
        {"var s = 'x'.repeat(5e6), t = 'x'.repeat(5e6 - 1) + 'y';\nfor (;;) s < t;", 1, 2},
        {"var o = {};\nfor (var i = 0; i < 100000; i++) o = Object.create(o);\nfor (;;) Duktape.gc();", 1, 3},
    };
    for (Case const& c : cases) {
        QVJavaScriptEngine::Report const report = RunAgainstTimeOut(c.script, 0.3);
        EXPECT_EQ(report.mStatus, kQVErrorJScriptTimeOut) << c.script;
        EXPECT_EQ(std::string(report.mMessage.c_str()), "Time-out") << c.script;
        EXPECT_GE(report.mLine, c.firstLine) << c.script;
        EXPECT_LE(report.mLine, c.lastLine) << c.script;
    }
}

TEST_F(JavaScriptEngine, RunEndingAfterItsTimeOutIsATimeOut)
{
    // The deadline passes before the watcher can see it or any stop point
    // is reached: however the run ends, it is no success.
    QVJavaScriptEngine::sShared.SetTimeOutOverride(1e-6);
    QVJavaScriptEngine::Report const report = Run("var x = 1;");
    QVJavaScriptEngine::sShared.SetTimeOutOverride(0.0);
    EXPECT_EQ(report.mStatus, kQVErrorJScriptTimeOut);
    EXPECT_EQ(std::string(report.mMessage.c_str()), "Time-out");
}

TEST_F(JavaScriptEngine, TeardownOfADeepObjectGraphStaysWithinTheTimeOut)
{
    // A chain of prototypes too deep for one marking pass: the collector
    // rescans the heap once per few hundred levels when the interpreter is
    // destroyed. The run itself may end or be stopped, by the same bound.
    QVJavaScriptEngine::Report const report =
        RunAgainstTimeOut("var o = {};\nfor (var i = 0; i < 300000; i++) o = Object.create(o);", 3.0);
    EXPECT_TRUE(report.mStatus == 0 || report.mStatus == kQVErrorJScriptTimeOut) << report.mStatus;
}

TEST_F(JavaScriptEngine, PlainRecursionIsStoppedByTheCallDepthLimit)
{
    // The time-out must not come first: under the thread checker on a busy
    // machine the recursion to the limit can take longer than the fixture's
    // second.
    QVJavaScriptEngine::sShared.SetTimeOutOverride(120.0);
    QVJavaScriptEngine::Report const report = Run("var n = 0;\nfunction f() { n++; f(); }\nf();");
    QVJavaScriptEngine::sShared.SetTimeOutOverride(0.0);
    EXPECT_EQ(report.mStatus, kQVErrorJScriptSyntaxError);
    EXPECT_EQ(report.mLine, 2);
    EXPECT_EQ(std::string(report.mMessage.c_str()).rfind("Run-time error, ", 0), 0u) << report.mMessage.c_str();
}

// Recursions inside the interpreter whose depth limits say nothing of the
// stack they take: each ran the thread's stack out and ended the program (a
// frame of the executor is tens of kilobytes under the address checker; a
// host's thread may have a quarter of a megabyte). Each goes past the
// interpreter's own limit too, so every build must end it with an error
// the script could catch, on the main thread and on a host's small thread,
// and the next run on that thread works.
TEST_F(JavaScriptEngine, DeepRecursionsInsideTheInterpreterEndWithAnErrorWhateverTheThreadsStack)
{
    char const* const scripts[] = {
        "/(a|b)*/.exec('ab'.repeat(20000));",                                        // backtracking
        "new RegExp('('.repeat(11000) + ')'.repeat(11000));",                        // a pattern's nesting
        "eval('['.repeat(3000) + ']'.repeat(3000));",                                // the compiler's nesting
        "var o = { get x() { return this.x; } };\no.x;",                             // a getter calling itself
        "var o = { toString: function () { return '' + o; } };\n'' + o;",            // a conversion calling itself
        "function c(x, y) { return [2, 1].sort(c).length; }\n[3, 2, 1].sort(c);",    // a comparator sorting
        "JSON.parse('['.repeat(5000) + ']'.repeat(5000));",                          // JSON read
        "var d = [];\nfor (var i = 0; i < 5000; i++) d = [d];\nJSON.stringify(d);",  // JSON written
    };
    struct Outcome {
        int status = 0;
        std::string message;
        int nextStatus = -1;
    };
    // Runs the script, then a plain one, on a thread with that stack size
    // (0: this thread).
    auto runOn = [this](char const* script, size_t stackSize) {
        Outcome outcome;
        auto work = [&] {
            QVJavaScriptEngine::Report const report = Run(script);
            outcome.status = report.mStatus;
            outcome.message = report.mMessage.c_str();
            outcome.nextStatus = Run("var after = 1;").mStatus;
        };
        if (stackSize == 0) {
            work();
            return outcome;
        }
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, stackSize);
        pthread_t thread;
        auto entry = [](void* data) -> void* {
            (*static_cast<decltype(work)*>(data))();
            return nullptr;
        };
        EXPECT_EQ(pthread_create(&thread, &attributes, entry, &work), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
        return outcome;
    };
    // A host's thread with a small stack (the thread checker keeps part of it
    // for itself).
    size_t const kHostStack = size_t(256) << 10;
    // The time-out must not come first on a loaded machine.
    QVJavaScriptEngine::sShared.SetTimeOutOverride(120.0);
    for (size_t const stackSize : {size_t(0), kHostStack}) {
        for (char const* const script : scripts) {
            Outcome const outcome = runOn(script, stackSize);
            EXPECT_EQ(outcome.status, kQVErrorJScriptSyntaxError) << script << " stack " << stackSize;
            EXPECT_NE(outcome.message.find("limit"), std::string::npos)
                << script << " stack " << stackSize << ": " << outcome.message;
            EXPECT_EQ(outcome.nextStatus, 0) << script << " stack " << stackSize;
        }
    }
    // A second actor: the watcher's time-out comes while the script recurses
    // to the floor again and again, catching each error; the stop ends the
    // run wherever it stands, and the thread runs the next script.
    QVJavaScriptEngine::sShared.SetTimeOutOverride(0.3);
    for (size_t const stackSize : {size_t(0), kHostStack}) {
        Outcome const outcome =
            runOn("var o = { get x() { return this.x; } };\nfor (;;) { try { o.x; } catch (e) {} }", stackSize);
        EXPECT_EQ(outcome.status, kQVErrorJScriptTimeOut) << "stack " << stackSize << ": " << outcome.message;
        EXPECT_EQ(outcome.nextStatus, 0) << "stack " << stackSize;
    }
    QVJavaScriptEngine::sShared.SetTimeOutOverride(0.0);
}

TEST_F(JavaScriptEngine, OnlyCodeThatCannotBeCompiledIsCalledASyntaxError)
{
    QVJavaScriptEngine::Report const syntax = Run("var x = 0;\nvar = ;\n");
    EXPECT_EQ(syntax.mStatus, kQVErrorJScriptSyntaxError);
    EXPECT_EQ(std::string(syntax.mMessage.c_str()).rfind("Syntax error, ", 0), 0u) << syntax.mMessage.c_str();
    QVJavaScriptEngine::Report const thrown = Run("var x = 0;\nnull.f();\n");
    EXPECT_EQ(thrown.mStatus, kQVErrorJScriptSyntaxError);
    EXPECT_EQ(thrown.mLine, 2);
    EXPECT_EQ(std::string(thrown.mMessage.c_str()).rfind("Run-time error, ", 0), 0u) << thrown.mMessage.c_str();
}

TEST_F(JavaScriptEngine, ExitStopsAtItsLineAndCannotBeCaught)
{
    char const* const scripts[] = {
        "var a = 1;\nvar b = 2;\nexit();\n_QS_log('after');",
        "try {\n  var b = 2;\n  exit(0);\n} catch (e) { _QS_log('caught'); }\n_QS_log('after');",
        "try {\n\n  (function () { exit(); })();\n} finally { _QS_log('finally'); }",
    };
    for (char const* script : scripts) {
        mLog.Clear();
        QVJavaScriptEngine::Report const report = Run(script);
        EXPECT_EQ(report.mStatus, kQVErrorJScriptSyntaxError) << script;
        EXPECT_EQ(report.mMessage, AKString("Syntax error")) << script;
        EXPECT_EQ(report.mLine, 3) << script;
        EXPECT_TRUE(LinesSaid().empty()) << script;
    }
}

TEST_F(JavaScriptEngine, ErrorsReportTheUsersLineWhateverThePrelude)
{
    struct Case {
        std::string script;
        int status;
        int line;
        std::string message;
    };
    std::vector<Case> const cases = {
        {"var a = 1;\n\n\n\nvar s = 'caf\xC3\xA9';\n", kQVErrorJScriptNonAsciiChar, 5, "Non-Ascii char"},
        {"\t// tab\n\n\n\x01", kQVErrorJScriptNonAsciiChar, 4, "Non-Ascii char"},
        {"var a = 1;\n\n_QS_mathFun1('sqrt', '9');\n", kQVErrorJScriptArgumentBadType, 3,
         "Type double is expected for argument 2 in callback proc _QS_mathFun1()"},
        {"\n\n\n_QS_log(5);", kQVErrorJScriptArgumentBadType, 4,
         "Type string is expected for argument 1 in callback proc _QS_log()"},
        {"_QS_mathFun2('pow', 1);", kQVErrorJScriptArgumentBadCount, 1,
         "3 argument(s) expected in callback proc _QS_mathFun2()"},
        {"var x = 0;\ntry { _QS_mathFun1('SQRT', 9); } catch (e) {}\n", kQVErrorJScriptSyntaxError, 2,
         "Syntax error in callback proc _QS_mathFun1()"},
        {"var x = 0;\n\nnoSuchWord(3);\n", kQVErrorJScriptSyntaxError, 3,
         "Run-time error, identifier 'noSuchWord' undefined"},
        {"var x = 0;\nvar = ;\n", kQVErrorJScriptSyntaxError, 2, ""},
        {"\n\n\nthrow new Error('mine');", kQVErrorJScriptSyntaxError, 4, "Run-time error, mine"},
    };
    std::string const preludes[] = {"", "var p0 = 1;\n", "var p0 = 1;\nvar p1 = 2;\n\n// four\nvar p4 = 5;\n",
                                    "var noEnd = 1;"};
    for (bool crlf : {false, true}) {
        for (std::string const& prelude : preludes) {
            SetPrelude(WithLineEnds(prelude, crlf));
            for (Case const& c : cases) {
                QVJavaScriptEngine::Report const report = Run(WithLineEnds(c.script, crlf));
                std::string const where = "prelude \"" + prelude + "\" crlf " + std::to_string(crlf) + ": " + c.script;
                EXPECT_EQ(report.mStatus, c.status) << where;
                EXPECT_EQ(report.mLine, c.line) << where;
                EXPECT_FALSE(report.mInPrelude) << where;
                if (!c.message.empty()) {
                    EXPECT_EQ(std::string(report.mMessage.c_str()), c.message) << where;
                }
            }
        }
    }
}

TEST_F(JavaScriptEngine, ErrorsInsideThePreludeAreReportedAsThePreludes)
{
    SetPrelude("var p = 1;\r\n_QS_log(1);\r\n");
    QVJavaScriptEngine::Report report = Run("var a = 1;\n");
    EXPECT_EQ(report.mStatus, kQVErrorJScriptArgumentBadType);
    EXPECT_TRUE(report.mInPrelude);
    EXPECT_EQ(report.mLine, 2);
    EXPECT_EQ(std::string(report.mMessage.c_str()),
              "Type string is expected for argument 1 in callback proc _QS_log() in prelude \"Quorvex.js\"");

    SetPrelude("var p = 1;\n\nvar bad = '\xE9';\n");
    report = Run("var a = 1;\n");
    EXPECT_EQ(report.mStatus, kQVErrorJScriptNonAsciiChar);
    EXPECT_TRUE(report.mInPrelude);
    EXPECT_EQ(report.mLine, 3);
}

TEST_F(JavaScriptEngine, MissingPreludeFailsWithItsFileStatus)
{
    QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, mFolder.Folder("missing"));
    QVJavaScriptEngine::Report const report = Run("var a = 1;");
    EXPECT_LT(report.mStatus, 0);
    EXPECT_EQ(report.mLine, 0);
    EXPECT_TRUE(report.mMessage.IsEmpty());
    EXPECT_EQ(report.mDurationSec, 0.0);
}

TEST_F(JavaScriptEngine, RunawayAllocationEndsTheScriptWithAnError)
{
    QVJavaScriptEngine::sShared.SetMemoryCap(8u * 1024u * 1024u);
    // Only the cap may end these runs, however slow the build.
    QVJavaScriptEngine::sShared.SetTimeOutOverride(120.0);
    char const* const scripts[] = {
        "var a = [];\nfor (;;) a.push('x'.repeat(1000) + a.length);",
        "var a = [];\nfor (;;) { try { a.push('y'.repeat(100000) + a.length); } catch (e) {} }",
        "var s = 'z';\nfor (;;) s = s + s;",
    };
    for (char const* script : scripts) {
        QVJavaScriptEngine::Report const report = Run(script);
        EXPECT_EQ(report.mStatus, kQVErrorJScriptSyntaxError) << script;
        EXPECT_EQ(std::string(report.mMessage.c_str()).rfind("Run-time error, out of memory", 0), 0u)
            << report.mMessage.c_str();
        EXPECT_EQ(Run("_QS_log('next');").mStatus, 0);
    }
    QVJavaScriptEngine::sShared.SetTimeOutOverride(0.0);
}

TEST_F(JavaScriptEngine, MathWordsGiveTheirFunctions)
{
    EXPECT_EQ(Run("_QS_log(String(_QS_mathFun1('sqrt', 9)));\n"
                  "_QS_log(String(_QS_mathFun2('pow', 2, 10)));\n"
                  "_QS_log(String(_QS_mathFun2('fmod', 7, 3)));\n"
                  "var r = _QS_mathFun1('random', 0); _QS_log(String(r >= 0 && r <= 1));\n"
                  "_QS_log(String(_QS_mathFun1('floor', -1.5)));\n")
                  .mStatus,
              0);
    EXPECT_EQ(LinesSaid(), (std::vector<std::string>{"3", "1024", "1", "true", "-2"}));
}

TEST_F(JavaScriptEngine, RepeatedRunsDoNotGrowTheSandbox)
{
    SetPrelude("function twice(x) { return 2 * x; }\n");
    char const* const kinds[] = {"var o = {a: [1, 2, 3]}; _QS_log(String(twice(o.a.length)));",
                                 "exit();",
                                 "_QS_log(1);",
                                 "throw 'thrown';",
                                 "var = ;",
                                 "Duktape.fin({}, function () { _QS_log('finalized'); });"};
    size_t const kinds_count = sizeof(kinds) / sizeof(kinds[0]);
    for (int i = 0; i < 100; ++i) {
        Run(kinds[i % kinds_count]);
        ASSERT_EQ(QVScriptSandbox::GetMemory().GetBlockCount(), 0u) << i;
    }
}

std::vector<std::string> sHostLines;
void HostLog(char const* text) { sHostLines.push_back(text); }

TEST_F(JavaScriptEngine, ScriptBuildsAndSavesADocumentThatBouncesOffline)
{
    // The engine started for a host logs to the host's sink.
    ASSERT_EQ(_QX_initialize("RealTime=0;HostIdle=0;", HostLog), 0);
    QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, mFolder.Folder());
    SoundFixtures::SoundRecipe recipe;
    recipe.signal = SoundFixtures::Signal::Sine;
    recipe.frames = 44100;
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(mFolder.At("tone.wav"), recipe));
    mFolder.MakeFile("Build.js", "var doc = _QS_newDocument('Scripted');\n"
                                 "var seq = _QS_createSequenceWithSound(doc, 'tone.wav');\n"
                                 "var player = _QS_getAttachedPlayerAtIndex(doc, seq, 0);\n"
                                 "if (_QS_getAttachedPlayerCount(doc, seq) != 1) throw new Error('players');\n"
                                 "if (_QS_getAttachedPlayerAtIndex(doc, seq, -1) != 0) throw new Error('index');\n"
                                 "if (_QS_setParameterObject(doc, player, 'playable', 'volume', 0, -6) != 0)\n"
                                 "  throw new Error('volume');\n"
                                 "var v = _QS_getParameterObject(doc, player, 'playable', 'volume', 0);\n"
                                 "if (Math.abs(v + 6) > 1e-9) throw new Error('read back ' + v);\n"
                                 "_QS_setParameterObject(doc, player, 'playable', 'play', 0, true);\n"
                                 "if (_QS_saveAsDocument(doc, 'Saved', true) != 0) throw new Error('save');\n"
                                 "if (_QS_activateDocument(987) != -554) throw new Error('unknown document');\n"
                                 "_QS_log('document ' + doc);\n");
    sHostLines.clear();
    EXPECT_EQ(QVJavaScriptEngine::sShared.ExecuteFromFile(AKFilePath(mFolder.At("Build.js").c_str())), 0)
        << QVJavaScriptEngine::sShared.GetLastReport().mMessage.c_str();
    std::vector<std::string> const lines = sHostLines;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "# JavaScript Start:\"Build.js\".\n\n");
    int document = 0;
    for (std::string const& line : lines)
        if (line.rfind("document ", 0) == 0)
            document = std::stoi(line.substr(9));
    ASSERT_GT(document, 0);
    EXPECT_EQ(lines.back(), "\n");
    EXPECT_EQ(lines[lines.size() - 2].rfind("# JavaScript End (", 0), 0u);

    ASSERT_EQ(_QX_audioBounce(document, mFolder.At("bounced").c_str(), 2, 16, 1, 0, 0.5, 44100, nullptr, 0), 0);
    SF_INFO info{};
    std::vector<float> const frames = SoundFixtures::ReadSoundFile(mFolder.At("bounced.wav"), &info);
    EXPECT_EQ(info.frames, 22050);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(QVScriptSandbox::GetMemory().GetBlockCount(), 0u);
    _QX_terminate();
}

// A script's names keep every letter: a sequence named "Łódź" (the script's
// text is ASCII, its letters written as escapes) and renamed by the script
// to its name with " 2" after it reads "Łódź 2".
TEST_F(JavaScriptEngine, ANameAScriptAddsToKeepsItsLetters)
{
    ASSERT_EQ(_QX_initialize("RealTime=0;HostIdle=0;", HostLog), 0);
    QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, mFolder.Folder());
    mFolder.MakeFile("Rename.js", "var doc = _QS_newDocument('Names');\n"
                                  "var seq = _QS_createSequence(doc, '\\u0141\\u00F3d\\u017A', false);\n"
                                  "if (_QS_setNameObject(doc, seq, _QS_getNameObject(doc, seq) + ' 2') != 0)\n"
                                  "  throw new Error('rename');\n"
                                  "_QS_log('document ' + doc + ' sequence ' + seq);\n");
    sHostLines.clear();
    EXPECT_EQ(QVJavaScriptEngine::sShared.ExecuteFromFile(AKFilePath(mFolder.At("Rename.js").c_str())), 0)
        << QVJavaScriptEngine::sShared.GetLastReport().mMessage.c_str();
    int document = 0, sequence = 0;
    for (std::string const& line : sHostLines)
        if (line.rfind("document ", 0) == 0)
            std::sscanf(line.c_str(), "document %d sequence %d", &document, &sequence);
    ASSERT_GT(sequence, 0);
    char const* name = nullptr;
    ASSERT_EQ(_QX_getObjectParamStringU8(document, sequence, "name", &name), 0);
    EXPECT_EQ(std::string(name), "\xC5\x81\xC3\xB3"
                                 "d\xC5\xBA 2");
    _QX_terminate();
}

// A script's values reach objects through the interface: one that is no
// finite number is refused with its status and line and changes nothing, a
// far one is limited to the parameter's range.
TEST_F(JavaScriptEngine, ScriptValuesThatAreNoFiniteNumberAreRefused)
{
    ASSERT_EQ(_QX_initialize("RealTime=0;HostIdle=0;", HostLog), 0);
    QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, mFolder.Folder());
    mFolder.MakeFile("Far.js", "var doc = _QS_newDocument('Far');\n"
                               "var seq = _QS_createSequence(doc, 'S', true);\n"
                               "var multi = _QS_createPlayer(doc, 2);\n"
                               "_QS_setParameterObject(doc, multi, 'playable', 'time', 0, 3);\n"
                               "var refused = [Infinity, -Infinity, NaN];\n"
                               "for (var i = 0; i < refused.length; ++i) {\n"
                               "  var v = refused[i];\n"
                               "  if (_QS_setParameterObject(doc, multi, 'playable', 'time', 0, v) != -564 ||\n"
                               "      _QS_setParameterObject(doc, multi, 'playable', 'speed', 0, v) != -564 ||\n"
                               "      _QS_setParameterObject(doc, seq, 'playable', 'spanIntv', 0, [0, v]) != -564)\n"
                               "    throw new Error('accepted ' + v);\n"
                               "}\n"
                               "if (_QS_getParameterObject(doc, multi, 'playable', 'time', 0) != 3)\n"
                               "  throw new Error('time moved');\n"
                               "if (_QS_setParameterObject(doc, multi, 'playable', 'span', 0, 1e300) != 0 ||\n"
                               "    _QS_getParameterObject(doc, multi, 'playable', 'span', 0) != 1e10)\n"
                               "  throw new Error('span not limited');\n");
    sHostLines.clear();
    EXPECT_EQ(QVJavaScriptEngine::sShared.ExecuteFromFile(AKFilePath(mFolder.At("Far.js").c_str())), 0)
        << QVJavaScriptEngine::sShared.GetLastReport().mMessage.c_str();
    bool logged = false;
    for (std::string const& line : sHostLines)
        logged = logged || line.find("-564 (kQVErrorUProcParamFloatWrong): Detect parameter double inf wrong") !=
                               std::string::npos;
    EXPECT_TRUE(logged);
    _QX_terminate();
}

// An engine call making a multi-player of thousands of subs runs long: when
// the script passes its time-out while the call makes the subs, the call
// stops between two of them and the run ends with the time-out there. The
// document then holds only whole multi-players, each one undo step. Where a
// long time-out falls depends on the machine (while every core is busy, none
// of two hundred runs of 0.2 s fell among the subs), so the runs take short
// time-outs, from 1 to 50 ms: the early ones pass within the first calls,
// whose subs the engine checks against the deadline itself, on any machine.
TEST_F(JavaScriptEngine, ACallMakingThousandsOfSubsStopsAtTheTimeOutAndLeavesOnlyWholePlayers)
{
    ASSERT_EQ(_QX_initialize("RealTime=0;HostIdle=0;UndoRedo=1;", HostLog), 0);
    QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, mFolder.Folder());
    bool stoppedAmongSubs = false;
    for (int attempt = 0; attempt < 200 && !stoppedAmongSubs; ++attempt) {
        SCOPED_TRACE(attempt);
        int document = 0;
        ASSERT_EQ(_QX_newDocument("Subs", &document), 0);
        auto const players = [&](std::vector<int>* ids) {
            int* list = nullptr;
            int count = -1;
            EXPECT_EQ(_QX_getDocumentPlayers(document, &list, &count), 0);
            if (ids != nullptr)
                ids->assign(list, list + count);
            return count;
        };
        auto const canUndo = [&] {
            int result = -1;
            EXPECT_EQ(_QX_historyOnDocument(document, "canUndo", &result), 0);
            return result;
        };
        int const before = players(nullptr);

        sHostLines.clear();
        QVJavaScriptEngine::sShared.SetTimeOutOverride(0.001 * static_cast<double>(1 + attempt % 50));
        QVJavaScriptEngine::Report const report =
            Run("var doc = " + std::to_string(document) + ";\nfor (;;) _QS_createPlayer(doc, 4096);\n");
        QVJavaScriptEngine::sShared.SetTimeOutOverride(0.0);
        EXPECT_EQ(report.mStatus, kQVErrorJScriptTimeOut);
        EXPECT_EQ(std::string(report.mMessage.c_str()), "Time-out");
        // A time-out of a millisecond or two can fall before the loop, while
        // the script is still being compiled (no line yet) or sets its
        // variable: nothing is made then.
        if (report.mLine != 2) {
            EXPECT_EQ(players(nullptr), before)
                << "the time-out fell at line " << report.mLine << " after players were made";
        }
        for (std::string const& line : sHostLines) {
            std::size_t const at = line.find("The new multi-player was stopped after ");
            if (at != std::string::npos) {
                stoppedAmongSubs = true;
                EXPECT_LT(std::stoul(line.substr(at + 39)), 4096u) << line;
            }
        }

        std::vector<int> made;
        int const count = players(&made);
        for (int player : made) {
            int* subs = nullptr;
            int subCount = -1;
            EXPECT_EQ(_QX_getSubPlayers(document, player, &subs, &subCount), 0);
            EXPECT_EQ(subCount, 4096) << "a multi-player is made whole or not at all";
        }
        // Each undo takes away one whole multi-player, and nothing more is left.
        for (int left = count; left > before; --left) {
            ASSERT_EQ(canUndo(), 1);
            ASSERT_EQ(_QX_commandOnDocument(document, "undo", nullptr, 0, nullptr, nullptr), 0);
            EXPECT_EQ(players(nullptr), left - 1);
        }
        EXPECT_EQ(canUndo(), 0);
        EXPECT_EQ(_QX_closeDocument(document), 0);
    }
    EXPECT_TRUE(stoppedAmongSubs) << "no run was stopped among the subs of a call";
    _QX_terminate();
}

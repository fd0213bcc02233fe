#pragma once

#include "control/scripts/QVScriptMemory.h"

#include <cstddef>

struct duk_hthread;
using QVScriptContext = duk_hthread;  // the interpreter's context (duk_context)

// The sandbox every script runs in, around the JavaScript interpreter:
// - all the interpreter's memory comes from one QVScriptMemory, released as a
//   whole when the interpreter is destroyed or abandoned;
// - a stop flag, raised from any thread (the time-out watcher), ends the run
//   at the interpreter's next stop point: before every instruction, in the
//   built-in functions' property accesses, at every step of a regular
//   expression, in the collector's rescans of deep object graphs and at every
//   allocation; no try/catch of the script can hold it;
// - the run can be ended at once from a native function (the script's exit(),
//   a failed argument check) and the interpreter's fatal errors end it too.
//   Every ending jumps back to Execute, which abandons the interpreter and
//   releases its memory;
// - every recursion of the interpreter (calls from native code, regular
//   expressions, the compiler, JSON, the collector's marking) stops at a
//   floor of the stack of the thread that runs it, set here at every entry
//   (Create, Execute, Destroy) from that thread's own bounds: a script's deep
//   recursion is a RangeError it may catch, never the end of the program,
//   whatever stack the host's thread has. Only the thread entering the
//   sandbox writes the floor, before the interpreter runs.
//
// Runs cannot overlap: the sandbox state is global, and one interpreter exists
// at a time. Native functions jump over no live C++ object: they hold only
// plain values whenever they call into the interpreter (any interpreter call
// may throw by a long jump), and end their C++ work in scopes of their own.
class QVScriptSandbox
{
public:
    static constexpr size_t kMessageSize = 256;
    // Execute's status when the run was cut off and the interpreter abandoned.
    static constexpr int kCutOff = -1;
    // Execute's status when the code could not be compiled, or when it threw
    // while running.
    static constexpr int kSyntaxError = 1;
    static constexpr int kRunTimeError = 2;

    // A fresh interpreter whose memory is tracked, with the native exit()
    // installed; null when it cannot be made.
    static QVScriptContext* CreateInterpreter();
    // Destroys the interpreter (a null one is ignored) and releases every
    // tracked block. The stop flag is raised meanwhile: the first stop point
    // met (a finalizer of the script, a rescan of a deep object graph)
    // abandons the interpreter instead, so that neither can hold it.
    static void DestroyInterpreter(QVScriptContext* context);

    // Runs the code, named "MiscName.js" in the interpreter's messages.
    // Returns 0 on success; kSyntaxError or kRunTimeError when the script
    // failed to compile or threw, with the error's line
    // (0 when unknown) and message (at most kMessageSize - 1 characters);
    // kCutOff when the run was ended by a jump (exit, failed check, fatal
    // error, raised stop): the interpreter no longer exists and its memory is released,
    // and the line is where the run stood.
    static int Execute(QVScriptContext* context, char const* code, size_t length, int* outLine, char* outMessage);

    // Ends the running execution at once (see Execute), or the destruction
    // (see DestroyInterpreter). Outside both it throws a plain error instead.
    // Never returns.
    [[noreturn]] static void EndRun(QVScriptContext* context, int line);

    // The line of the innermost script function the interpreter stands in, 0
    // when none; may throw (call it holding plain values only).
    static int GetCurrentLine(QVScriptContext* context);

    // Raises the stop flag; safe on any thread.
    static void RaiseStop();
    static bool IsStopRaised();

    // True when the last Execute was refused memory for the cap.
    static bool WasMemoryCapReached();
    static QVScriptMemory& GetMemory();

    QVScriptSandbox() = delete;
};

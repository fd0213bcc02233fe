#include "control/scripts/QVScriptSandbox.h"

#include <duktape.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

// The stop flag and the time-out check are what make a script stoppable: the
// build configures the interpreter with both and adds its stop points
// (cmake/Duktape.cmake).
#if !defined(DUK_USE_INTERRUPT_COUNTER) || !defined(DUK_USE_EXEC_TIMEOUT_CHECK) || !defined(ORVEL_DUK_STOP_POINT)
#error "The JavaScript interpreter must be built with its stop points (cmake/Duktape.cmake)"
#endif
#if !defined(DUK_USE_NATIVE_STACK_CHECK)
#error "The JavaScript interpreter must be built with its stack check (cmake/Duktape.cmake)"
#endif

// The stop flag, read by the interpreter's stop points without a call; only
// the compiler's atomic built-ins touch it, on both sides.
extern "C" {
unsigned char orvel_duk_stop_flag = 0;
// The lowest stack address the interpreter's recursions may reach; 0 lets
// them go as deep as their own limits. Written by the thread that is about
// to run the interpreter, before it does (runs never overlap), and read by
// that thread only.
__UINTPTR_TYPE__ orvel_duk_stack_floor = 0;
}

namespace {

QVScriptMemory sMemory;
std::jmp_buf sJumpBuf;
bool sJumpArmed = false;
int sJumpLine = 0;
// The interpreter whose line a jump reports; null while it is destroyed.
duk_context* sJumpContext = nullptr;

char const kScriptName[] = "MiscName.js";

bool StopRaised() { return __atomic_load_n(&orvel_duk_stop_flag, __ATOMIC_RELAXED) != 0; }
void SetStop(bool raised) { __atomic_store_n(&orvel_duk_stop_flag, raised ? 1 : 0, __ATOMIC_SEQ_CST); }

[[noreturn]] void JumpBack(int line)
{
    sJumpLine = line;
    std::longjmp(sJumpBuf, 1);
}

// Once the stop is raised, an armed jump leaves the interpreter wherever it
// stands: at its stop points, and at any allocation, so that work the stop
// points do not reach ends at its next request for memory.
void EndRunIfStopped()
{
    if (StopRaised() && sJumpArmed)
        JumpBack(orvel_duk_current_line(sJumpContext));
}

// A request beyond the cap ends the run at once: letting the interpreter
// throw would let the script catch it and ask again, each time after a full
// collection. The interpreter is abandoned wherever it stands (only its own
// C frames lie between here and Execute).
void EndRunIfCapReached()
{
    if (sMemory.WasCapReached() && sJumpArmed)
        JumpBack(0);
}

void* SandboxAlloc(void*, duk_size_t size)
{
    EndRunIfStopped();
    void* block = sMemory.Malloc(size);
    if (block == nullptr)
        EndRunIfCapReached();
    return block;
}

void* SandboxRealloc(void*, void* block, duk_size_t size)
{
    if (size != 0)
        EndRunIfStopped();
    void* moved = sMemory.Realloc(block, size);
    if (moved == nullptr && size != 0)
        EndRunIfCapReached();
    return moved;
}

void SandboxFree(void*, void* block) { sMemory.Free(block); }

// Sets the floor for the calling thread, from the stack left below the
// caller's frame: a quarter of it is kept below the floor (at least 256 KiB,
// at most half of a small room) for what runs between two checks of the
// interpreter (one frame of its executor, a native function of the engine,
// the error thrown). The host's thread may be any thread with any stack;
// without its bounds the recursions keep only their own limits.
void SetStackFloorForThisThread()
{
    orvel_duk_stack_floor = 0;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return;
    void* lowest = nullptr;
    size_t size = 0;
    uintptr_t const here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (pthread_attr_getstack(&attributes, &lowest, &size) == 0 && lowest != nullptr &&
        here > reinterpret_cast<uintptr_t>(lowest) && here - reinterpret_cast<uintptr_t>(lowest) <= size) {
        size_t const room = here - reinterpret_cast<uintptr_t>(lowest);
        size_t const reserve = std::max(room / 4, std::min<size_t>(size_t(256) << 10, room / 2));
        orvel_duk_stack_floor = reinterpret_cast<uintptr_t>(lowest) + reserve;
    }
    pthread_attr_destroy(&attributes);
}

// Uncaught errors outside protected calls and internal failures of the
// interpreter: the run ends and the interpreter is abandoned.
void SandboxFatal(void*, char const*)
{
    if (sJumpArmed)
        JumpBack(0);
    std::abort();
}

duk_ret_t NativeExit(duk_context* context)
{
    QVScriptSandbox::EndRun(context, QVScriptSandbox::GetCurrentLine(context));
}

duk_ret_t InstallNatives(duk_context* context, void*)
{
    duk_push_c_function(context, NativeExit, DUK_VARARGS);
    duk_put_global_string(context, "exit");
    return 0;
}

// What the error on top of the stack says, read in a protected call: its
// "message" or "lineNumber" may be getters of the script that throw.
struct ErrorReport {
    int line;
    char* message;
};

duk_ret_t ReadError(duk_context* context, void* data)
{
    ErrorReport* report = static_cast<ErrorReport*>(data);
    if (duk_is_undefined(context, -1)) {
        std::strcpy(report->message, "Undefined Error");
        return 0;
    }
    if (duk_is_object(context, -1)) {
        duk_get_prop_string(context, -1, "lineNumber");
        if (duk_is_number(context, -1))
            report->line = duk_get_int(context, -1);
        duk_pop(context);
        if (duk_has_prop_string(context, -1, "message"))
            duk_get_prop_string(context, -1, "message");
        else
            duk_dup(context, -1);
    } else {
        duk_dup(context, -1);
    }
    duk_size_t length = 0;
    char const* text = duk_safe_to_lstring(context, -1, &length);
    if (length >= 2 && text[0] == '"' && text[length - 1] == '"') {
        ++text;
        length -= 2;
    }
    if (length > QVScriptSandbox::kMessageSize - 1)
        length = QVScriptSandbox::kMessageSize - 1;
    std::memcpy(report->message, text, length);
    report->message[length] = '\0';
    return 0;
}

// 0, or the sandbox's status of the stage that failed.
int CompileAndRun(duk_context* context, char const* code, size_t length)
{
    duk_push_string(context, kScriptName);
    if (duk_pcompile_lstring_filename(context, 0, code, length) != 0)
        return QVScriptSandbox::kSyntaxError;
    return duk_pcall(context, 0) == DUK_EXEC_SUCCESS ? 0 : QVScriptSandbox::kRunTimeError;
}

}  // namespace

// Called by the interpreter's stop points (and every few thousand
// instructions): with the stop raised, ends the run by the jump when one is
// armed, and otherwise answers that the interpreter should throw.
extern "C" duk_bool_t orvel_duk_exec_timeout_check(void*)
{
    EndRunIfStopped();
    return StopRaised() ? 1 : 0;
}

QVScriptContext* QVScriptSandbox::CreateInterpreter()
{
    SetStackFloorForThisThread();
    duk_context* context = duk_create_heap(SandboxAlloc, SandboxRealloc, SandboxFree, nullptr, SandboxFatal);
    if (context == nullptr) {
        sMemory.ReleaseAll();
        return nullptr;
    }
    if (duk_safe_call(context, InstallNatives, nullptr, 0, 1) != DUK_EXEC_SUCCESS) {
        DestroyInterpreter(context);
        return nullptr;
    }
    duk_pop(context);
    return context;
}

void QVScriptSandbox::DestroyInterpreter(QVScriptContext* context)
{
    if (context != nullptr) {
        SetStackFloorForThisThread();
        // With the stop raised, the first stop point the destruction meets
        // (a finalizer of the script, a rescan of a deep object graph) jumps
        // back here and the interpreter is abandoned: its memory is released
        // as a whole below. Only plain values live in this frame.
        SetStop(true);
        sJumpContext = nullptr;
        if (setjmp(sJumpBuf) == 0) {
            sJumpArmed = true;
            duk_destroy_heap(context);
        }
        sJumpArmed = false;
    }
    sMemory.ReleaseAll();
    SetStop(false);
}

int QVScriptSandbox::Execute(QVScriptContext* context, char const* code, size_t length, int* outLine, char* outMessage)
{
    *outLine = 0;
    outMessage[0] = '\0';
    SetStop(false);
    sMemory.ClearCapReached();
    SetStackFloorForThisThread();
    sJumpLine = 0;
    sJumpContext = context;
    // Only plain values live in this frame from here on: a jump may come back
    // to this point from deep inside the interpreter.
    if (setjmp(sJumpBuf) != 0) {
        sJumpArmed = false;
        *outLine = sJumpLine;
        sMemory.ReleaseAll();
        return kCutOff;
    }
    sJumpArmed = true;
    int const status = CompileAndRun(context, code, length);
    if (status != 0) {
        ErrorReport report{0, outMessage};
        if (duk_safe_call(context, ReadError, &report, 1, 1) != DUK_EXEC_SUCCESS && outMessage[0] == '\0')
            std::strcpy(outMessage, "Undefined Error");
        *outLine = report.line;
    }
    duk_pop(context);
    sJumpArmed = false;
    return status;
}

void QVScriptSandbox::EndRun(QVScriptContext* context, int line)
{
    if (sJumpArmed)
        JumpBack(line);
    duk_error(context, DUK_ERR_ERROR, "stopped");
    std::abort();  // not reached: the throw does not return
}

int QVScriptSandbox::GetCurrentLine(QVScriptContext* context)
{
    int line = 0;
    for (duk_int_t level = -1; line == 0; --level) {
        duk_inspect_callstack_entry(context, level);
        if (!duk_is_object(context, -1)) {
            duk_pop(context);
            break;
        }
        duk_get_prop_string(context, -1, "lineNumber");
        line = duk_get_int(context, -1);
        duk_pop_2(context);
    }
    return line;
}

void QVScriptSandbox::RaiseStop() { SetStop(true); }

bool QVScriptSandbox::IsStopRaised() { return StopRaised(); }

bool QVScriptSandbox::WasMemoryCapReached() { return sMemory.WasCapReached(); }

QVScriptMemory& QVScriptSandbox::GetMemory() { return sMemory; }

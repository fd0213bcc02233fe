# The JavaScript interpreter of the scripts, built from the distribution's
# amalgamated source (package duktape-dev). The prebuilt library cannot stop a
# running script, so its configuration header is copied into the build tree
# with two options switched on:
#   DUK_USE_INTERRUPT_COUNTER   the executor calls back every few instructions;
#   DUK_USE_EXEC_TIMEOUT_CHECK  at each call back it asks the host whether to
#                               stop, through orvel_duk_exec_timeout_check()
#                               (defined by the script sandbox of control/).
# and the source is copied with stop points added where the interpreter can
# work for long without executing an instruction (below). No source of the
# interpreter lives in the repository.

set(ORVEL_DUKTAPE_SOURCE_DIR /usr/share/duktape CACHE PATH "Folder of the interpreter's amalgamated source")
foreach(file duktape.c duktape.h duk_config.h)
  if(NOT EXISTS ${ORVEL_DUKTAPE_SOURCE_DIR}/${file})
    message(FATAL_ERROR "${ORVEL_DUKTAPE_SOURCE_DIR}/${file} is missing: run scripts/install-deps.sh")
  endif()
endforeach()

set(ORVEL_DUKTAPE_BUILD_DIR ${CMAKE_BINARY_DIR}/duktape)
file(READ ${ORVEL_DUKTAPE_SOURCE_DIR}/duktape.c orvel_duk_source)
# orvel_duk_patch_source(<text> <replacement> [<count>]): replaces the
# occurrences of the text in the source, which must be exactly <count> (1 when
# not given); any other number means the source changed and the stop points
# must be placed again.
function(orvel_duk_patch_source text replacement)
  set(expected 1)
  if(ARGC GREATER 2)
    set(expected ${ARGV2})
  endif()
  string(REPLACE "${text}" "${replacement}" patched "${orvel_duk_source}")
  string(REPLACE "${text}" "" stripped "${orvel_duk_source}")
  string(LENGTH "${orvel_duk_source}" source_length)
  string(LENGTH "${stripped}" stripped_length)
  string(LENGTH "${text}" text_length)
  math(EXPR found "(${source_length} - ${stripped_length}) / ${text_length}")
  if(NOT found EQUAL expected)
    message(FATAL_ERROR "duktape.c has the text \"${text}\" ${found} times, not ${expected}: "
                        "the interpreter's source changed")
  endif()
  set(orvel_duk_source "${patched}" PARENT_SCOPE)
endfunction()

# The executor asks whether to stop every DUK_HTHREAD_INTCTR_DEFAULT
# instructions: fewer than the source's 256k, so that the counter's other
# work comes round often; a raised stop flag is seen at the next instruction.
orvel_duk_patch_source("#define DUK_HTHREAD_INTCTR_DEFAULT (256L * 1024L)"
  "#define DUK_HTHREAD_INTCTR_DEFAULT (4L * 1024L)")
orvel_duk_patch_source("if (DUK_LIKELY(int_ctr > 0)) {"
  "if (DUK_LIKELY(int_ctr > 0 && !ORVEL_DUK_STOP_RAISED())) {")
# Built-in functions work on arrays and objects (reverse, join, sort, splice,
# indexOf, JSON...) through the property primitives: each one is a stop point,
# so that a loop over a huge or sparse array stops as soon as the flag rises.
foreach(operation getprop putprop hasprop delprop)
  set(anchor "DUK_DDD(DUK_DDDPRINT(\"${operation}: thr=%p, obj=%p, key=%p")
  orvel_duk_patch_source("${anchor}" "ORVEL_DUK_STOP_POINT(thr);\n\t${anchor}")
endforeach()
# The compiler's nesting (brackets, expressions, statements) is bounded by
# the stack left to the thread too, as the interpreter's other recursions
# (calls, regular expressions, JSON, number conversion) already are when
# DUK_USE_NATIVE_STACK_CHECK is defined (below).
orvel_duk_patch_source("DUK_ASSERT(comp_ctx->recursion_depth >= 0);\n\tif (comp_ctx->recursion_depth >= comp_ctx->recursion_limit) {"
  "DUK_ASSERT(comp_ctx->recursion_depth >= 0);\n\tduk_native_stack_check(comp_ctx->thr);\n\tif (comp_ctx->recursion_depth >= comp_ctx->recursion_limit) {")
# The collector's marking, which may start from deep inside any recursion
# (at an allocation), leaves an object for a later rescan of the heap when the
# stack is at the floor, as it does at its depth limit. One level is always
# taken, so that each rescan makes progress; it cannot throw.
orvel_duk_patch_source("if (heap->ms_recursion_depth >= DUK_USE_MARK_AND_SWEEP_RECLIMIT) {"
  "if (heap->ms_recursion_depth >= DUK_USE_MARK_AND_SWEEP_RECLIMIT || (heap->ms_recursion_depth > 0 && DUK_USE_NATIVE_STACK_CHECK())) {")
# The regular expression executor: each step, so that catastrophic
# backtracking stops too.
orvel_duk_patch_source("re_ctx->steps_count++;"
  "re_ctx->steps_count++;\n\t\tORVEL_DUK_STOP_POINT(re_ctx->thr);")
# The loops over a string's characters: each character decoded (case
# conversion, URI and escape transforms, the regular expression's input), each
# place a searched text is compared at (indexOf, lastIndexOf, includes, split
# and replace by a text), each digit of a number read from a string.
orvel_duk_patch_source("if (duk_unicode_decode_xutf8(thr, ptr, ptr_start, ptr_end, &cp)) {"
  "ORVEL_DUK_STOP_POINT(thr);\n\tif (duk_unicode_decode_xutf8(thr, ptr, ptr_start, ptr_end, &cp)) {")
orvel_duk_patch_source("while (p <= p_end && p >= p_start) {"
  "while (p <= p_end && p >= p_start) {\n\t\tORVEL_DUK_STOP_POINT(thr);")
set(anchor "if (duk_memcmp((const void *) p, (const void *) q_start, (size_t) q_blen) == 0) {")
orvel_duk_patch_source("${anchor}" "ORVEL_DUK_STOP_POINT(thr);\n\t\t\t\t${anchor}" 3)
set(anchor "DUK_DDD(DUK_DDDPRINT(\"parse digits: p=%p")
orvel_duk_patch_source("${anchor}" "ORVEL_DUK_STOP_POINT(thr);\n\t\t${anchor}")
# Typed arrays copied element by element (set, construction from another).
set(anchor "duk_memcpy((void *) du.uc, (const void *) p, (size_t) elem_size);")
orvel_duk_patch_source("${anchor}" "ORVEL_DUK_STOP_POINT(thr);\n\t${anchor}")
# Marking a deep object graph (a long prototype chain) rescans the whole heap
# once per 256 levels: each rescan is a stop point too. The collector cannot
# throw, so there the run is only ended by the host's jump (the interpreter is
# then abandoned, its memory released as a whole).
orvel_duk_patch_source("while (DUK_HEAP_HAS_MARKANDSWEEP_RECLIMIT_REACHED(heap)) {"
  "while (DUK_HEAP_HAS_MARKANDSWEEP_RECLIMIT_REACHED(heap)) {\n\t\tORVEL_DUK_COLLECTOR_STOP_POINT(heap);")
# The line the interpreter stands on, for a host that ends the run by a jump
# from anywhere inside the interpreter: read from the call stack and the
# functions' line tables only (no value stack, no allocation).
string(APPEND orvel_duk_source [=[

/* Added at build time: the line of the innermost script function the current
 * thread stands in, 0 when none. */
DUK_EXTERNAL duk_int_t orvel_duk_current_line(duk_context *ctx) {
	duk_hthread *thr = (duk_hthread *) ctx;
	duk_activation *act;
	if (thr == NULL || thr->heap == NULL || thr->heap->curr_thread == NULL) {
		return 0;
	}
	thr = thr->heap->curr_thread;
	duk_hthread_sync_currpc(thr);
	for (act = thr->callstack_curr; act != NULL; act = act->parent) {
		duk_hobject *func = DUK_ACT_GET_FUNC(act);
		duk_tval *tv;
		duk_uint_fast32_t line;
		if (func == NULL || !DUK_HOBJECT_IS_COMPFUNC(func)) {
			continue;
		}
		tv = duk_hobject_find_entry_tval_ptr_stridx(thr->heap, func, DUK_STRIDX_INT_PC2LINE);
		if (tv == NULL || !DUK_TVAL_IS_BUFFER(tv)) {
			continue;
		}
		line = duk__hobject_pc2line_query_raw(thr,
		                                      (duk_hbuffer_fixed *) (void *) DUK_TVAL_GET_BUFFER(tv),
		                                      duk_hthread_get_act_prev_pc(thr, act));
		if (line != 0) {
			return (duk_int_t) line;
		}
	}
	return 0;
}
]=])
file(WRITE ${ORVEL_DUKTAPE_BUILD_DIR}/duktape.c.new "${orvel_duk_source}")
configure_file(${ORVEL_DUKTAPE_BUILD_DIR}/duktape.c.new ${ORVEL_DUKTAPE_BUILD_DIR}/duktape.c COPYONLY)
configure_file(${ORVEL_DUKTAPE_SOURCE_DIR}/duktape.h ${ORVEL_DUKTAPE_BUILD_DIR}/duktape.h COPYONLY)

file(READ ${ORVEL_DUKTAPE_SOURCE_DIR}/duk_config.h orvel_duk_config)
function(orvel_duk_switch_on line replacement)
  string(FIND "${orvel_duk_config}" "${line}\n" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "duk_config.h has no line \"${line}\": the interpreter's configuration changed")
  endif()
  string(REPLACE "${line}\n" "${replacement}\n" patched "${orvel_duk_config}")
  set(orvel_duk_config "${patched}" PARENT_SCOPE)
endfunction()
orvel_duk_switch_on("#undef DUK_USE_INTERRUPT_COUNTER" "#define DUK_USE_INTERRUPT_COUNTER")
# The stop flag is a byte of the sandbox's, read here without a call (the
# executor tests it before every instruction) and written by the watcher's
# thread: both sides use the compiler's atomic built-ins.
orvel_duk_switch_on("#undef DUK_USE_EXEC_TIMEOUT_CHECK" [=[
#if defined(__cplusplus)
extern "C" {
#endif
extern unsigned char orvel_duk_stop_flag;
duk_bool_t orvel_duk_exec_timeout_check(void *udata);
duk_int_t orvel_duk_current_line(duk_context *ctx);
#if defined(__cplusplus)
}
#endif
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) orvel_duk_exec_timeout_check((udata))
#define ORVEL_DUK_STOP_RAISED() (__atomic_load_n(&orvel_duk_stop_flag, __ATOMIC_RELAXED) != 0)
/* Where the interpreter may throw: the host ends the run or, outside a run,
 * asks for the same error as the executor's time-out. */
#define ORVEL_DUK_STOP_POINT(thr) \
	do { \
		if (DUK_UNLIKELY(ORVEL_DUK_STOP_RAISED()) && orvel_duk_exec_timeout_check((thr)->heap->heap_udata)) { \
			DUK_ERROR_RANGE((thr), "execution timeout"); \
		} \
	} while (0)
/* Inside the collector, which must not throw: only the host's jump ends it. */
#define ORVEL_DUK_COLLECTOR_STOP_POINT(heap) \
	do { \
		if (DUK_UNLIKELY(ORVEL_DUK_STOP_RAISED())) { \
			(void) orvel_duk_exec_timeout_check((heap)->heap_udata); \
		} \
	} while (0)]=])
# The interpreter's recursions count their depth against fixed limits (ten
# thousand levels of a regular expression, a thousand nested calls) that say
# nothing of the stack they take: a script's deep backtracking or a getter
# calling itself ran the thread's stack out and ended the program. Each
# recursion also asks whether the stack reached the floor the sandbox sets
# for the thread that runs the script, and throws a RangeError there.
orvel_duk_switch_on("#undef DUK_USE_NATIVE_STACK_CHECK" [=[
#if defined(__cplusplus)
extern "C" {
#endif
extern __UINTPTR_TYPE__ orvel_duk_stack_floor;
#if defined(__cplusplus)
}
#endif
#define DUK_USE_NATIVE_STACK_CHECK() ((__UINTPTR_TYPE__) __builtin_frame_address(0) < orvel_duk_stack_floor)]=])
file(WRITE ${ORVEL_DUKTAPE_BUILD_DIR}/duk_config.h.new "${orvel_duk_config}")
configure_file(${ORVEL_DUKTAPE_BUILD_DIR}/duk_config.h.new ${ORVEL_DUKTAPE_BUILD_DIR}/duk_config.h COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${ORVEL_DUKTAPE_SOURCE_DIR}/duk_config.h ${ORVEL_DUKTAPE_SOURCE_DIR}/duktape.c)

add_library(orvel_duktape ${ORVEL_LIBRARY_TYPE} ${ORVEL_DUKTAPE_BUILD_DIR}/duktape.c)
target_include_directories(orvel_duktape SYSTEM PUBLIC ${ORVEL_DUKTAPE_BUILD_DIR})
target_link_libraries(orvel_duktape PUBLIC m)
# Third-party code: built without the project's warnings-as-errors, and
# without the undefined-behaviour checks (the interpreter offsets null pointers
# by zero as a matter of course); AddressSanitizer still watches its memory.
target_compile_options(orvel_duktape PRIVATE -w -fno-sanitize=undefined)
# Under AddressSanitizer the optimiser takes minutes over this one large
# file; unoptimised, it builds in seconds and the scripts still run well
# within their time-outs.
if(ORVEL_SANITIZE)
  target_compile_options(orvel_duktape PRIVATE -O0)
endif()
orvel_fuzz_instrument(orvel_duktape)

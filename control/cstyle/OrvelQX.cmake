# liborvelqx: the engine as one shared library for host programs, exporting
# exactly the C-style interface (the _QX_ functions of QVUniversalProcs.h).
# The libraries are linked whole inside it, so they are built as
# position-independent code.

set(ORVEL_QX_ARCHIVES foundation tree audio engine control)
set_target_properties(${ORVEL_QX_ARCHIVES} PROPERTIES POSITION_INDEPENDENT_CODE ON)
if(TARGET orvel_duktape)
  set_target_properties(orvel_duktape PROPERTIES POSITION_INDEPENDENT_CODE ON)
endif()

add_library(orvelqx SHARED ${CMAKE_CURRENT_LIST_DIR}/QVUniversalProcs.h)
set_target_properties(orvelqx PROPERTIES LINKER_LANGUAGE CXX)
target_include_directories(orvelqx INTERFACE ${PROJECT_SOURCE_DIR})
if(ORVEL_SHARED_LIBS)
  # The libraries are shared themselves: their objects are linked in, with
  # the system libraries they use, so that this library still stands alone.
  set(qx_libraries)
  foreach(lib ${ORVEL_QX_ARCHIVES})
    target_sources(orvelqx PRIVATE $<TARGET_OBJECTS:${lib}>)
    get_property(libs GLOBAL PROPERTY ORVEL_SUBSYSTEM_LIBS_${lib})
    list(APPEND qx_libraries ${libs})
  endforeach()
  target_sources(orvelqx PRIVATE $<TARGET_OBJECTS:orvel_duktape>)
  add_dependencies(orvelqx ${ORVEL_QX_ARCHIVES} orvel_duktape)
  target_link_libraries(orvelqx PRIVATE ${qx_libraries} m Threads::Threads)
else()
  target_link_libraries(orvelqx PRIVATE -Wl,--whole-archive ${ORVEL_QX_ARCHIVES} -Wl,--no-whole-archive)
endif()
target_link_options(orvelqx PRIVATE -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/liborvelqx.map)
# Sanitizer runtimes come with the host program, so only plain builds insist
# that the library resolves every symbol itself.
if(NOT ORVEL_SANITIZE AND NOT ORVEL_TSAN)
  target_link_options(orvelqx PRIVATE -Wl,--no-undefined)
endif()
orvel_shared_library_linker(orvelqx)
set_property(TARGET orvelqx APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/liborvelqx.map)

if(ORVEL_TESTS)
  # A host written in C that links the library as an outside program does.
  set(qx_tests ${PROJECT_SOURCE_DIR}/tests/control/cstyle)
  add_executable(orvelqx_host ${qx_tests}/QXHostMain.c ${qx_tests}/QXHostChecks.c ${qx_tests}/QXHostEngine.c
                              ${qx_tests}/QXHostNonFinite.c ${qx_tests}/QXHostRealTime.c ${qx_tests}/QXHostRelease.c
                              ${qx_tests}/QXHostTracks.c ${qx_tests}/QXHostKills.c)
  set_target_properties(orvelqx_host PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON)
  target_link_libraries(orvelqx_host PRIVATE orvelqx sndfile m Threads::Threads)
  orvel_apply_warnings(orvelqx_host)
  if(ORVEL_SANITIZE OR ORVEL_FUZZ)
    # The library's undefined-behaviour checks of C++ types need the C++ part
    # of the sanitizer runtime, which only the C++ driver links.
    set_target_properties(orvelqx_host PROPERTIES LINKER_LANGUAGE CXX)
  endif()
  # Runs of the host that pull blocks on threads of their own are named in
  # the test suite's list of threaded programs: they also run under
  # ThreadSanitizer, in the build that makes only those.
  get_directory_property(qx_threaded DIRECTORY ${PROJECT_SOURCE_DIR}/tests DEFINITION ORVEL_THREADED_TESTS)
  set(qx_run_QXCStyleHost ${CMAKE_CURRENT_BINARY_DIR}/qx-host-work)
  set(qx_run_QXCStyleHostRealTime ${CMAKE_CURRENT_BINARY_DIR}/qx-host-live realtime)
  set(qx_run_QXCStyleHostSaveKills ${CMAKE_CURRENT_BINARY_DIR}/qx-host-kills kills)
  foreach(run QXCStyleHost QXCStyleHostRealTime QXCStyleHostSaveKills)
    if(run IN_LIST qx_threaded)
      set(label control-threaded)
    elseif(ORVEL_TEST_SET STREQUAL "threaded")
      continue()
    else()
      set(label control)
    endif()
    add_test(NAME ${run} COMMAND orvelqx_host ${qx_run_${run}})
    set_tests_properties(${run} PROPERTIES LABELS ${label})
  endforeach()
endif()

if(ORVEL_TESTS AND ORVEL_TEST_SET STREQUAL "all")
  # The library exports the interface and nothing else.
  add_test(NAME QXCStyleExports
           COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:orvelqx>
                   -DHEADER=${CMAKE_CURRENT_LIST_DIR}/QVUniversalProcs.h -P ${qx_tests}/CheckExports.cmake)
  set_tests_properties(QXCStyleExports PROPERTIES LABELS control)
endif()

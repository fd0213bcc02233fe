# Build rules shared by every subsystem library.
#
# A subsystem folder holds the sources of one static library, split into
# sub-folders by concern. Every project include names its header from the
# repository root ("engine/objects/QVObjectPlayable.h"), so the root is the
# only include directory. Which layer may include which is checked by
# scripts/check-layers.sh: a library includes only itself and the libraries
# it links (DEPENDS, transitively), and headers in a folder named "internal"
# serve their own library only.

find_package(Threads REQUIRED)

set(ORVEL_WARNINGS -Wall -Wextra)
if(ORVEL_WERROR)
  list(APPEND ORVEL_WARNINGS -Werror)
endif()

# The sanitizer build also makes the fuzz targets: the libraries are compiled
# once, with the fuzzer's coverage instrumentation, for both the tests and the
# fuzz targets (clang only).
if(ORVEL_SANITIZE OR ORVEL_FUZZ)
  set(ORVEL_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${ORVEL_SAN_FLAGS})
  add_link_options(${ORVEL_SAN_FLAGS})
endif()

# orvel_fuzz_instrument(<target>): the fuzzer's coverage instrumentation, for
# the code the fuzz targets explore (the test programs do without it).
function(orvel_fuzz_instrument target)
  if(ORVEL_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()
if(ORVEL_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

function(orvel_apply_warnings target)
  target_compile_options(${target} PRIVATE ${ORVEL_WARNINGS})
endfunction()

# orvel_add_subsystem(<folder> [DEPENDS <targets>...] [LIBS <system libs>...]
#                     [EXCLUDE <sub-folders>...])
# EXCLUDE leaves the sources of those sub-folders out of the library (a
# program's entry point that links the library).
function(orvel_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS;EXCLUDE" ${ARGN})
  set(root ${PROJECT_SOURCE_DIR}/${name})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${root}/*.h)
  foreach(folder ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${root}/${folder}/")
    list(FILTER headers EXCLUDE REGEX "^${root}/${folder}/")
  endforeach()
  if(NOT sources)
    # A subsystem whose first sources have not landed yet still gives a target.
    set(placeholder ${CMAKE_BINARY_DIR}/placeholders/${name}.cpp)
    file(WRITE ${placeholder} "")
    set(sources ${placeholder})
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_LIBS} Threads::Threads)
  orvel_apply_warnings(${name})
  orvel_fuzz_instrument(${name})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  set_property(GLOBAL APPEND PROPERTY ORVEL_SUBSYSTEMS ${name})
endfunction()

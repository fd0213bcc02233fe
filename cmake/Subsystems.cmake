# Build rules shared by every subsystem library.
#
# A subsystem folder holds the sources of one library (static unless
# ORVEL_SHARED_LIBS), split into
# sub-folders by concern. Every project include names its header from the
# repository root ("engine/objects/QVObjectPlayable.h"), so the root is the
# only include directory. Which layer may include which is checked by
# scripts/check-layers.sh: a library includes only itself and the libraries
# it links (DEPENDS, transitively), and headers in a folder named "internal"
# serve their own library only.

find_package(Threads REQUIRED)

# The kind of the project's own libraries below the toolkit
# (ORVEL_SHARED_LIBS).
set(ORVEL_LIBRARY_TYPE STATIC)
if(ORVEL_SHARED_LIBS)
  set(ORVEL_LIBRARY_TYPE SHARED)
  # The graphics layer names no GL library: its GL calls are bound to
  # whichever GL the program loads (OSMesa, or libGL under the application),
  # and a program that draws nothing loads none.
  add_link_options(LINKER:--allow-shlib-undefined)
endif()

# orvel_shared_library_linker(<target>): a shared library of the project is
# linked by the system's linker: linked by lld, a library crashed as it
# loaded, in the chooser of a function built once per instruction set (lld
# lays out those relocations among the others, so the chooser can run before
# what it reads is relocated).
#
# A sanitized library's pointers to itself are packed (a bitmap of their
# places rather than a record each): it holds several hundred thousand of
# them, most pointing into the sanitizers' records of its globals, and the
# loader read and applied each record at every start of every program.
function(orvel_shared_library_linker target)
  if(ORVEL_LLD)
    target_link_options(${target} PRIVATE -fuse-ld=bfd)
  endif()
  if(ORVEL_SANITIZE)
    target_link_options(${target} PRIVATE LINKER:-z,pack-relative-relocs)
  endif()
endfunction()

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
# orvel_fuzz_instrument_linked(<target>): instruments every subsystem library
# that a fuzz target links, directly or through another. Only their code is
# explored: the layers above them (the toolkit's among them) are compiled
# without the instrumentation, which cost them compile and link time for no use.
function(orvel_fuzz_instrument_linked target)
  get_property(subsystems GLOBAL PROPERTY ORVEL_SUBSYSTEMS)
  get_property(done GLOBAL PROPERTY ORVEL_FUZZ_INSTRUMENTED)
  get_target_property(pending ${target} LINK_LIBRARIES)
  while(pending)
    list(POP_FRONT pending lib)
    if(NOT lib IN_LIST subsystems OR lib IN_LIST done)
      continue()
    endif()
    orvel_fuzz_instrument(${lib})
    list(APPEND done ${lib})
    get_target_property(deps ${lib} LINK_LIBRARIES)
    if(deps)
      list(APPEND pending ${deps})
    endif()
  endwhile()
  set_property(GLOBAL PROPERTY ORVEL_FUZZ_INSTRUMENTED ${done})
endfunction()
if(ORVEL_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The standard headers the libraries' files include most, directly or through
# the project's headers.
set(ORVEL_LIBRARY_PCH_HEADERS
  <algorithm> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map> <memory> <string>
  <unordered_map> <utility> <vector>)

function(orvel_apply_warnings target)
  target_compile_options(${target} PRIVATE ${ORVEL_WARNINGS})
endfunction()

# orvel_add_subsystem(<folder> [DEPENDS <targets>...] [LIBS <system libs>...]
#                     [EXCLUDE <sub-folders>...] [STATIC] [PCH_FROM <library>])
# EXCLUDE leaves the sources of those sub-folders out of the library (a
# program's entry point that links the library). STATIC keeps the library
# static even with ORVEL_SHARED_LIBS: the toolkit and the layers on it stay
# in the program, because the toolkit names the program after the file that
# holds the toolkit's code (a shared library would give its own name).
# PCH_FROM takes the precompiled header of a library compiled with the same
# options rather than making one of its own.
function(orvel_add_subsystem name)
  cmake_parse_arguments(ARG "STATIC" "PCH_FROM" "DEPENDS;LIBS;EXCLUDE" ${ARGN})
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
  set(type ${ORVEL_LIBRARY_TYPE})
  if(ARG_STATIC)
    set(type STATIC)
  endif()
  add_library(${name} ${type} ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_LIBS} Threads::Threads)
  orvel_apply_warnings(${name})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  if(type STREQUAL "SHARED")
    orvel_shared_library_linker(${name})
    # No header of the project tells its own library's compile from another's,
    # and a definition of the library's name (<name>_EXPORTS) would keep the
    # shared libraries from sharing a precompiled header.
    set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
  endif()
  if(ORVEL_PCH)
    # gcc passes over a precompiled header made with other options than the
    # file's and parses the headers itself, silently: the warning (an error
    # with ORVEL_WERROR) shows it. clang refuses such a header itself.
    target_compile_options(${name} PRIVATE -Winvalid-pch)
  endif()
  if(ORVEL_PCH AND ARG_PCH_FROM)
    target_precompile_headers(${name} REUSE_FROM ${ARG_PCH_FROM})
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:Clang>:-Xclang;-fno-pch-timestamp>)
  elseif(ORVEL_PCH)
    # The standard headers were most of a library file's compile time: they
    # are parsed once, into a precompiled header (without the headers' times
    # in it, so that cached objects compiled with it still hit), shared by
    # the libraries compiled with the same options
    # (orvel_share_library_pch).
    target_precompile_headers(${name} PRIVATE ${ORVEL_LIBRARY_PCH_HEADERS})
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:Clang>:-Xclang;-fno-pch-timestamp>)
  endif()
  set_property(GLOBAL APPEND PROPERTY ORVEL_SUBSYSTEMS ${name})
  set_property(GLOBAL PROPERTY ORVEL_SUBSYSTEM_LIBS_${name} ${ARG_LIBS})
endfunction()

# orvel_linked_compile_settings(<out> <library>): the compile options and
# definitions that the targets a library links, directly or through another,
# hand down to its files.
function(orvel_linked_compile_settings out lib)
  get_target_property(pending ${lib} LINK_LIBRARIES)
  set(seen)
  set(settings)
  while(pending)
    list(POP_FRONT pending dep)
    if(NOT TARGET ${dep} OR dep IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${dep})
    foreach(property INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_DEFINITIONS INTERFACE_LINK_LIBRARIES)
      get_target_property(values ${dep} ${property})
      if(NOT values)
        continue()
      endif()
      if(property STREQUAL "INTERFACE_LINK_LIBRARIES")
        list(APPEND pending ${values})
      else()
        list(APPEND settings ${values})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES settings)
  set(${out} "${settings}" PARENT_SCOPE)
endfunction()

# orvel_share_library_pch(): the libraries whose precompiled header holds
# only the standard headers and whose files are compiled with the same
# options take the header of the first of them rather than each making the
# same one; a library with other options (the fuzzer's instrumentation, say)
# makes its own. The options are all that reach the compiler: position-
# independent or not, the library's own options and definitions, a shared
# library's definition of its name, and what the targets it links hand down.
# Called once every library's options are set. A header the compiler could
# not use with a file's options fails its build (-Winvalid-pch).
function(orvel_share_library_pch)
  if(NOT ORVEL_PCH)
    return()
  endif()
  get_property(subsystems GLOBAL PROPERTY ORVEL_SUBSYSTEMS)
  set(keys)
  foreach(lib ${subsystems})
    get_target_property(headers ${lib} PRECOMPILE_HEADERS)
    if(NOT headers STREQUAL "${ORVEL_LIBRARY_PCH_HEADERS}")
      continue()
    endif()
    get_target_property(type ${lib} TYPE)
    get_target_property(pic ${lib} POSITION_INDEPENDENT_CODE)
    set(name_definition)
    if(type STREQUAL "SHARED_LIBRARY")
      set(pic ON)
      get_target_property(name_definition ${lib} DEFINE_SYMBOL)
      if(NOT DEFINED name_definition OR name_definition MATCHES "-NOTFOUND$")
        set(name_definition ${lib}_EXPORTS)
      endif()
    elseif(NOT pic)
      set(pic OFF)
    endif()
    get_target_property(options ${lib} COMPILE_OPTIONS)
    get_target_property(definitions ${lib} COMPILE_DEFINITIONS)
    orvel_linked_compile_settings(linked ${lib})
    string(MD5 key "${pic}|${name_definition}|${options}|${definitions}|${linked}")
    if(NOT key IN_LIST keys)
      list(APPEND keys ${key})
      set(owner_${key} ${lib})
      continue()
    endif()
    set_property(TARGET ${lib} PROPERTY PRECOMPILE_HEADERS)
    set_property(TARGET ${lib} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${owner_${key}})
  endforeach()
endfunction()

# A library's files are compiled together, a few to one compile, folder by
# folder (ORVEL_UNITY_LIBRARIES, cmake/UnityBatches.cmake): a library file
# spends most of its compile parsing the project's headers, and the batched
# files compile in about a third of the time. A file with options of its own
# (another precompiled header or none, other floating-point options) and a
# file whose helpers clash with another file's of its folder
# (ORVEL_UNITY_LIBRARY_APART_FILES) are compiled apart. Each batch also
# optimises the inline functions and templates its files share once: two
# batches of eight took a quarter to a third more processor time than one of
# sixteen, which the cold builds of the test command pay on two processors.
option(ORVEL_UNITY_LIBRARIES "Compile a library's files together, in batches" ON)
set(ORVEL_UNITY_LIBRARIES_BATCH 16 CACHE STRING "Most library files compiled together in one batch")
set(ORVEL_UNITY_LIBRARY_APART_FILES
  AGContext
  AGGraphicsLowImage
  AGImageCacheScrolled
  AGLBitmapRaw
  AGLContext
  AGLImageCacheScrolled
  AGLImageProcs
  AGPenForms
  CFloatPanelTooltip
  CInspMidiView
  CInspMiniDialogInsertMode
  CInspMiniDialogZxperCoeff
  CInspRubricPlayer
  CInspRubricSelection
  CInspRubricSeqParams
  CInspRubricTrackParams
  CListDrawer
  CPanelDrawerCommands
  CPanelDrawerPlugins
  CPanelDrawerProviders
  CPanelDrawerSupplies
  CPanelInspextPlayable
  CPanelInspextTrack
  CPanelMiniViewer
  CPanelPluginPresets
  CPanelRecorder
  CPanelSeqPresetsBlock
  LAnimationTimedFunc
  LScrollbar
  LSlateLayout
  LSliderCurves
  LWidgetServices
  QVBouncer
  QVJavaScriptEngineWatcher
  QVObjectPlayableTransport
  QVOscInterpreter
  QVOscUdpSender
  QVProviderFrameReader
  QVTrackParamZxperScale
  QVTrackParamZxperStretch
  QVTrackReaderAdd
  QVTrackReaderLoop
  QVTrackReaderProvider
  QVTreeHandlerFolders
  QVTreeHandlerTrackParts
  QVTreeHandlerTrackPartsPaste
  QVUProcsTracks
)

# orvel_batch_library_sources(): replaces the sources of every subsystem
# library by its batches. Called once every file's own options are set.
function(orvel_batch_library_sources)
  if(NOT ORVEL_UNITY_LIBRARIES OR ORVEL_UNITY_LIBRARIES_BATCH LESS 2)
    return()
  endif()
  get_property(subsystems GLOBAL PROPERTY ORVEL_SUBSYSTEMS)
  foreach(lib ${subsystems})
    get_target_property(all ${lib} SOURCES)
    set(apart_files ${ORVEL_UNITY_LIBRARY_APART_FILES})
    set(others)
    set(folders)
    foreach(src ${all})
      if(NOT src MATCHES "\\.cpp$" OR NOT src MATCHES "^${PROJECT_SOURCE_DIR}/")
        list(APPEND others ${src})
        continue()
      endif()
      get_source_file_property(options ${src} COMPILE_OPTIONS)
      get_source_file_property(own_header ${src} SKIP_PRECOMPILE_HEADERS)
      if(options OR own_header)
        get_filename_component(stem ${src} NAME_WE)
        list(APPEND apart_files ${stem})
      endif()
      get_filename_component(folder ${src} DIRECTORY)
      file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
      string(MAKE_C_IDENTIFIER ${folder} key)
      if(NOT key IN_LIST folders)
        list(APPEND folders ${key})
        set(files_${key})
      endif()
      list(APPEND files_${key} ${src})
    endforeach()
    set(sources)
    foreach(key ${folders})
      orvel_unity_batches(batched lib_${key} ${ORVEL_UNITY_LIBRARIES_BATCH} apart_files ${files_${key}})
      list(APPEND sources ${batched})
    endforeach()
    set_property(TARGET ${lib} PROPERTY SOURCES ${sources} ${others})
  endforeach()
endfunction()

# The program Orvel-Player: its entry point (app/main/, left out of the app
# library) linked to the inspector library (insp) (which links the document view's
# host, the document view and the app library). It is built as a bundle folder
# "Orvel-Player.app" in the build folder: the executable with the resources
# copied beside it into "Resources", which is where the program finds its
# resources and by which it knows to keep its user folders in the user's
# application-support folder.

find_package(X11 REQUIRED)

set(ORVEL_BUNDLE_DIR ${CMAKE_BINARY_DIR}/Orvel-Player.app)

file(GLOB program_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/main/*.cpp)
add_executable(Orvel-Player ${program_sources})
target_link_libraries(Orvel-Player PRIVATE insp viewhost docview app X11::X11)
orvel_apply_warnings(Orvel-Player)
# The app library names GL and the glyph fonts before the graphics library
# that calls them: a linker that drops shared libraries nothing needed yet
# (gcc's default here) must keep them.
target_link_options(Orvel-Player PRIVATE LINKER:--no-as-needed)
set_target_properties(Orvel-Player PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVEL_BUNDLE_DIR})
if(ORVEL_SANITIZE)
  # The sanitized program is linked at a fixed address, as the test programs
  # are: the end-to-end tests start it hundreds of times, and as a
  # position-independent executable each start relocated its pointers (over
  # a hundred thousand, most to the sanitizers' records of its globals).
  target_link_options(Orvel-Player PRIVATE -no-pie)
endif()

# The user's guide: the hand-written template of docs/guide with the
# reference tables written in by orvel_guide from the program's own tables
# (commands, OSC words, script functions, the C-style interface). It is
# built, never kept in git, and shipped in Resources/Archives, from where
# the program copies it into the user's Documentation folder.
add_executable(orvel_guide ${PROJECT_SOURCE_DIR}/control/guidetool/OrvelGuideMain.cpp)
target_link_libraries(orvel_guide PRIVATE control)
orvel_apply_warnings(orvel_guide)
set(ORVEL_GUIDE_TEMPLATE ${PROJECT_SOURCE_DIR}/docs/guide/Orvel-Player-Guide.html.in)
set(ORVEL_GUIDE_FILE ${CMAKE_BINARY_DIR}/guide/Orvel-Player-Guide.html)
add_custom_command(OUTPUT ${ORVEL_GUIDE_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/guide
  COMMAND orvel_guide ${ORVEL_GUIDE_TEMPLATE} ${PROJECT_SOURCE_DIR}/control/cstyle/QVUniversalProcs.h
          ${ORVEL_GUIDE_FILE}
  DEPENDS orvel_guide ${ORVEL_GUIDE_TEMPLATE} ${PROJECT_SOURCE_DIR}/control/cstyle/QVUniversalProcs.h
  COMMENT "Writing the user's guide")

# resources/ is copied whole, so a file removed from it leaves the bundle
# too; the guide is put into its archives after.
file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*)
set(resources_stamp ${CMAKE_BINARY_DIR}/orvel-resources.stamp)
add_custom_command(OUTPUT ${resources_stamp}
  COMMAND ${CMAKE_COMMAND} -E remove_directory ${ORVEL_BUNDLE_DIR}/Resources
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/resources ${ORVEL_BUNDLE_DIR}/Resources
  COMMAND ${CMAKE_COMMAND} -E copy ${ORVEL_GUIDE_FILE} ${ORVEL_BUNDLE_DIR}/Resources/Archives/
  COMMAND ${CMAKE_COMMAND} -E touch ${resources_stamp}
  DEPENDS ${resource_files} ${ORVEL_GUIDE_FILE}
  COMMENT "Copying the resources beside Orvel-Player")
add_custom_target(orvel_resources DEPENDS ${resources_stamp})
add_dependencies(Orvel-Player orvel_resources)

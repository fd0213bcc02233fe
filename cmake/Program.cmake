# The program Orvel-Player: its entry point (app/main/, left out of the app
# library) linked to the document view library (which links the app
# library). It is built as a bundle folder
# "Orvel-Player.app" in the build folder: the executable with the resources
# copied beside it into "Resources", which is where the program finds its
# resources and by which it knows to keep its user folders in the user's
# application-support folder.

find_package(X11 REQUIRED)

set(ORVEL_BUNDLE_DIR ${CMAKE_BINARY_DIR}/Orvel-Player.app)

file(GLOB program_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/main/*.cpp)
add_executable(Orvel-Player ${program_sources})
target_link_libraries(Orvel-Player PRIVATE inspector docview app X11::X11)
orvel_apply_warnings(Orvel-Player)
# The app library names GL and the glyph fonts before the graphics library
# that calls them: a linker that drops shared libraries nothing needed yet
# (gcc's default here) must keep them.
target_link_options(Orvel-Player PRIVATE LINKER:--no-as-needed)
set_target_properties(Orvel-Player PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVEL_BUNDLE_DIR})

# resources/ is copied whole, so a file removed from it leaves the bundle too.
file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*)
set(resources_stamp ${CMAKE_BINARY_DIR}/orvel-resources.stamp)
add_custom_command(OUTPUT ${resources_stamp}
  COMMAND ${CMAKE_COMMAND} -E remove_directory ${ORVEL_BUNDLE_DIR}/Resources
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/resources ${ORVEL_BUNDLE_DIR}/Resources
  COMMAND ${CMAKE_COMMAND} -E touch ${resources_stamp}
  DEPENDS ${resource_files}
  COMMENT "Copying the resources beside Orvel-Player")
add_custom_target(orvel_resources DEPENDS ${resources_stamp})
add_dependencies(Orvel-Player orvel_resources)

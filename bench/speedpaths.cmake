# The driver of scripts/speed-compare (bench/speedpaths.cpp): a user's common
# paths, each counted alone under callgrind. The normal build makes it, so
# that it keeps compiling; the script also hands this file to the build of
# an older commit (CMAKE_PROJECT_INCLUDE), where it is read inside project(),
# before the libraries are added, and builds the same source against that
# commit's headers and libraries.
if(TARGET speedpaths OR MOPRA_FUZZ)
  return()
endif()
add_executable(speedpaths ${CMAKE_CURRENT_LIST_DIR}/speedpaths.cpp)
set_target_properties(speedpaths PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
target_include_directories(speedpaths PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(speedpaths PRIVATE mopra_scenexml mopra_import mopra_ui mopra_entity mopra_geometry
                      mopra_graphics mopra_platform mopra_foundation)

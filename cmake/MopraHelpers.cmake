# mopra_add_library(<subsystem> [DEPS targets...])
# Builds every .cpp under the subsystem folder into the static library
# mopra_<subsystem>. DEPS are exactly the libraries its sources include, all
# to its left in the order of the top-level CMakeLists (scripts/layers checks).
function(mopra_add_library sub)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(mopra_${sub} STATIC ${sources})
    target_include_directories(mopra_${sub} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(mopra_${sub} PUBLIC ${ARG_DEPS})
  else()
    add_library(mopra_${sub} INTERFACE)
    target_include_directories(mopra_${sub} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(mopra_${sub} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# mopra_add_tests(<subsystem> LIBS targets... [MAIN target] [GL_PER_TEST])
# MAIN replaces GoogleTest's own main (mopra_graphicsmain registers the
# graphics back end first).
# *_test.cpp form test_<subsystem>; *_gltest.cpp (tests that open a window,
# a GL context or a sound device) form gltest_<subsystem>, run with LeakSanitizer off
# because Mesa's and OpenAL's drivers leak at exit. Each program is one CTest
# entry that runs all its tests in one process (they leave the process as
# they found it; scripts/test-whole also runs them shuffled); one test runs
# with --gtest_filter. GL_PER_TEST keeps one entry per test for the GL
# program whose tests still lean on what earlier ones left in the process.
function(mopra_add_tests sub)
  cmake_parse_arguments(ARG "GL_PER_TEST" "MAIN" "LIBS" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN GTest::gtest_main)
  endif()
  file(GLOB unit CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB gl CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_gltest.cpp)
  if(unit)
    add_executable(test_${sub} ${unit})
    target_link_libraries(test_${sub} PRIVATE ${ARG_LIBS} ${ARG_MAIN})
    target_compile_definitions(test_${sub} PRIVATE MOPRA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
                               MOPRA_TEST_OUT="${CMAKE_BINARY_DIR}/test-output")
    add_test(NAME test_${sub} COMMAND test_${sub} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(test_${sub} PROPERTIES TIMEOUT 3600)
  endif()
  if(gl)
    add_executable(gltest_${sub} ${gl})
    target_link_libraries(gltest_${sub} PRIVATE ${ARG_LIBS} ${ARG_MAIN})
    target_compile_definitions(gltest_${sub} PRIVATE MOPRA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
                               MOPRA_TEST_OUT="${CMAKE_BINARY_DIR}/test-output")
    if(ARG_GL_PER_TEST)
      gtest_discover_tests(gltest_${sub} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                           DISCOVERY_TIMEOUT 60
                           PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
    else()
      add_test(NAME gltest_${sub} COMMAND gltest_${sub} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(gltest_${sub} PROPERTIES TIMEOUT 3600 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
    endif()
  endif()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-output)
endfunction()

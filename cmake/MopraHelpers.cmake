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

# mopra_add_tests(<subsystem> LIBS targets... [MAIN target] [APART pattern [SHARDS n]]
#                 [SHOWN pattern])
# MAIN replaces GoogleTest's own main (mopra_graphicsmain registers the
# graphics back end first).
# *_test.cpp form test_<subsystem>; *_gltest.cpp (tests that open a window,
# a GL context or a sound device) form gltest_<subsystem>, run with LeakSanitizer off
# because Mesa's and OpenAL's drivers leak at exit. Each program is one CTest
# entry that runs all its tests in one process (they leave the process as
# they found it; scripts/test-whole also runs them shuffled); one test runs
# with --gtest_filter. APART names (a GoogleTest filter) the long tests of
# test_<subsystem> that run beside its entry, split over SHARDS entries
# (GoogleTest's sharding, 4 by default), so that one long sweep does not
# hold up the end of the run (they start first). SHOWN names (a GoogleTest
# filter) the tests of gltest_<subsystem> that show a window: with no window
# manager a shown window takes the keyboard, so they run in an entry of their
# own (gltest_<subsystem>_shown) on an X display of their own.
function(mopra_add_tests sub)
  cmake_parse_arguments(ARG "" "MAIN;APART;SHARDS;SHOWN" "LIBS" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN GTest::gtest_main)
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 4)
  endif()
  file(GLOB unit CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB gl CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_gltest.cpp)
  if(unit)
    mopra_test_program(test_${sub} "${unit}")
    if(ARG_APART)
      add_test(NAME test_${sub} COMMAND test_${sub} --gtest_filter=-${ARG_APART}
               WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      math(EXPR last "${ARG_SHARDS} - 1")
      foreach(shard RANGE ${last})
        add_test(NAME test_${sub}_apart_${shard} COMMAND test_${sub} --gtest_filter=${ARG_APART}
                 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(test_${sub}_apart_${shard} PROPERTIES TIMEOUT 3600
                             ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}"
                             COST 150)
      endforeach()
    else()
      add_test(NAME test_${sub} COMMAND test_${sub} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set_tests_properties(test_${sub} PROPERTIES TIMEOUT 3600)
  endif()
  if(gl)
    mopra_test_program(gltest_${sub} "${gl}")
    if(ARG_SHOWN)
      add_test(NAME gltest_${sub} COMMAND gltest_${sub} --gtest_filter=-${ARG_SHOWN}
               WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      add_test(NAME gltest_${sub}_shown
               COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/own_display.sh
                       $<TARGET_FILE:gltest_${sub}> --gtest_filter=${ARG_SHOWN}
               WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(gltest_${sub}_shown PROPERTIES TIMEOUT 3600
                           ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
    else()
      add_test(NAME gltest_${sub} COMMAND gltest_${sub} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set_tests_properties(gltest_${sub} PROPERTIES TIMEOUT 3600 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-output)
endfunction()

# A test program of the calling subsystem from its sources (uses ARG_LIBS and
# ARG_MAIN of mopra_add_tests).
macro(mopra_test_program name sources)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${ARG_MAIN})
  target_compile_definitions(${name} PRIVATE MOPRA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
                             MOPRA_TEST_OUT="${CMAKE_BINARY_DIR}/test-output")
endmacro()

# mopra_add_machine_test(<program> <test>)
# One GoogleTest test that needs something of the machine (a locale, a
# device) in a CTest entry of its own, named after it, which CTest reports
# as skipped where the test skips itself (GTEST_SKIP) for want of it.
function(mopra_add_machine_test program test)
  add_test(NAME ${test} COMMAND ${program} --gtest_filter=${test} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${test} PROPERTIES TIMEOUT 600 SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()

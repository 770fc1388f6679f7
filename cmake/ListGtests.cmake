# Writes the ctest file of one GoogleTest executable from its --gtest_list_tests output.
#   cmake -DEXE=<test executable> -DOUT=<file to write> -DMODE=<suite|case>
#         -DWORKDIR=<working directory> -DBINARY_DIR=<build tree> -P ListGtests.cmake
# MODE suite: one ctest test per test suite ("Suite.*"), all its cases in one process. Starting a
#   sanitized executable costs far more than most of its cases, so this is the quick way to run
#   every case.
# MODE case: one ctest test per case ("Suite.Case"), for suites of long cases that should run in
#   parallel and start first.
# A listing that fails (the executable crashes while starting) becomes one failing test, so the
# fault shows in the test run rather than disappearing.
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${EXE} --gtest_list_tests
  WORKING_DIRECTORY ${WORKDIR}
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
get_filename_component(exe_name ${EXE} NAME)
set(text "# Written by ListGtests.cmake from ${exe_name} --gtest_list_tests\n")
if(NOT status EQUAL 0)
  string(APPEND text "add_test([=[${exe_name}.Listing]=] [==[${EXE}]==] --gtest_list_tests)\n")
  file(WRITE ${OUT} "${text}")
  return()
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(names "")
foreach(line IN LISTS lines)
  # A comment follows a parameterised name ("Suite/0.  # TypeParam = int").
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" name)
  if(name STREQUAL "" OR line MATCHES "^Running main")
    continue()
  endif()
  if(NOT line MATCHES "^ ")
    set(suite "${name}")
    if(MODE STREQUAL "suite" AND NOT suite MATCHES "^DISABLED_")
      list(APPEND names "${suite}*")
    endif()
  elseif(MODE STREQUAL "case" AND NOT name MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_")
    list(APPEND names "${suite}${name}")
  endif()
endforeach()
foreach(name IN LISTS names)
  string(APPEND text "add_test([=[${name}]=] [==[${EXE}]==] [=[--gtest_filter=${name}]=])\n")
  string(APPEND text "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
                     " ENVIRONMENT [==[OV_BINARY_DIR=${BINARY_DIR}]==])\n")
  if(MODE STREQUAL "case")
    # Cases of these suites run the real client for half a minute or more each: with no timings
    # from an earlier run (a clean clone), a cost makes ctest start them before the quick suites
    # instead of leaving them all for the end of the run.
    string(APPEND text "set_tests_properties([=[${name}]=] PROPERTIES SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] COST 30)\n")
  endif()
endforeach()
file(WRITE ${OUT} "${text}")

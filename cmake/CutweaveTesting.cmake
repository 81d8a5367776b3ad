# The folder of the material the tests and the real-host builds need and the
# project does not carry: testdata/real/ (real clips and scene lists) and
# hosts/ (the frame servers' source archives). Tests that need what is
# missing skip, naming the path; .ci/run fails on such a skip.
cmake_path(SET cutweave_default_test_data NORMALIZE "${PROJECT_SOURCE_DIR}/../shared")
set(CUTWEAVE_TEST_DATA_DIR "${cutweave_default_test_data}" CACHE PATH
  "Folder holding testdata/real/ and hosts/ (the frame servers' source archives)")

# cutweave_add_test(NAME SOURCES a.cpp b.cpp LIBS lib... [FIXTURES fixture...])
# One GoogleTest executable, its cases registered with CTest one by one,
# each needing the CTest fixtures named.
# Every case runs in its own process, so a test that changes directory or
# writes "cutweave.txt" must still use a scratch directory of its own.
function(cutweave_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;FIXTURES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    CUTWEAVE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CUTWEAVE_BINARY_DIR="${PROJECT_BINARY_DIR}"
    CUTWEAVE_TEST_DATA_DIR="${CUTWEAVE_TEST_DATA_DIR}")
  # A hung case fails after five minutes instead of holding up the whole run.
  set(properties TIMEOUT 300)
  if(ARG_FIXTURES)
    list(APPEND properties FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES ${properties})
endfunction()

# cutweave_add_skipped_test(NAME REASON...)
# A test standing for tests this configuration cannot build, which CTest
# counts as skipped and whose output gives the REASON strings joined
# ("skipped: REASON"), so that a run without them says what is missing (see
# scripts/skipped-tests).
function(cutweave_add_skipped_test name)
  string(JOIN "" reason ${ARGN})
  message(STATUS "${name} skipped: ${reason}")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped: ${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")
endfunction()

# Adds every immediate subdirectory of the current source directory that
# carries a CMakeLists.txt, so that new areas need no edit of the parent.
function(cutweave_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# cutweave_add_headers_alone(NAME HEADERS dir/a.h... INCLUDES dir...)
# An object library of one source per header that includes nothing but that
# header, compiled with nothing but INCLUDES on the include path: it builds
# only if every header compiles on its own.
function(cutweave_add_headers_alone name)
  cmake_parse_arguments(ARG "" "" "HEADERS;INCLUDES" ${ARGN})
  set(sources)
  foreach(header IN LISTS ARG_HEADERS)
    string(MAKE_C_IDENTIFIER ${header} source)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}/${source}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
    list(APPEND sources ${source})
  endforeach()
  add_library(${name} OBJECT ${sources})
  set_target_properties(${name} PROPERTIES INCLUDE_DIRECTORIES "${ARG_INCLUDES}")
endfunction()

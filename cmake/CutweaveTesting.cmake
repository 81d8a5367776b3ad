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
    CUTWEAVE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # A hung case fails after five minutes instead of holding up the whole run.
  set(properties TIMEOUT 300)
  if(ARG_FIXTURES)
    list(APPEND properties FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES ${properties})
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

# cutweave_find_frame_server(VAR PACKAGE pkg ARCHIVE glob KIND kind)
#
# Finds a real frame server for the tests that run inside one: an installed
# one through pkg-config module `pkg`, otherwise one built from the first
# source archive matching `glob` in the hosts/ folder of
# CUTWEAVE_TEST_DATA_DIR, by scripts/build-host `kind`. The build happens
# once into build/hosts/ of the source tree and every build tree reuses it.
#
# Sets VAR_FOUND, the imported target PkgConfig::VAR, and VAR_WHERE (where it
# came from, or why none was found) in the caller's scope.
option(CUTWEAVE_REAL_HOSTS "Run tests inside real frame servers (installed, or built once from CUTWEAVE_TEST_DATA_DIR/hosts)" ON)

function(cutweave_find_frame_server var)
  cmake_parse_arguments(ARG "" "PACKAGE;ARCHIVE;KIND" "" ${ARGN})
  set(${var}_FOUND FALSE PARENT_SCOPE)
  if(NOT CUTWEAVE_REAL_HOSTS)
    set(${var}_WHERE "CUTWEAVE_REAL_HOSTS is OFF" PARENT_SCOPE)
    return()
  endif()
  find_package(PkgConfig QUIET)
  if(NOT PkgConfig_FOUND)
    set(${var}_WHERE "pkg-config is not installed" PARENT_SCOPE)
    return()
  endif()

  pkg_check_modules(${var} QUIET IMPORTED_TARGET ${ARG_PACKAGE})
  if(${var}_FOUND)
    set(${var}_FOUND TRUE PARENT_SCOPE)
    set(${var}_WHERE "installed, version ${${var}_VERSION}" PARENT_SCOPE)
    return()
  endif()

  file(GLOB archives ${CUTWEAVE_TEST_DATA_DIR}/hosts/${ARG_ARCHIVE})
  if(NOT archives)
    set(${var}_WHERE "neither pkg-config finds ${ARG_PACKAGE} nor is ${CUTWEAVE_TEST_DATA_DIR}/hosts/${ARG_ARCHIVE} present (CUTWEAVE_TEST_DATA_DIR names the folder)"
      PARENT_SCOPE)
    return()
  endif()
  list(GET archives 0 archive)
  message(STATUS "Frame server ${ARG_PACKAGE}: from ${archive} (built once, shared by every build tree)")
  execute_process(
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-host ${ARG_KIND} ${archive}
    OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed)
  if(failed)
    set(${var}_WHERE "building it from ${archive} failed (see the log named above)" PARENT_SCOPE)
    return()
  endif()
  set(saved_path "$ENV{PKG_CONFIG_PATH}")
  set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
  pkg_check_modules(${var} QUIET IMPORTED_TARGET ${ARG_PACKAGE})
  set(ENV{PKG_CONFIG_PATH} "${saved_path}")
  if(${var}_FOUND)
    set(${var}_FOUND TRUE PARENT_SCOPE)
    set(${var}_WHERE "built from ${archive} in ${prefix}" PARENT_SCOPE)
  else()
    set(${var}_WHERE "${prefix} holds no ${ARG_PACKAGE}.pc" PARENT_SCOPE)
  endif()
endfunction()

# The AviSynth+ whose headers the native module is compiled against, and
# which of the two AviSynth modules `cmake --install` puts into the autoload
# folder, so that a host registers Cutweave once.
#
# Sets CUTWEAVE_AVISYNTHPLUS_FOUND and CUTWEAVE_AVISYNTHPLUS_WHERE, the
# imported target PkgConfig::AVISYNTHPLUS, and the cache variable
# CUTWEAVE_AVISYNTH_AUTOLOAD ("native" or "2.5").
include(${CMAKE_CURRENT_LIST_DIR}/FrameServerHost.cmake)

set(CUTWEAVE_AVISYNTHPLUS_FOUND FALSE)
if(CMAKE_CROSSCOMPILING)
  set(CUTWEAVE_AVISYNTHPLUS_WHERE "a cross build has no AviSynth+ of its target here")
elseif(CUTWEAVE_MODULE_ONLY)
  set(CUTWEAVE_AVISYNTHPLUS_WHERE "CUTWEAVE_MODULE_ONLY builds the 2.5 module alone")
else()
  cutweave_find_frame_server(AVISYNTHPLUS PACKAGE avisynth ARCHIVE "avisynthplus-*.tar.xz" KIND avisynthplus)
  set(CUTWEAVE_AVISYNTHPLUS_WHERE "${AVISYNTHPLUS_WHERE}")
  if(AVISYNTHPLUS_FOUND AND AVISYNTHPLUS_VERSION VERSION_LESS 3.7.2)
    set(CUTWEAVE_AVISYNTHPLUS_WHERE
      "AviSynth+ ${AVISYNTHPLUS_VERSION} is older than 3.7.2, whose interface version 9 the module needs")
  elseif(AVISYNTHPLUS_FOUND)
    set(CUTWEAVE_AVISYNTHPLUS_FOUND TRUE)
  endif()
endif()

# The native module where it can be built, which is where the host is
# AviSynth+ 3.7.2 or later; the 2.5 module otherwise, and for a host that is
# not the AviSynth+ found here (set it to 2.5 for AviSynth+ before 3.7.2).
if(CUTWEAVE_AVISYNTHPLUS_FOUND)
  set(autoload_default native)
else()
  set(autoload_default 2.5)
endif()
set(CUTWEAVE_AVISYNTH_AUTOLOAD ${autoload_default} CACHE STRING
  "Which module cmake --install puts where AviSynth+ autoloads plug-ins: native (cutweave_avsplus) or 2.5 (cutweave)")
set_property(CACHE CUTWEAVE_AVISYNTH_AUTOLOAD PROPERTY STRINGS native 2.5)
if(NOT CUTWEAVE_AVISYNTH_AUTOLOAD MATCHES "^(native|2\\.5)$")
  message(FATAL_ERROR "CUTWEAVE_AVISYNTH_AUTOLOAD must be native or 2.5, not \"${CUTWEAVE_AVISYNTH_AUTOLOAD}\".")
endif()
if(CUTWEAVE_AVISYNTH_AUTOLOAD STREQUAL "native" AND NOT CUTWEAVE_AVISYNTHPLUS_FOUND)
  message(FATAL_ERROR "CUTWEAVE_AVISYNTH_AUTOLOAD is native, but the native module cannot be built: "
    "${CUTWEAVE_AVISYNTHPLUS_WHERE}. Set it to 2.5.")
endif()
message(STATUS "cmake --install puts the ${CUTWEAVE_AVISYNTH_AUTOLOAD} AviSynth module into the autoload folder")

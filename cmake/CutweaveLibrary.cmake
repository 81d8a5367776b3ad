# The library's public face: the headers in include/cutweave/ and the target
# cutweave::cutweave that the bindings, the tools and programs outside this
# tree link (CutweavePackage.cmake installs it).
add_library(cutweave_library INTERFACE)
add_library(cutweave::cutweave ALIAS cutweave_library)
target_link_libraries(cutweave_library INTERFACE cutweave_output cutweave_align)
target_sources(cutweave_library INTERFACE
  FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}/include FILES
    ${PROJECT_SOURCE_DIR}/include/cutweave/alignment.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/alignment_by_time.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/cutweave.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/frame_plan.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/frame_properties.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/frame_timing.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/pictures.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/report.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/scene.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/scene_list.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/script_function.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/timestamp_file.h)

# The bindings (plugin/, vapoursynth/, tools/) build on that face and on the
# support library alone. The tree's root is on every include path, so their
# folders put a folder of stand-ins first: one for each header of align/ and
# output/, whose inclusion stops the build with a sentence naming it.
set(CUTWEAVE_INTERNAL_HEADER_STANDINS ${PROJECT_BINARY_DIR}/internal-header-standins)
file(GLOB_RECURSE cutweave_internal_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/align/*.h ${PROJECT_SOURCE_DIR}/output/*.h)
foreach(header IN LISTS cutweave_internal_headers)
  file(CONFIGURE OUTPUT ${CUTWEAVE_INTERNAL_HEADER_STANDINS}/${header}
    CONTENT "#error \"${header} is internal to the cutweave library; build on <cutweave/...> and support/ instead.\"\n")
endforeach()

# Called in a binding's folder: its targets, and those of the folders below, see the stand-ins.
macro(cutweave_build_on_the_public_face)
  include_directories(BEFORE ${CUTWEAVE_INTERNAL_HEADER_STANDINS})
endmacro()

# Installs the vapoursynth component of BUILD_DIR under the staging folder
# STAGE and checks that the module lands in PLUGIN_DIR there.
file(REMOVE_RECURSE "${STAGE}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${STAGE}" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --component vapoursynth
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmake --install failed: ${failed}")
endif()
if(NOT EXISTS "${STAGE}/${PLUGIN_DIR}/libcutweave.so")
  file(GLOB_RECURSE installed RELATIVE "${STAGE}" "${STAGE}/*")
  message(FATAL_ERROR "the module is not in ${PLUGIN_DIR}; installed: ${installed}")
endif()
file(REMOVE_RECURSE "${STAGE}")

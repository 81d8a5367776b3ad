# The library's public face: the headers in include/cutweave/, the target
# cutweave::cutweave that other programs link, and the rules that install
# both with a CMake package configuration, so that a program outside this
# tree finds them with find_package(cutweave).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

add_library(cutweave_library INTERFACE)
add_library(cutweave::cutweave ALIAS cutweave_library)
target_link_libraries(cutweave_library INTERFACE cutweave_output cutweave_align)
target_sources(cutweave_library INTERFACE
  FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}/include FILES
    ${PROJECT_SOURCE_DIR}/include/cutweave/alignment.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/alignment_by_time.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/cutweave.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/frame_plan.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/frame_timing.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/report.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/scene.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/scene_list.h
    ${PROJECT_SOURCE_DIR}/include/cutweave/timestamp_file.h)
set_target_properties(cutweave_library PROPERTIES EXPORT_NAME cutweave)
set_target_properties(cutweave_align PROPERTIES EXPORT_NAME align)
set_target_properties(cutweave_output PROPERTIES EXPORT_NAME output)

set(cutweave_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/cutweave)
install(TARGETS cutweave_library cutweave_output cutweave_align
  EXPORT cutweaveTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT library)
install(EXPORT cutweaveTargets
  NAMESPACE cutweave::
  DESTINATION ${cutweave_package_dir}
  COMPONENT library)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/cutweaveConfig.cmake.in
  ${PROJECT_BINARY_DIR}/cutweaveConfig.cmake
  INSTALL_DESTINATION ${cutweave_package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cutweaveConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cutweaveConfig.cmake ${PROJECT_BINARY_DIR}/cutweaveConfigVersion.cmake
  DESTINATION ${cutweave_package_dir}
  COMPONENT library)

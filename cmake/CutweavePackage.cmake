# The rules that install the library's public face (cutweave_library, see
# CutweaveLibrary.cmake) with a CMake package configuration, so that a
# program outside this tree finds it with find_package(cutweave).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set_target_properties(cutweave_library PROPERTIES EXPORT_NAME cutweave)
set_target_properties(cutweave_align PROPERTIES EXPORT_NAME align)
set_target_properties(cutweave_output PROPERTIES EXPORT_NAME output)
set_target_properties(cutweave_support PROPERTIES EXPORT_NAME support)

set(cutweave_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/cutweave)
install(TARGETS cutweave_library cutweave_output cutweave_align cutweave_support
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

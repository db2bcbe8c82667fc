# The installed tree may be moved as a whole: every path in it is relative.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS vorlane EXPORT vorlane INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/vorlane.h TYPE INCLUDE)

# What is needed to compile the GPU program again, for another device.
install(TARGETS vorlane_compile_kernels)
install(FILES kernels/vorlane.cl DESTINATION ${CMAKE_INSTALL_DATADIR}/vorlane)

if(NOT VORLANE_DEVICE)
  install(DIRECTORY ${platform_root} TYPE LIB PATTERN *.yuv EXCLUDE)
endif()

set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/vorlane)
install(EXPORT vorlane NAMESPACE vorlane:: FILE vorlaneConfig.cmake DESTINATION ${package_folder})
write_basic_package_version_file(vorlaneConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vorlaneConfigVersion.cmake DESTINATION ${package_folder})

file(RELATIVE_PATH pkgconfig_to_include ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/vorlane.pc.in vorlane.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vorlane.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Install rules: the libraries, their headers (cmake/Qx.cmake) and a package configuration, so
# that after `cmake --install` a project uses find_package(qx) and links qx::tessaly, ...
include(CMakePackageConfigHelpers)

set(QX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/qx)
get_property(qx_library_targets GLOBAL PROPERTY QX_LIBRARY_TARGETS)
install(TARGETS ${qx_library_targets} EXPORT qxTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT qxTargets NAMESPACE qx:: DESTINATION ${QX_INSTALL_CMAKEDIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qxConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/qxConfig.cmake
                              INSTALL_DESTINATION ${QX_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/qxConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/qxConfig.cmake ${PROJECT_BINARY_DIR}/qxConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/QxGmp.cmake
        DESTINATION ${QX_INSTALL_CMAKEDIR})

# Install rules: the libraries, their headers (cmake/Qx.cmake), a package configuration with
# one component per library, and a pkg-config file per library, so that after
# `cmake --install` a project uses find_package(qx COMPONENTS tessaly) and links qx::tessaly,
# or builds with `pkg-config --cflags --libs qx-tessaly`.
include(CMakePackageConfigHelpers)

set(QX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/qx)
set(QX_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
get_property(qx_library_targets GLOBAL PROPERTY QX_LIBRARY_TARGETS)

# The pkg-config files locate the installation from their own directory, so a prefix chosen at
# install time (cmake --install --prefix) works: prefix is ${pcfiledir} and one ".." per level
# of the pkgconfig directory below it.
if(IS_ABSOLUTE "${QX_INSTALL_PKGCONFIGDIR}")
  set(QX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  set(QX_PC_PREFIX "\${pcfiledir}")
  string(REPLACE "/" ";" levels "${QX_INSTALL_PKGCONFIGDIR}")
  foreach(level IN LISTS levels)
    string(APPEND QX_PC_PREFIX "/..")
  endforeach()
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(QX_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(QX_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()

# One export set per library (qx-<name>Targets.cmake), so that a component loads only its own
# library and the ones it links. QX_COMPONENT_REQUIRES collects, for the package configuration,
# the libraries each one links.
set(QX_COMPONENT_REQUIRES "")
foreach(lib IN LISTS qx_library_targets)
  install(TARGETS ${lib} EXPORT qx-${lib}
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(EXPORT qx-${lib} NAMESPACE qx:: FILE qx-${lib}Targets.cmake
          DESTINATION ${QX_INSTALL_CMAKEDIR})
  get_property(links GLOBAL PROPERTY QX_LINKS_${lib})
  get_property(description GLOBAL PROPERTY QX_DESCRIPTION_${lib})
  string(APPEND QX_COMPONENT_REQUIRES "set(_qx_requires_${lib} ${links})\n")

  # qx-<name>.pc: Requires names the pkg-config files of the libraries it links (GMP and fmt
  # for libqxbase.so, whose headers include theirs). Cflags are the include path and
  # -ffp-contract=off, never a language level: the user's compiler command chooses C++20 or a
  # later one.
  set(QX_PC_NAME ${lib})
  set(QX_PC_DESCRIPTION "${description}")
  if(lib STREQUAL "qxbase")
    set(QX_PC_REQUIRES "gmp fmt")
    set(QX_PC_LIBS " -pthread")
  else()
    list(TRANSFORM links PREPEND "qx-" OUTPUT_VARIABLE requires)
    string(REPLACE ";" " " QX_PC_REQUIRES "${requires}")
    set(QX_PC_LIBS "")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/qx.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/qx-${lib}.pc
                 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/qx-${lib}.pc DESTINATION ${QX_INSTALL_PKGCONFIGDIR})
endforeach()

set(QX_COMPONENTS ${qx_library_targets})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qxConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/qxConfig.cmake
                              INSTALL_DESTINATION ${QX_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/qxConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/qxConfig.cmake ${PROJECT_BINARY_DIR}/qxConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/QxGmp.cmake
        DESTINATION ${QX_INSTALL_CMAKEDIR})

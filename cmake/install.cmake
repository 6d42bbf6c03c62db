# The toolkit as a CMake package. `cmake --install` puts the headers (as
# include/tessel/... and include/sysbind/...), the static libraries and
# TesselConfig.cmake into the prefix; another project then writes
#   find_package(Tessel REQUIRED)
#   target_link_libraries(app PRIVATE Tessel::tessel)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TESSEL_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tessel)

install(TARGETS tessel tessel_core sysbind EXPORT TesselTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tessel/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tessel
        FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/sysbind/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/sysbind
        FILES_MATCHING PATTERN "*.h" PATTERN "bench" EXCLUDE)
install(EXPORT TesselTargets NAMESPACE Tessel:: DESTINATION ${TESSEL_CONFIG_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TesselConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/TesselConfig.cmake INSTALL_DESTINATION ${TESSEL_CONFIG_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TesselConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TesselConfig.cmake ${PROJECT_BINARY_DIR}/TesselConfigVersion.cmake
        DESTINATION ${TESSEL_CONFIG_DIR})

# What `cmake --install` gives besides the libraries: headers, a CMake package, pkg-config files and the JavaScript
# clients' runtime.

include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Corvane)

set(header_folders network ipc platform)
set(not_built "^$")
if(CORVANE_BUILD_MAPI)
    list(APPEND header_folders mapi)
else()
    set(not_built "/platform/(com|ui|mapi)$")
endif()
install(DIRECTORY ${header_folders} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/corvane
        FILES_MATCHING PATTERN *.h PATTERN *Impl.h EXCLUDE PATTERN internal EXCLUDE REGEX ${not_built} EXCLUDE)

# What the generated JavaScript clients stand on, for a page to load beside them.
install(FILES examples/orders/web/runtime.js DESTINATION ${CMAKE_INSTALL_DATADIR}/corvane)

install(EXPORT CorvaneTargets NAMESPACE Corvane:: DESTINATION ${package_dir})
write_basic_package_version_file(CorvaneConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/CorvaneConfig.cmake cmake/Resources.cmake ${PROJECT_BINARY_DIR}/CorvaneConfigVersion.cmake
        DESTINATION ${package_dir})

# The files find their tree by their own place, so it can be moved.
function(corvane_install_pkg_config name description libs)
    file(RELATIVE_PATH to_include ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
    configure_file(cmake/library.pc.in ${name}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

corvane_install_pkg_config(cvnetwork "HTTP server and clients, OAuth 2, pipes and network helpers"
                           "-lcvnetwork -lcvhttpclient -lcvnet -lcvcommon -lcvrtl")
corvane_install_pkg_config(cvipc "Publishes a program's methods as SOAP, JSON, JSONP and REST"
                           "-lcvipc -lcvxml -lcvnetwork -lcvhttpclient -lcvnet -lcvcommon -lcvrtl")
if(CORVANE_BUILD_MAPI)
    corvane_install_pkg_config(cvmapifmx "MAPI components and forms"
                               "-lcvmapifmx -lcvmapi -lcvcom -lcvui -lcvcommon -lcvrtl")
endif()

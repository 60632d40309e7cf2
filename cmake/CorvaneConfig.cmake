# find_package(Corvane) gives the targets Corvane::cvipc, Corvane::cvnetwork and, if it was built, Corvane::cvmapifmx,
# and the functions corvane_add_resource and corvane_add_version_info.

include(CMakeFindDependencyMacro)
find_dependency(Threads)
find_dependency(fmt)

include("${CMAKE_CURRENT_LIST_DIR}/CorvaneTargets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/Resources.cmake")

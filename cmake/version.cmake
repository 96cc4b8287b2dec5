# The project's name and version, from project(), for every program's
# --version: #include "project_version.h" after linking project_version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/project_version.h.in
               ${CMAKE_BINARY_DIR}/generated/project_version.h @ONLY)
add_library(project_version INTERFACE)
target_include_directories(project_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

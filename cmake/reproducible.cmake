# Two builds of one commit make the same package: every date in it is the
# last commit's (SOURCE_DATE_EPOCH, which scdoc, CMake and CPack read), and
# no path of the build tree reaches a program (assertions, debug
# information, and so the build ID). A SOURCE_DATE_EPOCH in the environment
# wins; without git the date is that of this tree's CMakeLists.txt.
find_package(Git QUIET)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(source_date_epoch $ENV{SOURCE_DATE_EPOCH})
elseif(GIT_EXECUTABLE)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # A new commit or checkout configures again, for its date.
    if(EXISTS "${git_dir}/logs/HEAD")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/logs/HEAD")
    endif()
endif()
if(NOT source_date_epoch MATCHES "^[0-9]+$")
    file(TIMESTAMP ${CMAKE_SOURCE_DIR}/CMakeLists.txt source_date_epoch "%s" UTC)
endif()
set(ENV{SOURCE_DATE_EPOCH} ${source_date_epoch})
# Rewritten only when the date changes: what is dated depends on it.
set(source_date_file ${CMAKE_BINARY_DIR}/generated/source_date_epoch)
file(CONFIGURE OUTPUT ${source_date_file} CONTENT "${source_date_epoch}\n")

add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)

# What `cmake --install` and the package put where. Every program that has
# a manual page (man/en/NAME.1.scd) is installed with its pages; the demo is
# whatever the build made in ${CMAKE_BINARY_DIR}/demo plus the sources in
# demo/, so new demo files are picked up without a change here.
set(demo_destination ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME}/demo)
set(completion_destination ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

get_property(manual_pages GLOBAL PROPERTY manual_pages)
get_property(manuals_built GLOBAL PROPERTY manuals_built)
foreach(program ${manual_pages})
    if(NOT TARGET ${program})
        continue()
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    if(manuals_built)
        install(FILES ${CMAKE_BINARY_DIR}/man/en/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
        install(FILES ${CMAKE_BINARY_DIR}/man/de/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
    endif()
    install(FILES ${CMAKE_SOURCE_DIR}/completion/praesentationswerkzeuge.bash
            DESTINATION ${completion_destination} RENAME ${program})
endforeach()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/demo/ DESTINATION ${demo_destination} USE_SOURCE_PERMISSIONS
        PATTERN CMakeLists.txt EXCLUDE)
install(DIRECTORY ${CMAKE_BINARY_DIR}/demo/ DESTINATION ${demo_destination})

# The web build's page and program, where stapel --web looks for them, when
# the web build put them into this tree (scripts/build_web.sh).
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/web/ DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME}/web
        OPTIONAL)

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(cmake/package.cmake)

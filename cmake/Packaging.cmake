# What `cmake --install` puts in place besides the two programs, and the
# Debian package CPack makes of it (scripts/package). Depends on: gzip for
# the manual pages and the changelog, rsvg-convert (librsvg2-bin) for the
# icon's bitmap sizes when it is there (the scalable icon is installed
# either way).

# The help document, one page per interface language. The programs find it
# beside themselves in the build tree (build/help) and in share/vx/help
# when installed; Debian may leave share/doc out of an installation, so it
# does not live there. Its pictures (each language's img folder) are the
# test suite's, copied into build/help by the HelpPictures test
# (cmake/HelpPictures.cmake); scripts/package takes them when missing.
set(VX_HELP_SOURCE ${CMAKE_SOURCE_DIR}/docs/help)
add_custom_target(vx_help
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${VX_HELP_SOURCE} ${CMAKE_BINARY_DIR}/help
    COMMENT "Copying the help document")
add_dependencies(vX vx_help)
install(DIRECTORY ${CMAKE_BINARY_DIR}/help/ DESTINATION share/vx/help)

# The application icon: scalable, and as bitmaps for the menus that want them.
install(FILES resources/icons/vx.svg DESTINATION share/icons/hicolor/scalable/apps)
find_program(VX_RSVG_CONVERT rsvg-convert)
if(VX_RSVG_CONVERT)
    set(VX_ICON_BITMAPS)
    foreach(size 16 24 32 48 64 128 256)
        set(png ${CMAKE_BINARY_DIR}/icons/${size}/vx.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
            COMMAND ${VX_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${CMAKE_SOURCE_DIR}/resources/icons/vx.svg
            DEPENDS ${CMAKE_SOURCE_DIR}/resources/icons/vx.svg)
        list(APPEND VX_ICON_BITMAPS ${png})
        install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(vx_icons ALL DEPENDS ${VX_ICON_BITMAPS})
endif()

# The software centre's description of the program.
install(FILES resources/org.vxlearn.vX.metainfo.xml DESTINATION share/metainfo)

# The manual pages vX(1) and vxtool(1), and the package's changelog,
# compressed as Debian wants them (no name or time stamp inside).
set(VX_GZIPPED)
foreach(source docs/man/vX.1 docs/man/vxtool.1 packaging/changelog)
    get_filename_component(name ${source} NAME)
    set(gz ${CMAKE_BINARY_DIR}/gz/${name}.gz)
    add_custom_command(OUTPUT ${gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gz
        COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/${source} > ${gz}
        DEPENDS ${CMAKE_SOURCE_DIR}/${source})
    list(APPEND VX_GZIPPED ${gz})
endforeach()
add_custom_target(vx_gzipped ALL DEPENDS ${VX_GZIPPED})
install(FILES ${CMAKE_BINARY_DIR}/gz/vX.1.gz ${CMAKE_BINARY_DIR}/gz/vxtool.1.gz DESTINATION share/man/man1)
install(FILES ${CMAKE_BINARY_DIR}/gz/changelog.gz packaging/copyright DESTINATION share/doc/vx)

# The Debian package: vx_VERSION_ARCH.deb. scripts/package builds what it
# holds first; installing does not build the tests and benchmarks too.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vx)
set(CPACK_PACKAGE_VENDOR "the vX developers")
set(CPACK_PACKAGE_CONTACT "vX developers <vx@vxlearn.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "learn English by intensive listening")
# The synopsis comes from the summary above.
set(CPACK_PACKAGE_DESCRIPTION "vX is a desktop program in which Chinese-speaking learners learn English
by intensive listening. A recording becomes a course of sentences split at
its pauses; each sentence is looped, dictated and marked when unfamiliar;
learned courses go into a library whose unfamiliar sentences come back for
review on a spaced schedule. The interface is in English, Simplified and
Traditional Chinese.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the Chinese interface is drawn with; xdg-open opens the help
# document and the learner's folders.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)

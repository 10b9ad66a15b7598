# Copies the test suite's pictures into the help document:
#   cmake [-DARTEFACTS=<the suite's picture folder>] -DHELP=<help folder> -P HelpPictures.cmake
# (ARTEFACTS defaults to $VX_ARTEFACTS, where the suite keeps its pictures).
# Each language's img folder is made afresh from the list in
# HelpPictureList.cmake; a picture the suite has not taken is an error
# that names it (run the tests that take it first).
include(${CMAKE_CURRENT_LIST_DIR}/HelpPictureList.cmake)

if(NOT ARTEFACTS)
    set(ARTEFACTS "$ENV{VX_ARTEFACTS}")
endif()
if(NOT ARTEFACTS OR NOT HELP)
    message(FATAL_ERROR "usage: cmake [-DARTEFACTS=<folder>] -DHELP=<folder> -P ${CMAKE_CURRENT_LIST_FILE}\n"
                        "The suite's pictures are where VX_ARTEFACTS says (scripts/test sets it); it is not set.")
endif()

set(missing)
foreach(language IN LISTS VX_HELP_LANGUAGES)
    string(REPLACE "=" ";" pair ${language})
    list(GET pair 0 folder)
    list(GET pair 1 tag)
    set(img ${HELP}/${folder}/img)
    file(REMOVE_RECURSE ${img})
    file(MAKE_DIRECTORY ${img})

    foreach(entry IN LISTS VX_HELP_PICTURES)
        string(REPLACE "=" ";" pair ${entry})
        list(GET pair 0 name)
        list(GET pair 1 picture)
        string(REPLACE "@LANG@" ${tag} picture ${picture})

        if(EXISTS ${ARTEFACTS}/${picture})
            file(COPY_FILE ${ARTEFACTS}/${picture} ${img}/${name}.png)
        else()
            list(APPEND missing ${ARTEFACTS}/${picture})
        endif()
    endforeach()
endforeach()

if(missing)
    list(JOIN missing "\n  " missing)
    message(FATAL_ERROR "The help document's pictures are not all taken yet:\n  ${missing}")
endif()
message(STATUS "Help pictures copied into ${HELP}")

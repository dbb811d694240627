# Fails when a folder of the viewer core includes a folder above it, or anything outside the core
# but the image record and the target's segment accessor, or a system header in angle brackets but
# the freestanding ones it may use (no library is linked to the fixed part). The core's folders
# point only down:
#   core -> render -> search -> prompt -> console -> shared -> the record (image/layout.h, image/segment.h,
#   image/document_chunks.h)
# The faces point down too: frontend/common lies below the terminal, the snapshot, the web page and
# the font, and includes none of them; the snapshot, the web page, the font and cli include nothing
# of the terminal (ncurses), but for cli's way into show, the show session.
# Run as: cmake -DSOURCE_DIR=<a tree with src/> -P CheckCoreLayers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "CheckCoreLayers.cmake needs -DSOURCE_DIR=<the tree to check>")
endif()

set(layers core render search prompt console shared)
set(record_headers image/layout.h image/segment.h image/document_chunks.h segment_access.h)
# The headers in angle brackets that build freestanding for both targets: types and compile-time help.
set(freestanding_headers stdint.h stddef.h type_traits)

set(faults "")

# Adds a fault for each header in angle brackets that `source` includes beyond the freestanding ones.
function(angle_includes source where)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*<")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>.*" "\\1" header "${line}")
        if(NOT header IN_LIST freestanding_headers)
            file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
            list(JOIN freestanding_headers ">, <" allowed_text)
            list(APPEND faults "${shown} includes <${header}>: ${where} may include only <${allowed_text}>")
        endif()
    endforeach()
    set(faults "${faults}" PARENT_SCOPE)
endfunction()

# The image record is part of the core.
foreach(header IN ITEMS image/layout.h image/segment.h)
    if(EXISTS "${SOURCE_DIR}/src/${header}")
        angle_includes("${SOURCE_DIR}/src/${header}" "the image record")
    endif()
endforeach()

list(LENGTH layers layer_count)
math(EXPR last_layer "${layer_count} - 1")
foreach(index RANGE ${last_layer})
    list(GET layers ${index} layer)
    # What this layer may include: itself, every layer below it, and the record.
    list(SUBLIST layers ${index} -1 allowed)
    file(GLOB sources "${SOURCE_DIR}/src/${layer}/*.h" "${SOURCE_DIR}/src/${layer}/*.cpp")
    foreach(source IN LISTS sources)
        angle_includes("${source}" "${layer}/")
        file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
            if(header IN_LIST record_headers)
                continue()
            endif()
            string(REGEX MATCH "^[^/]*" folder "${header}")
            if(NOT header MATCHES "/" OR NOT folder IN_LIST allowed)
                file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
                list(JOIN allowed ", " allowed_text)
                list(APPEND faults "${shown} includes \"${header}\": ${layer}/ may include only ${allowed_text} and the image record")
            endif()
        endforeach()
    endforeach()
endforeach()

# The headers a file includes in quotes.
function(quoted_includes source result)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    set(headers "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
        list(APPEND headers "${header}")
    endforeach()
    set(${result} "${headers}" PARENT_SCOPE)
endfunction()

# Each folder, and the folders of headers it must not include.
set(face_rules
    "frontend/common=frontend/terminal,frontend/snapshot,frontend/web,frontend/font"
    "frontend/snapshot=frontend/terminal"
    "frontend/web=frontend/terminal"
    "frontend/font=frontend/terminal"
    "cli=frontend/terminal")
set(terminal_entry frontend/terminal/show_session.h)
foreach(rule IN LISTS face_rules)
    string(REPLACE "=" ";" rule "${rule}")
    list(GET rule 0 folder)
    list(GET rule 1 forbidden)
    string(REPLACE "," ";" forbidden "${forbidden}")
    file(GLOB_RECURSE sources "${SOURCE_DIR}/src/${folder}/*.h" "${SOURCE_DIR}/src/${folder}/*.cpp")
    foreach(source IN LISTS sources)
        quoted_includes("${source}" headers)
        foreach(header IN LISTS headers)
            if(folder STREQUAL "cli" AND header STREQUAL terminal_entry)
                continue()
            endif()
            foreach(below IN LISTS forbidden)
                if(header MATCHES "^${below}/")
                    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
                    list(APPEND faults "${shown} includes \"${header}\": ${folder}/ may not include ${below}/")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n" fault_text)
    message(FATAL_ERROR "${fault_text}")
endif()

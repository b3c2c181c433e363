# Fails when an include points up the layers:
#   cmake -DROOT=<source folder> -P cmake/CheckIncludeLayers.cmake
# engine/ and backend/ include only themselves. A subsystem folder includes the engine, the
# backend, itself and the subsystems below it, in this order:
#   foundation < network < units < match < bots < presentation < ui < online < devtools
# content/, app/, tests/ and bench/ may include anything, and nothing above them includes them.
if(NOT ROOT)
    message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P CheckIncludeLayers.cmake")
endif()

set(order foundation network units match bots presentation ui online devtools)

# Crossings that wait for a seam, as "<including file>:<included file>". Keep this short: a new
# entry is a new upward dependency.
set(waiting_for_a_seam
    # The replication reads the ground height from the match's level through the hub.
    "units/replication/ReplicationUtility.h:match/Level.h"
    "units/replication/SyncTransformXZ.cpp:match/Level.h")

set(failures 0)
set(seen "")
foreach(layer engine backend ${order})
    file(GLOB_RECURSE files RELATIVE ${ROOT}
        ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.hpp ${ROOT}/${layer}/*.inl ${ROOT}/${layer}/*.cpp)
    list(FIND order ${layer} own_rank)
    foreach(file ${files})
        file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
        get_filename_component(dir ${file} DIRECTORY)
        foreach(line ${lines})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" included "${line}")
            # Includes are written from the repository root; a few name a file beside the
            # includer. Anything else (system and generated headers) is not ours.
            if(EXISTS ${ROOT}/${dir}/${included} AND NOT IS_DIRECTORY ${ROOT}/${dir}/${included})
                get_filename_component(target ${ROOT}/${dir}/${included} ABSOLUTE)
            elseif(EXISTS ${ROOT}/${included} AND NOT IS_DIRECTORY ${ROOT}/${included})
                get_filename_component(target ${ROOT}/${included} ABSOLUTE)
            else()
                continue()
            endif()
            file(RELATIVE_PATH target ${ROOT} ${target})
            string(REGEX MATCH "^[^/]+" target_layer "${target}")
            if(target_layer STREQUAL layer)
                continue()
            endif()
            set(reason "")
            if(layer STREQUAL "engine" OR layer STREQUAL "backend")
                set(reason "${layer}/ includes only itself")
            else()
                list(FIND order ${target_layer} target_rank)
                if(target_layer STREQUAL "engine" OR target_layer STREQUAL "backend")
                    continue()
                elseif(target_rank EQUAL -1)
                    set(reason "the subsystems do not include ${target_layer}/")
                elseif(target_rank GREATER own_rank)
                    set(reason "${target_layer}/ is above ${layer}/")
                endif()
            endif()
            if(reason)
                list(FIND waiting_for_a_seam "${file}:${target}" known)
                list(APPEND seen "${file}:${target}")
                if(known EQUAL -1)
                    message("${file} includes ${target}: ${reason}")
                    math(EXPR failures "${failures} + 1")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

foreach(entry ${waiting_for_a_seam})
    list(FIND seen "${entry}" found)
    if(found EQUAL -1)
        message("${entry} no longer crosses: take it off the list")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} layering fault(s)")
endif()

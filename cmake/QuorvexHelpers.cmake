# Adds every immediate sub-folder of the current folder that has a CMakeLists.txt,
# so a module joins the build by creating its folder.
function(quorvex_add_subdirectories)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child ${children})
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# quorvex_add_test(name SOURCES a.cpp b.cpp LIBS x y [LABELS l] [TIMEOUT seconds] [COST c])
# One label per test target (test discovery flattens a list): unit (default), soak, display,
# realtime. COST (default 0) makes a parallel ctest start the longest tests first.
# One GoogleTest executable; its cases are registered with CTest one by one.
function(quorvex_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT;COST" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    if(NOT T_LABELS)
        set(T_LABELS unit)
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    if(NOT T_COST)
        set(T_COST 0)
    endif()
    # Grouped by top folder under tests/ so a group can be built alone (engine_tests, ...).
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" group "${rel}")
    set_property(GLOBAL APPEND PROPERTY QUORVEX_TEST_GROUP_${group} ${name})
    set_property(GLOBAL APPEND PROPERTY QUORVEX_TEST_GROUPS ${group})
    # Whatever a test saves (settings, account secrets, analytics) stays in the build tree, not
    # in the home folder of whoever runs the tests.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT} COST ${T_COST}
        ENVIRONMENT "QUORVEX_DATA_DIR=${CMAKE_BINARY_DIR}/test-data")
endfunction()

# One library per layer. A layer's sources are every .cpp in its folders, so adding a file
# needs no edit here; EXCLUDE drops files whose name matches a regular expression (used where
# two layers share a folder).
function(rh_layer NAME)
    cmake_parse_arguments(ARG "" "EXCLUDE" "DIRS;FILES;LINKS" ${ARGN})
    set(sources "")
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    foreach(pattern IN LISTS ARG_FILES)
        file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${pattern})
        list(APPEND sources ${found})
    endforeach()
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    if(sources)
        add_library(${NAME} STATIC ${sources})
        target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${NAME} PUBLIC ${ARG_LINKS})
    else()
        add_library(${NAME} INTERFACE)
        target_include_directories(${NAME} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${NAME} INTERFACE ${ARG_LINKS})
    endif()
endfunction()

# One test binary per layer: every *_test.cpp in the given test folders, with the test
# support library (its own temporary data, log and working folders) and GoogleTest.
# Tests are discovered when ctest runs, so GUI binaries list their tests under the
# virtual display like they run.
function(rh_test_binary NAME)
    cmake_parse_arguments(ARG "" "" "DIRS;LINKS" ${ARGN})
    set(sources "")
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    if(NOT sources)
        return()
    endif()
    add_executable(${NAME} ${sources})
    target_link_libraries(${NAME} PRIVATE rh_testlib ${ARG_LINKS} GTest::gtest GTest::gmock)
    gtest_discover_tests(${NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT 240)
endfunction()

# Small helpers shared by the CMake files of the project.

function(veltro_add_subdirectory_if_present dir)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
        add_subdirectory(${dir})
    endif()
endfunction()

# veltro_glob_sources(<out-var> <dir>...): the .cpp files below the given folders.
function(veltro_glob_sources out)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
        list(APPEND files ${found})
    endforeach()
    list(SORT files)
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# veltro_add_gtest(<name> DIRS <dir>... LIBS <lib>... [LABELS <label>...] [ENV <k=v>...] [MAIN custom]
#                  [SCREENS])
# One test program from every .cpp below the folders; each GoogleTest case becomes a CTest test.
# MAIN custom: the folders bring their own main (GUI tests create a QApplication).
# SCREENS: one more CTest test, labelled "screens", runs the program's Screens* cases, which write PNG
# pictures of windows to the build folder's screens/ (VELTRO_SCREENS_DIR).
function(veltro_add_gtest name)
    cmake_parse_arguments(ARG "SCREENS" "" "DIRS;LIBS;LABELS;ENV;MAIN" ${ARGN})
    veltro_glob_sources(srcs ${ARG_DIRS})
    if(NOT srcs)
        return()
    endif()
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock)
    if(NOT ARG_MAIN)
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    target_compile_definitions(${name} PRIVATE
        VELTRO_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
        VELTRO_LIB_DIR="${CMAKE_LIBRARY_OUTPUT_DIRECTORY}"
        VELTRO_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
        VELTRO_SCREENS_DIR="${CMAKE_BINARY_DIR}/screens")
    set(env
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
        "ASAN_OPTIONS=detect_leaks=1"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        "QT_QPA_PLATFORM=offscreen"
        ${ARG_ENV})
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_MODE PRE_TEST
        # A test's name is its GoogleTest name; cases of a table carry names of their own.
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60)
    # The environment and the labels are set on the discovered tests by a file of our own, read after the
    # discovery's: the discovery script splits a list-valued property into separate arguments, which turned
    # every variable after the first into a property name of its own and lost the labels.
    set(properties ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
    file(WRITE ${properties} "if(${name}_TESTS)\n    set_tests_properties(\${${name}_TESTS} PROPERTIES "
        "ENVIRONMENT [==[${env}]==] LABELS [==[${ARG_LABELS}]==])\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties})
    if(ARG_SCREENS)
        add_test(NAME ${name}_screens COMMAND ${name} --gtest_filter=Screens*)
        set_tests_properties(${name}_screens PROPERTIES ENVIRONMENT "${env}" LABELS screens
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
endfunction()

# vantor_add_test(<name> SOURCES <files...> LIBS <targets...> [XVFB])
# Builds one GoogleTest executable and registers its cases with ctest. Widget tests run on the
# offscreen platform; XVFB marks tests that need a real X server (scripts/test provides one).
include(GoogleTest)

# The test programs' folder is a portable folder: a program started there keeps note.db and
# Setting.ini beside itself and never reaches into the user's own folders.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
file(TOUCH ${CMAKE_BINARY_DIR}/tests/portable)

function(vantor_add_test name)
    cmake_parse_arguments(ARG "XVFB" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vantor_testmain GTest::gtest GTest::gmock)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(ARG_XVFB)
        set(platform xcb)
    else()
        set(platform offscreen)
    endif()
    gtest_discover_tests(${name}
        TEST_PREFIX "${name}."
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${platform}"
                   TIMEOUT 120)
endfunction()

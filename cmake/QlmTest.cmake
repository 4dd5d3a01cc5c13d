# qlm_add_test(<name> SOURCES <files...> LIBS <targets...> LABEL core|ui|pty [TIMEOUT s])
# One executable per topic; every test runs on the offscreen platform.
function(qlm_add_test name)
    cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test qlm_warnings ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        LABELS "${T_LABEL}"
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;QLM_TOOLS_DIR=${PROJECT_BINARY_DIR}/tools;QLM_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

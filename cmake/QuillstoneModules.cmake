# Helpers that keep every folder's CMakeLists short:
#   qs_add_module(<name> SOURCES ... DEPENDS ... [PRIVATE_DEPENDS ...])
#   qs_add_test(<name> SOURCES ... DEPENDS ...)
# A module is one static library per subsystem folder; its headers are included as
# "<folder>/<unit>.h" relative to src/.

set(QS_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/../src)

function(qs_apply_warnings target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra)
    elseif(MSVC)
        target_compile_options(${target} PRIVATE /W4 /utf-8)
    endif()
endfunction()

function(qs_apply_sanitizers target)
    if(QS_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

function(qs_add_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
    set(target qs_${name})
    if(ARG_SOURCES)
        add_library(${target} STATIC ${ARG_SOURCES})
        target_include_directories(${target} PUBLIC ${QS_SOURCE_ROOT})
        target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
        qs_apply_warnings(${target})
        qs_apply_sanitizers(${target})
    else()
        # A folder whose subsystem has no code yet still has its target.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${QS_SOURCE_ROOT})
        target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
    endif()
endfunction()

function(qs_apply_program_options target)
    qs_apply_warnings(${target})
    qs_apply_sanitizers(${target})
endfunction()

function(qs_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    set(target test_${name})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE qs_testsupport ${ARG_DEPENDS})
    qs_apply_warnings(${target})
    qs_apply_sanitizers(${target})
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        TIMEOUT 600)
endfunction()

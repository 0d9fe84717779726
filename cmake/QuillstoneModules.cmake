# Helpers that keep every folder's CMakeLists short:
#   qs_add_module(<name> SOURCES ... [PRIVATE_HEADERS ...] DEPENDS ... [PRIVATE_DEPENDS ...])
#   qs_add_program(<target> SOURCES ... DEPENDS ...)
#   qs_add_test(<name> SOURCES ... DEPENDS ...)
#   qs_use_internals(<target> <module target>...)
#
# A module is one static library per subsystem folder. Its headers are included as
# "<folder>/<unit>.h", but src/ itself is never an include path: each module gets two folders
# of forwarding headers in the build tree, one with its public headers (exported to the
# modules that link it) and one with its PRIVATE_HEADERS (its own sources, tests and
# benchmarks only). A folder can therefore include another folder's public headers, and only
# when its target links that folder's target; scripts/check-deps checks that the declared
# lists match the includes exactly and that the folders form no cycle.
#
# DEPENDS are the modules and libraries the public headers need (exported further);
# PRIVATE_DEPENDS are those only the sources and private headers need.

# Test builds link the modules as shared libraries: some eighty test programs then stay small
# instead of each carrying a copy of every module.
if(QS_SHARED_MODULES)
    set(QS_MODULE_KIND SHARED)
else()
    set(QS_MODULE_KIND STATIC)
endif()

cmake_path(SET QS_SOURCE_ROOT NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../src")
set(QS_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/qs_include)

function(qs_apply_warnings target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra)
        if(QS_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # A unity unit includes the sources, so GCC takes a test's file-local fixture for
            # a header's and warns about every test derived from it.
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    elseif(MSVC)
        target_compile_options(${target} PRIVATE /W4 /utf-8)
    endif()
endfunction()

function(qs_apply_sanitizers target)
    if(QS_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
    # Every target that takes the shared compile options also takes the shared precompiled
    # headers, which need exactly those options.
    qs_apply_precompiled_headers(${target})
endfunction()

# Precompiled headers: the Qt and standard headers nearly every file includes are compiled
# once for the code and once more with Google Test for the tests, and every target reuses one
# of the two (all targets compile with the same options, which a reused header needs). A
# target that links Google Test takes the tests' one.
set(QS_PRECOMPILED_HEADERS
    <algorithm> <array> <functional> <map> <memory> <optional> <stdexcept> <string> <utility>
    <vector>
    <QAction> <QApplication> <QByteArray> <QCheckBox> <QComboBox> <QCoreApplication>
    <QDateTime> <QDialog> <QDir> <QFile> <QFileInfo> <QGridLayout> <QGroupBox> <QHBoxLayout>
    <QHash> <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QList> <QListWidget> <QMenu>
    <QObject> <QPainter> <QPointer> <QPushButton> <QRegularExpression> <QSet> <QSplitter>
    <QString> <QStringList> <QTabWidget> <QTimer> <QToolBar> <QToolButton> <QVBoxLayout>
    <QVariant> <QWidget>)

# With Clang and Ninja (one configuration), a target is given the made header alone, whose path
# ccache makes relative to the project's root; CMake's own way passes the absolute path of the
# header's text too, which would key every compile in ccache on the build folder.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_GENERATOR STREQUAL "Ninja")
    set(QS_PCH_BY_PATH ON)
else()
    set(QS_PCH_BY_PATH OFF)
endif()

# Where CMake's Ninja generator puts the header that TARGET makes.
function(qs_precompiled_header_file target out)
    set(${out} ${CMAKE_BINARY_DIR}/CMakeFiles/${target}.dir/cmake_pch.hxx.pch PARENT_SCOPE)
endfunction()

function(qs_add_precompiled_header_targets)
    if(NOT QS_PRECOMPILE_HEADERS)
        return()
    endif()
    set(empty ${CMAKE_BINARY_DIR}/qs_pch/empty.cpp)
    file(CONFIGURE OUTPUT ${empty} CONTENT "// The precompiled headers' own translation unit.\n")
    set(headers)
    set(precompiled ${QS_PRECOMPILED_HEADERS})
    if(QS_PRECOMPILE_FOR_INCLUDE_CHECK)
        set(precompiled <QString>)
    endif()
    foreach(header IN LISTS precompiled)
        list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
    # The headers' own targets take the include folders of what they include but none of its
    # definitions: a definition made while the headers compile must be made in every user too,
    # and a module that uses Qt Core only has no QT_GUI_LIB.
    set(qt_folders)
    foreach(qt IN ITEMS Qt6::Platform Qt6::Core Qt6::Gui Qt6::Widgets)
        if(TARGET ${qt})
            list(APPEND qt_folders $<TARGET_PROPERTY:${qt},INTERFACE_INCLUDE_DIRECTORIES>)
        endif()
    endforeach()
    add_library(qs_pch_code OBJECT ${empty})
    target_include_directories(qs_pch_code SYSTEM PRIVATE ${qt_folders})
    target_precompile_headers(qs_pch_code PRIVATE ${headers})
    set(targets qs_pch_code)
    if(TARGET GTest::gtest)
        # Every test defines what Google Test's target defines.
        add_library(qs_pch_tests OBJECT ${empty})
        target_include_directories(qs_pch_tests SYSTEM PRIVATE ${qt_folders}
            $<TARGET_PROPERTY:GTest::gtest,INTERFACE_INCLUDE_DIRECTORIES>
            $<TARGET_PROPERTY:GTest::gmock,INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(qs_pch_tests PRIVATE
            $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_DEFINITIONS>)
        target_compile_options(qs_pch_tests PRIVATE $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_OPTIONS>)
        target_precompile_headers(qs_pch_tests PRIVATE ${headers}
            "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>"
            "$<$<COMPILE_LANGUAGE:CXX>:<gmock/gmock.h$<ANGLE-R>>")
        list(APPEND targets qs_pch_tests)
    endif()
    foreach(target IN LISTS targets)
        set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
        if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
            # A header made twice from the same files is the same header (ccache needs that).
            target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
        endif()
        if(QS_PCH_COMPILER_LAUNCHER)
            set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${QS_PCH_COMPILER_LAUNCHER}")
        endif()
        if(QS_PCH_BY_PATH)
            # What a user of the header waits for before its first compile.
            qs_precompiled_header_file(${target} made)
            add_custom_target(${target}_made DEPENDS ${made})
        endif()
        qs_apply_warnings(${target})
        if(QS_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
            target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
        endif()
    endforeach()
endfunction()

function(qs_apply_precompiled_headers target)
    if(NOT TARGET qs_pch_code)
        return()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        return()
    endif()
    set(donor qs_pch_code)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(TARGET qs_pch_tests AND libraries AND
       ("GTest::gtest" IN_LIST libraries OR "qs_testsupport" IN_LIST libraries))
        set(donor qs_pch_tests)
    endif()
    if(QS_PCH_BY_PATH)
        add_dependencies(${target} ${donor}_made)
        qs_precompiled_header_file(${donor} made)
        target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include-pch ${made}>")
    else()
        set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${donor})
    endif()
endfunction()

# Absolute paths of the headers among the given files of the current folder (generated files
# outside the folder are skipped).
function(qs_headers_of out)
    set(headers)
    foreach(file IN LISTS ARGN)
        cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
                   OUTPUT_VARIABLE path)
        cmake_path(IS_PREFIX CMAKE_CURRENT_SOURCE_DIR "${path}" NORMALIZE inside)
        if(inside AND path MATCHES "\\.(h|hpp)$")
            list(APPEND headers ${path})
        endif()
    endforeach()
    set(${out} ${headers} PARENT_SCOPE)
endfunction()

# Writes one forwarding header per header into <dir>/<path below src>, and removes forwarders
# of headers that are no longer listed. A forwarder is rewritten only when its text changes, so
# a new configure run rebuilds nothing. It names its header by a path relative to itself: the
# same text in every clone whose build folder stands at the same place in it, which the include
# check's kept results and ccache compare.
function(qs_forward_headers dir)
    set(wanted)
    foreach(header IN LISTS ARGN)
        file(RELATIVE_PATH relative ${QS_SOURCE_ROOT} ${header})
        set(forwarder ${dir}/${relative})
        list(APPEND wanted ${forwarder})
        cmake_path(GET forwarder PARENT_PATH folder)
        file(RELATIVE_PATH target ${folder} ${header})
        file(CONFIGURE OUTPUT ${forwarder}
             CONTENT "#pragma once\n#include \"${target}\"\n" @ONLY)
    endforeach()
    file(GLOB_RECURSE present LIST_DIRECTORIES false ${dir}/*)
    foreach(file IN LISTS present)
        if(NOT file IN_LIST wanted)
            file(REMOVE ${file})
        endif()
    endforeach()
endfunction()

# Records a target for the dependency check (written to qs_modules.json by
# qs_write_dependency_manifest).
function(qs_record_target target kind folder)
    cmake_parse_arguments(ARG "" "" "SOURCES;PRIVATE_HEADERS;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
    set(sources)
    foreach(file IN LISTS ARG_SOURCES ARG_PRIVATE_HEADERS)
        cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
                   OUTPUT_VARIABLE path)
        list(APPEND sources "\"${path}\"")
    endforeach()
    qs_headers_of(private_headers ${ARG_PRIVATE_HEADERS})
    set(quoted_private)
    foreach(path IN LISTS private_headers)
        list(APPEND quoted_private "\"${path}\"")
    endforeach()
    foreach(list IN ITEMS DEPENDS PRIVATE_DEPENDS)
        set(quoted_${list})
        foreach(dep IN LISTS ARG_${list})
            list(APPEND quoted_${list} "\"${dep}\"")
        endforeach()
    endforeach()
    list(JOIN sources ", " sources)
    list(JOIN quoted_private ", " quoted_private)
    list(JOIN quoted_DEPENDS ", " quoted_DEPENDS)
    list(JOIN quoted_PRIVATE_DEPENDS ", " quoted_PRIVATE_DEPENDS)
    set_property(GLOBAL APPEND PROPERTY QS_DEPENDENCY_RECORDS
        "{\"target\": \"${target}\", \"kind\": \"${kind}\", \"folder\": \"${folder}\", \
\"sources\": [${sources}], \"private_headers\": [${quoted_private}], \
\"depends\": [${quoted_DEPENDS}], \"private_depends\": [${quoted_PRIVATE_DEPENDS}]}")
endfunction()

function(qs_add_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PRIVATE_HEADERS;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
    set(target qs_${name})
    file(RELATIVE_PATH folder ${QS_SOURCE_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARG_SOURCES OR ARG_PRIVATE_HEADERS)
        add_library(${target} ${QS_MODULE_KIND} ${ARG_SOURCES} ${ARG_PRIVATE_HEADERS})
        qs_headers_of(public_headers ${ARG_SOURCES})
        qs_headers_of(private_headers ${ARG_PRIVATE_HEADERS})
        set(public_dir ${QS_INCLUDE_ROOT}/${target}/public)
        set(private_dir ${QS_INCLUDE_ROOT}/${target}/private)
        qs_forward_headers(${public_dir} ${public_headers})
        qs_forward_headers(${private_dir} ${private_headers})
        target_include_directories(${target} PUBLIC ${public_dir} PRIVATE ${private_dir})
        set_property(TARGET ${target} PROPERTY QS_PRIVATE_INCLUDE_DIR ${private_dir})
        target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
        qs_apply_warnings(${target})
        qs_apply_sanitizers(${target})
    else()
        # A folder whose subsystem has no code yet still has its target.
        add_library(${target} INTERFACE)
        target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
    endif()
    qs_record_target(${target} module ${folder} ${ARGN})
endfunction()

# A program of a folder; its includes are checked like a module's.
function(qs_add_program target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    file(RELATIVE_PATH folder ${QS_SOURCE_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_DEPENDS})
    qs_apply_warnings(${target})
    qs_apply_sanitizers(${target})
    qs_record_target(${target} program ${folder} SOURCES ${ARG_SOURCES} PRIVATE_DEPENDS ${ARG_DEPENDS})
endfunction()

# Tests and benchmarks may include the private headers of the modules they look into.
function(qs_use_internals target)
    foreach(module IN LISTS ARGN)
        if(TARGET ${module})
            get_property(dir TARGET ${module} PROPERTY QS_PRIVATE_INCLUDE_DIR)
            if(dir)
                target_include_directories(${target} PRIVATE ${dir})
            endif()
        endif()
    endforeach()
endfunction()

# A library of the program that is loaded when first used (platform/loader/programlibrary.h),
# so that what it links costs nothing to a start that does not need it. Built beside the
# program, where the loader looks first; USER is the module that loads it: it is built with it
# and gets the library's built path as the definition DEFINE (where tests find it). The
# library's sources may include USER's headers, which declare its functions.
#   qs_add_loaded_library(<target> USER <module target> DEFINE <name> SOURCES ... LIBRARIES ...)
function(qs_add_loaded_library target)
    cmake_parse_arguments(ARG "" "USER;DEFINE" "SOURCES;LIBRARIES" ${ARGN})
    add_library(${target} MODULE ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
    target_include_directories(${target} PRIVATE ${QS_INCLUDE_ROOT}/${ARG_USER}/public
                                                 ${QS_INCLUDE_ROOT}/${ARG_USER}/private)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/src/app)
    qs_apply_warnings(${target})
    qs_apply_sanitizers(${target})
    add_dependencies(${ARG_USER} ${target})
    target_compile_definitions(${ARG_USER} PRIVATE ${ARG_DEFINE}="$<TARGET_FILE:${target}>")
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
    qs_use_internals(${target} ${ARG_DEPENDS})
    qs_apply_warnings(${target})
    qs_apply_sanitizers(${target})
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        TIMEOUT 600)
endfunction()

# The declared graph for scripts/check-deps: every module and program with its folder, its
# files and its dependencies.
function(qs_write_dependency_manifest)
    get_property(records GLOBAL PROPERTY QS_DEPENDENCY_RECORDS)
    list(JOIN records ",\n  " body)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/qs_modules.json
         CONTENT "{\"source_root\": \"${QS_SOURCE_ROOT}\",\n \"targets\": [\n  ${body}\n ]}\n" @ONLY)
endfunction()

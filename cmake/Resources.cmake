# Links files into a program or a shared library, where platform/rtl/Resources.h finds them.
# Call these functions in the folder that creates the target.

# At build time this file runs as a script, and writes the source of one resource. The checksum makes that source change
# with the content, which neither the build tool nor a compiler cache would see behind .incbin.
if(CMAKE_SCRIPT_MODE_FILE)
    file(SHA256 "${INPUT}" checksum)
    file(SIZE "${INPUT}" size)
    string(REGEX REPLACE "([\\\"])" "\\\\\\1" path "${INPUT}")
    string(MAKE_C_IDENTIFIER "corvane_resource_${NAME}_${checksum}" symbol)
    string(CONFIGURE [[
#include "platform/rtl/Resources.h"

asm(R"asm(
    .pushsection .rodata
    .globl @symbol@
    .hidden @symbol@
@symbol@:
    .incbin "@path@"
    .popsection
)asm");

extern "C" const char @symbol@[];

static const corvane::TResourceRegistration registration("@NAME@", {@symbol@, @size@});
]] source @ONLY)
    file(WRITE "${OUTPUT}" "${source}")
    return()
endif()

# corvane_add_resource(target NAME file)
# The file may be the output of a custom command; a relative path starts in the current source folder.
function(corvane_add_resource target name file)
    if(NOT name MATCHES "^[A-Za-z0-9_.-]+$")
        message(FATAL_ERROR "\"${name}\" is not a valid resource name.")
    endif()
    cmake_path(ABSOLUTE_PATH file NORMALIZE)
    set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}.resources/${name}.cpp")
    add_custom_command(OUTPUT "${source}"
                       COMMAND "${CMAKE_COMMAND}" "-DNAME=${name}" "-DINPUT=${file}" "-DOUTPUT=${source}"
                               -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
                       DEPENDS "${file}" "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
                       COMMENT "Embedding the resource ${name} in ${target}"
                       VERBATIM)
    target_sources(${target} PRIVATE "${source}")
endfunction()

# corvane_add_version_info(target [FILE_VERSION 1.2.0.0] [PRODUCT_VERSION 1.2.0.0] [PRODUCT_NAME text]
#                          [FILE_DESCRIPTION text] [COMPANY_NAME text] [LEGAL_COPYRIGHT text])
# The record that CvFileVersionInfo returns. The file version defaults to the project's, and the product version to the
# file version.
function(corvane_add_version_info target)
    set(fields FILE_VERSION PRODUCT_VERSION PRODUCT_NAME FILE_DESCRIPTION COMPANY_NAME LEGAL_COPYRIGHT)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "${fields}" "")
    if(DEFINED ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "corvane_add_version_info does not know \"${ARG_UNPARSED_ARGUMENTS}\".")
    endif()
    if(NOT DEFINED ARG_FILE_VERSION)
        set(ARG_FILE_VERSION "${PROJECT_VERSION}")
    endif()
    if(NOT DEFINED ARG_PRODUCT_VERSION)
        set(ARG_PRODUCT_VERSION "${ARG_FILE_VERSION}")
    endif()

    set(record "")
    foreach(field IN LISTS fields)
        string(REGEX REPLACE "[\r\n]+" " " value "${ARG_${field}}")
        if(NOT value STREQUAL "")
            string(APPEND record "${field}=${value}\n")
        endif()
    endforeach()
    set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}.resources/version.ini")
    file(CONFIGURE OUTPUT "${file}" CONTENT "@record@" @ONLY)
    corvane_add_resource(${target} CORVANE_VERSION_INFO "${file}")
endfunction()

# Debian's JUCE modules are used as packaged, except for the modules that have a
# patch series in cmake/juce-patches/<module>/series (quilt layout, one patch
# file name a line, applied in order). Those modules are copied into the build
# tree and patched there; the installed files are never touched.
#
# Every JUCE module target then takes its headers from one folder in the build
# tree, which holds the patched copies and links to the untouched modules, so
# that no translation unit, JUCE's or ours, can see an unpatched header.

find_program(VELMOR_PATCH_EXECUTABLE patch REQUIRED)

set(VELMOR_JUCE_PATCH_DIR "${CMAKE_CURRENT_SOURCE_DIR}/cmake/juce-patches")
set(VELMOR_JUCE_MODULES_DIR "${CMAKE_BINARY_DIR}/juce-modules")

function(velmor_apply_juce_patches)
    get_property(module_names GLOBAL PROPERTY _juce_module_names)
    file(GLOB series_files CONFIGURE_DEPENDS "${VELMOR_JUCE_PATCH_DIR}/*/series")

    set(patched_modules)
    set(stamp "JUCE ${JUCE_VERSION} ${JUCE_MODULES_DIR}\n")

    foreach(series IN LISTS series_files)
        get_filename_component(module_dir "${series}" DIRECTORY)
        get_filename_component(module "${module_dir}" NAME)

        if(NOT module IN_LIST module_names)
            message(FATAL_ERROR "JUCE patches for ${module}: JUCE ${JUCE_VERSION} has no such module")
        endif()

        list(APPEND patched_modules ${module})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${series}")
        file(STRINGS "${series}" patches REGEX "^[^#]")
        set(VELMOR_JUCE_PATCHES_${module} ${patches})

        foreach(patch_name IN LISTS patches)
            set(patch_file "${module_dir}/${patch_name}")
            if(NOT EXISTS "${patch_file}")
                message(FATAL_ERROR "JUCE patch ${module}/${patch_name} is listed in ${series} but missing")
            endif()
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}")
            file(SHA256 "${patch_file}" patch_hash)
            string(APPEND stamp "${module}/${patch_name} ${patch_hash}\n")
        endforeach()
    endforeach()

    set(stamp_file "${VELMOR_JUCE_MODULES_DIR}/.patches-applied")
    set(previous_stamp "")
    if(EXISTS "${stamp_file}")
        file(READ "${stamp_file}" previous_stamp)
    endif()

    if(NOT previous_stamp STREQUAL stamp)
        # The patches are applied to a fresh copy in a staging folder; only the
        # files whose text differs from the previous build's are then written,
        # so that changing one patch recompiles only what it touches.
        set(staging "${CMAKE_BINARY_DIR}/juce-modules-staging")
        file(REMOVE_RECURSE "${staging}")
        file(MAKE_DIRECTORY "${staging}" "${VELMOR_JUCE_MODULES_DIR}")
        file(REMOVE "${stamp_file}")

        foreach(module IN LISTS module_names)
            set(target_dir "${VELMOR_JUCE_MODULES_DIR}/${module}")

            if(module IN_LIST patched_modules)
                file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${staging}")

                foreach(patch_name IN LISTS VELMOR_JUCE_PATCHES_${module})
                    execute_process(
                        COMMAND "${VELMOR_PATCH_EXECUTABLE}" -p1 --fuzz=0 --batch --forward --no-backup-if-mismatch
                                -d "${staging}/${module}"
                                -i "${VELMOR_JUCE_PATCH_DIR}/${module}/${patch_name}"
                        RESULT_VARIABLE patch_result
                        OUTPUT_VARIABLE patch_output
                        ERROR_VARIABLE patch_output)

                    if(NOT patch_result EQUAL 0)
                        file(REMOVE_RECURSE "${staging}")
                        message(FATAL_ERROR
                            "JUCE patch ${module}/${patch_name} does not apply to JUCE ${JUCE_VERSION} "
                            "(${JUCE_MODULES_DIR}/${module}); refresh it for this version of JUCE.\n${patch_output}")
                    endif()
                endforeach()

                if(IS_SYMLINK "${target_dir}")
                    file(REMOVE "${target_dir}")
                endif()

                file(GLOB_RECURSE staged RELATIVE "${staging}/${module}" "${staging}/${module}/*")
                file(GLOB_RECURSE present RELATIVE "${target_dir}" "${target_dir}/*")
                foreach(file_name IN LISTS staged)
                    get_filename_component(folder "${target_dir}/${file_name}" DIRECTORY)
                    file(MAKE_DIRECTORY "${folder}")
                    file(COPY_FILE "${staging}/${module}/${file_name}" "${target_dir}/${file_name}" ONLY_IF_DIFFERENT)
                endforeach()
                list(REMOVE_ITEM present ${staged})
                foreach(file_name IN LISTS present)
                    file(REMOVE "${target_dir}/${file_name}")
                endforeach()
            elseif(IS_DIRECTORY "${JUCE_MODULES_DIR}/${module}")
                if(EXISTS "${target_dir}" AND NOT IS_SYMLINK "${target_dir}")
                    file(REMOVE_RECURSE "${target_dir}")
                endif()
                if(NOT EXISTS "${target_dir}")
                    file(CREATE_LINK "${JUCE_MODULES_DIR}/${module}" "${target_dir}" SYMBOLIC)
                endif()
            endif()
        endforeach()

        file(REMOVE_RECURSE "${staging}")
        file(WRITE "${stamp_file}" "${stamp}")
        list(JOIN patched_modules ", " patched_list)
        message(STATUS "JUCE ${JUCE_VERSION}: patched ${patched_list} in ${VELMOR_JUCE_MODULES_DIR}")
    endif()

    foreach(module IN LISTS module_names)
        get_target_property(include_dirs ${module} INTERFACE_INCLUDE_DIRECTORIES)
        if(include_dirs)
            list(TRANSFORM include_dirs REPLACE "^${JUCE_MODULES_DIR}$" "${VELMOR_JUCE_MODULES_DIR}")
            set_target_properties(${module} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${include_dirs}")
        endif()

        if(module IN_LIST patched_modules)
            foreach(property IN ITEMS INTERFACE_SOURCES INTERFACE_JUCE_MODULE_SOURCES INTERFACE_JUCE_MODULE_HEADERS)
                get_target_property(files ${module} ${property})
                if(files)
                    list(TRANSFORM files REPLACE "^${JUCE_MODULES_DIR}/${module}/" "${VELMOR_JUCE_MODULES_DIR}/${module}/")
                    set_target_properties(${module} PROPERTIES ${property} "${files}")
                endif()
            endforeach()
            set_target_properties(${module} PROPERTIES INTERFACE_JUCE_MODULE_PATH "${VELMOR_JUCE_MODULES_DIR}")
        endif()
    endforeach()
endfunction()

velmor_apply_juce_patches()

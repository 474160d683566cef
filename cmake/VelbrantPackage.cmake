# vb_install_package() writes the install rules of the package itself, once every layer exists:
# the exported targets (every layer made through vb_layer), VelbrantConfig.cmake with what the
# layers need from the system, the version file, vb_embed_forms, the sample form and velbrant.pc.
# Called at the end of the top-level CMakeLists.txt.
include(CMakePackageConfigHelpers)

# Imported targets of CMake's own find modules, with their pkg-config names for velbrant.pc.
# FindX11's targets are named after their modules: X11::xcb_shm is xcb-shm, X11::xkbcommon_X11
# xkbcommon-x11 (see the loop below).
set(VB_PC_NAME_PNG::PNG libpng)
set(VB_PC_NAME_JPEG::JPEG libjpeg)
set(VB_PC_NAME_Freetype::Freetype freetype2)
set(VB_PC_NAME_Fontconfig::Fontconfig fontconfig)
set(VB_PC_NAME_Threads::Threads "")

function(vb_install_package)
  get_property(layers GLOBAL PROPERTY VB_LAYERS)
  set(config_deps "")
  set(pc_requires "")
  set(pc_libs "")
  set(seen "")
  # Layers are made bottom up, so the reverse order is the order a linker needs.
  set(link_order ${layers})
  list(REVERSE link_order)
  foreach(layer ${link_order})
    get_target_property(type ${layer} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      get_target_property(out ${layer} OUTPUT_NAME)
      if(NOT out)
        set(out ${layer})
      endif()
      string(APPEND pc_libs " -l${out}")
    endif()
  endforeach()
  foreach(layer ${layers})
    get_target_property(deps ${layer} LINK_LIBRARIES)
    get_target_property(ideps ${layer} INTERFACE_LINK_LIBRARIES)
    foreach(dep IN LISTS deps ideps)
      if(dep MATCHES "^\\$<" OR dep MATCHES "-NOTFOUND$" OR dep IN_LIST layers OR dep IN_LIST seen
         OR dep MATCHES "^Velbrant::" OR NOT dep MATCHES "::")
        continue()
      endif()
      list(APPEND seen ${dep})
      if(dep MATCHES "^PkgConfig::(.+)$")
        # pkg_check_modules keeps the arguments it was called with; the package calls it again.
        set(prefix ${CMAKE_MATCH_1})
        set(args "${__pkg_config_arguments_${prefix}}")
        list(REMOVE_ITEM args REQUIRED QUIET) # what the library was built with is required
        list(JOIN args " " spelled)
        string(APPEND config_deps "find_dependency(PkgConfig)\nif(NOT TARGET ${dep})\n  pkg_check_modules(${prefix} REQUIRED ${spelled})\nendif()\n")
        set(modules ${args})
        list(REMOVE_ITEM modules IMPORTED_TARGET GLOBAL NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH)
        list(APPEND pc_requires ${modules})
      elseif(dep MATCHES "^([^:]+)::")
        string(APPEND config_deps "find_dependency(${CMAKE_MATCH_1})\n")
        if(DEFINED VB_PC_NAME_${dep})
          list(APPEND pc_requires ${VB_PC_NAME_${dep}})
        elseif(dep MATCHES "^X11::(.+)$")
          string(TOLOWER "${CMAKE_MATCH_1}" module)
          string(REPLACE "_" "-" module "${module}")
          list(APPEND pc_requires ${module})
        else()
          message(WARNING "velbrant.pc: no pkg-config name known for ${dep}; add one in cmake/VelbrantPackage.cmake")
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES pc_requires)
  list(JOIN pc_requires ", " VB_PC_REQUIRES)
  set(VB_PC_LIBS "${pc_libs}")
  set(VB_CONFIG_DEPENDENCIES "${config_deps}")

  set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Velbrant)
  set(VB_SAMPLE_FORM_DEST ${CMAKE_INSTALL_DATADIR}/velbrant/examples/sample.vfm)
  install(EXPORT VelbrantTargets NAMESPACE Velbrant:: DESTINATION ${cmake_dir})
  configure_package_config_file(${Velbrant_SOURCE_DIR}/cmake/VelbrantConfig.cmake.in
    ${Velbrant_BINARY_DIR}/VelbrantConfig.cmake
    INSTALL_DESTINATION ${cmake_dir}
    PATH_VARS VB_SAMPLE_FORM_DEST)
  write_basic_package_version_file(${Velbrant_BINARY_DIR}/VelbrantConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
  install(FILES ${Velbrant_BINARY_DIR}/VelbrantConfig.cmake ${Velbrant_BINARY_DIR}/VelbrantConfigVersion.cmake
                ${Velbrant_SOURCE_DIR}/cmake/VelbrantEmbed.cmake
          DESTINATION ${cmake_dir})
  install(FILES ${Velbrant_SOURCE_DIR}/examples/sample.vfm DESTINATION ${CMAKE_INSTALL_DATADIR}/velbrant/examples)
  # The prefix is found from the file's own place, so an install moved elsewhere still works.
  file(RELATIVE_PATH VB_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" VB_PC_PREFIX "${VB_PC_PREFIX}")
  configure_file(${Velbrant_SOURCE_DIR}/cmake/velbrant.pc.in ${Velbrant_BINARY_DIR}/velbrant.pc @ONLY)
  install(FILES ${Velbrant_BINARY_DIR}/velbrant.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

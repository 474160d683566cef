# vb_install_package() writes the install rules of the package itself, once every layer exists:
# the exported targets (every layer made through vb_layer), VelbrantConfig.cmake with what the
# layers need from the system, the version file, vb_embed_forms, the sample form, velbrant.pc and
# the pkg-config modules of the layers that have their own (velbrant-x11.pc, velbrant-testing.pc).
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

# The pkg-config module of each layer (vb_layer's MODULE, velbrant when none) and what each module
# requires from the system: VB_PC_LIBS_<module>, VB_PC_REQUIRES_<module> in the caller's scope, the
# modules in VB_PC_MODULES; the package's find_dependency lines in VB_CONFIG_DEPENDENCIES.
function(vb_collect_modules layers)
  set(modules "")
  set(config_deps "")
  set(seen_config "")
  foreach(layer ${layers})
    get_property(module GLOBAL PROPERTY VB_MODULE_OF_${layer})
    list(APPEND modules ${module})
  endforeach()
  list(REMOVE_DUPLICATES modules)
  foreach(module ${modules})
    set(libs_${module} "")
    set(requires_${module} "")
    if(NOT module STREQUAL "velbrant")
      list(APPEND requires_${module} velbrant)
    endif()
  endforeach()
  # Layers are made bottom up, so the reverse order is the order a linker needs.
  set(link_order ${layers})
  list(REVERSE link_order)
  foreach(layer ${link_order})
    get_property(module GLOBAL PROPERTY VB_MODULE_OF_${layer})
    get_target_property(type ${layer} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      get_target_property(out ${layer} OUTPUT_NAME)
      if(NOT out)
        set(out ${layer})
      endif()
      string(APPEND libs_${module} " -l${out}")
    endif()
  endforeach()
  foreach(layer ${layers})
    get_property(module GLOBAL PROPERTY VB_MODULE_OF_${layer})
    get_target_property(deps ${layer} LINK_LIBRARIES)
    get_target_property(ideps ${layer} INTERFACE_LINK_LIBRARIES)
    foreach(dep IN LISTS deps)
      # A layer of another module on top of velbrant: that module is required.
      if(dep IN_LIST layers)
        get_property(dep_module GLOBAL PROPERTY VB_MODULE_OF_${dep})
        if(module STREQUAL "velbrant" AND NOT dep_module STREQUAL "velbrant")
          # velbrant.pc is what a headless program needs; a module on top of it cannot be part of it.
          message(FATAL_ERROR "${layer} is part of velbrant.pc but links ${dep}, which is in ${dep_module}.pc: "
                              "reach it through an interface of a lower layer (the Backend, say), or give ${layer} a MODULE")
        elseif(NOT dep_module STREQUAL module AND NOT dep_module STREQUAL "velbrant")
          list(APPEND requires_${module} ${dep_module})
        endif()
      endif()
    endforeach()
    foreach(dep IN LISTS deps ideps)
      if(dep MATCHES "^\\$<" OR dep MATCHES "-NOTFOUND$" OR dep IN_LIST layers OR dep MATCHES "^Velbrant::"
         OR NOT dep MATCHES "::")
        continue()
      endif()
      set(pc_names "")
      if(dep MATCHES "^PkgConfig::(.+)$")
        # pkg_check_modules keeps the arguments it was called with; the package calls it again.
        set(prefix ${CMAKE_MATCH_1})
        set(args "${__pkg_config_arguments_${prefix}}")
        list(REMOVE_ITEM args REQUIRED QUIET) # what the library was built with is required
        list(JOIN args " " spelled)
        if(NOT dep IN_LIST seen_config)
          string(APPEND config_deps "find_dependency(PkgConfig)\nif(NOT TARGET ${dep})\n  pkg_check_modules(${prefix} REQUIRED ${spelled})\nendif()\n")
        endif()
        set(pc_names ${args})
        list(REMOVE_ITEM pc_names IMPORTED_TARGET GLOBAL NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH)
      elseif(dep MATCHES "^([^:]+)::")
        if(NOT dep IN_LIST seen_config)
          string(APPEND config_deps "find_dependency(${CMAKE_MATCH_1})\n")
        endif()
        if(DEFINED VB_PC_NAME_${dep})
          set(pc_names ${VB_PC_NAME_${dep}})
        elseif(dep MATCHES "^X11::(.+)$")
          string(TOLOWER "${CMAKE_MATCH_1}" pc_names)
          string(REPLACE "_" "-" pc_names "${pc_names}")
        else()
          message(WARNING "velbrant.pc: no pkg-config name known for ${dep}; add one in cmake/VelbrantPackage.cmake")
        endif()
      endif()
      list(APPEND seen_config ${dep})
      list(APPEND requires_${module} ${pc_names})
    endforeach()
  endforeach()
  foreach(module ${modules})
    list(REMOVE_DUPLICATES requires_${module})
    list(JOIN requires_${module} ", " joined)
    set(VB_PC_REQUIRES_${module} "${joined}" PARENT_SCOPE)
    set(VB_PC_LIBS_${module} "${libs_${module}}" PARENT_SCOPE)
  endforeach()
  set(VB_PC_MODULES ${modules} PARENT_SCOPE)
  set(VB_CONFIG_DEPENDENCIES "${config_deps}" PARENT_SCOPE)
endfunction()

function(vb_install_package)
  get_property(layers GLOBAL PROPERTY VB_LAYERS)
  vb_collect_modules("${layers}")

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
  install(FILES ${VB_BUILD_INCLUDE_DIR}/velbrant/Version.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velbrant)
  install(FILES ${Velbrant_SOURCE_DIR}/LICENSE ${Velbrant_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The prefix is found from the file's own place, so an install moved elsewhere still works.
  file(RELATIVE_PATH VB_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" VB_PC_PREFIX "${VB_PC_PREFIX}")
  # velbrant.pc gives a headless program everything it needs; velbrant-x11.pc and the other
  # modules add one layer each on top of it.
  foreach(module ${VB_PC_MODULES})
    set(VB_PC_MODULE ${module})
    set(VB_PC_REQUIRES "${VB_PC_REQUIRES_${module}}")
    set(VB_PC_LIBS "${VB_PC_LIBS_${module}}")
    if(module STREQUAL "velbrant")
      set(VB_PC_DESCRIPTION "Owner-drawn bar menu components and the component and window platform they run on, with the headless backend (C++20)")
      set(VB_PC_CFLAGS "-I\${includedir} -I\${includedir}/velbrant")
    else()
      get_property(VB_PC_DESCRIPTION GLOBAL PROPERTY VB_MODULE_DESCRIPTION_${module})
      if(NOT VB_PC_DESCRIPTION)
        set(VB_PC_DESCRIPTION "A layer of Velbrant on top of velbrant")
      endif()
      set(VB_PC_CFLAGS "")
    endif()
    configure_file(${Velbrant_SOURCE_DIR}/cmake/velbrant.pc.in ${Velbrant_BINARY_DIR}/${module}.pc @ONLY)
    install(FILES ${Velbrant_BINARY_DIR}/${module}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  endforeach()
endfunction()

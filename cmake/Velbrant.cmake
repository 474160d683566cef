include(GNUInstallDirs)

# Warnings (and -Werror) for our own targets only; nothing here reaches a program that links the
# library, because the layers link vb_options privately and only inside this build.
add_library(vb_options INTERFACE)
target_compile_options(vb_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(VB_WERROR)
  target_compile_options(vb_options INTERFACE -Werror)
endif()
# g++ 12 warns of overlapping copies inside libstdc++'s own std::string when it inlines
# "text" + std::string(...) at -O2 and above (GCC bug 105651, mended in g++ 13): an optimiser's
# false alarm about library code, which the release build (./x bench) stopped on.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(vb_options INTERFACE -Wno-restrict)
endif()

# Sanitizers and fuzzing coverage are settings of the whole build: every object of it carries them,
# the fuzzers' coverage reaches into every library, and every program links the runtimes.
if(VB_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(VB_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Public headers are included with a velbrant/ prefix, <velbrant/components/Velbrant.h>, in this
# build and from an installed package alike. In this build the prefix is a folder of links to the
# source folders; installed, the headers are copied under include/velbrant/. The library's own
# sources spell the same paths without the prefix, so that root is on the include path too.
set(VB_BUILD_INCLUDE_DIR ${Velbrant_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${VB_BUILD_INCLUDE_DIR}/velbrant)
foreach(top platform support components drive)
  if(NOT EXISTS ${VB_BUILD_INCLUDE_DIR}/velbrant/${top})
    file(CREATE_LINK ${Velbrant_SOURCE_DIR}/${top} ${VB_BUILD_INCLUDE_DIR}/velbrant/${top} SYMBOLIC COPY_ON_ERROR)
  endif()
endforeach()
# <velbrant/Version.h>: the project's version, for --version and for programs that check it.
configure_file(${Velbrant_SOURCE_DIR}/cmake/Version.h.in ${VB_BUILD_INCLUDE_DIR}/velbrant/Version.h @ONLY)

# vb_layer(NAME [MODULE PCNAME [DESCRIPTION TEXT]] DEPS... PRIVATE_DEPS...) builds every .cpp under the current folder
# into the static library NAME, one layer of the library. Every layer is installed with its public
# headers (all .h files except those under private/ and those named *Private.h) and exported:
# vb_core is Velbrant::core, vb_x11 Velbrant::x11, velbrant Velbrant::velbrant, in this build (an
# alias) and from the installed package alike. C++20 is a usage requirement; warnings are not.
# A layer that a headless program does not need (a backend for real windows, the test helpers)
# names a pkg-config module of its own, velbrant-x11 say, which requires velbrant; every other
# layer is in velbrant.pc.
function(vb_layer name)
  cmake_parse_arguments(L "" "MODULE;DESCRIPTION" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT L_MODULE)
    set(L_MODULE velbrant)
  endif()
  set_property(GLOBAL PROPERTY VB_MODULE_OF_${name} ${L_MODULE})
  if(L_DESCRIPTION)
    set_property(GLOBAL PROPERTY VB_MODULE_DESCRIPTION_${L_MODULE} "${L_DESCRIPTION}")
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  string(REGEX REPLACE "^vb_" "" export_name ${name})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    set(scope PUBLIC)
    target_link_libraries(${name} PUBLIC ${L_DEPS} PRIVATE $<BUILD_INTERFACE:vb_options> ${L_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
  target_compile_features(${name} ${scope} cxx_std_20)
  target_include_directories(${name} ${scope}
    $<BUILD_INTERFACE:${Velbrant_SOURCE_DIR}>
    $<BUILD_INTERFACE:${VB_BUILD_INCLUDE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/velbrant>)
  # libvelbrant.a, libvelbrant_core.a, ...: names that say whose libraries they are once installed.
  if(name MATCHES "^vb_")
    set_target_properties(${name} PROPERTIES OUTPUT_NAME velbrant_${export_name})
  endif()
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${export_name})
  add_library(Velbrant::${export_name} ALIAS ${name})
  set_property(GLOBAL APPEND PROPERTY VB_LAYERS ${name})
  if(VB_INSTALL)
    install(TARGETS ${name} EXPORT VelbrantTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
    file(RELATIVE_PATH folder ${Velbrant_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velbrant/${folder}
            FILES_MATCHING PATTERN "*.h" PATTERN "*Private.h" EXCLUDE PATTERN "private" EXCLUDE)
  endif()
endfunction()

# vb_test(NAME DEPS...) builds every .cpp of the current folder into one GoogleTest program.
function(vb_test name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE vb_options ${ARGN} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE VB_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "VB_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

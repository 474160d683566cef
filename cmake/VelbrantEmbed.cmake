# vb_embed_forms(target file...) builds form files into a program, so that it finds its form
# descriptions wherever it runs. For every file it generates a .cpp, at build time, that holds the
# file's bytes and registers them at start-up (RegisterFormResource in platform/forms/FormReader.h)
# under the file's name; TApplication::CreateForm and ReadFormResource find a description by the
# class of its root object. Relative paths are taken from the current source folder. The target
# must be an executable or a shared library (a static library would drop the unreferenced object).
#
# Run as a script (cmake -DINPUT= -DOUTPUT= -DNAME= -P VelbrantEmbed.cmake), this file writes one
# generated source; that is how the build step above calls it.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ ${INPUT} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Lines of 24 bytes keep the generated source readable for the compiler and for people.
  string(REPEAT "0x..," 24 line)
  string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
  string(MAKE_C_IDENTIFIER "${NAME}" id)
  file(WRITE ${OUTPUT}.tmp
"// Generated from ${NAME} by vb_embed_forms; do not edit.
#include \"platform/forms/FormReader.h\"

namespace {
const unsigned char kForm_${id}[] = {
${bytes}0x00};
[[maybe_unused]] const bool kRegistered_${id} =
    vb::RegisterFormResource(\"${NAME}\", reinterpret_cast<const char*>(kForm_${id}), ${size});
} // namespace
")
  file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUTPUT}.tmp)
  return()
endif()

set(VB_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(vb_embed_forms target)
  foreach(file ${ARGN})
    get_filename_component(path ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(name ${path} NAME)
    string(MAKE_C_IDENTIFIER ${name} id)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/vb_embed/${target}_${id}.cpp)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${path} -DOUTPUT=${out} -DNAME=${name} -P ${VB_EMBED_SCRIPT}
      DEPENDS ${path} ${VB_EMBED_SCRIPT}
      COMMENT "Embedding form file ${name}"
      VERBATIM)
    target_sources(${target} PRIVATE ${out})
  endforeach()
  target_link_libraries(${target} PRIVATE vb_forms)
endfunction()

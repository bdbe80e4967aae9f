# Embeds the files of a resource folder into a target as generated C++ that registers them with
# the platform (KxRegisterResources) when the program starts.
#
#   include(${CMAKE_SOURCE_DIR}/platform/user/embed_resources.cmake)
#   kx_embed_resources(TARGET FOLDER NAME)
#
# Every file below FOLDER is embedded under its relative path, except CMake files. For a static
# library the consumers are told to keep the generated object, so its registration always runs.
# Run as a script (cmake -P) it writes the source: -DFOLDER=... -DOUT=... -DNAME=...

if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB_RECURSE files RELATIVE ${FOLDER} ${FOLDER}/*)
  list(FILTER files EXCLUDE REGEX "(^|/)CMakeLists\\.txt$|\\.cmake$")
  list(SORT files)
  set(body "// Generated from ${FOLDER}; do not edit.\n#include \"platform/user.h\"\n\nnamespace {\n")
  set(table "")
  set(n 0)
  foreach(f ${files})
    file(READ ${FOLDER}/${f} hex HEX)
    string(LENGTH "${hex}" hexLength)
    math(EXPR size "${hexLength} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "(([^,]*,){16})" "\\1\n  " bytes "${bytes}")
    string(APPEND body "const unsigned char data${n}[] = {\n  ${bytes}0};\n")
    string(APPEND table "    {\"${f}\", data${n}, ${size}},\n")
    math(EXPR n "${n} + 1")
  endforeach()
  string(APPEND body "\nstruct Registration {\n  Registration() {\n")
  if(n GREATER 0)
    string(APPEND body "    static const KxResourceFile files[] = {\n${table}    };\n")
    string(APPEND body "    KxRegisterResources(files, sizeof files / sizeof files[0]);\n")
  endif()
  string(APPEND body "  }\n} registration;\n\n}  // namespace\n\n")
  string(APPEND body "extern \"C\" const int kx_resources_${NAME} = ${n};\n")
  file(WRITE ${OUT}.tmp "${body}")
  file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUT}.tmp)
  return()
endif()

set(KX_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(kx_embed_resources target folder name)
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${folder}/*)
  list(FILTER inputs EXCLUDE REGEX "(^|/)CMakeLists\\.txt$|\\.cmake$")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/resources_${name}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DOUT=${out} -DNAME=${name} -P ${KX_EMBED_SCRIPT}
    DEPENDS ${inputs} ${KX_EMBED_SCRIPT}
    COMMENT "Embedding the resources of ${folder}")
  # The target may live in another folder: a target of this folder makes the file first.
  add_custom_target(${target}_resources_${name} DEPENDS ${out})
  add_dependencies(${target} ${target}_resources_${name})
  set_source_files_properties(${out} TARGET_DIRECTORY ${target} PROPERTIES GENERATED TRUE)
  target_sources(${target} PRIVATE ${out})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    target_link_options(${target} INTERFACE "LINKER:--undefined=kx_resources_${name}")
  endif()
endfunction()

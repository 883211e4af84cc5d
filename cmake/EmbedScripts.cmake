# Embeds every .js file of a folder into the binary as a string constant, so the page
# scripts stay real files (runnable by node) and still ship inside the executable.
#   zelvar_embed_scripts(<name> <folder>) sets <name>_SOURCES to the generated source.
# The generated header generated/bridge/page_script_sources.h declares
#   std::string_view zelvar::bridge::script_source::<stem>()  for each file <stem>.js
function(zelvar_embed_scripts name folder)
  file(GLOB js_files CONFIGURE_DEPENDS ${folder}/*.js)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/generated/bridge)
  set(out_cpp ${out_dir}/page_script_sources.cpp)
  set(out_h ${out_dir}/page_script_sources.h)
  add_custom_command(
    OUTPUT ${out_cpp} ${out_h}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DOUT_CPP=${out_cpp} -DOUT_H=${out_h}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedScriptsRun.cmake
    DEPENDS ${js_files} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedScriptsRun.cmake
    COMMENT "Embedding page scripts")
  set(${name}_SOURCES ${out_cpp} PARENT_SCOPE)
endfunction()

# Linking a loadable module that exports only what its version script names.

# The static libraries linked into `target` keep default visibility; the
# version script `export_map` makes everything else local. Every symbol the
# module uses must resolve at link time, except in sanitizer builds, which
# leave the sanitizer runtime to the loading executable.
function(cutweave_module_exports target export_map)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${export_map}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${export_map})
  if(NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()

# A pkg-config module as an imported target for static linking: the
# libraries of `pkg-config --static`, so a static library brings the ones it
# needs itself (libsndfile its codecs, libmpg123 shlwapi).
#
#   ravelko_static_pkg(SNDFILE sndfile)  ->  PkgConfig::SNDFILE
function(ravelko_static_pkg prefix module)
  pkg_check_modules(${prefix} REQUIRED ${module})
  add_library(PkgConfig::${prefix} INTERFACE IMPORTED GLOBAL)
  set_target_properties(PkgConfig::${prefix} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${${prefix}_STATIC_INCLUDE_DIRS}"
    INTERFACE_COMPILE_OPTIONS "${${prefix}_STATIC_CFLAGS_OTHER}"
    INTERFACE_LINK_DIRECTORIES "${${prefix}_STATIC_LIBRARY_DIRS}"
    INTERFACE_LINK_LIBRARIES "${${prefix}_STATIC_LIBRARIES}")
endfunction()

# tessel_terse_terminate(<target>): links <target> with the terminate handler
# of cmake/terse_terminate.cpp in place of the C++ library's verbose one, so
# that the library's name demangler stays out of the program. The library's
# std::terminate names the verbose handler itself; defining that name at link
# time keeps the library's own object, and the demangler it needs, unlinked.
function(tessel_terse_terminate target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/terse_terminate.cpp)
  target_link_options(${target} PRIVATE
                      "-Wl,--defsym=_ZN9__gnu_cxx27__verbose_terminate_handlerEv=tessel_terse_terminate")
endfunction()

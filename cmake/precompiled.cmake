# Precompiled headers for the Windows build: the system headers and the heavy
# standard headers that nearly every toolkit, binding and test source reads.
# Each source still includes what it uses; configure with -DTESSEL_PCH=OFF to
# compile every file on its own (the host builds never use them).
option(TESSEL_PCH "Precompile the system and standard headers of the Windows build" ON)

set(TESSEL_PCH_STANDARD_HEADERS
  <algorithm> <atomic> <chrono> <cstdint> <functional> <map> <memory> <mutex> <optional>
  <string> <string_view> <thread> <unordered_map> <utility> <variant> <vector>)

# tessel_precompile(<target> <header>...): the target precompiles the standard
# headers and the given ones for its own sources.
function(tessel_precompile target)
  if(WIN32 AND TESSEL_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN} ${TESSEL_PCH_STANDARD_HEADERS})
  endif()
endfunction()

# tessel_reuse_precompiled(<from> <target>...): the targets, compiled with the
# same flags as <from>, use its precompiled header instead of making their own.
function(tessel_reuse_precompiled from)
  if(WIN32 AND TESSEL_PCH)
    foreach(target ${ARGN})
      target_precompile_headers(${target} REUSE_FROM ${from})
    endforeach()
  endif()
endfunction()

# -DNIGHTMARK_SANITIZE=address,undefined (or any list -fsanitize= takes): every target is built
# with those sanitizers, and every program carries the run-time options and the suppressions of
# cmake/lsan.supp, so tests, the processes they start and a hand run all report alike.
set(NIGHTMARK_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined")
if(NIGHTMARK_SANITIZE AND NOT NM_FUZZ)
  add_compile_options(-fsanitize=${NIGHTMARK_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${NIGHTMARK_SANITIZE})
  add_library(nm_sanitizer_defaults OBJECT "${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.cpp")
  target_compile_definitions(nm_sanitizer_defaults PRIVATE NM_LSAN_SUPPRESSIONS="${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
endif()

# Called last: the defaults' object goes into every program once (nothing calls it, the
# runtimes look its functions up, so an archive would not bring it in).
function(nm_sanitize_programs dir)
  if(NOT TARGET nm_sanitizer_defaults)
    return()
  endif()
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${target} PRIVATE nm_sanitizer_defaults)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    nm_sanitize_programs("${sub}")
  endforeach()
endfunction()

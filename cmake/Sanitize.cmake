# -DNIGHTMARK_SANITIZE=address,undefined (or any list -fsanitize= takes): every target is built
# with those sanitizers, and every program carries the run-time options and the suppressions of
# cmake/lsan.supp, so tests, the processes they start and a hand run all report alike.
set(NIGHTMARK_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined")
if(NIGHTMARK_SANITIZE AND NOT NM_FUZZ)
  add_compile_options(-fsanitize=${NIGHTMARK_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${NIGHTMARK_SANITIZE})
  add_library(nm_sanitizer_defaults STATIC "${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.cpp")
  target_compile_definitions(nm_sanitizer_defaults PRIVATE NM_LSAN_SUPPRESSIONS="${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
  # Nothing calls into it: the runtime looks the option functions up, so the whole archive is linked.
  link_libraries("$<LINK_LIBRARY:WHOLE_ARCHIVE,nm_sanitizer_defaults>")
endif()

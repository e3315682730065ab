# Patches a file of a made-up framework module the way the build patches the
# framework's copies (cmake/CorvaleFrameworkCopy.cmake). Run with
# cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -DCASE=<case> -P:
#   once     the text occurs once: the copy is changed, the original is not;
#   missing  the text is not there: the script stops, naming the file;
#   twice    the text occurs twice: the script stops, naming the file.
include(${SOURCE_DIR}/cmake/CorvaleFrameworkCopy.cmake)

set(JUCE_MODULES_DIR ${WORK_DIR}/modules)
set(original ${JUCE_MODULES_DIR}/juce_made_up/native/file.cpp)
file(REMOVE_RECURSE ${WORK_DIR})
file(WRITE ${original} "first;\nsecond\nsecond\n")
corvale_copy_framework_module(juce_made_up ${WORK_DIR}/copy)

if(CASE STREQUAL "once")
  corvale_patch_framework_file(juce_made_up native/file.cpp "first;\n" "third;\n")
  file(READ ${WORK_DIR}/copy/juce_made_up/native/file.cpp patched)
  file(READ ${original} untouched)
  if(NOT patched STREQUAL "third;\nsecond\nsecond\n" OR NOT untouched STREQUAL "first;\nsecond\nsecond\n")
    message(FATAL_ERROR "patched: [${patched}], original: [${untouched}]")
  endif()
elseif(CASE STREQUAL "missing")
  corvale_patch_framework_file(juce_made_up native/file.cpp "fourth\n" "")
elseif(CASE STREQUAL "twice")
  corvale_patch_framework_file(juce_made_up native/file.cpp "second\n" "")
else()
  message(FATAL_ERROR "unknown case ${CASE}")
endif()

# Copies of framework modules in the build tree, changed where Linux needs it
# (see plugin/CMakeLists.txt). JUCE_MODULES_DIR is where the framework's
# modules are.

# Copies a module of the framework into `destination`/<module>.
function(corvale_copy_framework_module module destination)
  file(REMOVE_RECURSE ${destination}/${module})
  file(COPY ${JUCE_MODULES_DIR}/${module} DESTINATION ${destination})
  set_property(GLOBAL PROPERTY CORVALE_COPY_OF_${module} ${destination}/${module})
endfunction()

# Replaces `old` by `new` in one file of a copied module. The text must occur
# exactly once in the framework's file; otherwise (another version of the
# framework) the configuration stops, naming the file.
function(corvale_patch_framework_file module relative_path old new)
  get_property(copy GLOBAL PROPERTY CORVALE_COPY_OF_${module})
  if(NOT copy)
    message(FATAL_ERROR "corvale_patch_framework_file: ${module} has not been copied")
  endif()
  set(original ${JUCE_MODULES_DIR}/${module}/${relative_path})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${original})
  file(READ ${copy}/${relative_path} text)
  string(FIND "${text}" "${old}" first)
  string(FIND "${text}" "${old}" last REVERSE)
  if(first EQUAL -1)
    set(problem "the text to replace is not there")
  elseif(NOT first EQUAL last)
    set(problem "the text to replace occurs more than once")
  endif()
  if(DEFINED problem)
    message(FATAL_ERROR "Cannot patch ${original}: ${problem}. "
      "The build expects JUCE 7.0.5 as Debian packages it.")
  endif()
  string(REPLACE "${old}" "${new}" text "${text}")
  file(WRITE ${copy}/${relative_path} "${text}")
endfunction()

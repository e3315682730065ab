# Our own code builds with these warnings and none may fire.
function(corvale_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Sources of our own inside corvale_core get the warnings; the framework's
# module sources compiled into the same target do not.
function(corvale_core_sources)
  target_sources(corvale_core PRIVATE ${ARGN})
  foreach(src IN LISTS ARGN)
    get_filename_component(abs ${src} ABSOLUTE)
    set_property(SOURCE ${abs} TARGET_DIRECTORY corvale_core
      APPEND PROPERTY COMPILE_OPTIONS -Wall -Wextra)
  endforeach()
endfunction()

# The framework's headers are included as system headers everywhere.
function(corvale_framework_as_system_headers target)
  target_compile_options(${target} PRIVATE "-isystem${JUCE_MODULES_DIR}")
endfunction()

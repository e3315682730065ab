# Our own code builds with these warnings and none may fire. The CI builds
# (the Makefile's) turn them into errors; a developer's own build tree keeps
# them warnings unless asked.
option(CORVALE_WERROR "Treat warnings in our own code as errors" OFF)
set(CORVALE_WARNING_OPTIONS -Wall -Wextra)
if(CORVALE_WERROR)
  list(APPEND CORVALE_WARNING_OPTIONS -Werror)
endif()

function(corvale_warnings target)
  target_compile_options(${target} PRIVATE ${CORVALE_WARNING_OPTIONS})
endfunction()

# Sources of our own inside corvale_core get the warnings; the framework's
# module sources compiled into the same target do not.
function(corvale_core_sources)
  target_sources(corvale_core PRIVATE ${ARGN})
  foreach(src IN LISTS ARGN)
    get_filename_component(abs ${src} ABSOLUTE)
    set_property(SOURCE ${abs} TARGET_DIRECTORY corvale_core
      APPEND PROPERTY COMPILE_OPTIONS ${CORVALE_WARNING_OPTIONS})
  endforeach()
endfunction()

# The framework's headers are included as system headers everywhere.
function(corvale_framework_as_system_headers target)
  target_compile_options(${target} PRIVATE "-isystem${JUCE_MODULES_DIR}")
endfunction()

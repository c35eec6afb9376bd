# Runs one scripted scene check: kerbside --headless --script SCRIPT in a fresh data folder, then
# compares what it printed with SCRIPT's .expected file, line by line.
# A line "# args: ..." in the script adds command-line options; paths in them are from the source folder.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(STRINGS "${SCRIPT}" arg_lines REGEX "^# args: ")
set(extra "")
foreach(l ${arg_lines})
  string(REGEX REPLACE "^# args: " "" a "${l}")
  separate_arguments(a UNIX_COMMAND "${a}")
  list(APPEND extra ${a})
endforeach()
get_filename_component(dir "${SCRIPT}" DIRECTORY)
get_filename_component(name "${SCRIPT}" NAME_WE)
# OFFSCREEN runs the same script in a window on SDL's offscreen driver: the printed state must be
# the same as headless. Under the sanitizers (SANITIZE) the leak checker stays on. The software GL
# driver (GL_DRIVER) is unloaded when the window closes, and the blocks its data still pointed to would
# then show as leaks of an unknown module: preloaded, it stays mapped to the end, and the suppression
# file names only the driver's libraries, so a leak of the game's still fails the run.
# (intercept_tls_get_addr=0: see tests/CMakeLists.txt; a preloaded library comes before the
# sanitizer's runtime, which it must be told is fine.)
set(mode --headless)
if(OFFSCREEN)
  set(mode "")
  set(ENV{SDL_VIDEODRIVER} offscreen)
  if(SANITIZE AND GL_DRIVER)
    set(ENV{ASAN_OPTIONS} "intercept_tls_get_addr=0:detect_leaks=1:verify_asan_link_order=0")
    set(ENV{LSAN_OPTIONS} "suppressions=${SOURCE}/tests/gl_driver.supp:print_suppressions=0")
    set(ENV{LD_PRELOAD} "${GL_DRIVER}")
  elseif(SANITIZE)
    # Without the driver's file its unloaded blocks cannot be told from the game's.
    message(WARNING "no software GL driver found (libgl1-mesa-dri): the windowed run is not leak-checked")
    set(ENV{ASAN_OPTIONS} "intercept_tls_get_addr=0:detect_leaks=0")
  endif()
endif()
execute_process(
  COMMAND "${KERBSIDE}" ${mode} --data-dir "${WORK}/data" ${extra} --script "${SCRIPT}"
  WORKING_DIRECTORY "${SOURCE}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 600)
file(WRITE "${WORK}/actual.txt" "${out}")
file(WRITE "${WORK}/stderr.txt" "${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kerbside exited with ${rc}\n--- stderr ---\n${err}")
endif()
file(READ "${dir}/${name}.expected" expected)
if(NOT out STREQUAL expected)
  execute_process(COMMAND diff -u "${dir}/${name}.expected" "${WORK}/actual.txt" OUTPUT_VARIABLE d)
  message(FATAL_ERROR "output differs from ${name}.expected (actual in ${WORK}/actual.txt):\n${d}")
endif()

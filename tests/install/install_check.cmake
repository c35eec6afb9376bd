# Installs the build into a fresh prefix and checks the result as a packager would: the installed game
# plays the first city level from another folder (it finds its data beside its binary), the desktop
# entry and the AppStream description validate, and the manual page names every option of --help and
# the version of --version.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/elsewhere")
set(prefix "${WORK}/prefix")

function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}/elsewhere"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 600)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run("cmake --install" "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}")
set(kerbside "${prefix}/bin/kerbside")

# Plays from another folder, with the installed data and not the sources'.
run("the installed game" "${kerbside}" --headless --data-dir "${WORK}/data" --script "${SOURCE}/tests/scripts/city_level0.txt")
file(READ "${SOURCE}/tests/scripts/city_level0.expected" expected)
if(NOT out STREQUAL expected)
  file(WRITE "${WORK}/actual.txt" "${out}")
  message(FATAL_ERROR "the installed game's run differs from city_level0.expected (actual in ${WORK}/actual.txt)")
endif()
file(READ "${WORK}/data/kerbside.log" log)
string(FIND "${log}" "game data from ${prefix}/share/kerbside/assets\n" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the installed game did not read the data installed beside it:\n${log}")
endif()

set(app_id org.example.kerbside.Kerbside)
run("desktop-file-validate" desktop-file-validate "${prefix}/share/applications/${app_id}.desktop")
run("appstreamcli validate" appstreamcli validate --no-net "${prefix}/share/metainfo/${app_id}.metainfo.xml")
foreach(icon scalable/apps/kerbside.svg 48x48/apps/kerbside.png 256x256/apps/kerbside.png)
  if(NOT EXISTS "${prefix}/share/icons/hicolor/${icon}")
    message(FATAL_ERROR "no icon ${icon} installed")
  endif()
endforeach()

# The manual page against --help and --version.
file(READ "${prefix}/share/man/man6/kerbside.6" man)
run("kerbside --help" "${kerbside}" --help)
string(REGEX MATCHALL "\n  --[a-z-]+" options "\n${out}")
list(LENGTH options count)
if(count LESS 5)
  message(FATAL_ERROR "--help lists too few options to be the option list:\n${out}")
endif()
foreach(o ${options})
  string(STRIP "${o}" o)
  string(REPLACE "-" "\\\\-" escaped "${o}")
  if(NOT man MATCHES "\n\\.B[I]? ${escaped}[ \n]")
    message(FATAL_ERROR "the manual page kerbside.6 does not describe ${o} (add a .B or .BI line for it)")
  endif()
endforeach()
run("kerbside --version" "${kerbside}" --version)
string(REGEX MATCH "^kerbside ([0-9.]+)\n$" v "${out}")
if(NOT v OR NOT man MATCHES "\"Kerbside ${CMAKE_MATCH_1}\"")
  message(FATAL_ERROR "--version says \"${out}\"; the manual page's header must name the same version")
endif()

# Gathers the web build's site (cmake -P): the page and what it loads, beside the program the link wrote
# there, and a service worker that keeps exactly these files for playing offline.
#   -DSITE=<site folder> -DWEB=<app/web> -DSOURCE=<source tree> -DVERSION=<game version>
file(MAKE_DIRECTORY "${SITE}/icons" "${SITE}/scripts")
file(COPY "${WEB}/index.html" "${WEB}/manifest.webmanifest" DESTINATION "${SITE}")
file(COPY_FILE "${SOURCE}/dist/icons/192x192/kerbside.png" "${SITE}/icons/192.png" ONLY_IF_DIFFERENT)
file(COPY_FILE "${SOURCE}/dist/icons/512x512/kerbside.png" "${SITE}/icons/512.png" ONLY_IF_DIFFERENT)
file(COPY_FILE "${SOURCE}/dist/icons/kerbside.svg" "${SITE}/icons/kerbside.svg" ONLY_IF_DIFFERENT)
# The scripted checks, for index.html?script=NAME.
file(GLOB scripts "${SOURCE}/tests/scripts/*.txt")
file(COPY ${scripts} DESTINATION "${SITE}/scripts")

set(files index.html manifest.webmanifest kerbside.js kerbside.wasm kerbside.data icons/192.png icons/512.png
          icons/kerbside.svg)
set(hashes "${VERSION}")
set(listed "\"./\"")
foreach(f ${files})
  if(NOT EXISTS "${SITE}/${f}")
    message(FATAL_ERROR "the web site lacks ${f}")
  endif()
  file(SHA256 "${SITE}/${f}" h)
  string(APPEND hashes "${h}")
  string(APPEND listed ", \"${f}\"")
endforeach()
string(SHA256 site_hash "${hashes}")
string(SUBSTRING "${site_hash}" 0 16 SITE_HASH)
set(SITE_FILES "${listed}")
configure_file("${WEB}/sw.js.in" "${SITE}/sw.js" @ONLY)

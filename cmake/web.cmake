# The web build: the same game compiled by emscripten to WebAssembly, drawing with WebGL2, as a static
# site. tools/web builds the libraries (tools/web_libs) and passes their prefix as KERBSIDE_WEB_PREFIX.
#
# Only Debian's packages: SDL2, Bullet and SQLite were compiled from Debian's source packages into the
# prefix; the header-only libraries (glm, nlohmann-json, stb) are Debian's headers, linked there.
set(KERBSIDE_WEB_PREFIX "$ENV{KERBSIDE_WEB_PREFIX}" CACHE PATH "The web libraries' prefix (tools/web_libs prints it)")
if(NOT KERBSIDE_WEB_PREFIX OR NOT EXISTS "${KERBSIDE_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "The web build needs the libraries tools/web_libs builds: run tools/web --build-only, "
                      "or pass -DKERBSIDE_WEB_PREFIX=<the prefix it prints>")
endif()
set(web_prefix "${KERBSIDE_WEB_PREFIX}")
# Find the prefix's libraries, never the host's: CMake's searches and pkg-config both look only there.
list(PREPEND CMAKE_FIND_ROOT_PATH "${web_prefix}")
set(ENV{PKG_CONFIG_LIBDIR} "${web_prefix}/lib/pkgconfig:${web_prefix}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

find_package(SDL2 REQUIRED CONFIG PATHS "${web_prefix}/lib/cmake/SDL2" NO_DEFAULT_PATH)
set(SQLite3_INCLUDE_DIR "${web_prefix}/include" CACHE PATH "")
set(SQLite3_LIBRARY "${web_prefix}/lib/libsqlite3.a" CACHE FILEPATH "")
find_package(SQLite3 REQUIRED)
set(BULLET_INCLUDE_DIR "${web_prefix}/include/bullet" CACHE PATH "")
foreach(part DYNAMICS:BulletDynamics COLLISION:BulletCollision MATH:LinearMath SOFTBODY:BulletSoftBody)
  string(REPLACE ":" ";" part "${part}")
  list(GET part 0 key)
  list(GET part 1 lib)
  set(BULLET_${key}_LIBRARY "${web_prefix}/lib/lib${lib}.a" CACHE FILEPATH "")
endforeach()
find_package(Bullet REQUIRED)

# Header-only libraries and the platform's own: targets of the names the desktop's packages give.
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${web_prefix}/include")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${web_prefix}/include")
add_library(Threads::Threads INTERFACE IMPORTED)  # one thread: the services run in the frame
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)  # GL comes from the browser's WebGL2
target_include_directories(PkgConfig::EPOXY SYSTEM INTERFACE "${web_prefix}/include")

# Exceptions are part of the game (scene loading, sequences).
add_compile_options(-fexceptions)
# Its C++ library has coroutines under std::experimental only (engine/platform/coroutine.hpp).
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -sDISABLE_EXCEPTION_CATCHING=0)

# kerbside_web_site(TARGET): links TARGET as the page's program and gathers the site beside it in
# ${PROJECT_BINARY_DIR}/site: the page, the program, its data, the manifest, the icons, the service worker
# and the automation scripts.
function(kerbside_web_site target)
  set(site "${PROJECT_BINARY_DIR}/site")
  set(web "${PROJECT_SOURCE_DIR}/app/web")
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${site}")
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/*")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576 -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','ccall']"
    "--preload-file=${PROJECT_SOURCE_DIR}/assets@/assets"
    # The UI's font, Debian's fonts-dejavu-core, in the assets' fonts/ folder where the page's font
    # lookup (no fontconfig) finds it.
    "--preload-file=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/assets/fonts/DejaVuSans.ttf"
    # The translations po/ compiles, beside the data as an installed game has them.
    "--preload-file=${PROJECT_BINARY_DIR}/locale@/assets/locale"
    "--pre-js=${web}/pre.js" "--js-library=${web}/library.js")
  file(GLOB po_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/po/*.po")
  set(mo_files "")
  foreach(po ${po_files})
    get_filename_component(lang ${po} NAME_WE)
    list(APPEND mo_files "${PROJECT_BINARY_DIR}/locale/${lang}/LC_MESSAGES/kerbside.mo")
  endforeach()
  add_dependencies(${target} translations)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${asset_files} ${mo_files} "${web}/pre.js"
               "${web}/library.js")
  file(GLOB web_files CONFIGURE_DEPENDS "${web}/*")
  file(GLOB script_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/scripts/*.txt")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DWEB=${web} -DSOURCE=${PROJECT_SOURCE_DIR}
            -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/web_site.cmake
    VERBATIM)
endfunction()

# The browser build (Emscripten). The libraries the desktop build finds installed come from the same
# Debian packages here: the header-only ones (glm, nlohmann-json, fmt, CLI11, stb) are taken from
# /usr/include through a folder that holds only them, so none of the host's C library headers leak
# into a WebAssembly build; Bullet is compiled from Debian's source package, which tools/web unpacks
# (HOLDRUN_BULLET_SOURCE_DIR). The store keeps its keys in the page's localStorage instead of SQLite.
set(HOLDRUN_BULLET_SOURCE_DIR "" CACHE PATH "Bullet's sources (Debian's bullet source package, unpacked)")
if(NOT EXISTS "${HOLDRUN_BULLET_SOURCE_DIR}/src/btBulletDynamicsAll.cpp")
  message(FATAL_ERROR "The web build compiles Bullet from source: set HOLDRUN_BULLET_SOURCE_DIR to "
    "Debian's unpacked bullet source package (tools/web fetches it), got '${HOLDRUN_BULLET_SOURCE_DIR}'")
endif()

set(HOLDRUN_HOST_INCLUDE /usr/include CACHE PATH "Where the header-only libraries' packages put their headers")
set(web_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${web_include})
foreach(dir glm nlohmann fmt CLI stb)
  if(NOT EXISTS ${HOLDRUN_HOST_INCLUDE}/${dir})
    message(FATAL_ERROR "${HOLDRUN_HOST_INCLUDE}/${dir} is missing (tools/deps.sh installs the packages)")
  endif()
  file(CREATE_LINK ${HOLDRUN_HOST_INCLUDE}/${dir} ${web_include}/${dir} SYMBOLIC)
endforeach()

# Exceptions stay on: the loaders catch the JSON parser's. Wasm's own exceptions cost nothing until
# one is thrown, where the older JavaScript ones slow every call that may unwind.
set(web_flags -fwasm-exceptions)
add_compile_options(${web_flags})
# libc++ 13 has only the experimental coroutine header, which clang 14 calls deprecated.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(${web_flags})

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${web_include})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${web_include})
add_library(fmt::fmt-header-only INTERFACE IMPORTED)
target_include_directories(fmt::fmt-header-only SYSTEM INTERFACE ${web_include})
target_compile_definitions(fmt::fmt-header-only INTERFACE FMT_HEADER_ONLY=1)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${web_include})

# stb: the truetype part is compiled by the font code itself; the image reader and writer, which
# Debian ships compiled, are compiled here.
add_library(holdrun_web_stb STATIC ${PROJECT_SOURCE_DIR}/cmake/web_stb.c)
target_include_directories(holdrun_web_stb SYSTEM PUBLIC ${web_include}/stb ${web_include})
target_compile_options(holdrun_web_stb PRIVATE -O2 -w)
add_library(PkgConfig::HOLDRUN_STB ALIAS holdrun_web_stb)
# WebGL2 comes with Emscripten's GLES3 headers and its GL library.
add_library(PkgConfig::HOLDRUN_GLES INTERFACE IMPORTED)
target_link_options(PkgConfig::HOLDRUN_GLES INTERFACE -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2)

# Bullet's own one-file-per-library builds; optimised in every build type, as the package is.
add_library(holdrun_web_bullet STATIC
  ${HOLDRUN_BULLET_SOURCE_DIR}/src/btLinearMathAll.cpp
  ${HOLDRUN_BULLET_SOURCE_DIR}/src/btBulletCollisionAll.cpp
  ${HOLDRUN_BULLET_SOURCE_DIR}/src/btBulletDynamicsAll.cpp)
target_include_directories(holdrun_web_bullet SYSTEM PUBLIC ${HOLDRUN_BULLET_SOURCE_DIR}/src)
target_compile_options(holdrun_web_bullet PRIVATE -O2 -w)
add_library(PkgConfig::BULLET ALIAS holdrun_web_bullet)

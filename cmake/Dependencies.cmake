# Every outside library the project uses, found once here. Debian 12 packages; the GPU
# library and one font come from npm (see package.json), installed by scripts/setup.sh.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(spdlog REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(SDL2 REQUIRED)
find_package(glm REQUIRED)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle hogweed)
# The Ogg Vorbis encoder writes the demo music and test fixtures; the client decodes music with
# the reference decoder (vorbisfile), which survives damaged files.
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)

# stb: Debian's libstb.so already holds the implementations.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
find_library(STB_LIBRARY stb REQUIRED)
add_library(ov_stb INTERFACE)
target_include_directories(ov_stb INTERFACE ${STB_INCLUDE_DIR})
target_link_libraries(ov_stb INTERFACE ${STB_LIBRARY})

# tinygltf: header-only in Debian.
find_path(TINYGLTF_INCLUDE_DIR tiny_gltf.h REQUIRED)

if(OV_BUILD_TESTS OR NOT DEFINED OV_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
find_package(benchmark QUIET)

# The prebuilt GPU library (no SONAME, no header): pinned and checked by hash.
set(OV_WEBGPU_DIR ${CMAKE_SOURCE_DIR}/node_modules/bun-webgpu-linux-x64)
set(OV_WEBGPU_LIB ${OV_WEBGPU_DIR}/libwebgpu_wrapper.so)
set(OV_WEBGPU_SHA256 3190c3777f2c07fcf6a0640833cbf5d0cde859dc53aed6d9083946d093198788)
if(NOT EXISTS ${OV_WEBGPU_LIB})
  message(FATAL_ERROR "GPU library missing: run scripts/setup.sh")
endif()
file(SHA256 ${OV_WEBGPU_LIB} ov_webgpu_hash)
if(NOT ov_webgpu_hash STREQUAL OV_WEBGPU_SHA256)
  message(FATAL_ERROR "GPU library hash mismatch: ${ov_webgpu_hash}")
endif()
add_library(ov_webgpu SHARED IMPORTED GLOBAL)
set_target_properties(ov_webgpu PROPERTIES IMPORTED_LOCATION ${OV_WEBGPU_LIB} IMPORTED_NO_SONAME ON)

# The two embedded fonts.
set(OV_FONT_DEJAVU /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(OV_FONT_FELL ${CMAKE_SOURCE_DIR}/node_modules/@expo-google-fonts/im-fell-english-sc/400Regular/IMFellEnglishSC_400Regular.ttf)

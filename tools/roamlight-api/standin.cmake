# The stand-in web API (tools/roamlight-api): a library the tests and
# benchmarks start in-process, and the program `make run` starts. Only
# Server.cpp includes the HTTP library.
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)
pkg_check_modules(HTTPLIB IMPORTED_TARGET cpp-httplib)

set(RL_STANDIN_DIR ${PROJECT_SOURCE_DIR}/tools/roamlight-api)
set(RL_STANDIN_PHOTOS ${PROJECT_BINARY_DIR}/resources/standin-photos)

# Seed photos from the wallpaper package, prepared once per build tree.
add_executable(gen_standin_photos ${RL_STANDIN_DIR}/gen_standin_photos.cpp)
target_link_libraries(gen_standin_photos PRIVATE rl_graphics gif)
add_custom_command(
  OUTPUT ${RL_STANDIN_PHOTOS}/photo-00.jpg ${RL_STANDIN_PHOTOS}/avatar-00.png ${RL_STANDIN_PHOTOS}/animated-00.gif
  COMMAND gen_standin_photos ${PROJECT_SOURCE_DIR}/resources/standin/photos.json ${RL_STANDIN_PHOTOS}
  DEPENDS gen_standin_photos ${PROJECT_SOURCE_DIR}/resources/standin/photos.json
  COMMENT "Preparing the stand-in's seed photos"
  VERBATIM)
add_custom_target(rl_standin_photos ALL DEPENDS ${RL_STANDIN_PHOTOS}/photo-00.jpg)

file(GLOB rl_standin_srcs CONFIGURE_DEPENDS ${RL_STANDIN_DIR}/*.cpp)
list(FILTER rl_standin_srcs EXCLUDE REGEX "/(main|gen_standin_photos)\\.cpp$")
add_library(rl_standin STATIC ${rl_standin_srcs})
# Batched like the app's libraries (its files share the same heavy headers);
# the HTTP library's header stays in Server.cpp's own unit.
set_source_files_properties(${RL_STANDIN_DIR}/Server.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
rl_batch(rl_standin ${RL_UNITY_BATCH})
target_include_directories(rl_standin PUBLIC ${PROJECT_SOURCE_DIR})
# The offset datum conversion is the app's own (the service answers both datums).
target_link_libraries(rl_standin PUBLIC rl_core rl_http rl_graphics rl_app SQLite::SQLite3 OpenSSL::Crypto PkgConfig::HTTPLIB Threads::Threads)
target_compile_definitions(rl_standin PUBLIC
  RL_STANDIN_SEED_DIR="${PROJECT_SOURCE_DIR}/resources/standin"
  RL_STANDIN_PHOTO_DIR="${RL_STANDIN_PHOTOS}"
  RL_STANDIN_ROUTE_MAP_DIR="${RL_STANDIN_ROUTE_MAPS}")
add_dependencies(rl_standin rl_standin_photos rl_standin_route_maps)

add_executable(roamlight-api ${RL_STANDIN_DIR}/main.cpp)
target_link_libraries(roamlight-api PRIVATE rl_standin)

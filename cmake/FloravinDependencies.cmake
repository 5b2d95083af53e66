find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# The local game server's HTTP engine (server/http/): Boost.Beast on Boost.Asio, headers
# and Boost.System (Debian 12: libboost-dev libboost-system-dev).
find_package(Boost 1.74 REQUIRED COMPONENTS system)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
find_package(Qt6 REQUIRED COMPONENTS Widgets WebEngineWidgets Charts Test)

# RapidJSON is header-only; Debian's package config names no target we rely on.
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/reader.h REQUIRED)
add_library(floravin_rapidjson INTERFACE)
target_include_directories(floravin_rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR})

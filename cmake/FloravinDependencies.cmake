find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# The local game server runs its own connection loop (server/http/) on cpp-httplib's
# internals as 0.11.4 has them: it derives from httplib::Server to call the protected
# process_request(Stream&, bool, bool&, const std::function<void(Request&)>&), feeds it
# through its own httplib::Stream (is_readable, is_writable, read, write,
# get_remote_ip_and_port, get_local_ip_and_port, socket), and relies on process_request
# reading the request head line by line and the body only through that Stream.
set(FLORAVIN_HTTPLIB_MINIMUM 0.11.4)
if(HTTPLIB_VERSION VERSION_LESS FLORAVIN_HTTPLIB_MINIMUM)
  message(FATAL_ERROR
    "cpp-httplib ${HTTPLIB_VERSION} is older than ${FLORAVIN_HTTPLIB_MINIMUM}, the version "
    "floravin-server is built on (Debian 12: apt-get install libcpp-httplib-dev). The "
    "server's connection loop (server/http/) calls httplib::Server::process_request and "
    "implements httplib::Stream, internals that older versions lay out differently.")
endif()
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
find_package(Qt6 REQUIRED COMPONENTS Widgets WebEngineWidgets Charts Test)

# RapidJSON is header-only; Debian's package config names no target we rely on.
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/reader.h REQUIRED)
add_library(floravin_rapidjson INTERFACE)
target_include_directories(floravin_rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR})

#pragma once

#include <memory>
#include <string>

#include "base/embedded_server.h"

namespace floravin::server {

// Runs a LocalGameServer inside the program on 127.0.0.1 (a free port), for the program's
// "no server configured" and --demo cases. Fits EmbeddedServerStarter.
std::unique_ptr<EmbeddedServer> StartInProcessServer(const EmbeddedServerRequest& request,
                                                     std::string& error);

}  // namespace floravin::server

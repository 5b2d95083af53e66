// The routes every server has before any game feature fills them in: game calls are
// refused.
#include "server/routes/feature_routes.h"

namespace floravin::server {

void RegisterBaseRoutes(RouteRegistry& routes) {
  for (const std::string& path : KnownGamePaths()) {
    routes.Game(path, [](GameCall&) { return Answer::Refusal(kNotOpenText); });
  }
}

}  // namespace floravin::server

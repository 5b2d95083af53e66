#include "server/routes/feature_routes.h"

namespace floravin::server {

void RegisterAllRoutes(RouteRegistry& routes) {
  RegisterBaseRoutes(routes);
  // Feature route files, one line each (later registrations replace earlier ones):
  RegisterLoginRoutes(routes);
  RegisterAvatarRoutes(routes);
  RegisterProfileRoutes(routes);
  RegisterShopRoutes(routes);
  RegisterExtrasRoutes(routes);
  RegisterFriendRoutes(routes);
  RegisterGardenRoutes(routes);
  RegisterGardenPageRoutes(routes);
}

}  // namespace floravin::server

#pragma once

#include "server/routes/routes.h"

// The registration functions of the server's route files (see routes.h). Declare a new
// feature's function here and call it from RegisterAllRoutes in feature_routes.cpp.
namespace floravin::server {

// Stubs: a refusal for every game call. Always registered first.
void RegisterBaseRoutes(RouteRegistry& routes);

// The web login: verification picture and login form (routes_login.cpp).
void RegisterLoginRoutes(RouteRegistry& routes);
// The player's profile with warehouse and seed package (routes_profile.cpp).
void RegisterProfileRoutes(RouteRegistry& routes);
// Selling goods and buying seeds (routes_shop.cpp).
void RegisterShopRoutes(RouteRegistry& routes);
// The friend list (routes_friends.cpp).
void RegisterFriendRoutes(RouteRegistry& routes);
// Own and friends' gardens and the work on their plots (routes_garden.cpp).
void RegisterGardenRoutes(RouteRegistry& routes);
// The daily extras: tree shaking, digging, membership gifts, watering, sending roses
// (routes_extras.cpp).
void RegisterExtrasRoutes(RouteRegistry& routes);

// The game's page: the signed-in player's garden at "/", its data at "/garden.json"
// (routes_garden_page.cpp).
void RegisterGardenPageRoutes(RouteRegistry& routes);

// Avatars: a small picture of its own for every account number (routes_avatar.cpp).
void RegisterAvatarRoutes(RouteRegistry& routes);

// Every route of the server: the base stubs, then each feature in turn.
void RegisterAllRoutes(RouteRegistry& routes);

}  // namespace floravin::server

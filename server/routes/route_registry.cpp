#include "server/routes/routes.h"

namespace floravin::server {

std::string WebCall::Cookie(std::string_view name) const {
  return CookieFromHeader(request.Header("Cookie"), name).value_or(std::string());
}

std::optional<std::int64_t> WebCall::SignedInUin() const {
  return server.world.SignedInUin(request.Cookies());
}

void RouteRegistry::Game(std::string path, GameHandler handler) {
  game_[std::move(path)] = std::move(handler);
}

void RouteRegistry::Web(std::string method, std::string path, WebHandler handler) {
  web_[{std::move(method), std::move(path)}] = std::move(handler);
}

const GameHandler* RouteRegistry::FindGame(std::string_view path) const {
  const auto it = game_.find(path);
  return it == game_.end() ? nullptr : &it->second;
}

const WebHandler* RouteRegistry::FindWeb(std::string_view method, std::string_view path) const {
  const auto it = web_.find(std::make_pair(std::string(method), std::string(path)));
  return it == web_.end() ? nullptr : &it->second;
}

std::vector<std::string> RouteRegistry::GamePaths() const {
  std::vector<std::string> paths;
  for (const auto& entry : game_) paths.push_back(entry.first);
  return paths;
}

const std::vector<std::string>& KnownGamePaths() {
  static const std::vector<std::string> kPaths = {
      "/cgi-bin/rosary0909_get_init_first_self",    // profile, warehouse, seed package
      "/cgi-bin/rosary0907_sale_vegetable",         // sell goods
      "/cgi-bin/getFriendsInfo0908",                // friend groups and friends
      "/cgi-bin/rosary0908_get_plant_info_self",    // own garden
      "/cgi-bin/rosary0908_get_plant_info_friend",  // a friend's garden
      "/cgi-bin/rosary0904_gain",                   // harvest an own plot
      "/cgi-bin/rosary0904_steal",                  // steal from a friend's plot
      "/cgi-bin/rosary0904_hoe",                    // hoe an own plot
      "/cgi-bin/rosary0904_soil_plant_rose",        // sow an own plot
      "/cgi-bin/rosary0908_rosemoney_buy_seed",     // buy seeds
      "/cgi-bin/rosary0904_plant_action",           // bugs, sunshine, weeds
      "/cgi-bin/rosary0903_begin_play",             // shake the flower tree: begin
      "/cgi-bin/rosary0903_play",                   // shake the flower tree
      "/cgi-bin/rosary0903_dig_pet",                // dig for treasure
      "/cgi-bin/rosary0912_gamevip_gifts",          // membership gifts
      "/cgi-bin/rosary0903_send",                   // water a friend, send roses
  };
  return kPaths;
}

}  // namespace floravin::server

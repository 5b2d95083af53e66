namespace floravin::server {}

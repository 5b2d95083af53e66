// Placeholder until the windows land.
namespace floravin {}

// Avatars: every account number gets a small picture of its own, a rose on a pastel ground
// whose colours follow from the number, so different players look different.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "server/world/bitmap.h"
#include "server/routes/feature_routes.h"

namespace floravin::server {
namespace {

constexpr int kSize = 40;
constexpr int kSamples = 3;  // per axis, for smooth edges
constexpr double kPi = 3.14159265358979323846;

struct Colour {
  double r, g, b;
};

Colour Mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A colour of the wheel at hue (0..1), as soft or as strong as asked.
Colour Hue(double hue, double strength, double lightness) {
  const auto channel = [&](double offset) {
    const double v = std::abs(std::fmod(hue * 6.0 + offset, 6.0) - 3.0) - 1.0;
    return std::clamp(v, 0.0, 1.0);
  };
  const Colour pure{channel(0), channel(4), channel(2)};
  const Colour grey{lightness, lightness, lightness};
  return Mix(grey, pure, strength);
}

// The colour at (x, y) in picture units (0..kSize), before smoothing.
Colour Sample(double x, double y, double groundHue, double roseHue) {
  const Colour ground = Mix(Hue(groundHue, 0.25, 0.95), Colour{1, 1, 1}, y / kSize * 0.4);
  const Colour rose = Hue(roseHue, 0.85, 0.45);
  const Colour roseDark = Mix(rose, Colour{0.25, 0.0, 0.08}, 0.45);
  const Colour leaf{0.27, 0.56, 0.29};

  Colour c = ground;
  // Stem and leaf.
  if (std::abs(x - 20.0) < 1.3 && y > 24 && y < 38) c = Mix(leaf, Colour{0, 0.2, 0}, 0.2);
  const double lx = x - 26.0, ly = y - 31.0;
  if ((lx * lx) / 36.0 + (ly * ly) / 6.0 < 1.0 && lx > -6.0) c = leaf;

  // The bloom: a scalloped disc with a spiral heart.
  const double dx = x - 20.0, dy = y - 17.0;
  const double d = std::hypot(dx, dy);
  const double a = std::atan2(dy, dx);
  const double edge = 12.0 * (0.86 + 0.14 * std::abs(std::cos(2.5 * a)));
  if (d < edge) {
    c = Mix(Mix(rose, Colour{1, 0.9, 0.93}, 0.35), rose, d / 12.0);
    if (d < 7.0) {
      const double turn = std::fmod((a + kPi) / (2 * kPi) + 1.0, 1.0);
      const double ring = std::fmod(d / 7.0 * 2.4 - turn + 2.0, 1.0);
      c = ring < 0.25 ? roseDark : Mix(rose, roseDark, 0.2);
    }
  }
  return c;
}

std::string AvatarPicture(std::int64_t uin) {
  const auto seed = static_cast<std::uint64_t>(uin) * 2654435761u + 12345u;
  const double groundHue = static_cast<double>(seed % 360) / 360.0;
  const double roseHue = 0.88 + static_cast<double>((seed >> 12) % 100) / 100.0 * 0.2;
  return MakeBmp(kSize, kSize, [&](int px, int py) {
    Colour sum{0, 0, 0};
    for (int sy = 0; sy < kSamples; ++sy) {
      for (int sx = 0; sx < kSamples; ++sx) {
        const Colour c = Sample(px + (sx + 0.5) / kSamples, py + (sy + 0.5) / kSamples,
                                groundHue, std::fmod(roseHue, 1.0));
        sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
      }
    }
    const double n = kSamples * kSamples;
    const auto byte = [n](double v) {
      return static_cast<std::uint8_t>(std::clamp(std::lround(v / n * 255.0), 0L, 255L));
    };
    return Rgb{byte(sum.r), byte(sum.g), byte(sum.b)};
  });
}

}  // namespace

void RegisterAvatarRoutes(RouteRegistry& routes) {
  routes.Web("GET", "/cgi/svr/face/getface", [](WebCall& call, WebReply& reply) {
    reply.contentType = "image/bmp";
    reply.body = AvatarPicture(call.query.Int("uin").value_or(0));
  });
}

}  // namespace floravin::server

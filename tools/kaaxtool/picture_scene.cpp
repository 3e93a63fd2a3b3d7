// The dusk scene: sky gradient with the sun's glow, stars and a thin moon, lit cloud streaks,
// three mountain ridges with pines on the nearest, and a lake that mirrors it all with
// ripples, a glitter path under the sun and a darker foreground.
#include "picture_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "picture_colours.h"
#include "quantise.h"

namespace kaaxtool {

namespace {

constexpr int Width = FramedWidth;
constexpr int Height = FramedHeight;
constexpr int Horizon = 118;  // first row of water
constexpr double SunX = 100, SunY = Horizon - 21, SunRadius = 13;
constexpr double MoonX = 262, MoonY = 25, MoonRadius = 7;

struct Colour {
  double r, g, b;
  Colour operator+(const Colour& o) const { return {r + o.r, g + o.g, b + o.b}; }
  Colour operator*(double k) const { return {r * k, g * k, b * k}; }
};

Colour Mix(const Colour& a, const Colour& b, double t) { return a * (1 - t) + b * t; }
double Clamp01(double t) { return std::clamp(t, 0.0, 1.0); }
double Smooth(double edge0, double edge1, double x) {
  const double t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

// Integer hash noise: the same values on every host.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
               seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}
double Random01(int32_t x, int32_t y, uint32_t seed) {
  return (Hash(x, y, seed) & 0xFFFFFF) / double(0x1000000);
}

double ValueNoise(double x, double y, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
  const double tx = (x - fx) * (x - fx) * (3 - 2 * (x - fx)),
               ty = (y - fy) * (y - fy) * (3 - 2 * (y - fy));
  const double top = Random01(ix, iy, seed) * (1 - tx) + Random01(ix + 1, iy, seed) * tx;
  const double bottom = Random01(ix, iy + 1, seed) * (1 - tx) + Random01(ix + 1, iy + 1, seed) * tx;
  return top * (1 - ty) + bottom * ty;
}

double Fractal(double x, double y, uint32_t seed, int octaves) {
  double sum = 0, amplitude = 0.5, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * ValueNoise(x, y, seed + static_cast<uint32_t>(i));
    total += amplitude;
    x *= 2.03;
    y *= 2.03;
    amplitude *= 0.5;
  }
  return sum / total;
}

// Ridged noise gives sharp peaks and soft valleys.
double Ridge(double x, uint32_t seed, int octaves) {
  double sum = 0, amplitude = 0.5, total = 0;
  for (int i = 0; i < octaves; ++i) {
    const double n = 1 - std::abs(2 * ValueNoise(x, 0.5, seed + static_cast<uint32_t>(i)) - 1);
    sum += amplitude * n * n;
    total += amplitude;
    x *= 2.1;
    amplitude *= 0.5;
  }
  return sum / total;
}

Colour SkyAt(double x, double y) {
  struct Stop {
    double at;
    Colour colour;
  };
  static constexpr std::array<Stop, 6> Stops{{{0.00, {10, 8, 40}},
                                              {0.30, {34, 22, 80}},
                                              {0.52, {86, 38, 112}},
                                              {0.70, {176, 64, 106}},
                                              {0.85, {236, 118, 74}},
                                              {1.00, {255, 184, 112}}}};
  const double t = Clamp01(y / Horizon);
  Colour sky = Stops.back().colour;
  for (size_t i = 1; i < Stops.size(); ++i) {
    if (t <= Stops[i].at) {
      sky = Mix(Stops[i - 1].colour, Stops[i].colour, Smooth(Stops[i - 1].at, Stops[i].at, t));
      break;
    }
  }
  // The sun's glow, wider sideways than upwards, like light through the low haze.
  const double dx = (x - SunX) / 2.2, dy = y - SunY;
  const double glow = std::exp(-std::sqrt(dx * dx + dy * dy) / 26.0);
  return Mix(sky, Colour{255, 190, 120}, 0.75 * glow);
}

// Stars fade out towards the glow; a few large ones carry a small cross.
void AddStars(std::vector<Colour>& above) {
  for (int i = 0; i < 150; ++i) {
    const int x = static_cast<int>(Random01(i, 1, 71) * Width);
    const int y = static_cast<int>(std::pow(Random01(i, 2, 71), 1.6) * Horizon * 0.62);
    const double fade = 1 - Smooth(Horizon * 0.15, Horizon * 0.62, y);
    const double brightness = (0.35 + 0.65 * Random01(i, 3, 71)) * fade;
    const Colour tint = Random01(i, 4, 71) < 0.3 ? Colour{255, 220, 190} : Colour{210, 225, 255};
    auto plot = [&](int px, int py, double amount) {
      if (px < 0 || px >= Width || py < 0 || py >= Horizon) return;
      Colour& c = above[static_cast<size_t>(py) * Width + px];
      c = Mix(c, tint, Clamp01(amount));
    };
    plot(x, y, brightness);
    if (Random01(i, 5, 71) < 0.08) {
      for (auto [ox, oy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        plot(x + ox, y + oy, brightness * 0.45);
    }
  }
}

// A thin crescent: the lit disc less a shifted dark one.
double MoonCover(double x, double y) {
  const double lit = MoonRadius - std::hypot(x - MoonX, y - MoonY);
  const double shadow = std::hypot(x - MoonX - 3.6, y - MoonY + 1.8) - MoonRadius * 0.92;
  return Clamp01(lit + 0.5) * Clamp01(shadow + 0.5);
}

// Long streaks of cloud in three bands, lit warm near the sun and violet away from it.
double CloudDensity(double x, double y) {
  double band = 0;
  for (auto [centre, spread] : {std::pair{58.0, 4.0}, {76.0, 3.0}, {92.0, 2.2}}) {
    band += std::exp(-(y - centre) * (y - centre) / (2 * spread * spread));
  }
  const double n = Fractal(x * 0.018, y * 0.22, 17, 4);
  return Clamp01((n - 0.5) * 3.2) * band;
}

struct RidgeLayer {
  double base, height, scale;
  uint32_t seed;
  Colour top, bottom;  // colour just under the ridge and at the horizon
  double haze;         // how much of the sky shows through
};

constexpr std::array<RidgeLayer, 3> Ridges{{
    {Horizon - 12, 40, 0.011, 5, {140, 70, 130}, {190, 96, 116}, 0.45},
    {Horizon - 1, 30, 0.016, 9, {64, 30, 84}, {96, 44, 90}, 0.12},
    {Horizon + 1, 14, 0.024, 23, {24, 14, 40}, {30, 16, 42}, 0.0},
}};

// Each ridge dips into a valley where the sun goes down.
double RidgeTop(const RidgeLayer& layer, double x, int octaves = 5) {
  const double valley = 0.25 + 0.75 * Smooth(8, 70, std::abs(x - SunX));
  return layer.base - layer.height * valley * Ridge(x * layer.scale, layer.seed, octaves);
}

// Pines along the nearest ridge, each a stack of narrowing triangles on a short trunk.
bool InPine(int x, int y, double ground_at_x) {
  for (int tree = 0; tree < 40; ++tree) {
    const double tx = Random01(tree, 0, 91) * Width;
    if (tx > 130 && tx < 236) continue;  // the open shore in front of the sun
    const double h = 9 + Random01(tree, 1, 91) * 11;
    const double dx = std::abs(x - tx);
    if (dx > h * 0.32) continue;
    const double ground = RidgeTop(Ridges[2], tx) + 2;
    const double top = ground - h;
    if (y < top || y > ground || y > ground_at_x + 3) continue;
    const double along = (y - top) / h;                          // 0 at the tip, 1 at the ground
    const double tiers = along * 3.0 - std::floor(along * 3.0);  // three tiers of branches
    const double half = (0.12 + 0.2 * along) * h * (0.55 + 0.45 * tiers);
    if (dx <= half || (along > 0.9 && dx < 1)) return true;
  }
  return false;
}

// Everything above the water, row 0 to the horizon.
std::vector<Colour> DrawAbove() {
  std::vector<Colour> above(static_cast<size_t>(Width) * Horizon);
  for (int y = 0; y < Horizon; ++y) {
    for (int x = 0; x < Width; ++x) above[static_cast<size_t>(y) * Width + x] = SkyAt(x, y);
  }
  AddStars(above);
  for (int y = 0; y < Horizon; ++y) {
    for (int x = 0; x < Width; ++x) {
      Colour& c = above[static_cast<size_t>(y) * Width + x];
      c = Mix(c, Colour{250, 248, 225}, MoonCover(x, y));

      const double sun = Clamp01(SunRadius - std::hypot(x - SunX, y - SunY) + 0.5);
      const double core = Clamp01(1 - std::hypot(x - SunX, y - SunY) / SunRadius);
      c = Mix(c, Mix(Colour{255, 168, 76}, Colour{255, 246, 196}, core), sun);

      const double cloud = CloudDensity(x, y);
      const double warmth = std::exp(-std::abs(x - SunX) / 90.0) * Smooth(40, 95, y);
      const Colour lit = Mix(Colour{112, 56, 118}, Colour{255, 150, 118}, warmth);
      c = Mix(c, lit, 0.85 * cloud);

      for (const RidgeLayer& layer : Ridges) {
        const double top = RidgeTop(layer, x);
        if (y < top) continue;
        const double depth = Clamp01((y - top) / std::max(1.0, Horizon - top));
        Colour rock = Mix(layer.top, layer.bottom, depth);
        // The slopes that face the sun catch a rim of its light.
        const double slope = RidgeTop(layer, x + 2, 2) - RidgeTop(layer, x - 2, 2);
        const double facing = (x > SunX ? -slope : slope) * 0.25;
        rock = Mix(rock, Colour{255, 150, 110},
                   Clamp01(facing) * std::exp(-(y - top) / 3.0) * 0.5 * (1 - layer.haze));
        c = Mix(rock, SkyAt(x, y), layer.haze * (1 - depth * 0.5));
      }
      if (InPine(x, y, RidgeTop(Ridges[2], x))) c = Colour{14, 9, 26};
    }
  }
  // Three birds crossing the glow.
  for (auto [bx, by] : {std::pair{128, 70}, {138, 64}, {121, 62}}) {
    for (int i = -2; i <= 2; ++i) {
      const int px = bx + i, py = by - (std::abs(i) == 2 ? 1 : 0) + (i == 0 ? 1 : 0);
      above[static_cast<size_t>(py) * Width + px] = Colour{30, 16, 40};
    }
  }
  return above;
}

}  // namespace

RgbPicture DrawDuskScene() {
  const std::vector<Colour> above = DrawAbove();
  RgbPicture picture;
  picture.width = Width;
  picture.height = Height;
  picture.pixels.resize(static_cast<size_t>(Width) * Height);
  auto store = [&](int x, int y, const Colour& c) {
    auto level = [](double v) {
      return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    picture.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = {level(c.r), level(c.g),
                                                                      level(c.b)};
  };
  for (int y = 0; y < Horizon; ++y) {
    for (int x = 0; x < Width; ++x) store(x, y, above[static_cast<size_t>(y) * Width + x]);
  }
  const double depth_rows = Height - Horizon;
  for (int y = Horizon; y < Height; ++y) {
    const double near = (y - Horizon) / depth_rows;  // 0 at the horizon, 1 at the bottom
    for (int x = 0; x < Width; ++x) {
      // Ripples shift the mirrored row sideways, more so nearer the viewer.
      const double wave =
          std::sin(y * 0.9 + 6.0 * Fractal(x * 0.02, y * 0.25, 41, 3)) * (0.6 + 3.2 * near);
      const int sx = std::clamp(static_cast<int>(std::lround(x + wave)), 0, Width - 1);
      const int sy = std::clamp(2 * Horizon - 1 - y, 0, Horizon - 1);
      Colour c = above[static_cast<size_t>(sy) * Width + sx];
      const double streak = 0.82 + 0.32 * Fractal(x * 0.045, y * 0.9, 53, 3);
      c = Mix(c * (0.72 * streak), Colour{14, 18, 52}, 0.18 + 0.5 * near * near);

      // The glitter path under the sun: broken dashes that widen towards the viewer.
      const double path = std::exp(-std::pow((x - SunX) / (4 + 26 * near), 2));
      if (Fractal(x * 0.35, y * 1.9, 67, 2) > 0.62 - 0.2 * path && path > 0.05) {
        c = Mix(c, Colour{255, 206, 130}, path * (0.9 - 0.4 * near));
      }
      // A faint mist line where the water meets the land.
      c = Mix(c, Colour{210, 120, 120}, 0.25 * std::exp(-(y - Horizon) / 1.5));
      store(x, y, c);
    }
  }
  return picture;
}

IndexedPicture DefaultPicture() {
  QuantiseOptions options;
  options.fixed = ShowFixedEntries();
  return Quantise(DrawDuskScene(), options).picture;
}

}  // namespace kaaxtool

#include "menu/palette_dither.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/image_samples.h"

namespace paint16 {
namespace {

// A colour in linear light.
using Light = std::array<float, 3>;

void refine_seen_error(const Rgb* pixels, int width, int height, std::uint8_t* out, std::size_t stride);

}  // namespace

void dither_to_palette(const Rgb* pixels, int width, int height, std::uint8_t* out, std::size_t stride) {
  diffuse_to_palette(pixels, width, height, out, stride);
  refine_seen_error(pixels, width, height, out, stride);
}

namespace {

// The light of an sRGB colour.
Light light_of(const Rgb& c) {
  const std::array<float, 256>& linear = linear_of_srgb_bytes();
  return {linear[c.r], linear[c.g], linear[c.b]};
}

// The palette in linear light.
std::array<Light, 16> palette_light() {
  std::array<Light, 16> palette{};
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    palette[i] = light_of(kPalette[i]);
  }
  return palette;
}

// OKLab, where distance follows what is seen.
Light oklab_of(const Light& c) {
  const float l = std::cbrt(0.4122214708f * c[0] + 0.5363325363f * c[1] + 0.0514459929f * c[2]);
  const float m = std::cbrt(0.2119034982f * c[0] + 0.6806995451f * c[1] + 0.1073969566f * c[2]);
  const float s = std::cbrt(0.0883024619f * c[0] + 0.2817188376f * c[1] + 0.6299787005f * c[2]);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

// How far past what the palette reaches (0 to 1 in each channel) the error
// a pixel carries may take it: enough to mix a colour near the edge of what
// the palette reaches, too little to build up where it cannot be mixed.
constexpr float kErrorReach = 0.05f;
// Hue and chroma count twice lightness in the choice of colour, so that a
// grey is mixed of greys and a dark tone is not grained with colour.
constexpr float kChromaWeight = 2;

}  // namespace

// Floyd-Steinberg error diffusion in linear light: each pixel's colour with
// the error that reaches it takes the palette colour nearest in OKLab; what
// that leaves out goes on to the pixels right of it and below: 7/16 right,
// 3/16 below left, 5/16 below, 1/16 below right. The colour with its error
// is first held within kErrorReach of what the palette reaches, so that a
// colour it cannot mix (a pure red) does not carry error without bound past
// its shape's edge.
void diffuse_to_palette(const Rgb* pixels, int width, int height, std::uint8_t* out, std::size_t stride) {
  const std::array<Light, 16> palette = palette_light();
  std::array<Light, 16> palette_lab{};
  for (std::size_t i = 0; i < palette.size(); ++i) palette_lab[i] = oklab_of(palette[i]);
  // The error that reaches this row and the next, with a pixel to spare at each end.
  std::vector<Light> here(static_cast<std::size_t>(width) + 2), next(here.size());
  for (int y = 0; y < height; ++y) {
    std::fill(next.begin(), next.end(), Light{0, 0, 0});
    for (int i = 0; i < width; ++i) {
      const Light source = light_of(pixels[static_cast<std::size_t>(y) * width + i]);
      Light want{};
      Light reachable{};
      for (int k = 0; k < 3; ++k) {
        want[k] = std::clamp(source[k] + here[i + 1][k], -kErrorReach, 1 + kErrorReach);
        reachable[k] = std::clamp(want[k], 0.0f, 1.0f);
      }
      const Light lab = oklab_of(reachable);
      int best = 0;
      float best_d = std::numeric_limits<float>::max();
      for (int p = 0; p < 16; ++p) {
        const float dl = lab[0] - palette_lab[p][0];
        const float da = lab[1] - palette_lab[p][1];
        const float db = lab[2] - palette_lab[p][2];
        const float d = dl * dl + kChromaWeight * (da * da + db * db);
        if (d < best_d) {
          best_d = d;
          best = p;
        }
      }
      out[static_cast<std::size_t>(y) * stride + i] = static_cast<std::uint8_t>(best);
      for (int k = 0; k < 3; ++k) {
        const float e = want[k] - palette[best][k];
        here[i + 2][k] += e * 7 / 16;
        next[i][k] += e * 3 / 16;
        next[i + 1][k] += e * 5 / 16;
        next[i + 2][k] += e * 1 / 16;
      }
    }
    std::swap(here, next);
  }
}

namespace {

// Passes over the picture at most; nearly all changes come in the first few.
constexpr int kMostPasses = 8;
// A change is made only when it lowers the seen error by more than this,
// so that rounding cannot make a pixel go to and fro.
constexpr float kLeastGain = 1e-3f;
// Lightness counts this many times over in the seen error, as the eye sees
// finer detail and grain in lightness than in colour.
constexpr double kLightnessWeight = 4;
// The eye's blur: a Gaussian of sigma 1 px, cut off 2 px out, which holds
// 98% of its weight and does as well as 3 px out in two thirds of the time.
constexpr int kBlurRadius = 2;
constexpr int kBlurSide = 2 * kBlurRadius + 1;
// The neighbours a pixel may trade colours with: right, below, below right
// and below left, so that each pair is tried once a pass.
constexpr int kNeighbours = 4;
constexpr int kStep[kNeighbours][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
// Sets of palette colours, a bit for each.
constexpr std::uint16_t kAnyColour = 0xffff;
constexpr std::uint16_t kGreys = 1U << BLACK | 1U << DARKGRAY | 1U << LIGHTGRAY | 1U << WHITE;

// The blur's weights along one axis, e^(-d²/2) for d up to kBlurRadius,
// written out so that every machine has the same ones, and summing to 1;
// a weight of the square is the product of its two.
std::array<double, kBlurSide> blur_weights_1d() {
  static constexpr double kExpHalf[kBlurRadius + 1] = {1.0, 0.60653065971263342, 0.13533528323661270};
  double sum = 0;
  for (int d = -kBlurRadius; d <= kBlurRadius; ++d) sum += kExpHalf[std::abs(d)];
  std::array<double, kBlurSide> weights{};
  for (int d = -kBlurRadius; d <= kBlurRadius; ++d) weights[d + kBlurRadius] = kExpHalf[std::abs(d)] / sum;
  return weights;
}

std::array<float, kBlurSide * kBlurSide> blur_weights() {
  const std::array<double, kBlurSide> w = blur_weights_1d();
  std::array<float, kBlurSide * kBlurSide> weights{};
  for (int dy = 0; dy < kBlurSide; ++dy)
    for (int dx = 0; dx < kBlurSide; ++dx) weights[dy * kBlurSide + dx] = static_cast<float>(w[dy] * w[dx]);
  return weights;
}

// The cube root by Newton's method, with the same result on every machine.
double cube_root(double t) {
  if (t <= 0) return 0;
  int e = 0;
  double m = std::frexp(t, &e);  // t = m * 2^e, m in [0.5, 1)
  while (e % 3 != 0) {
    m *= 2;
    --e;
  }
  double r = 0.5 + 0.5 * m;  // near the root of m, which lies in [0.5, 2)
  for (int i = 0; i < 6; ++i) r -= (r * r * r - m) / (3 * r * r);
  return std::ldexp(r, e / 3);
}

// Weights along one axis, for the offsets -kBlurRadius to kBlurRadius.
using Kernel = std::array<float, kBlurSide>;

// The blur's weight at d times its weight at d - offset, along one axis:
// with it, the sums of the blur's products over the field are blurs too.
Kernel blur_product(int offset) {
  const std::array<double, kBlurSide> w = blur_weights_1d();
  Kernel product{};
  for (int d = -kBlurRadius; d <= kBlurRadius; ++d) {
    if (std::abs(d - offset) <= kBlurRadius) {
      product[d + kBlurRadius] = static_cast<float>(w[d + kBlurRadius] * w[d - offset + kBlurRadius]);
    }
  }
  return product;
}

// A symmetric 3x3 matrix, as its six entries: 00, 11, 22, 01, 02, 12.
using Metric = std::array<float, 6>;

Light times(const Metric& m, const Light& v) {
  return {m[0] * v[0] + m[3] * v[1] + m[4] * v[2], m[3] * v[0] + m[1] * v[1] + m[5] * v[2],
          m[4] * v[0] + m[5] * v[1] + m[2] * v[2]};
}
float dot(const Light& a, const Light& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Light minus(const Light& a, const Light& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// A change of a pixel from one palette colour to another: the change of
// light a, and the products of its channels by which a.M.a is a sum.
struct Step {
  Light light;
  std::array<float, 6> products;
};
using Steps = std::array<std::array<Step, 16>, 16>;  // [from][to]

Steps palette_steps(const std::array<Light, 16>& palette) {
  Steps steps{};
  for (int from = 0; from < 16; ++from)
    for (int to = 0; to < 16; ++to) {
      const Light a = minus(palette[to], palette[from]);
      steps[from][to] = {a, {a[0] * a[0], a[1] * a[1], a[2] * a[2], 2 * a[0] * a[1], 2 * a[0] * a[2], 2 * a[1] * a[2]}};
    }
  return steps;
}

// a.M.a for the step's a.
float quadratic(const Metric& m, const Step& step) {
  float sum = 0;
  for (int k = 0; k < 6; ++k) sum += m[k] * step.products[k];
  return sum;
}

// How much a small change of colour, in linear light, near `light` counts
// to the eye: the square of the change of its CIELAB colour, lightness
// counted kLightnessWeight times over, and the change of chroma and hue
// counted less on strong colours, as CIEDE2000 counts them.
Metric metric_at(const Light& light) {
  // sRGB to XYZ, each row divided by the white's.
  static constexpr double kToXyz[3][3] = {{0.4124564 / 0.95047, 0.3575761 / 0.95047, 0.1804375 / 0.95047},
                                          {0.2126729, 0.7151522, 0.0721750},
                                          {0.0193339 / 1.08883, 0.1191920 / 1.08883, 0.9503041 / 1.08883}};
  constexpr double kEdge = 216.0 / 24389;  // (6/29)^3, where the cube root gives way to a line
  double f[3], slope[3];
  for (int r = 0; r < 3; ++r) {
    const double t = kToXyz[r][0] * light[0] + kToXyz[r][1] * light[1] + kToXyz[r][2] * light[2];
    if (t > kEdge) {
      f[r] = cube_root(t);
      slope[r] = 1 / (3 * f[r] * f[r]);
    } else {
      slope[r] = 24389.0 / 3132;  // 1 / (3 (6/29)^2)
      f[r] = t * slope[r] + 4.0 / 29;
    }
  }
  const double a = 500 * (f[0] - f[1]);
  const double b = 200 * (f[1] - f[2]);
  const double chroma_weight = 1 / (1 + 0.045 * std::sqrt(a * a + b * b));
  // d(L, a, b) / d(linear RGB), weighed.
  double j[3][3];
  for (int c = 0; c < 3; ++c) {
    const double dx = slope[0] * kToXyz[0][c];
    const double dy = slope[1] * kToXyz[1][c];
    const double dz = slope[2] * kToXyz[2][c];
    j[0][c] = kLightnessWeight * 116 * dy;
    j[1][c] = chroma_weight * 500 * (dx - dy);
    j[2][c] = chroma_weight * 200 * (dy - dz);
  }
  const auto entry = [&](int p, int q) {
    return static_cast<float>(j[0][p] * j[0][q] + j[1][p] * j[1][q] + j[2][p] * j[2][q]);
  };
  return {entry(0, 0), entry(1, 1), entry(2, 2), entry(0, 1), entry(0, 2), entry(1, 2)};
}

// The refinement of a dithered picture, a direct binary search in colour.
// The seen error is the sum, over the picture and a margin as wide as the
// blur around it, of the blurred difference between picture and image,
// weighed by the metric at the blurred image. For a change `a` of one
// pixel's light that error changes by 2 a.g + a.M.a, where g is the blurred,
// weighed difference about the pixel and M the blur's squared weights over
// the metrics about it; so each pixel tries every colour at the cost of a
// few products. A pair of neighbours may also trade colours, which moves a
// dot without changing how much of each colour there is; that takes the
// cross term of the two changes, kept for each pair like M.
class SeenError {
 public:
  SeenError(const Rgb* pixels, int width, int height, std::uint8_t* out, std::size_t stride);
  void refine();

 private:
  std::size_t field_at(int x, int y) const {
    return static_cast<std::size_t>(y + kBlurRadius) * field_width_ + static_cast<std::size_t>(x + kBlurRadius);
  }
  std::size_t pixel_at(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
  std::uint8_t& index_at(int x, int y) { return out_[static_cast<std::size_t>(y) * stride_ + x]; }
  float weight(int dx, int dy) const { return blur_[(dy + kBlurRadius) * kBlurSide + dx + kBlurRadius]; }
  template <class T>
  std::vector<T> convolved(const std::vector<T>& field, const Kernel& along_x, const Kernel& along_y, int x0, int x1,
                           int y0, int y1) const;
  Light gradient(int x, int y);
  void change(int x, int y, const Light& a);
  bool improve(int x, int y);

  const int width_, height_;
  std::uint8_t* const out_;
  const std::size_t stride_;
  const int field_width_, field_height_;
  const std::array<Light, 16> palette_ = palette_light();
  const Steps steps_ = palette_steps(palette_);
  const std::array<float, kBlurSide * kBlurSide> blur_ = blur_weights();
  std::vector<std::uint16_t> allowed_;    // each pixel's colours, a bit each
  std::vector<Metric> metric_;            // the field's
  std::vector<Light> difference_;         // the field's seen difference
  std::vector<Light> weighed_;            // the metric times the seen difference
  std::vector<Metric> spread_;            // each pixel's M
  std::vector<std::array<Metric, kNeighbours>> shared_;  // each pixel's cross term with each neighbour
  std::vector<Light> gradient_;           // each pixel's g, where known
  std::vector<bool> gradient_known_;
  std::vector<int> stale_;                // the last pass that must look at each pixel
  int pass_ = 0;
};

void refine_seen_error(const Rgb* pixels, int width, int height, std::uint8_t* out, std::size_t stride) {
  if (width <= 0 || height <= 0) return;
  SeenError(pixels, width, height, out, stride).refine();
}

SeenError::SeenError(const Rgb* pixels, int width, int height, std::uint8_t* out, std::size_t stride)
    : width_(width),
      height_(height),
      out_(out),
      stride_(stride),
      field_width_(width + 2 * kBlurRadius),
      field_height_(height + 2 * kBlurRadius),
      allowed_(static_cast<std::size_t>(width) * height, kAnyColour),
      shared_(allowed_.size(), std::array<Metric, kNeighbours>{}),
      gradient_(allowed_.size()),
      gradient_known_(allowed_.size()),
      stale_(allowed_.size(), 0) {
  const std::size_t field_size = static_cast<std::size_t>(field_width_) * field_height_;
  // The image in linear light, white beyond its edges as the picture around it is.
  std::vector<Light> image(field_size, Light{1, 1, 1});
  std::vector<Light> difference(field_size, Light{0, 0, 0});
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const Rgb c = pixels[pixel_at(x, y)];
      image[field_at(x, y)] = light_of(c);
      // A pixel of a palette colour keeps it: it has no error of its own,
      // and the white around a shape stays white. A grey is mixed of greys.
      if (c.r == c.g && c.g == c.b) allowed_[pixel_at(x, y)] = kGreys;
      for (std::size_t p = 0; p < kPalette.size(); ++p) {
        if (kPalette[p].r == c.r && kPalette[p].g == c.g && kPalette[p].b == c.b) {
          allowed_[pixel_at(x, y)] = static_cast<std::uint16_t>(1U << p);
          index_at(x, y) = static_cast<std::uint8_t>(p);
        }
      }
      difference[field_at(x, y)] = minus(palette_[index_at(x, y)], image[field_at(x, y)]);
    }
  Kernel blur{};
  for (int d = 0; d < kBlurSide; ++d) blur[d] = static_cast<float>(blur_weights_1d()[d]);
  const int right = width_ + kBlurRadius, bottom = height_ + kBlurRadius;
  const std::vector<Light> seen_image = convolved(image, blur, blur, -kBlurRadius, right, -kBlurRadius, bottom);
  difference_ = convolved(difference, blur, blur, -kBlurRadius, right, -kBlurRadius, bottom);
  metric_.resize(field_size);
  weighed_.resize(field_size);
  for (std::size_t i = 0; i < field_size; ++i) {
    metric_[i] = metric_at(seen_image[i]);
    weighed_[i] = times(metric_[i], difference_[i]);
  }
  // M and the cross terms are sums over the field of the metric times the
  // blur's weights about the two pixels, and so blurs of the metric by the
  // products of those weights.
  spread_ = convolved(metric_, blur_product(0), blur_product(0), 0, width_, 0, height_);
  for (int n = 0; n < kNeighbours; ++n) {
    const std::vector<Metric> cross =
        convolved(metric_, blur_product(kStep[n][0]), blur_product(kStep[n][1]), 0, width_, 0, height_);
    for (std::size_t i = 0; i < cross.size(); ++i) shared_[i][n] = cross[i];
  }
}

// The field convolved by the two kernels, over x0 <= x < x1 and
// y0 <= y < y1, row by row; nothing beyond the field counts.
template <class T>
std::vector<T> SeenError::convolved(const std::vector<T>& field, const Kernel& along_x, const Kernel& along_y, int x0,
                                    int x1, int y0, int y1) const {
  const int columns = x1 - x0;
  const int top = std::max(y0 - kBlurRadius, -kBlurRadius);
  const int bottom = std::min(y1 + kBlurRadius, height_ + kBlurRadius);
  std::vector<T> across(static_cast<std::size_t>(columns) * (bottom - top), T{});
  for (int y = top; y < bottom; ++y)
    for (int x = x0; x < x1; ++x) {
      T& sum = across[static_cast<std::size_t>(y - top) * columns + (x - x0)];
      for (int d = -kBlurRadius; d <= kBlurRadius; ++d) {
        if (x + d < -kBlurRadius || x + d >= width_ + kBlurRadius) continue;
        const T& v = field[field_at(x + d, y)];
        for (std::size_t k = 0; k < v.size(); ++k) sum[k] += along_x[d + kBlurRadius] * v[k];
      }
    }
  std::vector<T> out(static_cast<std::size_t>(columns) * (y1 - y0), T{});
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      T& sum = out[static_cast<std::size_t>(y - y0) * columns + (x - x0)];
      for (int d = -kBlurRadius; d <= kBlurRadius; ++d) {
        if (y + d < top || y + d >= bottom) continue;
        const T& v = across[static_cast<std::size_t>(y + d - top) * columns + (x - x0)];
        for (std::size_t k = 0; k < v.size(); ++k) sum[k] += along_y[d + kBlurRadius] * v[k];
      }
    }
  return out;
}

// g for the pixel (x, y).
Light SeenError::gradient(int x, int y) {
  if (gradient_known_[pixel_at(x, y)]) return gradient_[pixel_at(x, y)];
  Light g{0, 0, 0};
  for (int dy = -kBlurRadius; dy <= kBlurRadius; ++dy) {
    const Light* row = &weighed_[field_at(x - kBlurRadius, y + dy)];
    const float* w = &blur_[static_cast<std::size_t>((dy + kBlurRadius) * kBlurSide)];
    for (int dx = 0; dx < kBlurSide; ++dx)
      for (int k = 0; k < 3; ++k) g[k] += w[dx] * row[dx][k];
  }
  gradient_known_[pixel_at(x, y)] = true;
  return gradient_[pixel_at(x, y)] = g;
}

// Changes the pixel (x, y) by `a`, and marks the pixels whose choice that may change.
void SeenError::change(int x, int y, const Light& a) {
  for (int dy = -kBlurRadius; dy <= kBlurRadius; ++dy)
    for (int dx = -kBlurRadius; dx <= kBlurRadius; ++dx) {
      const std::size_t f = field_at(x + dx, y + dy);
      for (int k = 0; k < 3; ++k) difference_[f][k] += weight(dx, dy) * a[k];
      weighed_[f] = times(metric_[f], difference_[f]);
    }
  // The g of pixels this near changes, and with it what they and their
  // neighbours choose.
  constexpr int kReach = 2 * kBlurRadius;
  for (int sy = std::max(0, y - kReach - 1); sy <= std::min(height_ - 1, y + kReach + 1); ++sy)
    for (int sx = std::max(0, x - kReach - 1); sx <= std::min(width_ - 1, x + kReach + 1); ++sx) {
      stale_[pixel_at(sx, sy)] = pass_ + 1;
      if (std::abs(sx - x) <= kReach && std::abs(sy - y) <= kReach) gradient_known_[pixel_at(sx, sy)] = false;
    }
}

// Gives the pixel (x, y) the colour, or trades colours with the neighbour,
// that lowers the seen error most, if any does; whether one did.
bool SeenError::improve(int x, int y) {
  const Light g = gradient(x, y);
  const std::uint8_t index = index_at(x, y);
  const Metric& m = spread_[pixel_at(x, y)];
  const auto& changes = steps_[index];
  const unsigned allowed = allowed_[pixel_at(x, y)];
  int best = index;
  int trade = -1;  // the neighbour traded with, or none
  float best_change = -kLeastGain;
  for (int p = 0; p < 16; ++p) {
    if ((allowed >> p & 1) == 0) continue;
    const float change = 2 * dot(changes[p].light, g) + quadratic(m, changes[p]);
    if (change < best_change) {
      best_change = change;
      best = p;
    }
  }
  for (int n = 0; n < kNeighbours; ++n) {
    const int nx = x + kStep[n][0], ny = y + kStep[n][1];
    if (nx < 0 || nx >= width_ || ny >= height_) continue;
    const std::uint8_t other = index_at(nx, ny);
    if (other == index || (allowed >> other & 1) == 0 || (allowed_[pixel_at(nx, ny)] >> index & 1) == 0) continue;
    // This pixel changes by a and the neighbour by -a.
    const Step& a = changes[other];
    const Metric& mn = spread_[pixel_at(nx, ny)];
    const Metric& cross = shared_[pixel_at(x, y)][n];
    Metric both{};
    for (int k = 0; k < 6; ++k) both[k] = m[k] + mn[k] - 2 * cross[k];
    const float change = 2 * dot(a.light, minus(g, gradient(nx, ny))) + quadratic(both, a);
    if (change < best_change) {
      best_change = change;
      best = other;
      trade = n;
    }
  }
  if (best == index) return false;
  const Light& a = changes[best].light;
  if (trade >= 0) {
    const int nx = x + kStep[trade][0], ny = y + kStep[trade][1];
    index_at(nx, ny) = index;
    change(nx, ny, Light{-a[0], -a[1], -a[2]});
  }
  index_at(x, y) = static_cast<std::uint8_t>(best);
  change(x, y, a);
  return true;
}

// Passes over the picture until no pixel changes; after the first, a pass
// looks only at pixels near a change, as the others would choose as before.
void SeenError::refine() {
  for (pass_ = 0; pass_ < kMostPasses; ++pass_) {
    bool changed = false;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const std::uint16_t allowed = allowed_[pixel_at(x, y)];
        if ((allowed & (allowed - 1)) != 0 && stale_[pixel_at(x, y)] >= pass_) changed |= improve(x, y);
      }
    if (!changed) break;
  }
}

}  // namespace
}  // namespace paint16

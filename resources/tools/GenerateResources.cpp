// Draws the images shipped in resources/ with the engine's own PNG encoder:
//   app_icon, splash_logo, User/default_user and User/default_avtar/0..7.
// Usage: generate_resources <resources folder>
// Shapes are exact geometry (a letter B built from bars and half rings, circles, a rounded
// square), sampled 4 × 4 per pixel for smooth edges.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/device/File.h"
#include "engine/image/Texture2D.h"

using engine::Color;

namespace {

constexpr Color kIndigo{0.227f, 0.286f, 0.671f};      // #3A49AB
constexpr Color kIndigoDark{0.102f, 0.137f, 0.494f};  // #1A237E
constexpr Color kGold{0.949f, 0.718f, 0.020f};        // #F2B705
constexpr Color kWhite{1, 1, 1};

// A layer: coverage test at a point of the unit square (y up) and its colour there.
struct Layer {
    // Write asks for the colour only at points that pass this test.
    std::function<bool(float, float)> inside;
    std::function<Color(float, float)> color;
};

bool InCircle(float x, float y, float cx, float cy, float r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool InRect(float x, float y, float x0, float y0, float x1, float y1) {
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

bool InRoundedSquare(float x, float y, float margin, float radius) {
    // lo and hi bound the inner square that holds the corner centres; dx and dy are how far the
    // point lies outside it, and together they must fit within the radius. With margin 0.02 and
    // radius 0.2 the inner square runs from 0.22 to 0.78: (0.05, 0.5) is 0.17 away and inside,
    // (0.05, 0.05) is about 0.24 away and outside.
    float lo = margin + radius, hi = 1 - margin - radius;
    float dx = std::fmax(std::fmax(lo - x, x - hi), 0.f), dy = std::fmax(std::fmax(lo - y, y - hi), 0.f);
    return x >= margin && x <= 1 - margin && y >= margin && y <= 1 - margin &&
           dx * dx + dy * dy <= radius * radius;
}

// The letter B in the box [0.30, 0.70] × [0.20, 0.80]: a stem, three bars and two half rings.
bool InLetterB(float x, float y) {
    constexpr float t = 0.11f, stem = 0.30f, bowlX = 0.50f;
    if (InRect(x, y, stem, 0.20f, stem + t, 0.80f)) return true;
    auto bowl = [&](float bottom, float top) {
        float r = (top - bottom) / 2, cy = bottom + r;
        // Left of bowlX only the two bars count; without this split the left half of the ring
        // would show as well.
        if (x <= bowlX)
            return InRect(x, y, stem, top - t, bowlX, top) || InRect(x, y, stem, bottom, bowlX, bottom + t);
        float d = std::hypot(x - bowlX, y - cy);
        return d <= r && d >= r - t;
    };
    // The bowls overlap by exactly t, from 0.49 to 0.60, so both draw the same middle bar. Their
    // radii are 0.155 and 0.20, so the upper one reaches x = 0.655 and the lower one 0.70.
    return bowl(0.49f, 0.80f) || bowl(0.20f, 0.60f);
}

// The letter scaled by `s` about the centre of the unit square.
bool InLetterBScaled(float x, float y, float s) {
    // Dividing the offset shrinks the letter when s is below 1: at 0.9, x = 0.68 is looked up at
    // 0.70, the letter's right edge. s must not be 0.
    return InLetterB(0.5f + (x - 0.5f) / s, 0.5f + (y - 0.5f) / s);
}

Color Vertical(Color top, Color bottom, float y) {
    return Color::Lerp(bottom, top, y);
}

bool Write(const std::string& path, int size, const std::vector<Layer>& layers) {
    engine::Texture2D texture(size, size, engine::TextureFormat::RGBA32, false);
    constexpr int n = 4;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            Color sum{0, 0, 0, 0};
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    // The samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel in each direction.
                    float x = (px + (sx + 0.5f) / n) / size, y = (py + (sy + 0.5f) / n) / size;
                    Color c{0, 0, 0, 0};
                    for (const auto& layer : layers) {
                        if (!layer.inside(x, y)) continue;
                        Color l = layer.color(x, y);
                        // Later layers cover earlier ones. A translucent colour has to lie on an
                        // opaque layer, because over the empty start it would be mixed with black.
                        c = Color::Lerp(c, Color{l.r, l.g, l.b, 1}, l.a);  // source over
                    }
                    // Premultiply so the average of samples keeps edge colours clean.
                    sum = sum + Color{c.r * c.a, c.g * c.a, c.b * c.a, c.a};
                }
            }
            sum = sum / (n * n);
            // Dividing by the alpha undoes the premultiplying: a pixel half covered by opaque gold
            // averages to red 0.4745 at alpha 0.5 and is stored as red 0.949 at alpha 0.5. A fully
            // empty pixel is stored as it is, which avoids a division by 0.
            texture.SetPixel(px, py,
                             sum.a > 0 ? Color{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a} : sum);
        }
    }
    if (auto written = engine::File::WriteAllBytes(path, texture.EncodeToPNG()); !written) {
        std::fprintf(stderr, "%s\n", written.Error().c_str());
        return false;
    }
    return true;
}

Layer Solid(std::function<bool(float, float)> inside, Color color) {
    return {std::move(inside), [color](float, float) { return color; }};
}

std::vector<Layer> Person(Color background) {
    // The body's test below captures this by copy, since the layers outlive the call and a
    // reference to the local would dangle.
    auto inBadge = [](float x, float y) { return InCircle(x, y, 0.5f, 0.5f, 0.5f); };
    return {
        Solid(inBadge, background),
        Solid([](float x, float y) { return InCircle(x, y, 0.5f, 0.62f, 0.17f); }, Color{1, 1, 1, 0.92f}),
        Solid(
            [inBadge](float x, float y) {
                // The body is an ellipse whose top is at 0.14 + 0.27 = 0.41, just below the head's
                // lowest point at 0.45. It runs past the picture's bottom edge, so the badge test
                // trims it to the disc.
                float dx = (x - 0.5f) / 0.32f, dy = (y - 0.14f) / 0.27f;
                return inBadge(x, y) && dx * dx + dy * dy <= 1;
            },
            Color{1, 1, 1, 0.92f}),
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    std::string root = argv[1];
    // The folder has to exist before the pictures are written. From here on, a failed step makes
    // the later ones be skipped and the exit code 1.
    bool ok = engine::Directory::CreateDirectory(root + "/User/default_avtar").Ok();

    ok =
        ok && Write(root + "/app_icon.png", 512,
                    {
                        {[](float x, float y) { return InRoundedSquare(x, y, 0.02f, 0.2f); },
                         [](float, float y) { return Vertical(kIndigo, kIndigoDark, y); }},
                        Solid(InLetterB, kWhite),
                        Solid([](float x, float y) { return InCircle(x, y, 0.775f, 0.255f, 0.055f); }, kGold),
                    });

    // The smaller disc over the gold one leaves a gold ring 0.035 wide, about 18 of the 512
    // pixels.
    ok = ok && Write(root + "/splash_logo.png", 512,
                     {
                         Solid([](float x, float y) { return InCircle(x, y, 0.5f, 0.5f, 0.48f); }, kGold),
                         {[](float x, float y) { return InCircle(x, y, 0.5f, 0.5f, 0.445f); },
                          [](float, float y) { return Vertical(kIndigo, kIndigoDark, y); }},
                         Solid([](float x, float y) { return InLetterBScaled(x, y, 0.9f); }, kWhite),
                     });

    ok = ok && Write(root + "/User/default_user.png", 256, Person(Color{0.62f, 0.64f, 0.68f}));

    // The index is also the file name, and the loop below runs to 8, so the list and that bound
    // have to change together.
    const Color palette[] = {
        kIndigo,                   // 0
        {0.000f, 0.537f, 0.482f},  // 1 teal
        {0.984f, 0.549f, 0.000f},  // 2 amber
        {0.839f, 0.200f, 0.420f},  // 3 rose
        {0.263f, 0.627f, 0.278f},  // 4 green
        {0.494f, 0.341f, 0.761f},  // 5 purple
        {0.329f, 0.431f, 0.478f},  // 6 slate
        {0.118f, 0.533f, 0.898f},  // 7 sky
    };
    for (int i = 0; i < 8 && ok; ++i)
        ok = Write(root + "/User/default_avtar/" + std::to_string(i) + ".png", 256, Person(palette[i]));
    return ok ? 0 : 1;
}

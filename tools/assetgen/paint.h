// Drawing toolkit shared by every picture: colours, rounded shapes, gradients, lettering, and
// rendering a picture to pixels at a given scale. Coordinates are design points, y downwards.
#pragma once

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

/// A full turn in radians.
constexpr double kTau = 2 * M_PI;

/// A colour with straight (not premultiplied) alpha, components 0..1.
struct Color {
  double r = 0, g = 0, b = 0, a = 1;  ///< components
};

/// A colour from 0xRRGGBB and an alpha.
Color hex(std::uint32_t rgb, double alpha = 1.0);
/// Linear blend: t = 0 gives a, t = 1 gives b.
Color mix(Color a, Color b, double t);
/// The colour with its alpha replaced.
Color withAlpha(Color c, double alpha);

/// The lettering face, owned by one thread (FreeType faces are not shared between threads).
class Fonts {
 public:
  /// Opens the font file (face 0 of a collection); throws std::runtime_error on failure.
  explicit Fonts(const std::string& path);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  /// The cairo face over the FreeType face.
  cairo_font_face_t* face() const { return face_; }

 private:
  cairo_font_face_t* face_ = nullptr;  // owns the FreeType face through its user data
};

/// What a picture is drawn with: a cairo context already scaled to design points.
struct Pen {
  cairo_t* cr = nullptr;         ///< the context, y downwards, origin top left
  const Fonts* fonts = nullptr;  ///< lettering face of this thread
  double w = 0;                  ///< picture width in points
  double h = 0;                  ///< picture height in points
};

/// Draws one picture.
using DrawFn = std::function<void(Pen&)>;
/// Every picture's drawer, by the picture's name in the catalogue.
using ArtBook = std::map<std::string, DrawFn>;

/// Draws another picture of w x h points into this one with its top left corner at (x, y).
void within(Pen& pen, double x, double y, double w, double h, const DrawFn& draw);

/// Sets the source colour.
void setColor(cairo_t* cr, Color c);
/// Adds a rounded rectangle to the path.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
/// Adds the arc of the ellipse centred on (cx, cy) with radii rx, ry from angle `from` to `to`
/// (radians, clockwise on screen) to the path, leaving the transform as it was for the stroke.
void ellipseArc(cairo_t* cr, double cx, double cy, double rx, double ry, double from, double to);
/// Adds a star of n points to the path.
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int n, double turn = 0);
/// Adds a heart shape centred on (cx, cy), about size across, to the path.
void heartPath(cairo_t* cr, double cx, double cy, double size);
/// Fills the current path with a vertical gradient between y0 (top colour) and y1; keeps the path.
void fillVertical(cairo_t* cr, double y0, double y1, Color top, Color bottom);
/// Fills the current path with a radial gradient from (cx, cy) outwards; keeps the path.
void fillRadial(cairo_t* cr, double cx, double cy, double r, Color inner, Color outer);
/// Strokes the current path with round joins and clears it.
void strokePath(cairo_t* cr, double width, Color c);
/// A soft glow disc: colour at the centre fading to transparent at radius r.
void glow(cairo_t* cr, double cx, double cy, double r, Color c);
/// The glossy top highlight of a rounded body inside (x, y, w, h).
void gloss(cairo_t* cr, double x, double y, double w, double h, double r, double strength = 0.45);

/// How lettering is drawn.
struct TextStyle {
  double size = 16;              ///< font size in points
  Color fill = {1, 1, 1, 1};     ///< face colour (top of the gradient when fill2 is set)
  Color fill2 = {0, 0, 0, 0};    ///< bottom colour of a vertical gradient; alpha 0 for flat
  Color outline = {0, 0, 0, 0};  ///< outline colour; alpha 0 for none
  double outlineWidth = 0;       ///< outline width in points (drawn outside the face)
  double bold = 0;               ///< extra stroke in the face colour to thicken thin fonts
  double shadow = 0;             ///< drop shadow offset in points, 0 for none
};

/// Draws UTF-8 text with its pen origin at (x, baseline); returns its advance.
double letterAt(Pen& pen, const std::string& text, double x, double baseline, const TextStyle& style);
/// Draws UTF-8 text centred on (cx, cy) (the visual middle of the ink) and returns its width.
double letter(Pen& pen, const std::string& text, double cx, double cy, const TextStyle& style);
/// How far the pen moves after text at a size (its advance), in points.
double advance(Pen& pen, const std::string& text, double size);
/// Where text's ink lies relative to its pen origin on the baseline (y downwards).
struct TextBox {
  double left = 0;    ///< ink's left edge from the origin
  double top = 0;     ///< ink's top from the baseline (negative: above it)
  double width = 0;   ///< ink width
  double height = 0;  ///< ink height
};
/// The ink box of text at a size.
TextBox measure(Pen& pen, const std::string& text, double size);

/// Renders a drawer into a new ARGB surface of (w x scale) x (h x scale) pixels.
cairo_surface_t* render(const DrawFn& draw, int w, int h, double scale, const Fonts& fonts);
/// Encodes a surface as PNG bytes (no time stamps, so equal pixels give equal bytes).
std::vector<unsigned char> encodePng(cairo_surface_t* surface);

}  // namespace assetgen

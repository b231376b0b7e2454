/*
 * Provides the drawing tools for the pictures: colours, paths, fills, lettering, and the step from
 * a drawing function to a surface and then to PNG bytes. render() sets up a scaled context and a
 * Pen, and the drawing function works through that Pen in design points. The path helpers add to
 * the context's current path, which a fill or stroke helper then paints. That path and the
 * selected font are state shared by successive calls, so their order matters.
 */
#include "paint.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <cairo-ft.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assetgen {

// Takes 0xRRGGBB: 0xffd23f gives red 1.0, green 210 / 255 = 0.82 and blue 63 / 255 = 0.25.
Color hex(std::uint32_t rgb, double alpha) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

// Blends all four channels, alpha too: t = 0 gives a and t = 1 gives b. Values of t outside that
// range are not clamped.
Color mix(Color a, Color b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color withAlpha(Color c, double alpha) {
  c.a = alpha;
  return c;
}

namespace {

// The FreeType face and library live as long as cairo keeps the font face, which may be longer
// than the Fonts object (cairo caches scaled fonts).
struct FaceOwner {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

// cairo tells user data apart by the address of the key, so the content is never set.
cairo_user_data_key_t faceOwnerKey;

// Called by cairo when the font face goes away. The face must be released before its library,
// which would otherwise free it first.
void releaseFace(void* data) {
  auto* owner = static_cast<FaceOwner*>(data);
  FT_Done_Face(owner->face);
  FT_Done_FreeType(owner->library);
  delete owner;
}

}  // namespace

// Until the font face exists, each failure has to undo the steps before it by hand, since the
// destructor does not run for an object whose constructor throws.
Fonts::Fonts(const std::string& path) {
  auto* owner = new FaceOwner;
  if (FT_Init_FreeType(&owner->library) != 0) {
    delete owner;
    throw std::runtime_error("FreeType does not start");
  }
  if (FT_New_Face(owner->library, path.c_str(), 0, &owner->face) != 0) {
    FT_Done_FreeType(owner->library);
    delete owner;
    throw std::runtime_error("cannot open font " + path);
  }
  face_ = cairo_ft_font_face_create_for_ft_face(owner->face, 0);
  // Passes the owner to cairo, which calls releaseFace() when the last reference to the font face
  // is gone.
  cairo_font_face_set_user_data(face_, &faceOwnerKey, owner, releaseFace);
}

Fonts::~Fonts() { cairo_font_face_destroy(face_); }

// Draws with (x, y) as the origin and w x h as the size the inner pen reports. Nothing is clipped
// to that box. Colour, font and transform return to their former values afterwards.
void within(Pen& pen, double x, double y, double w, double h, const DrawFn& draw) {
  cairo_save(pen.cr);
  cairo_translate(pen.cr, x, y);
  Pen inner{pen.cr, pen.fonts, w, h};
  draw(inner);
  cairo_restore(pen.cr);
}

void setColor(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The radius is limited to half of the shorter side: 100 x 20 with r = 15 uses 10, which gives
// round ends. cairo joins the four arcs with straight lines.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Puts 2 * n corners at equal angles, outer and inner in turn. With turn = 0 the first points
// straight up, as y grows downwards; n = 5 gives ten corners 36 degrees apart.
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int n, double turn) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < 2 * n; ++i) {
    double a = turn - M_PI / 2 + i * M_PI / n;
    double r = (i % 2 == 0) ? outer : inner;
    if (i == 0)
      cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

void heartPath(cairo_t* cr, double cx, double cy, double size) {
  double s = size / 2;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, cx, cy + s * 0.95);
  cairo_curve_to(cr, cx - s * 1.25, cy + s * 0.05, cx - s * 1.0, cy - s * 1.05, cx, cy - s * 0.45);
  cairo_curve_to(cr, cx + s * 1.0, cy - s * 1.05, cx + s * 1.25, cy + s * 0.05, cx, cy + s * 0.95);
  cairo_close_path(cr);
}

// Keeps the path, so that the caller can stroke the same shape afterwards. Parts above y0 or below
// y1 take the nearer end colour.
void fillVertical(cairo_t* cr, double y0, double y1, Color top, Color bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  // The context holds its own reference to the pattern while it is the source, so this one can be
  // dropped.
  cairo_pattern_destroy(p);
}

void fillRadial(cairo_t* cr, double cx, double cy, double r, Color inner, Color outer) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
  cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
}

// Neither radius may be zero: such a scale cannot be inverted and would put the context into an
// error state.
void ellipseArc(cairo_t* cr, double cx, double cy, double rx, double ry, double from, double to) {
  // The scale applies to the path only: restoring it before any stroke keeps lines even.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, from, to);
  cairo_restore(cr);
}

// Uses up the path, so a shape that also needs a fill must be filled first by a helper that keeps
// it.
void strokePath(cairo_t* cr, double width, Color c) {
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  setColor(cr, c);
  cairo_stroke(cr);
}

// Fades to the same colour at zero alpha: with c.a = 0.8 it is 0.44 at 35 % of the radius. The
// fill covers the whole current path, so none should be pending.
void glow(cairo_t* cr, double cx, double cy, double r, Color c) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, c.a);
  cairo_pattern_add_color_stop_rgba(p, 0.35, c.r, c.g, c.b, c.a * 0.55);
  cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// Lightens the upper part of a rounded box. For 100 x 40 with r = 10 the patch is 88 x 16.8 with a
// radius of 6. Saving the context does not set the current path aside, so a pending path would be
// filled as well.
void gloss(cairo_t* cr, double x, double y, double w, double h, double r, double strength) {
  cairo_save(cr);
  roundRect(cr, x + w * 0.06, y + h * 0.06, w * 0.88, h * 0.42, std::max(0.0, r - w * 0.04));
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h * 0.5);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, strength);
  cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.02);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

namespace {

// Hinting is off for shapes and metrics, so text keeps its proportions at each scale. Measuring
// and drawing both come through here, which makes their sizes agree.
void selectFont(Pen& pen, double size) {
  cairo_set_font_face(pen.cr, pen.fonts->face());
  cairo_set_font_size(pen.cr, size);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(pen.cr, o);
  cairo_font_options_destroy(o);
}

}  // namespace

// Returns the box of the visible ink relative to the start of the baseline, so y is normally
// negative. The font stays selected on the context.
TextBox measure(Pen& pen, const std::string& text, double size) {
  selectFont(pen, size);
  cairo_text_extents_t e;
  cairo_text_extents(pen.cr, text.c_str(), &e);
  return {e.x_bearing, e.y_bearing, e.width, e.height};
}

// Unlike the ink width of measure(), this counts spaces at the ends too, so it tells where
// following text starts.
double advance(Pen& pen, const std::string& text, double size) {
  selectFont(pen, size);
  cairo_text_extents_t e;
  cairo_text_extents(pen.cr, text.c_str(), &e);
  return e.x_advance;
}

// Here x and y are the start of the baseline. Shadow, outline and fill are painted in that order,
// each over the last. The result is the text's advance, without outline or bold.
double letterAt(Pen& pen, const std::string& text, double x, double y, const TextStyle& style) {
  cairo_t* cr = pen.cr;
  cairo_save(cr);
  selectFont(pen, style.size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  // Rebuilt for each layer, because the fill or stroke that ends a layer uses up the path.
  auto path = [&](double dx, double dy) {
    cairo_new_path(cr);
    cairo_move_to(cr, x + dx, y + dy);
    cairo_text_path(cr, text.c_str());
  };
  if (style.shadow > 0) {
    path(0, style.shadow);
    cairo_set_line_width(cr, style.outlineWidth * 2 + style.bold);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, withAlpha(style.outline.a > 0 ? style.outline : hex(0), 0.45));
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
  }
  if (style.outline.a > 0 && style.outlineWidth > 0) {
    path(0, 0);
    // A stroke lies half inside the glyph, hence the doubling. With outlineWidth 3 and bold 2 it
    // is 8 wide and reaches 4 outwards; the bold fill later covers 1 of these, leaving 3 visible.
    cairo_set_line_width(cr, style.outlineWidth * 2 + style.bold);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, style.outline);
    cairo_stroke(cr);
  }
  path(0, 0);
  if (style.fill2.a > 0) {
    // The gradient spans the ink of this text, not the font's full line height.
    double top = y + e.y_bearing;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, top + e.height);
    cairo_pattern_add_color_stop_rgba(p, 0, style.fill.r, style.fill.g, style.fill.b, style.fill.a);
    cairo_pattern_add_color_stop_rgba(p, 1, style.fill2.r, style.fill2.g, style.fill2.b, style.fill2.a);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
  } else {
    setColor(cr, style.fill);
  }
  if (style.bold > 0) {
    cairo_set_line_width(cr, style.bold);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  cairo_fill(cr);
  cairo_restore(cr);
  return e.x_advance;
}

double letter(Pen& pen, const std::string& text, double cx, double cy, const TextStyle& style) {
  selectFont(pen, style.size);
  cairo_text_extents_t e;
  cairo_text_extents(pen.cr, text.c_str(), &e);
  // Subtracting the bearing centres the ink itself: with width 40, bearing 2 and cx = 100 the text
  // starts at 78 and its ink covers 80 to 120.
  letterAt(pen, text, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing, style);
  return e.width;
}

// The drawing function works in points whatever the scale, so a larger scale gives a real
// rendering with more detail. Pixel sizes are rounded: 15 points at 1.5 give 23. The caller owns
// the surface returned.
cairo_surface_t* render(const DrawFn& draw, int w, int h, double scale, const Fonts& fonts) {
  int pw = static_cast<int>(std::lround(w * scale));
  int ph = static_cast<int>(std::lround(h * scale));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, scale, scale);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  Pen pen{cr, &fonts, double(w), double(h)};
  draw(pen);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  return s;
}

std::vector<unsigned char> encodePng(cairo_surface_t* surface) {
  std::vector<unsigned char> out;
  // Captures nothing, so it converts to the plain function pointer cairo expects; the output
  // vector arrives through the closure argument, and each chunk is appended to it.
  auto sink = [](void* closure, const unsigned char* data, unsigned int length) -> cairo_status_t {
    auto* v = static_cast<std::vector<unsigned char>*>(closure);
    v->insert(v->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  };
  if (cairo_surface_write_to_png_stream(surface, sink, &out) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("PNG encoding failed");
  return out;
}

}  // namespace assetgen

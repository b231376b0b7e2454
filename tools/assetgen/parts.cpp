/*
 * Draws the reusable pieces of the pictures straight onto a cairo context: balls, icons, buttons,
 * panels, coins, the basket and the night sky. Each piece is a stack of layers, from shadow
 * through body and shine to the dark outline, so the order of calls decides what covers what. The
 * layers share the context's single current path: strokes and plain fills empty it, while the
 * gradient fills keep it and need a cairo_new_path before the next shape. Bigger pieces reuse
 * smaller ones, as when buttons call drawGlyph and ball patterns call both drawGlyph and letter.
 * The basket comes in two calls, drawBasketBoard for what lies behind the ball and drawNet for
 * what lies in front.
 */
#include "parts.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

// Starts a sub-path of its own, so no line runs from the previous point to the arc and several
// circles can share one path and one fill.
void circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, kTau);
}

// Fills a path built by `path` with an outline drawn outside it first, so thin shapes keep
// their full face.
template <typename PathFn>
void outlinedFill(cairo_t* cr, PathFn path, Color fill, double outlineWidth, Color outline = ink::outline) {
  // A stroke straddles its path, so it is made twice as wide as the visible outline: with
  // outlineWidth 2 the stroke is 4 wide, the fill then hides the inner 2 and the outer 2 remain.
  // The fill also hides outline segments where parts of a shape overlap inside it.
  cairo_new_path(cr);
  path();
  cairo_set_line_width(cr, outlineWidth * 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  setColor(cr, outline);
  cairo_stroke(cr);
  // cairo_stroke has emptied the path, so the callback runs a second time. It must therefore add
  // the same geometry on each call and leave the transform as it found it.
  cairo_new_path(cr);
  path();
  setColor(cr, fill);
  cairo_fill(cr);
}

// Strokes a line path twice: a wide dark outline, then the face colour.
template <typename PathFn>
void outlinedStroke(cairo_t* cr, PathFn path, double width, Color fill, double outlineWidth) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_new_path(cr);
  path();
  // Both strokes follow the same centre line: width 10 with outlineWidth 2 gives a dark line of 14
  // under a face of 10, which leaves 2 visible on each side.
  cairo_set_line_width(cr, width + outlineWidth * 2);
  setColor(cr, ink::outline);
  cairo_stroke(cr);
  cairo_new_path(cr);
  path();
  cairo_set_line_width(cr, width);
  setColor(cr, fill);
  cairo_stroke(cr);
}

// Paints the ball's surface without shading or rim. The caller must already have clipped to the
// disc, because backgrounds are laid with cairo_paint and many shapes run well past R. Looks 1 to
// 7 ignore phase; looks 101 to 105 have a brighter state for phase 2 and treat other phases as
// rest. Line widths and colours are left changed, which drawBall undoes with its restore.
void ballPattern(Pen& pen, double cx, double cy, double R, int look, int phase) {
  cairo_t* cr = pen.cr;
  // Seams scale with the ball but stay at least 0.9 wide: R = 20 gives 1.5, while R = 10 would
  // give 0.75 and is raised to 0.9.
  double seam = std::max(0.9, R * 0.075);
  auto fillAll = [&](Color c) {
    setColor(cr, c);
    cairo_paint(cr);
  };
  switch (look) {
    case 1: {  // basketball
      fillAll(ink::orange);
      cairo_set_line_width(cr, seam);
      setColor(cr, withAlpha(ink::outline, 0.85));
      cairo_move_to(cr, cx - R, cy);
      cairo_line_to(cr, cx + R, cy);
      cairo_move_to(cr, cx, cy - R);
      cairo_line_to(cr, cx, cy + R);
      cairo_stroke(cr);
      for (int s : {-1, 1}) {
        cairo_new_sub_path(cr);
        // The circle's centre lies outside the ball; its near edge crosses at 1.55R - 1.2R = 0.35R
        // from the middle, which leaves one curved seam on each side.
        cairo_arc(cr, cx + s * R * 1.55, cy, R * 1.2, 0, kTau);
        cairo_stroke(cr);
      }
      break;
    }
    case 2: {  // beach ball: six coloured wedges around a white cap
      const Color wedge[6] = {ink::red, ink::cream, ink::sky, ink::cream, ink::yellow, ink::cream};
      // The wedges meet at this off-centre pole. They reach 3R from it, and even the middle of a
      // wedge's straight outer edge is about 2.6R away, so together they cover the whole disc and
      // no background is needed.
      double px = cx - R * 0.15, py = cy - R * 0.55;
      for (int i = 0; i < 6; ++i) {
        double a0 = i * kTau / 6 + 0.3, a1 = (i + 1) * kTau / 6 + 0.3;
        cairo_move_to(cr, px, py);
        cairo_line_to(cr, px + 3 * R * std::cos(a0), py + 3 * R * std::sin(a0));
        cairo_line_to(cr, px + 3 * R * std::cos(a1), py + 3 * R * std::sin(a1));
        cairo_close_path(cr);
        setColor(cr, wedge[i]);
        cairo_fill(cr);
      }
      circle(cr, px, py, R * 0.2);
      setColor(cr, ink::cream);
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, seam * 0.8);
      setColor(cr, withAlpha(ink::outline, 0.6));
      cairo_stroke(cr);
      break;
    }
    case 3: {  // volleyball: three curved panels
      fillAll(hex(0xf6f1e4));
      const Color panel[3] = {hex(0x3d7bff), hex(0xffc43d), hex(0xf6f1e4)};
      for (int i = 0; i < 3; ++i) {
        // Panels are drawn from the ball's centre in a frame turned by 120 degrees each time; the
        // save and restore around each one keep the turns from adding up.
        double a = i * kTau / 3 - M_PI / 2;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, a);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, R * 0.6, -R * 0.3, R * 0.9, R * 0.2, R * 1.2, R * 0.9);
        cairo_line_to(cr, -R * 0.2, R * 1.4);
        cairo_curve_to(cr, -R * 0.1, R * 0.8, -R * 0.1, R * 0.3, 0, 0);
        setColor(cr, panel[i]);
        // The third panel has the background's colour, so only its seam shows. The path is kept
        // here so that the same edge can be stroked.
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, seam);
        setColor(cr, withAlpha(ink::outline, 0.7));
        cairo_stroke(cr);
        cairo_restore(cr);
      }
      break;
    }
    case 4: {  // tennis ball
      fillAll(hex(0xcdf23a));
      cairo_set_line_width(cr, seam * 1.6);
      setColor(cr, hex(0xfffbe6));
      for (int s : {-1, 1}) {
        cairo_new_sub_path(cr);
        // The two circles are shifted vertically in opposite directions, which tilts the pair of
        // seams; each passes about 0.41R from the centre.
        cairo_arc(cr, cx + s * R * 1.35, cy - s * R * 0.15, R * 0.95, 0, kTau);
        cairo_stroke(cr);
      }
      break;
    }
    case 5: {  // star ball
      fillAll(ink::purple);
      starPath(cr, cx, cy, R * 0.62, R * 0.27, 5);
      setColor(cr, ink::yellow);
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, seam);
      setColor(cr, withAlpha(ink::outline, 0.7));
      cairo_stroke(cr);
      for (int i = 0; i < 5; ++i) {
        // The extra pi/5 is half a step, so the small stars sit at -54, 18, 90 degrees and so on,
        // midway between the fifths counted from straight up. They gather in one path and are
        // filled together after the loop.
        double a = i * kTau / 5 + M_PI / 5 - M_PI / 2;
        starPath(cr, cx + R * 0.8 * std::cos(a), cy + R * 0.8 * std::sin(a), R * 0.12, R * 0.05, 4);
      }
      setColor(cr, hex(0xe6d7ff));
      cairo_fill(cr);
      break;
    }
    case 6: {  // polka dots
      fillAll(ink::pink);
      setColor(cr, hex(0xfff0f6));
      // Each row is x, y and radius in units of R. Some dots near the rim run past it, such as
      // 0.95 + 0.15 = 1.10, and are cut off by the clip.
      const double dots[][3] = {{0, 0, 0.28},       {-0.62, -0.4, 0.2},  {0.6, -0.45, 0.2},
                                {-0.55, 0.55, 0.2}, {0.58, 0.55, 0.2},   {0, -0.85, 0.16},
                                {0, 0.88, 0.16},    {-0.95, 0.05, 0.15}, {0.95, 0.05, 0.15}};
      for (const auto& d : dots) circle(cr, cx + d[0] * R, cy + d[1] * R, d[2] * R);
      cairo_fill(cr);
      break;
    }
    case 7: {  // striped ball
      fillAll(ink::teal);
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_rotate(cr, -0.5);
      setColor(cr, hex(0xf2fffb));
      // The band is 4R long so that its ends stay outside the disc after the turn. It spans -0.32R
      // to 0.32R, and the two darker strips cover its outer 0.1R on each side.
      cairo_rectangle(cr, -2 * R, -R * 0.32, 4 * R, R * 0.64);
      cairo_fill(cr);
      setColor(cr, hex(0x148f86));
      cairo_rectangle(cr, -2 * R, -R * 0.32, 4 * R, R * 0.1);
      cairo_rectangle(cr, -2 * R, R * 0.22, 4 * R, R * 0.1);
      cairo_fill(cr);
      cairo_restore(cr);
      break;
    }
    case 101: {  // multiplier: red with a white "x2" badge
      fillAll(phase == 2 ? hex(0xff5a62) : ink::red);
      // Badge and lettering grow by the same factor, so the text keeps its fit: with R = 20 the
      // badge radius goes from 12.4 to about 13.9.
      double s = phase == 2 ? 1.12 : 1.0;
      circle(cr, cx, cy, R * 0.62 * s);
      setColor(cr, ink::cream);
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, seam);
      setColor(cr, ink::outline);
      cairo_stroke(cr);
      TextStyle t;
      t.size = R * 0.82 * s;
      t.fill = hex(0xd81b2b);
      t.bold = R * 0.06;
      letter(pen, "x2", cx, cy, t);
      break;
    }
    case 102: {  // ice: pale crystal with a snowflake
      cairo_pattern_t* p = cairo_pattern_create_linear(cx - R, cy - R, cx + R, cy + R);
      cairo_pattern_add_color_stop_rgb(p, 0, 0.86, 0.97, 1.0);
      cairo_pattern_add_color_stop_rgb(p, 1, phase == 2 ? 0.45 : 0.2, phase == 2 ? 0.78 : 0.62, 1.0);
      cairo_set_source(cr, p);
      cairo_paint(cr);
      // cairo_set_source holds its own reference to the pattern, so this one must be given up here
      // or it leaks. The other gradients created below are handled the same way.
      cairo_pattern_destroy(p);
      // facets
      setColor(cr, hex(0xffffff, 0.28));
      cairo_move_to(cr, cx - R, cy - R * 0.2);
      cairo_line_to(cr, cx - R * 0.1, cy - R);
      cairo_line_to(cr, cx + R * 0.3, cy - R);
      cairo_line_to(cr, cx - R, cy + R * 0.4);
      cairo_fill(cr);
      // drawGlyph takes a full size, not a radius: 1.36R makes arms 0.68R long, and 1.56R in phase
      // 2 makes them 0.78R.
      drawGlyph(pen, Glyph::Snowflake, cx, cy, (phase == 2 ? 1.56 : 1.36) * R, hex(0xffffff));
      break;
    }
    case 103: {  // fasten: orange with speed streaks and a bolt
      fillAll(phase == 2 ? hex(0xffa23a) : hex(0xff7a12));
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      // At rest the streaks start at -1.1R, behind the rim, and are cut by the clip; in phase 2
      // they slide right by a quarter of R. The middle one ends 0.2R earlier than its neighbours.
      double shift = phase == 2 ? R * 0.25 : 0;
      for (int i = 0; i < 3; ++i) {
        double y = cy - R * 0.45 + i * R * 0.45;
        cairo_move_to(cr, cx - R * 1.1 + shift, y);
        cairo_line_to(cr, cx - R * 0.2 + shift - (i == 1 ? R * 0.2 : 0), y);
      }
      cairo_set_line_width(cr, seam * 1.6);
      setColor(cr, hex(0xfff1c4, 0.9));
      cairo_stroke(cr);
      drawGlyph(pen, Glyph::Bolt, cx + R * 0.12, cy, (phase == 2 ? 1.76 : 1.6) * R,
                phase == 2 ? hex(0xfffbd0) : ink::yellow);
      break;
    }
    case 104: {  // golden: polished gold with an embossed star
      cairo_pattern_t* p = cairo_pattern_create_linear(cx, cy - R, cx, cy + R);
      // Only the top stop brightens in phase 2; the middle and bottom of the metal stay the same.
      cairo_pattern_add_color_stop_rgb(p, 0, 1.0, phase == 2 ? 0.97 : 0.9, phase == 2 ? 0.6 : 0.4);
      cairo_pattern_add_color_stop_rgb(p, 0.55, 1.0, 0.74, 0.1);
      cairo_pattern_add_color_stop_rgb(p, 1, 0.72, 0.42, 0.02);
      cairo_set_source(cr, p);
      cairo_paint(cr);
      cairo_pattern_destroy(p);
      circle(cr, cx, cy, R * 0.72);
      cairo_set_line_width(cr, seam);
      setColor(cr, hex(0xa86400, 0.7));
      cairo_stroke(cr);
      double s = phase == 2 ? 1.1 : 1.0;
      auto star = [&] { starPath(cr, cx, cy + R * 0.04, R * 0.55 * s, R * 0.24 * s, 5); };
      outlinedFill(cr, star, phase == 2 ? hex(0xfffbe0) : hex(0xfff0a0), seam * 0.6, hex(0x9a5600));
      break;
    }
    case 105: {  // addition: green with a white plus
      fillAll(phase == 2 ? hex(0x7fe25a) : hex(0x3fbf3a));
      double s = (phase == 2 ? 1.12 : 1.0) * R;
      auto plus = [&] {
        roundRect(cr, cx - s * 0.2, cy - s * 0.62, s * 0.4, s * 1.24, s * 0.1);
        roundRect(cr, cx - s * 0.62, cy - s * 0.2, s * 1.24, s * 0.4, s * 0.1);
      };
      // The two bars overlap in the middle. The winding rule fills that square as well, whereas an
      // even-odd rule would leave a hole there.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      outlinedFill(cr, plus, ink::cream, seam * 0.8);
      break;
    }
    // An unknown look gives a plain orange ball rather than an error.
    default:
      fillAll(ink::orange);
  }
}

}  // namespace

// Draws a complete ball whose outline ends exactly at radius r. The current path must be empty on
// entry, because circle only appends and leftover geometry would become part of the clip. Pattern
// and shading are painted inside the clip, then the highlight, the phase 2 sparkle and finally the
// rim go on top.
void drawBall(Pen& pen, double cx, double cy, double r, int look, int phase) {
  cairo_t* cr = pen.cr;
  double ow = std::max(1.0, r * 0.09);
  // The rim is stroked centred on R, so half its width lies outside: r = 20 gives ow = 1.8 and R =
  // 19.1, and the outer edge lands on 20 again.
  double R = r - ow / 2;
  cairo_save(cr);
  circle(cr, cx, cy, R);
  cairo_clip(cr);
  ballPattern(pen, cx, cy, R, look, phase);
  // Light from the top left, shade towards the lower right rim.
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - R * 0.35, cy - R * 0.4, 0, cx, cy, R * 1.02);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.32);
  cairo_pattern_add_color_stop_rgba(p, 0.45, 1, 1, 1, 0.0);
  cairo_pattern_add_color_stop_rgba(p, 0.8, 0.05, 0.02, 0.15, 0.12);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.05, 0.02, 0.15, 0.5);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  // The ring is transparent up to 0.6R and brightest at the rim, so the pattern in the middle
  // stays readable. Ordinary looks never pulse, whatever their phase.
  if (look > 100 && phase == 2) {  // the pulse: a bright inner ring
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, R * 0.6, cx, cy, R);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 0.85, 0.75);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
  }
  // Ends the clip as well as the colour changes; with the clip still in force the outer half of
  // the rim stroke would be cut away.
  cairo_restore(cr);
  // Specular highlight.
  cairo_save(cr);
  cairo_translate(cr, cx - R * 0.4, cy - R * 0.48);
  cairo_rotate(cr, -0.6);
  // Scaling before the gradient is set turns both the unit circle and its radial fade into the
  // same tilted ellipse, so the highlight reaches zero exactly at its edge.
  cairo_scale(cr, R * 0.3, R * 0.17);
  cairo_pattern_t* hl = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(hl, 0, 1, 1, 1, 0.9);
  cairo_pattern_add_color_stop_rgba(hl, 1, 1, 1, 1, 0);
  cairo_set_source(cr, hl);
  cairo_arc(cr, 0, 0, 1, 0, kTau);
  cairo_fill(cr);
  cairo_pattern_destroy(hl);
  cairo_restore(cr);
  if (look > 100 && phase == 2) drawSparkle(cr, cx + R * 0.5, cy - R * 0.55, R * 0.32, hex(0xffffff));
  circle(cr, cx, cy, R);
  strokePath(cr, ow, ink::outline);
}

// Works in a unit circle stretched to rx by ry, so the fade follows the ellipse. Both radii must
// be non-zero, since cairo puts the context into an error state for a scale that cannot be
// inverted. The darkness is alpha at the centre, 70 percent of it at 0.6 of the way out and
// nothing at the edge.
void drawShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(p, 0, 0.02, 0.0, 0.08, alpha);
  cairo_pattern_add_color_stop_rgba(p, 0.6, 0.02, 0.0, 0.08, alpha * 0.7);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.02, 0.0, 0.08, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, 0, 0, 1, 0, kTau);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

// Builds a four-pointed star from curves whose two control points coincide close to the centre,
// which pulls the sides inwards: with r = 10 the first curve bends towards a point 1.2 right and
// 1.2 above the centre. The centre is white with the alpha of c, and the tips have 80 percent of
// that alpha.
void drawSparkle(cairo_t* cr, double cx, double cy, double r, Color c) {
  cairo_new_sub_path(cr);
  cairo_move_to(cr, cx, cy - r);
  cairo_curve_to(cr, cx + r * 0.12, cy - r * 0.12, cx + r * 0.12, cy - r * 0.12, cx + r, cy);
  cairo_curve_to(cr, cx + r * 0.12, cy + r * 0.12, cx + r * 0.12, cy + r * 0.12, cx, cy + r);
  cairo_curve_to(cr, cx - r * 0.12, cy + r * 0.12, cx - r * 0.12, cy + r * 0.12, cx - r, cy);
  cairo_curve_to(cr, cx - r * 0.12, cy - r * 0.12, cx - r * 0.12, cy - r * 0.12, cx, cy - r);
  cairo_close_path(cr);
  fillRadial(cr, cx, cy, r, withAlpha(hex(0xffffff), c.a), withAlpha(c, c.a * 0.8));
  // fillRadial keeps the path, so it is cleared here; otherwise the caller's next shape would
  // include the sparkle.
  cairo_new_path(cr);
}

// Draws one diagonal bar from top left to bottom right. With size 50 it runs from -21 to 21 on
// both axes, 6 wide with 2.5 of outline on each side.
void drawMute(cairo_t* cr, double cx, double cy, double size) {
  double d = size * 0.42;
  auto slash = [&] {
    cairo_move_to(cr, cx - d, cy - d);
    cairo_line_to(cr, cx + d, cy + d);
  };
  outlinedStroke(cr, slash, size * 0.12, ink::red, size * 0.05);
}

// Draws an icon centred on (cx, cy). Shapes are given in units of s, half the size, so most
// coordinates stay between -1 and 1 and scale together. The save and restore keep caps, joins,
// widths and colours from reaching the caller, but the current path is not part of cairo's saved
// state, so each case has to leave it empty.
void drawGlyph(Pen& pen, Glyph g, double cx, double cy, double size, Color fill) {
  cairo_t* cr = pen.cr;
  double s = size / 2;
  double ow = std::max(0.8, size * 0.055);
  cairo_save(cr);
  switch (g) {
    case Glyph::Gear: {
      auto gear = [&] {
        int teeth = 8;
        for (int i = 0; i < teeth; ++i) {
          // The restore undoes the turn but not the points already added, so eight rotated teeth
          // end up in one path. It also ensures that the later stroke uses an unrotated, unscaled
          // pen.
          cairo_save(cr);
          cairo_translate(cr, cx, cy);
          cairo_rotate(cr, i * kTau / teeth);
          // Each tooth reaches from 0.98s inwards to 0.48s, well under the body circle of 0.7s, so
          // no gap opens at its root.
          roundRect(cr, -s * 0.18, -s * 0.98, s * 0.36, s * 0.5, s * 0.08);
          cairo_restore(cr);
        }
        circle(cr, cx, cy, s * 0.7);
      };
      outlinedFill(cr, gear, fill, ow);
      // The hub is painted over the gear in the outline colour, not cut out, so the background
      // does not show through it.
      circle(cr, cx, cy, s * 0.28);
      setColor(cr, ink::outline);
      cairo_fill(cr);
      break;
    }
    case Glyph::Note: {
      auto note = [&] {
        for (double dx : {-0.45, 0.45}) {
          cairo_save(cr);
          cairo_translate(cr, cx + dx * s - s * 0.12, cy + s * 0.55);
          cairo_rotate(cr, -0.4);
          // The squashed scale applies only while the note head's points are added. It is gone
          // before outlinedFill strokes, which keeps the outline equally thick all round.
          cairo_scale(cr, s * 0.28, s * 0.2);
          cairo_new_sub_path(cr);
          cairo_arc(cr, 0, 0, 1, 0, kTau);
          cairo_restore(cr);
          cairo_rectangle(cr, cx + dx * s + s * 0.06, cy - s * 0.7, s * 0.14, s * 1.25);
        }
        // The beam runs from the left stem's left edge, -0.45 + 0.06 = -0.39, to the right stem's
        // right edge, 0.45 + 0.06 + 0.14 = 0.65. It starts above the stems and overlaps their
        // tops.
        cairo_move_to(cr, cx - s * 0.39, cy - s * 0.85);
        cairo_line_to(cr, cx + s * 0.65, cy - s * 0.85);
        cairo_line_to(cr, cx + s * 0.65, cy - s * 0.55);
        cairo_line_to(cr, cx - s * 0.39, cy - s * 0.55);
        cairo_close_path(cr);
      };
      outlinedFill(cr, note, fill, ow);
      break;
    }
    case Glyph::Speaker: {
      auto body = [&] {
        cairo_move_to(cr, cx - s * 0.85, cy - s * 0.3);
        cairo_line_to(cr, cx - s * 0.45, cy - s * 0.3);
        cairo_line_to(cr, cx + s * 0.05, cy - s * 0.75);
        cairo_line_to(cr, cx + s * 0.05, cy + s * 0.75);
        cairo_line_to(cr, cx - s * 0.45, cy + s * 0.3);
        cairo_line_to(cr, cx - s * 0.85, cy + s * 0.3);
        cairo_close_path(cr);
      };
      outlinedFill(cr, body, fill, ow);
      for (double r : {0.45, 0.8}) {
        auto wave = [&] {
          cairo_new_sub_path(cr);
          cairo_arc(cr, cx + s * 0.05, cy, s * r, -0.8, 0.8);
        };
        outlinedStroke(cr, wave, s * 0.14, fill, ow);
      }
      break;
    }
    case Glyph::Mail: {
      auto env = [&] { roundRect(cr, cx - s * 0.85, cy - s * 0.58, s * 1.7, s * 1.16, s * 0.12); };
      outlinedFill(cr, env, fill, ow);
      cairo_move_to(cr, cx - s * 0.78, cy - s * 0.5);
      cairo_line_to(cr, cx, cy + s * 0.1);
      cairo_line_to(cr, cx + s * 0.78, cy - s * 0.5);
      strokePath(cr, ow * 1.4, ink::outline);
      break;
    }
    case Glyph::Restart: {
      auto arc = [&] {
        cairo_new_sub_path(cr);
        // Sweeps from -63 to 261 degrees, which leaves a gap of 36 degrees near the top for the
        // arrow.
        cairo_arc(cr, cx, cy, s * 0.6, -M_PI * 0.35, M_PI * 1.45);
      };
      outlinedStroke(cr, arc, s * 0.24, fill, ow);
      // The arrow head is placed on the arc's starting point and drawn after the arc, so it covers
      // the rounded end there.
      double ax = cx + s * 0.6 * std::cos(-M_PI * 0.35), ay = cy + s * 0.6 * std::sin(-M_PI * 0.35);
      auto head = [&] {
        cairo_move_to(cr, ax + s * 0.38, ay - s * 0.12);
        cairo_line_to(cr, ax - s * 0.12, ay + s * 0.4);
        cairo_line_to(cr, ax - s * 0.22, ay - s * 0.3);
        cairo_close_path(cr);
      };
      outlinedFill(cr, head, fill, ow);
      break;
    }
    case Glyph::Home: {
      auto house = [&] {
        cairo_move_to(cr, cx, cy - s * 0.85);
        cairo_line_to(cr, cx + s * 0.9, cy - s * 0.05);
        cairo_line_to(cr, cx + s * 0.62, cy - s * 0.05);
        cairo_line_to(cr, cx + s * 0.62, cy + s * 0.75);
        cairo_line_to(cr, cx - s * 0.62, cy + s * 0.75);
        cairo_line_to(cr, cx - s * 0.62, cy - s * 0.05);
        cairo_line_to(cr, cx - s * 0.9, cy - s * 0.05);
        cairo_close_path(cr);
      };
      outlinedFill(cr, house, fill, ow);
      roundRect(cr, cx - s * 0.2, cy + s * 0.2, s * 0.4, s * 0.55, s * 0.08);
      setColor(cr, ink::outline);
      cairo_fill(cr);
      break;
    }
    case Glyph::Question: {
      // This shape comes from the lettering face, so unlike the icons built from paths it depends
      // on the pen's fonts.
      TextStyle t;
      t.size = size * 1.15;
      t.fill = fill;
      t.outline = ink::outline;
      t.outlineWidth = ow;
      t.bold = size * 0.05;
      letter(pen, "?", cx, cy, t);
      break;
    }
    case Glyph::Play: {
      auto tri = [&] {
        cairo_move_to(cr, cx - s * 0.5, cy - s * 0.75);
        cairo_line_to(cr, cx + s * 0.8, cy);
        cairo_line_to(cr, cx - s * 0.5, cy + s * 0.75);
        cairo_close_path(cr);
      };
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      outlinedFill(cr, tri, fill, ow * 1.2);
      break;
    }
    case Glyph::Back: {
      auto arrow = [&] {
        cairo_move_to(cr, cx - s * 0.85, cy);
        cairo_line_to(cr, cx - s * 0.1, cy - s * 0.72);
        cairo_line_to(cr, cx - s * 0.1, cy - s * 0.3);
        cairo_line_to(cr, cx + s * 0.85, cy - s * 0.3);
        cairo_line_to(cr, cx + s * 0.85, cy + s * 0.3);
        cairo_line_to(cr, cx - s * 0.1, cy + s * 0.3);
        cairo_line_to(cr, cx - s * 0.1, cy + s * 0.72);
        cairo_close_path(cr);
      };
      outlinedFill(cr, arrow, fill, ow);
      break;
    }
    case Glyph::Check: {
      auto tick = [&] {
        cairo_move_to(cr, cx - s * 0.62, cy + s * 0.02);
        cairo_line_to(cr, cx - s * 0.15, cy + s * 0.5);
        cairo_line_to(cr, cx + s * 0.68, cy - s * 0.5);
      };
      outlinedStroke(cr, tick, s * 0.3, fill, ow);
      break;
    }
    case Glyph::Cross: {
      // Both bars belong to one path, so their outlines are laid together before the face colour;
      // stroked one after the other, the second outline would cut across the first bar.
      auto x = [&] {
        cairo_move_to(cr, cx - s * 0.5, cy - s * 0.5);
        cairo_line_to(cr, cx + s * 0.5, cy + s * 0.5);
        cairo_move_to(cr, cx + s * 0.5, cy - s * 0.5);
        cairo_line_to(cr, cx - s * 0.5, cy + s * 0.5);
      };
      outlinedStroke(cr, x, s * 0.3, fill, ow);
      break;
    }
    case Glyph::Pause: {
      auto bars = [&] {
        roundRect(cr, cx - s * 0.55, cy - s * 0.7, s * 0.38, s * 1.4, s * 0.1);
        roundRect(cr, cx + s * 0.17, cy - s * 0.7, s * 0.38, s * 1.4, s * 0.1);
      };
      outlinedFill(cr, bars, fill, ow);
      break;
    }
    case Glyph::Facebook: {
      TextStyle t;
      t.size = size * 1.2;
      t.fill = fill;
      t.bold = size * 0.09;
      letter(pen, "f", cx + s * 0.05, cy + s * 0.05, t);
      break;
    }
    case Glyph::Weibo: {
      // An eye-like swirl with two signal arcs, after the service's mark.
      cairo_save(cr);
      cairo_translate(cr, cx - s * 0.12, cy + s * 0.18);
      // The vertical squash is still active when the outline is stroked, so the outline is thinner
      // at the top and bottom than at the sides.
      cairo_scale(cr, 1.0, 0.72);
      auto eye = [&] { circle(cr, 0, 0, s * 0.62); };
      outlinedFill(cr, eye, fill, ow);
      circle(cr, s * 0.06, s * 0.06, s * 0.3);
      setColor(cr, ink::outline);
      cairo_fill(cr);
      circle(cr, s * 0.14, -s * 0.02, s * 0.09);
      setColor(cr, fill);
      cairo_fill(cr);
      cairo_restore(cr);
      // Drawn after the restore so that the arcs stay round and evenly thick. They are yellow
      // whatever fill is passed.
      for (double r : {0.35, 0.65}) {
        auto arc = [&] {
          cairo_new_sub_path(cr);
          cairo_arc(cr, cx + s * 0.3, cy - s * 0.3, s * r, -M_PI * 0.5, 0);
        };
        outlinedStroke(cr, arc, s * 0.13, ink::yellow, ow * 0.8);
      }
      break;
    }
    case Glyph::Snowflake:
      for (int i = 0; i < 6; ++i) {
        double a = i * kTau / 6;
        double ex = std::cos(a), ey = std::sin(a);
        // An arm is a spoke with two pairs of barbs, at half and three quarters of its length,
        // leaning 0.8 radians to each side. With s = 20 the barbs start at 10 and 15 and are 5.6
        // long.
        auto arm = [&] {
          cairo_move_to(cr, cx, cy);
          cairo_line_to(cr, cx + ex * s, cy + ey * s);
          for (double t : {0.5, 0.75}) {
            double bx = cx + ex * s * t, by = cy + ey * s * t;
            for (int side : {-1, 1}) {
              double ba = a + side * 0.8;
              cairo_move_to(cr, bx, by);
              cairo_line_to(cr, bx + std::cos(ba) * s * 0.28, by + std::sin(ba) * s * 0.28);
            }
          }
        };
        outlinedStroke(cr, arm, std::max(0.9, s * 0.14), fill, ow * 0.7);
      }
      break;
    case Glyph::Bolt: {
      auto bolt = [&] {
        cairo_move_to(cr, cx + s * 0.05, cy - s * 0.94);
        cairo_line_to(cr, cx - s * 0.45, cy + s * 0.1);
        cairo_line_to(cr, cx - s * 0.04, cy + s * 0.1);
        cairo_line_to(cr, cx - s * 0.27, cy + s);
        cairo_line_to(cr, cx + s * 0.48, cy - s * 0.15);
        cairo_line_to(cr, cx + s * 0.06, cy - s * 0.15);
        cairo_line_to(cr, cx + s * 0.42, cy - s * 0.94);
        cairo_close_path(cr);
      };
      outlinedFill(cr, bolt, fill, ow);
      break;
    }
    case Glyph::Clock: {
      auto face = [&] { circle(cr, cx, cy, s * 0.85); };
      outlinedFill(cr, face, fill, ow);
      cairo_move_to(cr, cx, cy - s * 0.55);
      cairo_line_to(cr, cx, cy);
      cairo_line_to(cr, cx + s * 0.4, cy + s * 0.2);
      strokePath(cr, s * 0.14, ink::outline);
      break;
    }
  }
  cairo_restore(cr);
}

// Fits the button into the smaller side d of the picture, with all measures proportional to it.
// For a 100 by 100 picture the radius is 43 and the centre is at y = 47, or 51 when pressed, so
// the outline ends at about 96 and the moved button still fits. A pressed button is also darker
// and loses its shadow and top shine.
void drawRoundButton(Pen& pen, Color base, Glyph g, bool pressed, Color glyphColor) {
  cairo_t* cr = pen.cr;
  double d = std::min(pen.w, pen.h);
  double r = d / 2 - d * 0.07;
  double cx = pen.w / 2, cy = pen.h / 2 - d * 0.03 + (pressed ? d * 0.04 : 0);
  double ow = std::max(1.2, d * 0.045);
  if (!pressed) drawShadow(cr, cx, cy + d * 0.07, r * 1.02, r * 0.98, 0.55);
  Color body = pressed ? mix(base, hex(0x000000), 0.25) : base;
  circle(cr, cx, cy, r);
  fillVertical(cr, cy - r, cy + r, mix(body, hex(0xffffff), 0.35), mix(body, hex(0x000000), 0.3));
  // The gradient fill kept the body's circle; without this the inner ring's stroke would draw that
  // edge too.
  cairo_new_path(cr);
  circle(cr, cx, cy, r - ow * 1.4);
  strokePath(cr, ow * 0.8, withAlpha(mix(body, hex(0xffffff), 0.5), 0.6));
  if (!pressed) {
    // The shine spans from 0.84r above the centre down to the centre, where its gradient reaches
    // zero, so it has no visible lower edge.
    ellipseArc(cr, cx, cy - r * 0.42, r * 0.72, r * 0.42, 0, kTau);
    fillVertical(cr, cy - r * 0.85, cy, hex(0xffffff, 0.5), hex(0xffffff, 0.0));
    cairo_new_path(cr);
  }
  // The icon follows the shine so that it is not veiled by it, and the outline comes last to cover
  // the edges of the layers below.
  drawGlyph(pen, g, cx, cy + r * 0.02, r * 1.05, pressed ? mix(glyphColor, hex(0x000000), 0.15) : glyphColor);
  circle(cr, cx, cy, r);
  strokePath(cr, ow, ink::outline);
}

// Uses fixed point sizes for the outline and depth, not shares of the picture. With pen.h = 60 the
// body is 52.2 high; it starts at 2.4, or at 4.9 when pressed, and its outline still ends above
// 60. The inner band needs pen.h above 13.8 to have any height.
void drawPillButton(Pen& pen, Color base, bool pressed, bool sparkles) {
  cairo_t* cr = pen.cr;
  double ow = 2.4;
  double x = ow, w = pen.w - 2 * ow, h = pen.h - 2 * ow - 3;
  double y = ow + (pressed ? 2.5 : 0);
  double r = h / 2;
  // A dark copy 3.5 points lower shows as the button's thickness. Pressing removes it and moves
  // the body down, so the button seems to sink.
  if (!pressed) {
    roundRect(cr, x, y + 3.5, w, h, r);
    setColor(cr, withAlpha(ink::outline, 0.8));
    cairo_fill(cr);
  }
  Color body = pressed ? mix(base, hex(0x000000), 0.22) : base;
  roundRect(cr, x, y, w, h, r);
  fillVertical(cr, y, y + h, mix(body, hex(0xffffff), 0.3), mix(body, hex(0x000000), 0.28));
  cairo_new_path(cr);
  // a band of lighter colour under the gloss
  roundRect(cr, x + 3, y + 3, w - 6, h - 6, r - 3);
  strokePath(cr, 1.2, withAlpha(mix(body, hex(0xffffff), 0.6), 0.55));
  if (!pressed) gloss(cr, x + 2, y + 1, w - 4, h - 2, r - 2, 0.5);
  // two small stars at the ends as a cheerful touch
  for (int side : {-1, 1}) {
    if (!sparkles) break;
    starPath(cr, pen.w / 2 + side * (w / 2 - r * 0.62), y + h / 2, h * 0.13, h * 0.055, 4);
    setColor(cr, withAlpha(hex(0xffffff), 0.55));
    cairo_fill(cr);
  }
  roundRect(cr, x, y, w, h, r);
  strokePath(cr, ow, ink::outline);
}

void drawBoard(cairo_t* cr, double x, double y, double w, double h, double r, Color top, Color bottom) {
  double ow = 3;
  roundRect(cr, x + ow / 2, y + ow / 2 + 3, w - ow, h - ow - 3, r);
  setColor(cr, withAlpha(ink::outline, 0.6));
  cairo_fill(cr);
  roundRect(cr, x + ow / 2, y + ow / 2, w - ow, h - ow - 3, r);
  fillVertical(cr, y, y + h, top, bottom);
  cairo_new_path(cr);
  // The inner corner is tighter than the outer one and never drops below 1, even when r is 5 or
  // less.
  roundRect(cr, x + ow + 3, y + ow + 3, w - 2 * ow - 6, h - 2 * ow - 9, std::max(1.0, r - 5));
  strokePath(cr, 1.5, withAlpha(mix(top, hex(0xffffff), 0.6), 0.7));
  // a soft sheen over the upper part, fading out without an edge
  roundRect(cr, x + ow, y + ow, w - 2 * ow, h - 2 * ow - 3, std::max(1.0, r - ow / 2));
  // The sheen ends halfway down but after at most 60 points: a height of 100 gives 50, a height of
  // 300 gives 60.
  fillVertical(cr, y, y + std::min(h * 0.5, 60.0), hex(0xffffff, 0.16), hex(0xffffff, 0.0));
  cairo_new_path(cr);
  roundRect(cr, x + ow / 2, y + ow / 2, w - ow, h - ow - 3, r);
  strokePath(cr, ow, ink::outline);
}

// The coin's outline stays within r: r = 20 gives a 2.8 wide stroke on a circle of 18.6, ending at
// 20. That circle is built twice, first for the gold and last for the outline over it.
void drawCoin(cairo_t* cr, double cx, double cy, double r) {
  double ow = std::max(1.0, r * 0.14);
  circle(cr, cx, cy, r - ow / 2);
  fillVertical(cr, cy - r, cy + r, hex(0xffe77a), hex(0xe89400));
  cairo_new_path(cr);
  circle(cr, cx, cy, r * 0.62);
  strokePath(cr, std::max(0.8, r * 0.12), hex(0xb86a00, 0.8));
  starPath(cr, cx, cy + r * 0.03, r * 0.42, r * 0.18, 5);
  setColor(cr, hex(0xfff6c8));
  cairo_fill(cr);
  circle(cr, cx, cy, r - ow / 2);
  strokePath(cr, ow, ink::outline);
}

// Draws the part of the basket behind the ball, with all offsets multiplied by k and measured from
// the rim's centre (cx, rimY). With k = 1 the board reaches from 50 above the rim to 6 below it
// and 46 to each side.
void drawBasketBoard(cairo_t* cr, double cx, double rimY, double k) {
  // Backboard: a glass board with an orange frame and target square.
  double bw = 92 * k, bh = 56 * k;
  double bx = cx - bw / 2, by = rimY - 50 * k;
  roundRect(cr, bx, by + 2.5 * k, bw, bh, 7 * k);
  setColor(cr, withAlpha(ink::outline, 0.55));
  cairo_fill(cr);
  roundRect(cr, bx, by, bw, bh, 7 * k);
  fillVertical(cr, by, by + bh, hex(0xf4f8ff), hex(0xbfd0f5));
  cairo_new_path(cr);
  roundRect(cr, bx + 4 * k, by + 4 * k, bw - 8 * k, bh - 8 * k, 4 * k);
  strokePath(cr, 2.6 * k, ink::orange);
  // glass reflections
  cairo_move_to(cr, bx + 12 * k, by + bh - 8 * k);
  cairo_line_to(cr, bx + 30 * k, by + 8 * k);
  cairo_move_to(cr, bx + 20 * k, by + bh - 8 * k);
  cairo_line_to(cr, bx + 34 * k, by + 8 * k);
  strokePath(cr, 2.2 * k, hex(0xffffff, 0.6));
  roundRect(cr, cx - 15 * k, rimY - 27 * k, 30 * k, 21 * k, 2 * k);
  strokePath(cr, 2.4 * k, hex(0xff5a1c));
  roundRect(cr, bx, by, bw, bh, 7 * k);
  strokePath(cr, 2.5 * k, ink::outline);
  // bracket holding the rim
  roundRect(cr, cx - 7 * k, rimY - 7 * k, 14 * k, 8 * k, 2 * k);
  setColor(cr, hex(0x5b5f78));
  cairo_fill_preserve(cr);
  strokePath(cr, 1.4 * k, ink::outline);
  // back half of the rim, in shade; the net draws the front half
  ellipseArc(cr, cx, rimY, 30 * k, 5.5 * k, M_PI, kTau);
  strokePath(cr, 5.6 * k, ink::outline);
  ellipseArc(cr, cx, rimY, 30 * k, 5.5 * k, M_PI, kTau);
  strokePath(cr, 3.0 * k, hex(0xc8461a));
}

// Draws the part in front of the ball. It needs the same cx, rimY and k as drawBasketBoard,
// because both use a rim of 30k by 5.5k and the two halves must meet at the sides.
void drawNet(cairo_t* cr, double cx, double rimY, int frame, double k) {
  // Each frame: length of the net, half width at its bottom ring, sideways sway of the bottom,
  // and where the ball bulges it (row, amount).
  struct Shape {
    double length, bottom, sway, bulgeRow, bulge;
  };
  static const Shape shapes[6] = {
      {36, 15, 0, 0, 0},    {40, 13, 0, 1.0, 3.5}, {46, 10, -1.5, 2.2, 4.5},
      {50, 9, 2.0, 3.4, 4}, {42, 15, -2.5, 0, 0},  {37, 16.5, 1.2, 0, 0},
  };
  // Frames count from 1. Values below that give the resting net and values above 6 give the last
  // shape, so no frame reads outside the table.
  const Shape& sh = shapes[std::clamp(frame, 1, 6) - 1];
  const int rows = 5, cols = 8;
  // Turns a place in the net into a point, with row 0 at the rim and row 5 at the bottom. In frame
  // 1 with k = 1, row 5 has half width 15, so column 0 lies 15 left of cx, while column 4 lies on
  // cx and 36 + 2.5 = 38.5 below the rim. The column may be fractional, which the slanting strings
  // need.
  auto node = [&](int row, double col) {  // col 0..cols across the front
    double t = double(row) / rows;
    double half = 29.5 + (sh.bottom - 29.5) * std::pow(t, 0.8);
    // The bulge fades smoothly with distance from its row: in frame 3 it peaks at 4.5 at row 2.2,
    // is still about 4.35 at row 2 and is almost gone at row 5.
    double bulge = sh.bulge * std::exp(-std::pow(row - sh.bulgeRow, 2) / 1.2);
    if (sh.bulge == 0) bulge = 0;
    half += bulge;
    double a = M_PI * col / cols;  // the front half of the ring, left to right
    // Sway grows with the square of the depth, so the top stays fixed to the rim while the bottom
    // ring moves by the full amount.
    double x = cx - std::cos(a) * half + sh.sway * t * t;
    double y = rimY + t * sh.length + std::sin(a) * 5.0 * (1 - t * 0.5);
    // The point was computed at natural size and is now scaled about (cx, rimY): with cx = 100 and
    // k = 2, an x of 115 becomes 130.
    return std::pair<double, double>(x * k + cx * (1 - k), (y - rimY) * k + rimY);
  };
  // Two families of diagonal strings crossing into diamonds, closed by a ring at the bottom.
  auto mesh = [&] {
    for (int family : {-1, 1})
      for (int start = -rows; start <= cols + rows; ++start) {
        // Strings start as far as 5 columns outside the net so that those entering from the sides
        // are drawn too. For start = -3 leaning right, rows 0 to 3 fall outside, row 4 is at
        // column 0.2 and row 5 at 1, which leaves a single segment. The flag makes the first point
        // inside a move rather than a line.
        bool drawing = false;
        for (int row = 0; row <= rows; ++row) {
          double col = start + family * row * 0.8;
          if (col < 0 || col > cols) {
            drawing = false;
            continue;
          }
          auto p = node(row, col);
          if (drawing)
            cairo_line_to(cr, p.first, p.second);
          else
            cairo_move_to(cr, p.first, p.second);
          drawing = true;
        }
      }
    for (int c = 0; c < cols; ++c) {  // bottom ring
      auto a = node(rows, c), b = node(rows, c + 1);
      cairo_move_to(cr, a.first, a.second);
      cairo_line_to(cr, b.first, b.second);
    }
    for (double side : {0.0, double(cols)}) {  // the outer strings along the sides
      for (int row = 0; row < rows; ++row) {
        auto a = node(row, side), b = node(row + 1, side);
        cairo_move_to(cr, a.first, a.second);
        cairo_line_to(cr, b.first, b.second);
      }
    }
  };
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The mesh is built twice because strokePath clears it: a dark pass of 2.6k, then a light one of
  // 1.2k, which leaves a thin dark edge along each string.
  mesh();
  strokePath(cr, 2.6 * k, withAlpha(ink::outline, 0.85));
  mesh();
  strokePath(cr, 1.2 * k, hex(0xf3f6ff));
  // front half of the rim
  auto rim = [&](double width, Color c) {
    ellipseArc(cr, cx, rimY, 30 * k, 5.5 * k, 0, M_PI);
    strokePath(cr, width, c);
  };
  // The near half of the rim comes after the net, so it hides the strings' upper ends.
  rim(5.8 * k, ink::outline);
  rim(3.2 * k, ink::orange);
  ellipseArc(cr, cx, rimY + 0.6 * k, 26 * k, 4.6 * k, 0.5, M_PI - 0.5);
  strokePath(cr, 1.0 * k, hex(0xffd9a0, 0.9));
}

// Fills the area with a vertical gradient and scatters stars from a seeded generator, so the same
// seed and size give the same sky. The number of stars follows the area: 300 by 600 gives 200.
void drawNightSky(cairo_t* cr, double w, double h, unsigned seed) {
  cairo_rectangle(cr, 0, 0, w, h);
  fillVertical(cr, 0, h, ink::night, ink::dusk);
  cairo_new_path(cr);
  // A shift and xor generator would stay at zero for ever, so seed 0 is replaced and gives the
  // same sky as seed 1.
  unsigned x = seed ? seed : 1u;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // The low 24 bits divided by 2 to the 24th give a value from 0 up to but not including 1.
    return (x & 0xffffff) / double(0x1000000);
  };
  for (int i = 0; i < int(w * h / 900); ++i) {
    // The four draws happen in the order written, and each star uses exactly four. Reordering them
    // or adding one would move every star that follows. Radii run from 0.35 to 1.15 and alphas
    // from 0.25 to 0.9.
    double sx = next() * w, sy = next() * h, r = 0.35 + next() * 0.8, a = 0.25 + next() * 0.65;
    circle(cr, sx, sy, r);
    setColor(cr, hex(0xfff8e8, a));
    cairo_fill(cr);
  }
}

}  // namespace assetgen

/*
 * Paints the play screen's pictures with cairo and enters them in the book by file name.
 * addGameArt stores closures and paints nothing itself; each one draws when it is called with a
 * Pen, centred on or scaled to that pen's size. Shapes go down back to front, so the order of the
 * calls decides what stays visible. Scattered details come from small generators with fixed seeds,
 * which makes the pictures repeat exactly from run to run.
 */
#include "art.h"
#include "parts.h"

#include <cmath>
#include <string>

namespace assetgen {
namespace {

// The court as the play screen shows it: night sky, city skyline, floodlights, a wall and a
// floor in perspective. Balls rest 50 points above the bottom and land 90 higher in the back.
void drawCourt(Pen& pen) {
  cairo_t* cr = pen.cr;
  // Widths mostly follow W, but the moon and the heights down to the floor's edge at 176 are fixed
  // numbers; a picture narrower than 440 + 13 = 453 would cut the moon.
  const double W = pen.w, H = pen.h;
  drawNightSky(cr, W, 175, 0x5eed);
  // moon
  glow(cr, 440, 44, 34, hex(0xfff3c4, 0.25));
  cairo_arc(cr, 440, 44, 13, 0, kTau);
  setColor(cr, hex(0xfff3d6));
  cairo_fill(cr);
  // A smaller disc in the colour of the night, shifted 6 right and 4 up, covers most of the moon
  // and leaves a crescent at the lower left.
  cairo_arc(cr, 446, 40, 11, 0, kTau);
  setColor(cr, hex(0x1a1848, 0.9));
  cairo_fill(cr);
  // skyline
  unsigned x = 0x1234567;
  auto rnd = [&x] {
    // An xorshift step: the state must never be 0, or it would stay 0. The low 16 bits over 65536
    // give a value from 0 up to, but not including, 1. One more or one fewer call changes all the
    // buildings after it.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return (x & 0xffff) / 65536.0;
  };
  // The far layer comes first and is taller: its roofs lie between 77 and 122, those of the near
  // layer between 110 and 140, so both rows show.
  for (int layer = 0; layer < 2; ++layer) {
    double bx = -10;
    Color c = layer == 0 ? hex(0x241a55) : hex(0x17123d);
    while (bx < W) {
      double bw = 22 + rnd() * 34, bh = (layer == 0 ? 40 : 22) + rnd() * (layer == 0 ? 45 : 30);
      double top = 162 - bh;
      // The extra 20 carries the building down to 182, behind the wall and floor painted later, so
      // no gap shows at its foot.
      cairo_rectangle(cr, bx, top, bw, bh + 20);
      setColor(cr, c);
      cairo_fill(cr);
      if (layer == 1) {
        // Windows stand on a grid of 6 by 7. About three in ten are lit, and a second draw, made
        // for lit ones alone, picks warm or cool light.
        for (double wy = top + 5; wy < 155; wy += 7)
          for (double wx = bx + 4; wx < bx + bw - 4; wx += 6)
            if (rnd() < 0.3) {
              cairo_rectangle(cr, wx, wy, 2.5, 3);
              setColor(cr, rnd() < 0.5 ? hex(0xffd27a, 0.8) : hex(0x9fe8ff, 0.6));
              cairo_fill(cr);
            }
      }
      bx += bw + (layer == 0 ? 4 : 2);
    }
  }
  // floodlight towers
  for (int side : {-1, 1}) {
    double tx = side < 0 ? 26 : W - 26;
    cairo_move_to(cr, tx, 168);
    cairo_line_to(cr, tx, 36);
    strokePath(cr, 3, hex(0x0e0a26));
    roundRect(cr, tx - 14, 24, 28, 14, 3);
    setColor(cr, hex(0x0e0a26));
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
      cairo_arc(cr, tx - 8 + i * 8, 31, 3, 0, kTau);
      setColor(cr, hex(0xfffbe8));
      cairo_fill(cr);
    }
    glow(cr, tx, 31, 46, hex(0xfff2c0, 0.4));
    // light cone over the court
    cairo_move_to(cr, tx, 31);
    // The left cone lands between W/2 - 40 and W/2 + 160, the right one is its mirror image, so
    // the two overlap across the middle 80 points.
    cairo_line_to(cr, W / 2 + side * 40, 320);
    cairo_line_to(cr, W / 2 - side * 160, 320);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(tx, 31, W / 2, 320);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.97, 0.85, 0.16);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.97, 0.85, 0.0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the source, so this gives up ours without disturbing
    // the drawing.
    cairo_pattern_destroy(p);
  }
  // wall with a neon strip
  cairo_rectangle(cr, 0, 150, W, 26);
  fillVertical(cr, 150, 176, hex(0x2a2466), hex(0x1a1544));
  // The code treats fillVertical as leaving the path in place: drawHeart strokes the same path
  // after it. Here the path is dropped, or the next fill would cover this rectangle again.
  cairo_new_path(cr);
  cairo_rectangle(cr, 0, 149, W, 3);
  setColor(cr, ink::teal);
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 144, W, 12);
  fillVertical(cr, 144, 156, hex(0x2ee6c9, 0.0), hex(0x2ee6c9, 0.25));
  cairo_new_path(cr);
  for (double px = 12; px < W; px += 64) {  // wall panels with advert lights
    roundRect(cr, px, 157, 48, 13, 3);
    setColor(cr, hex(0x3a2f86));
    cairo_fill(cr);
    roundRect(cr, px + 3, 160, 42, 7, 2);
    // Panels start at 12, 76, 140 and so on; dividing by 64 gives 0, 1, 2, so the colours
    // alternate with yellow first.
    setColor(cr, (int(px) / 64) % 2 ? hex(0xff4f8b, 0.7) : hex(0xffd23f, 0.6));
    cairo_fill(cr);
  }
  // floor
  cairo_rectangle(cr, 0, 176, W, H - 176);
  fillVertical(cr, 176, H, hex(0x2c4596), hex(0x182a66));
  cairo_new_path(cr);
  // pool of light in the middle of the court
  cairo_save(cr);
  // The ellipse below reaches 90 up from 250, to 160, which is on the wall; the clip keeps the
  // light on the floor.
  cairo_rectangle(cr, 0, 176, W, H - 176);
  cairo_clip(cr);
  cairo_translate(cr, W / 2, 250);
  // Turns the unit circle of the gradient into an ellipse 260 by 90. Beyond radius 1 the last
  // stop, fully clear, carries on, so painting the whole clip adds nothing there.
  cairo_scale(cr, 260, 90);
  cairo_pattern_t* pool = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(pool, 0, 0.55, 0.7, 1, 0.35);
  cairo_pattern_add_color_stop_rgba(pool, 1, 0.55, 0.7, 1, 0);
  cairo_set_source(cr, pool);
  cairo_paint(cr);
  cairo_pattern_destroy(pool);
  cairo_restore(cr);
  // floor boards
  for (double fy = 180; fy < H; fy += 9 + (fy - 176) * 0.12) {
    cairo_move_to(cr, 0, fy);
    cairo_line_to(cr, W, fy);
  }
  strokePath(cr, 0.6, hex(0x0e1a4a, 0.45));
  // painted key in perspective, under the basket's path
  auto key = [&] {
    // 140 wide at the back and 192 at the front. It is a lambda because cairo_fill uses up the
    // path, which the outline then needs again.
    cairo_move_to(cr, W / 2 - 70, 178);
    cairo_line_to(cr, W / 2 + 70, 178);
    cairo_line_to(cr, W / 2 + 96, 246);
    cairo_line_to(cr, W / 2 - 96, 246);
    cairo_close_path(cr);
  };
  key();
  setColor(cr, hex(0xff8a1c, 0.28));
  cairo_fill(cr);
  key();
  strokePath(cr, 2, withAlpha(ink::courtLine, 0.85));
  // The radius of 96 is half the key's front width, so the curve begins and ends at its corners.
  ellipseArc(cr, W / 2, 246, 96, 22, 0, M_PI);
  strokePath(cr, 2, withAlpha(ink::courtLine, 0.85));
  // three-point arc and side lines
  ellipseArc(cr, W / 2, 178, 210, 100, 0.02, M_PI - 0.02);
  strokePath(cr, 2, withAlpha(ink::courtLine, 0.7));
  cairo_move_to(cr, 0, 178);
  cairo_line_to(cr, W, 178);
  strokePath(cr, 2.2, withAlpha(ink::courtLine, 0.9));
  cairo_move_to(cr, 30, 178);
  cairo_line_to(cr, -40, H);
  cairo_move_to(cr, W - 30, 178);
  cairo_line_to(cr, W + 40, H);
  strokePath(cr, 2, withAlpha(ink::courtLine, 0.7));
  // the lower strip stays calm: the host may lay a banner over it
  cairo_rectangle(cr, 0, H - 50, W, 50);
  fillVertical(cr, H - 50, H, hex(0x0a1030, 0.0), hex(0x0a1030, 0.55));
  cairo_new_path(cr);
}

// Edge glow of a bonus overlay, fading inwards from the four sides.
void edgeGlow(cairo_t* cr, double W, double H, double depth, Color c) {
  struct Edge {
    double x0, y0, x1, y1;
  };
  // Each row runs from an edge to the point depth inside it: with depth 18 the second goes from H
  // up to H - 18.
  const Edge edges[4] = {{0, 0, 0, depth}, {0, H, 0, H - depth}, {0, 0, depth, 0}, {W, 0, W - depth, 0}};
  for (const Edge& e : edges) {
    cairo_pattern_t* p = cairo_pattern_create_linear(e.x0, e.y0, e.x1, e.y1);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, c.a);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    // Paints the whole picture: past the inner end the clear last stop goes on, so the middle is
    // untouched, and corners collect the glow of two sides.
    cairo_paint(cr);
    cairo_pattern_destroy(p);
  }
}

// A round badge at the top of the screen; each bonus has its own slot so that several running
// bonuses stand side by side between the score and the clock.
void bonusBadge(Pen& pen, double cx, Color base, const std::function<void(double, double, double)>& content) {
  cairo_t* cr = pen.cr;
  double cy = 24, r = 15;
  glow(cr, cx, cy, r * 2, withAlpha(base, 0.55));
  cairo_arc(cr, cx, cy, r, 0, kTau);
  fillVertical(cr, cy - r, cy + r, mix(base, hex(0xffffff), 0.4), mix(base, hex(0x000000), 0.3));
  cairo_new_path(cr);
  // Drawn between the face and the rim so that the rim covers its edges. The callback must leave
  // no open path, since cairo would join it to the arc that follows.
  content(cx, cy, r);
  cairo_arc(cr, cx, cy, r, 0, kTau);
  strokePath(cr, 2, ink::outline);
}

void drawBanner(Pen& pen, const std::string& kind) {
  cairo_t* cr = pen.cr;
  const double W = pen.w, H = pen.h;
  TextStyle t;
  t.fill = ink::cream;
  t.outline = ink::outline;
  t.outlineWidth = 1.4;
  t.bold = 0.5;
  if (kind == "multiplier") {
    edgeGlow(cr, W, H, 18, hex(0xff3d4a, 0.55));
    // The four kinds use centres 214, 242, 270 and 298. With discs 30 across and 28 apart,
    // neighbours overlap slightly at the rim.
    bonusBadge(pen, 214, ink::red, [&](double cx, double cy, double) {
      t.size = 15;
      letter(pen, "x2", cx, cy, t);
    });
  } else if (kind == "ice") {
    edgeGlow(cr, W, H, 22, hex(0x9fe6ff, 0.6));
    // icicles along the top edge
    unsigned x = 77;
    for (double ix = 4; ix < W; ix += 11) {
      // A linear congruential step that relies on unsigned wrap-around. The result is taken from
      // higher bits because the lowest ones repeat after a few steps.
      x = x * 1103515245u + 12345u;
      // Lengths run from 8 to 21, which stays inside the 0 to 22 span of the gradient used to fill
      // them together.
      double len = 8 + ((x >> 16) % 14);
      cairo_move_to(cr, ix, 0);
      cairo_line_to(cr, ix + 8, 0);
      cairo_line_to(cr, ix + 4, len);
      cairo_close_path(cr);
    }
    fillVertical(cr, 0, 22, hex(0xffffff, 0.85), hex(0x9fe6ff, 0.5));
    cairo_new_path(cr);
    bonusBadge(pen, 242, ink::sky, [&](double cx, double cy, double r) {
      drawGlyph(pen, Glyph::Snowflake, cx, cy, r * 1.5, hex(0xffffff));
    });
  } else if (kind == "fasten") {
    // speed streaks rushing along both sides
    unsigned x = 991;
    for (int i = 0; i < 26; ++i) {
      x = x * 1103515245u + 12345u;
      // Heights run from 40 to 279 and lengths from 30 to 79. The left and right streaks of a pair
      // share both, so the sides mirror each other.
      double y = 40 + ((x >> 8) % 240);
      double len = 30 + ((x >> 20) % 50);
      for (int side : {0, 1}) {
        double x0 = side == 0 ? 0 : W - len;
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, x0 + len, y);
        cairo_pattern_t* p = cairo_pattern_create_linear(x0, 0, x0 + len, 0);
        // Strongest at the picture's edge and clear towards the middle, so the gradient is
        // reversed for the right side.
        double a0 = side == 0 ? 0.7 : 0.0, a1 = side == 0 ? 0.0 : 0.7;
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.66, 0.2, a0);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.66, 0.2, a1);
        cairo_set_source(cr, p);
        cairo_set_line_width(cr, 2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // Stroked one by one, as the gradient is placed to fit this streak's own ends.
        cairo_stroke(cr);
        cairo_pattern_destroy(p);
      }
    }
    edgeGlow(cr, W, H, 12, hex(0xff8a1c, 0.45));
    bonusBadge(pen, 270, ink::orange, [&](double cx, double cy, double r) {
      drawGlyph(pen, Glyph::Bolt, cx, cy, r * 1.45, ink::yellow);
    });
  } else {  // golden
    edgeGlow(cr, W, H, 20, hex(0xffc21a, 0.6));
    unsigned x = 4242;
    for (int i = 0; i < 22; ++i) {
      x = x * 1103515245u + 12345u;
      double u = ((x >> 8) % 1000) / 1000.0;
      double sx, sy;
      // Going round the edges spreads the 22 sparkles evenly: 6 each at the top and bottom, 5 each
      // at the left and right.
      int edge = i % 4;
      if (edge == 0) {
        sx = u * W;
        sy = 8;
      } else if (edge == 1) {
        sx = u * W;
        sy = H - 8;
      } else if (edge == 2) {
        sx = 8;
        sy = u * H;
      } else {
        sx = W - 8;
        sy = u * H;
      }
      drawSparkle(cr, sx, sy, 4 + ((x >> 20) % 5), hex(0xffe27a, 0.95));
    }
    bonusBadge(pen, 298, hex(0xffb400), [&](double cx, double cy, double) {
      t.size = 12;
      letter(pen, "x10", cx, cy, t);
    });
  }
}

// HUD digits sit on the dark sky and on the court: a dark outer outline, a light rim inside it
// and a gradient face keep them readable on both.
void drawDigit(Pen& pen, char d, bool golden) {
  const std::string s(1, d);
  const double size = golden ? 24 : 17, outer = golden ? 2.4 : 1.8, rimWidth = golden ? 1.1 : 0.8;
  TextStyle back;
  back.size = size;
  back.fill = ink::outline;
  back.outline = ink::outline;
  back.outlineWidth = outer;
  // The widest outline goes first and the narrower rim over it, 1.8 and then 0.8 for a plain
  // digit, so a dark band stays visible outside the light one.
  letter(pen, s, pen.w / 2, pen.h / 2, back);
  TextStyle rim;
  rim.size = size;
  rim.fill = golden ? hex(0xfff6d0) : hex(0xffffff);
  // The same colour as the fill, so the outline just thickens the digit under the face.
  rim.outline = rim.fill;
  rim.outlineWidth = rimWidth;
  letter(pen, s, pen.w / 2, pen.h / 2, rim);
  TextStyle face;
  face.size = size;
  face.fill = golden ? hex(0xffe45a) : hex(0xdff3ff);
  face.fill2 = golden ? hex(0xff8a14) : hex(0x7fc4ff);
  face.bold = golden ? 0.6 : 0.4;
  letter(pen, s, pen.w / 2, pen.h / 2, face);
}

}  // namespace

void drawComboFrame(Pen& pen, int count, int frame) {
  cairo_t* cr = pen.cr;
  double cx = pen.w / 2, cy = pen.h / 2;
  const Color rayColor[3] = {ink::yellow, ink::orange, ink::pink};
  // rays behind the lettering, turning from frame to frame
  cairo_save(cr);
  cairo_translate(cr, cx - 26, cy);
  // The 12 rays stand about 0.52 radians apart. A turn of 0.22 per frame is under half of that, so
  // the eye sees them move forward and not back.
  cairo_rotate(cr, frame * 0.22);
  for (int i = 0; i < 12; ++i) {
    double a = i * kTau / 12;
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 34 * std::cos(a - 0.12), 34 * std::sin(a - 0.12));
    cairo_line_to(cr, 34 * std::cos(a + 0.12), 34 * std::sin(a + 0.12));
    cairo_close_path(cr);
  }
  // The colour is gone at radius 30 while the rays reach 34, so their cut ends do not show.
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 4, 0, 0, 30);
  // frame counts from 1, so 1 to 3 map to 0 to 2; any other number would read outside the array.
  Color rc = rayColor[frame - 1];
  cairo_pattern_add_color_stop_rgba(p, 0, rc.r, rc.g, rc.b, 0.95);
  cairo_pattern_add_color_stop_rgba(p, 1, rc.r, rc.g, rc.b, 0);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // Undoes the turn and the shift, so the lettering stands upright and is placed from the
  // picture's corner again.
  cairo_restore(cr);
  TextStyle big;
  big.size = 46;
  // Frame 2 is the flash: the digit starts white, the word takes the warm colours and the star
  // grows from 4 to 5.5.
  big.fill = frame == 2 ? hex(0xffffff) : hex(0xfff06a);
  big.fill2 = frame == 3 ? hex(0xff4f8b) : hex(0xff7a12);
  big.outline = ink::outline;
  big.outlineWidth = 2.4;
  big.bold = 1.4;
  big.shadow = 2;
  letter(pen, std::to_string(count), cx - 26, cy + 1, big);
  TextStyle word;
  word.size = 17;
  word.fill = frame == 2 ? hex(0xfff06a) : hex(0xffffff);
  word.fill2 = frame == 2 ? hex(0xff9d14) : hex(0xbfe6ff);
  word.outline = ink::outline;
  word.outlineWidth = 1.8;
  word.bold = 0.9;
  letter(pen, "COMBO", cx + 20, cy - 4, word);
  starPath(cr, cx + 44, cy + 12, frame == 2 ? 5.5 : 4, 1.8, 4, frame * 0.4);
  setColor(cr, hex(0xffffff, 0.9));
  cairo_fill(cr);
}

void drawCrossFrame(Pen& pen, int factor, int frame) {
  cairo_t* cr = pen.cr;
  double cx = pen.w / 2, cy = pen.h / 2;
  // A factor of 10 gets the gold palette and any other factor the red one, here and in the fills
  // below.
  Color core = factor == 10 ? hex(0xffc21a) : ink::red;
  glow(cr, cx, cy, pen.w * 0.45, withAlpha(core, frame == 2 ? 0.7 : 0.45));
  TextStyle t;
  t.size = 30;
  t.fill = frame == 2 ? hex(0xffffff) : (factor == 10 ? hex(0xfff3a0) : hex(0xffd0d0));
  t.fill2 = frame == 3 ? hex(0xff4f8b) : (factor == 10 ? hex(0xff9d14) : hex(0xff3d4a));
  t.outline = ink::outline;
  t.outlineWidth = 2.2;
  t.bold = 1.2;
  letter(pen, "x" + std::to_string(factor), cx, cy + 1, t);
  const double spots[3][2] = {{-0.38, -0.3}, {0.4, -0.28}, {0.32, 0.34}};
  // The sparkle jumps to another spot with each frame. Offsets are fractions of the picture, the
  // vertical one stretched by 1.6: in frame 1, -0.3 becomes -0.48 of the height, near the top
  // edge.
  drawSparkle(cr, cx + spots[frame - 1][0] * pen.w, cy + spots[frame - 1][1] * pen.h * 1.6, 6, hex(0xffffff));
}

void drawHeart(Pen& pen, bool full) {
  cairo_t* cr = pen.cr;
  // Taking 92 percent of the width leaves a margin for the outline, which would otherwise be cut
  // off at the sides.
  double cx = pen.w / 2, cy = pen.h / 2 + 0.5, s = pen.w * 0.92;
  heartPath(cr, cx, cy, s);
  if (full)
    fillVertical(cr, cy - s / 2, cy + s / 2, hex(0xff8aa0), hex(0xd8102e));
  else
    fillVertical(cr, cy - s / 2, cy + s / 2, hex(0x4a3a6a, 0.8), hex(0x2a2048, 0.8));
  strokePath(cr, 1.6, ink::outline);
  if (full) {
    cairo_save(cr);
    cairo_translate(cr, cx - s * 0.22, cy - s * 0.18);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, s * 0.12, s * 0.07);
    cairo_arc(cr, 0, 0, 1, 0, kTau);
    // cairo keeps path points already transformed, so the tilted oval keeps its shape after the
    // restore and is filled as drawn.
    cairo_restore(cr);
    setColor(cr, hex(0xffffff, 0.8));
    cairo_fill(cr);
  }
}

// Item icons: a tile with the item's picture; the "off" state is the same picture greyed out.
void drawItemIcon(Pen& pen, const std::string& item, bool on) {
  cairo_t* cr = pen.cr;
  const double S = pen.w;
  // All drawing up to the pop lands on a clear layer of its own, which is then painted onto the
  // picture in one go.
  cairo_push_group(cr);
  roundRect(cr, 2, 2, S - 4, S - 4, 8);
  fillVertical(cr, 2, S - 2, hex(0x5ad8ff), hex(0x2a5bd6));
  cairo_new_path(cr);
  gloss(cr, 3, 3, S - 6, S - 6, 7, 0.35);
  double cx = S / 2, cy = S / 2;
  auto plusBadge = [&](double px, double py) {
    cairo_arc(cr, px, py, 6.5, 0, kTau);
    setColor(cr, ink::lime);
    cairo_fill_preserve(cr);
    strokePath(cr, 1.3, ink::outline);
    cairo_move_to(cr, px - 3.5, py);
    cairo_line_to(cr, px + 3.5, py);
    cairo_move_to(cr, px, py - 3.5);
    cairo_line_to(cr, px, py + 3.5);
    strokePath(cr, 1.8, ink::outline);
  };
  if (item == "t1") {
    drawGlyph(pen, Glyph::Clock, cx - 2, cy + 1, 26, ink::cream);
    plusBadge(S - 10, 10);
  } else if (item == "s1") {
    heartPath(cr, cx - 2, cy + 2, 26);
    fillVertical(cr, cy - 11, cy + 13, hex(0xff8aa0), hex(0xd8102e));
    strokePath(cr, 1.6, ink::outline);
    plusBadge(S - 10, 10);
  } else if (item == "2") {
    // Looks 1 to 7 are the plain balls, as registered in addGameArt. The third ball is drawn last
    // and lies in front of the other two.
    drawBall(pen, cx - 7, cy + 5, 9, 1);
    drawBall(pen, cx + 6, cy + 6, 9, 6);
    drawBall(pen, cx, cy - 6, 9, 3);
    plusBadge(S - 9, 9);
  } else if (item == "3") {
    glow(cr, cx, cy, 18, hex(0xfff0a0, 0.8));
    // Look 104 is the one registered as ball_golden, here in its e2 variant.
    drawBall(pen, cx, cy + 1, 12.5, 104, 2);
  } else if (item == "4") {
    // 101 and 102 are the looks registered as ball_multi and ball_ice.
    drawBall(pen, cx - 6, cy + 5, 9.5, 101);
    drawBall(pen, cx + 7, cy + 4, 9.5, 102);
    drawSparkle(cr, cx + 1, cy - 9, 7, hex(0xffffff));
    drawSparkle(cr, cx + 12, cy - 12, 4, hex(0xfff0a0));
  } else {  // 5: faster balls
    for (int i = 0; i < 3; ++i) {
      cairo_move_to(cr, 6, cy - 6 + i * 6);
      cairo_line_to(cr, cx - 2, cy - 6 + i * 6);
    }
    strokePath(cr, 2.2, hex(0xfff1c4, 0.95));
    // Drawn after the streaks so that it covers their inner ends; 103 is the look registered as
    // ball_fasten.
    drawBall(pen, cx + 5, cy, 11, 103);
  }
  // The frame is traced again and stroked last, over any part of the picture that reaches the
  // tile's edge.
  roundRect(cr, 2, 2, S - 4, S - 4, 8);
  strokePath(cr, 2, ink::outline);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  if (!on) {
    // Off: the same tile without colour, dimmed. Saturation is taken from a grey source
    // only where the tile is, so the transparent corners stay transparent.
    cairo_save(cr);
    roundRect(cr, 2, 2, S - 4, S - 4, 8);
    cairo_clip(cr);
    // This operator keeps the hue and brightness below and takes the saturation of the source;
    // grey has none, so the tile turns grey.
    cairo_set_operator(cr, CAIRO_OPERATOR_HSL_SATURATION);
    setColor(cr, hex(0x808080));
    cairo_paint(cr);
    // ATOP keeps the alpha already there, so the dark tint of 45 percent changes the tile without
    // filling its clear corners.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    setColor(cr, hex(0x10081e, 0.45));
    cairo_paint(cr);
    cairo_restore(cr);
  }
}

void addGameArt(ArtBook& book) {
  // Paired with names by index: 101 goes with "multi" and 105 with "addition", so the two lists
  // must keep the same order and length.
  const int looks[] = {101, 102, 103, 104, 105};
  const char* names[] = {"multi", "ice", "fasten", "golden", "addition"};
  // The number is captured by value, here and in the loops below, because the closures are called
  // after the loop variables are gone.
  for (int i = 1; i <= 7; ++i)
    book["ball_" + std::to_string(i) + ".png"] = [i](Pen& p) { drawBall(p, p.w / 2, p.h / 2, p.w / 2, i); };
  for (int k = 0; k < 5; ++k)
    for (int e = 1; e <= 2; ++e)
      book[std::string("ball_") + names[k] + "_e" + std::to_string(e) + ".png"] =
          [look = looks[k], e](Pen& p) { drawBall(p, p.w / 2, p.h / 2, p.w / 2, look, e); };
  for (int f = 1; f <= 6; ++f)
    book["basketnet_" + std::to_string(f) + ".png"] = [f](Pen& p) { drawNet(p.cr, p.w / 2, p.h / 2, f); };
  // Seven counts with three frames each make 21 pictures, from combo_3_e1.png to combo_9_e3.png.
  for (int c = 3; c <= 9; ++c)
    for (int e = 1; e <= 3; ++e)
      book["combo_" + std::to_string(c) + "_e" + std::to_string(e) + ".png"] = [c, e](Pen& p) {
        drawComboFrame(p, c, e);
      };
  for (int f : {2, 10})
    for (int e = 1; e <= 3; ++e)
      book["cross" + std::to_string(f) + "_e" + std::to_string(e) + ".png"] = [f, e](Pen& p) {
        drawCrossFrame(p, f, e);
      };
  book["full_heart.png"] = [](Pen& p) { drawHeart(p, true); };
  book["no_heart.png"] = [](Pen& p) { drawHeart(p, false); };
  for (const char* item : {"t1", "s1", "2", "3", "4", "5"})
    for (bool on : {true, false})
      book[std::string("item_") + item + (on ? "_on.png" : "_off.png")] =
          [item = std::string(item), on](Pen& p) { drawItemIcon(p, item, on); };
  // d is a character, so it joins the name as it stands: '7' gives golden_7.png and coin_7.png.
  for (char d = '0'; d <= '9'; ++d) {
    book[std::string("golden_") + d + ".png"] = [d](Pen& p) { drawDigit(p, d, true); };
    book[std::string("coin_") + d + ".png"] = [d](Pen& p) { drawDigit(p, d, false); };
  }
  book["time_colon.png"] = [](Pen& p) {
    // Two dots of radius 2.4 with centres 9 apart, which leaves 4.2 between them before the
    // outlines are added.
    for (double y : {p.h / 2 - 4.5, p.h / 2 + 4.5}) {
      cairo_arc(p.cr, p.w / 2, y, 2.4, 0, kTau);
      fillVertical(p.cr, y - 2.4, y + 2.4, hex(0xfff3a0), hex(0xff9d14));
      strokePath(p.cr, 1.4, ink::outline);
    }
  };

  book["game/game_background.png"] = drawCourt;
  book["game/basket_board.png"] = [](Pen& p) { drawBasketBoard(p.cr, p.w / 2, p.h / 2); };
  book["game/game_coin.png"] = [](Pen& p) { drawCoin(p.cr, p.w / 2, p.h / 2, p.w / 2 - 0.5); };
  book["game/game_pause1.png"] = [](Pen& p) { drawRoundButton(p, ink::purple, Glyph::Pause, false); };
  book["game/game_pause2.png"] = [](Pen& p) { drawRoundButton(p, ink::purple, Glyph::Pause, true); };
  book["game/game_shadow.png"] = [](Pen& p) { drawShadow(p.cr, p.w / 2, p.h / 2, p.w / 2, p.h / 2, 0.6); };
  // These strings must match the ones drawBanner compares: a kind it does not know is drawn as the
  // golden banner.
  for (const char* kind : {"multiplier", "ice", "golden", "fasten"})
    book[std::string("game/game_") + kind + ".png"] = [k = std::string(kind)](Pen& p) { drawBanner(p, k); };
  book["game/game_available.png"] = [](Pen& p) {
    glow(p.cr, p.w / 2, p.h / 2, p.w / 2, hex(0xffd23f, 0.5));
    drawBall(p, p.w / 2, p.h / 2, 7.5, 1);
  };
  book["game/classic_item_box.png"] = [](Pen& p) {
    // The inset of 1 leaves room for the outer half, 0.8, of the outline, which is centred on the
    // path.
    roundRect(p.cr, 1, 1, p.w - 2, p.h - 2, 5);
    fillVertical(p.cr, 1, p.h - 1, hex(0x0c0822, 0.55), hex(0x2b1f63, 0.7));
    strokePath(p.cr, 1.6, hex(0x9fb3ff, 0.9));
  };
  const Color lights[3] = {ink::teal, ink::pink, ink::yellow};
  for (int i = 0; i < 3; ++i)
    book["game/light_" + std::to_string(i + 1) + ".png"] = [c = lights[i]](Pen& p) {
      // A pool of coloured light lying on the court, flattened by the perspective.
      cairo_save(p.cr);
      cairo_translate(p.cr, p.w / 2, p.h / 2);
      cairo_scale(p.cr, 1.0, 0.62);
      glow(p.cr, 0, 0, p.w / 2, withAlpha(c, 0.6));
      // A paler, smaller core over the wide glow: in a picture 90 wide the glow has radius 45 and
      // the core 20.
      glow(p.cr, 0, 0, p.w / 4.5, withAlpha(mix(c, hex(0xffffff), 0.6), 0.65));
      cairo_restore(p.cr);
    };
  book["game/game_flash.png"] = [](Pen& p) {
    glow(p.cr, p.w / 2, p.h / 2, p.w / 2, hex(0xfff0a0, 0.6));
    drawSparkle(p.cr, p.w / 2, p.h / 2, p.w * 0.46, hex(0xfff6c0));
    cairo_save(p.cr);
    cairo_translate(p.cr, p.w / 2, p.h / 2);
    // The smaller white sparkle is turned by 45 degrees against the larger one so that the two do
    // not line up.
    cairo_rotate(p.cr, M_PI / 4);
    drawSparkle(p.cr, 0, 0, p.w * 0.24, hex(0xffffff));
    cairo_restore(p.cr);
  };
}

}  // namespace assetgen

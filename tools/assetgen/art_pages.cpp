/*
 * Draws the tutorial pages and story panels with cairo and enters each one in an ArtBook under its
 * PNG path. The entries are closures, so nothing is painted until a caller runs one with a Pen,
 * whose size then sets the picture's. Both kinds of picture follow the same path: save the
 * context, clip to a rounded page, paint a small court, add the props of the chosen scene,
 * restore, then stroke the frame. Cairo's context is the shared state throughout, so the current
 * path, dash, clip and transform carry over from one helper to the next. The book with all the art
 * is put together at the end.
 */
#include "art.h"
#include "parts.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace assetgen {
namespace {

// A small court seen from the front: sky above `horizon`, floor below. Pages and panels draw
// their scene on it.
void miniCourt(Pen& pen, double horizon, unsigned seed) {
  cairo_t* cr = pen.cr;
  drawNightSky(cr, pen.w, horizon, seed);
  cairo_rectangle(cr, 0, horizon, pen.w, pen.h - horizon);
  fillVertical(cr, horizon, pen.h, hex(0x2c4596), hex(0x182a66));
  // fillVertical leaves its path in place, so the floor rectangle has to be dropped here;
  // otherwise the teal fill below would repaint the whole floor.
  cairo_new_path(cr);
  cairo_rectangle(cr, 0, horizon - 1.5, pen.w, 2.5);
  setColor(cr, ink::teal);
  cairo_fill(cr);
  // The side lines spread from 40 % of the width at the horizon to 56 % at the bottom edge, which
  // gives the floor its depth.
  cairo_move_to(cr, pen.w * 0.3, horizon + 2);
  cairo_line_to(cr, pen.w * 0.22, pen.h);
  cairo_move_to(cr, pen.w * 0.7, horizon + 2);
  cairo_line_to(cr, pen.w * 0.78, pen.h);
  strokePath(cr, 1.5, withAlpha(ink::courtLine, 0.6));
}

// A cartoon hand whose index fingertip is at (x, y), pointing up.
void drawHand(cairo_t* cr, double x, double y, double k) {
  // Only builds the path, because it is needed twice: cairo_stroke clears the path, so the fill
  // has to build it again.
  auto shape = [&] {
    roundRect(cr, x - 4 * k, y, 8 * k, 22 * k, 4 * k);              // index finger
    roundRect(cr, x - 5 * k, y + 14 * k, 22 * k, 22 * k, 8 * k);    // palm
    roundRect(cr, x + 3 * k, y + 11 * k, 7 * k, 12 * k, 3.5 * k);   // middle finger, folded
    roundRect(cr, x + 9 * k, y + 13 * k, 7 * k, 11 * k, 3.5 * k);   // ring finger, folded
    roundRect(cr, x - 12 * k, y + 20 * k, 12 * k, 7 * k, 3.5 * k);  // thumb
  };
  // The outline goes first and the skin over it. The fill hides the strokes where the fingers and
  // palm overlap, leaving just the outer half of the line, 1.6 * k wide, around the whole hand.
  cairo_new_path(cr);
  shape();
  cairo_set_line_width(cr, 3.2 * k);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  setColor(cr, ink::outline);
  cairo_stroke(cr);
  cairo_new_path(cr);
  shape();
  setColor(cr, hex(0xffd9b8));
  cairo_fill(cr);
  cairo_move_to(cr, x - 2 * k, y + 3 * k);
  cairo_line_to(cr, x - 2 * k, y + 12 * k);
  strokePath(cr, 1.2 * k, hex(0xffffff, 0.6));
}

void arrowLine(cairo_t* cr, double x0, double y0, double x1, double y1, Color c, bool bothEnds, bool dashed) {
  double a = std::atan2(y1 - y0, x1 - x0);
  // The tip is exactly at (hx, hy); the two barbs lie 9 units back along the direction ha, turned
  // 0.5 radians to either side.
  auto head = [&](double hx, double hy, double ha) {
    cairo_move_to(cr, hx, hy);
    cairo_line_to(cr, hx - 9 * std::cos(ha - 0.5), hy - 9 * std::sin(ha - 0.5));
    cairo_line_to(cr, hx - 9 * std::cos(ha + 0.5), hy - 9 * std::sin(ha + 0.5));
    cairo_close_path(cr);
  };
  double dash[] = {5, 4};
  for (int pass = 0; pass < 2; ++pass) {
    Color col = pass == 0 ? ink::outline : c;
    double w = pass == 0 ? 5 : 2.6;
    cairo_set_dash(cr, dashed ? dash : nullptr, dashed ? 2 : 0, 0);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    strokePath(cr, w, col);
    // Dashes must be off before the heads are outlined, and they must not leak into whatever the
    // caller strokes next.
    cairo_set_dash(cr, nullptr, 0, 0);
    head(x1, y1, a);
    // The tail's head points the other way, hence the half turn.
    if (bothEnds) head(x0, y0, a + M_PI);
    setColor(cr, col);
    if (pass == 0) {
      cairo_set_line_width(cr, 2.5);
      cairo_stroke_preserve(cr);
    }
    cairo_fill(cr);
  }
}

// Outline and boldness grow with the type size, so signs of different sizes look alike: at size 30
// the outline is 2.7 and the bold 1.2.
TextStyle bigSign(double size, Color fill) {
  TextStyle t;
  t.size = size;
  t.fill = fill;
  t.outline = ink::outline;
  t.outlineWidth = size * 0.09;
  t.bold = size * 0.04;
  return t;
}

void basketAt(Pen& pen, double cx, double rimY, double k, int netFrame = 1) {
  drawBasketBoard(pen.cr, cx, rimY, k);
  drawNet(pen.cr, cx, rimY, netFrame, k);
}

// The path is inset by half the stroke width, so the 3 unit line runs from the picture's edge
// inwards and none of it is cut off.
void pageFrame(Pen& pen) {
  roundRect(pen.cr, 1.5, 1.5, pen.w - 3, pen.h - 3, 12);
  strokePath(pen.cr, 3, ink::outline);
}

// Uses the same rounded rectangle as pageFrame; change both together, or the scene will show
// outside the frame. A cairo clip can only shrink until it is restored, so callers save the
// context first.
void clipPage(Pen& pen) {
  roundRect(pen.cr, 1.5, 1.5, pen.w - 3, pen.h - 3, 12);
  cairo_clip(pen.cr);
}

void tutorialPage(Pen& pen, int page) {
  cairo_t* cr = pen.cr;
  const double W = pen.w;
  cairo_save(cr);
  clipPage(pen);
  // Every tutorial page and story panel passes its own seed: 101 to 107 here, 311 to 314 and 321
  // to 323 for the stories.
  miniCourt(pen, 96, 100 + page);
  switch (page) {
    case 1:  // grab a resting ball and aim
      basketAt(pen, W / 2 + 40, 40, 0.55);
      // The outer balls, at 125 with radius 15, touch their shadows at 140. The middle one is
      // centred at 118, so it hangs 7 above its shadow, already lifted by the finger.
      for (int i = 0; i < 3; ++i) drawShadow(cr, 90 + i * 75, 140, 16, 4, 0.6);
      drawBall(pen, 90, 125, 15, 3);
      drawBall(pen, 165, 118, 15, 1);
      drawBall(pen, 240, 125, 15, 6);
      drawHand(cr, 168, 120, 1.0);
      arrowLine(cr, 125, 96, 210, 96, ink::yellow, true, false);
      break;
    case 2: {  // let go: the ball flies straight up
      basketAt(pen, W / 2, 36, 0.6);
      drawShadow(cr, W / 2, 146, 16, 4, 0.6);
      // Drawn before the ball, whose top edge is at 114, so the arrow's tail at 118 is tucked
      // behind it.
      arrowLine(cr, W / 2, 118, W / 2, 66, ink::yellow, false, true);
      drawBall(pen, W / 2, 128, 14, 1);
      drawHand(cr, W / 2 + 48, 110, 1.0);
      for (int i = 0; i < 3; ++i) {  // release lines
        // With y pointing down, these negative angles fan out above the fingertip.
        double a = -2.4 + i * 0.5;
        cairo_move_to(cr, W / 2 + 44 + 8 * std::cos(a), 106 + 8 * std::sin(a));
        cairo_line_to(cr, W / 2 + 44 + 15 * std::cos(a), 106 + 15 * std::sin(a));
      }
      strokePath(cr, 2, ink::cream);
      break;
    }
    case 3: {  // netted: a point and a coin
      // Not done through basketAt, because the ball has to be painted between the board and the
      // net to look as if it is inside.
      drawBasketBoard(cr, W / 2 - 40, 56, 0.9);
      drawBall(pen, W / 2 - 40, 70, 10, 6);
      drawNet(cr, W / 2 - 40, 56, 3, 0.9);
      letter(pen, "+1", W / 2 + 50, 52, bigSign(30, ink::yellow));
      drawCoin(cr, W / 2 + 40, 112, 14);
      letter(pen, "+1", W / 2 + 78, 112, bigSign(20, ink::cream));
      break;
    }
    case 4: {  // combo: nets in a row
      for (int i = 0; i < 3; ++i) {
        double cx = 60 + i * 52;
        basketAt(pen, cx, 60, 0.45, 4);
        cairo_arc(cr, cx, 116, 10, 0, kTau);
        setColor(cr, hex(0x4ccf3a));
        cairo_fill_preserve(cr);
        strokePath(cr, 1.8, ink::outline);
        drawGlyph(pen, Glyph::Check, cx, 116, 12, ink::cream);
      }
      within(pen, 196, 40, 120, 70, [](Pen& p) { drawComboFrame(p, 3, 1); });
      break;
    }
    case 5: {  // special balls and their bonuses
      const int looks[5] = {101, 102, 103, 104, 105};
      // Read only for indices 0, 3 and 4; the other two balls show a glyph instead. The three
      // characters of "x10" get slightly smaller type to suit the same 48 wide box.
      const char* signs[5] = {"x2", "", "", "x10", "+1"};
      for (int i = 0; i < 5; ++i) {
        double cx = 45 + i * 60;
        glow(cr, cx, 58, 28, hex(0xfff0a0, 0.35));
        drawBall(pen, cx, 58, 19, looks[i], 2);
        drawShadow(cr, cx, 84, 16, 4, 0.6);
        roundRect(cr, cx - 24, 100, 48, 34, 8);
        setColor(cr, hex(0x0a0620, 0.55));
        cairo_fill(cr);
        if (i == 1) {
          drawGlyph(pen, Glyph::Snowflake, cx, 117, 24, hex(0xbfeaff));
        } else if (i == 2) {
          drawGlyph(pen, Glyph::Bolt, cx, 117, 24, ink::yellow);
        } else {
          letter(pen, signs[i], cx, 117, bigSign(i == 3 ? 19 : 21, i == 4 ? ink::lime : ink::yellow));
        }
      }
      break;
    }
    case 6: {  // the two modes: against the clock, or three hearts
      roundRect(cr, 14, 14, 140, 128, 14);
      setColor(cr, hex(0x0a0620, 0.45));
      cairo_fill(cr);
      roundRect(cr, 176, 14, 140, 128, 14);
      setColor(cr, hex(0x0a0620, 0.45));
      cairo_fill(cr);
      drawGlyph(pen, Glyph::Clock, 84, 62, 60, ink::cream);
      letter(pen, "90", 84, 118, bigSign(26, ink::yellow));
      // The third heart is drawn in its other state, to go with the missed ball below.
      for (int i = 0; i < 3; ++i) within(pen, 200 + i * 32, 46, 28, 28, [i](Pen& p) { drawHeart(p, i < 2); });
      drawBall(pen, 230, 114, 13, 4);
      drawGlyph(pen, Glyph::Cross, 258, 112, 22, ink::red);
      break;
    }
    // Page 7 lands here, and so would any number without a case of its own.
    default: {  // items for coins
      const char* items[6] = {"t1", "s1", "2", "3", "4", "5"};
      for (int i = 0; i < 6; ++i) {
        double x = 20 + i * 50;
        within(pen, x, 30, 44, 44, [it = std::string(items[i])](Pen& p) { drawItemIcon(p, it, true); });
        drawCoin(cr, x + 10, 96, 8);
        TextStyle t = bigSign(13, ink::cream);
        // The prices are literals painted into the picture, so they do not follow a price set
        // elsewhere.
        letter(pen, i < 4 ? "200" : "300", x + 30, 96, t);
      }
      letter(pen, "x3", W / 2, 128, bigSign(22, ink::lime));
      break;
    }
  }
  // The clip has to go before the frame is drawn, or it would cut away the outer half of the
  // frame's line.
  cairo_restore(cr);
  pageFrame(pen);
}

// The scene of a story panel, drawn on a 440 x 124 stage.
void storyScene(Pen& pen, int story, int panel) {
  cairo_t* cr = pen.cr;
  const double W = pen.w, H = pen.h;
  miniCourt(pen, H * 0.62, 300 + story * 10 + panel);
  const double floorY = H * 0.82;
  if (story == 1) {
    switch (panel) {
      case 1:  // a night in the city; one ball hums on the street
        for (int i = 0; i < 9; ++i) {
          // The remainder gives uneven but repeatable heights: 30, 67, 64, 61 and so on, always
          // below 70.
          double bx = 10 + i * 48, bh = 30 + (i * 37 % 40);
          cairo_rectangle(cr, bx, H * 0.62 - bh, 40, bh);
          setColor(cr, hex(0x1a1448));
          cairo_fill(cr);
          for (double wy = H * 0.62 - bh + 6; wy < H * 0.6; wy += 9)
            for (double wx = bx + 6; wx < bx + 34; wx += 10) {
              cairo_rectangle(cr, wx, wy, 4, 4);
              // Position alone decides which windows are lit, so the picture is the same on each
              // run. In the first building, the window at x 16, y 52.88 gives 68 / 7 = 9, a
              // multiple of 3, and is dim; its neighbour at x 26 gives 11 and is bright.
              setColor(cr, hex(0xffd27a, ((int(wx + wy) / 7) % 3) ? 0.7 : 0.15));
              cairo_fill(cr);
            }
        }
        drawShadow(cr, 220, floorY + 14, 18, 4, 0.6);
        drawBall(pen, 220, floorY - 4, 18, 1);
        roundRect(cr, 250, 18, 40, 28, 12);
        setColor(cr, ink::cream);
        cairo_fill_preserve(cr);
        strokePath(cr, 2, ink::outline);
        drawGlyph(pen, Glyph::Note, 270, 32, 18, ink::pink);
        break;
      case 2:  // friends roll in towards the court
        basketAt(pen, W - 70, 40, 0.55);
        for (int i = 0; i < 5; ++i) {
          double x = 40 + i * 58;
          drawShadow(cr, x, floorY + 12, 14, 3.5, 0.6);
          // Looks 2 to 6 leave out look 1, which is the ball of the panels before and after this
          // one.
          drawBall(pen, x, floorY - 3, 14, i + 2);
          cairo_move_to(cr, x - 22, floorY - 3);
          cairo_line_to(cr, x - 34, floorY - 3);
          strokePath(cr, 2, hex(0xffffff, 0.5));
        }
        break;
      case 3:  // the big throw
        drawBasketBoard(cr, W / 2 + 60, 46, 0.7);
        drawBall(pen, W / 2 + 60, 52, 11, 1);
        drawNet(cr, W / 2 + 60, 46, 3, 0.7);
        arrowLine(cr, 80, floorY - 10, W / 2 + 30, 50, ink::yellow, false, true);
        for (int i = 0; i < 4; ++i) drawSparkle(cr, W / 2 + 20 + i * 30, 20 + (i % 2) * 40, 6, hex(0xfff0a0));
        break;
      default:  // everyone celebrates
        for (int i = 0; i < 3; ++i) {
          double fx = 80 + i * 140, fy = 30 + (i % 2) * 12;
          for (int r = 0; r < 12; ++r) {
            double a = r * kTau / 12;
            cairo_move_to(cr, fx + 6 * std::cos(a), fy + 6 * std::sin(a));
            cairo_line_to(cr, fx + 20 * std::cos(a), fy + 20 * std::sin(a));
          }
          strokePath(cr, 2.2, i == 0 ? ink::pink : i == 1 ? ink::yellow : ink::teal);
        }
        for (int i = 0; i < 7; ++i) {
          double x = 45 + i * 58;
          // Only the ball is raised; its shadow stays on the floor, and the wider gap is what
          // makes every second ball appear to jump higher.
          double hop = (i % 2) ? 14 : 4;
          drawShadow(cr, x, floorY + 12, 13, 3.5, 0.6);
          drawBall(pen, x, floorY - 4 - hop, 13, i + 1);
        }
        break;
    }
  } else {
    switch (panel) {
      case 1:  // the ice ball freezes the basket
        basketAt(pen, W / 2, 46, 0.7);
        // The icy tint covers the court and basket painted so far; the sparkles and the ball come
        // later and keep their full colours.
        cairo_rectangle(cr, 0, 0, W, H);
        setColor(cr, hex(0x9fe6ff, 0.18));
        cairo_fill(cr);
        for (int i = 0; i < 14; ++i) drawSparkle(cr, 20 + i * 31, 12 + (i * 53 % 70), 4, hex(0xdff6ff));
        drawBall(pen, 90, floorY - 6, 18, 102, 2);
        break;
      case 2:  // the golden ball shines
        glow(cr, W / 2, H * 0.45, 70, hex(0xffe27a, 0.6));
        drawBall(pen, W / 2, H * 0.45, 26, 104, 2);
        letter(pen, "x10", W / 2 + 80, H * 0.3, bigSign(30, ink::yellow));
        break;
      default:  // combos and coins shower down
        within(pen, 40, 20, 150, 86, [](Pen& p) { drawComboFrame(p, 9, 2); });
        // The remainders scatter the coins within x 230 to 409 and y 20 to 109. The basket is
        // painted after them and so stands in front.
        for (int i = 0; i < 9; ++i) drawCoin(cr, 230 + (i * 47 % 180), 20 + (i * 29 % 90), 9);
        basketAt(pen, W - 60, 44, 0.5, 4);
        break;
    }
  }
}

// Panels differ in height; each shows its scene scaled to cover the panel, centred.
void storyPanel(Pen& pen, int story, int panel) {
  const double stageW = 440, stageH = 124;
  // The larger ratio fills the panel and crops the overflow, where the smaller would leave bars. A
  // 440 x 248 panel gets k = 2 and an offset of -220, so only stage x from 110 to 330 is seen:
  // keep what matters near the middle.
  const double k = std::max(pen.w / stageW, pen.h / stageH);
  cairo_save(pen.cr);
  clipPage(pen);
  // Translating before scaling keeps the offset in panel units. The restore below undoes both, so
  // the frame is 3 units wide whatever k is.
  cairo_translate(pen.cr, (pen.w - stageW * k) / 2, (pen.h - stageH * k) / 2);
  cairo_scale(pen.cr, k, k);
  Pen stage{pen.cr, pen.fonts, stageW, stageH};
  storyScene(stage, story, panel);
  cairo_restore(pen.cr);
  pageFrame(pen);
}

}  // namespace

// Each closure copies its number, since it runs after the loop has ended. The loop limits have to
// agree with the switches above: a page or panel added only here would repeat the default scene.
void addPageArt(ArtBook& book) {
  for (int p = 1; p <= 7; ++p)
    book["tutorial/tutorial_" + std::to_string(p) + ".png"] = [p](Pen& pen) { tutorialPage(pen, p); };
  for (int n = 1; n <= 4; ++n)
    book["story/story1_" + std::to_string(n) + ".png"] = [n](Pen& pen) { storyPanel(pen, 1, n); };
  for (int n = 1; n <= 3; ++n)
    book["story/story2_" + std::to_string(n) + ".png"] = [n](Pen& pen) { storyPanel(pen, 2, n); };
}

ArtBook allArt() {
  ArtBook book;
  addGameArt(book);
  addScreenArt(book);
  addPageArt(book);
  return book;
}

}  // namespace assetgen

#include "art.h"
#include "parts.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {
namespace {

// Splits UTF-8 text into its characters, each as its own string.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// Bouncy title lettering: every character in its own colour, bobbing up and down, with a thick
// dark outline and a white inner rim.
void bubbleTitle(Pen& pen, const std::string& text, double size, double cx, double cy, double maxWidth) {
  const Color colors[] = {ink::orange, ink::yellow, ink::teal, ink::pink, hex(0x8fe04a), ink::sky};
  std::vector<std::string> chars = characters(text);
  auto layoutWidth = [&](double sz, std::vector<double>* widths) {
    double total = 0;
    for (const std::string& ch : chars) {
      double w = ch == " " ? sz * 0.3 : advance(pen, ch, sz);
      if (widths) widths->push_back(w);
      total += w + sz * 0.04;
    }
    return total - sz * 0.04;
  };
  // Shrink to fit, outline included.
  double total = layoutWidth(size, nullptr);
  if (total + size * 0.25 > maxWidth) size *= maxWidth / (total + size * 0.25);
  std::vector<double> widths;
  total = layoutWidth(size, &widths);
  const double gap = size * 0.04;
  // One baseline for the whole title, so every letter sits on it whatever its shape.
  const TextBox box = measure(pen, text, size);
  const double baseline = cy - box.top - box.height / 2;
  double x = cx - total / 2;
  int k = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] != " ") {
      double bob = (k % 2 == 0 ? -1 : 1) * size * 0.04;
      Color c = colors[k % 6];
      const double y = baseline + bob;
      TextStyle back;
      back.size = size;
      back.fill = ink::outline;
      back.outline = ink::outline;
      back.outlineWidth = size * 0.11;
      back.shadow = size * 0.06;
      letterAt(pen, chars[i], x, y, back);
      TextStyle rim;
      rim.size = size;
      rim.fill = ink::cream;
      rim.outline = ink::cream;
      rim.outlineWidth = size * 0.045;
      letterAt(pen, chars[i], x, y, rim);
      TextStyle face;
      face.size = size;
      face.fill = mix(c, hex(0xffffff), 0.45);
      face.fill2 = mix(c, hex(0x000000), 0.15);
      face.bold = size * 0.02;
      letterAt(pen, chars[i], x, y, face);
      ++k;
    }
    x += widths[i] + gap;
  }
}

void drawTitle(Pen& pen, const std::string& text, double size) {
  cairo_t* cr = pen.cr;
  // a basketball peeking behind the lettering, and sparkles
  drawBall(pen, pen.w - 26, 22, 16, 1);
  drawSparkle(cr, 18, 16, 7, hex(0xfff0a0));
  drawSparkle(cr, pen.w - 48, pen.h - 12, 5, hex(0xffffff));
  bubbleTitle(pen, text, size, pen.w / 2 - 8, pen.h / 2 + 1, pen.w - 44);
}

void drawMenuBackground(Pen& pen) {
  cairo_t* cr = pen.cr;
  const double W = pen.w, H = pen.h;
  drawNightSky(cr, W, H, 0xbeef);
  // searchlight beams behind the title
  for (int i = 0; i < 2; ++i) {
    double sx = i == 0 ? 90 : W - 90;
    cairo_move_to(cr, sx, 200);
    cairo_line_to(cr, W / 2 + (i == 0 ? -30 : 30) - 60, 0);
    cairo_line_to(cr, W / 2 + (i == 0 ? -30 : 30) + 60, 0);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 200, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.6, 0.9, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.6, 0.9, 1, 0.18);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
  glow(cr, W / 2, 46, 180, hex(0x7a4dff, 0.35));
  // arena ring of lights along the horizon
  for (double x = 8; x < W; x += 16) {
    cairo_arc(cr, x, 186 + 5 * std::sin(x / 40), 2, 0, kTau);
    setColor(cr, (int(x) / 16) % 3 == 0 ? ink::pink : (int(x) / 16) % 3 == 1 ? ink::yellow : ink::teal);
    cairo_fill(cr);
  }
  // stage floor for the bouncing balls
  cairo_move_to(cr, 0, 196);
  cairo_curve_to(cr, W * 0.3, 186, W * 0.7, 186, W, 196);
  cairo_line_to(cr, W, H);
  cairo_line_to(cr, 0, H);
  cairo_close_path(cr);
  fillVertical(cr, 186, H, hex(0x3552b0), hex(0x16205a));
  cairo_new_path(cr);
  ellipseArc(cr, W / 2, 262, 230, 60, 0, kTau);
  strokePath(cr, 2, withAlpha(ink::courtLine, 0.5));
  ellipseArc(cr, W / 2, 262, 60, 16, 0, kTau);
  setColor(cr, hex(0xff8a1c, 0.3));
  cairo_fill_preserve(cr);
  strokePath(cr, 2, withAlpha(ink::courtLine, 0.6));
  cairo_move_to(cr, 0, 196);
  cairo_curve_to(cr, W * 0.3, 186, W * 0.7, 186, W, 196);
  strokePath(cr, 2.5, withAlpha(ink::teal, 0.8));
}

// A calm backdrop for the item screen, tutorial and summary: gradient, soft diagonal stripes
// and a few floating balls in the corners.
void drawPlainBackdrop(Pen& pen, Color top, Color bottom) {
  cairo_t* cr = pen.cr;
  cairo_rectangle(cr, 0, 0, pen.w, pen.h);
  fillVertical(cr, 0, pen.h, top, bottom);
  cairo_new_path(cr);
  for (double x = -pen.h; x < pen.w; x += 28) {
    cairo_move_to(cr, x, pen.h);
    cairo_line_to(cr, x + pen.h, 0);
  }
  strokePath(cr, 9, hex(0xffffff, 0.035));
  unsigned s = 99;
  for (int i = 0; i < 40; ++i) {
    s = s * 1103515245u + 12345u;
    double x = (s >> 8) % int(pen.w), y = (s >> 4) % int(pen.h);
    cairo_arc(cr, x, y, 0.5 + (s % 3) * 0.4, 0, kTau);
    setColor(cr, hex(0xffffff, 0.25));
    cairo_fill(cr);
  }
}

void drawCard(cairo_t* cr, double x, double y, double w, double h) {
  roundRect(cr, x, y + 2, w, h, 9);
  setColor(cr, hex(0x0a0620, 0.5));
  cairo_fill(cr);
  roundRect(cr, x, y, w, h, 9);
  fillVertical(cr, y, y + h, hex(0x3b3192, 0.92), hex(0x261d6a, 0.92));
  strokePath(cr, 2, ink::outline);
  roundRect(cr, x + 2.5, y + 2.5, w - 5, h - 5, 7);
  strokePath(cr, 1, hex(0x8f84ff, 0.5));
}

void drawItemBackground(Pen& pen) {
  cairo_t* cr = pen.cr;
  drawPlainBackdrop(pen, hex(0x1a2160), hex(0x2e1b5c));
  // header ribbon with a row of balls
  roundRect(cr, 136, 8, 240, 34, 17);
  fillVertical(cr, 8, 42, hex(0xff9d3a), hex(0xe0531a));
  strokePath(cr, 2.4, ink::outline);
  gloss(cr, 138, 9, 236, 30, 15, 0.4);
  const int looks[] = {101, 102, 103, 104, 105};
  for (int i = 0; i < 5; ++i) drawBall(pen, 180 + i * 38, 25, 11, looks[i]);
  // the five item cards (icons sit on the slots at their left)
  const double cards[5][2] = {{36, 80}, {36, 130}, {36, 180}, {246, 80}, {246, 130}};
  for (const auto& c : cards) {
    drawCard(cr, c[0], c[1] - 23, c[0] < 100 ? 202 : 226, 46);
    roundRect(cr, c[0] + 9, c[1] - 21, 42, 42, 8);
    setColor(cr, hex(0x0a0620, 0.45));
    cairo_fill(cr);
  }
  // the free sixth slot: a pile of coins and a sparkle
  for (int i = 0; i < 5; ++i)
    drawCoin(cr, 330 + i * 7 - (i > 2 ? 17 : 0), 192 - (i > 2 ? 12 : 0) - (i % 3) * 0, 10);
  drawCoin(cr, 380, 184, 12);
  drawSparkle(cr, 398, 168, 7, hex(0xfff0a0));
  drawBall(pen, 430, 182, 14, 1);
  // the coins line
  roundRect(cr, 146, 224, 272, 28, 14);
  fillVertical(cr, 224, 252, hex(0x120c34, 0.75), hex(0x2b1f63, 0.75));
  strokePath(cr, 2, hex(0xffd23f, 0.8));
  drawCoin(cr, 160, 238, 10);
}

void drawSummaryBackground(Pen& pen) {
  cairo_t* cr = pen.cr;
  cairo_rectangle(cr, 0, 0, pen.w, pen.h);
  setColor(cr, hex(0x070418, 0.55));
  cairo_fill(cr);
  drawBoard(cr, 101, 26, 310, 268, 18, hex(0x3d35a0), hex(0x1f1858));
  // header ribbon with stars
  roundRect(cr, 176, 14, 160, 30, 15);
  fillVertical(cr, 14, 44, hex(0xffd86a), hex(0xff9d14));
  strokePath(cr, 2.4, ink::outline);
  for (int i = -1; i <= 1; ++i) {
    starPath(cr, 256 + i * 28, 29, i == 0 ? 11 : 8, i == 0 ? 4.5 : 3.3, 5);
    setColor(cr, ink::cream);
    cairo_fill_preserve(cr);
    strokePath(cr, 1.4, ink::outline);
  }
  // the four result rows
  for (int k = 0; k < 4; ++k) {
    double y = 85 + 30 * k;
    roundRect(cr, 120, y - 13, 272, 26, 8);
    setColor(cr, k % 2 == 0 ? hex(0x0b0728, 0.45) : hex(0xffffff, 0.06));
    cairo_fill(cr);
  }
  // a basket and ball beside the buttons
  drawBasketBoard(cr, 350, 250, 0.5);
  drawNet(cr, 350, 250, 1, 0.5);
  drawBall(pen, 312, 270, 10, 1);
  drawSparkle(cr, 380, 236, 5, hex(0xfff0a0));
}

void drawTutorialBackground(Pen& pen) {
  cairo_t* cr = pen.cr;
  drawPlainBackdrop(pen, hex(0x162a6e), hex(0x2a1a5c));
  // picture frame behind the page, and the text band below it
  drawBoard(cr, 84, 46, 344, 170, 14, hex(0xffd86a), hex(0xff9d14));
  roundRect(cr, 100, 206, 312, 58, 14);
  setColor(cr, hex(0x0a0620, 0.5));
  cairo_fill(cr);
  roundRect(cr, 34, 206, 444, 32, 14);
  setColor(cr, hex(0x0a0620, 0.5));
  cairo_fill(cr);
  for (int i = 0; i < 3; ++i) drawSparkle(cr, 232 + i * 24, 24, i == 1 ? 7 : 5, hex(0xfff0a0));
  drawBall(pen, 40, 40, 16, 1);
  drawBall(pen, 472, 36, 13, 6);
}

void drawArrowButton(Pen& pen, Color base, bool forward, bool pressed) {
  drawPillButton(pen, base, pressed, true);
  double dy = pressed ? 2.5 : 0;
  if (forward)
    drawGlyph(pen, Glyph::Play, pen.w / 2 + 2, pen.h / 2 - 1.5 + dy, 20, ink::cream);
  else
    drawGlyph(pen, Glyph::Back, pen.w / 2, pen.h / 2 - 1.5 + dy, 24, ink::cream);
}

// The new-record badge rocks about the point at 70 % of its width and half its height; the
// medal is centred there so that it rocks in place, with a trail of sparkles to its left.
// The new-record badge hangs by its anchor (70 % across, half-way down), which the summary puts
// on the right edge of the score's digits, and rocks 15 degrees either way about that point. So
// that it never covers the digits, everything visible lies in the wedge right of the anchor that
// stays right of it at either tilt (x - ax > tan 15 deg * |y - ay|, plus a point of margin); the
// picture is transparent elsewhere. The clip makes that hold whatever the drawing below does.
void drawRosette(Pen& pen) {
  cairo_t* cr = pen.cr;
  const double ax = pen.w * 0.7, ay = pen.h * 0.5;
  const double slope = std::tan(15.0 / 360.0 * kTau), margin = 1.0;
  cairo_save(cr);
  cairo_move_to(cr, ax + margin, ay);
  cairo_line_to(cr, ax + margin + slope * ay, 0);
  cairo_line_to(cr, pen.w, 0);
  cairo_line_to(cr, pen.w, pen.h);
  cairo_line_to(cr, ax + margin + slope * (pen.h - ay), pen.h);
  cairo_close_path(cr);
  cairo_clip(cr);

  const double cx = ax + 12.6, cy = ay - 4, r = 9.2;
  // ribbon tails, hanging inside the wedge
  for (int side : {-1, 1}) {
    cairo_move_to(cr, cx + side * 1.5, cy + 4);
    cairo_line_to(cr, cx + side * 6.5, cy + 6);
    cairo_line_to(cr, cx + side * 5.5, cy + 22);
    cairo_line_to(cr, cx + side * 3.5, cy + 19);
    cairo_line_to(cr, cx + side * 1.5, cy + 22);
    cairo_close_path(cr);
    setColor(cr, side < 0 ? ink::red : hex(0x3d7bff));
    cairo_fill_preserve(cr);
    strokePath(cr, 1.2, ink::outline);
  }
  // scalloped medal
  cairo_new_sub_path(cr);
  for (int i = 0; i <= 96; ++i) {
    double a = i * kTau / 96;
    double rr = r + 1.0 * std::cos(a * 12);
    double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  fillVertical(cr, cy - r - 1, cy + r + 1, hex(0xffe77a), hex(0xe88a00));
  strokePath(cr, 1.4, ink::outline);
  cairo_arc(cr, cx, cy, r * 0.64, 0, kTau);
  fillVertical(cr, cy - r * 0.64, cy + r * 0.64, hex(0xff6a8a), hex(0xc81040));
  strokePath(cr, 1.1, ink::outline);
  starPath(cr, cx, cy + 0.5, r * 0.48, r * 0.2, 5);
  setColor(cr, ink::cream);
  cairo_fill_preserve(cr);
  strokePath(cr, 0.8, ink::outline);
  drawSparkle(cr, cx + 7.5, cy - 10, 3.6, hex(0xffffff));
  drawSparkle(cr, cx + 9, cy + 12, 2.4, hex(0xfff0a0));
  cairo_restore(cr);
}

}  // namespace

void addScreenArt(ArtBook& book) {
  // Main menu.
  book["menu/menu_background.png"] = drawMenuBackground;
  book["menu/menu_title.png"] = [](Pen& p) { drawTitle(p, "GLOOP HOOPS", 40); };
  book["menu/menu_title_zh.png"] = [](Pen& p) { drawTitle(p, "咕噜投篮", 48); };
  book["menu/menu_title_zh-Hant.png"] = [](Pen& p) { drawTitle(p, "咕嚕投籃", 48); };
  for (int i = 1; i <= 7; ++i)
    book["menu/menu_ball" + std::to_string(i) + ".png"] = [i](Pen& p) {
      drawBall(p, p.w / 2, p.h / 2, p.w / 2, i);
    };
  book["menu/menu_shadow.png"] = [](Pen& p) { drawShadow(p.cr, p.w / 2, p.h / 2, p.w / 2, p.h / 2, 0.65); };
  const Color menuButtons[3] = {ink::orange, ink::pink, hex(0x21b8a6)};
  for (int b = 1; b <= 3; ++b)
    for (int s = 1; s <= 2; ++s)
      book["menu/menu_button" + std::to_string(b) + "_" + std::to_string(s) + ".png"] =
          [c = menuButtons[b - 1], pressed = s == 2](Pen& p) { drawPillButton(p, c, pressed); };
  book["menu/menu_option_background.png"] = [](Pen& p) {
    // The panel rises from the options button, which stays visible through a round window
    // in its foot (the button's centre is an eighth of the height above the bottom).
    cairo_t* cr = p.cr;
    const double bx = p.w / 2, by = p.h * (1 - 0.125), hole = 25.5;
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundRect(cr, 3, 3, p.w - 6, p.h - 6, 28);
    cairo_new_sub_path(cr);
    cairo_arc(cr, bx, by, hole, 0, 2 * M_PI);
    fillVertical(cr, 0, p.h, hex(0x4a3fb0, 0.95), hex(0x241a66, 0.95));
    cairo_new_path(cr);
    roundRect(cr, 3, 3, p.w - 6, p.h - 6, 28);
    strokePath(cr, 2.6, ink::outline);
    roundRect(cr, 6.5, 6.5, p.w - 13, p.h - 13, 25);
    strokePath(cr, 1.2, hex(0x9f95ff, 0.6));
    cairo_arc(cr, bx, by, hole, 0, 2 * M_PI);
    strokePath(cr, 2.2, ink::outline);
    cairo_arc(cr, bx, by, hole + 2, 0, 2 * M_PI);
    strokePath(cr, 1.2, hex(0xffd23f, 0.8));
  };

  // Shared icon buttons.
  struct Icon {
    const char* name;
    Color base;
    Glyph glyph;
    Color glyphColor;
  };
  const Icon icons[] = {
      {"common/common_option", ink::purple, Glyph::Gear, ink::cream},
      {"common/common_facebook", hex(0x3b5bb5), Glyph::Facebook, hex(0xffffff)},
      {"common/common_weibo", hex(0xffd23f), Glyph::Weibo, hex(0xff4a3d)},
      {"common/common_tutorial", hex(0x2fbf71), Glyph::Question, ink::cream},
      {"option/option_music", ink::pink, Glyph::Note, ink::cream},
      {"option/option_sound", hex(0x3d9bff), Glyph::Speaker, ink::cream},
      {"option/option_support", ink::teal, Glyph::Mail, ink::cream},
      {"option/option_restart", ink::orange, Glyph::Restart, ink::cream},
      {"option/option_home", ink::purple, Glyph::Home, ink::cream},
      {"option/option_tutorial", hex(0x2fbf71), Glyph::Question, ink::cream},
      {"option/option_resume", hex(0x4ccf3a), Glyph::Play, ink::cream},
      {"option/option_yes", hex(0x4ccf3a), Glyph::Check, ink::cream},
      {"option/option_no", ink::red, Glyph::Cross, ink::cream},
      {"summary/summary_home", ink::purple, Glyph::Home, ink::cream},
      {"summary/summary_restart", ink::orange, Glyph::Restart, ink::cream},
  };
  for (const Icon& icon : icons)
    for (int s = 1; s <= 2; ++s)
      book[std::string(icon.name) + std::to_string(s) + ".png"] = [icon, s](Pen& p) {
        drawRoundButton(p, icon.base, icon.glyph, s == 2, icon.glyphColor);
      };
  for (const char* muted : {"option/option_music", "option/option_sound"})
    for (int s = 1; s <= 2; ++s)
      book[std::string(muted) + std::to_string(s) + "m.png"] =
          [glyph = muted[14] == 'm' ? Glyph::Note : Glyph::Speaker, s](Pen& p) {
            drawRoundButton(p, hex(0x6a6488), glyph, s == 2, hex(0xc8c4dc));
            drawMute(p.cr, p.w / 2, p.h / 2 - 1 + (s == 2 ? 1.8 : 0), p.w * 0.62);
          };

  // Boards.
  book["common/common_board.png"] = [](Pen& p) {
    drawBoard(p.cr, 0, 0, p.w, p.h, 20, hex(0x4b3fb8), hex(0x241a66));
    roundRect(p.cr, 9, 9, p.w - 18, p.h - 21, 13);
    strokePath(p.cr, 1.6, hex(0xffd23f, 0.7));
    for (double x : {22.0, p.w - 22}) drawSparkle(p.cr, x, 20, 5, hex(0xfff0a0));
  };
  book["option/option_bg.png"] = [](Pen& p) {
    cairo_rectangle(p.cr, 0, 0, p.w, p.h);
    cairo_pattern_t* v = cairo_pattern_create_radial(p.w / 2, p.h / 2, 60, p.w / 2, p.h / 2, p.w * 0.6);
    cairo_pattern_add_color_stop_rgba(v, 0, 0.03, 0.01, 0.1, 0.5);
    cairo_pattern_add_color_stop_rgba(v, 1, 0.03, 0.01, 0.1, 0.8);
    cairo_set_source(p.cr, v);
    cairo_fill(p.cr);
    cairo_pattern_destroy(v);
  };
  book["option/option_panel.png"] = [](Pen& p) {
    drawBoard(p.cr, 0, 0, p.w, p.h, 22, hex(0x4b3fb8), hex(0x241a66));
    // pause emblem between the upper buttons
    cairo_arc(p.cr, p.w / 2, 36, 19, 0, kTau);
    fillVertical(p.cr, 17, 55, hex(0xffd86a), hex(0xff9d14));
    strokePath(p.cr, 2, ink::outline);
    drawGlyph(p, Glyph::Pause, p.w / 2, 36, 20, ink::cream);
    cairo_move_to(p.cr, 22, 62);
    cairo_line_to(p.cr, p.w - 22, 62);
    strokePath(p.cr, 1.2, hex(0x9f95ff, 0.5));
  };
  book["option/option_confirm.png"] = [](Pen& p) {
    drawBoard(p.cr, 0, 0, p.w, p.h, 18, hex(0x5a3fc0), hex(0x2a1a70));
    roundRect(p.cr, 8, 8, p.w - 16, p.h - 19, 12);
    strokePath(p.cr, 1.4, hex(0xff4f8b, 0.7));
  };

  // Item screen.
  book["item/item_background.png"] = drawItemBackground;
  for (int s = 1; s <= 2; ++s) {
    book["item/item_back" + std::to_string(s) + ".png"] = [s](Pen& p) {
      drawArrowButton(p, ink::purple, false, s == 2);
    };
    book["item/item_next" + std::to_string(s) + ".png"] = [s](Pen& p) {
      drawArrowButton(p, hex(0x4ccf3a), true, s == 2);
    };
    book["tutorial/tutorial_back" + std::to_string(s) + ".png"] = [s](Pen& p) {
      drawArrowButton(p, ink::purple, false, s == 2);
    };
    book["tutorial/tutorial_next" + std::to_string(s) + ".png"] = [s](Pen& p) {
      drawArrowButton(p, ink::orange, true, s == 2);
    };
  }

  // Result summary and tutorial backdrops.
  book["summary/summary_background.png"] = drawSummaryBackground;
  book["summary/summary_award.png"] = drawRosette;
  book["tutorial/tutorial_background.png"] = drawTutorialBackground;
}

}  // namespace assetgen

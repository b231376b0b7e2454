// The game's visual vocabulary: palette, balls, buttons, boards and icon glyphs, drawn the same
// way wherever they appear (play screen, menus, tutorial pages, story panels).
#pragma once

#include "paint.h"

namespace assetgen {

/// The night-court palette.
namespace ink {
inline const Color outline = hex(0x1c1036);    ///< dark outline of every shape
inline const Color night = hex(0x0c1230);      ///< top of the sky
inline const Color dusk = hex(0x2b1f63);       ///< sky near the horizon
inline const Color court = hex(0x22357a);      ///< court floor
inline const Color courtLine = hex(0xb9c8ff);  ///< painted court lines
inline const Color orange = hex(0xff8a1c);     ///< basketball, accents
inline const Color yellow = hex(0xffd23f);     ///< gold, highlights
inline const Color pink = hex(0xff4f8b);       ///< accents
inline const Color teal = hex(0x2ee6c9);       ///< accents
inline const Color lime = hex(0x8fe04a);       ///< go, plus
inline const Color sky = hex(0x4fc3ff);        ///< ice
inline const Color purple = hex(0x9b5cff);     ///< accents
inline const Color red = hex(0xff3d4a);        ///< stop, multiplier
inline const Color cream = hex(0xfff4dc);      ///< light text and faces
}  // namespace ink

/// Ball looks: 1..7 the plain looks; 101 multiplier, 102 ice, 103 fasten, 104 golden,
/// 105 addition. phase 1 or 2 is the frame of a special ball's pulse.
void drawBall(Pen& pen, double cx, double cy, double r, int look, int phase = 1);
/// A soft elliptical floor shadow.
void drawShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha);

/// Icons drawn on buttons and pages.
enum class Glyph {
  Gear,
  Note,
  Speaker,
  Mail,
  Restart,
  Home,
  Question,
  Play,
  Back,
  Check,
  Cross,
  Pause,
  Facebook,
  Weibo,
  Clock,
  Snowflake,
  Bolt
};
/// Draws a glyph centred on (cx, cy), about size across, with an outline.
void drawGlyph(Pen& pen, Glyph g, double cx, double cy, double size, Color fill);
/// A diagonal strike-through (a muted switch) across a glyph of the given size.
void drawMute(cairo_t* cr, double cx, double cy, double size);

/// A round, glossy button filling (x, y, w, h) with a glyph; pressed buttons sit lower and darker.
void drawRoundButton(Pen& pen, Color base, Glyph g, bool pressed, Color glyphColor = ink::cream);
/// A pill-shaped button filling the picture; no text (the game puts the caption on top).
/// `sparkles` adds two small stars near the ends (for buttons whose middle holds a glyph).
void drawPillButton(Pen& pen, Color base, bool pressed, bool sparkles = false);
/// A rounded board with outline, inner rim and gloss inside (x, y, w, h).
void drawBoard(cairo_t* cr, double x, double y, double w, double h, double r, Color top, Color bottom);
/// A gold coin of radius r.
void drawCoin(cairo_t* cr, double cx, double cy, double r);
/// The basket board: backboard, the back half of the rim, seen from the front; rim at (cx, rimY).
void drawBasketBoard(cairo_t* cr, double cx, double rimY, double scale = 1.0);
/// The net hanging under a rim at (cx, rimY): frame 1 at rest, 2..6 the swish; includes the
/// front half of the rim.
void drawNet(cairo_t* cr, double cx, double rimY, int frame, double scale = 1.0);
/// The night sky with stars and stadium glow over (0, 0, w, h); deterministic.
void drawNightSky(cairo_t* cr, double w, double h, unsigned seed);
/// A sparkle (four-point star) for flashes and shine.
void drawSparkle(cairo_t* cr, double cx, double cy, double r, Color c);

}  // namespace assetgen

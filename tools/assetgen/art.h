// The drawers of every picture in the catalogue, by screen.
#pragma once

#include "paint.h"

#include <string>

namespace assetgen {

/// The play screen: balls, net, digits, hearts and effect frames (atlases) and its own files.
void addGameArt(ArtBook& book);
/// Menus, shared buttons, boards, options, item screen and result summary.
void addScreenArt(ArtBook& book);
/// Tutorial pages and story panels.
void addPageArt(ArtBook& book);

/// A combo burst of a count (3..9), frame 1..3, filling the pen's picture.
void drawComboFrame(Pen& pen, int count, int frame);
/// A bonus cross ("x2", "x10"), frame 1..3, filling the pen's picture.
void drawCrossFrame(Pen& pen, int factor, int frame);
/// A heart, full or lost, filling the pen's picture.
void drawHeart(Pen& pen, bool full);
/// An item icon ("t1", "s1", "2".."5"), on or greyed off, filling the pen's square picture.
void drawItemIcon(Pen& pen, const std::string& item, bool on);

/// Every drawer of the three groups above.
ArtBook allArt();

}  // namespace assetgen

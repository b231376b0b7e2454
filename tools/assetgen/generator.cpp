/*
 * Renders the pictures, pages, atlases, sounds, texts and font of the game into a resource tree,
 * and draws a labelled sheet of the pictures. Both jobs first compare the catalogue with the
 * drawers, recipes and texts, and stop at a mismatch. A generation run settles its layouts in
 * design points, then turns the outputs into tasks that scale those layouts, draw or encode, and
 * write through a temporary name. The worker threads read the same layouts and drawers but open a
 * font each, so the layouts must be complete before the tasks start and must outlive them.
 */
#include "generator.h"

#include "art.h"
#include "atlas.h"
#include "catalog.h"
#include "font_subset.h"
#include "pages.h"
#include "paint.h"
#include "sounds.h"
#include "texts.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace assetgen {
namespace {

constexpr int kAtlasPadding = 2;  // transparent points around every atlas frame

void writeBytes(const fs::path& path, const void* data, std::size_t size) {
  fs::create_directories(path.parent_path());
  fs::path part = path;
  part += ".part";
  {
    // The inner scope closes the stream, and so flushes its buffer, before the rename below gives
    // the file its final name.
    std::ofstream f(part, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + part.string());
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!f) throw std::runtime_error("write failed: " + part.string());
  }
  // Readers never see a half-written file.
  fs::rename(part, path);
}

void writeBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
  writeBytes(path, bytes.data(), bytes.size());
}
void writeText(const fs::path& path, const std::string& text) { writeBytes(path, text.data(), text.size()); }

// Reads the whole source before writing, so a source that cannot be opened throws while the target
// is still untouched.
void copyFile(const std::string& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + from);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  writeBytes(to, bytes);
}

// Owns one reference to a cairo surface and drops it at the end of the scope, also when encoding
// or writing throws. It cannot be copied, since two owners would destroy the same reference twice.
struct SurfaceRef {
  cairo_surface_t* s = nullptr;
  explicit SurfaceRef(cairo_surface_t* surface) : s(surface) {}
  ~SurfaceRef() { cairo_surface_destroy(s); }
  SurfaceRef(const SurfaceRef&) = delete;
  SurfaceRef& operator=(const SurfaceRef&) = delete;
};

// Packs one atlas's frames in design points, so that both resolutions share one layout and
// imagehd/ is image/ at exactly twice the pixels; narrow enough to share a page with full-screen
// pictures.
Packing atlasLayout(Atlas id) {
  std::vector<FrameSize> sizes;
  for (const ImageEntry& e : images())
    if (e.atlas == id) sizes.push_back({e.name, e.width, e.height});
  return packFrames(sizes, kAtlasPadding, kMaxAtlasWidth);
}

// The layout at `scale` pixels per point.
Packing scaled(Packing packing, int scale) {
  // The packing came in by value, so the caller's layout stays in points. At scale 2 a frame at
  // (10, 4) of 30 x 20 becomes (20, 8) of 60 x 40, and the gaps between frames double with it.
  packing.width *= scale;
  packing.height *= scale;
  for (PlacedFrame& f : packing.frames) {
    f.x *= scale;
    f.y *= scale;
    f.w *= scale;
    f.h *= scale;
  }
  return packing;
}

// Renders one atlas's texture at a scale from its layout in points.
cairo_surface_t* renderAtlas(const ArtBook& book, const Packing& layout, int scale, const Fonts& fonts) {
  cairo_surface_t* texture =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, layout.width * scale, layout.height * scale);
  cairo_t* cr = cairo_create(texture);
  // SOURCE replaces the pixels, alpha included, instead of blending them with what the texture
  // holds.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  for (const PlacedFrame& at : layout.frames) {
    // The frame is rendered at its final pixel size and copied one to one, so nothing is
    // resampled. The whole-number scale keeps its size equal to the rectangle below.
    SurfaceRef frame(render(book.at(at.name), at.w, at.h, scale, fonts));
    cairo_rectangle(cr, at.x * scale, at.y * scale, at.w * scale, at.h * scale);
    cairo_set_source_surface(cr, frame.s, at.x * scale, at.y * scale);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(texture);
  return texture;
}

// Repeats the edge pixels of the picture at (x, y, w, h) outwards by `margin` pixels on every side.
void extrude(cairo_surface_t* page, int x, int y, int w, int h, int margin) {
  // Drawing that cairo still holds back must reach the memory before the pixels are read and
  // written directly.
  cairo_surface_flush(page);
  unsigned char* data = cairo_image_surface_get_data(page);
  const int stride = cairo_image_surface_get_stride(page);
  // The stride counts bytes, so the row offset is added to the byte pointer before the cast to
  // 32-bit pixels.
  auto pixel = [&](int px, int py) { return reinterpret_cast<std::uint32_t*>(data + py * stride) + px; };
  // The sides come first: the rows copied afterwards are already widened, which fills the corners
  // too. With w = 4 and margin = 2, each copied row is 8 pixels long and its outer pixels repeat
  // the corner pixel.
  for (int row = y; row < y + h; ++row)
    for (int m = 1; m <= margin; ++m) {
      *pixel(x - m, row) = *pixel(x, row);
      *pixel(x + w - 1 + m, row) = *pixel(x + w - 1, row);
    }
  for (int m = 1; m <= margin; ++m) {
    std::copy_n(pixel(x - margin, y), w + 2 * margin, pixel(x - margin, y - m));
    std::copy_n(pixel(x - margin, y + h - 1), w + 2 * margin, pixel(x - margin, y + h - 1 + m));
  }
  // Tells cairo that the pixels changed behind its back, so that it does not go on using older
  // cached contents.
  cairo_surface_mark_dirty(page);
}

// Draws one picture of a page at a scale: a file's drawer, or a whole atlas.
using PictureRenderer = std::function<cairo_surface_t*(const PagePlace&, int scale)>;

// Renders one page at a scale: every picture at its place, its edges extruded into the margin.
cairo_surface_t* renderPage(const PageLayout& layout, int scale, const PictureRenderer& picture) {
  cairo_surface_t* page =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, layout.width * scale, layout.height * scale);
  cairo_t* cr = cairo_create(page);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  for (const PagePlace& at : layout.places) {
    SurfaceRef drawn(picture(at, scale));
    cairo_set_source_surface(cr, drawn.s, at.x * scale, at.y * scale);
    cairo_rectangle(cr, at.x * scale, at.y * scale, at.w * scale, at.h * scale);
    cairo_fill(cr);
  }
  // The context is finished before extrude() touches the pixels directly. The packing reserved
  // kPageMargin around each picture, so the extruded edges stay on the page and out of the
  // neighbours' margins.
  cairo_destroy(cr);
  for (const PagePlace& at : layout.places)
    extrude(page, at.x * scale, at.y * scale, at.w * scale, at.h * scale, kPageMargin * scale);
  return page;
}

// One unit of work for runTasks(). It may run on any worker and at the same time as others, so
// what it captures by reference must stay alive and unchanged until the pool has been joined.
struct Task {
  double weight = 1;                      // rough cost, heaviest first
  std::function<void(const Fonts&)> run;  // does the work with this thread's font
};

// Runs the tasks on at least one thread and returns when all threads have ended. The first
// exception is kept and thrown again here, on the caller's thread. After a failure the other
// workers finish the task in hand and take no further one.
void runTasks(std::vector<Task> tasks, int jobs, const std::string& font) {
  // Long tasks start first, so that a heavy page does not begin last and leave the other threads
  // idle. Equal weights keep the order in which they were added.
  std::stable_sort(tasks.begin(), tasks.end(),
                   [](const Task& a, const Task& b) { return a.weight > b.weight; });
  std::atomic<std::size_t> next{0};
  std::mutex failMutex;
  std::exception_ptr failure;
  auto worker = [&] {
    try {
      // Opened inside the thread because a FreeType library and its faces must not be used by
      // several threads at once. It is within the try block, as an exception leaving a thread
      // would end the program.
      Fonts fonts(font);
      // The atomic increment gives each index to one worker; an index past the end tells a worker
      // to stop.
      for (std::size_t i = next++; i < tasks.size(); i = next++) {
        {
          std::lock_guard<std::mutex> lock(failMutex);
          if (failure) return;
        }
        tasks[i].run(fonts);
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(failMutex);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  for (int j = 0; j < std::max(1, jobs); ++j) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
  // No lock is needed here, since every writer of the failure has been joined.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

// Checks both directions for pictures, sounds and texts: what the catalogue names must have a
// source, and each source must be named. It collects every mismatch instead of stopping at the
// first.
std::vector<std::string> coverageProblems() {
  std::vector<std::string> problems;
  const ArtBook book = allArt();
  std::set<std::string> named;
  for (const ImageEntry& e : images()) {
    // Atlas frames and single files share one set of names, because the drawers are looked up by
    // name alone.
    if (!named.insert(e.name).second) problems.push_back("named twice: " + e.name);
    if (!book.count(e.name)) problems.push_back("no drawer for " + e.name);
  }
  for (const auto& [name, draw] : book)
    if (!named.count(name)) problems.push_back("drawer for an unnamed picture: " + name);
  const auto recipes = allSounds();
  std::set<std::string> sounds;
  // The qualified name is needed: the local set called sounds hides the function.
  for (const SoundEntry& s : assetgen::sounds()) {
    sounds.insert(s.name);
    if (!recipes.count(s.name)) problems.push_back("no recipe for " + s.name);
  }
  for (const auto& [name, recipe] : recipes)
    if (!sounds.count(name)) problems.push_back("recipe for an unnamed sound: " + name);
  std::set<std::string> keys;
  for (const TextKey& k : textKeys()) {
    keys.insert(k.key);
    auto it = translations().find(k.key);
    if (it == translations().end())
      problems.push_back("no text for " + k.key);
    else if (it->second.en.empty() || it->second.zh.empty() || it->second.zhHant.empty())
      problems.push_back("a language lacks the text of " + k.key);
  }
  for (const auto& [key, text] : translations())
    if (!keys.count(key)) problems.push_back("text for an unknown key: " + key);
  return problems;
}

// Prepares layouts and tasks on the calling thread, then lets runTasks() do the drawing and
// writing. Files finished before a failure stay in the output folder.
void generate(const Options& options) {
  std::vector<std::string> problems = coverageProblems();
  if (!problems.empty()) throw std::runtime_error("catalogue and generator disagree: " + problems.front());
  const ArtBook book = allArt();
  const fs::path root = options.out;
  const struct {
    const char* folder;
    double scale;
  } resolutions[] = {{kSdFolder, 1.0}, {kHdFolder, 2.0}};

  // The atlases' textures are pictures too: a page may hold them beside the files.
  std::map<std::string, Packing> atlasLayouts;  // by texture name
  std::vector<ImageEntry> pictures;
  for (const ImageEntry& e : images())
    if (e.atlas == Atlas::None) pictures.push_back(e);
  for (const AtlasInfo& a : atlases()) {
    // The reference stays valid while later atlases are added, since inserting into a std::map
    // does not move its elements.
    const Packing& layout = atlasLayouts[a.texture] = atlasLayout(a.id);
    pictures.push_back({a.texture, layout.width, layout.height, Atlas::None});
  }
  // From here on pictures and pages must not change: the tasks below hold references to their
  // elements.
  const std::vector<PageLayout> pages = layoutPages(pictures);
  // Returns a new surface that the caller must destroy. An atlas texture has no drawer of its own,
  // so its name is looked up among the layouts first; other names go to the book.
  auto drawPicture = [&book, &atlasLayouts](const PagePlace& at, int scale, const Fonts& fonts) {
    auto atlas = atlasLayouts.find(at.name);
    return atlas != atlasLayouts.end() ? renderAtlas(book, atlas->second, scale, fonts)
                                       : render(book.at(at.name), at.w, at.h, scale, fonts);
  };

  std::vector<Task> tasks;
  for (const auto& res : resolutions) {
    // Layout coordinates are integers, so a whole-number scale keeps the positions exact at both
    // resolutions.
    const int scale = static_cast<int>(res.scale);
    for (const ImageEntry& e : pictures) {
      if (!pageOf(e).empty()) continue;  // drawn into its page instead
      // Weight follows the pixel count: a 512 x 512 picture at scale 2 gives 512 * 512 * 4 /
      // 10000, about 105.
      const double weight = e.width * e.height * res.scale * res.scale / 10000.0;
      tasks.push_back({weight, [&drawPicture, &e, res, scale, root](const Fonts& fonts) {
                         SurfaceRef s(drawPicture({e.name, 0, 0, e.width, e.height}, scale, fonts));
                         writeBytes(root / res.folder / e.name, encodePng(s.s));
                       }});
    }
    for (const AtlasInfo& a : atlases()) {
      tasks.push_back({1, [&atlasLayouts, &a, res, scale, root](const Fonts&) {
                         // Works on a scaled copy, because the layout in points is shared by the
                         // tasks of both resolutions.
                         const Packing packing = scaled(atlasLayouts.at(a.texture), scale);
                         writeText(root / res.folder / a.plist,
                                   plistText(packing, fs::path(a.texture).filename().string()));
                       }});
    }
    for (const PageLayout& page : pages)
      tasks.push_back({page.width * page.height * res.scale * res.scale / 10000.0,
                       [&drawPicture, &page, res, scale, root](const Fonts& fonts) {
                         // Binds this worker's fonts, which renderPage() does not know about, to
                         // the shared drawing function.
                         auto draw = [&](const PagePlace& at, int s) { return drawPicture(at, s, fonts); };
                         SurfaceRef texture(renderPage(page, scale, draw));
                         writeBytes(root / res.folder / page.file, encodePng(texture.s));
                       }});
    tasks.push_back({1, [&pages, res, scale, root](const Fonts&) {
                       writeText(root / res.folder / kPageIndexFile, pageIndexPlist(pages, scale));
                     }});
  }
  // Name and recipe are copied into the task, so it does not depend on the loop's variables.
  // Recipes of 128 kbps or more weigh 200, ahead of a 512 x 512 picture at scale 2 (about 105) but
  // behind a full 1024 x 1024 page at that scale (about 419).
  for (const auto& [name, recipe] : allSounds())
    tasks.push_back({recipe.kbps >= 128 ? 200.0 : 5.0, [name = name, recipe = recipe, root](const Fonts&) {
                       writeBytes(root / name, encodeMp3(recipe.make(), recipe.kbps));
                     }});
  tasks.push_back({1, [root](const Fonts&) {
                     for (const std::string& table : textTables())
                       writeText(root / kConfigFolder / table, tableJson(table));
                   }});
  tasks.push_back({1, [root, options](const Fonts&) {
                     // Only the glyphs the game can show: the full font is most of the package.
                     writeBytes(root / kFontFile, subsetFont(options.font, shownCharacters()));
                     if (!options.licence.empty()) copyFile(options.licence, root / kFontLicenceFile);
                   }});
  // The locals captured by reference above stay valid because this call joins its threads before
  // it returns or throws.
  runTasks(std::move(tasks), options.jobs, options.font);
}

// Works in two passes: the first gives each picture a position and so finds the height of the
// sheet, the second draws at those positions. It runs on the calling thread with a single font.
void writeContactSheet(const fs::path& file, const std::string& font) {
  std::vector<std::string> problems = coverageProblems();
  if (!problems.empty()) throw std::runtime_error("catalogue and generator disagree: " + problems.front());
  const ArtBook book = allArt();
  Fonts fonts(font);
  // Small pictures are drawn at twice the size (a real second rendering, as imagehd/ holds).
  struct Tile {
    const ImageEntry* e;
    double scale;
    double x, y;
  };
  const double sheetW = 1600, gap = 10, caption = 12;
  std::vector<Tile> tiles;
  double x = gap, y = gap, rowH = 0;
  std::vector<std::pair<double, std::string>> headers;  // one per atlas or folder
  for (const ImageEntry& e : images()) {
    // A 40 x 30 picture is shown at 80 x 60, while one of 49 x 20 keeps its size because both
    // sides must be 48 or less.
    double scale = (e.width <= 48 && e.height <= 48) ? 2.0 : 1.0;
    double w = e.width * scale, h = e.height * scale + caption;
    const ImageEntry* last = tiles.empty() ? nullptr : tiles.back().e;
    // A group ends when the atlas changes or, for single files, when the folder changes. Only
    // neighbours are compared, so a group that comes back later in the catalogue gets a second
    // header.
    bool newGroup =
        !last || e.atlas != last->atlas ||
        (e.atlas == Atlas::None && fs::path(e.name).parent_path() != fs::path(last->name).parent_path());
    if (newGroup) {
      if (last) y += rowH + gap;
      // The header keeps the y from before the 24 points that are then reserved for it.
      headers.push_back({y, e.atlas != Atlas::None ? atlasInfo(e.atlas).plist
                                                   : fs::path(e.name).parent_path().string() + "/"});
      x = gap;
      y += 24;
      rowH = 0;
    } else if (x + w > sheetW - gap) {
      // Starts a new row when the picture would cross the right gap. Pictures 512 wide stand at x
      // = 10, 532 and 1054; a fourth would start at 1576 and pass 1590, so it wraps.
      x = gap;
      y += rowH + gap;
      rowH = 0;
    }
    tiles.push_back({&e, scale, x, y});
    // Narrow pictures still take 70 points, which leaves room for the name below: one shown 40
    // wide at x = 10 puts the next at 90.
    x += std::max(w, 70.0) + gap;
    rowH = std::max(rowH, h);
  }
  const double sheetH = y + rowH + gap;
  DrawFn sheet = [&](Pen& pen) {
    cairo_t* cr = pen.cr;
    cairo_rectangle(cr, 0, 0, pen.w, pen.h);
    setColor(cr, hex(0x2a2a33));
    cairo_fill(cr);
    TextStyle head;
    head.size = 14;
    head.fill = hex(0xffd23f);
    for (const auto& [hy, text] : headers) {
      // letter() centres its text, so adding half the measured width makes the header start at the
      // left gap.
      letter(pen, text, gap + measure(pen, text, head.size).width / 2, hy + 8, head);
    }
    TextStyle cap;
    cap.size = 8;
    cap.fill = hex(0xdddddd);
    for (const Tile& t : tiles) {
      double w = t.e->width * t.scale, h = t.e->height * t.scale;
      for (int cy = 0; cy < int(std::ceil(h / 8)); ++cy)  // checkerboard shows transparency
        for (int cx = 0; cx < int(std::ceil(w / 8)); ++cx) {
          // The last column and row are cut to the picture's edge: a width of 20 gives squares of
          // 8, 8 and 4.
          cairo_rectangle(cr, t.x + cx * 8, t.y + cy * 8, std::min(8.0, w - cx * 8),
                          std::min(8.0, h - cy * 8));
          setColor(cr, (cx + cy) % 2 ? hex(0x55555f) : hex(0x44444d));
          cairo_fill(cr);
        }
      // Rendered at the tile's own scale and painted one to one, since the sheet itself is drawn
      // at scale 1.
      SurfaceRef img(render(book.at(t.e->name), t.e->width, t.e->height, t.scale, fonts));
      cairo_set_source_surface(cr, img.s, t.x, t.y);
      cairo_paint(cr);
      std::string label = fs::path(t.e->name).filename().string();
      // The caption is centred 6 points under the picture, the middle of the 12 that the layout
      // reserved, and starts at the picture's left edge.
      letter(pen, label, t.x + measure(pen, label, cap.size).width / 2, t.y + h + 6, cap);
    }
  };
  SurfaceRef out(render(sheet, int(sheetW), int(std::ceil(sheetH)), 1.0, fonts));
  writeBytes(file, encodePng(out.s));
}

}  // namespace assetgen

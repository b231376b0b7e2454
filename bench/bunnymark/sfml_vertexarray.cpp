// Peer: SFML's sf::VertexArray, four vertices per bunny rebuilt every frame and drawn in one
// call into an sf::RenderTexture. SFML makes its GL context through GLX, so this one runs
// under Xvfb (the run script starts one).
#include <SFML/Graphics.hpp>
#include <SFML/OpenGL.hpp>

#include "bunny_world.h"

int main(int argc, char** argv) {
  const bunnymark::Options options = bunnymark::parseOptions(argc, argv);
  sf::RenderTexture target;
  if (!target.create(bunnymark::kFrameWidth, bunnymark::kFrameHeight)) {
    std::fprintf(stderr, "sf::RenderTexture::create failed (is DISPLAY set?)\n");
    return 1;
  }
  const std::vector<uint8_t> atlas = bunnymark::makeAtlas();
  sf::Image image;
  image.create(bunnymark::kAtlasWidth, bunnymark::kAtlasHeight, atlas.data());
  sf::Texture texture;
  texture.loadFromImage(image);
  texture.setSmooth(true);  // bilinear, as Gloop's renderer samples every texture

  bunnymark::World world(options.count);
  sf::VertexArray vertices(sf::Quads, static_cast<size_t>(options.count) * 4);
  sf::RenderStates states(&texture);
  auto frame = [&] {
    world.step();
    size_t i = 0;
    for (const bunnymark::Bunny& b : world.bunnies()) {
      const float u = float(b.kind * 32), w = float(bunnymark::kBunnyWidth),
                  h = float(bunnymark::kBunnyHeight);
      vertices[i + 0] = sf::Vertex({b.x, b.y}, {u, 0});
      vertices[i + 1] = sf::Vertex({b.x + w, b.y}, {u + w, 0});
      vertices[i + 2] = sf::Vertex({b.x + w, b.y + h}, {u + w, h});
      vertices[i + 3] = sf::Vertex({b.x, b.y + h}, {u, h});
      i += 4;
    }
    target.clear(sf::Color(30, 30, 40));
    target.draw(vertices, states);
    target.display();
    // Reading one pixel waits for the GPU, as every contender does at the end of a frame.
    uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  };
  return bunnymark::runAndReport("sfml-vertexarray", options, frame, [] { return -1; });
}

// Peer: SDL2's own renderer on its OpenGL ES 2 backend, one SDL_RenderCopy per bunny.
// Runs on SDL's offscreen video driver (EGL on Mesa), so it needs no display.
#include <SDL2/SDL.h>

#include "bunny_world.h"

int main(int argc, char** argv) {
  const bunnymark::Options options = bunnymark::parseOptions(argc, argv);
  SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // Bilinear filtering, as Gloop's renderer samples every texture (the game scales its art).
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bunnymark", 0, 0, bunnymark::kFrameWidth, bunnymark::kFrameHeight,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  SDL_RendererInfo info{};
  if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strcmp(info.name, "opengles2") != 0) {
    std::fprintf(stderr, "no opengles2 SDL renderer: %s\n", SDL_GetError());
    return 1;
  }
  const std::vector<uint8_t> atlas = bunnymark::makeAtlas();
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                           bunnymark::kAtlasWidth, bunnymark::kAtlasHeight);
  SDL_UpdateTexture(texture, nullptr, atlas.data(), bunnymark::kAtlasWidth * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);

  bunnymark::World world(options.count);
  auto frame = [&] {
    world.step();
    SDL_SetRenderDrawColor(renderer, 30, 30, 40, 255);
    SDL_RenderClear(renderer);
    for (const bunnymark::Bunny& b : world.bunnies()) {
      const SDL_Rect src{b.kind * 32, 0, bunnymark::kBunnyWidth, bunnymark::kBunnyHeight};
      const SDL_FRect dst{b.x, b.y, float(bunnymark::kBunnyWidth), float(bunnymark::kBunnyHeight)};
      SDL_RenderCopyF(renderer, texture, &src, &dst);
    }
    // Reading one pixel waits for the GPU, as every contender does at the end of a frame.
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);
  };
  const int rc = bunnymark::runAndReport("sdl2-rendercopy", options, frame, [] { return -1; });
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return rc;
}

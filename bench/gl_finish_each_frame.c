/* Makes a program draw every frame it starts: preloaded (LD_PRELOAD), it stands in for
 * glClear and waits with glFinish until everything drawn before is done, then clears.
 * A program that never flushes its offscreen frames (gloop --render before its frames ended
 * with a fence, 7e47ca7 among them) lets llvmpipe drop the draws of a frame that a later
 * full-frame clear covers before they were rasterised, so it draws fewer frames than it counts;
 * with this, both sides of a comparison draw every frame. Used by bench/offscreen_frame.sh
 * (EVERY_FRAME=1). The game clears once a frame, at its start. */
#define _GNU_SOURCE
#include <dlfcn.h>

typedef unsigned int GLbitfield;
typedef void (*Clear)(GLbitfield);
typedef void (*Finish)(void);

void glClear(GLbitfield mask) {
  static Clear driverClear;
  static Finish driverFinish;
  if (!driverClear) {
    driverClear = (Clear)dlsym(RTLD_NEXT, "glClear");
    driverFinish = (Finish)dlsym(RTLD_NEXT, "glFinish");
  }
  driverFinish();
  driverClear(mask);
}

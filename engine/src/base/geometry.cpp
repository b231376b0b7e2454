/*
 * Maps points and rectangles through 2D affine transforms, where x' = a*x + c*y + tx and y' = b*x
 * + d*y + ty.
 */
#include "stage/geometry.h"

#include <algorithm>

namespace stage {

// Returns the axis-aligned box around the four mapped corners, so a unit square turned by 45
// degrees comes back about 1.41 wide.
Rect AffineTransform::apply(const Rect& r) const {
  const Vec2 p[4] = {apply(Vec2(r.minX(), r.minY())), apply(Vec2(r.maxX(), r.minY())),
                     apply(Vec2(r.minX(), r.maxY())), apply(Vec2(r.maxX(), r.maxY()))};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Vec2& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
  // t after this: t.apply(apply(p)).
  return {t.a * a + t.c * b, t.b * a + t.d * b,          t.a * c + t.c * d,
          t.b * c + t.d * d, t.a * tx + t.c * ty + t.tx, t.b * tx + t.d * ty + t.ty};
}

AffineTransform AffineTransform::invert() const {
  const float det = a * d - b * c;
  // A map that flattens the plane has no inverse.
  if (det == 0) return identity();
  const float k = 1.0f / det;
  return {k * d, -k * b, -k * c, k * a, k * (c * ty - d * tx), k * (b * tx - a * ty)};
}

AffineTransform AffineTransform::translated(float x, float y) const {
  // The shift happens before this map: under a scale of 2, translated(3, 0) adds 6 to tx.
  return {a, b, c, d, tx + a * x + c * y, ty + b * x + d * y};
}

}  // namespace stage

/// Points, sizes, rectangles, affine transforms and colours of the design space.
#pragma once

#include <cmath>
#include <cstdint>

namespace stage {

/// A point or a vector in points (y up).
struct Vec2 {
  float x = 0;  ///< horizontal component
  float y = 0;  ///< vertical component (up is positive)

  constexpr Vec2() = default;
  /// The vector (x, y).
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }  ///< sum
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }  ///< difference
  constexpr Vec2 operator-() const { return {-x, -y}; }                  ///< negation
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }     ///< scaled
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }     ///< divided
  // Kept on one line each: the formatter would unfold them and strand their comments.
  // clang-format off
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }          ///< adds in place
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }          ///< subtracts in place
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }             ///< scales in place
  constexpr bool operator==(Vec2 o) const { return x == o.x && y == o.y; }  ///< exact equality
  constexpr bool operator!=(Vec2 o) const { return !(*this == o); }          ///< exact inequality
  // clang-format on

  /// Euclidean length.
  float length() const { return std::sqrt(x * x + y * y); }
  /// Distance to `o`.
  float distance(Vec2 o) const { return (*this - o).length(); }
  /// Dot product with `o`.
  constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
};

/// `s * v`, the same as `v * s`.
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

/// A width and a height in points.
struct Size {
  float width = 0;   ///< horizontal extent
  float height = 0;  ///< vertical extent

  constexpr Size() = default;
  /// The size (w, h).
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr bool operator==(Size o) const { return width == o.width && height == o.height; }  ///< exact
  constexpr bool operator!=(Size o) const { return !(*this == o); }                           ///< exact
  constexpr Size operator*(float s) const { return {width * s, height * s}; }                 ///< scaled
  constexpr Size operator/(float s) const { return {width / s, height / s}; }                 ///< divided
};

/// An axis-aligned rectangle: origin at its lower left corner (y up).
struct Rect {
  Vec2 origin;  ///< lower left corner
  Size size;    ///< extent

  constexpr Rect() = default;
  /// The rectangle from (x, y) of size (w, h).
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  /// The rectangle at `o` of size `s`.
  constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
  constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }  ///< exact

  constexpr float minX() const { return origin.x; }                    ///< left edge
  constexpr float maxX() const { return origin.x + size.width; }       ///< right edge
  constexpr float midX() const { return origin.x + size.width / 2; }   ///< horizontal centre
  constexpr float minY() const { return origin.y; }                    ///< bottom edge
  constexpr float maxY() const { return origin.y + size.height; }      ///< top edge
  constexpr float midY() const { return origin.y + size.height / 2; }  ///< vertical centre

  /// True when `p` lies inside or on the border.
  constexpr bool containsPoint(Vec2 p) const {
    return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
  }
};

/// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
  float a = 1, b = 0, c = 0, d = 1;  ///< linear part (column-major: (a, b) is the image of x)
  float tx = 0, ty = 0;              ///< translation

  /// The identity transform.
  static constexpr AffineTransform identity() { return {}; }
  /// Applies the transform to a point.
  constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  /// The bounding box of `r` transformed.
  Rect apply(const Rect& r) const;
  /// `this` followed by `then`: concat(t).apply(p) == t.apply(this->apply(p)).
  AffineTransform concat(const AffineTransform& then) const;
  /// The inverse transform (the identity when the transform is singular).
  AffineTransform invert() const;
  /// Translation by (x, y) applied before this transform.
  AffineTransform translated(float x, float y) const;
};

/// An opaque colour, 8 bits a channel.
struct Color3B {
  uint8_t r = 255, g = 255, b = 255;                                                       ///< channels
  constexpr bool operator==(Color3B o) const { return r == o.r && g == o.g && b == o.b; }  ///< exact
  constexpr bool operator!=(Color3B o) const { return !(*this == o); }                     ///< exact
  static constexpr Color3B white() { return {255, 255, 255}; }  ///< (255, 255, 255)
  static constexpr Color3B black() { return {0, 0, 0}; }        ///< (0, 0, 0)
};

/// A colour with alpha, 8 bits a channel.
struct Color4B {
  uint8_t r = 255, g = 255, b = 255, a = 255;  ///< channels
  constexpr bool operator==(Color4B o) const {
    return r == o.r && g == o.g && b == o.b && a == o.a;
  }                                                                     ///< exact
  constexpr bool operator!=(Color4B o) const { return !(*this == o); }  ///< exact
};

}  // namespace stage

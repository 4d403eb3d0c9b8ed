/*
 * Small value types for positions, colours and areas. Each is also a record, so its field names
 * serve as JSON keys and renaming one changes the stored format.
 */
#pragma once
#include "engine/meta/Record.h"

#include <cmath>

struct Vector2 {
    float x = 0, y = 0;
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    NM_RECORD(Vector2, x, y)
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    static Vector3 One() { return {1, 1, 1}; }
    NM_RECORD(Vector3, x, y, z)
};

// Colour with components in 0..1.
struct Color {
    // Starts as opaque white, so a colour read from JSON without "a" onto a fresh value stays
    // opaque.
    float r = 1, g = 1, b = 1, a = 1;
    // "rrggbb" or "rrggbbaa"; white when malformed.
    static Color FromHex(std::string_view hex);
    NM_RECORD(Color, r, g, b, a)
};

// Axis-aligned rectangle: centre-free, x/y is the lower-left corner (y up).
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    // All four edges count as inside, so a point on the border shared by two rectangles is in
    // both.
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    NM_RECORD(Rect, x, y, w, h)
};

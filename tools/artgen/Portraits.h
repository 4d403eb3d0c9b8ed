#pragma once
#include "Canvas.h"

// The story's people, drawn from simple shapes. Each character code has its own hair, outfit
// and accessory; the twenty face pictures (kFACE numbers 1..20) differ in eyes, brows, mouth,
// blush and tears.
namespace Portraits {
constexpr int kFaceSize = 200;
// Standing body with a neutral face, its head centred at (headX, headY) of a canvas w x h.
void Body(Canvas& c, int code, float headX, float headY, float scale = 1);
// The head of `code` with expression `face`, centred at (cx, cy): the face and the hair in
// front of it, which lies exactly over the body's own head.
void Face(Canvas& c, int code, int face, float cx, float cy, float scale = 1);
// A head alone, hair behind it included (for badges, where no body carries the long hair).
void Head(Canvas& c, int code, int face, float cx, float cy, float scale = 1);
}  // namespace Portraits

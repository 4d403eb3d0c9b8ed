#pragma once
#include "Canvas.h"

#include <string>

// Objects of the story drawn as still lifes, for cut scenes, picture choices and icons.
namespace Props {
// Known kinds: "tape", "reel", "logbook", "mark", "receipt", "photo", "letter", "mic", "key",
// "clover", "box", "moon", "flashlight", "tower"; anything else draws a sealed envelope.
// Draws the object centred at (cx, cy), about `size` px across.
void Draw(Canvas& c, const std::string& kind, float cx, float cy, float size);
// The kind a picture name suggests ("IMG_TAPE" -> "tape"), else a kind chosen by the name.
std::string KindFor(const std::string& name);
}  // namespace Props

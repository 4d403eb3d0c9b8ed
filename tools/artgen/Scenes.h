#pragma once
#include "Canvas.h"

#include <string>

// Full-screen pictures of the story's places (720 x 1280 canvases).
namespace Scenes {
// A background by its name; a name without its own scene gets a night street seeded by the
// name. No caption: the game shows the place's caption text over it.
void Background(Canvas& c, const std::string& name);
// "BLACK", "WHITE", "RECALL", "Highlighting": the overlays of the background effects.
// Returns false for any other name.
bool Overlay(Canvas& c, const std::string& name);
}  // namespace Scenes

#pragma once
#include "Canvas.h"

#include <string>

// Full-screen pictures of the story's places (720 x 1280 canvases).
namespace Scenes {
// A background by its name; a name without its own scene gets a night street seeded by the
// name. Draws the place caption when `caption` is set.
void Background(Canvas& c, const std::string& name, bool caption = true);
// "BLACK", "WHITE", "RECALL", "Highlighting": the overlays of the background effects.
// Returns false for any other name.
bool Overlay(Canvas& c, const std::string& name);
// The Korean caption of a place ("ROOFTOP" -> "월평FM 옥상"), empty when unknown.
std::string CaptionOf(const std::string& name);
// A small label tag in the top-left corner.
void Caption(Canvas& c, const std::string& text);
// The caption alone, on a transparent picture just its size.
Canvas CaptionPicture(const std::string& text);
}  // namespace Scenes

#pragma once
#include "Canvas.h"

#include <filesystem>

// Pictures of the story's own screens: the light frames of a picture choice (atlas sprites)
// and the two sides of the ending selector (built-in textures).
namespace StoryScreenArt {
// A glowing frame, 96 x 96, nine-sliced with a 32 px border: moon white for a free or bought
// picture, amber for one still to buy.
void ChoiceFrame(Canvas& c, int x, int y, bool paid);
// A light bar, 96 x 12, brightest in the middle, for the top and bottom edges of a picture.
void ChoiceBar(Canvas& c, int x, int y, bool paid);
// Writes Ending/SelectTrue.png and Ending/SelectHappy.png (720 x 620) under `textures`.
bool WriteEndingSelector(const std::filesystem::path& textures);
}  // namespace StoryScreenArt

#pragma once
#include "Canvas.h"

// The case file's pictures, each drawn into its cell at (x, y).
// A character's badge on the film strip (100 x 100): lit when selected, dimmed otherwise.
void CharacterBadge(Canvas& c, int x, int y, int code, bool enabled);
// A photo not seen yet (100 x 100).
void PhotoLock(Canvas& c, int x, int y);
// The frame around the selected film slot (48 x 48, sliced by 16).
void FilmFrame(Canvas& c, int x, int y);
// The sprocket holes along the film strip (320 x 14).
void FilmHoles(Canvas& c, int x, int y);
// A padlock and a bad ending's mark (56 x 56).
void LockIcon(Canvas& c, int x, int y);
void BadEndingIcon(Canvas& c, int x, int y);

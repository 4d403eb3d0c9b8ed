#pragma once
#include "Canvas.h"

// The settings screen's switch, drawn into a 112 x 56 cell at (x, y): an amber track with the
// knob on the right when on, a dusk track with the knob on the left when off.
void Switch(Canvas& c, int x, int y, bool on);

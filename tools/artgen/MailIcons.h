#pragma once
#include "Canvas.h"

// The mail screens' icons, each drawn into a 96 x 96 cell at (x, y).
void Letter(Canvas& c, int x, int y, bool opened);
void Key(Canvas& c, int x, int y);
void Clover(Canvas& c, int x, int y);

#pragma once
#include "Canvas.h"

// The lobby's and top bar's pictures. Icons are drawn into a 96 x 96 cell at (x, y).
void Skyline(Canvas& c, int x, int y);  // 500 x 160: rooftops against the night, a few lit windows
void CaseFileIcon(Canvas& c, int x, int y);
void MagnifierIcon(Canvas& c, int x, int y);
void BookIcon(Canvas& c, int x, int y);
void MegaphoneIcon(Canvas& c, int x, int y);
void MedalIcon(Canvas& c, int x, int y);
void GiftIcon(Canvas& c, int x, int y);
void BagIcon(Canvas& c, int x, int y);
void GearIcon(Canvas& c, int x, int y);
void PlayIcon(Canvas& c, int x, int y);  // 64 x 64
void NewBadge(Canvas& c, int x, int y);  // 40 x 40

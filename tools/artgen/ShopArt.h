#pragma once
#include "Canvas.h"

#include <string>

// Pictures of the shop's entries in "Atlas/Shop", by sprite name (the entry's code): a
// 160 x 160 icon of what an item gives, and a 600 x 220 banner for a package (33xx).
namespace ShopArt {
Canvas Entry(const std::string& name);
// The remove-ads item as a mail attachment, drawn into a 96 x 96 cell at (x, y).
void NoAdsIcon(Canvas& c, int x, int y);
}

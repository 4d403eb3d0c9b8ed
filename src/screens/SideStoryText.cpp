/*
 * Builds the numeric text codes of side stories by joining a prefix to the zero-padded scene
 * number.
 */
#include "screens/SideStoryText.h"

#include <cstdio>
#include <cstdlib>

namespace SideStoryText {
std::string SceneNumber(int scenNumber) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", scenNumber);
    return text;
}

int Code(const char* prefix, int scenNumber) { return std::atoi((prefix + SceneNumber(scenNumber)).c_str()); }
}  // namespace SideStoryText

#pragma once
#include <string>

// Texts shared by the side-story list, its slots and the side story's popup.
namespace SideStoryText {
// The scene number as the texts write it: two digits at least.
std::string SceneNumber(int scenNumber);
// A text code made of a prefix and the scene number ("6310" and 3: 631003).
int Code(const char* prefix, int scenNumber);
}  // namespace SideStoryText

#include "core/Constants.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "support/GameFixture.h"

namespace {
using TemplatePathsTest = GameFixture;
}  // namespace

// Every template constant names a template the game ships: a push of a missing one would do
// nothing, silently.
TEST_F(TemplatePathsTest, EveryTemplateConstantLoadsItsTemplate) {
    UseGameResources();
    for (const std::string* path : Constants::AllPrefabPaths()) {
        Node* root = Template::Instantiate(*path, nullptr);
        EXPECT_NE(root, nullptr) << *path;
        if (root) Engine::Get().DestroyImmediate(root);
    }
}

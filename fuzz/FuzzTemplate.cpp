// The screen-template reader on any text: fields of the wrong kind, deep trees, unknown
// component types. A template builds or is refused; it never stops the run.
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Template.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        Log::SetSink([](Log::Level, const std::string&) {});
        Engine::Get().Reset();
        Engine::Get().SetScreenSize({720, 1280});
        Engine::Get().SetViewSize({720, 1280});
        return true;
    }();
    (void)ready;
    const char* text = reinterpret_cast<const char*>(data);
    Json desc = Json::parse(text, text + size, nullptr, false);
    if (desc.is_discarded()) return 0;
    if (Node* root = Template::InstantiateJson(desc, nullptr, "fuzz")) Engine::Get().DestroyImmediate(root);
    Engine::Get().Tick(1.0f / 60);
    return 0;
}

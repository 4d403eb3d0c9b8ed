#include "engine/Engine.h"
#include "engine/Log.h"

int main(int argc, char** argv) {
    Log::Info("main", "nightmark client: nothing to play yet");
    return 0;
}

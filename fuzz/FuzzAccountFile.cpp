// account.json, the remembered account: any content signs in as what it names or reads as
// signed out; it never stops the client.
#include "FuzzDeviceFiles.h"
#include "platform/ServerAccountService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = FuzzScratchFile("account.json");
    FuzzWriteScratch(path, data, size);
    ServerAccountService::Options options;
    options.baseUrl = "http://127.0.0.1:9";
    options.accountFile = path;
    ServerAccountService service(options);
    auto uid = service.CurrentUserId();
    if (uid && uid->empty()) std::abort();
    return 0;
}

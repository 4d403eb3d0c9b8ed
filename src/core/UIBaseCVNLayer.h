#pragma once
#include "core/ZpLayer.h"

// Base of the layers the script player drives.
class UIBaseCVNLayer : public ZpLayer {
public:
    bool EnableDirection = false;  // an on-screen transition of this layer is running
    bool IgnoreEmptyData = false;  // an empty record hides this layer instead of reaching it
    // Jumps to the end of the running transition and clears EnableDirection.
    virtual void FinishDirection() = 0;
};

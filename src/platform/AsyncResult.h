#pragma once
#include <string>

// How an asynchronous platform operation ended: success, fault (with a message) or cancellation.
struct AsyncResult {
    bool IsFaulted = false;
    bool IsCanceled = false;
    std::string Message;  // empty unless faulted or cancelled

    bool IsSuccess() const { return !IsFaulted && !IsCanceled; }
    static AsyncResult Success() { return {}; }
    static AsyncResult Fault(std::string message) { return {true, false, std::move(message)}; }
    static AsyncResult Cancel(std::string message = "cancelled") { return {false, true, std::move(message)}; }
};

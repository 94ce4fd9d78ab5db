#pragma once
// The error of a write that could not be made safely, raised by the crash-safe writer and by
// what it asks before a file is replaced.
#include <string>

#include "platform/core/SysUtils.h"

// Failure of a safe write; Reason is the cause alone ("No space left on device", "disk full").
class EFileWriteError : public EInOutError {
public:
    EFileWriteError(const std::string& path, const std::string& reason, int errorCode);
    std::string Reason;
};

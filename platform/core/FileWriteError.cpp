/*
 * Composes the full message for the base class and keeps the cause separately.
 */
#include "platform/core/FileWriteError.h"

EFileWriteError::EFileWriteError(const std::string& path, const std::string& reason, int errorCode)
    : EInOutError("Cannot create file \"" + path + "\". " + reason, errorCode), Reason(reason)
{
}

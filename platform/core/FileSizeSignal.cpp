/*
 * Ignores SIGXFSZ for the process, so an oversized write returns EFBIG.
 */
#include "platform/core/FileSizeSignal.h"

#include <csignal>

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

/*
 * Hands out one shared object, made on the first call.
 */
#include "platform/ui/HintSettings.h"

THintSettings& ApplicationHints()
{
    static THintSettings settings;
    return settings;
}

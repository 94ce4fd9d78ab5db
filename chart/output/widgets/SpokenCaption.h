#pragma once
// The name assistive tools announce for a control of the output windows.
#include <QString>

// A caption without its accelerator mark.
inline QString SpokenCaption(const char* caption)
{
    QString text = QString::fromUtf8(caption);
    text.remove('&');
    return text;
}

#pragma once
// Every control carries its component name as object name and a name for assistive tools
// (its caption, or its hint where it shows only a picture).
#include <QString>
#include <QWidget>
#include <string>

inline QString QText(const std::string& text) { return QString::fromStdString(text); }

// A caption as it shows: its accelerator mark dropped, a doubled "&&" read as one "&".
inline QString SpokenText(const QString& caption)
{
    QString spoken;
    spoken.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
        spoken += caption[i];
    }
    return spoken;
}

template <class Widget>
Widget* Named(Widget* widget, const char* componentName, const QString& accessibleName)
{
    widget->setObjectName(componentName);
    widget->setAccessibleName(accessibleName);
    return widget;
}

// A caption shown and announced alike.
template <class Captioned>
void SetCaption(Captioned* control, const std::string& caption)
{
    control->setText(QText(caption));
    control->setAccessibleName(SpokenText(QText(caption)));
}

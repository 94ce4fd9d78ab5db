#include "platform/ui/WindowAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {
// Asked with the most derived class name first; answers only for a window whose nearest class of
// the library is QWidget itself, which the library would name a filler.
QAccessibleInterface* WindowFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className())) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (!widget->isWindow()) return nullptr;
    const QMetaObject* library = object->metaObject();
    while (library && library->className()[0] != 'Q') library = library->superClass();
    if (library != &QWidget::staticMetaObject || className == QLatin1String("QWidget")) return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}
}  // namespace

void InstallWindowAccessibility() { QAccessible::installFactory(&WindowFactory); }

/*
 * Gives Qt's accessibility layer interfaces for text labels and for scroll area viewports, and
 * reports changes of a label's text. Once the factory is registered, Qt asks it by class name and
 * gets a label interface, a viewport interface or null. The label interface and the change report
 * both take their text from ShownText, so what a reader fetches and what an event carries agree.
 * TReadOnlyText does the offset arithmetic on whatever ReadText returns.
 */
#include "platform/ui/TextAccessible.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QTextDocument>
#include <algorithm>

#include "platform/ui/NamedControls.h"

namespace {

// What the label shows as plain text; the key mark of a label for a control is not shown ("&&"
// shows one "&").
QString ShownText(const QLabel* label)
{
    QString text = label->text();
    // AutoText leaves the format to Qt's guess, so the same guess is made here: "<b>5</b>" then
    // reads as "5", while a PlainText label keeps its tags.
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    return label->buddy() ? SpokenText(text) : text;
}

class TLabelAccessible : public QAccessibleWidget, public TReadOnlyText {
public:
    explicit TLabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast moves the pointer to the second base; a plain this turned into void* would
        // point at the wrong part of the object.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(int startOffset, int endOffset) const override { return TReadOnlyText::text(startOffset, endOffset); }
    QString text(QAccessible::Text t) const override
    {
        const QString shown = ShownText(Label());
        const QString name = Label()->accessibleName();
        if (t == QAccessible::Name) return name.isEmpty() ? shown : name;
        // A label named "Record ID" showing 200000 gives that name and the value "200000"; without
        // a name the text is already the name, so the value stays empty and is not told twice.
        if (t == QAccessible::Value) return name.isEmpty() || name == shown ? QString() : shown;
        return QAccessibleWidget::text(t);
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto related = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && Label()->buddy())
            if (QAccessibleInterface* buddy = QAccessible::queryAccessibleInterface(Label()->buddy()))
                related.append({buddy, QAccessible::Labelled});
        return related;
    }

protected:
    QString ReadText() const override { return ShownText(Label()); }

private:
    QLabel* Label() const { return static_cast<QLabel*>(widget()); }
};

// The viewport passes the focus on to its area; the area alone tells it.
class TViewportAccessible : public QAccessibleWidget {
public:
    explicit TViewportAccessible(QWidget* viewport) : QAccessibleWidget(viewport, QAccessible::Client) {}

    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        st.focused = false;
        st.focusable = false;
        return st;
    }
};

bool IsViewport(const QWidget* widget)
{
    // A widget without a parent, or whose parent is no scroll area, gives null here and is no
    // viewport.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget && widget->focusProxy() == area;
}

// Asked with the most derived class name first; a label showing a picture keeps the library's
// image interface.
QAccessibleInterface* TextFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType()) return nullptr;
    if (auto* label = qobject_cast<QLabel*>(object)) {
        // Qt repeats the question with each base class name; a label is answered only under its
        // own class.
        if (className != QLatin1String(object->metaObject()->className())) return nullptr;
        if (!label->pixmap().isNull() || !label->picture().isNull() || label->movie()) return nullptr;
        return new TLabelAccessible(label);
    }
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("QWidget") && IsViewport(widget)) return new TViewportAccessible(widget);
    return nullptr;
}

}  // namespace

QString TReadOnlyText::text(int startOffset, int endOffset) const
{
    const QString text = ReadText();
    // The start is clamped first because it is the lower bound for the end. With "200000", offsets
    // 2 and -1 give "0000"; a start of 9 becomes 6 and gives an empty text.
    startOffset = std::clamp(startOffset, 0, int(text.size()));
    endOffset = endOffset < 0 ? int(text.size()) : std::clamp(endOffset, startOffset, int(text.size()));
    return text.mid(startOffset, endOffset - startOffset);
}

QString TReadOnlyText::attributes(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void InstallTextAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&TextFactory);
        return true;
    }();
    (void)installed;
}

void SetLabelText(QLabel* label, const QString& text)
{
    // Read before setText, since the event needs the old text too.
    const QString old = ShownText(label);
    label->setText(text);
    // The library announces a label by its name, which then is what it shows; a hidden label is
    // read when it shows.
    if (label->accessibleName().isEmpty() || !label->isVisible()) return;
    const QString shown = ShownText(label);
    // Compares what is shown, so a change of markup alone sends no event.
    if (shown == old) return;
    QAccessibleTextUpdateEvent event(label, 0, old, shown);
    QAccessible::updateAccessibility(&event);
}

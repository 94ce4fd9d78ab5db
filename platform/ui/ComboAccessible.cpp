/*
 * Gives each combo box an accessibility interface that serves the current choice as text and
 * reports its changes. The factory hands Qt one interface per combo box; that interface listens to
 * the box's text signal, brings the list's selection into line, then compares the new choice with
 * the last one it saw to decide whether to send an update. Installation has to happen before Qt
 * asks for a box's interface, since the factory is consulted at that moment.
 */
#include "platform/ui/ComboAccessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>

#include "platform/ui/TextAccessible.h"

namespace {

class TComboAccessible : public QAccessibleWidget, public TReadOnlyText {
public:
    explicit TComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox), announced_(Choice()), announcedIndex_(combo->currentIndex())
    {
        // However the choice changed (keys on the closed box, the list, the program), the
        // screen reader hears the new one and the list shows it as its selected row.
        changed_ = QObject::connect(combo, &QComboBox::currentTextChanged, combo, [this] { ChoiceChanged(); });
    }
    // The connection's context is the combo box, not this object, so it would outlive the
    // interface and call into freed memory.
    ~TComboAccessible() override { QObject::disconnect(changed_); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the caller gets a bare pointer, which must point at the text interface
        // part of this object.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(int startOffset, int endOffset) const override { return TReadOnlyText::text(startOffset, endOffset); }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) return Choice();
        QString text = QAccessibleWidget::text(t);  // the accessible name, else its label's caption
        if (t == QAccessible::Name && text.isEmpty()) text = Choice();
        return text;
    }

    // The list is child 0; the edit line, when there is one, is child 1. The child lookups below
    // keep the same order.
    int childCount() const override { return Combo()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0) return QAccessible::queryAccessibleInterface(Combo()->view());
        if (index == 1 && Combo()->isEditable()) return QAccessible::queryAccessibleInterface(Combo()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child) return -1;
        if (child->object() == Combo()->view()) return 0;
        if (Combo()->isEditable() && child->object() == Combo()->lineEdit()) return 1;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point comes in screen coordinates, so it is mapped into the line's own before the
        // test.
        if (Combo()->isEditable() && Combo()->lineEdit()->rect().contains(Combo()->lineEdit()->mapFromGlobal(QPoint(x, y))))
            return child(1);
        return nullptr;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction()) return;
        // Both actions toggle the list, so a second press closes it.
        if (Combo()->view()->isVisible())
            Combo()->hidePopup();
        else
            Combo()->showPopup();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    QString ReadText() const override { return Choice(); }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
    QString Choice() const { return Combo()->isEditable() ? Combo()->lineEdit()->text() : Combo()->currentText(); }

    void ChoiceChanged()
    {
        QComboBox* combo = Combo();
        if (QItemSelectionModel* selection = combo->view()->selectionModel()) {
            // With no current row the index is -1, which yields an invalid model index and clears
            // the selection.
            const QModelIndex current = combo->model()->index(combo->currentIndex(), combo->modelColumn(), combo->rootModelIndex());
            if (current.isValid())
                selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
            else
                selection->clear();
        }
        const QString old = announced_;
        announced_ = Choice();
        // What is typed into an editable box its line speaks for itself.
        const bool typed = combo->isEditable() && combo->currentIndex() == announcedIndex_;
        // Stored even when nothing is sent, so the next change is compared with the present row.
        // Typing while row 0 stays current is silent; picking row 2 afterwards is announced.
        announcedIndex_ = combo->currentIndex();
        if (typed || old == announced_) return;
        QAccessibleTextUpdateEvent event(combo, 0, old, announced_);
        QAccessible::updateAccessibility(&event);
    }

    // The signal brings only the new text, so the old one is kept here for the update event.
    QString announced_;
    int announcedIndex_;
    QMetaObject::Connection changed_;
};

// A null answer lets Qt go on to its other factories.
QAccessibleInterface* ComboFactory(const QString&, QObject* object)
{
    auto* combo = qobject_cast<QComboBox*>(object);
    return combo ? new TComboAccessible(combo) : nullptr;
}

}  // namespace

void InstallComboAccessibility()
{
    // The static's initializer runs once, so repeated calls register a single factory.
    static const bool installed = [] {
        QAccessible::installFactory(&ComboFactory);
        return true;
    }();
    (void)installed;
}

#include "platform/ui/FocusKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// What the keys keep of one widget; most widgets have none.
struct TWidgetFocusState {
    bool TakesTab = false;
    QPointer<QTabBar> TabBar;  // the bar that switches the widget's pages
};

// The one way to the widgets' state: found, or made when create asks for it. A widget's entry
// goes with the widget.
TWidgetFocusState* FocusStateOf(const QWidget* widget, bool create)
{
    // Never freed: a widget may outlive the statics at the program's end.
    static auto& states = *new std::unordered_map<const QWidget*, TWidgetFocusState>;
    const auto found = states.find(widget);
    if (found != states.end() || !create) return found == states.end() ? nullptr : &found->second;
    QObject::connect(widget, &QObject::destroyed, [widget] { states.erase(widget); });
    return &states[widget];
}

bool ReadOnlyText(const QWidget* widget)
{
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) return rich->isReadOnly();
    return true;
}

// The text box the focus is in (its viewport may hold the focus).
QWidget* TextBoxOf(QWidget* focus)
{
    for (QWidget* w : {focus, focus->parentWidget()})
        if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) return w;
    return nullptr;
}

// The grid the focus is in: the view itself, or a cell editor on its viewport.
QAbstractItemView* GridOf(QWidget* focus)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(focus)) return view->tabKeyNavigation() ? view : nullptr;
    QWidget* viewport = focus->parentWidget();
    auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
    return view && view->viewport() == viewport && view->tabKeyNavigation() ? view : nullptr;
}

// The first and last column the user sees, as logical indexes; -1 without one.
int EdgeColumn(const QAbstractItemView& view, bool last)
{
    const QAbstractItemModel* model = view.model();
    const int columns = model ? model->columnCount(view.rootIndex()) : 0;
    const auto* table = qobject_cast<const QTableView*>(&view);
    const QHeaderView* header = table ? table->horizontalHeader() : nullptr;
    for (int i = 0; i < columns; ++i) {
        const int visual = last ? columns - 1 - i : i;
        const int logical = header ? header->logicalIndex(visual) : visual;
        if (!header || !header->isSectionHidden(logical)) return logical;
    }
    return -1;
}

// Whether Tab (Shift+Tab) has no cell left to go to: the current cell is the last (first) one a
// user can be in, or the grid has none. Rows of a heading that cannot be selected come first.
bool AtGridEdge(const QAbstractItemView& view, bool next)
{
    const QAbstractItemModel* model = view.model();
    const QModelIndex current = view.currentIndex();
    const int rows = model ? model->rowCount(view.rootIndex()) : 0;
    const int column = EdgeColumn(view, next);
    if (rows == 0 || column < 0) return true;
    if (!current.isValid()) return !next;
    if (current.column() != column) return false;
    if (next) return current.row() >= rows - 1;
    int first = 0;
    while (first < rows - 1 && !(model->flags(model->index(first, column, view.rootIndex())) & Qt::ItemIsSelectable))
        ++first;
    return current.row() <= first;
}

// The first shown tab widget in area that lies in no other tab widget inside area.
QTabWidget* OuterTabsIn(QWidget* area)
{
    for (QTabWidget* tabs : area->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible()) continue;
        bool inner = false;
        for (QWidget* w = tabs->parentWidget(); w && w != area && !inner; w = w->parentWidget())
            inner = qobject_cast<QTabWidget*>(w) != nullptr;
        if (!inner) return tabs;
    }
    return nullptr;
}

// The tab bar that Ctrl+Tab switches for the focus: the innermost around it. A control in no
// tabs (the axis list left of the axis tabs of a page shown without the editor's tabs, the
// page's own container) switches the tabs of the nearest part around it that holds some.
QTabBar* TabBarAround(QWidget* focus)
{
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        if (auto* bar = qobject_cast<QTabBar*>(w)) return bar;
        if (const TWidgetFocusState* state = FocusStateOf(w, false); state && state->TabBar && state->TabBar->isVisible())
            return state->TabBar;
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) return tabs->tabBar();
        if (w->isWindow()) break;
    }
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        if (QTabWidget* beside = OuterTabsIn(w)) return beside->tabBar();
        if (w->isWindow()) break;
    }
    return nullptr;
}

bool SwitchTab(QTabBar& bar, bool next)
{
    const int count = bar.count();
    for (int step = 1; step < count; ++step) {
        const int index = (bar.currentIndex() + (next ? step : count - step)) % count;
        if (bar.isTabEnabled(index) && bar.isTabVisible(index)) {
            bar.setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

// The radio buttons that make one choice with button, in their order; empty when it makes none.
std::vector<QRadioButton*> ChoiceOf(QRadioButton* button)
{
    std::vector<QRadioButton*> buttons;
    if (QButtonGroup* group = button->group()) {
        if (!group->exclusive()) return {};
        for (QAbstractButton* member : group->buttons())
            if (auto* radio = qobject_cast<QRadioButton*>(member)) buttons.push_back(radio);
    } else if (button->autoExclusive() && button->parentWidget()) {
        for (auto* radio : button->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (radio->autoExclusive() && !radio->group()) buttons.push_back(radio);
    }
    return buttons;
}

bool Reachable(const QWidget* w) { return w->isEnabled() && w->isVisibleTo(w->window()); }

// Arrows choose: the neighbouring item takes the focus and is checked, as a click checks it.
bool ChooseNeighbour(QRadioButton* button, bool next)
{
    const std::vector<QRadioButton*> buttons = ChoiceOf(button);
    auto at = std::find(buttons.begin(), buttons.end(), button);
    if (at == buttons.end()) return false;
    const int from = static_cast<int>(at - buttons.begin());
    for (int i = from + (next ? 1 : -1); i >= 0 && i < static_cast<int>(buttons.size()); i += next ? 1 : -1) {
        QRadioButton* candidate = buttons[i];
        if (!Reachable(candidate)) continue;
        candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        if (!candidate->isChecked()) candidate->click();
        return true;
    }
    return true;  // at the end of the choice the focus stays
}

// Each choice of the window is entered by Tab at its checked item, else at its first: the
// toolkit's own entry is the item focused last, which is another record's choice.
void SetChoiceEntries(QWidget* window)
{
    std::vector<QRadioButton*> done;
    for (QRadioButton* radio : window->findChildren<QRadioButton*>()) {
        if (std::find(done.begin(), done.end(), radio) != done.end()) continue;
        const std::vector<QRadioButton*> buttons = ChoiceOf(radio);
        if (buttons.empty()) continue;
        done.insert(done.end(), buttons.begin(), buttons.end());
        if (std::any_of(buttons.begin(), buttons.end(), [](QRadioButton* b) { return b->hasFocus(); })) continue;
        QRadioButton* entry = nullptr;
        for (QRadioButton* b : buttons)
            if (b->isChecked() && Reachable(b)) entry = b;
        for (QRadioButton* b : buttons)
            if (!entry && Reachable(b)) entry = b;
        for (QRadioButton* b : buttons) {
            if (b->focusPolicy() == Qt::NoFocus) continue;
            b->setFocusPolicy(b == entry ? Qt::FocusPolicy(b->focusPolicy() | Qt::TabFocus)
                                         : Qt::FocusPolicy(b->focusPolicy() & ~Qt::TabFocus));
        }
    }
}

// The control whose context menu the keys open: the scroll area around a viewport that holds
// the focus, else the focused control itself.
QWidget* MenuOwnerOf(QWidget* focus)
{
    QWidget* parent = focus->parentWidget();
    auto* area = parent ? qobject_cast<QAbstractScrollArea*>(parent) : nullptr;
    return area && area->viewport() == focus ? area : focus;
}

// Where the menu opens: at the current item of a list or grid, at the cursor of a text, else
// in the control's middle. A scroll area gets its point in its viewport, as a right click
// gives it (its handlers map the point from there).
QPoint MenuPoint(QWidget& control)
{
    QRect at;
    if (auto* view = qobject_cast<QAbstractItemView*>(&control)) {
        at = view->visualRect(view->currentIndex()).intersected(view->viewport()->rect());
        if (at.isEmpty()) at = QRect(view->viewport()->rect().topLeft(), QSize(1, 1));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&control)) {
        at = plain->cursorRect();
    } else if (auto* rich = qobject_cast<QTextEdit*>(&control)) {
        at = rich->cursorRect();
    } else if (qobject_cast<QLineEdit*>(&control)) {
        at = control.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    }
    return at.isValid() ? at.center() : control.rect().center();
}

// Shift+F10 and the Menu key open the context menu of the focused control, as a right click
// on it does, whatever kind of menu it has (its own handler, the custom menu signal, its
// actions); a control without one passes the request to its parents, as for a click.
void OpenContextMenu(QWidget* focus, Qt::KeyboardModifiers modifiers)
{
    QWidget* control = MenuOwnerOf(focus);
    auto* area = qobject_cast<QAbstractScrollArea*>(control);
    const QPoint at = MenuPoint(*control);
    const QPoint global = (area ? area->viewport() : control)->mapToGlobal(at);
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, global, modifiers);
    QApplication::sendEvent(control, &request);
}



// Does what the decision says; whether the key was used (a tab bar with no other tab to show and
// a button in no choice leave it to the control).
bool Perform(const TFocusKeyDecision& decision, QWidget* focus, Qt::KeyboardModifiers modifiers)
{
    using TAction = TFocusKeyDecision::TAction;
    switch (decision.Action) {
    case TAction::None: return false;
    case TAction::Leave:
        SetChoiceEntries(decision.Target->window());
        FocusPast(decision.Target, decision.Next);
        return true;  // a key that leaves never types into the control
    case TAction::SwitchTab: return SwitchTab(*static_cast<QTabBar*>(decision.Target), decision.Next);
    case TAction::Choose: return ChooseNeighbour(static_cast<QRadioButton*>(decision.Target), decision.Next);
    case TAction::EnterChoice: SetChoiceEntries(focus->window()); return false;
    case TAction::OpenMenu: OpenContextMenu(focus, modifiers & ~Qt::ShiftModifier); return true;
    }
    return false;
}

class TFocusKeys : public QObject {
public:
    static constexpr const char* kName = "qb_focus_keys";
    explicit TFocusKeys(QObject* application) : QObject(application)
    {
        setObjectName(kName);
        application->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Some desktops turn the Menu key into a menu request of their own before the key
        // itself comes; the key then opens no second menu.
        if (event->type() == QEvent::ContextMenu && event->spontaneous() &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
            desktopMenu_ = true;
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        // A key the focused control leaves goes on to its parents; only its first delivery counts.
        auto* focus = static_cast<QWidget*>(watched);
        if (focus != QApplication::focusWidget()) return false;
        const auto& key = *static_cast<QKeyEvent*>(event);
        const bool menuAsked = std::exchange(desktopMenu_, false);
        const TFocusKeyDecision decision = DecideFocusKey(focus, key.key(), key.modifiers());
        if (decision.Action == TFocusKeyDecision::TAction::OpenMenu && menuAsked && key.key() == Qt::Key_Menu) return true;
        return Perform(decision, focus, key.modifiers());
    }

private:
    bool desktopMenu_ = false;
};

}  // namespace

void InstallFocusKeys()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || application->findChild<TFocusKeys*>(TFocusKeys::kName, Qt::FindDirectChildrenOnly)) return;
    new TFocusKeys(application);
}

TFocusKeyDecision DecideFocusKey(QWidget* focus, int key, Qt::KeyboardModifiers keyModifiers)
{
    using TAction = TFocusKeyDecision::TAction;
    const Qt::KeyboardModifiers modifiers = keyModifiers & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Menu && modifiers == Qt::NoModifier) || (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier))
        return {TAction::OpenMenu, focus, true};
    const bool control = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (!focus || modifiers & (Qt::AltModifier | Qt::MetaModifier)) return {};
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    const bool next = key == Qt::Key_Tab && !shift;
    QWidget* text = TextBoxOf(focus);
    QAbstractItemView* grid = text ? nullptr : GridOf(focus);
    const bool textTrap = text && !ReadOnlyText(text) && TakesTab(text);
    if (tab && control) {
        if (textTrap || grid) return {TAction::Leave, textTrap ? text : grid, next};
        if (QTabBar* bar = TabBarAround(focus)) return {TAction::SwitchTab, bar, next};
        return text ? TFocusKeyDecision{TAction::Leave, text, next} : TFocusKeyDecision{};
    }
    if ((key == Qt::Key_PageDown || key == Qt::Key_PageUp) && modifiers == Qt::ControlModifier) {
        QTabBar* bar = TabBarAround(focus);
        return bar ? TFocusKeyDecision{TAction::SwitchTab, bar, key == Qt::Key_PageDown} : TFocusKeyDecision{};
    }
    if (tab) {
        if (text && !textTrap) return {TAction::Leave, text, next};
        if (grid && AtGridEdge(*grid, next)) return {TAction::Leave, grid, next};
        return {TAction::EnterChoice, focus, next};
    }
    auto* radio = qobject_cast<QRadioButton*>(focus);
    if (modifiers != Qt::NoModifier || !radio) return {};
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Left: return {TAction::Choose, radio, false};
    case Qt::Key_Down:
    case Qt::Key_Right: return {TAction::Choose, radio, true};
    default: return {};
    }
}

void SetTakesTab(QWidget* memo, bool takes)
{
    if (TWidgetFocusState* state = FocusStateOf(memo, takes)) state->TakesTab = takes;  // false is what none says
    if (auto* plain = qobject_cast<QPlainTextEdit*>(memo)) plain->setTabChangesFocus(!takes);
    if (auto* rich = qobject_cast<QTextEdit*>(memo)) rich->setTabChangesFocus(!takes);
}

bool TakesTab(const QWidget* memo)
{
    const TWidgetFocusState* state = FocusStateOf(memo, false);
    return state && state->TakesTab;
}

void SetTabBarOf(QWidget* pages, QTabBar* bar) { FocusStateOf(pages, true)->TabBar = bar; }

bool FocusPast(QWidget* control, bool next)
{
    QWidget* window = control->window();
    for (QWidget* w = control;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == control) return false;
        if (control->isAncestorOf(w) || w->window() != window || w->isWindow()) continue;
        if (!(w->focusPolicy() & Qt::TabFocus) || !Reachable(w)) continue;
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
}

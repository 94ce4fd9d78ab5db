/*
 * Draws the navigator's buttons and turns clicks and keys into calls on the linked dataset. The
 * data link's notifications end in UpdateButtons, which works out from the dataset's state what
 * may act, first moves the current button and then enables or disables each one. One function
 * computes the enabled set for both steps, so the focus and the greying follow the same rule.
 * Clicks, and Return or Enter through click(), reach the dataset by way of BtnClick. The button
 * array, the name and hint tables and the set bits all share the order of TNavigateBtn.
 */
#include "platform/ui/DBNavigator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <QToolButton>

#include "platform/ui/Application.h"
#include "platform/ui/UiServices.h"

namespace {

// Indexed by TNavigateBtn, so the order must follow the enum; an entry left out would be a null
// pointer, which Hint cannot turn into a string.
constexpr const char* kDefaultHints[kNavButtonCount] = {
    "First record", "Prior record", "Next record", "Last record", "Insert record",
    "Delete record", "Edit record", "Post edit", "Cancel edit", "Refresh data",
};
constexpr const char* kButtonNames[kNavButtonCount] = {
    "nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit", "nbPost", "nbCancel", "nbRefresh",
};
// The coordinates in GlyphPath are written for this size and nothing scales them, so a change here
// needs new paths too.
constexpr int kGlyphSize = 16;

// The sign of dx sets the direction: tip x 4 with dx 7 puts the base at x 11 and points left, tip
// x 12 with dx -7 puts it at 5 and points right. The base runs from y 3 to 13, so a tip at y 8 is
// centred.
QPainterPath Triangle(QPointF tip, double dx)
{
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(tip.x() + dx, 3);
    path.lineTo(tip.x() + dx, 13);
    path.closeSubpath();
    return path;
}

// The button's picture, drawn in the palette's text colour.
QPainterPath GlyphPath(TNavigateBtn button)
{
    QPainterPath path;
    switch (button) {
    case nbFirst: path.addRect(3, 3, 2, 10); path.addPath(Triangle({6, 8}, 7)); break;
    case nbPrior: path.addPath(Triangle({4, 8}, 7)); break;
    case nbNext: path.addPath(Triangle({12, 8}, -7)); break;
    case nbLast: path.addRect(11, 3, 2, 10); path.addPath(Triangle({10, 8}, -7)); break;
    case nbInsert: path.addRect(7, 3, 2, 10); path.addRect(3, 7, 10, 2); break;
    case nbDelete: path.addRect(3, 7, 10, 2); break;
    case nbEdit: path.moveTo(8, 4); path.lineTo(13, 11); path.lineTo(3, 11); path.closeSubpath(); break;
    case nbPost:
        path.moveTo(2, 8); path.lineTo(4, 6); path.lineTo(7, 9); path.lineTo(12, 3);
        path.lineTo(14, 5); path.lineTo(7, 13); path.closeSubpath();
        break;
    case nbCancel:
        path.moveTo(3, 5); path.lineTo(5, 3); path.lineTo(13, 11); path.lineTo(11, 13); path.closeSubpath();
        path.moveTo(11, 3); path.lineTo(13, 5); path.lineTo(5, 13); path.lineTo(3, 11); path.closeSubpath();
        break;
    case nbRefresh:
        // Angles run counterclockwise from three o'clock: the arc starts at the top (8, 3), sweeps
        // 270 degrees by the left and the bottom, and ends at (13, 8), where the arrow head's
        // lines go on.
        path.arcMoveTo(3, 3, 10, 10, 90);
        path.arcTo(3, 3, 10, 10, 90, 270);
        path.lineTo(13, 5); path.lineTo(9, 1); path.closeSubpath();
        break;
    }
    return path;
}

QPixmap GlyphPixmap(TNavigateBtn button, const QColor& color)
{
    QPixmap pixmap(kGlyphSize, kGlyphSize);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = GlyphPath(button);
    // The arc is an outline; filled, it would become a solid shape.
    if (button == nbRefresh) painter.strokePath(path, QPen(color, 2));
    else painter.fillPath(path, color);
    return pixmap;
}

// The style's own greying of a dark glyph stays dark, so a disabled button would look usable:
// the disabled picture is drawn in the palette's disabled text colour.
QIcon Glyph(TNavigateBtn button, const QPalette& palette)
{
    QIcon icon(GlyphPixmap(button, palette.color(QPalette::Active, QPalette::ButtonText)));
    icon.addPixmap(GlyphPixmap(button, palette.color(QPalette::Disabled, QPalette::ButtonText)), QIcon::Disabled);
    return icon;
}

// Which buttons may act on the dataset as it stands.
TNavButtonSet EnabledButtons(const TDataLink& link)
{
    // Also guards the dereference of DataSet() below.
    if (!link.Active()) return 0;
    const TDataSet& dataSet = *link.DataSet();
    TNavButtonSet enabled = NavButton(nbRefresh);
    if (!dataSet.Bof()) enabled |= NavButtons({nbFirst, nbPrior});
    if (!dataSet.Eof()) enabled |= NavButtons({nbNext, nbLast});
    if (!dataSet.CanModify()) return enabled;
    enabled |= NavButton(nbInsert);
    // Bof and Eof together mean there is no record to delete.
    if (!(dataSet.Bof() && dataSet.Eof())) enabled |= NavButton(nbDelete);
    // Post and Cancel take the place of Edit while a record is edited. At Bof but not Eof of a
    // modifiable dataset in browse state the set is Next, Last, Insert, Delete, Edit and Refresh:
    // 4 + 8 + 16 + 32 + 64 + 512 = 636.
    enabled |= link.Editing() ? NavButtons({nbPost, nbCancel}) : NavButton(nbEdit);
    return enabled;
}

}  // namespace

class TDBNavigator::TNavDataLink : public TDataLink {
public:
    explicit TNavDataLink(TDBNavigator& navigator) : navigator_(navigator) {}

protected:
    void ActiveChanged() override { navigator_.UpdateButtons(); }
    void EditingChanged() override { navigator_.UpdateButtons(); }
    void DataSetChanged() override { navigator_.UpdateButtons(); }

private:
    TDBNavigator& navigator_;
};

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent), link_(std::make_unique<TNavDataLink>(*this))
{
    // The buttons share the width a window gives the navigator; a layout does not stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < kNavButtonCount; ++i) {
        const auto kind = TNavigateBtn(i);
        auto* button = new QToolButton(this);
        button->setObjectName(kButtonNames[i]);
        button->setIcon(Glyph(kind, palette()));
        button->setFocusPolicy(Qt::NoFocus);
        // The filter sees the keys before the button does, which lets eventFilter replace the
        // button's own arrow handling.
        button->installEventFilter(this);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(button, &QToolButton::clicked, this, [this, kind] { RunHandler([this, kind] { BtnClick(kind); }); });
        layout->addWidget(button);
        buttons_[i] = button;
    }
    // Both calls walk the whole of buttons_, so they must come after the loop that fills it.
    ApplyHints();
    UpdateButtons();
}

// Detached in the body, while the link and the buttons still exist, so a notification sent on the
// way out finds them alive.
TDBNavigator::~TDBNavigator() { link_->SetDataSource(nullptr); }

TDataSource* TDBNavigator::DataSource() const { return link_->DataSource(); }

void TDBNavigator::SetDataSource(TDataSource* source)
{
    link_->SetDataSource(source);
    UpdateButtons();
}

void TDBNavigator::SetVisibleButtons(TNavButtonSet buttons)
{
    // Bits beyond the ten buttons are dropped.
    visible_ = buttons & nbAllButtons;
    for (int i = 0; i < kNavButtonCount; ++i) buttons_[i]->setVisible(visible_ & NavButton(TNavigateBtn(i)));
    // A hidden button cannot stay current, so the choice is made again.
    UpdateButtons();
}

void TDBNavigator::SetHints(const TStringList& hints)
{
    hints_.Assign(hints);
    ApplyHints();
}

std::string TDBNavigator::Hint(TNavigateBtn button) const
{
    // The list may be shorter than the row of buttons; the count is tested before the line is
    // read.
    if (button < hints_.Count() && !hints_[button].empty()) return hints_[button];
    return kDefaultHints[button];
}

void TDBNavigator::ApplyHints()
{
    for (int i = 0; i < kNavButtonCount; ++i) {
        const QString hint = QString::fromStdString(Hint(TNavigateBtn(i)));
        buttons_[i]->setToolTip(hint);
        buttons_[i]->setAccessibleName(hint);
    }
}

void TDBNavigator::UpdateButtons()
{
    // Tab enters at the first button that can act. With the focus in the navigator, the current
    // button moves before it is disabled, taking the focus along, so the focus does not fall out
    // of the navigator (Last disables Next and Last).
    MoveCurrent(buttons_[current_]->hasFocus() ? current_ : 0, 1);
    const TNavButtonSet enabled = EnabledButtons(*link_);
    for (int i = 0; i < kNavButtonCount; ++i) buttons_[i]->setEnabled(enabled & NavButton(TNavigateBtn(i)));
}

// Pressing Left on Next at the first record gives wanted 1 and step -1: Prior and First are
// disabled, the second loop turns back from 1 and finds Next at 2, so the current button stays.
void TDBNavigator::MoveCurrent(int wanted, int step)
{
    const TNavButtonSet usable = EnabledButtons(*link_) & visible_;
    int found = -1;
    // Looking on from wanted, then back from it.
    for (int i = wanted; found < 0 && i >= 0 && i < kNavButtonCount; i += step)
        if (usable & NavButton(TNavigateBtn(i))) found = i;
    for (int i = wanted; found < 0 && i >= 0 && i < kNavButtonCount; i -= step)
        if (usable & NavButton(TNavigateBtn(i))) found = i;
    // With nothing usable, as without an active dataset, the current button is kept, so current_
    // remains a valid index.
    if (found < 0) found = current_;
    // Read before current_ changes, since it asks about the button being left.
    const bool focused = buttons_[current_]->hasFocus();
    current_ = TNavigateBtn(found);
    // In a tool bar the bar's own keys reach the buttons, and Tab walks the window's panel.
    bool inToolBar = false;
    // The climb ends at the first window, which is itself still tested, so a floating tool bar
    // counts.
    for (const QWidget* w = parentWidget(); w && !inToolBar; w = w->isWindow() ? nullptr : w->parentWidget())
        inToolBar = qobject_cast<const QToolBar*>(w) != nullptr;
    for (int i = 0; i < kNavButtonCount; ++i)
        buttons_[i]->setFocusPolicy(i == current_ && !inToolBar ? Qt::TabFocus : Qt::NoFocus);
    if (focused && !buttons_[current_]->hasFocus()) buttons_[current_]->setFocus(Qt::TabFocusReason);
}

bool TDBNavigator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || watched != buttons_[current_]) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keypad arrows carry KeypadModifier and pass; keys with Shift, Ctrl or Alt go on to the
    // button.
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // At either end the key is still consumed, otherwise the button would handle the arrow
        // itself and could move the focus.
        if (current_ > 0) MoveCurrent(current_ - 1, -1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (current_ < kNavButtonCount - 1) MoveCurrent(current_ + 1, 1);
        return true;
    case Qt::Key_Home: MoveCurrent(0, 1); return true;
    case Qt::Key_End: MoveCurrent(kNavButtonCount - 1, -1); return true;
    case Qt::Key_Return:
    // click() does nothing on a disabled button. Space needs no case, as the button handles it.
    case Qt::Key_Enter: buttons_[current_]->click(); return true;
    default: return false;
    }
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    // Callers may come here without a button's enabled state having been checked, so an inactive
    // link makes the call a no-op.
    TDataSet* dataSet = link_->Active() ? link_->DataSet() : nullptr;
    if (!dataSet) return;
    switch (button) {
    case nbFirst: return dataSet->First();
    case nbPrior: return dataSet->Prior();
    case nbNext: return dataSet->Next();
    case nbLast: return dataSet->Last();
    case nbInsert: return dataSet->Insert();
    case nbDelete:
        // With ConfirmDelete off the question is skipped and the record is deleted at once.
        if (!ConfirmDelete || UiServices().AskOkCancel("Delete record?", mbCancel)) dataSet->Delete();
        return;
    case nbEdit: return dataSet->Edit();
    case nbPost: return dataSet->Post();
    case nbCancel: return dataSet->Cancel();
    case nbRefresh: return dataSet->Refresh();
    }
}

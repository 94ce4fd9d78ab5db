/*
 * Lays out and runs a bar of nine tool buttons that step through and edit the rows of a chart
 * grid. A mouse press, a tick of the repeat timer and the space key all end in the bar's
 * ButtonClicked; the grid bar acts on its grid there, then the base class refreshes the buttons
 * and calls OnButtonClicked. NavigatorLayout does the size arithmetic without a widget, and
 * AdjustSize applies it to the buttons not hidden. The bar alone takes keyboard focus and
 * remembers which button the focus rectangle belongs to. Links to a panel or a grid are undone
 * before a new one is made and when the bar is destroyed.
 */
#include "chart/output/widgets/DuvNavigator.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QBitmap>
#include <QCoreApplication>
#include <QPixmap>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <array>

#include "chart/engine/AxisPanel.h"
#include "chart/graphics/DuvConst.h"
#include "chart/output/ChartGridModel.h"
#include "chart/output/widgets/ChartGrid.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"

namespace {

// Indexed by the enum value, so the order must follow TDuvNavigateBtn. The names also complete the
// glyph resource paths and the object names: an entry renamed here alone loses its icon.
constexpr const char* kButtonNames[kDuvNavButtonCount] = {"First", "Prior", "Next", "Last", "Insert",
                                                          "Delete", "Edit",  "Post", "Cancel"};
// Milliseconds. A held button acts at the press, again after 400, then every 100 until it is
// released.
constexpr int kFirstRepeatDelay = 400;
constexpr int kRepeatInterval = 100;
constexpr int kGlyphWidth = 14;

// Pointers rather than copies: the text is read when DefaultHint runs, so a message string changed
// later shows up at the next ApplyHints.
const std::string* const kDefaultHints[kDuvNavButtonCount] = {
    &DuvMsgNavigatorFirst,  &DuvMsgNavigatorPrior,  &DuvMsgNavigatorNext, &DuvMsgNavigatorLast,   &DuvMsgNavigatorInsert,
    &DuvMsgNavigatorDelete, &DuvMsgNavigatorEdit,   &DuvMsgNavigatorPost, &DuvMsgNavigatorCancel,
};

// The resource holds the normal and the disabled glyph side by side; the button face colour
// of the picture's corner is see-through.
QIcon DecodedGlyphIcon(TDuvNavigateBtn index)
{
    QPixmap both(QStringLiteral(":/rcdata/DuvNav_") + QString::fromLatin1(NavButtonName(index)));
    if (both.isNull()) return {};
    const QImage image = both.toImage();
    // A bitmap mask hides its set bits: the corner colour is the one "masked in".
    const QBitmap mask = QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, 0), Qt::MaskInColor));
    both.setMask(mask);
    QIcon icon;
    icon.addPixmap(both.copy(0, 0, kGlyphWidth, both.height()), QIcon::Normal);
    icon.addPixmap(both.copy(kGlyphWidth, 0, kGlyphWidth, both.height()), QIcon::Disabled);
    return icon;
}

// Every grid's navigator shows the same glyphs: each is decoded once. The icons go before the
// application does, as pixmaps cannot outlive it.
QIcon GlyphIcon(TDuvNavigateBtn index)
{
    static std::array<QIcon, kDuvNavButtonCount>* icons = nullptr;
    if (!icons) {
        icons = new std::array<QIcon, kDuvNavButtonCount>;
        qAddPostRoutine([] {
            delete icons;
            // Cleared so that a later application object in the same process builds a new cache
            // instead of using the deleted one.
            icons = nullptr;
        });
    }
    QIcon& icon = (*icons)[static_cast<std::size_t>(index)];
    // A glyph whose resource is not found stays null here and is looked up again at the next call.
    if (icon.isNull()) icon = DecodedGlyphIcon(index);
    return icon;
}

}  // namespace

const char* NavButtonName(TDuvNavigateBtn index) { return kButtonNames[static_cast<int>(index)]; }

// Works out the bar's size and the left edge and width of each visible button. Lefts and Widths
// have one entry per visible button, not per button of the bar, and the widths add up to Width
// exactly unless no button is visible.
TNavigatorLayout NavigatorLayout(int width, int height, int visibleCount, bool aligned, bool singleBorder)
{
    TNavigatorLayout layout;
    // At least one, so that a bar with nothing visible can still be divided; the lists then stay
    // empty.
    const int count = std::max(1, visibleCount);
    layout.Width = std::max(width, count * TCustomDuvNavigator::kMinButtonWidth);
    layout.Height = std::max(height, TCustomDuvNavigator::kMinButtonHeight);
    layout.ButtonWidth = layout.Width / count;
    // A bar that is not aligned shrinks to a whole number of buttons, which leaves no leftover; an
    // aligned one keeps its width and spreads the remainder below.
    if (!aligned) layout.Width = layout.ButtonWidth * count;
    layout.ButtonHeight = singleBorder ? layout.Height - 4 : layout.Height;
    // The leftover pixels go one each to buttons spread along the bar.
    const int leftover = layout.Width - count * layout.ButtonWidth;
    // Starting at half the count puts the wider buttons towards the middle. Aligned, 241 wide, 4
    // buttons of 60: leftover 1, running goes 2, 1, 0, -1, so the third button gets 61 and running
    // returns to 3. The lefts are 0, 60, 120 and 181.
    int running = count / 2;
    int x = 0;
    for (int i = 0; i < visibleCount; ++i) {
        int buttonWidth = layout.ButtonWidth;
        running -= leftover;
        if (running < 0) {
            ++buttonWidth;
            running += count;
        }
        layout.Lefts.push_back(x);
        layout.Widths.push_back(buttonWidth);
        x += buttonWidth;
    }
    return layout;
}

// ---------------------------------------------------------------- TDuvNavButton

TDuvNavButton::TDuvNavButton(TCustomDuvNavigator* bar, TDuvNavigateBtn index)
    : QToolButton(bar), bar_(bar), index_(index)
{
    setObjectName(QStringLiteral("Button") + QString::fromLatin1(NavButtonName(index)));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setIcon(GlyphIcon(index));
    setIconSize(QSize(kGlyphWidth, 13));
    // Acts when the button goes down, not at the release, so the timer's repeats follow on from a
    // first action already done.
    connect(this, &QAbstractButton::pressed, this, [this] { RunHandler([this] { bar_->ButtonPressed(this); }); });
}

void TDuvNavButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled()) {
        bar_->SetFocusedButton(static_cast<int>(index_));
        // Focus is taken before the base class emits pressed: Insert and Edit pass the keyboard to
        // the grid in that handler, and taking it afterwards would pull it back.
        if (bar_->focusPolicy() & Qt::TabFocus && !bar_->hasFocus()) bar_->setFocus(Qt::MouseFocusReason);
    }
    QToolButton::mousePressEvent(event);
    // The press has been acted on by now. A button it disabled, such as Prior on reaching the
    // first row, is no longer down, so no repeat starts.
    if (event->button() != Qt::LeftButton || !isDown()) return;
    if (!repeatTimer_) {
        repeatTimer_ = new QTimer(this);
        connect(repeatTimer_, &QTimer::timeout, this, [this] { RepeatTick(); });
    }
    // Set at each press, because RepeatTick leaves the timer at the short interval.
    repeatTimer_->setInterval(kFirstRepeatDelay);
    repeatTimer_->start();
}

void TDuvNavButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (repeatTimer_) repeatTimer_->stop();
    QToolButton::mouseReleaseEvent(event);
}

void TDuvNavButton::RepeatTick()
{
    repeatTimer_->setInterval(kRepeatInterval);
    // The timer runs on without acting while the pointer is off the button or the button is
    // disabled; the release stops it.
    if (!isDown() || !isEnabled()) return;
    RunHandler([this] {
        bool done = false;
        // If ButtonClicked throws, done is still false and the timer stops, so a failing action is
        // not tried again ten times a second.
        TScopeGuard stopOnFailure([this, &done] {
            if (!done) repeatTimer_->stop();
        });
        bar_->ButtonClicked(index_);
        done = true;
    });
}

void TDuvNavButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    // The buttons have no focus of their own, so the bar's focus is shown on the one button it
    // remembers.
    if (!bar_->hasFocus() || bar_->FocusedButton() != static_cast<int>(index_)) return;
    QPainter painter(this);
    QRect r = rect().adjusted(3, 3, -3, -3);
    if (isDown()) r.translate(1, 1);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = r;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

// ---------------------------------------------------------------- TCustomDuvNavigator

TCustomDuvNavigator::TCustomDuvNavigator(QWidget* parent) : QWidget(parent)
{
    // The going panel is still whole: the navigator leaves its listener list.
    panel_.OnGone = [this](TComponent*) { SetPanel(nullptr); };
    setObjectName(QStringLiteral("DuvNavigator"));
    setAccessibleName(QStringLiteral("Navigator"));
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(true);
    InitButtons();
    ApplyHints();
    resize(241, 25);
    // A widget not yet shown gets its resize event only on showing, so the layout is done here
    // directly.
    AdjustSize();
}

TCustomDuvNavigator::~TCustomDuvNavigator()
{
    // Without this the panel would keep notifying a destroyed listener.
    if (panel_) panel_->RemoveListener(this);
}

void TCustomDuvNavigator::InitButtons()
{
    for (int i = 0; i < kDuvNavButtonCount; ++i) {
        auto* button = new TDuvNavButton(this, static_cast<TDuvNavigateBtn>(i));
        button->setGeometry(i * kMinButtonWidth, 0, kMinButtonWidth, kMinButtonHeight);
        button->setEnabled(false);
        buttons_[i] = button;
    }
    // The base bar shows just the buttons before Insert; the grid bar's constructor turns the
    // others on.
    for (int i = static_cast<int>(TDuvNavigateBtn::nbInsert); i < kDuvNavButtonCount; ++i) buttons_[i]->setVisible(false);
}

int TCustomDuvNavigator::VisibleButtonCount() const
{
    int count = 0;
    // isHidden tells whether the button itself was hidden. isVisible would be false for every
    // button until the window is shown, and the count would be zero.
    for (TDuvNavButton* button : buttons_)
        if (!button->isHidden()) ++count;
    return count;
}

void TCustomDuvNavigator::SetPanel(TCustomAxisPanel* panel)
{
    // Setting the same panel again must not add the bar to its listeners twice.
    if (panel == panel_) return;
    if (panel_) panel_->RemoveListener(this);
    panel_ = panel;
    if (panel_) panel_->AddListener(this);
    EnableButtons();
}

void TCustomDuvNavigator::ButtonClicked(TDuvNavigateBtn index)
{
    // Refreshed before the handler is called, so that it finds the buttons matching the state the
    // action left.
    EnableButtons();
    if (OnButtonClicked) OnButtonClicked(index);
}

void TCustomDuvNavigator::ButtonPressed(TDuvNavButton* button)
{
    if (button->isEnabled()) ButtonClicked(button->Index());
}

void TCustomDuvNavigator::SetFocusedButton(int index)
{
    if (index == focusedButton_) return;
    const int old = focusedButton_;
    focusedButton_ = index;
    // Both are repainted: one loses the focus rectangle, the other gains it.
    buttons_[old]->update();
    buttons_[index]->update();
}

std::string TCustomDuvNavigator::DefaultHint(TDuvNavigateBtn index) const
{
    return *kDefaultHints[static_cast<int>(index)];
}

void TCustomDuvNavigator::SetHints(const TStringList& hints)
{
    hints_ = hints;
    ApplyHints();
}

void TCustomDuvNavigator::ApplyHints()
{
    for (int i = 0; i < kDuvNavButtonCount; ++i) {
        std::string hint = DefaultHint(static_cast<TDuvNavigateBtn>(i));
        // A missing or empty entry keeps the default: a list of "" and "Back" leaves First with
        // its own hint, gives Prior "Back" and leaves the rest alone.
        if (i < hints_.Count() && !hints_[i].empty()) hint = hints_[i];
        buttons_[i]->setToolTip(QString::fromStdString(hint));
        buttons_[i]->setAccessibleName(QString::fromStdString(hint));
    }
}

void TCustomDuvNavigator::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    AdjustSize();
}

void TCustomDuvNavigator::SetAlign(TAlign value)
{
    align_ = value;
    AdjustSize();
}

void TCustomDuvNavigator::SetSingleBorder(bool value)
{
    singleBorder_ = value;
    AdjustSize();
}

void TCustomDuvNavigator::AdjustSize()
{
    // The size calls below can send a resize event at once, and resizeEvent calls this method
    // again; the flag ends that inner call.
    if (adjusting_) return;
    adjusting_ = true;
    TScopeGuard done([this] { adjusting_ = false; });
    const int count = VisibleButtonCount();
    const TNavigatorLayout layout = NavigatorLayout(width(), height(), count, align_ != alNone, singleBorder_);
    setMinimumSize(std::max(1, count) * kMinButtonWidth, kMinButtonHeight);
    if (layout.Width != width() || layout.Height != height()) resize(layout.Width, layout.Height);
    buttonWidth_ = layout.ButtonWidth;
    // Counts visible buttons only, as the layout's lists do; the index in buttons_ would run ahead
    // of them after a hidden button.
    int placed = 0;
    for (TDuvNavButton* button : buttons_) {
        if (button->isHidden()) {
            // Hidden buttons are parked just beyond the right edge.
            button->move(layout.Width + 1, 0);
            continue;
        }
        button->setGeometry(layout.Lefts[static_cast<std::size_t>(placed)], 0,
                            layout.Widths[static_cast<std::size_t>(placed)], layout.ButtonHeight);
        ++placed;
    }
}

void TCustomDuvNavigator::Loaded()
{
    AdjustSize();
    ApplyHints();
    EnableButtons();
}

void TCustomDuvNavigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    AdjustSize();
}

void TCustomDuvNavigator::MoveFocus(int step)
{
    // Passes over hidden buttons but stops on disabled ones. With nothing further that way the
    // focus stays where it is, without wrapping round.
    for (int i = focusedButton_ + step; i >= 0 && i < kDuvNavButtonCount; i += step) {
        if (buttons_[i]->isHidden()) continue;
        SetFocusedButton(i);
        return;
    }
}

void TCustomDuvNavigator::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left: MoveFocus(-1); break;
    case Qt::Key_Right: MoveFocus(1); break;
    case Qt::Key_Space:
        // On a disabled button the space key does nothing, yet it is still accepted and goes no
        // further.
        if (buttons_[focusedButton_]->isEnabled()) ButtonClicked(static_cast<TDuvNavigateBtn>(focusedButton_));
        break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void TCustomDuvNavigator::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // paintEvent draws the focus rectangle only while the bar has the focus, so gaining or losing
    // it needs a repaint of that button.
    buttons_[focusedButton_]->update();
}

void TCustomDuvNavigator::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    buttons_[focusedButton_]->update();
}

void TCustomDuvNavigator::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The grid bar switches its buttons off one by one while the bar is disabled; they would stay
    // off after it is enabled again if their states were not worked out anew.
    if (event->type() == QEvent::EnabledChange) EnableButtons();
}

// ---------------------------------------------------------------- TChartGridNavigator

TChartGridNavigator::TChartGridNavigator(QWidget* parent) : TCustomDuvNavigator(parent)
{
    setObjectName(QStringLiteral("ChartGridNavigator"));
    for (int i = static_cast<int>(TDuvNavigateBtn::nbInsert); i < kDuvNavButtonCount; ++i) Button(static_cast<TDuvNavigateBtn>(i))->setVisible(true);
    // The base constructor laid out fewer buttons and may have narrowed the bar to fit them, so
    // the size is set again before the layout.
    resize(241, 25);
    AdjustSize();
}

// Unlinks the grid, whose callbacks hold this object's address. The buttons still exist at this
// point, which the EnableButtons call in SetGrid relies on.
TChartGridNavigator::~TChartGridNavigator() { SetGrid(nullptr); }

void TChartGridNavigator::SetGrid(TCustomChartGrid* grid)
{
    if (grid == grid_) return;
    if (grid_) grid_->SetNavigatorLink(nullptr, {});
    grid_ = grid;
    if (grid_) {
        // A grid has one navigator. The former one lets go before the new link is set, because its
        // SetGrid clears the grid's link and would otherwise wipe out this one.
        if (TChartGridNavigator* other = grid_->Navigator()) other->SetGrid(nullptr);
        // The last callback just forgets the pointer, without calling back into the grid.
        grid_->SetNavigatorLink(this, {[this] { EnableButtons(); }, [this] { EnableButtons(); }, [this] { grid_ = nullptr; }});
    }
    EnableButtons();
}

void TChartGridNavigator::EnableButtons()
{
    auto enable = [this](TDuvNavigateBtn index, bool on) { Button(index)->setEnabled(on && isEnabled()); };
    if (!grid_) {
        for (int i = 0; i < kDuvNavButtonCount; ++i) enable(static_cast<TDuvNavigateBtn>(i), false);
        return;
    }
    const int row = grid_->Row();
    // Data rows begin after the headers. With one header row and a RowCount of 4, first is 1 and
    // last is 3; on row 1, First and Prior are off while Next and Last are on.
    const int first = grid_->Model().HeaderRowCount();
    const int last = grid_->Model().RowCount() - 1;
    const bool editing = grid_->Editing();
    const bool insert = (grid_->EditingAllowed() && !editing && grid_->HasChartSeries()) || grid_->Model().Series();
    enable(TDuvNavigateBtn::nbFirst, row > first);
    enable(TDuvNavigateBtn::nbPrior, row > first);
    enable(TDuvNavigateBtn::nbNext, row < last);
    enable(TDuvNavigateBtn::nbLast, row < last);
    enable(TDuvNavigateBtn::nbInsert, insert);
    // Delete needs what Insert needs, and also data and more than one row, a count that includes
    // the header rows.
    enable(TDuvNavigateBtn::nbDelete, grid_->Model().RowCount() > 1 && insert && grid_->Model().HasData());
    enable(TDuvNavigateBtn::nbEdit, insert);
    enable(TDuvNavigateBtn::nbPost, editing);
    enable(TDuvNavigateBtn::nbCancel, editing);
}

void TChartGridNavigator::ButtonClicked(TDuvNavigateBtn index)
{
    if (grid_) {
        const int first = grid_->Model().HeaderRowCount();
        const int last = grid_->Model().RowCount() - 1;
        const int row = grid_->Row();
        switch (index) {
        case TDuvNavigateBtn::nbFirst:
            // The moves test the row again, so that a call not held back by a disabled button
            // cannot leave the data rows.
            if (row > first) grid_->SetRow(first);
            break;
        case TDuvNavigateBtn::nbPrior:
            if (row > first) grid_->SetRow(row - 1);
            break;
        case TDuvNavigateBtn::nbNext:
            if (row < last) grid_->SetRow(row + 1);
            break;
        case TDuvNavigateBtn::nbLast: grid_->SetRow(last); break;
        case TDuvNavigateBtn::nbInsert:
            // The click gave the bar the keyboard; what the user types next is the new row's value.
            grid_->AppendRow();
            grid_->setFocus();
            break;
        case TDuvNavigateBtn::nbDelete: grid_->DeleteRow(); break;
        case TDuvNavigateBtn::nbEdit:
            // Focus moves first: doing so after StartEdit would take the keyboard from an editor
            // opened by that call.
            grid_->setFocus();
            grid_->StartEdit();
            break;
        // Post and Cancel differ only in this flag: false for Post, true for Cancel.
        case TDuvNavigateBtn::nbPost: grid_->EndEdit(false); break;
        case TDuvNavigateBtn::nbCancel: grid_->EndEdit(true); break;
        }
    }
    // Last, so that the button states and OnButtonClicked see the new row or the ended edit. It
    // also runs without a grid, so the handler still hears of the click.
    TCustomDuvNavigator::ButtonClicked(index);
}

/*
 * Provides a colour picker with remembered custom colours, push buttons that draw a symbol over
 * their face, and a combo box that looks flat while idle. A click on the colour button reads the
 * current colour, passes it through EditColorValue and PickColor to the dialog, and stores a
 * changed result in the linked property or in the button itself. Painting then fetches the colour
 * again, so the symbol follows its source. The custom colours are one list shared by all callers
 * of PickColor, while the combo box chooses its look from the mouse and focus state at each paint.
 */
#include "chart/graphics/widgets/DuvControls.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvFont.h"
#include "platform/core/Properties.h"
#include "platform/ui/UiServices.h"

namespace {

// Null until the first PickColor and again after FreeCustomColors.
std::unique_ptr<std::vector<TColor>> customColors;

// Red goes into the lowest byte and alpha is dropped: red 255, green 128, blue 0 gives 0x000080FF.
TColor FromQt(const QColor& colour)
{
    return static_cast<TColor>(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
}

// customColors must exist here. A list shorter than the dialog's leaves the remaining slots as
// they are.
void GiveCustomColorsToDialog()
{
    for (int i = 0; i < static_cast<int>(customColors->size()) && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, ToQColor((*customColors)[i]));
}

void TakeCustomColorsFromDialog()
{
    customColors->clear();
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        customColors->push_back(FromQt(QColorDialog::customColor(i)));
}

}  // namespace

// ---------------------------------------------------------------- colour dialog

TColor PickColor(QWidget*, TColor colour, bool)
{
    // The first call has nothing to give: it only creates an empty list, and the dialog keeps the
    // custom colours it has.
    if (customColors)
        GiveCustomColorsToDialog();
    else
        customColors = std::make_unique<std::vector<TColor>>();
    auto chosen = static_cast<std::uint32_t>(colour);
    // When the dialog is not accepted, the caller's colour comes back and the remembered list
    // stays untouched.
    if (!UiServices().ColorDialog(chosen)) return colour;
    TakeCustomColorsFromDialog();
    return static_cast<TColor>(chosen);
}

// Picking the same colour again counts as no change, just like cancelling; colour is written only
// when the answer is true.
bool EditColorValue(QWidget* owner, TColor& colour, bool fullOpen)
{
    const TColor chosen = PickColor(owner, colour, fullOpen);
    if (chosen == colour) return false;
    colour = chosen;
    return true;
}

// The list stays owned here: the pointer must not be used after FreeCustomColors.
const std::vector<TColor>* CustomColors() { return customColors.get(); }

void FreeCustomColors() { customColors.reset(); }

// ---------------------------------------------------------------- TDuvButton

TDuvButton::TDuvButton(QWidget* parent) : QPushButton(parent) { resize(75, 25); }

void TDuvButton::SetSymbolWidth(int value)
{
    if (symbolWidth_ == value) return;
    symbolWidth_ = value;
    update();
}

void TDuvButton::SetSymbolVisible(bool value)
{
    if (symbolVisible_ == value) return;
    symbolVisible_ = value;
    update();
}

// The symbol takes the middle half of the height, at the right when the button has a text or a set
// width. At 75 x 25, q is 6: with a text and width 0 the result is {56, 7, 69, 19}; without a text
// the margin is 9 and it is {9, 7, 66, 19}.
TRect TDuvButton::GetSymbolRect() const
{
    const int w = width(), h = height(), q = h / 4;
    const int symbol = symbolWidth_ == 0 && !text().isEmpty() ? 19 : symbolWidth_;
    if (symbol != 0) return {w - symbol, h - 3 * q, w - 6, h - q};
    const int margin = std::max(4, w / 8);
    return {margin, h - 3 * q, w - margin, h - q};
}

void TDuvButton::LinkProperty(TPersistent* object, const std::string& propertyName)
{
    linkedObject_ = object;
    // A null object or an empty name removes the link, and a colour button then falls back to its
    // own colour.
    linkedProperty_ = object && !propertyName.empty() ? GetPropInfo(object, propertyName) : nullptr;
    if (object) update();
}

void TDuvButton::DrawSymbol(TDuvCanvas&) {}

void TDuvButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    TDuvCanvas3D canvas;
    canvas.SetBufferedDisplay(false);
    canvas.SetCanvas(&painter);
    DrawSymbol(canvas);
    // Detached first, so the canvas does not hold the painter when both are destroyed.
    canvas.SetCanvas(nullptr);
}

void TDuvButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) repaint();
}

// ---------------------------------------------------------------- TButtonColor

namespace {
// Both the object and the property must be set; callers test them first.
TColor LinkedColour(const TDuvButton& button)
{
    return static_cast<TColor>(button.LinkedProperty()->Get(*button.LinkedObject()).AsInteger());
}
}  // namespace

TButtonColor::TButtonColor(QWidget* parent) : TDuvButton(parent)
{
    connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

// The callback wins over the linked property, and that over the button's own colour.
TColor TButtonColor::GetSymbolColor() const
{
    if (OnGetColor) return OnGetColor();
    if (LinkedObject() && LinkedProperty()) return LinkedColour(*this);
    return colour_;
}

void TButtonColor::SetSymbolColor(TColor colour)
{
    // A linked property is compared by its own value: the colour last drawn may be stale.
    const bool linked = LinkedObject() && LinkedProperty() && LinkedProperty()->Set;
    const TColor current = linked ? LinkedColour(*this) : colour_;
    if (colour == current) return;
    if (linked)
        LinkedProperty()->Set(*LinkedObject(), TVariant(colour));
    else
        colour_ = colour;
    update();
}

void TButtonColor::Click()
{
    TColor colour = GetSymbolColor();
    if (!EditColorValue(this, colour, FullOpen)) return;
    // Stored before OnClick runs, so a handler reading the linked property or own colour finds the
    // new value. OnClick is not called when the dialog changed nothing.
    SetSymbolColor(colour);
    repaint();
    if (OnClick) OnClick();
}

void TButtonColor::DrawSymbol(TDuvCanvas& canvas)
{
    if (!isEnabled() || !SymbolVisible()) return;
    // Fetched at each paint, as a callback or linked property can change without telling the
    // button.
    colour_ = GetSymbolColor();
    if (colour_ == clNone) return;
    canvas.Brush().SetStyle(bsSolid);
    // A system colour (the panel's default button face) is shown as the screen shows it: its
    // index alone, with the top byte cleared, would read as near-black.
    const bool system = (static_cast<std::uint32_t>(colour_) & 0xFF000000u) == 0xFF000000u;
    const TColor shown = system ? FromQRgb(ToQColor(colour_).rgb()) : colour_;
    canvas.Brush().SetColor(TDuvCanvas::ColorWithAlpha(shown, 0));
    canvas.RectangleRect(GetSymbolRect());
}

// ---------------------------------------------------------------- TComboFlat

namespace {
// Japanese systems get the library's default font in the combo boxes.
bool JapaneseLocale() { return QLocale::system().language() == QLocale::Japanese; }
}  // namespace

TComboFlat::TComboFlat(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    resize(145, 21);
    setCurrentIndex(-1);
    if (JapaneseLocale() && !DefaultFontName.empty())
        setFont(QFont(QString::fromStdString(DefaultFontName), DefaultFontSize));
}

void TComboFlat::AddItem(const std::string& text, TObject* object)
{
    // The list keeps its selection; an empty one would otherwise select its first item.
    const int selected = currentIndex();
    // Stored as a plain void pointer, the type GetSelectedObject reads back. The list does not own
    // the object, which must outlive its use through the item.
    addItem(QString::fromStdString(text), QVariant::fromValue(static_cast<void*>(object)));
    setCurrentIndex(selected);
}

std::string TComboFlat::GetSelectedText() const
{
    return currentIndex() < 0 ? std::string() : currentText().toStdString();
}

// Null means either no selection or an item added without an object.
TObject* TComboFlat::GetSelectedObject() const
{
    return currentIndex() < 0 ? nullptr : static_cast<TObject*>(currentData().value<void*>());
}

int TComboFlat::DropDownWidth() const { return std::max(view()->minimumWidth(), width()); }

void TComboFlat::SetDropDownWidth(int value) { view()->setMinimumWidth(value); }

void TComboFlat::SetInside(bool value)
{
    // Repaints even when the value is the same, because the focus handlers call this when only
    // hasFocus() has changed, and the look depends on both.
    inside_ = value;
    update();
}

void TComboFlat::enterEvent(QEnterEvent* event)
{
    QComboBox::enterEvent(event);
    SetInside(true);
}

void TComboFlat::leaveEvent(QEvent* event)
{
    QComboBox::leaveEvent(event);
    SetInside(false);
}

void TComboFlat::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    SetInside(false);
}

void TComboFlat::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // The box turns flat on losing focus even with the mouse still over it, until the mouse enters
    // again.
    SetInside(false);
}

void TComboFlat::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
    if (!inside_ && !hasFocus()) PaintFlat();
}

// Covers the raised edges with the button-face colour and draws the arrow button as a plain box.
void TComboFlat::PaintFlat()
{
    QPainter painter(this);
    const QRect client = rect();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(palette().color(QPalette::Button));
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the -1.
    // The two nested frames cover the outer two pixels on each side.
    painter.drawRect(client.adjusted(0, 0, -1, -1));
    painter.drawRect(client.adjusted(1, 1, -2, -2));
    const int buttonHeight = style()->pixelMetric(QStyle::PM_TitleBarButtonSize, nullptr, this);
    const int right = client.right() + 1;
    // The title-bar button size serves as the arrow button's width. With a client width of 145 and
    // a size of 18, right is 145 and the box spans columns 129..144.
    const QRect button(QPoint(right - buttonHeight + 2, client.top() + 1), QPoint(right - 1, client.bottom() - 1));
    painter.setPen(palette().color(QPalette::Window));
    painter.drawRect(button.adjusted(0, 0, -1, -1));
    painter.drawLine(right - 1, client.top(), right - 1, client.bottom());
}

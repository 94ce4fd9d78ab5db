/*
 * Shows a modal dialog with one radio button per option and hands the picked index back to the
 * caller. SelectCase is the way in: it loads the options into one shared dialog, sizes and centres
 * it, preselects an option, runs it and reads the result. The other two entry functions wrap
 * SelectCase and differ in the Add button and in what a cancel answers. Inside the dialog the item
 * texts and the radio buttons run in parallel, with a button's group id equal to its item's index,
 * so whatever changes one must change the other.
 */
#include "app/FSelectCase.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/core/NumText.h"
#include "platform/ui/Anchors.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/WindowFit.h"

TFormSelectCase* FormSelectCase = nullptr;

namespace {
// Serves both as the design size the table's places refer to and as the smallest size of the
// window.
const QSize kFormSelectCaseClient(207, 113);
constexpr int kItemHeight = 21;
// Added to 21 pixels per item: three items ask for 3 * 21 + 77 = 140, while one asks for 98 and is
// held at the minimum height of 113.
constexpr int kHeightBesideItems = 77;
constexpr int kWidthBesideText = 35;

}  // namespace

const TControlTable& FormSelectCaseTable()
{
    static const TControlTable table{
        .Name = "FormSelectCase",
        .Caption = "Select case",
        .DesignClient = kFormSelectCaseClient,
        .Rows = {
            {.Kind = TControlKind::GroupBox, .Name = "RadioGroup", .Place = {0, 0, 207, 71}, .Anchors = faAll,
             .CaptionFromCaller = true},
            {.Kind = TControlKind::Button, .Name = "BtnOK", .Caption = "OK", .Place = {43, 80, 75, 25},
             .Anchors = faLeft | faBottom, .Picture = QStyle::SP_DialogOkButton},
            {.Kind = TControlKind::Button, .Name = "BtnCancel", .Caption = "Cancel", .Place = {124, 80, 75, 25},
             .Anchors = faRight | faBottom, .Picture = QStyle::SP_DialogCancelButton},
            {.Kind = TControlKind::Button, .Name = "btnAdd", .Caption = "Add", .Place = {8, 80, 29, 25},
             .Anchors = faLeft | faBottom},
        },
    };
    return table;
}

TFormSelectCase::TFormSelectCase(QWidget* parent) : QDialog(parent), form_(BuildForm(this, FormSelectCaseTable()))
{
    // The names must match the rows of the table, since the controls are looked up by text.
    RadioGroup = form_.Get<QGroupBox>("RadioGroup");
    BtnOK = form_.Get<QPushButton>("BtnOK");
    BtnCancel = form_.Get<QPushButton>("BtnCancel");
    btnAdd = form_.Get<QPushButton>("btnAdd");
    itemButtons_ = new QButtonGroup(this);
    itemLayout_ = new QVBoxLayout(RadioGroup);
    setFont(FormFont());
    KeepOnScreen(this);
    setMinimumSize(kFormSelectCaseClient);
    // The group fills the window from its left edge; its caption stands in from the frame as
    // the radio groups of the original windows do, not against the window's edge.
    RadioGroup->setStyleSheet("QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px; }");

    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAdd, &QPushButton::clicked, this, Guarded(this, &TFormSelectCase::btnAddClick));
}

void TFormSelectCase::AddItemButton(const std::string& text)
{
    // The next id is the number of buttons so far, which gives 0, 1, 2 and so on as long as
    // buttons are only removed all together.
    const int index = static_cast<int>(itemButtons_->buttons().size());
    auto* button = new QRadioButton(QText(text), RadioGroup);
    button->setObjectName(QString("RadioGroupItem%1").arg(index));
    button->setAccessibleName(QText(text));
    itemButtons_->addButton(button, index);
    itemLayout_->addWidget(button);
}

void TFormSelectCase::SetItems(const TStringList& items)
{
    // buttons() returns a copy of the list, so taking buttons out of the group inside the loop
    // does not disturb it.
    for (QAbstractButton* button : itemButtons_->buttons()) {
        itemButtons_->removeButton(button);
        delete button;
    }
    items_.Assign(items);
    for (int i = 0; i < items_.Count(); ++i)
        AddItemButton(items_[i]);
}

// Accepts the -1 that ItemIndex gives for no selection; other indexes must be below ItemCount().
std::string TFormSelectCase::ItemText(int index) const { return index < 0 ? std::string() : items_[index]; }

// Null when no button has this id.
QRadioButton* TFormSelectCase::ItemButton(int index) const
{
    return qobject_cast<QRadioButton*>(itemButtons_->button(index));
}

int TFormSelectCase::ItemIndex() const { return itemButtons_->checkedId(); }

// Too high an index selects the last item (5 among three items gives 2); a negative index or an
// empty list leaves nothing selected.
void TFormSelectCase::SetItemIndex(int index)
{
    // An exclusive group cannot uncheck its last checked button.
    itemButtons_->setExclusive(false);
    for (QAbstractButton* button : itemButtons_->buttons())
        button->setChecked(false);
    itemButtons_->setExclusive(true);
    const int clamped = std::min(index, ItemCount() - 1);
    if (clamped >= 0)
        ItemButton(clamped)->setChecked(true);
}

// Trims the texts in the list and on the buttons alike, then sizes the window to the widest text
// and the number of items. Needs one button per item.
void TFormSelectCase::FitToItems()
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int i = 0; i < items_.Count(); ++i) {
        const std::string trimmed = Trim(items_[i]);
        if (trimmed.size() < items_[i].size()) {
            items_.PutString(i, trimmed);
            ItemButton(i)->setText(QText(trimmed));
            ItemButton(i)->setAccessibleName(QText(trimmed));
        }
        widest = std::max(widest, metrics.horizontalAdvance(QText(trimmed)));
    }
    resize(widest + kWidthBesideText, items_.Count() * kItemHeight + kHeightBesideItems);
    ArrangeControls();  // a hidden window gets its resize event only when shown
}

void TFormSelectCase::CenterOver(const QWidget* form)
{
    // The frame's size is known once the window exists; before that it is the client's size.
    winId();
    const QRect over = form->frameGeometry();
    const QRect own = frameGeometry();
    // Half the difference in size is the offset: a 300 wide dialog over an 800 wide form at 100
    // lands at 100 + 250 = 350. A dialog larger than the form gets a negative offset and sticks
    // out evenly on both sides.
    move(static_cast<int>(over.left() + Rnd((over.width() - own.width()) / 2.0)),
         static_cast<int>(over.top() + Rnd((over.height() - own.height()) / 2.0)));
}

void TFormSelectCase::btnAddClick()
{
    std::string text;
    // A cancelled or empty prompt changes nothing and leaves the button for another try.
    if (!UiServices().InputQuery(windowTitle().toStdString(), "Add item", text) || text.empty())
        return;
    // Text first, then button, then the fit, which reads both. The new item is not selected; the
    // user still has to pick it.
    items_.Add(text);
    AddItemButton(text);
    FitToItems();
    // Allows one addition per showing; SelectCase sets the visibility anew each time.
    btnAdd->hide();
}

void TFormSelectCase::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ArrangeControls();
}

void TFormSelectCase::ArrangeControls() { form_.Anchors().Apply(size()); }

int SelectCase(QWidget* owner, const std::string& caption, const std::string& groupCaption, bool showAdd,
               int defaultIndex, const std::string& itemsText)
{
    if (!FormSelectCase)
        FormSelectCase = new TFormSelectCase;
    TFormSelectCase& form = *FormSelectCase;
    form.setWindowTitle(QText(caption));
    form.setAccessibleName(QText(caption));
    form.RadioGroup->setTitle(QText(groupCaption));
    form.RadioGroup->setAccessibleName(QText(groupCaption));

    TStringList items;
    // Both characters have to be set before the text is parsed with them.
    items.Delimiter = ';';
    items.QuoteChar = '"';
    items.SetDelimitedText(itemsText);
    form.SetItems(items);
    form.btnAdd->setVisible(showAdd);
    // The size must be settled before CenterOver, which works from the frame's size.
    form.FitToItems();
    const QWidget* over = owner ? owner : (Application() ? Application()->MainForm() : nullptr);
    if (over)
        form.CenterOver(over);
    // Comes after SetItems, which replaces the buttons and with them any earlier selection.
    form.SetItemIndex(defaultIndex);

    // The default goes back as passed, not clamped: with 5 among three items, a cancel answers 5
    // but OK on the preselected item answers 2.
    if (form.exec() != QDialog::Accepted)
        return defaultIndex;
    return form.ItemIndex();
}

int SelectCaseFixed(QWidget* owner, const std::string& caption, const std::string& groupCaption, int defaultIndex,
                    const std::string& itemsText)
{
    return SelectCase(owner, caption, groupCaption, false, defaultIndex, itemsText);
}

int SelectCaseChoice(QWidget* owner, const std::string& caption, const std::string& groupCaption, bool showAdd,
                     int defaultIndex, const std::string& itemsText)
{
    const int index = SelectCase(owner, caption, groupCaption, showAdd, defaultIndex, itemsText);
    // The shared dialog still holds the result of the run just ended, which tells a cancel from an
    // OK on the default. -1 can also mean OK with nothing selected.
    return FormSelectCase->result() == QDialog::Accepted ? index : -1;
}

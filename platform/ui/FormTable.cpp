#include "platform/ui/FormTable.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "platform/core/ChangeNotice.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Anchors.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/FocusKeys.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/TypedNumber.h"
#include "platform/ui/UpDown.h"

// ---- Table

const TControlRow* TControlTable::Find(const std::string& name) const
{
    for (const TControlRow& row : Rows)
        if (SameIdent(row.Name, name)) return &row;
    return nullptr;
}

const TControlRow& TControlTable::Row(const std::string& name) const
{
    if (const TControlRow* row = Find(name)) return *row;
    throw EComponentError(std::string("Form ") + Name + " has no control " + name);
}

std::vector<const TControlRow*> TControlTable::Buttons(const TControlRow& group) const
{
    std::vector<const TControlRow*> buttons;
    for (const TControlRow& row : Rows) {
        if (row.Kind != TControlKind::RadioButton) continue;
        // The first radio group up the chain of parents owns the button.
        const auto parentOf = [this](const TControlRow& child) { return *child.Parent ? Find(child.Parent) : nullptr; };
        const TControlRow* owner = parentOf(row);
        while (owner && owner->Kind != TControlKind::RadioGroup) owner = parentOf(*owner);
        if (owner == &group) buttons.push_back(&row);
    }
    return buttons;
}

// ---- Builder

namespace {
bool IsLayoutRow(const TControlRow& row)
{
    return row.Kind == TControlKind::HBox || row.Kind == TControlKind::VBox || row.Kind == TControlKind::Grid ||
           row.Kind == TControlKind::Stretch;
}

QString AccessibleName(const TControlRow& row)
{
    if (*row.Accessible) return QString::fromUtf8(row.Accessible);
    if (!*row.Caption) return QString::fromUtf8(row.Hint);
    // A label without a buddy shows its "&" as it is; every other caption underlines its key.
    const QString caption = QString::fromUtf8(row.Caption);
    return row.Kind == TControlKind::Label && !*row.Buddy ? caption : SpokenText(caption);
}

// The window's name follows its title, so a form retitled after it is built (the gallery of
// another kind of tool) is announced as it shows; a name the form gave itself stays.
class TTitleFollower : public QObject {
public:
    explicit TTitleFollower(QWidget* form) : QObject(form), spoken_(form->accessibleName())
    {
        form->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* form = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::WindowTitleChange && form && form->accessibleName() == spoken_) {
            spoken_ = form->windowTitle();
            form->setAccessibleName(spoken_);
        }
        return false;
    }

private:
    QString spoken_;
};

// A list box whose current item the user moves by keys has chosen that item, as a click on it
// would: the window hears the same itemClicked either way, so its colour table, preview and
// Apply never stay on an item the highlight has left.
class TChoosingListBox : public TListBox {
public:
    using TListBox::TListBox;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        QListWidgetItem* const before = currentItem();
        TListBox::keyPressEvent(event);
        if (QListWidgetItem* now = currentItem(); now && now != before) emit itemClicked(now);
    }
};

QWidget* MakeControl(const TControlRow& row, QWidget* parent, const TBuiltForm& built)
{
    const QString caption = QString::fromUtf8(row.Caption);
    QStringList choices;
    for (const std::string& choice : row.Choices) choices << QText(choice);
    switch (row.Kind) {
    case TControlKind::Label: return new QLabel(caption, parent);
    case TControlKind::Button: {
        auto* button = new QPushButton(caption, parent);
        if (row.Picture >= 0) button->setIcon(parent->style()->standardIcon(static_cast<QStyle::StandardPixmap>(row.Picture)));
        return button;
    }
    case TControlKind::ToolButton: {
        auto* button = new QToolButton(parent);
        if (row.Picture >= 0) button->setIcon(parent->style()->standardIcon(static_cast<QStyle::StandardPixmap>(row.Picture)));
        else button->setText(caption);
        return button;
    }
    case TControlKind::Edit: {
        auto* edit = new QLineEdit(QString::fromUtf8(row.Text), parent);
        edit->setReadOnly(row.ReadOnly);
        return edit;
    }
    case TControlKind::Memo: {
        auto* memo = new QPlainTextEdit(QString::fromUtf8(row.Text), parent);
        memo->setReadOnly(row.ReadOnly);
        SetTakesTab(memo, row.TakesTab);
        return memo;
    }
    case TControlKind::ListBox: {
        auto* list = new TChoosingListBox(parent);
        list->addItems(choices);
        return list;
    }
    case TControlKind::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->addItems(choices);
        if (row.VisibleItems > 0) combo->setMaxVisibleItems(row.VisibleItems);
        return combo;
    }
    case TControlKind::CheckBox: return new QCheckBox(caption, parent);
    case TControlKind::RadioButton: return new QRadioButton(caption, parent);
    case TControlKind::GroupBox:
    case TControlKind::RadioGroup: return new QGroupBox(caption, parent);
    case TControlKind::Panel: return new QFrame(parent);
    case TControlKind::SpinEdit: {
        auto* spin = new QSpinBox(parent);
        spin->setRange(row.Min, row.Max);
        if (row.Frequency > 0) spin->setSingleStep(row.Frequency);
        spin->setSuffix(QString::fromUtf8(row.Unit));
        spin->setWrapping(row.Wraps);
        return spin;
    }
    case TControlKind::UpDown: return new TUpDown(built.Get<QLineEdit>(row.Buddy), row.Min, row.Max, parent);
    case TControlKind::StringGrid: return new QTableWidget(parent);
    case TControlKind::Picture: return new QLabel(parent);
    case TControlKind::DBText: return new TDBText(parent);
    case TControlKind::DBGrid: return new TDBGrid(parent);
    case TControlKind::DBNavigator: return new TDBNavigator(parent);
    case TControlKind::TrackBar: {
        auto* bar = new QSlider(Qt::Horizontal, parent);
        bar->setRange(row.Min, row.Max);
        if (row.Frequency > 0) {
            bar->setTickInterval(row.Frequency);
            bar->setTickPosition(QSlider::TicksBelow);
        }
        if (row.PageStep > 0) bar->setPageStep(row.PageStep);
        return bar;
    }
    case TControlKind::ScrollBar: {
        auto* bar = new QScrollBar(Qt::Horizontal, parent);
        bar->setRange(row.Min, row.Max);
        if (row.PageStep > 0) bar->setPageStep(row.PageStep);
        return bar;
    }
    case TControlKind::PageControl: return new QTabWidget(parent);
    case TControlKind::TabSheet: {
        auto* tabs = qobject_cast<QTabWidget*>(parent);
        if (!tabs) throw EComponentError(std::string("The tab sheet ") + row.Name + " lies in no page control");
        auto* sheet = new QWidget;
        tabs->addTab(sheet, caption);
        return sheet;
    }
    case TControlKind::Custom: {
        QWidget* control = FindControlClass(row.Class)(parent);
        if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(caption);
        return control;
    }
    case TControlKind::HBox:
    case TControlKind::VBox:
    case TControlKind::Grid:
    case TControlKind::Stretch: break;
    }
    return nullptr;
}

// What the label a bar's row names shows: the bar's value and the row's unit.
void ShowBarValue(const QAbstractSlider& bar, QLabel& label, const char* unit)
{
    label.setText(QString::number(bar.value()) + QString::fromUtf8(unit));
}

// The label keeps showing the bar's value, whoever moves it.
void ShowValueIn(QAbstractSlider* bar, QLabel* label, const char* unit)
{
    auto show = [bar, label, unit] { ShowBarValue(*bar, *label, unit); };
    QObject::connect(bar, &QAbstractSlider::valueChanged, label, show);
    show();
}

// Enables control while the check box named by rule ("Name" or "!Name") is (not) checked.
// A check box the form hides cannot be ticked: a rule on it would hold its control disabled.
bool RuleBoxHidden(const TControlTable& table, const std::string& rule)
{
    const std::string name = rule.front() == '!' ? rule.substr(1) : rule;
    for (const TControlRow& row : table.Rows)
        if (SameIdent(row.Name, name)) return row.Hidden;
    return false;
}

void FollowEnablingRule(const TBuiltForm& built, QWidget* control, const std::string& rule)
{
    const bool inverted = rule.front() == '!';
    auto* box = built.Get<QCheckBox>(inverted ? rule.substr(1) : rule);
    auto follow = [control, box, inverted] { control->setEnabled(box->isChecked() != inverted); };
    QObject::connect(box, &QCheckBox::toggled, control, follow);
    follow();
}
}  // namespace

TBuiltForm::TBuiltForm(const TControlTable& table, QWidget* form)
    : table_(&table), form_(form), anchors_(std::make_shared<TAnchorSet>(table.DesignClient))
{
}

QWidget* TBuiltForm::Control(const std::string& name) const
{
    auto found = controls_.find(UpperIdent(name));
    if (found == controls_.end())
        throw EComponentError(std::string("Form ") + (table_ ? table_->Name : "") + " has no control " + name);
    return found->second;
}

QLayout* TBuiltForm::Layout(const std::string& name) const
{
    auto found = layouts_.find(UpperIdent(name));
    if (found == layouts_.end())
        throw EComponentError(std::string("Form ") + table_->Name + " has no box " + name);
    return found->second;
}

void TBuiltForm::Replace(const QSize& designClient, const std::function<QRect(const TControlRow&)>& adjust)
{
    *anchors_ = TAnchorSet(designClient);
    for (const TControlRow& row : table_->Rows) {
        if (IsLayoutRow(row) || *row.Parent || grid_) continue;
        anchors_->Add(Control(row.Name), adjust ? adjust(row) : row.Place, row.Anchors);
    }
    anchors_->Apply(form_->size());
}

namespace {

// Where Tab stops in a control: the control itself, or the controls inside it (an up-down's
// arrows, a group's buttons) in their own order.
std::vector<QWidget*> TabStops(QWidget* control)
{
    if (control->focusPolicy() & Qt::TabFocus) return {control};
    std::vector<QWidget*> stops;
    for (QWidget* child : control->findChildren<QWidget*>())
        if (child->focusPolicy() & Qt::TabFocus) stops.push_back(child);
    return stops;
}

// A form laid out on a grid is walked by Tab as it is read: row by row, left to right, whatever
// order its table declares the controls in. The controls of a layout in a cell come at that
// cell, in their own order.
void ChainGridInReadingOrder(const TBuiltForm& built, const TControlTable& table)
{
    struct TCellStops {
        TGridCell Cell;
        std::vector<QWidget*> Stops;
    };
    std::vector<TCellStops> cells;
    std::map<std::string, size_t> layoutCell;  // upper-case layout name -> its entry
    for (const TControlRow& row : table.Rows) {
        const std::string parent = UpperIdent(row.Parent);
        if (row.Kind == TControlKind::Stretch) continue;
        if (!parent.empty()) {
            const auto at = layoutCell.find(parent);
            if (at == layoutCell.end()) continue;  // inside a panel, which comes with its panel
            if (IsLayoutRow(row))
                layoutCell[UpperIdent(row.Name)] = at->second;
            else
                for (QWidget* stop : TabStops(built.Control(row.Name))) cells[at->second].Stops.push_back(stop);
            continue;
        }
        cells.push_back({row.Cell, {}});
        if (IsLayoutRow(row))
            layoutCell[UpperIdent(row.Name)] = cells.size() - 1;
        else
            cells.back().Stops = TabStops(built.Control(row.Name));
    }
    std::stable_sort(cells.begin(), cells.end(), [](const TCellStops& a, const TCellStops& b) {
        return std::pair(a.Cell.Row, a.Cell.Column) < std::pair(b.Cell.Row, b.Cell.Column);
    });
    QWidget* previous = nullptr;
    for (const TCellStops& cell : cells)
        for (QWidget* stop : cell.Stops) {
            if (previous) QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
}

}  // namespace

TBuiltForm BuildForm(QWidget* form, const TControlTable& table)
{
    TBuiltForm built(table, form);
    form->setObjectName(table.Name);
    if (*table.Caption) {
        form->setWindowTitle(QString::fromUtf8(table.Caption));
        form->setAccessibleName(QString::fromUtf8(table.Caption));
        new TTitleFollower(form);
    }
    if (table.DesignClient.isValid()) form->resize(table.DesignClient);
    if (table.Layout == TFormLayout::Grid) {
        built.grid_ = new QGridLayout(form);
        if (table.Margin >= 0) built.grid_->setContentsMargins(table.Margin, table.Margin, table.Margin, table.Margin);
        for (auto [column, factor] : table.ColumnStretch) built.grid_->setColumnStretch(column, factor);
        for (auto [index, factor] : table.RowStretch) built.grid_->setRowStretch(index, factor);
    }
    std::map<const QLayout*, QWidget*> owners;  // layout -> the widget its controls belong to
    if (built.grid_) owners[built.grid_] = form;
    for (const TControlRow& row : table.Rows) {
        const std::string parentName = row.Parent;
        QLayout* into = parentName.empty() ? built.grid_ : nullptr;  // the layout the row joins
        QWidget* parent = form;
        if (!parentName.empty()) {
            if (auto layout = built.layouts_.find(UpperIdent(parentName)); layout != built.layouts_.end()) {
                into = layout->second;
                parent = owners[into];
            } else {
                parent = built.Control(parentName);
            }
        }
        auto* box = dynamic_cast<QBoxLayout*>(into);
        auto* grid = dynamic_cast<QGridLayout*>(into);
        const TGridCell& cell = row.Cell;
        if (IsLayoutRow(row)) {
            if (row.Kind == TControlKind::Stretch) {
                if (box) box->addStretch();
                continue;
            }
            QLayout* layout = nullptr;
            if (row.Kind == TControlKind::Grid) {
                auto* made = new QGridLayout;
                if (row.StretchColumn >= 0) made->setColumnStretch(row.StretchColumn, 1);
                layout = made;
            } else {
                layout = new QBoxLayout(row.Kind == TControlKind::HBox ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
            }
            layout->setObjectName(row.Name);
            if (row.Margin >= 0) layout->setContentsMargins(row.Margin, row.Margin, row.Margin, row.Margin);
            if (box) box->addLayout(layout, row.Stretch);
            else if (grid) grid->addLayout(layout, cell.Row, cell.Column, cell.RowSpan, cell.ColumnSpan);
            else parent->setLayout(layout);  // the whole form's, or a panel's
            owners[layout] = parent;
            built.layouts_[UpperIdent(row.Name)] = layout;
            continue;
        }
        QWidget* control = MakeControl(row, parent, built);
        control->setObjectName(row.Name);
        control->setAccessibleName(AccessibleName(row));
        if (*row.Hint) control->setToolTip(QString::fromUtf8(row.Hint));
        built.controls_[UpperIdent(row.Name)] = control;
        const bool placed = !into && row.Kind != TControlKind::TabSheet;
        QRect place = row.Place;
        if (placed && place.isEmpty()) {  // no size given: the size of its text
            control->adjustSize();
            place.setSize(control->size());
        }
        if (row.Kind == TControlKind::TabSheet) {
            // the page control places its pages
        } else if (box) {
            // A panel of placed controls has no size of its own to offer the box: its height, and
            // in a row of a box across its width, else the box squeezes it and cuts its controls.
            if (row.Kind == TControlKind::Panel && row.Place.height() > 0) control->setMinimumHeight(row.Place.height());
            const bool across = box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft;
            if (row.Kind == TControlKind::Panel && across && row.Place.width() > 0) control->setMinimumWidth(row.Place.width());
            box->addWidget(control, row.Stretch);
        } else if (grid) {
            grid->addWidget(control, cell.Row, cell.Column, cell.RowSpan, cell.ColumnSpan);
        } else {
            control->setGeometry(place);
        }
        if (placed && parent == form) built.anchors_->Add(control, place, row.Anchors);
        if (*row.EnabledBy && !RuleBoxHidden(table, row.EnabledBy)) FollowEnablingRule(built, control, row.EnabledBy);
        if (row.Hidden) control->hide();
    }
    if (table.Squeezes && form->layout()) form->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // Labels may name controls declared after them, and bars the labels after them.
    for (const TControlRow& row : table.Rows) {
        if (*row.Buddy && row.Kind == TControlKind::Label) built.Get<QLabel>(row.Name)->setBuddy(built.Control(row.Buddy));
        if (*row.ShownIn)
            ShowValueIn(built.Get<QAbstractSlider>(row.Name), built.Get<QLabel>(row.ShownIn), row.Unit);
    }
    if (built.grid_) ChainGridInReadingOrder(built, table);
    return built;
}

// ---- Binder

namespace {
// The row whose edit the user is typing into: a form that shows its object again after the
// write (from OnWritten) must not put the setter's text over the one being typed.
const TControlRow* rowTyped = nullptr;
}  // namespace

namespace {
// A value as a control of whole numbers from low to high shows it.
int WholeNumberShown(const TVariant& value, int low, int high)
{
    if (value.Type() != TVariant::vtFloat) return static_cast<int>(std::clamp<long long>(value.AsInteger(), low, high));
    const double real = value.AsFloat();
    if (!std::isfinite(real)) return std::clamp(0, low, high);
    return static_cast<int>(Rnd(std::clamp(real, static_cast<double>(low), static_cast<double>(high))));
}

std::string RealShown(double value, bool dotDecimals) { return dotDecimals ? DotFloatToStr(value) : FloatToStr(value); }

// The value of a radio group's property as its buttons name it; none for one no button can stand for.
std::optional<int> GroupValue(const TPropInfo& info, const TVariant& value)
{
    switch (info.Kind) {
    case TPropKind::Enumeration: {
        const int ordinal = info.Enum->Ordinal(value.AsString());
        return ordinal >= 0 ? std::optional<int>(ordinal) : std::nullopt;
    }
    case TPropKind::Boolean: return value.AsBoolean() ? 1 : 0;
    case TPropKind::Integer:
    case TPropKind::Int64: {
        const long long whole = value.AsInteger();
        return whole >= INT_MIN && whole <= INT_MAX ? std::optional<int>(static_cast<int>(whole)) : std::nullopt;
    }
    default: return std::nullopt;
    }
}

// Checks the button standing for value, or none when no button stands for it.
void ShowRadioGroup(const TBuiltForm& form, const TControlRow& group, std::optional<int> value)
{
    for (const TControlRow* row : form.Table().Buttons(group)) {
        auto* button = form.Get<QRadioButton>(row->Name);
        if (value && row->Value == *value) {
            button->setChecked(true);
        } else if (button->isChecked()) {
            // An exclusive button cannot be unchecked by itself.
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    }
}
}  // namespace

const TPropInfo* BoundProperty(TObject* object, const std::string& path)
{
    std::string rest = path;
    return object ? ResolvePropertyPath(object, rest) : nullptr;
}

// Listens to the bound object and to the parts its rows show (the objects that hold the bound
// properties, which announce their own changes). What is heard is shown from the event loop, so
// the changes of one handler, one drag or one copy come out as one refresh.
struct TFormBinder::TWatch : QObject {
    explicit TWatch(TFormBinder& binder)
        : binder_(binder),
          changes_([this](const TObject*) { Heard(); }, [this](const TObject* gone) { Gone(gone); })
    {
        // A component freed elsewhere leaves nothing to read.
        bound_.OnGone = [this](TComponent*) { Forget(); };
        if (QWidget* form = binder.form_.Form()) form->installEventFilter(this);
    }

    // Watches what the bound object shows now, also while the window is hidden: what goes
    // meanwhile is heard of.
    void Follow()
    {
        TObject* object = binder_.object_;
        bound_.Set(dynamic_cast<TComponent*>(object));
        if (!object) {
            changes_.Clear();
            return;
        }
        std::vector<const TObject*> watched{object};
        for (const TControlRow& row : binder_.form_.Table().Rows) {
            if (!*row.Property) continue;
            TObject* holder = object;
            std::string rest = row.Property;
            if (ResolvePropertyPath(holder, rest)) watched.push_back(holder);
        }
        changes_.Watch(std::move(watched));
    }

    void Forget()
    {
        binder_.object_ = nullptr;
        binder_.snapshot_.clear();
        changes_.Clear();
    }

    // The bound object going (a part freed with its owner) leaves nothing to read. A part a row
    // showed going is a change: the object may hold another one by now, shown and watched from
    // the event loop, once whatever freed the part is done.
    void Gone(const TObject* gone)
    {
        if (gone == binder_.object_)
            Forget();
        else
            Heard();
    }

    void Heard()
    {
        // The binder's own writes and showings are shown by the binder itself; a hidden window
        // shows what changed once shown again.
        if (Writing || Showing || pending_ || hidden_) return;
        pending_ = true;
        QMetaObject::invokeMethod(this, [this] {
            pending_ = false;
            if (!binder_.object_) return;
            Notified = true;
            const TScopeGuard done([this] { Notified = false; });
            RunHandler([this] {
                if (binder_.OnHeard)
                    binder_.OnHeard();
                else
                    binder_.Refresh();
            });
        }, Qt::QueuedConnection);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A hidden window hears nothing; shown again, it shows what changed meanwhile.
        QWidget* form = binder_.form_.Form();
        if (watched == form && form->isWindow() && !event->spontaneous()) {
            if (event->type() == QEvent::Hide) {
                hidden_ = true;
            } else if (event->type() == QEvent::Show && hidden_) {
                hidden_ = false;
                binder_.Refresh();
            }
        }
        return false;
    }

    bool Writing = false;
    bool Showing = false;
    bool Notified = false;  // showing what was heard

private:
    TFormBinder& binder_;
    TChangeWatch changes_;
    TComponentRef<TComponent> bound_;
    bool pending_ = false;
    bool hidden_ = false;
};

TFormBinder::~TFormBinder() = default;

TFormBinder::TFormBinder(const TBuiltForm& form) : form_(form), watch_(std::make_unique<TWatch>(*this))
{
    // The binder's own watch is the context of every connection: a control that speaks after
    // the binder is gone (a focused edit losing its focus as its window is torn down) reaches nothing.
    QObject* context = watch_.get();
    for (const TControlRow& row : form.Table().Rows) {
        if (!*row.Property) continue;
        QWidget* control = form.Control(row.Name);
        auto edited = [this, &row] { ControlEdited(row); };
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            QObject::connect(edit, &QLineEdit::editingFinished, context, edited);
            if (row.WhileTyped) QObject::connect(edit, &QLineEdit::textEdited, context, [this, &row] { Typed(row); });
        } else if (auto* check = qobject_cast<QCheckBox*>(control))
            QObject::connect(check, &QCheckBox::toggled, context, edited);
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            QObject::connect(combo, &QComboBox::currentIndexChanged, context, edited);
        else if (auto* spin = qobject_cast<QSpinBox*>(control))
            QObject::connect(spin, &QSpinBox::valueChanged, context, edited);
        else if (auto* slider = qobject_cast<QAbstractSlider*>(control))
            QObject::connect(slider, &QAbstractSlider::valueChanged, context, edited);
        else if (row.Kind == TControlKind::RadioGroup)
            // Toggled, not clicked: an assistive tool's toggle action checks the button without a click.
            for (const TControlRow* button : form.Table().Buttons(row))
                QObject::connect(form.Get<QRadioButton>(button->Name), &QRadioButton::toggled, context,
                                 [edited](bool checked) { if (checked) edited(); });
        else
            throw EComponentError(std::string("Control ") + row.Name + " cannot show a property");
    }
}

void TFormBinder::Bind(TObject* object)
{
    object_ = object;
    Snapshot();
    Refresh();
}

void TFormBinder::Snapshot()
{
    snapshot_.clear();
    if (!object_) return;
    for (const TControlRow& row : form_.Table().Rows)
        if (*row.Property) snapshot_.emplace_back(row.Property, Value(row.Property));
}

void TFormBinder::Cancel()
{
    if (!object_) return;
    {
        watch_->Writing = true;
        const TScopeGuard written([this] { watch_->Writing = false; });
        for (const auto& [path, value] : snapshot_)
            if (!value.IsNull()) Store(path, value);
    }
    Refresh();
}

void TFormBinder::Refresh()
{
    if (object_) {
        // Reading may make a part on first use, which announces itself.
        const bool wasShowing = watch_->Showing;
        watch_->Showing = true;
        const TScopeGuard shown([this, wasShowing] { watch_->Showing = wasShowing; });
        ShowRows(nullptr);
    }
    watch_->Follow();
}

void TFormBinder::ShowRows(const TControlRow* skipped)
{
    for (const TControlRow& row : form_.Table().Rows) {
        if (&row == skipped || &row == rowTyped) continue;
        if (*row.Property)
            Show(row);
        else if (row.EnabledWhen)
            form_.Control(row.Name)->setEnabled(row.EnabledWhen(*object_));
        if (row.VisibleWhen) form_.Control(row.Name)->setVisible(row.VisibleWhen(*object_));
    }
}

namespace {
// A class may declare a name of its base again with another kind (a series animation's loop
// style over the animation's Loop switch). A form made for the base edits the base's entry, as
// it was written for it, not the other kind under the same name: a check box never reads an
// enumeration's identifier as a truth.
const TPropInfo* HiddenBaseEntry(const TControlTable& table, TObject* object, const std::string& path)
{
    if (!table.Edited || path.find('.') != std::string::npos) return nullptr;
    auto* persistent = dynamic_cast<TPersistent*>(object);
    if (!persistent || !persistent->ClassType().InheritsFrom(table.Edited())) return nullptr;
    const TPropInfo* own = persistent->ClassType().FindProperty(path);
    const TPropInfo* base = table.Edited().FindProperty(path);
    return own && base && own->Kind != base->Kind && base->Get ? base : nullptr;
}
}  // namespace

const TPropInfo* TFormBinder::Entry(const std::string& path) const
{
    if (const TPropInfo* base = HiddenBaseEntry(form_.Table(), object_, path)) return base;
    return BoundProperty(object_, path);
}

TVariant TFormBinder::Value(const std::string& path) const
{
    if (const TPropInfo* base = HiddenBaseEntry(form_.Table(), object_, path))
        return base->Get(*dynamic_cast<TPersistent*>(object_));
    return GetPropValue(object_, path);
}

void TFormBinder::Store(const std::string& path, const TVariant& value)
{
    const TPropInfo* base = HiddenBaseEntry(form_.Table(), object_, path);
    if (!base) return SetPropValue(object_, path, value);
    if (!base->Set) throw EPropertyError("Property " + base->Name + " is read-only");
    base->Set(*dynamic_cast<TPersistent*>(object_), ConvertPropValue(*base, value));
}

namespace {
// The range a row's rule gives, set quietly: the value is shown after it.
void FollowRange(const TControlRow& row, TObject& object, QWidget& control)
{
    if (auto* spin = qobject_cast<QSpinBox*>(&control)) {
        const TRowRange range = row.RangeWhen(object, {spin->minimum(), spin->maximum(), spin->singleStep()});
        const QSignalBlocker quiet(spin);
        spin->setRange(range.Min, range.Max);
        if (range.Frequency > 0) spin->setSingleStep(range.Frequency);
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(&control)) {
        auto* bar = qobject_cast<QSlider*>(slider);
        const TRowRange range =
            row.RangeWhen(object, {slider->minimum(), slider->maximum(), bar ? bar->tickInterval() : 0});
        const QSignalBlocker quiet(slider);
        slider->setRange(range.Min, range.Max);
        if (bar && range.Frequency > 0) bar->setTickInterval(range.Frequency);
    }
}
}  // namespace

void TFormBinder::Show(const TControlRow& row)
{
    const TVariant value = Value(row.Property);
    QWidget* control = form_.Control(row.Name);
    // A path the object does not have leaves nothing to edit; the enabling rule decides the rest.
    if (!*row.EnabledBy) control->setEnabled(!value.IsNull() && (!row.EnabledWhen || row.EnabledWhen(*object_)));
    if (value.IsNull()) return;
    if (row.RangeWhen) FollowRange(row, *object_, *control);
    const bool wasShowing = showing_;
    showing_ = true;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // A text the user is typing and has not given yet stays until it is given.
        if (watch_->Notified && edit->hasFocus() && edit->isModified()) {
            showing_ = wasShowing;
            return;
        }
        edit->setText(QText(value.Type() == TVariant::vtFloat ? RealShown(value.AsFloat(), row.DotDecimals) : value.AsString()));
        // A text longer than its box reads from its start, not cut at the front.
        if (!edit->hasFocus()) edit->setCursorPosition(0);
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        check->setChecked(value.AsBoolean());
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        const TPropInfo* info = Entry(row.Property);
        const int index = info->Kind == TPropKind::Enumeration ? info->Enum->Ordinal(value.AsString())
                                                               : combo->findText(QText(value.AsString()));
        combo->setCurrentIndex(index);
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        spin->setValue(WholeNumberShown(value, spin->minimum(), spin->maximum()));
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
        slider->setValue(WholeNumberShown(value, slider->minimum(), slider->maximum()));
        // A range changed quietly may have moved the bar without a word to its label.
        if (*row.ShownIn) ShowBarValue(*slider, *form_.Get<QLabel>(row.ShownIn), row.Unit);
    } else if (row.Kind == TControlKind::RadioGroup) {
        ShowRadioGroup(form_, row, GroupValue(*Entry(row.Property), value));
    }
    showing_ = wasShowing;
}

void TFormBinder::Write(const std::string& rowName)
{
    const TControlRow& row = form_.Table().Row(rowName);
    if (!object_ || !*row.Property) return;
    try {
        watch_->Writing = true;
        const TScopeGuard written([this] { watch_->Writing = false; });
        Store(row.Property, ControlValue(row));
    } catch (...) {
        Refresh();
        throw;
    }
    Refresh();
}

TVariant TFormBinder::ControlValue(const TControlRow& row) const
{
    QWidget* control = form_.Control(row.Name);
    const TPropInfo* info = Entry(row.Property);
    const TPropKind kind = info ? info->Kind : TPropKind::String;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        const std::string text = edit->text().toStdString();
        if (kind == TPropKind::Float) {
            TFormatSettings settings = FormatSettings();
            if (row.DotDecimals) settings.DecimalSeparator = '.';
            return StrToFloat(text, settings);
        }
        if (kind == TPropKind::Integer || kind == TPropKind::Int64) return StrToInt(text);
        return text;
    }
    if (auto* check = qobject_cast<QCheckBox*>(control)) return check->isChecked();
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (kind == TPropKind::Enumeration) return combo->currentIndex();
        return combo->currentText().toStdString();
    }
    if (auto* spin = qobject_cast<QSpinBox*>(control)) return spin->value();
    if (auto* slider = qobject_cast<QAbstractSlider*>(control)) return slider->value();
    if (row.Kind == TControlKind::RadioGroup)
        for (const TControlRow* button : form_.Table().Buttons(row))
            if (form_.Get<QRadioButton>(button->Name)->isChecked())
                return kind == TPropKind::Boolean ? TVariant(button->Value != 0) : TVariant(button->Value);
    return {};
}

bool TFormBinder::Writes(const TControlRow& row) const
{
    return !showing_ && object_ && (!row.WhileShown || form_.Form()->isVisible());
}

void TFormBinder::Typed(const TControlRow& row)
{
    if (!Writes(row)) return;
    // A text on its way to a number ("", "-", "1e") is no value yet; the edit keeps what the
    // user types, the other rows show what the setter made of it.
    bool written = false;
    RunHandler([&] {
        try {
            watch_->Writing = true;
            const TScopeGuard stored([this] { watch_->Writing = false; });
            Store(row.Property, ControlValue(row));
            written = true;
        } catch (const std::exception&) {
            // Nor is a number the object refuses ("3" of "300000" below the minimum): the box
            // is checked when the user leaves it or presses Enter, with one message.
        }
    });
    if (!written) return;
    const TControlRow* const outer = rowTyped;
    rowTyped = &row;
    const TScopeGuard done([outer] { rowTyped = outer; });
    ShowRows(&row);
    if (OnWritten) OnWritten(row);
}

void TFormBinder::ControlEdited(const TControlRow& row)
{
    if (!Writes(row)) return;
    bool written = false, refused = false;
    RunHandler([&] {
        try {
            Write(row.Name);
            written = true;
        } catch (const std::exception& error) {
            // Typing let a text that is no number pass without a word: leaving the edit shows
            // the value again.
            if (row.WhileTyped && dynamic_cast<const EConvertError*>(&error)) return;
            refused = true;
            if (!OnError) throw;
            OnError(error);
        }
    });
    if (refused)
        if (auto* edit = qobject_cast<QLineEdit*>(form_.Control(row.Name))) FocusBackAfterRefusal(edit);
    if (written && OnWritten) OnWritten(row);
}

// ---- Control classes

namespace {
std::map<std::string, TControlCreator>& ControlClasses()
{
    static std::map<std::string, TControlCreator> classes;  // upper-case name -> creator
    return classes;
}
}  // namespace

void RegisterControlClass(const std::string& name, TControlCreator creator) { ControlClasses()[UpperIdent(name)] = creator; }

void UnregisterControlClass(const std::string& name) { ControlClasses().erase(UpperIdent(name)); }

TControlCreator FindControlClass(const std::string& name)
{
    auto found = ControlClasses().find(UpperIdent(name));
    if (found == ControlClasses().end() || !found->second)
        throw EComponentError("The control class " + name + " is not registered");
    return found->second;
}

// ---- Registry

namespace {
std::vector<const TControlTable*>& Tables()
{
    static std::vector<const TControlTable*> tables;
    return tables;
}
}  // namespace

void RegisterControlTable(const TControlTable& table)
{
    if (!FindControlTable(table.Name)) Tables().push_back(&table);
}

const std::vector<const TControlTable*>& RegisteredControlTables() { return Tables(); }

const TControlTable* FindControlTable(const std::string& name)
{
    for (const TControlTable* table : Tables())
        if (SameIdent(table->Name, name)) return table;
    return nullptr;
}

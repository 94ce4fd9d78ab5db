/*
 * Edits a list of picture filters and shows their combined result as a preview and a colour
 * histogram. Rows of FiltersList serve as indexes into filters_, so both must keep the same order.
 * The chosen filter builds its own controls through TFormCreator; a change to a property, region,
 * tick or position ends in RefreshFilters, which filters a fresh copy of the picture into
 * preview_, the source of the histogram. loadingFilters_ mutes the list's signals while code
 * changes the list. The form runs as a dialog over a given list or sits embedded, following one
 * picture.
 */
#include "chart/editor/DuvFiltersEditor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "chart/editor/DuvFilterGallery.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/output/DuvDraw3D.h"
#include "chart/series/SeriesFastLine.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// Explains in the table why the four region boxes have no bound property: WriteRegion stores their
// values in the selected filter.
constexpr const char* kChosenRegion = "edits the region of the filter chosen in the list";

const TControlTable& FiltersEditorTable()
{
    using K = TControlKind;
    // The order of some rows and choices matters to the code: AddFilterOfClass takes tab 0 of
    // PageProps for Options and tab 1 for Region, and RefreshPreview casts the index of CBPreview
    // to TFilterPreviewMode.
    static const TControlTable table{
        .Name = "FiltersEditor",
        .Caption = "Filters",
        .DesignClient = {600, 420},
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 4},
            {.Kind = K::HBox, .Name = "LayoutMain", .Parent = "LayoutForm", .Stretch = 1},
            {.Kind = K::Panel, .Name = "PanelLeft", .Accessible = "Filter list", .Parent = "LayoutMain"},
            {.Kind = K::VBox, .Name = "LayoutLeft", .Parent = "PanelLeft", .Margin = 0},
            {.Kind = K::HBox, .Name = "LayoutListButtons", .Parent = "LayoutLeft"},
            {.Kind = K::ToolButton, .Name = "BAdd", .Caption = "+", .Hint = "Add a filter", .Accessible = "Add filter",
             .Parent = "LayoutListButtons"},
            {.Kind = K::ToolButton, .Name = "BDelete", .Caption = "-", .Hint = "Remove the filter",
             .Accessible = "Remove filter", .Parent = "LayoutListButtons"},
            {.Kind = K::ToolButton, .Name = "BMoveUp", .Hint = "Move up", .Parent = "LayoutListButtons"},
            {.Kind = K::ToolButton, .Name = "BMoveDown", .Hint = "Move down", .Parent = "LayoutListButtons"},
            {.Kind = K::Stretch, .Name = "ListButtonsGap", .Parent = "LayoutListButtons"},
            {.Kind = K::ListBox, .Name = "Filters", .Accessible = "Filters", .Parent = "LayoutLeft", .Stretch = 1,
             .Unbound = "chooses the filter the pages edit; its tick turns the filter on"},
            {.Kind = K::PageControl, .Name = "PageProps", .Accessible = "Filter settings", .Parent = "LayoutLeft",
             .Stretch = 2},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageProps"},
            {.Kind = K::TabSheet, .Name = "TabRegion", .Caption = "Region", .Parent = "PageProps"},
            {.Kind = K::Label, .Name = "LLeft", .Caption = "&Left:", .Place = {8, 12, 60, 16}, .Parent = "TabRegion",
             .Buddy = "ELeft"},
            {.Kind = K::SpinEdit, .Name = "ELeft", .Caption = "&Left:", .Place = {72, 8, 90, 22}, .Parent = "TabRegion",
             .Min = 0, .Max = 11100, .Unbound = kChosenRegion},
            {.Kind = K::Label, .Name = "LTop", .Caption = "&Top:", .Place = {8, 42, 60, 16}, .Parent = "TabRegion",
             .Buddy = "ETop"},
            {.Kind = K::SpinEdit, .Name = "ETop", .Caption = "&Top:", .Place = {72, 38, 90, 22}, .Parent = "TabRegion",
             .Min = 0, .Max = 11100, .Unbound = kChosenRegion},
            {.Kind = K::Label, .Name = "LWidth", .Caption = "&Width:", .Place = {8, 72, 60, 16}, .Parent = "TabRegion",
             .Buddy = "EWidth"},
            {.Kind = K::SpinEdit, .Name = "EWidth", .Caption = "&Width:", .Place = {72, 68, 90, 22},
             .Parent = "TabRegion", .Min = 0, .Max = 11100, .Unbound = kChosenRegion},
            {.Kind = K::Label, .Name = "LHeight", .Caption = "&Height:", .Place = {8, 102, 60, 16},
             .Parent = "TabRegion", .Buddy = "EHeight"},
            {.Kind = K::SpinEdit, .Name = "EHeight", .Caption = "&Height:", .Place = {72, 98, 90, 22},
             .Parent = "TabRegion", .Min = 0, .Max = 11100, .Unbound = kChosenRegion},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Filter result", .Parent = "LayoutMain",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabPreview", .Caption = "Preview", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutPreview", .Parent = "TabPreview", .Margin = 0},
            {.Kind = K::TabSheet, .Name = "TabHistogram", .Caption = "Histogram", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutHistogram", .Parent = "TabHistogram", .Margin = 0},
            {.Kind = K::Panel, .Name = "PanelBottom", .Accessible = "Filters buttons", .Parent = "LayoutForm"},
            {.Kind = K::HBox, .Name = "LayoutBottom", .Parent = "PanelBottom", .Margin = 2},
            {.Kind = K::Label, .Name = "LPreview", .Caption = "&Preview:", .Parent = "LayoutBottom",
             .Buddy = "CBPreview"},
            {.Kind = K::ComboBox, .Name = "CBPreview", .Accessible = "Preview", .Parent = "LayoutBottom",
             .Choices = {"Normal", "Proportional", "Stretch", "Hidden"}, .Unbound = "a look of the preview only"},
            {.Kind = K::Stretch, .Name = "BottomGap", .Parent = "LayoutBottom"},
            {.Kind = K::Button, .Name = "BOK", .Caption = "OK", .Parent = "LayoutBottom"},
        },
    };
    return table;
}

// 608 x 428, the window size used when none has been remembered.
constexpr int kDesignWidth = 600 + 8, kDesignHeight = 420 + 8;
constexpr int kLeftPanelWidth = 210;

// A character counts as upper case when toupper leaves it unchanged, so digits and underscores
// count too. The cast is needed because toupper is undefined for negative char values.
bool IsUpper(char c) { return std::toupper(static_cast<unsigned char>(c)) == static_cast<unsigned char>(c); }

// Puts the accelerator on the first letter unless the caption already has one: "Radius" becomes
// "&Radius", while "Si&ze" stays as it is.
QString WithAccelerator(const std::string& caption)
{
    const QString text = QString::fromStdString(caption);
    return text.contains('&') ? text : "&" + text;
}

// The scroll bar a filter may give another range.
class TScrollControl : public IFilterScrollControl {
public:
    // The bar belongs to its parent widget, so it is held by a QPointer and a range set after its
    // deletion does nothing.
    explicit TScrollControl(QScrollBar* bar) : bar_(bar) {}
    void SetRange(int minimum, int maximum) override
    {
        // A narrower range can move the bar's value and so emit valueChanged; while the controls
        // are being built, Write drops that change.
        if (bar_) bar_->setRange(minimum, maximum);
    }

private:
    QPointer<QScrollBar> bar_;
};

// Counts one run of 32-bit pixels (blue, green, red, alpha bytes) into four tables each for the
// three or four channels, so that neighbouring equal values do not wait on each other's store.
template <bool Alpha>
void CountRows32(const QImage& picture, std::array<std::array<std::uint32_t, 256>, 4>* tables)
{
    // The tables are indexed as [k][channel][value], with channels 0 to 3 for blue, green, red and
    // alpha. Pixel k of each group of four counts into table k, and the caller adds the four up.
    for (int y = 0; y < picture.height(); ++y) {
        // The row pointer is fetched anew for each row because image rows may be padded at their
        // end.
        const std::uint8_t* p = picture.constScanLine(y);
        const int width = picture.width();
        int x = 0;
        for (; x + 4 <= width; x += 4, p += 16)
            for (int k = 0; k < 4; ++k) {
                tables[k][0][p[4 * k]]++;
                tables[k][1][p[4 * k + 1]]++;
                tables[k][2][p[4 * k + 2]]++;
                if constexpr (Alpha) tables[k][3][p[4 * k + 3]]++;
            }
        // The pixels left over from the groups of four go to table 0: a row of 10 has two groups
        // and 2 such pixels.
        for (; x < width; ++x, p += 4) {
            tables[0][0][p[0]]++;
            tables[0][1][p[1]]++;
            tables[0][2][p[2]]++;
            if constexpr (Alpha) tables[0][3][p[3]]++;
        }
    }
}

void CountRows24(const QImage& picture, std::array<std::array<std::uint32_t, 256>, 4>* tables)
{
    // Format_RGB888 holds red, green, blue in that order.
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* p = picture.constScanLine(y);
        const int width = picture.width();
        int x = 0;
        for (; x + 4 <= width; x += 4, p += 12)
            for (int k = 0; k < 4; ++k) {
                // Red is the first byte here but is still counted as channel 2, so that both
                // counters fill the tables in the same layout.
                tables[k][2][p[3 * k]]++;
                tables[k][1][p[3 * k + 1]]++;
                tables[k][0][p[3 * k + 2]]++;
            }
        for (; x < width; ++x, p += 3) {
            tables[0][2][p[0]]++;
            tables[0][1][p[1]]++;
            tables[0][0][p[2]]++;
        }
    }
}

}  // namespace

// Drops the lower-case prefix of an enum name and splits the rest before its upper-case letters:
// "fmSoftLight" loses "fm" and becomes "Soft Light". A name without any such letter is returned
// unchanged.
std::string FilterEnumNameToWords(const std::string& name)
{
    std::size_t start = 0;
    while (start < name.size() && !IsUpper(name[start])) ++start;
    if (start == name.size()) return name;
    const std::string rest = name.substr(start);
    std::string words;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // No space goes before the first character or before the last one, so "fmScaleX" gives
        // "ScaleX".
        if (i > 0 && i + 1 < rest.size() && IsUpper(rest[i])) words += ' ';
        words += rest[i];
    }
    return words;
}

// Fits the picture's shape into the panel from the top left corner. A 200 x 100 picture has aspect
// 2: in a 300 x 100 panel, 3 > 2, so the height limits and the result is 200 x 100; in a 300 x 300
// panel, 1 < 2, so the width limits and it is 300 x 150.
TRect ProportionalPreviewRect(int panelWidth, int panelHeight, int pictureWidth, int pictureHeight)
{
    // Sizes of zero or less give an empty rectangle, which also avoids the division by zero below.
    if (pictureWidth <= 0 || pictureHeight <= 0 || panelWidth <= 0 || panelHeight <= 0) return {0, 0, 0, 0};
    const double aspect = static_cast<double>(pictureWidth) / pictureHeight;
    if (static_cast<double>(panelWidth) / panelHeight > aspect)
        return {0, 0, static_cast<int>(Rnd(panelHeight * aspect)), panelHeight};
    return {0, 0, panelWidth, static_cast<int>(Rnd(panelWidth / aspect))};
}

// Counts how often each value from 0 to 255 occurs in each colour channel. A null picture returns
// the result before anything is counted. HasAlpha is set only on the paths that count alpha, and
// RefreshHistogram uses it to switch the alpha line on or off.
TPictureHistogram PictureHistogram(const QImage& picture)
{
    TPictureHistogram result;
    if (picture.isNull()) return result;
    // The braces zero the tables; that matters because the counters only increment, and the alpha
    // tables stay untouched for pictures without alpha.
    std::array<std::array<std::uint32_t, 256>, 4> tables[4]{};
    QImage converted;
    switch (picture.format()) {
    case QImage::Format_ARGB32:
        result.HasAlpha = true;
        CountRows32<true>(picture, tables);
        break;
    case QImage::Format_RGB32:
        CountRows32<false>(picture, tables);
        break;
    case QImage::Format_RGB888:
        CountRows24(picture, tables);
        break;
    default:
        // Other 32-bit layouts are read through a plain copy; anything narrower (palettes,
        // 16-bit) becomes 24-bit first, so no row is read past its end.
        if (picture.depth() == 32 && picture.hasAlphaChannel()) {
            converted = picture.convertToFormat(QImage::Format_ARGB32);
            result.HasAlpha = true;
            CountRows32<true>(converted, tables);
        } else if (picture.depth() == 32) {
            converted = picture.convertToFormat(QImage::Format_RGB32);
            CountRows32<false>(converted, tables);
        } else {
            converted = picture.convertToFormat(QImage::Format_RGB888);
            CountRows24(converted, tables);
        }
        break;
    }
    // Adds the four partial tables into one count per value and channel.
    for (int v = 0; v < 256; ++v)
        for (int k = 0; k < 4; ++k) {
            result.Blue[v] += tables[k][0][v];
            result.Green[v] += tables[k][1][v];
            result.Red[v] += tables[k][2][v];
            result.Alpha[v] += tables[k][3][v];
        }
    return result;
}

// ---------------------------------------------------------------- the control maker

struct TFormCreator::TItem {
    std::string PropertyName;
    // Runs after the property has been written and before Notify.
    std::function<void()> Extra;
    // The widgets are children of the page, which may delete them first; the QPointer then turns
    // null.
    QPointer<QWidget> Control;
    // Owned here, so the pointer AddScrollControl returns is valid only until Clear.
    std::unique_ptr<TScrollControl> Scroll;
    QPointer<QLabel> Label;
};

TFormCreator::TFormCreator(QWidget* parent) : parent_(parent) {}

TFormCreator::~TFormCreator() = default;

// Gives the width the controls are laid out for: 210 - 12 = 198 until the page is wider than 60
// pixels. The timer started in FormShow has them built again with the real width.
int TFormCreator::ParentWidth() const
{
    // Before the first layout the page knows no width of its own.
    return parent_->width() > 60 ? parent_->width() : kLeftPanelWidth - 12;
}

// Records a control so that Clear can remove it. Each item is allocated on its own, so the
// reference returned, which the signal handlers capture, stays valid when items_ grows.
TFormCreator::TItem& TFormCreator::NewItem(const std::string& propertyName, QWidget* control)
{
    auto item = std::make_unique<TItem>();
    item->PropertyName = propertyName;
    item->Control = control;
    control->setObjectName(QString::fromStdString("Filter" + propertyName));
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    control->show();
    items_.push_back(std::move(item));
    return *items_.back();
}

// The common path of the check box, list, number and scroll controls: set the property, run the
// control's extra step, then tell the editor. Nothing is written while the controls are being
// built or when no object is set.
void TFormCreator::Write(TItem& item, const TVariant& value)
{
    if (Building || !Object) return;
    SetPropValue(Object, item.PropertyName, value);
    if (QWidget* control = item.Control; control && item.Extra) item.Extra();
    if (Notify) Notify(Object);
}

void TFormCreator::AddCheckBoxControl(const std::string& propertyName, const std::string& caption,
                                      const std::function<void()>& onClick)
{
    auto* box = new QCheckBox(QString::fromStdString(caption), parent_);
    box->setAccessibleName(QString::fromStdString(caption).remove('&'));
    box->setGeometry(4, Top, std::max(75, box->sizeHint().width()), std::max(16, box->sizeHint().height()));
    // Set before the signal is connected, so showing the current value does not write it back. The
    // other controls made here follow the same order.
    box->setChecked(Object && GetPropValue(Object, propertyName).AsBoolean());
    TItem& item = NewItem(propertyName, box);
    // Must be in place before the first toggle, because Write reads it from the item.
    item.Extra = onClick;
    QObject::connect(box, &QCheckBox::toggled, box,
                     [this, &item](bool checked) { RunHandler([&] { Write(item, TVariant(checked)); }); });
    Top += box->height() + 2;
}

void TFormCreator::AddColorControl(const std::string& propertyName, const std::string& caption)
{
    auto* button = new TButtonColor(parent_);
    button->setText(QString::fromStdString(caption));
    button->setAccessibleName(QString::fromStdString(caption).remove('&'));
    button->LinkProperty(Object, propertyName);
    button->setGeometry(4, Top, std::max(90, button->sizeHint().width() + 24), 27);
    NewItem(propertyName, button);
    // The button writes the colour itself; the editor only hears of it.
    button->OnClick = [this] {
        if (!Building && Notify) Notify(Object);
    };
    Top += button->height() + 6;
}

// Offers the names of an enumerated property as words. Entries are added in ordinal order, so the
// list index is the ordinal, and the handler turns it back into the name to store. A property that
// is missing or not an enum gives an empty list that writes nothing.
void TFormCreator::AddChoiceControl(const std::string& propertyName)
{
    auto* combo = new QComboBox(parent_);
    combo->setAccessibleName(QString::fromStdString(propertyName));
    const TPropInfo* info = Object ? GetPropInfo(Object, propertyName) : nullptr;
    if (info && info->Enum)
        for (int i = 0; i < info->Enum->Count(); ++i)
            combo->addItem(QString::fromStdString(FilterEnumNameToWords(info->Enum->Name(i))));
    if (info && info->Enum) combo->setCurrentIndex(info->Enum->Ordinal(GetPropValue(Object, propertyName).AsString()));
    combo->setGeometry(4, Top, ParentWidth() - 8, combo->sizeHint().height());
    TItem& item = NewItem(propertyName, combo);
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [this, &item, info](int index) {
        if (index < 0 || !info || !info->Enum) return;
        RunHandler([&] { Write(item, TVariant(info->Enum->Name(index))); });
    });
    Top += combo->height() + 6;
}

void TFormCreator::AddIntegerControl(const std::string& propertyName, const std::string& caption, int minimum,
                                     int maximum)
{
    auto* label = new QLabel(WithAccelerator(caption.empty() ? propertyName : caption), parent_);
    label->adjustSize();
    label->move(4, Top + 4);
    label->show();
    auto* edit = new QSpinBox(parent_);
    edit->setRange(minimum, maximum);
    // The box clamps a value outside minimum..maximum for display; the property keeps its own
    // value until the user edits the box.
    edit->setValue(Object ? static_cast<int>(GetPropValue(Object, propertyName).AsInteger()) : 0);
    edit->setAccessibleName(label->text().remove('&').remove(':'));
    label->setBuddy(edit);
    // The edit starts at 44, or right of a caption too wide for the room before it.
    const int left = std::max(44, label->x() + label->width() + 4);
    edit->setGeometry(left, Top, std::max(60, ParentWidth() - 24 - left), edit->sizeHint().height());
    TItem& item = NewItem(propertyName, edit);
    item.Label = label;
    label->setObjectName(QString::fromStdString("FilterLabel" + propertyName));
    QObject::connect(edit, &QSpinBox::valueChanged, edit,
                     [this, &item](int value) { RunHandler([&] { Write(item, TVariant(value)); }); });
    Top += edit->height() + 6;
}

// Puts a label above a scroll bar and returns a handle with which the filter can change the bar's
// range later, for instance when another property limits it.
IFilterScrollControl* TFormCreator::AddScrollControl(const std::string& propertyName, int minimum, int maximum)
{
    auto* label = new QLabel(QString::fromStdString(propertyName), parent_);
    label->adjustSize();
    label->move(4, Top - 2);
    label->setObjectName(QString::fromStdString("FilterLabel" + propertyName));
    label->show();
    // The bar goes below its label, so Top advances twice for this control: by the label's height
    // and then by 22.
    Top += label->height();
    auto* bar = new QScrollBar(Qt::Horizontal, parent_);
    bar->setAccessibleName(QString::fromStdString(propertyName));
    bar->setRange(minimum, maximum);
    bar->setValue(Object ? static_cast<int>(GetPropValue(Object, propertyName).AsInteger()) : 0);
    bar->setGeometry(4, Top, ParentWidth() - 8, 16);
    TItem& item = NewItem(propertyName, bar);
    item.Label = label;
    item.Scroll = std::make_unique<TScrollControl>(bar);
    QObject::connect(bar, &QScrollBar::valueChanged, bar,
                     [this, &item](int value) { RunHandler([&] { Write(item, TVariant(value)); }); });
    Top += 16 + 6;
    return item.Scroll.get();
}

// Removes the generated controls and starts the next set at the top of the page. The widgets are
// deleted before the items because their handlers hold references into those items; a widget
// already gone is a null pointer here, and deleting it does nothing.
void TFormCreator::Clear()
{
    for (const auto& item : items_) {
        delete item->Label.data();
        delete item->Control.data();
    }
    items_.clear();
    Top = 8;
}

// Leaves out controls that have been deleted; FiltersClick hides the Options tab when the result
// is empty.
std::vector<QWidget*> TFormCreator::Controls() const
{
    std::vector<QWidget*> controls;
    for (const auto& item : items_)
        if (item->Control) controls.push_back(item->Control);
    return controls;
}

// ---------------------------------------------------------------- the editor

TFiltersEditor::TFiltersEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(FiltersEditorTable());
    const TBuiltForm& b = Built();
    FiltersList = b.Get<QListWidget>("Filters");
    BAdd = b.Get<QToolButton>("BAdd");
    BDelete = b.Get<QToolButton>("BDelete");
    BMoveUp = b.Get<QToolButton>("BMoveUp");
    BMoveDown = b.Get<QToolButton>("BMoveDown");
    PageProps = b.Get<QTabWidget>("PageProps");
    TabOptions = b.Control("TabOptions");
    TabRegion = b.Control("TabRegion");
    ELeft = b.Get<QSpinBox>("ELeft");
    ETop = b.Get<QSpinBox>("ETop");
    EWidth = b.Get<QSpinBox>("EWidth");
    EHeight = b.Get<QSpinBox>("EHeight");
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabPreview = b.Control("TabPreview");
    TabHistogram = b.Control("TabHistogram");
    CBPreview = b.Get<QComboBox>("CBPreview");
    BOK = b.Get<QPushButton>("BOK");
    SetOKCancelPanel(BOK);
    b.Control("PanelLeft")->setFixedWidth(kLeftPanelWidth);
    BDelete->setEnabled(false);
    BMoveUp->setEnabled(false);
    BMoveDown->setEnabled(false);
    QImage up, down;
    LoadArrowGlyphs(up, down);
    BMoveUp->setIcon(QPixmap::fromImage(up));
    BMoveDown->setIcon(QPixmap::fromImage(down));
    // Chosen before the signals are connected, so no preview is drawn while the form is still
    // being built.
    CBPreview->setCurrentIndex(fpProportional);
    PageControl1->setCurrentWidget(TabPreview);

    draw_ = std::make_unique<TDraw3D>();
    draw_->SetView3D(false);
    // The preview draws smoothly, on the GDI+ canvas when it is registered.
    draw_->SetDefaultCanvas("TGDIPlusCanvas");
    draw_->SelectCanvasClass();
    auto* previewHost = new TDuvPanelHost(*draw_, TabPreview);
    previewHost->setObjectName("Image");
    previewHost->setAccessibleName("Filtered picture");
    b.Layout("LayoutPreview")->addWidget(previewHost);

    histogram_ = std::make_unique<TChart>();
    histogram_->SetView3D(false);
    histogram_->Legend()->SetAlignment(laBottom);
    histogram_->Legend()->SetCheckBoxes(true);
    const char* names[4] = {"Red", "Green", "Blue", "Alpha"};
    const TColor colours[4] = {clRed, clGreen, clNavy, clBlack};
    // The order red, green, blue, alpha must match the tables in RefreshHistogram, which pairs
    // them with series_ by index.
    for (int i = 0; i < 4; ++i) {
        auto* series = new TFastLineSeries(histogram_.get());
        series->SetParentChart(histogram_.get());
        series->SetTitle(names[i]);
        series->SetSeriesColor(colours[i]);
        series_[static_cast<std::size_t>(i)] = series;
    }
    auto* histogramHost = new TDuvPanelHost(*histogram_, TabHistogram);
    histogramHost->setObjectName("Histogram");
    histogramHost->setAccessibleName("Colour histogram");
    b.Layout("LayoutHistogram")->addWidget(histogramHost);
    histogramHost_ = histogramHost;

    // Fires once, about a millisecond after FormShow starts it, so that the pending layout can run
    // before the controls are built again.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, [this] { RunHandler([this] { Timer1Timer(); }); });

    creator_ = std::make_unique<TFormCreator>(TabOptions);
    creator_->Notify = [this](TPersistent*) { RefreshFilters(); };
    // A size remembered on a larger screen is kept within this one.
    QSize remembered(ReadEditorInteger("FiltersWidth", kDesignWidth), ReadEditorInteger("FiltersHeight", kDesignHeight));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        remembered = remembered.boundedTo(screen->availableSize() - QSize(16, 40));
    // The minimum size hint is applied last and wins over both the remembered size and the screen
    // limit.
    resize(remembered.expandedTo(minimumSizeHint()));

    connect(BOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(BAdd, &QToolButton::clicked, this, [this] { RunHandler([this] { BAddClick(); }); });
    connect(BDelete, &QToolButton::clicked, this, [this] { RunHandler([this] { BDeleteClick(); }); });
    connect(BMoveUp, &QToolButton::clicked, this, [this] { RunHandler([this] { BMoveUpClick(); }); });
    connect(BMoveDown, &QToolButton::clicked, this, [this] { RunHandler([this] { BMoveDownClick(); }); });
    // Qt also emits this when code moves the current row, so the flag keeps list rebuilding from
    // starting FiltersClick halfway.
    connect(FiltersList, &QListWidget::currentRowChanged, this, [this] {
        if (!loadingFilters_) RunHandler([this] { FiltersClick(); });
    });
    // itemChanged fires for flags and check states set by code as well; only changes made outside
    // a rebuild may switch a filter on or off.
    connect(FiltersList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!loadingFilters_) RunHandler([this, item] { FiltersClickCheck(FiltersList->row(item)); });
    });
    // Turns a handler without parameters into a slot; the value the signal carries is dropped, and
    // the handler reads its control instead.
    auto region = [this](void (TFiltersEditor::*handler)()) {
        return [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); };
    };
    connect(ELeft, &QSpinBox::valueChanged, this, region(&TFiltersEditor::ELeftChange));
    connect(ETop, &QSpinBox::valueChanged, this, region(&TFiltersEditor::ETopChange));
    connect(EWidth, &QSpinBox::valueChanged, this, region(&TFiltersEditor::EWidthChange));
    connect(EHeight, &QSpinBox::valueChanged, this, region(&TFiltersEditor::EHeightChange));
    connect(CBPreview, &QComboBox::currentIndexChanged, this, region(&TFiltersEditor::CBPreviewChange));
    connect(PageControl1, &QTabWidget::currentChanged, this, region(&TFiltersEditor::PageControl1Change));
    previewHost_ = previewHost;
    previewHost->installEventFilter(this);
}

// Members such as draw_ and histogram_ are destroyed before the base class deletes child widgets,
// so the two hosts have to be deleted by hand here.
TFiltersEditor::~TFiltersEditor()
{
    // The generated controls go with the page; their records must not outlive the editor.
    if (creator_) creator_->Clear();
    // The hosts show the panels: they go before the panels do.
    delete previewHost_;
    delete histogramHost_;
}

const TControlTable& TFiltersEditor::Table() { return FiltersEditorTable(); }

// Keeps the list itself but takes its own copy of the picture, so the caller's image need not stay
// alive. No control is touched here; FormShow fills them.
void TFiltersEditor::Bind(TFilterItems* filters, const QImage* graphic)
{
    filters_ = filters;
    graphic_ = graphic ? *graphic : QImage();
}

TFiltersEditor* TFiltersEditor::Embed(TDuvPicture* picture, QWidget* parent)
{
    auto* editor = new TFiltersEditor(parent);
    // Must be set before RefreshControls, which uses it to decide whether to follow the picture's
    // own list.
    editor->ofPicture_ = true;
    editor->RefreshControls(picture);
    editor->BOK->hide();
    editor->SetAlign(alClient);
    EmbedForm(editor, parent);
    return editor;
}

// Replaces the picture under the same filters. The preview is refreshed first because the
// histogram counts preview_; if its tab is not in view, it is only marked stale and counted when
// opened.
void TFiltersEditor::SetGraphic(const QImage* graphic)
{
    graphic_ = graphic ? *graphic : QImage();
    CBPreview->setEnabled(!graphic_.isNull());
    RefreshPreview();
    histogramCurrent_ = false;
    if (PageControl1->currentWidget() == TabHistogram) RefreshHistogram();
}

// Null when there is no list, no current row, or a row beyond the end of the list.
TDuvFilter* TFiltersEditor::SelectedFilter() const
{
    const int row = FiltersList->currentRow();
    if (!filters_ || row < 0 || row >= filters_->Count()) return nullptr;
    return filters_->GetFilter(row);
}

void TFiltersEditor::RefreshControls(TPersistent* object)
{
    if (!ofPicture_) {
        TDuvEditorForm::RefreshControls(object);
        return;
    }
    // The list edited is the picture's own, so it follows the picture the editor is moved to.
    picture_ = dynamic_cast<TDuvPicture*>(object);
    QImage graphic;
    if (picture_ && picture_->GetGraphic()) GraphicToBitmap(graphic, *picture_->GetGraphic());
    // Without a picture the list is null too, which leaves the editor empty.
    Bind(picture_ ? picture_->GetFilters() : nullptr, picture_ && picture_->HasGraphic() ? &graphic : nullptr);
    TDuvEditorForm::RefreshControls(picture_);
    // A visible editor will not be shown again, so its list and preview are reloaded here.
    if (isVisible()) FormShow();
}

// Rebuilds the list from the filters, selects the first one and draws the preview. With the list
// signals muted, FiltersClick has to be called directly after the row is set.
void TFiltersEditor::FormShow()
{
    // A picture's editor that was let go holds no list any more.
    if (ofPicture_ && !Tag()) {
        picture_ = nullptr;
        filters_ = nullptr;
    }
    loadingFilters_ = true;
    const TScopeGuard done([this] { loadingFilters_ = false; });
    FiltersList->clear();
    for (int i = 0; filters_ && i < filters_->Count(); ++i) {
        TDuvFilter* filter = filters_->GetFilter(i);
        auto* item = new QListWidgetItem(QString::fromStdString(filter->Description()), FiltersList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(filter->Enabled() ? Qt::Checked : Qt::Unchecked);
    }
    CBPreview->setEnabled(!graphic_.isNull());
    // FiltersClick keeps the page that is current, so this makes a show begin with Options when
    // the filter has both pages.
    PageProps->setCurrentWidget(TabOptions);
    if (FiltersList->count() > 0) {
        FiltersList->setCurrentRow(0);
        FiltersClick();
    } else {
        SetEnabling();
    }
    if (FiltersList->count() == 0) PageProps->hide();
    RefreshPreview();
    TranslateControl(this);
    Timer1->start();
}

void TFiltersEditor::Timer1Timer()
{
    // Built once more after the show, when the Options page has its final width.
    if (SelectedFilter()) FiltersClick();
}

// With three rows, row 0 allows only moving down, row 2 only moving up and row 1 both; without a
// current row all three buttons are off.
void TFiltersEditor::SetEnabling()
{
    const int row = FiltersList->currentRow();
    const bool selected = row >= 0;
    BDelete->setEnabled(selected);
    BMoveUp->setEnabled(row > 0);
    BMoveDown->setEnabled(selected && row < FiltersList->count() - 1);
}

// Rebuilds the property pages for the selected filter: the old controls go, the filter creates its
// own through FillEditor, and the tabs it has no use for are hidden.
void TFiltersEditor::FiltersClick()
{
    // FormShow calls this with the flag already set, so the old value is restored instead of
    // false; otherwise the list would be unmuted too early.
    const bool wasLoading = loadingFilters_;
    loadingFilters_ = true;
    const TScopeGuard done([this, wasLoading] { loadingFilters_ = wasLoading; });
    SetEnabling();
    creator_->Clear();
    TDuvFilter* filter = SelectedFilter();
    if (filter) {
        // Remembered before the tabs change, because hiding the current tab makes the widget
        // switch to another one.
        QWidget* remembered = PageProps->currentWidget();
        creator_->Object = filter;
        creator_->Building = true;
        {
            // The guard resets Building even if FillEditor throws; a flag left on would make Write
            // ignore later edits.
            const TScopeGuard built([this] { creator_->Building = false; });
            filter->FillEditor(*creator_, [this](TObject*) { RefreshFilters(); });
        }
        const bool options = !creator_->Controls().empty();
        const bool region = filter->AllowRegion;
        PageProps->setTabVisible(PageProps->indexOf(TabOptions), options);
        PageProps->setTabVisible(PageProps->indexOf(TabRegion), region);
        if (options || region) {
            TranslateControl(TabOptions);
            PageProps->show();
            // If only one page is visible it is chosen; with both visible, the page the user was
            // on stays in front.
            if (!options)
                remembered = TabRegion;
            else if (!region)
                remembered = TabOptions;
            PageProps->setCurrentWidget(remembered);
            TFilterRegion* r = filter->Region();
            for (auto [edit, value] : {std::pair{ELeft, r->Left}, {ETop, r->Top}, {EWidth, r->Width}, {EHeight, r->Height}}) {
                // Filling the boxes must not look like an edit, which would write the region back
                // and redraw.
                const QSignalBlocker blocker(edit);
                edit->setValue(value);
            }
        } else {
            PageProps->hide();
        }
    }
    // Hides the pages when no filter is selected; otherwise it keeps what was decided above.
    PageProps->setVisible(filter != nullptr && PageProps->isVisibleTo(this));
}

// Draws the picture with the filters applied, in the look chosen in CBPreview. A hidden preview or
// a missing picture clears preview_ as well, so the histogram then has nothing to count.
void TFiltersEditor::RefreshPreview()
{
    const auto mode = static_cast<TFilterPreviewMode>(CBPreview->currentIndex());
    if (mode == fpHidden || graphic_.isNull()) {
        draw_->SetBackImage(nullptr);
        preview_ = QImage();
        draw_->Invalidate();
        return;
    }
    // The filters run on a deep copy, so graphic_ stays unfiltered and repeated refreshes do not
    // pile up their effects.
    preview_ = graphic_.copy();
    if (filters_) filters_->ApplyAll(preview_);
    TBackImage* image = draw_->GetBackImage();
    image->SetGraphic(&preview_);
    switch (mode) {
    case fpNormal:
        image->SetMode(pbmCustom);
        image->SetRect({0, 0, 0, 0});
        break;
    case fpProportional: {
        image->SetMode(pbmCustom);
        // Depends on the panel's current size, which is why eventFilter refreshes the preview when
        // its host is resized.
        image->SetRect(ProportionalPreviewRect(draw_->Width(), draw_->Height(), preview_.width(), preview_.height()));
        break;
    }
    default:
        image->SetMode(pbmStretch);
        break;
    }
    draw_->Invalidate();
}

// The common end of the changes to the filters. The preview comes first because the histogram is
// counted from it; counting waits until the histogram tab is in view.
void TFiltersEditor::RefreshFilters()
{
    RefreshPreview();
    if (OnChange) OnChange(this);
    if (picture_) picture_->NotifyChanged();
    histogramCurrent_ = false;
    if (PageControl1->currentWidget() == TabHistogram) RefreshHistogram();
}

void TFiltersEditor::RefreshHistogram()
{
    // Set even when nothing can be counted, so switching tabs does not repeat the work for an
    // empty preview.
    histogramCurrent_ = true;
    for (TFastLineSeries* series : series_) series->ClearPoints();
    if (preview_.isNull()) return;
    const TPictureHistogram counts = PictureHistogram(preview_);
    std::vector<double> xs(256), ys(256);
    for (int v = 0; v < 256; ++v) xs[static_cast<std::size_t>(v)] = v;
    const std::array<const std::array<std::uint32_t, 256>*, 4> tables = {&counts.Red, &counts.Green, &counts.Blue,
                                                                         &counts.Alpha};
    // Draws 256 points per channel, with the value as x and its count as y. The alpha line is
    // switched off for pictures without alpha and on again when one has it.
    for (std::size_t i = 0; i < 4; ++i) {
        if (i == 3 && !counts.HasAlpha) {
            series_[i]->SetActive(false);
            continue;
        }
        series_[i]->SetActive(true);
        for (int v = 0; v < 256; ++v) ys[static_cast<std::size_t>(v)] = (*tables[i])[static_cast<std::size_t>(v)];
        series_[i]->AddXYArrays(xs, ys);
    }
}

// Appends a filter and a ticked row, makes that row current with the signals muted, and only then
// builds its controls. Without a list it does nothing.
void TFiltersEditor::AddFilterOfClass(const TClassInfo& filterClass)
{
    if (!filters_) return;
    TDuvFilter* filter = filters_->AddFilter(filterClass);
    {
        loadingFilters_ = true;
        const TScopeGuard done([this] { loadingFilters_ = false; });
        auto* item = new QListWidgetItem(QString::fromStdString(filter->Description()), FiltersList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        FiltersList->setCurrentRow(FiltersList->count() - 1);
    }
    FiltersClick();
    RefreshFilters();
    TranslateControl(this);
    // Opens the new filter on Options, or on Region when it has no options of its own.
    PageProps->setCurrentIndex(PageProps->isTabVisible(0) ? 0 : 1);
}

void TFiltersEditor::BAddClick()
{
    // A cancelled gallery answers null, and then nothing is added.
    if (const TClassInfo* chosen = TFilterGallery::ChooseFilter(this, graphic_.isNull() ? nullptr : &graphic_))
        AddFilterOfClass(*chosen);
}

// Works on the row that was ticked, which need not be the selected one.
void TFiltersEditor::FiltersClickCheck(int row)
{
    if (!filters_ || row < 0 || row >= filters_->Count()) return;
    filters_->GetFilter(row)->SetEnabled(FiltersList->item(row)->checkState() == Qt::Checked);
    RefreshFilters();
}

void TFiltersEditor::BDeleteClick()
{
    const int row = FiltersList->currentRow();
    if (!filters_ || row < 0 || row >= filters_->Count()) return;
    {
        loadingFilters_ = true;
        const TScopeGuard done([this] { loadingFilters_ = false; });
        // The generated controls read and write the filter, so they and the creator's pointer to
        // it must be gone before it is deleted.
        creator_->Clear();
        creator_->Object = nullptr;
        delete filters_->GetFilter(row);
        // takeItem hands the item over to the caller, who has to delete it.
        delete FiltersList->takeItem(row);
        // Selects the row that moved up, or the new last one: deleting row 0 of 3 keeps row 0,
        // deleting row 2 of 3 selects row 1, and deleting the only row gives -1, no selection.
        FiltersList->setCurrentRow(std::min(row, FiltersList->count() - 1));
    }
    if (FiltersList->count() == 0) {
        PageProps->hide();
        SetEnabling();
    } else {
        FiltersClick();
    }
    RefreshFilters();
}

// Moves the filter and its row together so that their indexes still agree. The same filter stays
// selected, so its controls are kept and only the buttons are updated.
void TFiltersEditor::BMoveUpClick()
{
    const int row = FiltersList->currentRow();
    if (!filters_ || row <= 0 || row >= filters_->Count()) return;
    {
        loadingFilters_ = true;
        const TScopeGuard done([this] { loadingFilters_ = false; });
        filters_->GetFilter(row)->SetIndex(row - 1);
        FiltersList->insertItem(row - 1, FiltersList->takeItem(row));
        FiltersList->setCurrentRow(row - 1);
    }
    SetEnabling();
    RefreshFilters();
}

void TFiltersEditor::BMoveDownClick()
{
    const int row = FiltersList->currentRow();
    if (!filters_ || row < 0 || row + 1 >= filters_->Count()) return;
    {
        loadingFilters_ = true;
        const TScopeGuard done([this] { loadingFilters_ = false; });
        filters_->GetFilter(row)->SetIndex(row + 1);
        // The row is taken out before it is inserted, so the index counts in the shortened list:
        // in A, B, C with row 0, taking A leaves B, C, and inserting at 1 gives B, A, C.
        FiltersList->insertItem(row + 1, FiltersList->takeItem(row));
        FiltersList->setCurrentRow(row + 1);
    }
    SetEnabling();
    RefreshFilters();
}

// Stores one box in the region field given by the member pointer, so the four handlers share one
// path. Values set while a filter is being loaded are not written.
void TFiltersEditor::WriteRegion(int TFilterRegion::*field, QSpinBox* edit)
{
    TDuvFilter* filter = SelectedFilter();
    if (loadingFilters_ || !filter) return;
    filter->Region()->*field = edit->value();
    RefreshFilters();
}

void TFiltersEditor::ELeftChange() { WriteRegion(&TFilterRegion::Left, ELeft); }
void TFiltersEditor::ETopChange() { WriteRegion(&TFilterRegion::Top, ETop); }
void TFiltersEditor::EWidthChange() { WriteRegion(&TFilterRegion::Width, EWidth); }
void TFiltersEditor::EHeightChange() { WriteRegion(&TFilterRegion::Height, EHeight); }

void TFiltersEditor::CBPreviewChange() { RefreshPreview(); }

void TFiltersEditor::PageControl1Change()
{
    // Counts only if something changed since the last count, so moving between the tabs costs
    // nothing otherwise.
    if (PageControl1->currentWidget() == TabHistogram && !histogramCurrent_) RefreshHistogram();
}

bool TFiltersEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == previewHost_ && event->type() == QEvent::Resize) RunHandler([this] { RefreshPreview(); });
    // The resize is only observed; the event still takes its normal way.
    return TDuvEditorForm::eventFilter(watched, event);
}

// Remembers the window size. Closing can reach this through both closeEvent and hideEvent, so
// sizeSaved_ lets only the first call write. An embedded editor has no window size of its own, and
// a maximized one would store the size of the screen.
void TFiltersEditor::FormClose()
{
    if (sizeSaved_ || !isWindow() || isMaximized()) return;
    sizeSaved_ = true;
    WriteEditorInteger("FiltersHeight", height());
    WriteEditorInteger("FiltersWidth", width());
}

void TFiltersEditor::closeEvent(QCloseEvent* event)
{
    FormClose();
    TDuvEditorForm::closeEvent(event);
}

void TFiltersEditor::hideEvent(QHideEvent* event)
{
    // A modal run ends by hiding the window.
    if (!event->spontaneous()) FormClose();
    TDuvEditorForm::hideEvent(event);
}

// Runs the editor as a dialog. Edits go into filters as they are made; the result tells only
// whether the dialog was closed with OK.
bool EditPictureFilters(QWidget* owner, const QImage* graphic, TFilterItems* filters)
{
    std::unique_ptr<TFiltersEditor> editor(CreateEditorForm<TFiltersEditor>(owner));
    editor->Bind(filters, graphic);
    return editor->ShowModal() == mrOk;
}

// Edits the picture's own filter list, with a bitmap made from its graphic for the preview, and
// announces the change once OK has closed the dialog.
bool EditDuvPictureFilters(QWidget* owner, TDuvPicture& picture)
{
    QImage graphic;
    if (picture.GetGraphic()) GraphicToBitmap(graphic, *picture.GetGraphic());
    if (!EditPictureFilters(owner, picture.HasGraphic() ? &graphic : nullptr, picture.GetFilters())) return false;
    picture.NotifyChanged();
    return true;
}

void DuvFiltersEditorInitialization()
{
    RegisterEditorFormClass("TFiltersEditor", &CreateEditorFormOf<TFiltersEditor>, &TFiltersEditor::Table());
}

void DuvFiltersEditorFinalization() { UnregisterEditorFormClass("TFiltersEditor"); }

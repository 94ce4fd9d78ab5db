/*
 * Builds the live demo chart for a tool class and keeps all that belongs to it alive until the
 * demo object goes. CreateToolDemos makes a TToolDemos and calls BuildFor, which finds the table
 * row by class name, has the base make window, chart, first series and tool, and then runs the
 * row's set-up on them. Charts and series hang on one owner component, while the windows are kept
 * in a list of their own and must be deleted before it. Buttons and check boxes carry the object
 * they work on as a widget property that TagOf reads back.
 */
#include "chart/demos/DuvToolsGalleryDemos.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPushButton>
#include <QVariant>
#include <algorithm>

#include "chart/editor/DuvThemes.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/series/Series.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Random.h"

namespace {
// The key under which PlaceControl and AddCheckBox store a control's object and TagOf looks it up;
// all three must use the same one.
const char* const kTagProperty = "DemoTag";
}  // namespace

std::string DemoText(const char* text)
{
    std::string result;
    // Copies byte by byte and replaces each line feed, so "A\nB" becomes A, the library's
    // separator, then B. The text must be non-null and end with a zero.
    for (const char* c = text; *c; ++c) result += *c == '\n' ? LibraryLineSeparator : std::string(1, *c);
    return result;
}

// The cast is unchecked and index 0 must exist, which holds once DemoChart has run. Series added
// by a set-up come after it.
TChartSeries& DemoFirstSeries(TChart& chart) { return *static_cast<TChartSeries*>(chart.GetSeries(0)); }

TDuvCustomTool& AddDemoTool(TChart& chart, const TClassInfo& toolClass)
{
    return *chart.Tools()->CreateTool(toolClass);
}

// ---------------------------------------------------------------- the base

TToolDemosBase::TToolDemosBase(TDuvToolsGallery* gallery, QWidget* panel)
    : Gallery(gallery), Panel(panel), owner_(std::make_unique<TComponent>(nullptr))
{
}

TToolDemosBase::~TToolDemosBase()
{
    // The windows show the charts: they go first, with the controls inside them.
    for (TDuvPanelHost* host : hosts_) delete host;
    hosts_.clear();
    // Frees the charts with their series and tools, now that no window refers to them.
    owner_.reset();
}

void TToolDemosBase::BuildCurrent()
{
    if (!Gallery) return;
    // BuildFor is virtual, so a derived class decides what is built; the chart is then reached
    // through Chart().
    if (const TClassInfo* selected = Gallery->SelectedTool()) BuildFor(*selected);
}

TChart* TToolDemosBase::BuildFor(const TClassInfo&) { return nullptr; }

TChart* TToolDemosBase::DemoChart(const std::string& title, const TClassInfo* seriesClass)
{
    auto* chart = new TChart(owner_.get());
    auto* host = new TDuvPanelHost(*chart, Panel);
    hosts_.push_back(host);
    if (Panel && Panel->layout()) Panel->layout()->addWidget(host);
    // A panel that is missing or not laid out yet may have no size, so each side is at least 100:
    // a panel of 0 by 250 gives a chart of 100 by 250.
    chart->SetBounds(0, 0, std::max(Panel ? Panel->width() : 0, 100), std::max(Panel ? Panel->height() : 0, 100));
    host->show();
    // Only the first chart is remembered; further calls add charts to the panel, but Chart() keeps
    // answering the first.
    if (!chart_) chart_ = chart;
    TChartSeries* series =
        CreateChartSeries(owner_.get(), chart, seriesClass ? *seriesClass : TLineSeries::StaticClass(), nullptr);
    series->FillSampleValues(0);
    chart->Legend()->SetVisible(false);
    // Zooming and panning are off in each new demo chart; a set-up that needs them has to switch
    // them on itself.
    chart->Zoom().SetAllow(false);
    chart->SetAllowPanning(pmNone);
    // The theme comes before the demo's own title look, which it would otherwise replace.
    ApplyChartTheme(TOperaTheme::StaticClass(), chart, -1);
    chart->Title()->AssignText(title);
    TDuvFont& font = *chart->Title()->Font();
    TDuvShadow& shadow = *font.GetShadow();
    shadow.SetVisible(true);
    shadow.SetSize(1);
    shadow.SetColor(0xC0C0C0);
    shadow.SetSmoothBlur(2);
    font.SetSize(12);
    chart->GetGradient()->SetStartColor(clWhite);
    chart->GetGradient()->SetEndColor(clWhite);
    chart->SetColor(clWhite);
    chart->LeftAxis()->Grid()->SetColor(0xDDDDDD);
    chart->BottomAxis()->Grid()->SetColor(0xDDDDDD);
    chart->OnDblClick = TNotifyEvent(this, &TToolDemosBase::IgnoreDblClick);
    return chart;
}

TDuvCustomTool* TToolDemosBase::DemoChartWithTool(const TClassInfo& toolClass, const std::string& title,
                                                  const TClassInfo* seriesClass)
{
    TChart* chart = DemoChart(title, seriesClass);
    return chart->Tools()->CreateTool(toolClass);
}

void TToolDemosBase::PlaceControl(TChart& chart, QAbstractButton* control, TObject* tag, const std::string& caption)
{
    control->setText(QString::fromStdString(caption));
    control->setObjectName("DemoButton");
    // Qt reads '&' in a button text as the mark of its shortcut key, so it is taken out of the
    // accessible name: "&Stop" is announced as "Stop".
    control->setAccessibleName(QString::fromStdString(caption).remove('&'));
    // The pointer is stored as a void* made from a TObject*, and TagOf casts back to exactly that
    // type. Storing the address of a derived type directly could give a different address under
    // multiple inheritance.
    control->setProperty(kTagProperty, QVariant::fromValue(static_cast<void*>(tag)));
    control->adjustSize();
    // size() counts bytes, including the '&', so "&Stop" asks for at least 30. adjustSize has to
    // run first, as its width is used when it is larger.
    const int width = std::max(control->width(), 6 * static_cast<int>(caption.size()));
    control->setGeometry(20, chart.Height() - 50, width, control->height());
    control->show();
}

QPushButton* TToolDemosBase::AddButton(TChart& chart, TObject* tag, const std::string& caption,
                                       std::function<void()> onClick)
{
    QWidget* host = chart.Window() ? dynamic_cast<QWidget*>(chart.Window()) : Panel;
    auto* button = new QPushButton(host);
    PlaceControl(chart, button, tag, caption);
    // The button is also the context object, so the connection ends when the button is deleted.
    QObject::connect(button, &QPushButton::clicked, button, [onClick = std::move(onClick)] { onClick(); });
    return button;
}

QPushButton* TToolDemosBase::AddPictureButton(TChart& chart, TDuvCustomTool* tool, const std::string& caption,
                                              std::function<void()> onClick)
{
    QPushButton* button = AddButton(chart, tool, caption, std::move(onClick));
    if (!tool) return button;
    const QImage glyph = ToolClassPicture(tool->ClassType());
    if (glyph.isNull()) return button;
    button->setIcon(QPixmap::fromImage(glyph));
    button->setIconSize(glyph.size());
    // Widens the button for the icon: 80 wide with a 24 wide picture becomes 106. PlaceControl has
    // already set the size from the caption alone.
    button->resize(button->width() + glyph.width() + 2, button->height());
    return button;
}

QCheckBox* TToolDemosBase::AddCheckBox(TChart& chart, TObject* tag, const std::string& caption, int left,
                                       std::function<void(bool)> onClick)
{
    QWidget* host = chart.Window() ? dynamic_cast<QWidget*>(chart.Window()) : Panel;
    auto* box = new QCheckBox(host);
    box->setObjectName("DemoCheckBox");
    box->setProperty(kTagProperty, QVariant::fromValue(static_cast<void*>(tag)));
    box->setAccessibleName(QString::fromStdString(caption).remove('&'));
    box->setGeometry(left, chart.Height() - 50, 16, 16);
    box->show();
    auto* label = new QLabel(QString::fromStdString(caption), host);
    label->setObjectName("DemoCheckBoxLabel");
    label->setAccessibleName(QString::fromStdString(caption).remove('&'));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setBuddy(box);
    label->adjustSize();
    // Starts 2 after the 16 wide box: left 20 puts the label at 38.
    label->move(left + 18, chart.Height() - 50);
    label->show();
    // toggled fires on each change of state, including one made in code with setChecked, not just
    // on a click.
    QObject::connect(box, &QCheckBox::toggled, box, [onClick = std::move(onClick)](bool on) { onClick(on); });
    return box;
}

TObject* TToolDemosBase::TagOf(const QWidget* control)
{
    // A widget without the property gives an invalid QVariant, whose void* value is null, so the
    // answer is null as well.
    return control ? static_cast<TObject*>(control->property(kTagProperty).value<void*>()) : nullptr;
}

TColor TToolDemosBase::RandomColor()
{
    const int red = Random(255), green = Random(255), blue = Random(255);
    // Red is the lowest byte: red 1, green 2 and blue 3 give 0x030201.
    return static_cast<TColor>(red | green << 8 | blue << 16);
}

void TToolDemosBase::SetDemoView3D(TChart& chart)
{
    chart.SetView3D(true);
    TView3DOptions& view = chart.View3DOptions();
    view.SetOrthogonal(false);
    view.SetPerspective(100);
    view.SetZoom(75);
    chart.SetChart3DPercent(75);
}

// ---------------------------------------------------------------- the table

const std::vector<TToolDemoRow>& TToolDemos::Rows()
{
    // Built once, on the first call, and not changed afterwards, so the row pointers that RowOf
    // hands out stay valid. The order of the four calls is the order of the table.
    static const std::vector<TToolDemoRow> rows = [] {
        std::vector<TToolDemoRow> all;
        AddAxisAndCursorToolDemos(all);
        AddSeriesToolDemos(all);
        AddPanelToolDemos(all);
        AddChartToolDemos(all);
        return all;
    }();
    return rows;
}

const TToolDemoRow* TToolDemos::RowOf(const std::string& toolClassName)
{
    const std::vector<TToolDemoRow>& rows = Rows();
    // Compares the text of the names; if two rows had the same class, the first would win.
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const TToolDemoRow& row) { return toolClassName == row.ToolClass; });
    return found == rows.end() ? nullptr : &*found;
}

TChart* TToolDemos::BuildFor(const TClassInfo& toolClass)
{
    const TToolDemoRow* row = RowOf(toolClass.Name());
    // Without a row nothing is created, so the panel stays empty and Chart() stays null.
    if (!row) return nullptr;
    // An empty series name is not looked up; the null makes DemoChart use a line series.
    const TClassInfo* seriesClass = *row->SeriesClass ? GetClass(row->SeriesClass) : nullptr;
    TDuvCustomTool* tool = DemoChartWithTool(toolClass, DemoText(row->Title), seriesClass);
    if (row->SetUp) row->SetUp(*this, *Chart(), *tool);
    return Chart();
}

std::unique_ptr<TToolDemo> CreateToolDemos(TDuvToolsGallery& gallery, QWidget* panel, const TClassInfo& toolClass)
{
    auto demos = std::make_unique<TToolDemos>(&gallery, panel);
    // The result is not checked: for a class without a demo the caller still gets an object, just
    // one without a chart.
    demos->BuildFor(toolClass);
    return demos;
}

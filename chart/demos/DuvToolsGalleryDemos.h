#pragma once
// The live demo charts of the tools gallery: for the tool class chosen in the gallery's list, a
// small chart in its demo panel that shows the tool at work. TToolDemosBase holds what every
// demo is made of (the animation demos build on it too); TToolDemos knows one demo per tool
// class, each a row of a table (ToolDemoRows) with its title, series class and set-up.
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/editor/DuvToolsGallery.h"
#include "chart/graphics/DuvTypes.h"
#include "platform/core/ComponentRef.h"

class QAbstractButton;
class QCheckBox;
class QPushButton;
class QWidget;
class TChart;
class TChartSeries;
class TClassInfo;
class TComponent;
class TDuvCustomTool;
class TDuvPanelHost;

class TToolDemosBase : public TToolDemo {
public:
    // The demos go into panel (the gallery's demo panel, laid out top to bottom).
    TToolDemosBase(TDuvToolsGallery* gallery, QWidget* panel);
    ~TToolDemosBase() override;

    // The gallery the demos work for; none in a test that builds them on its own panel.
    TDuvToolsGallery* Gallery;
    QWidget* Panel;

    // Builds the demo of the gallery's selected class (nothing without a gallery or selection).
    virtual void BuildCurrent();
    // Builds the demo chart of a class; none in the base.
    virtual TChart* BuildFor(const TClassInfo& toolClass);

    // The demo's chart: none until a demo is built.
    TChart* Chart() const { return chart_; }
    // Everything the demos made, freed with them (charts, their series and tools).
    TComponent* Owner() const { return owner_.get(); }

    // A new chart filling the panel with one series of the class (a line without one) filled
    // with its default number of sample values, and the look every demo shares.
    TChart* DemoChart(const std::string& title, const TClassInfo* seriesClass = nullptr);
    // The demo chart with one tool of the class made on it; answers the tool.
    TDuvCustomTool* DemoChartWithTool(const TClassInfo& toolClass, const std::string& title,
                                      const TClassInfo* seriesClass = nullptr);
    // A button inside the chart at the lower left (Left 20, Top = chart height - 50), at least
    // 6 pixels wide per caption character; its tag is the object it works on.
    QPushButton* AddButton(TChart& chart, TObject* tag, const std::string& caption, std::function<void()> onClick);
    // The same with the tool's gallery picture in front of the caption.
    QPushButton* AddPictureButton(TChart& chart, TDuvCustomTool* tool, const std::string& caption,
                                  std::function<void()> onClick);
    // A check box 16 pixels wide at left, with a bold, transparent label of the caption next to it
    // that focuses the box; onClick gets the new state.
    QCheckBox* AddCheckBox(TChart& chart, TObject* tag, const std::string& caption, int left,
                           std::function<void(bool)> onClick);
    // The tag given when the control was added; none for another widget.
    static TObject* TagOf(const QWidget* control);
    // Red, green and blue each Random(255).
    static TColor RandomColor();
    // The 3D view of the demos that show depth: in perspective (100), 75 % deep, zoomed to 75 %.
    static void SetDemoView3D(TChart& chart);

protected:
    // A double click on a demo chart opens nothing.
    void IgnoreDblClick(TObject*) {}

private:
    void PlaceControl(TChart& chart, QAbstractButton* control, TObject* tag, const std::string& caption);
    std::unique_ptr<TComponent> owner_;
    TComponentRef<TChart> chart_;
    std::vector<TDuvPanelHost*> hosts_;
};

class TToolDemos;
// One demo of the table: the tool class (by name), the title (a "\n" stands for the library's
// line break), the series class (by name, empty for a line) and what the demo sets up on the
// chart and its first tool.
struct TToolDemoRow {
    const char* ToolClass;
    const char* Title;
    const char* SeriesClass;
    std::function<void(TToolDemos& demos, TChart& chart, TDuvCustomTool& tool)> SetUp;
};

class TToolDemos : public TToolDemosBase {
public:
    using TToolDemosBase::TToolDemosBase;
    TChart* BuildFor(const TClassInfo& toolClass) override;
    // The table's row of a class; none for a class without a demo.
    static const TToolDemoRow* RowOf(const std::string& toolClassName);
    // Every row, in the table's order.
    static const std::vector<TToolDemoRow>& Rows();
};

// The gallery's demo factory: the demos of a gallery, the demo of toolClass built at once.
std::unique_ptr<TToolDemo> CreateToolDemos(TDuvToolsGallery& gallery, QWidget* panel, const TClassInfo& toolClass);

// A title or text of the table with each "\n" as the library's line break.
std::string DemoText(const char* text);

// The first series of a demo chart (the one DemoChart made).
TChartSeries& DemoFirstSeries(TChart& chart);
// A new tool of the class on a demo chart, owned by the chart's tool list.
TDuvCustomTool& AddDemoTool(TChart& chart, const TClassInfo& toolClass);
template <class T>
T& AddDemoTool(TChart& chart)
{
    return static_cast<T&>(AddDemoTool(chart, T::StaticClass()));
}
// The caption a demo's start button shows while what it started runs.
inline constexpr const char* DemoStopCaption = "&Stop";

// The rows of the table, by kind of tool (each in a unit of its own).
void AddAxisAndCursorToolDemos(std::vector<TToolDemoRow>& rows);
void AddSeriesToolDemos(std::vector<TToolDemoRow>& rows);
void AddPanelToolDemos(std::vector<TToolDemoRow>& rows);
void AddChartToolDemos(std::vector<TToolDemoRow>& rows);

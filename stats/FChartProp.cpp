/*
 * Runs the window that edits one chart: its title, axes, border, legend and list of series,
 * together with the popup menu of commands on the current series. A static table describes the
 * controls; rows with a property are bound to the chart by the binder, and the others are filled
 * by FillSettings and written back by the slots of ConnectControls. Activation refills everything
 * from the chart, so changes made elsewhere show up on return. The chart and the series are held
 * through references that may turn null, which is why the handlers fetch them afresh and do
 * nothing without them. The weighted histogram calculations are free functions on plain arrays,
 * and the quantile step needs the total left by the first.
 */
#include "stats/FChartProp.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "chart/editor/DuvEdit.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/BmpCodec.h"
#include "chart/series/ArrowCha.h"
#include "chart/series/SeriesShape.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/series/SeriesPie.h"
#include "platform/core/CodePage.h"
#include "platform/core/DateTime.h"
#include "platform/core/EncloseText.h"
#include "platform/core/NumText.h"
#include "platform/core/SafeFile.h"
#include "platform/core/StringList.h"
#include "platform/core/Streams.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/WindowFit.h"
#include "stats/ColorPanel.h"
#include "stats/FAddRegression.h"
#include "stats/FBrokenLine.h"
#include "stats/FDefineChartTypeUse.h"
#include "stats/FMemoDlg.h"
#include "stats/FSeriesTransform.h"
#include "stats/FStatResults.h"
#include "stats/UChartProp.h"
#include "stats/UOrdLists.h"
#include "stats/Ustatistics.h"

// The window ShowChartProperties reuses. The constructor sets it and the destructor clears it, so
// a null here means that the next call has to build a window.
TFormChartProp* FormChartProp = nullptr;

namespace {
// A line of the series list holds its series itself: moving lines never mixes them up, and a
// series freed elsewhere leaves a line that does nothing.
class TSeriesLine : public QListWidgetItem {
public:
    TSeriesLine(int position, TChartSeries* series) : Position(position) { Series.Set(series); }
    // Index of the series in the chart when the list was filled. A move in the list leaves it as
    // it is, and RenameClick uses it to rebuild the text with the same number.
    int Position;
    TComponentRef<TChartSeries> Series;
};

// Gives null for a row outside the list, including the -1 that currentRow returns when no row is
// current. The static cast holds because FillSeriesList adds nothing but TSeriesLine items; an
// item of another type in this list would break it.
TSeriesLine* LineAt(const QListWidget* list, int row)
{
    return row < 0 || row >= list->count() ? nullptr : static_cast<TSeriesLine*>(list->item(row));
}

// Builds the text of a list line from number, kind and title: position 2 with a line series titled
// Growth gives "2 Line: Growth".
std::string LineText(int position, const TChartSeries& series)
{
    // Untitled (as the chart editor adds them), a series goes by the name its legend shows.
    return IntToStr(position) + " " + SeriesKindOf(&series).Name + ": " + SeriesTitleOrName(series, false);
}

// These captions, the values in kAlignmentOf and the index chosen in FillSettings share one order:
// 0 center, 1 left, 2 right. Changing one means changing all three, or the box shows one alignment
// and writes another.
const char* const kAlignments[] = {"center", "left", "right"};
const TAlignment kAlignmentOf[] = {taCenter, taLeftJustify, taRightJustify};

// The index of a caption is cast to TPenStyle in LineStyleClick and compared with the pen's style
// when the popup opens, so the order must follow that enumeration. BuildPopup passes the count, 7,
// by hand.
const char* const kLineStyles[] = {"&1 Solid",        "&2 Dash",  "&3 Dot",          "&4 Dash-dot",
                                   "&5 Dash-dot-dot", "&6 Clear", "&7 Inside frame"};
// The index is cast to TSeriesPointerStyle in PointStyleClick, so the order follows that
// enumeration; BuildPopup passes the count of 9 by hand.
const char* const kPointStyles[] = {"&1 Rectangle", "&2 Circle",         "&3 Triangle", "&4 Down triangle", "&5 Cross",
                                    "&6 Diagonal cross", "&7 Star", "&8 Diamond", "&9 Small dot"};
// Shared by the brush menus of shapes and bars. The index is cast to TBrushStyle in
// BrushStyleClick, and both uses in BuildPopup pass the count of 8.
const char* const kBrushStyles[] = {"&1 Solid",     "&2 Clear", "&3 Horizontal", "&4 Vertical",
                                    "&5 Forward diagonal", "&6 Backward diagonal", "&7 Cross", "&8 Diag cross"};

// Turns a chart font into the plain record the font dialog works on; BlockOf goes the other way,
// so an attribute added to one has to be added to both.
TFontChoice FontChoiceOf(const TFont& font)
{
    TFontChoice choice;
    choice.Name = font.Name();
    choice.Size = font.Size();
    choice.Bold = font.Style().Contains(fsBold);
    choice.Italic = font.Style().Contains(fsItalic);
    choice.Underline = font.Style().Contains(fsUnderline);
    choice.StrikeOut = font.Style().Contains(fsStrikeOut);
    choice.Color = static_cast<std::uint32_t>(font.Color());
    return choice;
}

// The values are placed by position, so their order must be the order of TFontBlock's members; two
// swapped style flags would still compile.
TFontBlock BlockOf(const TFontChoice& choice)
{
    return {choice.Name, choice.Size, choice.Bold, choice.Italic, choice.Underline, choice.StrikeOut,
            static_cast<TColor>(choice.Color)};
}

// The font dialog preset with the font; true when the user chose one, which is then in choice.
bool ChooseFont(const TFont& font, TFontChoice& choice)
{
    choice = FontChoiceOf(font);
    return UiServices().FontDialog(choice);
}

// Lets the user change a chart font in place. The dialog works on a separate choice, so cancelling
// leaves the font untouched.
void EditFont(TFont& font)
{
    TFontChoice choice;
    if (ChooseFont(font, choice)) FontFromBlock(font, BlockOf(choice));
}

// Text of one X or Y value for the saved data: a plain number, or a date when the list holds
// date-times.
std::string ValueText(const TChartValueList& list, double value)
{
    if (!list.DateTime()) return DotFloatToStr(value);
    std::string text = DateToStr(value);
    // In a date-time the whole part counts days and the fraction is the time of day. A value such
    // as 45000.5 therefore gets its time, noon, after the date, while 45000 is written as the date
    // alone.
    if (value != std::floor(value)) text += " " + TimeToStr(value);
    return text;
}

// The default multiplier in the user's own notation, "1,0" where the decimal separator is a comma,
// because the answer goes through StrToFloat afterwards.
std::string LocaleOne() { return std::string("1") + FormatSettings().DecimalSeparator + "0"; }

// An input box; cancelling keeps the default.
std::string Ask(const std::string& caption, const std::string& prompt, const std::string& value)
{
    std::string answer = value;
    // Returns the default itself and not the answer, so whatever the box left in the answer is
    // dropped on cancel. Callers can't tell a cancel from an accepted default.
    if (!UiServices().InputQuery(caption, prompt, answer)) return value;
    return answer;
}

// The Yes / No submenu of that caption marks the current choice.
void MarkYesNo(QMenu* menu, const char* caption, bool yes)
{
    // Finds the submenu by its exact caption, ampersand included, so the caption passed in must be
    // the one BuildPopup used. With no match nothing is marked.
    for (QAction* item : menu->actions()) {
        if (item->text() != caption || !item->menu()) continue;
        for (QAction* choice : item->menu()->actions()) {
            // BuildPopup leaves Yes and No as plain items, so they are made checkable here before
            // the mark is set.
            choice->setCheckable(true);
            // One comparison serves both items: with yes false, "&Yes" gives true == false and is
            // cleared, while "&No" gives false == false and is checked.
            choice->setChecked((choice->text() == "&Yes") == yes);
        }
    }
}

}  // namespace

// Classifies a series by trying one type after another, so the first match wins. The name goes
// into list lines, the menu value decides which type submenu the popup shows. A null pointer fails
// each cast and ends as "?" without a submenu.
TSeriesKind SeriesKindOf(const TCustomChartSeries* series)
{
    // Tested ahead of the point series, because a series that passes as TPointSeries can be an
    // arrow series too, as PointToArrowClick also allows for. In the other order such arrows would
    // get the point menu.
    if (dynamic_cast<const TArrowSeries*>(series)) return {"Arrow", TSeriesKindMenu::Arrow};
    if (dynamic_cast<const TPointSeries*>(series)) return {"Point", TSeriesKindMenu::Point};
    if (dynamic_cast<const TLineSeries*>(series)) return {"Line", TSeriesKindMenu::Line};
    // A fast line keeps its own name but shares the line menu, so the line commands must work with
    // what both types offer, which is the pen of the series.
    if (dynamic_cast<const TFastLineSeries*>(series)) return {"FLine", TSeriesKindMenu::Line};
    if (dynamic_cast<const TAreaSeries*>(series)) return {"Area", TSeriesKindMenu::None};
    if (dynamic_cast<const TBarSeries*>(series)) return {"Bar", TSeriesKindMenu::Bar};
    if (dynamic_cast<const THorizBarSeries*>(series)) return {"HBar", TSeriesKindMenu::None};
    if (dynamic_cast<const TPieSeries*>(series)) return {"Pie", TSeriesKindMenu::None};
    if (dynamic_cast<const TChartShape*>(series)) return {"Shape", TSeriesKindMenu::Shape};
    return {"?", TSeriesKindMenu::None};
}

// Builds the text SaveDataClick writes: a header with the bottom axis title and the series title,
// then one line of X and Y per point, separated by semicolons and ended by CR LF. A series without
// points gives the header alone.
std::string SeriesDataText(TCustomChart& chart, const TChartSeries& series)
{
    std::string text = EncloseText(1, chart.BottomAxis()->GetTitle()->Caption()) + ";" +
                       EncloseText(1, series.Title()) + "\r\n";
    const TChartValueList& xs = *series.XValues();
    const TChartValueList& ys = *series.YValues();
    for (int i = 0; i < series.PointCount(); ++i)
        text += ValueText(xs, xs.GetValueAt(i)) + ";" + ValueText(ys, ys.GetValueAt(i)) + "\r\n";
    return text;
}

// ---------------------------------------------------------------- histogram

const char* const ZeroWeightTotalText = "The weight total (sum of Y) must be above 0 to calculate the histogram!";

namespace {
// Weights that cancel out leave a rounding residue instead of 0; a total within this share of
// the absolute sum counts as 0, and a cumulative weight that close to a threshold reaches it.
constexpr long double kWeightRounding = 1e-12L;

// The scale for both rounding tolerances. It sums magnitudes because the plain total may be close
// to 0 just when a tolerance is needed.
long double AbsoluteWeight(std::span<const double> weights)
{
    long double sum = 0;
    for (double w : weights) sum += std::fabs(w);
    return sum;
}
}  // namespace

// Treats X as class values and Y as their weights. For X 1, 2, 3 with weights 1, 2, 1 the total is
// 4, the average 8 / 4 = 2, the squares add up to 2 and the deviation is the root of 2 / 4, about
// 0.71. The divisor is the weight total, not the total less one. On false only Count and
// WeightTotal have been filled in.
bool WeightedHistogram(std::span<const double> xs, std::span<const double> weights, THistogram& histogram)
{
    // Arrays of unequal length are read up to the shorter one.
    const std::size_t n = std::min(xs.size(), weights.size());
    // Clears what an earlier calculation left, so a refused call can't hand back old averages or
    // quantiles.
    histogram = {};
    histogram.Count = static_cast<int>(n);
    long double total = 0, sxw = 0;
    for (std::size_t i = 0; i < n; ++i) {
        total += weights[i];
        // Widened before the multiplication; otherwise the product would be rounded to double
        // before it reaches the long double sum.
        sxw += static_cast<long double>(xs[i]) * weights[i];
    }
    histogram.WeightTotal = total;
    // Below 0 no cumulative weight would reach its threshold, and the classes could not be read
    // as a distribution.
    if (n == 0 || total <= AbsoluteWeight(weights.first(n)) * kWeightRounding) return false;
    // The division is possible because the test above let only a total clearly above 0 through.
    // Weights -0.3, 0.1 and 0.2 leave a total of about 2.8e-17, which is positive but far below
    // 0.6 * 1e-12, and are refused there.
    const long double mean = sxw / total;
    // The squares about the mean, not the mean of squares less the squared mean: the difference of
    // two large sums loses the spread of classes far from 0.
    long double squares = 0;
    // Started from the first class, which exists since n is above 0 here. The extremes cover
    // classes of weight 0 as well, because the loop doesn't look at the weight.
    histogram.Minimum = histogram.Maximum = xs[0];
    for (std::size_t i = 0; i < n; ++i) {
        const long double d = xs[i] - mean;
        squares += weights[i] * d * d;
        histogram.Minimum = std::min(histogram.Minimum, xs[i]);
        histogram.Maximum = std::max(histogram.Maximum, xs[i]);
    }
    const long double variance = squares / total;
    histogram.Average = mean;
    // Negative weights can make the variance negative although the total is positive: weights 3,
    // -1, -1 at X 0, 1, -1 give a total of 1 and squares of -2. The deviation is then 0 instead of
    // the root of a negative number.
    histogram.StdDev = variance > 0 ? std::sqrt(variance) : 0;
    return true;
}

// Finds the classes where the cumulative weight reaches p and 1 - p of the total. Call it after
// WeightedHistogram has returned true for the same data, since it reads WeightTotal. For X 1, 2,
// 3, 4 with weights of 1 and p 0.25 the thresholds are 1 and 3, so the quantiles are 1 and 3.
void HistogramQuantiles(std::span<const double> xs, std::span<const double> weights, double p,
                        THistogram& histogram)
{
    // Marked as not set before the early return, so that an empty input or a p without quantile
    // rows leaves a recognizable state.
    histogram.LowerQuantile = histogram.UpperQuantile = HistogramQuantileNotSet;
    const std::size_t n = std::min(xs.size(), weights.size());
    if (n == 0 || !ShowsQuantileRows(p)) return;
    // The cumulative weight means something only over classes in ascending X; equal classes keep
    // their series order, and a class without a number goes last.
    std::vector<std::size_t> order(n);
    // Indices are sorted instead of the values, because xs and weights are read-only views that
    // must stay paired.
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [xs](std::size_t a, std::size_t b) {
        // The second part puts NaN after the numbers. With a plain less-than, NaN would count as
        // equal to each number, which breaks the consistent ordering stable_sort requires.
        return xs[a] < xs[b] || (std::isnan(xs[b]) && !std::isnan(xs[a]));
    });
    const long double total = histogram.WeightTotal;
    // Subtracted from both thresholds below, so a cumulative weight that rounding left a hair
    // short still counts as having reached them instead of pushing the quantile to the next class.
    const long double slack = AbsoluteWeight(weights.first(n)) * kWeightRounding;
    long double cumulative = 0, threshold = total * p;
    bool lowerSet = false;
    for (std::size_t i : order) {
        cumulative += weights[i];
        if (!lowerSet && cumulative >= threshold - slack) {
            histogram.LowerQuantile = xs[i];
            lowerSet = true;
            // From here on the same variable holds the upper threshold, so the lower one must have
            // been dealt with before this line.
            threshold = (1 - static_cast<long double>(p)) * total;
        }
        // Tested in the same pass that set the lower quantile, since one heavy class can hold
        // both. With weights 1, 8, 1 and p 0.25 the sum goes from 1 to 9, beyond 2.5 and 7.5 at
        // once, and the middle class becomes both quantiles.
        if (lowerSet && cumulative >= threshold - slack) {
            histogram.UpperQuantile = xs[i];
            return;
        }
    }
    // Reached when no class met the upper threshold: the last class in ascending X is taken then.
    // The order is not empty, as n was checked at the top.
    histogram.UpperQuantile = xs[order.back()];
}

// ---------------------------------------------------------------- building

namespace {
// Why input rows of the window are not bound through its table.
constexpr const char* kPropOtherOrder = "lists the alignments in another order than their values";
constexpr const char* kPropEmptyPassed = "an empty text is passed over, not refused";
}  // namespace

// The description BuildForm makes the window from. The row names are keys: BuildSettings and
// BuildSeriesList look controls up by them, and EnabledBy and Buddy refer to them, so a renamed
// row has to be renamed in those places too.
const TControlTable& FormChartPropTable()
{
    using K = TControlKind;
    // Built once, on the first call, and shared by later windows. A cell is row, column and, where
    // given, the rows and columns it spans. A row with Property is left to the binder; one with
    // Unbound states why it is not, and its reading and writing are coded by hand in FillSettings
    // and the handlers.
    static const TControlTable table{
        .Name = "FormChartProp",
        .Caption = "Chart properties",
        .DesignClient = {TFormChartProp::MinimumWidth + 95, 640},
        .ProgramFont = false,
        .Squeezes = true,  // resizeEvent keeps the floor
        .Edited = &TChart::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "FormLayout"},
            {.Kind = K::Grid, .Name = "SettingsLayout", .Parent = "FormLayout"},
            {.Kind = K::Label, .Name = "LabelTitle", .Caption = "Title", .Cell = {0, 0}, .Parent = "SettingsLayout"},
            {.Kind = K::Memo, .Name = "MemoTitle", .Caption = "Title", .Cell = {0, 1, 2, 2}, .Parent = "SettingsLayout", .Unbound = "the title's lines, written when the memo is left"},
            {.Kind = K::CheckBox, .Name = "CB_TitleVisible", .Caption = "visible", .Accessible = "Title visible", .Cell = {0, 3}, .Parent = "SettingsLayout", .Property = "Title.Visible"},
            {.Kind = K::Button, .Name = "BtnTitleFont", .Caption = "Font", .Hint = "Title font", .Accessible = "Title font", .Cell = {1, 3}, .Parent = "SettingsLayout"},
            {.Kind = K::ComboBox, .Name = "CB_TitleAlignment", .Caption = "Title alignment", .Cell = {0, 4}, .Parent = "SettingsLayout", .Choices = {std::begin(kAlignments), std::end(kAlignments)}, .Unbound = kPropOtherOrder},
            // The two axes share one column layout: left axis in column 1, bottom axis in column 3.
            {.Kind = K::Label, .Name = "LabelLeftAxis", .Caption = "Left axis", .Cell = {2, 1}, .Parent = "SettingsLayout"},
            {.Kind = K::Label, .Name = "LabelBottomAxis", .Caption = "Bottom axis", .Cell = {2, 3}, .Parent = "SettingsLayout"},
            {.Kind = K::CheckBox, .Name = "CB_LeftAutomatic", .Caption = "automatic", .Accessible = "Left axis automatic", .Cell = {3, 1}, .Parent = "SettingsLayout", .Property = "LeftAxis.Automatic"},
            {.Kind = K::CheckBox, .Name = "CB_BottomAutomatic", .Caption = "automatic", .Accessible = "Bottom axis automatic", .Cell = {3, 3}, .Parent = "SettingsLayout", .Property = "BottomAxis.Automatic"},
            {.Kind = K::Label, .Name = "LabelAxisMinimum", .Caption = "Minimum", .Cell = {4, 0}, .Parent = "SettingsLayout"},
            {.Kind = K::Edit, .Name = "EditLeftMin", .Caption = "Left axis minimum", .Cell = {4, 1}, .Parent = "SettingsLayout", .Property = "LeftAxis.Minimum", .EnabledBy = "!CB_LeftAutomatic"},
            {.Kind = K::Edit, .Name = "EditBottomMin", .Caption = "Bottom axis minimum", .Cell = {4, 3}, .Parent = "SettingsLayout", .Property = "BottomAxis.Minimum", .EnabledBy = "!CB_BottomAutomatic"},
            {.Kind = K::Label, .Name = "LabelAxisMaximum", .Caption = "Maximum", .Cell = {5, 0}, .Parent = "SettingsLayout"},
            {.Kind = K::Edit, .Name = "EditLeftMax", .Caption = "Left axis maximum", .Cell = {5, 1}, .Parent = "SettingsLayout", .Property = "LeftAxis.Maximum", .EnabledBy = "!CB_LeftAutomatic"},
            {.Kind = K::Edit, .Name = "EditBottomMax", .Caption = "Bottom axis maximum", .Cell = {5, 3}, .Parent = "SettingsLayout", .Property = "BottomAxis.Maximum", .EnabledBy = "!CB_BottomAutomatic"},
            {.Kind = K::Label, .Name = "LabelAxisIncrement", .Caption = "Increment", .Cell = {6, 0}, .Parent = "SettingsLayout"},
            {.Kind = K::Edit, .Name = "EditLeftIncrement", .Caption = "Left axis increment", .Cell = {6, 1}, .Parent = "SettingsLayout", .Property = "LeftAxis.Increment", .EnabledBy = "!CB_LeftAutomatic"},
            {.Kind = K::Edit, .Name = "EditBottomIncrement", .Caption = "Bottom axis increment", .Cell = {6, 3}, .Parent = "SettingsLayout", .Property = "BottomAxis.Increment", .EnabledBy = "!CB_BottomAutomatic"},
            {.Kind = K::Label, .Name = "LabelAxisFormat", .Caption = "Format", .Cell = {7, 0}, .Parent = "SettingsLayout"},
            {.Kind = K::Edit, .Name = "EditLeftFormat", .Caption = "Left axis format", .Cell = {7, 1}, .Parent = "SettingsLayout", .Property = "LeftAxis.AxisValuesFormat"},
            {.Kind = K::Edit, .Name = "EditBottomFormat", .Caption = "Bottom axis format", .Cell = {7, 3}, .Parent = "SettingsLayout", .Property = "BottomAxis.AxisValuesFormat"},
            {.Kind = K::Label, .Name = "LabelAxisTitle", .Caption = "Title", .Cell = {8, 0}, .Parent = "SettingsLayout"},
            {.Kind = K::Edit, .Name = "EditLeftTitle", .Caption = "Left axis title", .Cell = {8, 1}, .Parent = "SettingsLayout", .Property = "LeftAxis.Title.Caption"},
            {.Kind = K::Edit, .Name = "EditBottomTitle", .Caption = "Bottom axis title", .Cell = {8, 3}, .Parent = "SettingsLayout", .Property = "BottomAxis.Title.Caption"},
            {.Kind = K::Button, .Name = "BtnLeftLFont", .Caption = "Font", .Hint = "Left axis labels font", .Accessible = "Left axis labels font", .Cell = {7, 2}, .Parent = "SettingsLayout"},
            {.Kind = K::Button, .Name = "BtnBottomLFont", .Caption = "Font", .Hint = "Bottom axis labels font", .Accessible = "Bottom axis labels font", .Cell = {7, 4}, .Parent = "SettingsLayout"},
            {.Kind = K::Button, .Name = "BtnLeftTFont", .Caption = "Font", .Hint = "Left axis title font", .Accessible = "Left axis title font", .Cell = {8, 2}, .Parent = "SettingsLayout"},
            {.Kind = K::Button, .Name = "BtnBottomTFont", .Caption = "Font", .Hint = "Bottom axis title font", .Accessible = "Bottom axis title font", .Cell = {8, 4}, .Parent = "SettingsLayout"},
            {.Kind = K::Label, .Name = "LabelGrid", .Caption = "Grid", .Cell = {9, 0}, .Parent = "SettingsLayout"},
            {.Kind = K::CheckBox, .Name = "CB_LeftGrid", .Caption = "visible", .Accessible = "Left axis grid visible", .Cell = {9, 1}, .Parent = "SettingsLayout", .Property = "LeftAxis.Grid.Visible"},
            {.Kind = K::CheckBox, .Name = "CB_BottomGrid", .Caption = "visible", .Accessible = "Bottom axis grid visible", .Cell = {9, 3}, .Parent = "SettingsLayout", .Property = "BottomAxis.Grid.Visible"},
            {.Kind = K::CheckBox, .Name = "CB_Border", .Caption = "Chart border visible", .Cell = {10, 0, 1, 2}, .Parent = "SettingsLayout", .Unbound = "a single border or none, of a style with more kinds"},
            {.Kind = K::CheckBox, .Name = "CB_bevel", .Caption = "Bevel", .Cell = {10, 2}, .Parent = "SettingsLayout", .Unbound = "sets the inner and outer bevels at once"},
            {.Kind = K::Button, .Name = "BtnColor", .Caption = "Color", .Hint = "Chart color", .Accessible = "Chart color", .Cell = {10, 3}, .Parent = "SettingsLayout"},
            {.Kind = K::Label, .Name = "LabelLegend", .Caption = "Legend", .Cell = {11, 0}, .Parent = "SettingsLayout"},
            {.Kind = K::CheckBox, .Name = "CB_Legend", .Caption = "visible", .Accessible = "Legend visible", .Cell = {11, 1}, .Parent = "SettingsLayout", .Property = "Legend.Visible"},
            {.Kind = K::Button, .Name = "BtnLegendFont", .Caption = "Font", .Hint = "Legend font", .Accessible = "Legend font", .Cell = {11, 2}, .Parent = "SettingsLayout"},
            {.Kind = K::Label, .Name = "LabelColorWidth", .Caption = "width", .Cell = {11, 3}, .Parent = "SettingsLayout"},
            {.Kind = K::Edit, .Name = "EditColorWidth", .Caption = "Legend symbol width", .Cell = {11, 4}, .Parent = "SettingsLayout", .Unbound = kPropEmptyPassed},
            {.Kind = K::Label, .Name = "LabelLegTitle", .Caption = "title", .Cell = {12, 0}, .Parent = "SettingsLayout"},
            {.Kind = K::Edit, .Name = "EditLegTitle", .Caption = "Legend title", .Cell = {12, 1, 1, 2}, .Parent = "SettingsLayout", .Unbound = "the first line of the legend's title, shown while the legend is"},
            {.Kind = K::Button, .Name = "BtnLoad", .Caption = "Load", .Hint = "Load setting from file", .Accessible = "Load setting from file", .Cell = {12, 3}, .Parent = "SettingsLayout"},
            {.Kind = K::Button, .Name = "BtnSave", .Caption = "Save", .Hint = "Save setting to file", .Accessible = "Save setting to file", .Cell = {12, 4}, .Parent = "SettingsLayout"},
            {.Kind = K::Label, .Name = "LabelSeries", .Caption = "Series", .Parent = "FormLayout", .Buddy = "ListSeries"},
            {.Kind = K::HBox, .Name = "SeriesRow", .Parent = "FormLayout", .Stretch = 1},
            {.Kind = K::ListBox, .Name = "ListSeries", .Caption = "Series", .Parent = "SeriesRow", .Stretch = 1,
             .Unbound = "picks the series the menu acts on"},
            {.Kind = K::VBox, .Name = "SeriesButtons", .Parent = "SeriesRow"},
            {.Kind = K::Button, .Name = "btnUp", .Caption = "Up", .Hint = "Move series up", .Accessible = "Move series up",
             .Parent = "SeriesButtons"},
            {.Kind = K::Button, .Name = "btnDown", .Caption = "Down", .Hint = "Move series down",
             .Accessible = "Move series down", .Parent = "SeriesButtons"},
            {.Kind = K::Button, .Name = "btnDelAll", .Caption = "Delete all", .Hint = "Delete all chart series",
             .Accessible = "Delete all chart series", .Parent = "SeriesButtons"},
            {.Kind = K::Button, .Name = "BtnEditor", .Caption = "Editor", .Parent = "SeriesButtons"},
            {.Kind = K::Stretch, .Parent = "SeriesButtons"},
            {.Kind = K::HBox, .Name = "BottomRow", .Parent = "FormLayout"},
            {.Kind = K::Stretch, .Parent = "BottomRow"},
            {.Kind = K::Button, .Name = "BtnClose", .Caption = "Close", .Parent = "BottomRow"},
        },
    };
    return table;
}

// The controls exist before the body runs, because form_ is built from the table in the
// initializer list. The build steps then store the control pointers, and ConnectControls has to
// come after them since it connects through those pointers.
TFormChartProp::TFormChartProp(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), form_(BuildForm(this, FormChartPropTable()))
{
    BuildSettings();
    // Made before any chart is set, because both SetChart and the handler for a vanished chart use
    // it without a null test.
    binder_ = std::make_unique<TFormBinder>(form_);
    // A chart that goes (its window closed) leaves the rows bound to nothing, and the window
    // closes with it: left up it would edit nothing and answer its next activation with a
    // warning.
    chart_.OnGone = [this](TComponent*) {
        binder_->Bind(nullptr);
        close();
    };
    BuildSeriesList();
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
    BuildPopup();
    ConnectControls();
    // Sets no minimum width on the window itself; resizeEvent holds the floor instead.
    setMinimumWidth(0);
    resize(MinimumWidth + 95, 640);
    FormChartProp = this;
}

TFormChartProp::~TFormChartProp()
{
    // Cleared only while it still refers to this window: another one built later has taken the
    // variable over, and it must stay reachable.
    if (FormChartProp == this) FormChartProp = nullptr;
}

// Stores pointers to the controls that code handles by name. Bound rows such as the axis limits
// have no field here, as the binder reaches them through the form.
void TFormChartProp::BuildSettings()
{
    // The headings of the sections are set in bold. The font is copied, changed and set again,
    // because a label hands out its font as read-only.
    for (const char* name : {"LabelTitle", "LabelLeftAxis", "LabelBottomAxis", "LabelLegend"}) {
        QLabel* label = form_.Get<QLabel>(name);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    MemoTitle = form_.Get<QPlainTextEdit>("MemoTitle");
    MemoTitle->setMaximumHeight(48);
    // A plain text edit has no signal for finished editing, as line edits have. The filter lets
    // eventFilter see the memo lose the focus, which is when the title is written.
    MemoTitle->installEventFilter(this);
    BtnTitleFont = form_.Get<QPushButton>("BtnTitleFont");
    CB_TitleAlignment = form_.Get<QComboBox>("CB_TitleAlignment");
    BtnLeftLFont = form_.Get<QPushButton>("BtnLeftLFont");
    BtnBottomLFont = form_.Get<QPushButton>("BtnBottomLFont");
    BtnLeftTFont = form_.Get<QPushButton>("BtnLeftTFont");
    BtnBottomTFont = form_.Get<QPushButton>("BtnBottomTFont");
    CB_Border = form_.Get<QCheckBox>("CB_Border");
    CB_bevel = form_.Get<QCheckBox>("CB_bevel");
    BtnColor = form_.Get<QPushButton>("BtnColor");
    BtnLegendFont = form_.Get<QPushButton>("BtnLegendFont");
    EditColorWidth = form_.Get<QLineEdit>("EditColorWidth");
    EditLegTitle = form_.Get<QLineEdit>("EditLegTitle");
    BtnLoad = form_.Get<QPushButton>("BtnLoad");
    BtnSave = form_.Get<QPushButton>("BtnSave");
}

void TFormChartProp::BuildSeriesList()
{
    ListSeries = form_.Get<QListWidget>("ListSeries");
    // Several lines can be selected for the sake of Merge; the other popup commands act on the
    // current row alone.
    ListSeries->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With this policy Qt emits customContextMenuRequested instead of showing a menu itself, and
    // ConnectControls opens the popup from that signal.
    ListSeries->setContextMenuPolicy(Qt::CustomContextMenu);
    btnUp = form_.Get<QPushButton>("btnUp");
    btnDown = form_.Get<QPushButton>("btnDown");
    btnDelAll = form_.Get<QPushButton>("btnDelAll");
    BtnEditor = form_.Get<QPushButton>("BtnEditor");
    chartEditor_ = std::make_unique<TChartEditor>();
    chartEditor_->Opener = this;
    BtnClose = form_.Get<QPushButton>("BtnClose");
}

// Builds the popup once; PopupSeriesPopup later hides and marks parts of it each time it opens.
// That code finds the style submenus by their position and the legend submenu by its caption, so
// entries can't be reordered or renamed here alone.
void TFormChartProp::BuildPopup()
{
    PopupSeries = new QMenu(this);
    PopupSeries->setObjectName("PopupSeries");
    // Adds one command. The handler is copied into the connection, because these helper lambdas
    // end with this function while the actions stay, and it runs inside RunHandler like the other
    // slots of the window.
    auto item = [this](QMenu* menu, const char* caption, auto handler) {
        QAction* action = menu->addAction(caption);
        connect(action, &QAction::triggered, this, [this, handler] { RunHandler([this, handler] { handler(this); }); });
        return action;
    };
    // Adds a Yes and a No item that call the same setter with true or false. MarkYesNo recognizes
    // the items by these captions.
    auto yesNo = [&](QMenu* menu, void (TFormChartProp::*setter)(bool)) {
        item(menu, "&Yes", [setter](TFormChartProp* f) { (f->*setter)(true); });
        item(menu, "&No", [setter](TFormChartProp* f) { (f->*setter)(false); });
    };
    // Adds one checkable item per caption. The loop index is both the position that gets marked
    // and the style value handed to the handler, so captions must stay in the order of the
    // enumeration.
    auto checkable = [&](QMenu* menu, const char* const* captions, int count, void (TFormChartProp::*handler)(int)) {
        for (int i = 0; i < count; ++i) {
            QAction* action = item(menu, captions[i], [handler, i](TFormChartProp* f) { (f->*handler)(i); });
            action->setCheckable(true);
        }
    };

    item(PopupSeries, "&Rename", [](TFormChartProp* f) { f->RenameClick(); });
    yesNo(PopupSeries->addMenu("&Active"), &TFormChartProp::SetActiveClick);
    // MarkYesNo looks for this very caption when the popup opens; a change here has to be repeated
    // in PopupSeriesPopup.
    yesNo(PopupSeries->addMenu("&Show in legend"), &TFormChartProp::ShowInLegendClick);
    item(PopupSeries, "&Color", [](TFormChartProp* f) { f->ColorClick(); });

    MenuLine = PopupSeries->addMenu("&Line series");
    // Must stay the first entry of the line menu, as the popup looks for the line styles at index
    // 0.
    checkable(MenuLine->addMenu("&Style"), kLineStyles, 7, &TFormChartProp::LineStyleClick);
    item(MenuLine, "&Width", [](TFormChartProp* f) { f->LineWidthClick(); });

    MenuPoint = PopupSeries->addMenu("&Point series");
    // Must stay the first entry of the point menu, where the popup marks the current point style.
    checkable(MenuPoint->addMenu("&Style"), kPointStyles, 9, &TFormChartProp::PointStyleClick);
    item(MenuPoint, "&Horizontal size", [](TFormChartProp* f) { f->PointSizeClick(true); });
    item(MenuPoint, "&Vertical size", [](TFormChartProp* f) { f->PointSizeClick(false); });
    item(MenuPoint, "Point to &arrow", [](TFormChartProp* f) { f->PointToArrowClick(); });

    MenuArrow = PopupSeries->addMenu("Arro&w series");
    item(MenuArrow, "&Width", [](TFormChartProp* f) { f->ArrowWidthClick(); });
    item(MenuArrow, "&Arrow size", [](TFormChartProp* f) { f->ArrowSizeClick(); });
    item(MenuArrow, "&Length multiplier", [](TFormChartProp* f) { f->LengthMultiplierClick(); });

    MenuShape = PopupSeries->addMenu("Chart s&hape");
    yesNo(MenuShape->addMenu("&Transparant"), &TFormChartProp::ShapeTransparentClick);
    // Second entry of the shape menu: the popup marks the brush style at index 1, so an item put
    // in front of it would shift the lookup to the wrong entry.
    checkable(MenuShape->addMenu("&Brush"), kBrushStyles, 8, &TFormChartProp::BrushStyleClick);
    item(MenuShape, "&Font", [](TFormChartProp* f) { f->ShapeFontClick(); });
    item(MenuShape, "Te&xt", [](TFormChartProp* f) { f->ShapeTextClick(); });
    item(MenuShape, "Bit&map", [](TFormChartProp* f) { f->ShapeBitmapClick(); });
    // Kept in a field because the popup shows it only for a shape whose brush has a bitmap.
    ItemClearBitmap = item(MenuShape, "&Clear bitmap", [](TFormChartProp* f) { f->ShapeClearBitmapClick(); });
    QMenu* outline = MenuShape->addMenu("Outline");
    item(outline, "On", [](TFormChartProp* f) { f->ShapeOutlineClick(true); });
    item(outline, "Off", [](TFormChartProp* f) { f->ShapeOutlineClick(false); });

    MenuBar = PopupSeries->addMenu("Bar series");
    item(MenuBar, "Marked", [](TFormChartProp* f) { f->BarMarkedClick(); });
    item(MenuBar, "Width", [](TFormChartProp* f) { f->BarWidthClick(); });
    // Third entry of the bar menu, found at index 2 when the popup marks the brush style. It
    // shares handler and captions with the brush menu of shapes.
    checkable(MenuBar->addMenu("Brush"), kBrushStyles, 8, &TFormChartProp::BrushStyleClick);

    AnalysisSeparator = PopupSeries->addSeparator();
    item(PopupSeries, "Add regression", [](TFormChartProp* f) { f->AddRegressionClick(); });
    MenuStatistics = PopupSeries->addMenu("Statistics");
    item(MenuStatistics, "&Basic statistics", [](TFormChartProp* f) { f->BasicStatisticsClick(); });
    item(MenuStatistics, "Y is weight (&Histogram)", [](TFormChartProp* f) { f->HistogramClick(); });
    item(MenuStatistics, "&Correlation", [](TFormChartProp* f) { f->CorrelationClick(); });
    item(MenuStatistics, "Broken line regression", [](TFormChartProp* f) { f->BrokenLineClick(); });
    // The number is the axis passed on to the transformation window: 0 for X, 1 for Y in the next
    // line.
    item(PopupSeries, "X value transformation", [](TFormChartProp* f) { f->TransformClick(0); });
    item(PopupSeries, "Y value transformation", [](TFormChartProp* f) { f->TransformClick(1); });
    item(PopupSeries, "Save data", [](TFormChartProp* f) { f->SaveDataClick(); });
    PopupSeries->addSeparator();
    item(PopupSeries, "&Delete", [](TFormChartProp* f) { f->DeleteClick(); });
    ItemMerge = item(PopupSeries, "&Merge", [](TFormChartProp* f) { f->MergeClick(); });
}

void TFormChartProp::ConnectControls()
{
    // Each control writes to the bound chart; without one there is nothing to write to.
    auto onChart = [this](auto write) {
        // Wraps a write to the chart as a slot. The chart is looked up when the signal arrives and
        // not when it is connected, so the connections stay valid after SetChart and do nothing
        // once the chart is gone.
        return [this, write] {
            RunHandler([this, write] {
                if (TCustomChart* chart = chart_.Get()) write(*chart);
            });
        };
    };
    connect(BtnTitleFont, &QPushButton::clicked, this, onChart([](TCustomChart& c) { EditFont(*c.Title()->Font()); }));
    // The signal activated comes from the user's choice only, whereas setting the index in code
    // doesn't emit it. FillSettings can thus fill the box without writing back to the chart;
    // clicked and editingFinished serve the other controls in the same way.
    connect(CB_TitleAlignment, qOverload<int>(&QComboBox::activated), this, onChart([this](TCustomChart& c) {
                const int index = CB_TitleAlignment->currentIndex();
                if (index >= 0) c.Title()->SetAlignment(kAlignmentOf[index]);
            }));

    // Pairs an axis getter with its two font buttons. The getter is a member pointer, applied to
    // whichever chart is bound at the time of the click.
    struct TAxisFonts {
        TChartAxis* (TCustomAxisPanel::*Axis)() const;
        QPushButton *LabelsFont, *TitleFont;
    };
    const TAxisFonts axes[] = {
        {&TCustomAxisPanel::LeftAxis, BtnLeftLFont, BtnLeftTFont},
        {&TCustomAxisPanel::BottomAxis, BtnBottomLFont, BtnBottomTFont},
    };
    for (const TAxisFonts& a : axes) {
        // Copied into a local so that the slots capture the getter by value; the array and its
        // entries are gone by the time a button is clicked.
        auto axisOf = a.Axis;
        connect(a.LabelsFont, &QPushButton::clicked, this,
                onChart([this, axisOf](TCustomChart& c) { AxisFontClick((c.*axisOf)(), true); }));
        connect(a.TitleFont, &QPushButton::clicked, this,
                onChart([this, axisOf](TCustomChart& c) { AxisFontClick((c.*axisOf)(), false); }));
    }

    connect(CB_Border, &QCheckBox::clicked, this,
            onChart([this](TCustomChart& c) { c.SetBorderStyle(CB_Border->isChecked() ? 1 : 0); }));
    connect(BtnLegendFont, &QPushButton::clicked, this, Guarded(this, &TFormChartProp::BtnLegendFontClick));
    connect(EditLegTitle, &QLineEdit::editingFinished, this,
            onChart([this](TCustomChart& c) { c.Legend()->GetTitle()->AssignText(EditLegTitle->text().toStdString()); }));
    connect(EditColorWidth, &QLineEdit::editingFinished, this, onChart([this](TCustomChart& c) {
                const std::string text = EditColorWidth->text().toStdString();
                // An emptied box leaves the width as it was, instead of sending an empty text to
                // StrToInt.
                if (!text.empty()) c.Legend()->SetColorWidth(StrToInt(text));
            }));
    connect(CB_bevel, &QCheckBox::clicked, this, Guarded(this, &TFormChartProp::CB_bevelClick));
    connect(BtnColor, &QPushButton::clicked, this, onChart([](TCustomChart& c) {
                // The dialog changes this copy, and the chart gets the color only when the choice
                // was accepted.
                TColor colour = c.Color();
                if (EditColor(colour)) c.SetColor(colour);
            }));
    connect(BtnLoad, &QPushButton::clicked, this, Guarded(this, &TFormChartProp::BtnLoadClick));
    connect(BtnSave, &QPushButton::clicked, this, Guarded(this, &TFormChartProp::BtnSaveClick));
    connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);

    connect(ListSeries, &QListWidget::currentRowChanged, this, Guarded(this, &TFormChartProp::ListSeriesClick));
    connect(ListSeries, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        RunHandler([this, at] {
            // Without a current row there is nothing to act on, so no popup opens; ListSeriesClick
            // keeps this flag. The two calls that follow set up visibility and marks and so have
            // to run before the menu is shown.
            if (!popupAttached_) return;
            ListSeriesContextPopup();
            PopupSeriesPopup();
            // For a scrolling view Qt reports the position relative to the viewport, so the
            // viewport and not the list converts it to screen coordinates.
            PopupSeries->popup(ListSeries->viewport()->mapToGlobal(at));
        });
    });
    connect(btnUp, &QPushButton::clicked, this, Guarded(this, &TFormChartProp::btnUpClick));
    connect(btnDown, &QPushButton::clicked, this, Guarded(this, &TFormChartProp::btnDownClick));
    connect(btnDelAll, &QPushButton::clicked, this, Guarded(this, &TFormChartProp::btnDelAllClick));
    connect(BtnEditor, &QPushButton::clicked, this, Guarded(this, &TFormChartProp::BtnEditorClick));
}

// ---------------------------------------------------------------- window events

void TFormChartProp::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The event comes on gaining and on losing activation; isActiveWindow picks the first.
    // Settings and list are then read anew from the chart.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) RunHandler([this] { FormActivate(); });
}

void TFormChartProp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizing here causes a second resize event, whose width equals MinimumWidth and fails this
    // test, so the recursion ends after one step. The height the user chose is kept.
    if (event->size().width() < MinimumWidth) resize(MinimumWidth, event->size().height());
}

bool TFormChartProp::eventFilter(QObject* watched, QEvent* event)
{
    // The title is written as the memo loses the focus. The event is still passed on below, so
    // that the memo handles its own focus change.
    if (watched == MemoTitle && event->type() == QEvent::FocusOut) RunHandler([this] { MemoTitleExit(); });
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- settings

void TFormChartProp::FormActivate()
{
    TCustomChart* chart = chart_.Get();
    // Happens when the window is shown or activated with no chart set, for instance after
    // ShowChartProperties was given a null chart.
    if (!chart) {
        UiServices().ShowWarning("No initialization of the form");
        close();
        return;
    }
    FillSettings(*chart);
    FillSeriesList(*chart);
}

// Copies the state of the chart into the controls. Bound rows are filled through the binder, the
// others by hand here, each matching a handler that writes the value back.
void TFormChartProp::FillSettings(TCustomChart& chart)
{
    TChartTitle& title = *chart.Title();
    QStringList lines;
    for (int i = 0; i < title.Lines().Count(); ++i) lines << QText(title.Lines()[i]);
    MemoTitle->setPlainText(lines.join('\n'));
    const TAlignment alignment = title.Alignment();
    // The inverse of kAlignmentOf: left is item 1, right is item 2, and anything else shows as
    // item 0, center.
    CB_TitleAlignment->setCurrentIndex(alignment == taLeftJustify ? 1 : alignment == taRightJustify ? 2 : 0);
    // Attaches the bound rows to this chart. From then on the binder has an object, which is what
    // SetChart tests before it binds again.
    binder_->Bind(&chart);
    CB_Border->setChecked(chart.GetBorderStyle() == 1);
    TChartLegend& legend = *chart.Legend();
    // The title box stays empty while the legend is hidden, and otherwise shows just the first
    // line of the title.
    EditLegTitle->setText(legend.Visible() ? QText(legend.GetTitle()->ReadFirstLine()) : QString());
    EditColorWidth->setText(QString::number(legend.ColorWidth()));
    // Either bevel counts as on. CB_bevelClick sets the inner one to none in both directions, so
    // that a cleared box also reads back as cleared.
    CB_bevel->setChecked(chart.BevelInner() != bvNone || chart.BevelOuter() != bvNone);
}

// Replaces the chart the window edits. A window whose rows have not been bound yet is left alone
// here, as its first FormActivate binds them; that call also refills the series list, which this
// method doesn't touch.
void TFormChartProp::SetChart(TCustomChart* chart)
{
    chart_.Set(chart);
    // Rows bound to the chart before would write to it until the window is activated again.
    if (binder_->Object()) binder_->Bind(chart);
}

void TFormChartProp::AxisFontClick(TChartAxis* axis, bool labels)
{
    // The flag chooses between the fonts of the axis labels and the axis title; both are edited in
    // place.
    EditFont(labels ? *axis->Labels().Font() : *axis->GetTitle()->Font());
}

void TFormChartProp::MemoTitleExit()
{
    // The memo can lose the focus because the window closes after its chart has gone, so a missing
    // chart is a normal case here and raises no warning.
    TCustomChart* chart = chart_.Get();
    if (!chart) return;
    TStringList lines;
    lines.SetText(MemoTitle->toPlainText().toStdString());
    chart->Title()->SetLines(lines);
}

// Sets the legend font and lets a visible legend title follow it, one size larger: choosing size 8
// gives a title of size 9.
void TFormChartProp::BtnLegendFontClick()
{
    TCustomChart* chart = chart_.Get();
    if (!chart) return;
    TChartLegend& legend = *chart->Legend();
    TFontChoice choice;
    if (!ChooseFont(*legend.Font(), choice)) return;
    FontFromBlock(*legend.Font(), BlockOf(choice));
    TLegendTitle* title = legend.PeekTitle();
    if (title && title->Visible()) {
        // Raised only after the legend font was set from the same record, so the larger size
        // reaches the title alone.
        ++choice.Size;
        FontFromBlock(*title->Font(), BlockOf(choice));
    }
}

// Switches the bevel. Each time it is turned on the width moves one step, from 1 up to 5 and then
// back to 1, so clicking off and on repeatedly walks through the widths. Turning it off leaves the
// width, and the next step goes on from there.
void TFormChartProp::CB_bevelClick()
{
    TCustomChart* chart = chart_.Get();
    if (!chart) return;
    if (CB_bevel->isChecked()) {
        chart->SetBevelWidth(chart->BevelWidth() > 4 ? 1 : chart->BevelWidth() + 1);
        chart->SetBevelOuter(bvRaised);
    } else {
        chart->SetBevelOuter(bvNone);
    }
    chart->SetBevelInner(bvNone);
}

void TFormChartProp::BtnLoadClick()
{
    TCustomChart* chart = chart_.Get();
    if (!chart) return;
    TFileDialogOptions dialog;
    dialog.Title = "Load setting from file";
    dialog.Filter = "Setting file|*.gsf|Any file|*.*";
    if (!UiServices().OpenFileDialog(dialog)) return;
    LoadChartSettings(*chart, dialog.FileName);
    // Loaded settings may touch anything on display, so the whole window is refilled rather than
    // single controls.
    FormActivate();
}

void TFormChartProp::BtnSaveClick()
{
    TFileDialogOptions dialog;
    dialog.Title = "Save setting to file";
    dialog.Filter = "Setting file|*.gsf|Any file|*.*";
    dialog.DefaultExt = "gsf";
    // The chart is tested first, so that without one no file dialog appears.
    if (!chart_.Get() || !UiServices().SaveFileDialog(dialog)) return;
    TChartUseFlags flags;
    // The flags start with everything in use, and DefineChartTypeUse then takes them as its
    // starting point; the result decides which settings are saved.
    SetAllUseFlags(flags);
    DefineChartTypeUse(flags);
    // The chart may have gone while the dialogs were open.
    if (TCustomChart* chart = chart_.Get()) SaveChartSettings(*chart, dialog.FileName, flags);
}

// ---------------------------------------------------------------- series list

void TFormChartProp::FillSeriesList(TCustomChart& chart)
{
    // Deletes the old lines, so pointers to list items taken before a refill are no longer valid
    // after it.
    ListSeries->clear();
    for (int i = 0; i < chart.CountSeries(); ++i) {
        auto* series = dynamic_cast<TChartSeries*>(chart.GetSeries(i));
        // Series of other types get no line, which means that a row and a chart index can differ.
        // If the series at index 1 is passed over, row 1 stands for index 2; the line therefore
        // stores its own position.
        if (!series) continue;
        auto* line = new TSeriesLine(i, series);
        line->setText(QText(LineText(i, *series)));
        // The list takes ownership of the line, and clear() deletes it later.
        ListSeries->addItem(line);
    }
    // Called directly because the new list may have no change of current row to report, and the
    // buttons and the popup flag have to fit the new lines anyway.
    ListSeriesClick();
}

// Adjusts what depends on the current row. In a list of three, row 0 allows only Down, row 2 only
// Up, and row -1 (none) disables both as well as the popup.
void TFormChartProp::ListSeriesClick()
{
    const int row = ListSeries->currentRow();
    popupAttached_ = row >= 0;
    btnUp->setEnabled(row > 0);
    btnDown->setEnabled(row >= 0 && row < ListSeries->count() - 1);
}

// Merge needs at least two selected lines and is hidden below that.
void TFormChartProp::ListSeriesContextPopup() { ItemMerge->setVisible(ListSeries->selectedItems().size() > 1); }

// Null for a row that doesn't exist and also for a line whose series has been freed, so callers
// need just one test.
TChartSeries* TFormChartProp::SeriesOfLine(int row) const
{
    const TSeriesLine* line = LineAt(ListSeries, row);
    return line ? line->Series.Get() : nullptr;
}

// The series of the current row, which is not necessarily the only one selected. Without a chart
// the answer is null even if the line still refers to a living series.
TChartSeries* TFormChartProp::SelectedSeries() const
{
    if (!chart_.Get()) return nullptr;
    return SeriesOfLine(ListSeries->currentRow());
}

// Runs a command on the current series, or does nothing when there is none. The popup commands go
// through it so that they need no null test of their own.
template <class F>
void TFormChartProp::WithSelected(F&& command)
{
    if (TChartSeries* series = SelectedSeries()) command(*series);
}

// Fits the popup to the current series just before it opens: it shows the one submenu of the
// series' kind and marks the present styles. Doing this on each opening keeps the marks right
// after changes made elsewhere.
void TFormChartProp::PopupSeriesPopup()
{
    TChartSeries* series = SelectedSeries();
    // Without a series the kind is None, which matches no entry of the table below, so all five
    // type submenus are hidden.
    const TSeriesKindMenu kind = series ? SeriesKindOf(series).Menu : TSeriesKindMenu::None;
    const std::pair<QMenu*, TSeriesKindMenu> menus[] = {
        {MenuArrow, TSeriesKindMenu::Arrow}, {MenuPoint, TSeriesKindMenu::Point}, {MenuLine, TSeriesKindMenu::Line},
        {MenuBar, TSeriesKindMenu::Bar},     {MenuShape, TSeriesKindMenu::Shape},
    };
    for (const auto& [menu, menuKind] : menus) menu->menuAction()->setVisible(kind == menuKind);
    // The statistics need three points or more; below that the submenu is hidden.
    MenuStatistics->menuAction()->setVisible(series && series->PointCount() > 2);
    if (!series) return;
    MarkYesNo(PopupSeries, "&Show in legend", series->ShowInLegend());

    // Marks by position: the style value is the index of its item. A value outside the list leaves
    // all items unmarked.
    auto mark = [](QMenu* styles, int checked) {
        const QList<QAction*> actions = styles->actions();
        for (int i = 0; i < actions.size(); ++i) actions[i]->setChecked(i == checked);
    };
    // Fetches a style submenu by its place in the parent menu. The indices used below (0 for
    // points and lines, 2 for bars, 1 for shapes) repeat the order in which BuildPopup adds the
    // entries.
    auto submenu = [](QMenu* menu, int index) { return menu->actions()[index]->menu(); };
    switch (kind) {
    case TSeriesKindMenu::Point:
        // The cast is possible because SeriesKindOf gives Point only to a TPointSeries.
        mark(submenu(MenuPoint, 0), static_cast<TCustomSeries*>(series)->Pointer().Style());
        break;
    case TSeriesKindMenu::Line:
        mark(submenu(MenuLine, 0), series->Pen().Style());
        break;
    case TSeriesKindMenu::Bar:
        mark(submenu(MenuBar, 2), series->Brush().Style());
        break;
    case TSeriesKindMenu::Shape:
        mark(submenu(MenuShape, 1), series->Brush().Style());
        ItemClearBitmap->setVisible(series->Brush().Bitmap() != nullptr);
        break;
    default:
        break;
    }
}

// Moves the current series by step rows, a negative step going up, by exchanging it with the
// series of the target row. Nothing changes unless both rows hold a living series that is still in
// the chart.
void TFormChartProp::MoveSelected(int step)
{
    TCustomChart* chart = chart_.Get();
    TChartSeries* series = SelectedSeries();
    if (!chart || !series) return;
    const int row = ListSeries->currentRow();
    const int target = row + step;
    if (target < 0 || target >= ListSeries->count()) return;
    TChartSeries* other = SeriesOfLine(target);
    if (!other) return;
    // The indices are asked from the series and not taken from the rows or the stored positions:
    // rows skip some series, and positions keep the state of the last fill.
    const int from = series->GetSeriesIndex();
    const int to = other->GetSeriesIndex();
    if (from < 0 || to < 0) return;
    chart->ExchangeSeries(from, to);
    // takeItem hands the line over without deleting it, so the same object, with its series
    // reference, goes back in at the new row.
    QListWidgetItem* line = ListSeries->takeItem(row);
    ListSeries->insertItem(target, line);
    // The current row follows the moved series, so that pressing the button again moves the same
    // one further.
    ListSeries->setCurrentRow(target);
    chart->Invalidate();
    // While the line was out of the list, its signals may have set the buttons for one row fewer;
    // this sets them for the complete list.
    ListSeriesClick();
}

void TFormChartProp::BtnEditorClick()
{
    TCustomChart* chart = chart_.Get();
    if (!chart) return;
    chartEditor_->SetChart(chart);
    chartEditor_->Execute();
    // The editor may have changed anything this dialog shows.
    if (chart_.Get()) FormActivate();
}

void TFormChartProp::btnDelAllClick()
{
    TCustomChart* chart = chart_.Get();
    if (!chart) return;
    // Counts down because each freed series leaves the chart and shortens its list; counting up
    // would skip every second one. This also frees the series that have no line in the window.
    for (int i = chart->CountSeries() - 1; i >= 0; --i) FreeComponent(chart->GetSeries(i));
    ListSeries->clear();
    ListSeriesClick();
}

// Heads the input boxes, for example "Line series [2] Growth". The number is the row in the list,
// and without a series the title part is empty.
std::string TFormChartProp::SeriesCaption(const char* kind) const
{
    const TChartSeries* series = SelectedSeries();
    return std::string(kind) + " [" + IntToStr(ListSeries->currentRow()) + "] " + (series ? SeriesTitleOrName(*series, false) : "");
}

// ---------------------------------------------------------------- popup commands

void TFormChartProp::RenameClick()
{
    WithSelected([this](TChartSeries& series) {
        const int row = ListSeries->currentRow();
        // The box starts from the real title. For an untitled series that is empty, although its
        // line shows a substitute name.
        std::string title = series.Title();
        if (!UiServices().InputQuery("Rename", "Series title [" + IntToStr(row) + "]", title)) return;
        series.SetTitle(title);
        // Looked up after the input box has closed: when this window becomes active again it can
        // refill the list, and a pointer taken earlier would then refer to a deleted line.
        auto* line = LineAt(ListSeries, row);
        line->setText(QText(LineText(line->Position, series)));
    });
}

void TFormChartProp::SetActiveClick(bool active)
{
    WithSelected([active](TChartSeries& series) { series.SetActive(active); });
}

void TFormChartProp::ShowInLegendClick(bool show)
{
    WithSelected([show](TChartSeries& series) { series.SetShowInLegend(show); });
}

void TFormChartProp::ColorClick()
{
    WithSelected([](TChartSeries& series) {
        TColor colour = series.GetSeriesColor();
        if (EditColor(colour)) series.SetSeriesColor(colour);
    });
}

// The kind is tested again here, independently of the popup, so a call for another kind of series
// changes nothing.
void TFormChartProp::LineStyleClick(int style)
{
    WithSelected([style](TChartSeries& series) {
        if (SeriesKindOf(&series).Menu == TSeriesKindMenu::Line) series.Pen().SetStyle(static_cast<TPenStyle>(style));
    });
}

void TFormChartProp::LineWidthClick()
{
    WithSelected([this](TChartSeries& series) {
        if (SeriesKindOf(&series).Menu != TSeriesKindMenu::Line) return;
        std::string width = IntToStr(series.Pen().Width());
        if (!UiServices().InputQuery(SeriesCaption("Line series"), "Pen width", width)) return;
        series.Pen().SetWidth(StrToInt(width));
    });
}

void TFormChartProp::PointStyleClick(int style)
{
    WithSelected([style](TChartSeries& series) {
        if (auto* points = dynamic_cast<TPointSeries*>(&series))
            points->Pointer().SetStyle(static_cast<TSeriesPointerStyle>(style));
    });
}

// Changes one dimension of the point marks, the horizontal one for true and the vertical one for
// false; the other keeps its size.
void TFormChartProp::PointSizeClick(bool horizontal)
{
    WithSelected([this, horizontal](TChartSeries& series) {
        auto* points = dynamic_cast<TPointSeries*>(&series);
        if (!points) return;
        TSeriesPointer& pointer = points->Pointer();
        std::string size = IntToStr(horizontal ? pointer.HorizSize() : pointer.VertSize());
        if (!UiServices().InputQuery(SeriesCaption("Point series"),
                                     horizontal ? "Horizontal size of marks" : "Vertical size of marks", size))
            return;
        const int value = StrToInt(size);
        horizontal ? pointer.SetHorizSize(value) : pointer.SetVertSize(value);
    });
}

// Replaces a point series by arrows that run from a common origin to each point, with the length
// scaled by the multiplier. With origin (1, 1) and multiplier 2, the point (3, 4) gives an arrow
// from (1, 1) to (5, 7). Cancelling a question takes its default and goes on; it doesn't stop the
// conversion.
void TFormChartProp::PointToArrowClick()
{
    TCustomChart* chart = chart_.Get();
    auto* points = dynamic_cast<TPointSeries*>(SelectedSeries());
    // The cast above turns a missing selection into null as well, and a series that already
    // consists of arrows is left as it is.
    if (!chart || !points || dynamic_cast<TArrowSeries*>(points)) return;
    const std::string caption = "Arrow common parameters";
    const double ox = StrToFloat(Ask(caption, "Origin - X", "0"));
    const double oy = StrToFloat(Ask(caption, "Origin - Y", "0"));
    const double m = StrToFloat(Ask(caption, "Multiplier", LocaleOne()));
    const int width = StrToInt(Ask(caption, "Line width", "1"));

    // Given the owner of the point series, because the arrows take its place and should live as
    // long as it would have.
    auto* arrows = new TArrowSeries(points->Owner());
    arrows->SetTitle(points->Title());
    arrows->SetShowInLegend(false);
    arrows->SetParentChart(chart);
    arrows->Pointer().Pen().SetStyle(psSolid);
    arrows->Pointer().Pen().SetWidth(width);
    // The head is four times the line width in both directions, so a width of 2 gives a head of 8.
    // ArrowWidthClick keeps the same ratio.
    arrows->SetArrowWidth(4 * width);
    arrows->SetArrowHeight(4 * width);
    for (int i = 0; i < points->PointCount(); ++i) {
        const double x = points->XValues()->GetValueAt(i), y = points->YValues()->GetValueAt(i);
        arrows->AddArrow(ox, oy, ox + (x - ox) * m, oy + (y - oy) * m, {}, clDefault);
    }
    // Freed only now, as the loop above still reads its points. The line of this series is then
    // dead, so the list is filled again.
    FreeComponent(points);
    FillSeriesList(*chart);
}

void TFormChartProp::ArrowWidthClick()
{
    WithSelected([](TChartSeries& series) {
        auto* arrows = dynamic_cast<TArrowSeries*>(&series);
        if (!arrows) return;
        std::string width = IntToStr(arrows->Pointer().Pen().Width());
        if (!UiServices().InputQuery("Arrow common parameters", "Line width", width)) return;
        const int value = StrToInt(width);
        arrows->Pointer().Pen().SetWidth(value);
        // Changing the line width also resets the head to four times that width, which replaces a
        // size set by ArrowSizeClick. To have both, set the width first.
        arrows->SetArrowWidth(4 * value);
        arrows->SetArrowHeight(4 * value);
    });
}

void TFormChartProp::ArrowSizeClick()
{
    WithSelected([](TChartSeries& series) {
        auto* arrows = dynamic_cast<TArrowSeries*>(&series);
        if (!arrows) return;
        // The box shows the head's width alone, but the answer is written to width and height, so
        // a head with different sides becomes even.
        std::string size = IntToStr(arrows->ArrowWidth());
        if (!UiServices().InputQuery("Arrow common parameters", "Arrow size", size)) return;
        const int value = StrToInt(size);
        arrows->SetArrowWidth(value);
        arrows->SetArrowHeight(value);
    });
}

void TFormChartProp::LengthMultiplierClick()
{
    WithSelected([this](TChartSeries& series) {
        auto* arrows = dynamic_cast<TArrowSeries*>(&series);
        if (!arrows) return;
        // The factor is not stored with the series, so the question begins at 1 each time and the
        // answer applies to the present length: 2 followed by 0.5 returns to the start.
        std::string text = LocaleOne();
        if (!UiServices().InputQuery("Arrow common parameters", "Multiplier", text)) return;
        const double m = StrToFloat(text);
        if (m == 1) return;
        TChartValueList &xs = *arrows->StartXValues(), &ys = *arrows->StartYValues();
        TChartValueList &ex = *arrows->EndXValues(), &ey = *arrows->EndYValues();
        for (int i = 0; i < arrows->PointCount(); ++i) {
            // The start stays and the end moves along the arrow: from start 1 and end 3, a factor
            // of 2 gives 1 + 2 * 2 = 5. A factor of 0 puts the end on the start, and no later
            // factor can stretch it again.
            ex.SetValueAt(i, xs.GetValueAt(i) + (ex.GetValueAt(i) - xs.GetValueAt(i)) * m);
            ey.SetValueAt(i, ys.GetValueAt(i) + (ey.GetValueAt(i) - ys.GetValueAt(i)) * m);
        }
        // The values were changed directly in the lists, so the series and the chart are told to
        // draw themselves again.
        arrows->RequestRepaint();
        if (TCustomChart* chart = chart_.Get()) chart->Invalidate();
    });
}

void TFormChartProp::ShapeTransparentClick(bool transparent)
{
    WithSelected([transparent](TChartSeries& series) {
        if (auto* shape = dynamic_cast<TChartShape*>(&series)) shape->SetTransparent(transparent);
    });
}

void TFormChartProp::BrushStyleClick(int style)
{
    WithSelected([style](TChartSeries& series) {
        const TSeriesKindMenu kind = SeriesKindOf(&series).Menu;
        // Shapes and bars share this handler through their two brush menus; other kinds are left
        // alone.
        if (kind == TSeriesKindMenu::Shape || kind == TSeriesKindMenu::Bar)
            series.Brush().SetStyle(static_cast<TBrushStyle>(style));
    });
}

void TFormChartProp::ShapeFontClick()
{
    WithSelected([](TChartSeries& series) {
        if (auto* shape = dynamic_cast<TChartShape*>(&series)) EditFont(shape->Font());
    });
}

void TFormChartProp::ShapeTextClick()
{
    WithSelected([](TChartSeries& series) {
        auto* shape = dynamic_cast<TChartShape*>(&series);
        if (!shape) return;
        // The editor works on a copy of the lines, and the shape gets them only when EditTextLines
        // returns true.
        TStringList lines = shape->Text();
        if (EditTextLines(lines, "Edit chart shape text")) shape->SetText(lines);
    });
}

void TFormChartProp::ShapeBitmapClick()
{
    WithSelected([](TChartSeries& series) {
        auto* shape = dynamic_cast<TChartShape*>(&series);
        if (!shape) return;
        TFileDialogOptions dialog;
        dialog.Filter = "Bitmaps (*.bmp)|*.bmp";
        if (!UiServices().OpenFileDialog(dialog)) return;
        std::string bytes;
        {
            // The block ends the stream's life before the image is decoded, so the file is not
            // held open any longer than the reading takes.
            TFileStream file(dialog.FileName, fmOpenRead);
            bytes.resize(static_cast<std::size_t>(file.Size()));
            file.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        }
        const QImage image = ReadBitmapData(bytes);
        shape->Brush().SetBitmap(nullptr);
        shape->Brush().SetBitmap(&image);
    });
}

void TFormChartProp::ShapeClearBitmapClick()
{
    WithSelected([](TChartSeries& series) {
        if (auto* shape = dynamic_cast<TChartShape*>(&series)) shape->Brush().SetBitmap(nullptr);
    });
}

void TFormChartProp::ShapeOutlineClick(bool on)
{
    WithSelected([on](TChartSeries& series) {
        // Turning the outline on gives a solid line, so a dashed style from before is not brought
        // back by switching off and on.
        if (dynamic_cast<TChartShape*>(&series)) series.Pen().SetStyle(on ? psSolid : psClear);
    });
}

void TFormChartProp::BarMarkedClick()
{
    WithSelected([](TChartSeries& series) {
        if (auto* bar = dynamic_cast<TBarSeries*>(&series)) bar->Marks().SetVisible(!bar->Marks().Visible());
    });
}

void TFormChartProp::BarWidthClick()
{
    WithSelected([](TChartSeries& series) {
        auto* bar = dynamic_cast<TBarSeries*>(&series);
        if (!bar) return;
        std::string width = IntToStr(bar->CustomBarWidth());
        if (!UiServices().InputQuery("Bar width", "Size in pixels", width)) return;
        const int value = StrToInt(width);
        // A width of 0 or below is passed over and the bars keep the width they had.
        if (value > 0) bar->SetCustomBarWidth(value);
    });
}

// ---------------------------------------------------------------- analysis commands

namespace {
// Copies the first count values out of the list. The count must not exceed the length of the list;
// the callers pass the number of points of the same series.
std::vector<double> ValuesOf(const TChartValueList& list, int count)
{
    return {list.Values(), list.Values() + count};
}
}  // namespace

void TFormChartProp::AddRegressionClick()
{
    TCustomChart* chart = chart_.Get();
    TChartSeries* series = SelectedSeries();
    if (!chart || !series) return;
    // Parented to the main form when there is one, and not to this window, so destroying the
    // properties window doesn't destroy the regression window with it.
    auto* form = new TFormAddRegression(Application() ? Application()->MainForm() : nullptr);
    form->SetSeriesTitle(series->Title());
    const TChartValueList &xs = *series->XValues(), &ys = *series->YValues();
    // The points are handed over one by one before the form is shown, so it already has its data
    // when it appears.
    for (int i = 0; i < series->PointCount(); ++i) form->AddDataPoint(xs.GetValueAt(i), ys.GetValueAt(i));
    form->SetChart(chart);
    ShowOwned(form, this);
}

void TFormChartProp::BasicStatisticsClick()
{
    WithSelected([this](TChartSeries& series) {
        // Copied, since the quantile question may outlive the series; the order does not matter.
        const int n = series.PointCount();
        const std::vector<double> xs = ValuesOf(*series.XValues(), n), ys = ValuesOf(*series.YValues(), n);
        ShowBasicStatistics("Statistics: " + series.Title(), xs, ys, this);
    });
}

void TFormChartProp::HistogramClick()
{
    TChartSeries* series = SelectedSeries();
    if (!series) return;
    // The quantile question below may outlive the series: everything needed is read first.
    const std::string caption = "Histogram: " + series->Title();
    const std::vector<double> xs = ValuesOf(*series->XValues(), series->PointCount());
    const std::vector<double> weights = ValuesOf(*series->YValues(), series->PointCount());
    THistogram histogram;
    // Checked before the question about quantiles, so the user isn't asked for a probability when
    // the weights allow no histogram.
    if (!WeightedHistogram(xs, weights, histogram)) {
        UiServices().ShowWarning(ZeroWeightTotalText);
        return;
    }
    AskQuantileProbability();
    // Uses the total that WeightedHistogram left in the record and the probability settled by the
    // question just before, so these three calls can't change places.
    HistogramQuantiles(xs, weights, QuantileProbability, histogram);
    // The upper quantile is passed ahead of the lower one and the maximum ahead of the minimum.
    // They are neighbors in the call, so a swap would go unnoticed by the compiler.
    ShowHistogram(caption, histogram.Count, histogram.UpperQuantile, histogram.LowerQuantile, histogram.Maximum,
                  histogram.Minimum, static_cast<double>(histogram.StdDev), static_cast<double>(histogram.Average),
                  static_cast<double>(histogram.WeightTotal), this);
}

void TFormChartProp::CorrelationClick()
{
    WithSelected([this](TChartSeries& series) {
        TStatistics engine;
        engine.Reserve(series.PointCount());
        const TChartValueList &xs = *series.XValues(), &ys = *series.YValues();
        for (int i = 0; i < series.PointCount(); ++i) engine.AddPoint(xs.GetValueAt(i), ys.GetValueAt(i));
        engine.Calculate(1);
        // When the results are not finite numbers, the engine's own message is shown in place of a
        // results window.
        if (engine.CalculationStatus() == TRegressionStatus::NotFinite) {
            UiServices().ShowWarning(engine.CalculationMessage());
            return;
        }
        ShowCorrelation("Correlation: " + series.Title(), engine, this);
    });
}

void TFormChartProp::BrokenLineClick()
{
    TCustomChart* chart = chart_.Get();
    TChartSeries* series = SelectedSeries();
    if (chart && series) ShowBrokenLine(chart, series, this);
}

void TFormChartProp::TransformClick(int axis)
{
    WithSelected([this, axis](TChartSeries& series) { ShowSeriesTransform(&series, axis, this); });
}

void TFormChartProp::SaveDataClick()
{
    TCustomChart* chart = chart_.Get();
    // Tested before the dialog, so that no file name is asked for when there is nothing to save.
    if (!chart || !SelectedSeries()) return;
    TFileDialogOptions dialog;
    dialog.Title = "Save data as";
    dialog.Filter = "Semicolon delimited (*.csv)|*.csv|Any file|*.*";
    dialog.DefaultExt = "csv";
    if (!UiServices().SaveFileDialog(dialog)) return;
    // The series may have gone while the dialog was open.
    TChartSeries* series = SelectedSeries();
    chart = chart_.Get();
    if (!chart || !series) return;
    WriteFileSafely(dialog.FileName, Utf8ToAnsi(SeriesDataText(*chart, *series)));
}

void TFormChartProp::DeleteClick()
{
    WithSelected([this](TChartSeries& series) {
        series.Free();
        // takeItem gives up the list's ownership, so the line is deleted here. Left in place, it
        // would stay visible with a reference to nothing.
        delete ListSeries->takeItem(ListSeries->currentRow());
        ListSeriesClick();
    });
}

// Appends the points of the selected series to the topmost selected one and frees the others:
// series of 3 and 2 points leave one of 5. Only X and Y are carried over; label and color of the
// added points are the defaults.
void TFormChartProp::MergeClick()
{
    TCustomChart* chart = chart_.Get();
    if (!chart) return;
    std::vector<TChartSeries*> selected;
    // Goes through the rows from the top rather than asking for the selected items, so the target
    // and the order of the points follow the list and not the order of the clicks.
    for (int row = 0; row < ListSeries->count(); ++row)
        if (ListSeries->item(row)->isSelected())
            if (TChartSeries* series = SeriesOfLine(row)) selected.push_back(series);
    // Counts living series only: two selected lines of which one has lost its series are not
    // enough.
    if (selected.size() < 2) return;
    TChartSeries* target = selected.front();
    for (std::size_t i = 1; i < selected.size(); ++i) {
        TChartSeries* source = selected[i];
        for (int p = 0; p < source->PointCount(); ++p)
            target->AddPointXY(source->XValues()->GetValueAt(p), source->YValues()->GetValueAt(p), {}, clDefault);
        // Freed after its points have been copied. Its line in the list is dead from here on,
        // until FormActivate fills the list again.
        FreeComponent(source);
    }
    FormActivate();
}

// ---------------------------------------------------------------- entry

void ShowChartProperties(TCustomChart* chart, QWidget* owner)
{
    // The result of new is not stored here because the constructor puts the window into
    // FormChartProp itself. An existing window is reused and switched to the given chart.
    if (!FormChartProp) new TFormChartProp;
    FormChartProp->SetChart(chart);
    ShowOwned(FormChartProp, owner);
    // Called explicitly, since a window that is already active gets no activation event and would
    // go on showing the previous chart.
    FormChartProp->FormActivate();
}

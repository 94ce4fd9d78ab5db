// Mark texts of a series and the points that get a mark.
#include <cmath>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/NumText.h"

namespace {

// Blank, tab, carriage return and line feed are cut from both ends only. Text made of nothing else
// comes back empty, which is how the series title style below detects a blank title.
std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
}

}  // namespace

// The share is taken of the sum of absolute values, so signs never cancel out: for 30, -10 and 60
// the total is 100 and the second point gives 10. Each call adds up the whole list again.
std::string TChartSeries::PercentText(int index, bool withTotal, bool multiLine) const
{
    const TChartValueList* values = MandatoryList();
    double total = 0;
    for (int i = 0; i < values->Count(); ++i) total += std::fabs(values->Values()[i]);
    // A total of zero would divide by zero, so each point then counts as 100 percent.
    const double percent = total == 0 ? 100 : std::fabs(GetMandatoryValue(index)) * 100 / total;
    const std::string text = FormatFloat(PercentFormat(), percent);
    if (!withTotal) return text;
    return text + (multiLine ? "\r" : " ") + "of " + FormatFloat(ValueFormat(), total);
}

std::string TChartSeries::MarkTextForStyle(bool multiLine, int index, TSeriesMarksStyle style) const
{
    const std::string sep = multiLine ? "\r" : " ";
    const std::string value = FormatFloat(ValueFormat(), GetMandatoryValue(index));
    std::string label;
    GetPointLabel(index, label);
    const std::string labelOrValue = label.empty() ? value : label;
    // Runs only for the two styles that show the other coordinate. The axis is the one across from
    // the value axis; without it the plain value format is used.
    auto xText = [&] {
        const double other = SecondaryList()->GetValueAt(index);
        TChartAxis* axis = YMandatory() ? HorizAxisObject() : VertAxisObject();
        return axis ? axis->FormatLabelValue(other) : FormatFloat(ValueFormat(), other);
    };
    switch (style) {
    case smsValue: return value;
    case smsPercent: return PercentText(index, false);
    case smsLabel: return label;
    case smsLabelPercent: return labelOrValue + sep + PercentText(index, false);
    case smsLabelValue: return label.empty() ? value : label + sep + value;
    case smsLegend: {
        std::string text;
        auto* chart = dynamic_cast<TCustomChart*>(ParentChart());
        GetLegendText(index, chart ? chart->Legend()->TextStyle() : ltsLeftValue, text);
        // Character 6 is turned into a blank only for single-line marks; multi-line text keeps it.
        if (!multiLine)
            for (char& c : text)
                if (c == '\x06') c = ' ';
        return text;
    }
    case smsPercentTotal: return PercentText(index, true, multiLine);
    case smsLabelPercentTotal: return labelOrValue + sep + PercentText(index, true, multiLine);
    case smsXValue: return xText();
    case smsXY: return xText() + sep + value;
    // Trimming serves the test alone: a title with outer blanks is returned unchanged.
    case smsSeriesTitle: return Trimmed(Title()).empty() ? GetDisplayTitle() : Title();
    case smsPointIndex: return std::to_string(index);
    case smsPercentRelative: {
        const double first = GetMandatoryValue(0);
        // With a first value of 50, a value of 75 gives 150 and -25 gives -50. A first value of
        // zero gives 0 for later points instead of a division by zero.
        const double percent = index == 0 ? 100 : first == 0 ? 0 : GetMandatoryValue(index) * 100 / first;
        return FormatFloat(PercentFormat(), percent);
    }
    case smsLabelPercentValue: return labelOrValue + sep + PercentText(index, false) + sep + value;
    case smsLabelOrValue: return labelOrValue;
    }
    return {};
}

std::string TChartSeries::MarkTextOf(int index) const
{
    // An item's own text wins over the style. The event handler then runs before the hooks.
    const TMarksItem* item = marks_.Items().ItemIfAny(index);
    std::string text = item && item->CustomText() ? TrimTrailingLineBreak(item->Text())
                                                  : MarkTextForStyle(marks_.MultiLine(), index, marks_.Style());
    auto* self = const_cast<TChartSeries*>(this);
    if (OnGetMarkText) OnGetMarkText(self, index, text);
    MarkTextHooks.Call(self, index, text);
    return text;
}

bool TChartSeries::MarkShown(int index)
{
    // With 3, points 0, 3 and 6 pass. Values of 1 or less skip the remainder, so zero never
    // divides.
    if (marks_.DrawEvery() > 1 && index % marks_.DrawEvery() != 0) return false;
    if (IsNullPoint(index)) return false;
    return !marks_.SoftClip() || IsPointInChartRect(index);
}

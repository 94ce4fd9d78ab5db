#include "chart/series-ext/support_RoundSeriesTest.h"

#include <algorithm>

#include "chart/engine/RuRazaziAxis.h"

namespace roundtest {

std::vector<TRecordedCall> SeriesCalls(seriestest::TTestChart& chart, const std::string& name)
{
    std::vector<TRecordedCall> calls;
    int depth = -1;
    for (const TRecordedCall& call : chart.Recording().Calls) {
        if (depth < 0) {
            if (call.Text() == "PushTransform(\"" + name + "\")") depth = 0;
            continue;
        }
        if (call.Name == "PushTransform") ++depth;
        if (call.Name == "PopTransform" && depth-- == 0) break;
        calls.push_back(call);
    }
    return calls;
}

std::vector<std::string> Texts(const std::vector<TRecordedCall>& calls, const std::string& name)
{
    std::vector<std::string> texts;
    for (const TRecordedCall& call : calls)
        if (name.empty() || call.Name == name) texts.push_back(call.Text());
    return texts;
}

int Count(const std::vector<std::string>& texts, const std::string& prefix)
{
    return static_cast<int>(
        std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; }));
}

void HideGrid(TChart& chart)
{
    chart.SetAxisVisible(false);
    chart.LeftAxis()->Grid()->SetVisible(false);
    chart.BottomAxis()->Grid()->SetVisible(false);
    chart.BottomAxis()->Ticks()->SetVisible(false);
    chart.BottomAxis()->MinorTicks()->SetVisible(false);
}

}  // namespace roundtest

/*
 * Helpers for tests that check a drawn series in two ways: by the calls its chart recorded, or by
 * a rendered picture. For the first, SeriesCalls cuts one series' calls out of the recording,
 * Texts turns them into strings and Count tallies those by prefix.
 */
#include "chart/series-ext/support_RoundSeriesTest.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "support/TestSupport.h"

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
        // The series' own push sets depth to 0 and is left out. A nested push makes it 1, its pop
        // finds 1 and is kept, and the next pop finds 0 and ends the block.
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
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    return static_cast<int>(
        std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; }));
}

std::string Pt(const TPoint& p) { return std::to_string(p.X) + ":" + std::to_string(p.Y); }

void HideGrid(TChart& chart)
{
    chart.SetAxisVisible(false);
    chart.LeftAxis()->Grid()->SetVisible(false);
    chart.BottomAxis()->Grid()->SetVisible(false);
    chart.BottomAxis()->Ticks()->SetVisible(false);
    chart.BottomAxis()->MinorTicks()->SetVisible(false);
}

void ExpectNear(const TPoint& actual, const TPoint& expected, const std::string& what)
{
    // One pixel of rounding is allowed per axis: for 100, the values 99 to 101 pass.
    EXPECT_LE(std::abs(actual.X - expected.X), 1) << what << " x " << actual.X << " vs " << expected.X;
    EXPECT_LE(std::abs(actual.Y - expected.Y), 1) << what << " y " << actual.Y << " vs " << expected.Y;
}

void PreparePicture(TChart& chart)
{
    chart.SetBounds(0, 0, 320, 300);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
}

void ExpectPicture(TChart& chart, const std::string& name)
{
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    // A null picture ends this function before the dereference below, but the calling test runs
    // on.
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/series-ext/" + name + ".png", 100)) << name;
}

}  // namespace roundtest

/*
 * Gives the store tests their registered classes, a sample chart, a readable description of a
 * chart, and a way to run outside programs on saved files. StartStoreModules registers the test
 * series and function; FillSampleChart builds a chart from them, SavedChart turns a chart into
 * file bytes, and DescribeChart gives text that can be compared before and after a load.
 * RunCommand and RunPython return the program's output and pass its exit code back through rc.
 */
#include "support_DuvStoreTest.h"

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>

#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/output/DuvStore.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"
#include "support_SmoothCanvas.h"

namespace storetest {

const std::string StoreSeriesCaption = "Lines & Bars & <more>";

namespace {
const std::string kGalleryPage = "Tests";
}

void StartStoreModules()
{
    // The initialiser of a local static runs once, so each test may call this and the classes are
    // still registered a single time.
    static const bool started = [] {
        outputtest::StartOutputModules();
        for (const TClassInfo* info : {&TStoreSeries::StaticClass(), &TStoreThreeListSeries::StaticClass(),
                                       &TStoreDoubling::StaticClass()})
            RegisterClassForStreaming(*info);
        // Caption and page are handed over by address, which is why they are constants at
        // namespace level and not temporaries.
        RegisterSeriesType(&TStoreSeries::StaticClass(), &StoreSeriesCaption, &kGalleryPage, 1);
        return true;
    }();
    (void)started;
}

TStoreSeries::~TStoreSeries()
{
    // Done here, before the base destructor runs, while the chart can still deal with a complete
    // series.
    if (ParentChart()) SetParentChart(nullptr);
}

void TStoreDoubling::CalculateFromSources(TChartSeries* source)
{
    if (!source || !OutputSeries()) return;
    // X is kept and Y doubled, so the point (1.5, 10) of the source becomes (1.5, 20).
    for (int i = 0; i < source->PointCount(); ++i)
        OutputSeries()->AddPointXY(source->XValues()->GetValueAt(i), 2 * source->YValues()->GetValueAt(i));
}

void FillSampleChart(TChart& chart)
{
    // Markup characters, quotes and a letter outside ASCII test the escaping and the encoding of
    // texts.
    chart.Title()->AssignText("Rain & snow <2026> \"Brno\" ž");
    auto* rain = new TStoreSeries(&chart);
    rain->SetName("Rain");
    rain->SetTitle("Déšť & <sníh>");
    rain->SetParentChart(&chart);
    rain->SetSeriesColor(0x3366CC);
    rain->AddPointXY(1.5, 10, "Mon");
    // 0.1 + 0.2 is not the double nearest to 0.3, so a writer that rounds would change it. The
    // label holds a separator and quotes.
    rain->AddPointXY(2.5, 0.1 + 0.2, "Tue; \"wet\"", 0x00FF00);
    rain->AddNullPointXY(3.5, 0, "Wed");
    rain->AddPointXY(4.5, -7.25, "Čtvrtek & <b>");
    auto* depth = new TStoreThreeListSeries(&chart);
    depth->SetName("Depth");
    depth->SetParentChart(&chart);
    depth->AddPointY(3);
    depth->Z->PendingValue = 30;
    depth->AddPointY(4);
    auto* twice = new TStoreSeries(&chart);
    twice->SetName("Twice");
    twice->SetParentChart(&chart);
    auto* function = new TStoreDoubling(&chart);
    function->SetName("TwiceFunction");
    twice->SetFunction(function);
    // No points are added to this series by hand; they are to come from Rain through the function.
    twice->SetDataSource(rain);
}

std::string DescribeChart(const TCustomAxisPanel& chart)
{
    std::ostringstream out;
    if (const auto* full = dynamic_cast<const TCustomChart*>(&chart))
        if (full->PeekTitle()) out << "title " << full->PeekTitle()->Lines().Text() << "\n";
    out << "left automatic " << chart.LeftAxis()->Automatic() << "\n";
    for (int s = 0; s < chart.CountSeries(); ++s) {
        const auto* series = dynamic_cast<const TChartSeries*>(chart.GetSeries(s));
        // A series of another base has no points to list here, so its class name is all that is
        // given.
        if (!series) {
            out << "series " << chart.GetSeries(s)->ClassName() << "\n";
            continue;
        }
        out << "series " << series->ClassName() << " " << series->Name() << " '" << series->Title() << "' colour "
            << series->SeriesColor() << " active " << series->Active();
        if (series->Function()) out << " function " << series->Function()->ClassName();
        if (series->DataSource()) out << " source " << series->DataSource()->Name();
        out << "\n";
        for (int i = 0; i < series->PointCount(); ++i) {
            out << "  " << series->XValues()->Values()[i] << ":" << series->YValues()->Values()[i];
            // Starts at 2 because the X and Y lists are already written; only series with further
            // lists, such as Depth, add more.
            for (int l = 2; l < series->ValueLists().Count(); ++l) out << ":" << series->ValueLists()[l]->Values()[i];
            out << " c=" << series->StoredPointColor(i) << " l=" << series->Labels().GetLabelText(i) << "\n";
        }
    }
    return out.str();
}

std::string SavedChart(TCustomAxisPanel& chart, bool includeData, bool textForm)
{
    TMemoryStream stream;
    SaveChartToStream(chart, stream, includeData, textForm);
    return stream.Bytes();
}

std::string RunCommand(const std::string& command, int& rc)
{
    std::string output;
    // The shell runs the command, with its error output joined to the normal output.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        rc = -1;
        return "cannot start: " + command;
    }
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), got);
    // Waits for the command to end, so the pipe is read to its end first. A command that did not
    // exit normally, by a signal for instance, gives -1.
    const int status = pclose(pipe);
    rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

std::string RunPython(const std::string& script, const std::string& file, int& rc)
{
    // Has to live until the script has run, since the script lies in this directory.
    qbtest::TempDir dir;
    const std::string path = dir.file("judge.py");
    qbtest::WriteFileBytes(path, script);
    return qbtest::RunProgram({"/usr/bin/python3", path, file}, rc);
}

}  // namespace storetest

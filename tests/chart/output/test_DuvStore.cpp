// Chart files in binary and text form, chart XML, and what a failing load or save leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chart/graphics/DuvConst.h"
#include "chart/output/DuvStore.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Streams.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"
#include "support_DuvStoreTest.h"

namespace {

using namespace storetest;

// A series whose points cannot be written: every save of its chart fails halfway.
class TUnwritableSeries : public TStoreSeries {
    QB_CLASS(TUnwritableSeries, TStoreSeries)
public:
    explicit TUnwritableSeries(TComponent* owner = nullptr) : TStoreSeries(owner) {}
    // Throws only when a save asks for the points; a save without data never gets here. The text
    // is what ErrorOf returns, so the tests compare against it literally.
    void WriteData(TStream&) const override { throw EWriteError("disk full"); }
};

// Turns the outcome of an action into one string: the message of a thrown Exception, or "no error"
// when it returns normally. Anything not derived from Exception passes through and fails the
// running test.
std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "no error";
}

class DuvStoreTest : public testing::Test {
protected:
    DuvStoreTest()
    {
        // chart_ is already constructed when this body runs, because members are initialised
        // first; only its filling waits for the modules to be started.
        StartStoreModules();
        FillSampleChart(chart_);
    }
    // Built anew for every test, so a test may rename it or add a failing series without affecting
    // the others. The sample holds three series: index 0 has four points, index 1 has two, and
    // index 2 is a function of index 0.
    TChart chart_;
};

TEST_F(DuvStoreTest, BothFormsLoadBackTheSameChart)
{
    const std::string original = DescribeChart(chart_);
    for (const bool textForm : {false, true}) {
        const std::string bytes = SavedChart(chart_, true, textForm);
        for (int i = 0; i < chart_.CountSeries(); ++i) {
            // GetSeries hands out TCustomChartSeries pointers, so the save flags are reached
            // through an unchecked cast. It holds as long as each series in the chart derives from
            // TChartSeries.
            const auto* series = static_cast<TChartSeries*>(chart_.GetSeries(i));
            EXPECT_FALSE(series->ForceSaveData || series->DontSaveData) << "flags are cleared after the save";
        }
        // rfind with position 0 can match only at the very start, so comparing with 0 is a prefix
        // test. The binary form is recognised by four header bytes followed by TPF0, the signature
        // of a component stream.
        if (textForm) EXPECT_EQ(bytes.rfind("object TChart", 0), 0u) << bytes.substr(0, 40);
        else EXPECT_EQ(bytes.substr(0, 8), std::string("\x60\x30\x57\x01TPF0", 8));
        TChart copy;
        // Named before the load, so that the name check below can tell a kept name from one taken
        // out of the stream.
        copy.SetName("Chart1");
        TMemoryStream stream(bytes);
        // The returned list holds what the load skipped; empty means every class and property in
        // the stream was recognised.
        EXPECT_TRUE(LoadChartFromStream(copy, stream).empty());
        EXPECT_EQ(DescribeChart(copy), original) << (textForm ? "text" : "binary");
        EXPECT_EQ(copy.Name(), "Chart1");
        ASSERT_EQ(copy.CountSeries(), 3);
        auto* twice = static_cast<TChartSeries*>(copy.GetSeries(2));
        // Pointer identity matters here: a reference still leading to the series in chart_ would
        // describe alike but tie the copy to another chart.
        EXPECT_EQ(twice->DataSource(), copy.GetSeries(0)) << "the function's source is the loaded series";
    }
}

TEST_F(DuvStoreTest, WithoutDataTheSeriesComeBackEmpty)
{
    TChart copy;
    // The second argument leaves the points out; the series themselves are still written, so three
    // come back.
    TMemoryStream stream(SavedChart(chart_, false, false));
    LoadChartFromStream(copy, stream);
    ASSERT_EQ(copy.CountSeries(), 3);
    EXPECT_EQ(copy.GetSeries(0)->PointCount(), 0);
    EXPECT_EQ(copy.GetSeries(1)->PointCount(), 0);
    EXPECT_EQ(copy.GetSeries(2)->PointCount(), 0) << "its source has no points either";
}

TEST_F(DuvStoreTest, TheStoredRootHasNoNameAndTheReceivingChartKeepsItsOwn)
{
    chart_.SetName("Chart7");
    const std::string text = SavedChart(chart_, true, true);
    EXPECT_EQ(chart_.Name(), "Chart7");
    // The line break directly after the class name rules out both a stored name, as in "object
    // Chart7: TChart", and a longer class name such as TChartChart.
    EXPECT_EQ(text.rfind("object TChart\r\n", 0), 0u) << text.substr(0, 40);
    // The empty name is tried too: a chart without a name must stay without one after the load.
    for (const std::string& receiving : {std::string("Chart1"), std::string()}) {
        TChart copy;
        copy.SetName(receiving);
        TMemoryStream stream(text);
        LoadChartFromStream(copy, stream);
        EXPECT_EQ(copy.Name(), receiving);
    }
}

TEST_F(DuvStoreTest, StreamsAreToldApartByTheirFirstBytes)
{
    // The first two bytes settle the binary form, so "\x60\x30" alone passes and "\x60" does not;
    // a first letter o or O settles the text form, so a leading blank already fails. Strings with
    // zero bytes need their explicit length: without it "\x60\x30\x00\x00" would end after two
    // bytes.
    const struct {
        std::string bytes;
        bool chart, binary;
    } cases[] = {
        {std::string("\x60\x30\x00\x00", 4), true, true},
        {std::string("\x60\x30\x57\x01TPF0", 8), true, true},
        {std::string("\x60\x30", 2), true, true},
        {"object Chart1: TChart", true, false},
        {"Object TChart", true, false},
        {"o", true, false},
        {" object TChart", false, false},
        {"inherited Chart1: TChart", false, false},
        {"TPF0", false, false},
        {std::string("\x60", 1), false, false},
        {"", false, false},
    };
    for (const auto& k : cases) {
        // Two foreign bytes come first and the position is set behind them, so the checks must
        // look from the current position. Reading from the start they would meet "xx" and refuse
        // every row.
        TMemoryStream stream("xx" + k.bytes);
        stream.SetPosition(2);
        EXPECT_EQ(IsChartStream(stream), k.chart) << k.bytes;
        // Runs on the same stream without a rewind, so it also depends on the check before it
        // having put the position back.
        EXPECT_EQ(IsBinaryChartStream(stream), k.binary) << k.bytes;
        EXPECT_EQ(stream.Position(), 2) << "the position stays";
    }
}

TEST_F(DuvStoreTest, TextToBinaryCopiesTheRestOfABinaryStream)
{
    const std::string binary = SavedChart(chart_, true, false);
    TMemoryStream source("JUNK" + binary);
    // Skips the four bytes of JUNK; the copy has to begin here and must not contain them.
    source.SetPosition(4);
    TMemoryStream copied;
    // Input that is already binary is passed through byte for byte instead of being parsed.
    ChartTextToBinary(source, copied);
    EXPECT_EQ(copied.Bytes(), binary);

    TMemoryStream text(SavedChart(chart_, true, true));
    TMemoryStream converted;
    ChartTextToBinary(text, converted);
    EXPECT_EQ(converted.Bytes(), binary) << "text parses to the same bytes";
    TMemoryStream back;
    // Writing left the position at the end, so the stream is rewound before it is read. Bytes()
    // gives the whole content wherever the position stands, which is why text can be compared
    // below after it was consumed.
    converted.SetPosition(0);
    ChartBinaryToText(converted, back);
    EXPECT_EQ(back.Bytes(), text.Bytes());

    // Starts with n, which is neither an o nor the binary header, so both converters refuse it
    // with the same message.
    TMemoryStream wrong("not a chart");
    TMemoryStream none;
    EXPECT_EQ(ErrorOf([&] { ChartTextToBinary(wrong, none); }), DuvMsgWrongChartFileFormat);
    EXPECT_EQ(ErrorOf([&] { ChartBinaryToText(wrong, none); }), DuvMsgWrongChartFileFormat);
}

// Whatever goes wrong, the chart keeps its series (the very objects), settings and repaint flag.
TEST_F(DuvStoreTest, AFailingLoadLeavesTheChartAsItWas)
{
    const std::string binary = SavedChart(chart_, true, false);
    const std::string text = SavedChart(chart_, true, true);
    // The failures strike at different depths: before any reading, inside the component tree,
    // inside a series' points (40 bytes past the first "Data"), in the text syntax, and at the
    // root class. An unknown class is fatal only for the root; for a child it is merely skipped. A
    // registered class that is no chart gets the wrong-format message.
    const struct {
        const char* name;
        std::string bytes;
        std::string message;  // empty: any message
    } cases[] = {
        {"empty", "", DuvMsgEmptyChartFile},
        {"no chart", "<chart/>", DuvMsgWrongChartFileFormat},
        {"truncated binary", binary.substr(0, binary.size() - 40), ""},
        {"truncated in the points", binary.substr(0, binary.find("Data") + 40), ""},
        {"bad text", text.substr(0, text.size() / 2), ""},
        {"text with a broken value", "object TChart\r\n  Title.Text.Strings = ('a'\r\nend\r\n", ""},
        {"unknown root class", "object TNoSuchChart\r\nend\r\n", "Class TNoSuchChart not found"},
        {"root that is no chart", "object TStoreSeries\r\nend\r\n", DuvMsgWrongChartFileFormat},
    };
    TChart target;
    FillSampleChart(target);
    const std::string before = DescribeChart(target);
    // The target holds the same sample as the streams, so a load that swapped in equal series
    // would still give an equal description. Only the remembered pointers reveal such a
    // replacement.
    std::vector<TCustomChartSeries*> series;
    for (int i = 0; i < target.CountSeries(); ++i) series.push_back(target.GetSeries(i));
    // Both values are needed: a load that always left the flag on, or always off, would pass with
    // one of them.
    for (const bool repaint : {false, true}) {
        target.AutoRepaint = repaint;
        for (const auto& k : cases) {
            // A fresh stream for each case, since a load moves the position.
            TMemoryStream stream(k.bytes);
            const std::string message = ErrorOf([&] { LoadChartFromStream(target, stream); });
            EXPECT_NE(message, "no error") << k.name;
            if (!k.message.empty()) {
                EXPECT_EQ(message, k.message) << k.name;
            }
            EXPECT_EQ(DescribeChart(target), before) << k.name;
            // Stops the test on a wrong count, because the loop after it indexes the chart by the
            // old number of series.
            ASSERT_EQ(target.CountSeries(), static_cast<int>(series.size())) << k.name;
            for (std::size_t i = 0; i < series.size(); ++i) EXPECT_EQ(target.GetSeries(static_cast<int>(i)), series[i]);
            EXPECT_EQ(target.AutoRepaint, repaint) << k.name;
        }
    }
}

TEST_F(DuvStoreTest, ASuccessfulLoadGivesRepaintingBackAsItWas)
{
    const std::string bytes = SavedChart(chart_, true, false);
    for (const bool repaint : {false, true}) {
        TChart copy;
        // Set to each value in turn, so a load that ends by forcing repainting on or off is
        // caught.
        copy.AutoRepaint = repaint;
        TMemoryStream stream(bytes);
        LoadChartFromStream(copy, stream);
        EXPECT_EQ(copy.AutoRepaint, repaint);
        EXPECT_EQ(copy.CountSeries(), 3);
    }
}

// A file that names two children alike (an earlier build named every tool "ChartTool1") loads
// whole: the later ones take the next free name of their stem, and nothing is reported skipped.
TEST_F(DuvStoreTest, DuplicateNamesLoadMadeUnique)
{
    const std::string text =
        "object TChart\r\n"
        "  object Series1: TStoreSeries\r\n"
        "    Title = 'first'\r\n"
        "  end\r\n"
        "  object Series1: TStoreSeries\r\n"
        "    Title = 'second'\r\n"
        "  end\r\n"
        "  object Series2: TStoreSeries\r\n"
        "    Title = 'third'\r\n"
        "  end\r\n"
        "  object Series1: TStoreSeries\r\n"
        "    Title = 'fourth'\r\n"
        "  end\r\n"
        "end\r\n";
    TChart copy;
    TMemoryStream stream(text);
    const std::vector<std::string> skipped = LoadChartFromStream(copy, stream);
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(skipped.empty()) << skipped.front();
    ASSERT_EQ(copy.CountSeries(), 4);
    // The second Series1 becomes Series3, not Series2, because a later child in the file bears
    // that name and keeps it. The last Series1 then finds 1, 2 and 3 taken and becomes Series4.
    // The titles prove that the order in the file is kept.
    const std::pair<const char*, const char*> expected[] = {
        {"Series1", "first"}, {"Series3", "second"}, {"Series2", "third"}, {"Series4", "fourth"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(copy.GetSeries(i)->Name(), expected[i].first);
        EXPECT_EQ(copy.GetSeries(i)->Title(), expected[i].second);
    }
}

// Unknown classes and properties are skipped as before, but the caller learns which; an error
// callback that answers false stops the load, and the chart then stays as it was.
TEST_F(DuvStoreTest, SkippedItemsAreListedAndTheCallbackDecides)
{
    // Two problems are planted: a property the chart does not have and a child of an unknown
    // class. The Data inside that child goes with it and adds no entry of its own, so exactly two
    // are listed, in file order.
    const std::string text =
        "object TChart\r\n"
        "  Nonsense = 5\r\n"
        "  object Kept: TStoreSeries\r\n"
        "  end\r\n"
        "  object Lost: TNoSuchSeries\r\n"
        "    Data = {00}\r\n"
        "  end\r\n"
        "end\r\n";
    {
        TChart copy;
        TMemoryStream stream(text);
        const std::vector<std::string> skipped = LoadChartFromStream(copy, stream);
        ASSERT_EQ(skipped.size(), 2u);
        EXPECT_NE(skipped[0].find("Nonsense"), std::string::npos) << skipped[0];
        EXPECT_EQ(skipped[1], "Class TNoSuchSeries not found");
        ASSERT_EQ(copy.CountSeries(), 1);
        EXPECT_EQ(copy.GetSeries(0)->Name(), "Kept");
    }
    std::vector<std::string> heard;
    // True means skip the item and go on, false means stop. The message about Nonsense does not
    // contain "Class", so it is let through; "Class TNoSuchSeries not found" is refused and
    // becomes the text of the exception.
    auto refuseClasses = [&](TReader&, const std::string& message) {
        heard.push_back(message);
        return message.find("Class") == std::string::npos;
    };
    TChart target;
    FillSampleChart(target);
    const std::string before = DescribeChart(target);
    TMemoryStream stream(text);
    EXPECT_EQ(ErrorOf([&] { LoadChartFromStreamEx(target, stream, false, refuseClasses); }),
              "Class TNoSuchSeries not found");
    EXPECT_EQ(heard.size(), 2u) << "each problem is asked about once";
    EXPECT_EQ(DescribeChart(target), before);
}

// A value list with the obsolete multiplier: the load reads the stream twice, yet the window
// hears the warning once (its callback shows it) and the model shows nothing itself; the chart
// loads, unscaled, and the warning is listed.
TEST_F(DuvStoreTest, AnObsoleteMultiplierIsToldOnceByTheWindow)
{
    const std::string text =
        "object TChart\r\n"
        "  object Scaled: TStoreSeries\r\n"
        "    YValues.Multiplier = 2.5\r\n"
        "  end\r\n"
        "end\r\n";
    const std::string warning = "Error: Multiplier property is obsolete.\rModify DuvDefs (enable Multiplier) and recompile.";
    TScriptedUiServices ui;
    // Declared after ui and therefore destroyed before it, so the scripted services outlive their
    // installation.
    TScopedUiServices installed(ui);
    // One answer for the one box expected.
    ui.Push(TUiAnswer::Press(mrOk));
    // Shows the message and answers true, so the warning is told but does not stop the load.
    auto window = [](TReader&, const std::string& message) {
        UiServices().ShowError(message);
        return true;
    };
    TChart copy;
    TMemoryStream stream(text);
    const std::vector<std::string> skipped = LoadChartFromStreamEx(copy, stream, false, window);
    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_EQ(ui.Log()[0].Text, warning);
    // Telling the callback does not take the warning off the list; the caller gets it both ways.
    EXPECT_EQ(skipped, std::vector<std::string>{warning});
    ASSERT_EQ(copy.CountSeries(), 1);
    EXPECT_EQ(copy.GetSeries(0)->Name(), "Scaled");

    // Without a callback the load still goes through; the list is all the caller gets.
    TChart plain;
    TMemoryStream again(text);
    EXPECT_EQ(LoadChartFromStream(plain, again), std::vector<std::string>{warning});
    // The scripted services are still installed, so a box from this second load would have raised
    // the count to two.
    EXPECT_EQ(ui.Log().size(), 1u) << "no message box from the model";
    EXPECT_EQ(plain.CountSeries(), 1);
}

TEST_F(DuvStoreTest, AFailingSaveClearsTheFlagsAndGivesTheNameBack)
{
    chart_.SetName("Chart3");
    // Passing chart_ as owner leaves the deletion to the chart; the test must not delete the
    // series itself.
    auto* bad = new TUnwritableSeries(&chart_);
    bad->SetParentChart(&chart_);
    bad->AddPointY(1);
    // The same chart is saved twice: first without data, which succeeds, then with data, which
    // throws. The flags and the name must be restored on both ways out, and the loop looks at the
    // sample series as well as the failing one.
    for (const bool includeData : {false, true}) {
        bad->DataLoaded = true;
        TMemoryStream stream;
        // Without data nothing asks the series for its points.
        EXPECT_EQ(ErrorOf([&] { SaveChartToStream(chart_, stream, includeData, true); }),
                  includeData ? "disk full" : "no error");
        for (int i = 0; i < chart_.CountSeries(); ++i) {
            const auto* series = static_cast<TChartSeries*>(chart_.GetSeries(i));
            EXPECT_FALSE(series->ForceSaveData) << series->Name();
            EXPECT_FALSE(series->DontSaveData) << series->Name();
        }
        EXPECT_EQ(chart_.Name(), "Chart3");
    }
}

TEST_F(DuvStoreTest, FilesGetTheChartExtensionAndAFailedSaveKeepsTheOldFile)
{
    // A dot counts only in the last part of the path, so "my.charts/rain" still gets the
    // extension. A trailing dot, as in "c.", counts as an extension already given and nothing is
    // added.
    const struct {
        std::string name, completed;
    } names[] = {{"rain", "rain.duv"}, {"rain.tee", "rain.tee"}, {"my.charts/rain", "my.charts/rain.duv"},
                 {"/tmp/a.b/c.", "/tmp/a.b/c."}};
    for (const auto& k : names) EXPECT_EQ(AddChartFileExtension(k.name), k.completed);

    qbtest::TempDir dir;
    SaveChartToFile(chart_, dir.file("rain"));
    ASSERT_TRUE(std::filesystem::exists(dir.file("rain.duv")));
    TChart copy;
    // Only rain.duv exists on disk, so this works because loading completes the name the same way
    // as saving.
    LoadChartFromFile(copy, dir.file("rain"));
    EXPECT_EQ(DescribeChart(copy), DescribeChart(chart_));

    const std::string old = qbtest::ReadFileBytes(dir.file("rain.duv"));
    auto* bad = new TUnwritableSeries(&chart_);
    bad->SetParentChart(&chart_);
    // The default arguments include the points; otherwise the series would not be asked for them
    // and the save would succeed.
    EXPECT_EQ(ErrorOf([&] { SaveChartToFile(chart_, dir.file("rain.duv")); }), "disk full");
    EXPECT_EQ(qbtest::ReadFileBytes(dir.file("rain.duv")), old);
    // Counts the directory entries up to the default end iterator; the one left is rain.duv.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file is left";
}

// Older files carry the series' points after the component stream.
TEST_F(DuvStoreTest, AppendedSeriesDataIsReadOnRequest)
{
    TMemoryStream stream(SavedChart(chart_, false, false));
    // A stream built from bytes starts at position zero, so without this the points would
    // overwrite the head of the component stream.
    stream.Seek(0, TSeekOrigin::soEnd);
    // Appended in the order of the series in the chart, one block after another with nothing
    // written in between.
    for (int i = 0; i < chart_.CountSeries(); ++i) static_cast<TChartSeries*>(chart_.GetSeries(i))->WriteData(stream);
    for (const bool appended : {false, true}) {
        TChart copy;
        // Needed in both rounds: the position is at the end after the appending, and the first
        // load moves it again.
        stream.SetPosition(0);
        LoadChartFromStreamEx(copy, stream, appended, nullptr);
        ASSERT_EQ(copy.CountSeries(), 3);
        // When not asked for, the trailing bytes are left alone and the load still succeeds with
        // empty series.
        EXPECT_EQ(copy.GetSeries(0)->PointCount(), appended ? 4 : 0);
        EXPECT_EQ(copy.GetSeries(1)->PointCount(), appended ? 2 : 0);
    }
}

TEST_F(DuvStoreTest, ChartsOfTheOtherChartClassesLoad)
{
    for (const char* name : {"TChartChart", "TODBCChart"}) {
        // Checked first, so a class that is not registered shows up as such and not as a failing
        // load.
        ASSERT_NE(GetClass(name), nullptr) << name;
        TChart copy;
        TMemoryStream stream(std::string("object ") + name + "\r\n  object Kept: TStoreSeries\r\n  end\r\nend\r\n");
        EXPECT_TRUE(LoadChartFromStream(copy, stream).empty()) << name;
        EXPECT_EQ(copy.CountSeries(), 1) << name;
    }
}

// xmllint judges the chart XML, with markup and non-ASCII characters in titles and labels.
TEST_F(DuvStoreTest, ChartXmlIsWellFormed)
{
    // A missing tool fails the test rather than letting it pass without a verdict.
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/xmllint")) << "xmllint is missing: install libxml2-utils (scripts/common.sh)";
    qbtest::TempDir dir;
    for (const bool declaration : {false, true}) {
        const std::string path = dir.file(declaration ? "with.xml" : "without.xml");
        SaveChartToXMLFile(chart_, path, true, declaration);
        const std::string xml = qbtest::ReadFileBytes(path);
        // Compares two truth values, so it demands the declaration when asked for and its absence
        // when not.
        EXPECT_EQ(xml.rfind("<?xml", 0) == 0, declaration) << xml.substr(0, 60);
        int rc = 0;
        // The quotes keep a path with blanks together as one argument. With --noout the tool
        // prints only its complaints, and an exit code of 0 means the file is well formed.
        const std::string output = RunCommand("/usr/bin/xmllint --noout '" + path + "'", rc);
        EXPECT_EQ(rc, 0) << output << xml.substr(0, 400);
        EXPECT_NE(xml.find("<TStoreSeries Name=\"Rain\">"), std::string::npos);
    }
    TMemoryStream stream("kept");
    // Moves behind the existing text; writing from position zero would overwrite "kept".
    stream.Seek(0, TSeekOrigin::soEnd);
    SaveChartToXMLStream(chart_, stream, false, true);
    EXPECT_EQ(stream.Bytes().rfind("kept<?xml", 0), 0u) << "what the stream held stays";
}

// A save of many points tells its progress in every form, evenly, and writes the bytes of a save
// without it; a save the progress stops writes no file and keeps the one it was to replace.
TEST_F(DuvStoreTest, LongSavesTellTheirProgressAndAStoppedOneWritesNothing)
{
    auto* many = new TStoreSeries(&chart_);
    many->SetName("Many");
    many->SetParentChart(&chart_);
    // Enough points for the text and XML forms to report many times. The second value repeats
    // every 977 points: it is 0 at i = 0 and again at i = 977.
    for (int i = 0; i < 50'000; ++i) many->AddPointXY(i * 0.001, (i % 977) * 1.37);

    enum { fBinary, fText, fXml };
    // Gives the three forms one signature, so a single loop can drive them; a null progress means
    // a save that reports nothing.
    const auto save = [this](int form, const std::string& path, const TSaveProgress& progress) {
        if (form == fXml) SaveChartToXMLFile(chart_, path, true, true, progress);
        else SaveChartToFile(chart_, path, true, form == fText, progress);
    };
    // fewestSteps is the least number of progress calls, widestStep the largest jump allowed
    // between two of them. The binary form may report just once and cover the whole range; text
    // and XML may not advance more than a quarter at a time.
    const struct {
        int form;
        std::string file;
        std::size_t fewestSteps;
        long long widestStep;
    } forms[] = {{fBinary, "chart.duv", 1, kSaveSteps},
                 {fText, "chart.txt", 10, kSaveSteps / 4},
                 {fXml, "chart.xml", 15, kSaveSteps / 4}};
    qbtest::TempDir dir;
    for (const auto& f : forms) {
        SCOPED_TRACE(f.file);
        const std::string plain = dir.file("plain-" + f.file), told = dir.file(f.file);
        save(f.form, plain, nullptr);
        // Seeded with 0 so that the jump to the first report is measured too. The list is
        // therefore one longer than the number of calls, hence the +1 and -1 further down.
        std::vector<long long> steps{0};
        save(f.form, told, [&steps](long long done, long long total) {
            EXPECT_EQ(total, kSaveSteps);
            steps.push_back(done);
            return true;
        });
        // Compared inside EXPECT_TRUE so that a difference prints the short message instead of two
        // large files.
        EXPECT_TRUE(qbtest::ReadFileBytes(told) == qbtest::ReadFileBytes(plain)) << "the bytes differ";
        EXPECT_GE(steps.size(), f.fewestSteps + 1);
        EXPECT_EQ(steps.back(), kSaveSteps);
        for (std::size_t i = 1; i < steps.size(); ++i) {
            // Equal neighbours are allowed; progress may stand still but not go back.
            EXPECT_GE(steps[i], steps[i - 1]);
            EXPECT_LE(steps[i] - steps[i - 1], f.widestStep) << "step " << i;
        }

        // Stopped at the first, a middle and the last step.
        const std::string fresh = dir.file("fresh-" + f.file);
        const std::size_t calls = steps.size() - 1;
        // stopAt counts from zero. With 10 calls the values are 0, 5 and 9, and 9 refuses the very
        // last report, when the whole range is done; even then nothing may be written. With a
        // single call all three are 0.
        for (const std::size_t stopAt : {std::size_t{0}, calls / 2, calls - 1}) {
            SCOPED_TRACE(stopAt);
            // Puts known content in place before each round, so any write by the stopped save
            // would show.
            qbtest::WriteFileBytes(told, "earlier");
            // The first path has a file to keep, the second has none and must not gain one.
            for (const std::string& path : {told, fresh}) {
                // Hides the outer calls and starts at zero for each save. With stopAt 0 the first
                // call compares 0 < 0 and stops at once; with 5 the calls 0 to 4 continue and the
                // sixth stops.
                std::size_t calls = 0;
                EXPECT_THROW(save(f.form, path, [&calls, stopAt](long long, long long) { return calls++ < stopAt; }),
                             EAbort);
            }
            EXPECT_TRUE(qbtest::ReadFileBytes(told) == "earlier");
            EXPECT_FALSE(std::filesystem::exists(fresh));
        }
    }
    // Six files are the plain and the told save of each of the three forms; the fresh ones were
    // never created.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 6) << "no temporary file is left";
}

}  // namespace

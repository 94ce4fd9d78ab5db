/*
 * Drives the option pages of the chart's functions through the function editor, as a user would,
 * and checks what reaches the function and when. A test builds a function, hosts the editor on the
 * series it computes, waits for the editor's timers, changes controls by object name and clicks
 * Apply. Counting subclasses share one global counter that shows how many calculations an Apply
 * costs, and a scripted UI service answers and logs the messages for bad input. The cases of a
 * test share one chart, and each drops its editor before the next is hosted.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <set>
#include <typeinfo>
#include <vector>

#include "chart/editor/DuvADXFuncEditor.h"
#include "chart/editor/DuvAlligatorFuncEditor.h"
#include "chart/editor/DuvBollingerEditor.h"
#include "chart/editor/DuvCCIFunction.h"
#include "chart/editor/DuvCompressOHLC.h"
#include "chart/editor/DuvCurveFittingEditor.h"
#include "chart/editor/DuvMACDFuncEdit.h"
#include "chart/editor/DuvMoneyFlowFuncEdit.h"
#include "chart/editor/DuvRVIFuncEditor.h"
#include "chart/editor/DuvSmoothFuncEdit.h"
#include "chart/editor/DuvSubsetEditor.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvExpAveFuncEdit.h"
#include "chart/editor/DuvOBVFunction.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvFuncEdit.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/graphics/DuvPen.h"
#include "chart/series/CurvFitt.h"
#include "chart/series/DuvFunci.h"
#include "chart/series/DuvSpline.h"
#include "chart/series/OHLChart.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/StatChar.h"
#include "chart/series/StatCharIndicators.h"
#include "platform/core/NumText.h"
#include "platform/ui/ScriptedUiServices.h"
#include "platform/ui/UpDown.h"

namespace {

// How often any of the functions below filled its output series.
int calculations = 0;

// A function of class Base that counts its calculations.
#define COUNTED_FUNCTION(Name, Base)                                \
    class Name : public Base {                                      \
        QB_CLASS(Name, Base)                                        \
    public:                                                         \
        using Base::Base;                                           \
        void CalculateFromSources(TChartSeries* source) override    \
        {                                                           \
            ++calculations;                                         \
            Base::CalculateFromSources(source);                     \
        }                                                           \
    };

// Each use makes a subclass that adds one to the shared counter and then runs the real
// calculation, so the results are those of the base. The settings readers below can still cast to
// the base, and the name of the option page is inherited. The macro's text ends in a semicolon, so
// none follows here.
COUNTED_FUNCTION(TCountedSAR, TSARFunction)
COUNTED_FUNCTION(TCountedPVO, TPVOFunction)
COUNTED_FUNCTION(TCountedOBV, TOBVFunction)
COUNTED_FUNCTION(TCountedCLV, TCLVFunction)
COUNTED_FUNCTION(TCountedExpAverage, TExpAverageFunction)
COUNTED_FUNCTION(TCountedCCI, TCCIFunction)
COUNTED_FUNCTION(TCountedRMS, TRMSFunction)
COUNTED_FUNCTION(TCountedStdDeviation, TStdDeviationFunction)
COUNTED_FUNCTION(TCountedSkewness, TSkewnessFunction)
COUNTED_FUNCTION(TCountedBollinger, TBollingerFunction)
COUNTED_FUNCTION(TCountedAverage, TAverageDuvFunction)
COUNTED_FUNCTION(TCountedCustom, TCustomDuvFunction)

// A custom function starting at start, step apart, count points.
TDuvFunction* MakeCustom(TComponent* owner, double start, double step, int count)
{
    // StartX and NumPoints are plain fields, while the step is stored as the function's period,
    // which is why it goes through SetPeriod and CustomSettings reads it back from Period.
    auto* f = new TCountedCustom(owner);
    f->StartX = start;
    f->SetPeriod(step);
    f->NumPoints = count;
    return f;
}

std::vector<double> CustomSettings(const TDuvFunction& f)
{
    // The cast is to a reference, so a function of another class throws std::bad_cast rather than
    // giving false numbers. The order is that of MakeCustom's arguments, start, step and count,
    // and the expected lists rely on it.
    const auto& c = dynamic_cast<const TCustomDuvFunction&>(f);
    return {c.StartX, c.Period(), double(c.NumPoints)};
}
COUNTED_FUNCTION(TCountedRVI, TRVIFunction)
COUNTED_FUNCTION(TCountedMoneyFlow, TMoneyFlowFunction)
COUNTED_FUNCTION(TCountedMACD, TMACDFunction)
COUNTED_FUNCTION(TCountedSmoothing, TSmoothingFunction)
COUNTED_FUNCTION(TCountedMovingAverage, TMovingAverageFunction)
COUNTED_FUNCTION(TCountedCurveFitting, TCurveFittingFunction)
COUNTED_FUNCTION(TCountedSubset, TSubsetDuvFunction)

// The compression and directional index functions live in a library above the editor; their
// pages know them only by these published properties.
QB_ENUM(TCompressionPeriod, ocDay, ocWeek, ocMonth, ocBiMonth, ocQuarter, ocYear, ocSecond, ocTenSecond, ocMinute,
        ocTwoMinutes, ocFiveMinutes, ocTenMinutes, ocFifteenMinutes, ocTwentyMinutes, ocHalfHour, ocHour, ocTwoHours,
        ocThreeHour, ocSixHour, ocTwelveHour)

class TPublishedPeriodFunction : public TDuvFunction {
    QB_CLASS(TPublishedPeriodFunction, TDuvFunction)
public:
    // Like the price functions it stands for: one source, its values not chosen.
    explicit TPublishedPeriodFunction(TComponent* owner = nullptr) : TDuvFunction(owner)
    {
        SingleSourceOnly = true;
        HidesValueSource = true;
    }
    static void DeclareProperties(TPropertyDeclarer<TPublishedPeriodFunction>& p)
    {
        using T = TDuvFunction;
        // Period belongs to TDuvFunction, so the accessors are taken from there; publishing it by
        // name is what lets a page reach it without knowing this class.
        p.Float("Period", &T::Period, &T::SetPeriod);
    }
    // Adds no points to the output. The count is all these tests need, so no price arithmetic has
    // to be repeated here.
    void CalculateFromSources(TChartSeries*) override { ++calculations; }
};

// Carries both ways of grouping, the inherited Period in points and Compress as a calendar or
// clock unit. The tests expect a Period above zero to make the page open on points, whatever
// Compress holds: 5 points with ocMonth show RadioPoints ticked.
class TTestCompressFunction : public TPublishedPeriodFunction {
    QB_CLASS(TTestCompressFunction, TPublishedPeriodFunction)
public:
    using TPublishedPeriodFunction::TPublishedPeriodFunction;
    static void DeclareProperties(TPropertyDeclarer<TTestCompressFunction>& p)
    {
        using T = TTestCompressFunction;
        p.Enum("Compress", &T::Compress, &T::SetCompress);
    }
    TCompressionPeriod Compress() const { return compress_; }
    void SetCompress(TCompressionPeriod value)
    {
        // Setting the value it already has costs no calculation; a new one recalculates at once.
        // The tests expect one calculation for a whole Apply, so a page that writes both Period
        // and Compress must not let each setter trigger its own.
        if (value == compress_) return;
        compress_ = value;
        Recalculate();
    }
    std::string GetEditorClassName() const override { return "TCompressFuncEditor"; }

private:
    TCompressionPeriod compress_ = ocWeek;
};

class TTestADXFunction : public TPublishedPeriodFunction {
    QB_CLASS(TTestADXFunction, TPublishedPeriodFunction)
public:
    using TPublishedPeriodFunction::TPublishedPeriodFunction;
    static void DeclareProperties(TPropertyDeclarer<TTestADXFunction>& p)
    {
        using T = TTestADXFunction;
        // The pen tab test asks for these two properties by their names as text, so renaming one
        // here means changing its table as well.
        p.Object("UpLinePen", &T::UpLinePen, &T::SetUpLinePen);
        p.Object("DownLinePen", &T::DownLinePen, &T::SetDownLinePen);
    }
    TDuvPen* UpLinePen() const { return up_.get(); }
    // Copies the settings into the pen the function already has. The pen object is not replaced,
    // so a pointer to it held by a pen editor stays valid as long as the function lives.
    void SetUpLinePen(const TDuvPen* value) { up_->Assign(value); }
    TDuvPen* DownLinePen() const { return down_.get(); }
    void SetDownLinePen(const TDuvPen* value) { down_->Assign(value); }
    std::string GetEditorClassName() const override { return "TADXFuncEditor"; }

private:
    std::unique_ptr<TDuvPen> up_ = std::make_unique<TDuvPen>();
    std::unique_ptr<TDuvPen> down_ = std::make_unique<TDuvPen>();
};

// A control of the page by name and what it shows: an edit's text, a check or radio box's "1" or "0",
// a combo box's chosen item.
using TControlValues = std::vector<std::pair<const char*, const char*>>;

// Goes by the kind of control, so the case tables can compare edits, boxes and combos as plain
// text. A missing control or an unknown kind gives a marked text in place of a crash, which then
// shows up in the failed comparison.
std::string ControlShows(QWidget* page, const char* name)
{
    auto* control = page->findChild<QWidget*>(name);
    if (!control) return "<no control>";
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text().toStdString();
    // Check boxes and radio buttons are both reached through their common base.
    if (auto* box = qobject_cast<QAbstractButton*>(control)) return box->isChecked() ? "1" : "0";
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText().toStdString();
    return "<unknown kind>";
}

// As the user does it: types the text, ticks ("1") or clears ("0") the box or radio, or steps the
// up-down ("up", "down").
void ChangeControl(QWidget* page, const char* name, const std::string& value)
{
    auto* control = page->findChild<QWidget*>(name);
    // A fatal assertion returns from this helper only; the calling test goes on, already marked as
    // failed.
    ASSERT_NE(control, nullptr) << name;
    // Asked for before the Qt kinds, as an up-down is changed by a click on one of its two buttons
    // and not by typing. Any value other than "up" steps down.
    if (auto* upDown = dynamic_cast<TUpDown*>(control)) {
        (value == "up" ? upDown->UpButton() : upDown->DownButton())->click();
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // Typed over the selected old text.
        edit->selectAll();
        // keyClicks with an empty text sends no key and would leave the selected text standing, so
        // an empty value is made by deleting the selection.
        if (value.empty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, QString::fromStdString(value));
    } else if (auto* box = qobject_cast<QAbstractButton*>(control)) {
        // setChecked signals toggled, and only on a real change of state. A case therefore has to
        // name a state that differs from the present one, or Apply will not be enabled by it.
        box->setChecked(value == "1");
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // findText matches the whole text and its case, so the tables have to spell the items as
        // the page shows them. A text that is not in the list has to stop here, because index -1
        // would clear the choice instead.
        const int index = combo->findText(QString::fromStdString(value));
        ASSERT_GE(index, 0) << value;
        combo->setCurrentIndex(index);
    } else {
        FAIL() << "no way to change " << name;
    }
}

// Gives each test a fresh chart with three series: the price bars that the functions read, a line
// that can serve as volume, and the line a function computes. The volume list is compared by the
// series' titles, not by their names.
class FunctionOptionPagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        editortest::StartEditorModules();
        // The counter is a global and would otherwise carry over the calculations of the test
        // before.
        calculations = 0;
        // Price bars feed the indicators that need them and the ones that take one value alike.
        source = new TOHLCSeries(&chart);
        source->SetName("Source");
        source->SetParentChart(&chart);
        for (int i = 0; i < 40; ++i) {
            // Runs through 13 different closes from 10 to 22 before it repeats, as 7 and 13 share
            // no factor: bar 0 closes at 10, bar 1 at 17, bar 2 at 10 + 14 % 13 = 11. The low is 3
            // below the close and the high 2 above it, so the open, 1 below the close, lies within
            // the bar too.
            const double close = 10 + (i * 7) % 13;
            source->AddPriceBar(i, close - 1, close + 2, close - 3, close);
        }
        source->SetTitle("Prices");
        volume = new TLineSeries(&chart);
        volume->SetName("Volume");
        volume->SetTitle("Traded");
        volume->SetParentChart(&chart);
        // Values 100 to 139, one for each price bar, so volume and price points pair up by index.
        for (int i = 0; i < 40; ++i) volume->AddPointXY(i, 100 + i);
        output = new TLineSeries(&chart);
        output->SetName("Output");
        output->SetTitle("Computed");
        output->SetParentChart(&chart);
    }

    // The volume series of a function as the volume list names it.
    std::string VolumeName(const TDuvFunction& f) const
    {
        // Throws std::bad_cast for a function that is not linked to a volume. A null volume gives
        // the same text as the first item of the page's list, so the result can be compared with
        // the list's own wording.
        const TChartSeries* chosen = dynamic_cast<const TVolumeLinkedFunction&>(f).Volume();
        return !chosen ? "(none)" : chosen->Title();
    }

    // The function page as the series tab hosts it, on the series the function computes
    // (the line output unless told otherwise).
    TDuvFuncEditor* Host(TDuvFunction* function, TChartSeries* computed = nullptr)
    {
        if (!computed) computed = output;
        // The order counts: the series gets its function and its source before the editor is made
        // for it, and the page is shown before the editor is embedded, because some edits count
        // only while they are visible.
        computed->SetFunction(function);
        computed->SetDataSource(source);
        page->show();
        auto* editor = dynamic_cast<TDuvFuncEditor*>(CreateEditorFormByName("TDuvFuncEditor", page.get()));
        EXPECT_NE(editor, nullptr);
        EmbedFormWithTag(editor, page.get(), computed);
        editor->AfterEmbed();
        // The editor works on two timers, so what it loads may not be there until both have
        // stopped. qWaitFor runs the event loop meanwhile and gives up after 60 seconds.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !editor->Timer1->isActive() && !editor->Timer2->isActive(); }, 60000));
        // The caller owns the editor and wraps it in a unique_ptr. It is deleted before the
        // fixture's page, and Qt takes a deleted child off its parent, so the page does not delete
        // it again.
        return editor;
    }

    // Declared before the scope that refers to it, so it is still there when the scope ends;
    // members are destroyed in reverse order.
    TScriptedUiServices ui;
    TScopedUiServices scoped{ui};
    TChart chart;
    // Declared after the chart and so destroyed before it: whatever is still embedded in the page
    // goes before the series and functions it edits.
    std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
    // The three series are created with the chart as owner; these are plain pointers for the
    // tests' use and are not deleted here.
    TOHLCSeries* source = nullptr;
    TLineSeries* volume = nullptr;
    TLineSeries* output = nullptr;
};

// Table driven: a maker sets up a function, and a reader turns its settings into a list of
// doubles, with booleans as 1 or 0 and enums as their ordinals, so that one loop can compare the
// pages of quite different functions. The maker is given the owner only when its turn in the loop
// comes, so a function exists from then on and not while the table is built.
TEST_F(FunctionOptionPagesTest, PagesLoadTheFunctionAndWriteItOnlyOnApply)
{
    auto sar = [](double accel, double maxStep) {
        // The inner lambda holds the settings by value, since it runs long after the outer one has
        // returned. The makers below follow the same pattern.
        return [=](TComponent* owner) -> TDuvFunction* {
            auto* f = new TCountedSAR(owner);
            f->SetAccelerationFactor(accel);
            f->SetMaxStep(maxStep);
            return f;
        };
    };
    auto sarSettings = [](const TDuvFunction& f) {
        const auto& s = dynamic_cast<const TSARFunction&>(f);
        return std::vector<double>{s.AccelerationFactor(), s.MaxStep()};
    };
    auto pvo = [](double period, int period2, bool percentage) {
        return [=](TComponent* owner) -> TDuvFunction* {
            auto* f = new TCountedPVO(owner);
            f->SetPeriod(period);
            f->SetPeriod2(period2);
            f->SetPercentage(percentage);
            return f;
        };
    };
    auto pvoSettings = [](const TDuvFunction& f) {
        const auto& p = dynamic_cast<const TPVOFunction&>(f);
        return std::vector<double>{p.Period(), double(p.Period2()), p.Percentage() ? 1.0 : 0.0};
    };
    auto cci = [](double constant, double period) {
        return [=](TComponent* owner) -> TDuvFunction* {
            auto* f = new TCountedCCI(owner);
            f->SetConstant(constant);
            f->SetPeriod(period);
            return f;
        };
    };
    auto cciSettings = [](const TDuvFunction& f) {
        const auto& c = dynamic_cast<const TCCIFunction&>(f);
        return std::vector<double>{c.Constant(), c.Period()};
    };

    auto obv = [this](bool linked) {
        // this is captured beside the values because volume is a member of the fixture; it is read
        // when the maker runs, not when the table is built.
        return [=, this](TComponent* owner) -> TDuvFunction* {
            auto* f = new TCountedOBV(owner);
            f->SetVolume(linked ? volume : nullptr);
            return f;
        };
    };
    auto volumeSettings = [this](const TDuvFunction& f) {
        // Gives 1 for the volume line, 2 for the price bars and 0 for none; a series of any other
        // title would count as 0 too.
        return std::vector<double>{VolumeName(f) == "Traded" ? 1.0 : VolumeName(f) == "Prices" ? 2.0 : 0.0};
    };
    auto clv = [this](bool linked, bool accumulate) {
        return [=, this](TComponent* owner) -> TDuvFunction* {
            auto* f = new TCountedCLV(owner);
            f->SetVolume(linked ? volume : nullptr);
            f->SetAccumulate(accumulate);
            return f;
        };
    };
    // Holds volumeSettings by reference, which works because both lambdas live until the end of
    // the test.
    auto clvSettings = [&](const TDuvFunction& f) {
        std::vector<double> settings = volumeSettings(f);
        settings.push_back(dynamic_cast<const TCLVFunction&>(f).Accumulate() ? 1 : 0);
        return settings;
    };

    auto expAverage = [](double weight, TFunctionPeriodAlign align) {
        return [=](TComponent* owner) -> TDuvFunction* {
            auto* f = new TCountedExpAverage(owner);
            f->SetWeight(weight);
            f->SetPeriodAlign(align);
            return f;
        };
    };
    auto expAverageSettings = [](const TDuvFunction& f) {
        return std::vector<double>{dynamic_cast<const TExpAverageFunction&>(f).Weight(), double(f.PeriodAlign())};
    };

    // Period 5 in points, and the population box.
    auto rms = [](bool complete) {
        return [=](TComponent* owner) -> TDuvFunction* {
            auto* f = new TCountedRMS(owner);
            f->SetPeriod(5);
            f->SetComplete(complete);
            return f;
        };
    };
    auto deviation = [](bool complete) {
        return [=](TComponent* owner) -> TDuvFunction* {
            auto* f = new TCountedStdDeviation(owner);
            f->SetPeriod(5);
            f->SetComplete(complete);
            return f;
        };
    };
    auto skewness = [](bool complete) {
        return [=](TComponent* owner) -> TDuvFunction* {
            auto* f = new TCountedSkewness(owner);
            f->SetPeriod(5);
            f->SetComplete(complete);
            return f;
        };
    };
    auto completeSettings = [](const TDuvFunction& f) {
        // The three classes are asked in turn, each through its own Complete, and a function that
        // is none of them reads as false. The casts are to pointers here, so a miss gives null and
        // not an exception.
        bool complete = false;
        if (const auto* r = dynamic_cast<const TRMSFunction*>(&f)) complete = r->Complete();
        if (const auto* d = dynamic_cast<const TStdDeviationFunction*>(&f)) complete = d->Complete();
        if (const auto* k = dynamic_cast<const TSkewnessFunction*>(&f)) complete = k->Complete();
        return std::vector<double>{f.Period(), complete ? 1.0 : 0.0};
    };

    auto bollinger = [](double period, bool exponential, double deviation) {
        return [=](TComponent* owner) -> TDuvFunction* {
            auto* f = new TCountedBollinger(owner);
            f->SetPeriod(period);
            f->SetExponential(exponential);
            f->SetDeviation(deviation);
            return f;
        };
    };
    auto bollingerSettings = [](const TDuvFunction& f) {
        const auto& b = dynamic_cast<const TBollingerFunction&>(f);
        return std::vector<double>{b.Period(), b.Exponential() ? 1.0 : 0.0, b.Deviation()};
    };

    auto average = [](double period, bool nulls) {
        return [=](TComponent* owner) -> TDuvFunction* {
            auto* f = new TCountedAverage(owner);
            f->SetPeriod(period);
            // Set so that the page has "First" to show and to write back; both average cases
            // expect paFirst again after Apply.
            f->SetPeriodAlign(paFirst);
            f->SetIncludeNulls(nulls);
            return f;
        };
    };
    auto averageSettings = [](const TDuvFunction& f) {
        return std::vector<double>{f.Period(), double(f.PeriodStyle()), double(f.PeriodAlign()),
                                   f.IncludeNulls() ? 1.0 : 0.0};
    };
    auto custom = [](double start, double step, int count) {
        return [=](TComponent* owner) { return MakeCustom(owner, start, step, count); };
    };
    auto rvi = [](double period) {
        return [=](TComponent* owner) -> TDuvFunction* {
            auto* f = new TCountedRVI(owner);
            f->SetPeriod(period);
            return f;
        };
    };
    auto periodSettings = [](const TDuvFunction& f) { return std::vector<double>{f.Period()}; };
    auto moneyFlow = [this](bool linked) {
        return [=, this](TComponent* owner) -> TDuvFunction* {
            auto* f = new TCountedMoneyFlow(owner);
            f->SetVolume(linked ? volume : nullptr);
            return f;
        };
    };
    auto macd = [](double period, double period2, int period3) {
        return [=](TComponent* owner) -> TDuvFunction* {
            auto* f = new TCountedMACD(owner);
            f->SetPeriod(period);
            f->SetPeriod2(period2);
            f->SetPeriod3(period3);
            return f;
        };
    };
    auto macdSettings = [](const TDuvFunction& f) {
        const auto& m = dynamic_cast<const TMACDFunction&>(f);
        return std::vector<double>{m.Period(), m.Period2(), double(m.Period3())};
    };
    auto compress = [](double period, TCompressionPeriod by) {
        return [=](TComponent* owner) -> TDuvFunction* {
            auto* f = new TTestCompressFunction(owner);
            f->SetPeriod(period);
            f->SetCompress(by);
            return f;
        };
    };
    auto compressSettings = [](const TDuvFunction& f) {
        return std::vector<double>{f.Period(), double(dynamic_cast<const TTestCompressFunction&>(f).Compress())};
    };
    auto smoothing = [](bool interpolate, int factor) {
        return [=](TComponent* owner) -> TDuvFunction* {
            auto* f = new TCountedSmoothing(owner);
            f->SetInterpolate(interpolate);
            f->SetFactor(factor);
            return f;
        };
    };
    auto smoothingSettings = [](const TDuvFunction& f) {
        const auto& m = dynamic_cast<const TSmoothingFunction&>(f);
        return std::vector<double>{m.Interpolate() ? 1.0 : 0.0, double(m.Factor())};
    };
    auto movingAverage = [](double period, bool weighted, bool weightedIndex, TFunctionPeriodAlign align) {
        return [=](TComponent* owner) -> TDuvFunction* {
            auto* f = new TCountedMovingAverage(owner);
            f->SetPeriod(period);
            f->SetWeighted(weighted);
            f->SetWeightedIndex(weightedIndex);
            f->SetPeriodAlign(align);
            return f;
        };
    };
    auto movingAverageSettings = [](const TDuvFunction& f) {
        // Weighted and weighted by index are two flags of the function but one choice, CBStyle, on
        // the page. Going from weighted by index to weighted therefore has to set one and clear
        // the other: 0, 1 becomes 1, 0.
        const auto& m = dynamic_cast<const TMovingAverageFunction&>(f);
        return std::vector<double>{m.Period(), m.Weighted() ? 1.0 : 0.0, m.WeightedIndex() ? 1.0 : 0.0,
                                   double(m.PeriodAlign())};
    };
    auto adx = [](double period) {
        return [=](TComponent* owner) -> TDuvFunction* {
            auto* f = new TTestADXFunction(owner);
            f->SetPeriod(period);
            return f;
        };
    };
    // Degree, factor, first and last calculated point, first and last displayed point.
    auto fitting = [](std::vector<int> settings) {
        // The list must hold all six numbers, as they are read by position without a check. A
        // range of -1, -1 goes with a ticked All box: in 3, 2, 1, 8, -1, -1 the calculated range
        // is points 1 to 8 and the displayed one is everything.
        return [=](TComponent* owner) -> TDuvFunction* {
            auto* f = new TCountedCurveFitting(owner);
            f->SetPolyDegree(settings[0]);
            f->SetFactor(settings[1]);
            f->SetFirstCalcPoint(settings[2]);
            f->SetLastCalcPoint(settings[3]);
            f->SetFirstPoint(settings[4]);
            f->SetLastPoint(settings[5]);
            return f;
        };
    };
    auto fittingSettings = [](const TDuvFunction& f) {
        const auto& c = dynamic_cast<const TCurveFittingFunction&>(f);
        return std::vector<double>{double(c.PolyDegree()), double(c.Factor()),   double(c.FirstCalcPoint()),
                                   double(c.LastCalcPoint()), double(c.FirstPoint()), double(c.LastPoint())};
    };
    // The computed series takes its values from no named list at first.
    auto subset = [this](double start, double end) {
        return [=, this](TComponent* owner) -> TDuvFunction* {
            // Done in the maker, so that the list is reset before the settings are first read and
            // before the editor opens.
            output->MandatoryList()->SetValueSource("");
            auto* f = new TCountedSubset(owner);
            f->SetStartValue(start);
            f->SetEndValue(end);
            return f;
        };
    };
    // The range, and the named list of the computed series: 0 none, 1 "X", 2 "Y", 3 another.
    auto subsetSettings = [this](const TDuvFunction& f) {
        const auto& c = dynamic_cast<const TSubsetDuvFunction&>(f);
        // The chosen list is kept by the output series and not by the function, so it is read from
        // the fixture. Leaving it out of the settings would hide a page that writes the list
        // before Apply.
        const std::string& list = output->MandatoryList()->ValueSource();
        return std::vector<double>{c.StartValue(), c.EndValue(),
                                   list.empty() ? 0.0 : list == "X" ? 1.0 : list == "Y" ? 2.0 : 3.0};
    };

    // Loaded is what the controls show once the page is up, Changes are made in the order given,
    // and Applied is what Settings reads after Apply. A control may come twice in Changes, as
    // CBStyle does on its way to "Weighted" and back to "Normal".
    struct Case {
        const char* Name;
        const char* PageClass;
        std::function<TDuvFunction*(TComponent*)> Make;
        std::function<std::vector<double>(const TDuvFunction&)> Settings;
        TControlValues Loaded;
        TControlValues Changes;
        // Holds the whole list of settings, also those the case does not touch: stepping the
        // Bollinger period of 9.6, shown as 10, gives 11 and must leave the exponential flag at 1
        // and the deviation at 1.5.
        std::vector<double> Applied;
    };
    // The whole-number edits round what they load and keep to the range of their up-down. For the
    // PVO, 4.6 shows as 5 and a step up makes 6, while a typed 20000 is applied as 10000 and a 0
    // as 1. The RVI period of 2.4 shows as 2, and a typed 1 is applied as 2. For compression,
    // choosing a time period turns 5 points into Period 0.
    const Case cases[] = {
        {"SAR both edits", "TSARFuncEditor", sar(0.03, 0.25), sarSettings,
         {{"EAccel", "0.03"}, {"EMaxStep", "0.25"}},
         {{"EAccel", "0.05"}, {"EMaxStep", "0.3"}}, {0.05, 0.3}},
        {"SAR acceleration that is no number keeps the old one", "TSARFuncEditor", sar(0.03, 0.25), sarSettings,
         {{"EAccel", "0.03"}, {"EMaxStep", "0.25"}},
         {{"EAccel", "abc"}, {"EMaxStep", "0.4"}}, {0.03, 0.4}},
        {"SAR step that is no number keeps the old one", "TSARFuncEditor", sar(0.02, 0.2), sarSettings,
         {{"EAccel", "0.02"}, {"EMaxStep", "0.2"}},
         {{"EAccel", "0.1"}, {"EMaxStep", ""}}, {0.1, 0.2}},
        {"PVO periods and percentage", "TPVOFuncEditor", pvo(9, 30, false), pvoSettings,
         {{"EPeriod", "9"}, {"Edit1", "30"}, {"CBPercent", "0"}},
         {{"EPeriod", "15"}, {"Edit1", "40"}, {"CBPercent", "1"}}, {15, 40, 1}},
        {"PVO period rounded for its up-down, stepped by the arrows", "TPVOFuncEditor", pvo(4.6, 26, true),
         pvoSettings, {{"EPeriod", "5"}, {"Edit1", "26"}, {"CBPercent", "1"}},
         {{"UDPeriod", "up"}, {"UDPeriod2", "down"}}, {6, 25, 1}},
        {"PVO periods held to the up-downs' range", "TPVOFuncEditor", pvo(12, 26, true), pvoSettings,
         {{"EPeriod", "12"}, {"Edit1", "26"}, {"CBPercent", "1"}},
         {{"EPeriod", "20000"}, {"Edit1", "0"}, {"CBPercent", "0"}}, {10000, 1, 0}},
        {"CCI constant and period", "TCCIFuncEditor", cci(0.02, 14), cciSettings,
         {{"EConst", "0.02"}, {"EPeriod", "14"}},
         {{"EConst", "0.03"}, {"EPeriod", "10"}}, {0.03, 10}},
        {"CCI constant that is no number keeps the old one", "TCCIFuncEditor", cci(0.02, 14), cciSettings,
         {{"EConst", "0.02"}, {"EPeriod", "14"}},
         {{"EConst", "abc"}, {"UDPeriod", "up"}}, {0.02, 15}},
        // Volume settings: 0 none, 1 the volume series, 2 the price series.
        {"OBV volume chosen", "TOBVFuncEditor", obv(false), volumeSettings, {{"CBVolume", "(none)"}},
         {{"CBVolume", "Traded"}}, {1}},
        {"OBV volume removed", "TOBVFuncEditor", obv(true), volumeSettings, {{"CBVolume", "Traded"}},
         {{"CBVolume", "(none)"}}, {0}},
        {"CLV volume and accumulation", "TCLVFuncEditor", clv(true, true), clvSettings,
         {{"CBVolume", "Traded"}, {"CBAccumulate", "1"}},
         {{"CBVolume", "Prices"}, {"CBAccumulate", "0"}}, {2, 0}},
        {"CLV without volume", "TCLVFuncEditor", clv(false, false), clvSettings,
         {{"CBVolume", "(none)"}, {"CBAccumulate", "0"}},
         {{"CBAccumulate", "1"}}, {0, 1}},
        {"exponential average weight and alignment", "TExpAveFuncEditor", expAverage(0.4, paFirst),
         expAverageSettings, {{"Edit1", "0.4"}, {"CBAlign", "First"}},
         {{"Edit1", "0.75"}, {"CBAlign", "Last"}}, {0.75, double(paLast)}},
        {"exponential average weight at its bounds", "TExpAveFuncEditor", expAverage(1, paCenter),
         expAverageSettings, {{"Edit1", "1"}, {"CBAlign", "Center"}}, {{"Edit1", "0"}}, {0, double(paCenter)}},
        {"root mean square over the population", "TRMSFuncEditor", rms(false), completeSettings,
         {{"ENum", "5"}, {"CBComplete", "0"}}, {{"ENum", "7"}, {"CBComplete", "1"}}, {7, 1}},
        {"standard deviation of a sample", "TRMSFuncEditor", deviation(true), completeSettings,
         {{"ENum", "5"}, {"CBComplete", "1"}}, {{"CBComplete", "0"}}, {5, 0}},
        {"skewness shows its own box and keeps it", "TRMSFuncEditor", skewness(true), completeSettings,
         {{"ENum", "5"}, {"CBComplete", "1"}}, {{"ENum", "3"}, {"CBComplete", "0"}}, {3, 1}},
        {"Bollinger bands", "TBollingerFuncEditor", bollinger(20, false, 2), bollingerSettings,
         {{"ENum", "20"}, {"CheckBox1", "0"}, {"Edit1", "2"}},
         {{"ENum", "14"}, {"CheckBox1", "1"}, {"Edit1", "2.5"}}, {14, 1, 2.5}},
        {"Bollinger period rounded and stepped", "TBollingerFuncEditor", bollinger(9.6, true, 1.5), bollingerSettings,
         {{"ENum", "10"}, {"CheckBox1", "1"}, {"Edit1", "1.5"}}, {{"UpDown1", "up"}}, {11, 1, 1.5}},
        // The period page writes what it shows; the box only adds its own setting.
        {"average without null values", "TAverageFuncEditor", average(4, true), averageSettings,
         {{"ENum", "4"}, {"CBAlign", "First"}, {"CBNulls", "1"}}, {{"CBNulls", "0"}},
         {4, double(psNumPoints), double(paFirst), 0}},
        {"average with null values and a new period", "TAverageFuncEditor", average(3, false), averageSettings,
         {{"ENum", "3"}, {"CBNulls", "0"}}, {{"ENum", "6"}, {"CBNulls", "1"}},
         {6, double(psNumPoints), double(paFirst), 1}},
        {"custom function start, step and count", "TCustomFunctionEditor", custom(5, 0.5, 20), CustomSettings,
         {{"EStart", "5"}, {"EStep", "0.5"}, {"ENum", "20"}},
         {{"EStart", "-2.5"}, {"EStep", "0.25"}, {"ENum", "8"}}, {-2.5, 0.25, 8}},
        {"RVI period", "TRVIFuncEditor", rvi(8), periodSettings, {{"EPeriod", "8"}}, {{"EPeriod", "12"}}, {12}},
        {"RVI period rounded and held to its floor", "TRVIFuncEditor", rvi(2.4), periodSettings, {{"EPeriod", "2"}},
         {{"EPeriod", "1"}}, {2}},
        {"money flow volume", "TMoneyFlowFuncEditor", moneyFlow(false), volumeSettings, {{"CBVolume", "(none)"}},
         {{"CBVolume", "Traded"}}, {1}},
        {"MACD periods", "TMACDFuncEditor", macd(26, 12, 9), macdSettings,
         {{"Edit1", "26"}, {"Edit2", "12"}, {"Edit3", "9"}}, {{"Edit1", "5"}, {"Edit2", "10"}, {"Edit3", "3"}},
         {5, 10, 3}},
        {"MACD periods rounded and stepped", "TMACDFuncEditor", macd(20.6, 7.4, 4), macdSettings,
         {{"Edit1", "21"}, {"Edit2", "7"}, {"Edit3", "4"}}, {{"UpDown1", "up"}, {"UpDown3", "down"}}, {22, 7, 3}},
        // Compression: the period in points, and the ordinal of the compression period.
        {"compression by the hour chooses the date period", "TCompressFuncEditor", compress(0, ocHour),
         compressSettings, {{"RadioTime", "1"}, {"CBTimePeriod", "Hour"}, {"RadioDate", "0"}, {"RadioPoints", "0"}},
         {{"CBDatePeriod", "Quarterly"}}, {0, ocQuarter}},
        {"compression by points chooses a time period", "TCompressFuncEditor", compress(5, ocMonth), compressSettings,
         {{"RadioPoints", "1"}, {"ENum", "5"}, {"CBDatePeriod", "Daily (none)"}, {"CBTimePeriod", "Second"}},
         {{"RadioTime", "1"}, {"CBTimePeriod", "TwoMinutes"}}, {0, ocTwoMinutes}},
        {"compression by month counts points", "TCompressFuncEditor", compress(0, ocMonth), compressSettings,
         {{"RadioDate", "1"}, {"CBDatePeriod", "Monthly"}, {"RadioPoints", "0"}},
         {{"RadioPoints", "1"}, {"ENum", "7"}}, {7, ocSecond}},
        {"compression by week chooses another week day period", "TCompressFuncEditor", compress(0, ocWeek),
         compressSettings, {{"RadioDate", "1"}, {"CBDatePeriod", "Weekly"}}, {{"CBDatePeriod", "Yearly"}},
         {0, ocYear}},
        {"smoothing", "TSmoothFuncEditor", smoothing(false, 3), smoothingSettings,
         {{"CBInterp", "0"}, {"Edit1", "3"}}, {{"CBInterp", "1"}, {"Edit1", "6"}}, {1, 6}},
        {"moving average weighted by index loads and becomes weighted", "TMovAveFuncEditor",
         movingAverage(5, false, true, paCenter), movingAverageSettings,
         {{"Edit1", "5"}, {"CBStyle", "Weighted by Index"}, {"CBAlign", "Center"}},
         {{"Edit1", "9"}, {"CBStyle", "Weighted"}, {"CBAlign", "Last"}}, {9, 1, 0, double(paLast)}},
        {"moving average becomes weighted by index", "TMovAveFuncEditor", movingAverage(3, true, false, paLast),
         movingAverageSettings, {{"Edit1", "3"}, {"CBStyle", "Weighted"}, {"CBAlign", "Last"}},
         {{"CBStyle", "Weighted by Index"}}, {3, 0, 1, double(paLast)}},
        {"moving average back to normal", "TMovAveFuncEditor", movingAverage(3, false, false, paFirst),
         movingAverageSettings, {{"Edit1", "3"}, {"CBStyle", "Normal"}, {"CBAlign", "First"}},
         {{"CBStyle", "Weighted"}, {"CBStyle", "Normal"}, {"UpDown1", "up"}}, {4, 0, 0, double(paFirst)}},
        {"directional index period", "TADXFuncEditor", adx(14), periodSettings, {{"EPeriod", "14"}},
         {{"EPeriod", "20"}}, {20}},
        {"curve fitting ranges", "TCurveFittingEditor", fitting({3, 2, 1, 8, -1, -1}), fittingSettings,
         {{"EDegree", "3"}, {"EFactor", "2"}, {"EFirstCalc", "1"}, {"ELastCalc", "8"}, {"CBAllCalc", "0"},
          {"EFirst", "-1"}, {"ELast", "-1"}, {"CBAll", "1"}},
         {{"EDegree", "4"}, {"EFactor", "3"}, {"CBAllCalc", "1"}, {"EFirst", "2"}, {"ELast", "30"}},
         {4, 3, -1, -1, 2, 30}},
        {"curve fitting display range cleared by All", "TCurveFittingEditor", fitting({5, 1, -1, -1, 3, 20}),
         fittingSettings, {{"CBAllCalc", "1"}, {"EFirst", "3"}, {"ELast", "20"}, {"CBAll", "0"}},
         {{"CBAll", "1"}, {"UDDegree", "up"}, {"ELastCalc", "30"}}, {6, 1, -1, 30, -1, -1}},
        {"subset range and list", "TSubsetFuncEditor", subset(5, 20), subsetSettings,
         {{"CBValues", "X"}, {"EStart", "5"}, {"EEnd", "20"}},
         {{"CBValues", "Y"}, {"EStart", "10"}, {"EEnd", "15.5"}}, {10, 15.5, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Made with the chart as owner, so the function is still there to be read after Apply.
        TDuvFunction* function = c.Make(&chart);
        ASSERT_EQ(function->GetEditorClassName(), c.PageClass);
        // Read before the editor is hosted, so that a page that writes to the function while
        // loading is caught by the comparison with stored further down.
        const std::vector<double> stored = c.Settings(*function);
        std::unique_ptr<TDuvFuncEditor> editor(Host(function));
        QWidget* options = editor->OptionsEditor();
        ASSERT_NE(options, nullptr);
        // The page made for the function is the one registered under the name it gives.
        const std::unique_ptr<TDuvEditorForm> named(CreateEditorFormByName(c.PageClass, nullptr));
        ASSERT_NE(named, nullptr);
        // A plain reference for typeid below, which on a polymorphic class gives the type of the
        // object itself. The local name hides the fixture's page for the rest of the turn.
        const TDuvEditorForm& page = *named;
        EXPECT_EQ(typeid(*options), typeid(page));
        for (const auto& [name, text] : c.Loaded) EXPECT_EQ(ControlShows(options, name), text) << name;
        EXPECT_FALSE(editor->BApply->isEnabled()) << "loading is no change";
        // The user brings the page forward.
        editor->PageControl1->setCurrentWidget(editor->TabOptions);
        for (const auto& [name, value] : c.Changes) {
            // Turned off before each change, so that each control has to enable it by itself. The
            // last change leaves it on, which the click on Apply needs: a disabled button ignores
            // click.
            editor->BApply->setEnabled(false);
            ChangeControl(options, name, value);
            EXPECT_TRUE(editor->BApply->isEnabled()) << name;
        }
        EXPECT_EQ(c.Settings(*function), stored) << "nothing reaches the function before Apply";
        // Hosting and loading may have calculated already; only what Apply causes is to be
        // counted.
        calculations = 0;
        editor->BApply->click();
        // The doubles are compared exactly, so the typed text has to be read to the same value as
        // the literal in the table, "0.05" to 0.05.
        EXPECT_EQ(c.Settings(*function), c.Applied);
        // One calculation, however many settings changed: the first curve fitting case changes six
        // in one Apply. A higher count would mean that the page lets the setters recalculate one
        // by one.
        EXPECT_EQ(calculations, 1);
        EXPECT_FALSE(editor->BApply->isEnabled());
    }
}

TEST_F(FunctionOptionPagesTest, TheVolumeListOffersTheChartsOtherSeries)
{
    struct Case {
        const char* Name;
        std::function<TDuvFunction*(TComponent*)> Make;
        std::vector<std::string> Items;
        const char* Chosen;
    };
    // The items are compared as a whole list, so their order counts: the entry for no volume
    // first, then the series in the order they joined the chart.
    const Case cases[] = {
        {"on-balance volume without volume",
         [](TComponent* o) -> TDuvFunction* { return new TOBVFunction(o); }, {"(none)", "Prices", "Traded"}, "(none)"},
        {"on-balance volume reading the volume series",
         [this](TComponent* o) -> TDuvFunction* {
             auto* f = new TOBVFunction(o);
             f->SetVolume(volume);
             return f;
         },
         {"(none)", "Prices", "Traded"}, "Traded"},
        {"close location value reading the volume series",
         [this](TComponent* o) -> TDuvFunction* {
             auto* f = new TCLVFunction(o);
             f->SetVolume(volume);
             return f;
         },
         {"(none)", "Prices", "Traded"}, "Traded"},
        {"money flow reading the price series",
         [this](TComponent* o) -> TDuvFunction* {
             auto* f = new TMoneyFlowFunction(o);
             // The price bars are the function's own data source and may still be chosen as its
             // volume; only the computed series is left out of the list.
             f->SetVolume(source);
             return f;
         },
         {"(none)", "Prices", "Traded"}, "Prices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TDuvFuncEditor> editor(Host(c.Make(&chart)));
        auto* combo = editor->OptionsEditor()->findChild<QComboBox*>("CBVolume");
        ASSERT_NE(combo, nullptr);
        std::vector<std::string> items;
        for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
        // The function's own output ("Computed") is no volume it could read.
        EXPECT_EQ(items, c.Items);
        EXPECT_EQ(combo->currentText().toStdString(), c.Chosen);
        // Filling the list and choosing its item on load must not pass for a change by the user.
        EXPECT_FALSE(editor->BApply->isEnabled());
    }
}

TEST_F(FunctionOptionPagesTest, ABadExponentialWeightIsToldAndNothingIsApplied)
{
    struct Case {
        const char* Weight;
        const char* Message;
    };
    // One weight above the range, one below it and one that is no number, which has a message of
    // its own. The bounds themselves are good weights: the main table loads 1 and applies 0.
    const Case cases[] = {
        {"1.5", "ExpAverage Weight must be between 0 and 1"},
        {"-0.1", "ExpAverage Weight must be between 0 and 1"},
        {"abc", "'abc' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Weight);
        auto* function = new TExpAverageFunction(&chart);
        // Weight and alignment start at values that differ from those tried, so a write of either
        // would show.
        function->SetWeight(0.3);
        function->SetPeriodAlign(paCenter);
        std::unique_ptr<TDuvFuncEditor> editor(Host(function));
        QWidget* options = editor->OptionsEditor();
        ChangeControl(options, "Edit1", c.Weight);
        // A valid change beside the bad one. The alignment has to stay at paCenter as well, which
        // shows that the weight is checked before anything is written.
        ChangeControl(options, "CBAlign", "Last");
        // The log grows over the cases, so its size before the click is kept to prove that this
        // click brought exactly one message.
        const size_t shown = ui.Log().size();
        // The answer has to be queued before the click, because the message is shown and answered
        // while click is still running.
        ui.Push(TUiAnswer::Press(mrOk));
        editor->BApply->click();
        ASSERT_EQ(ui.Log().size(), shown + 1);
        EXPECT_EQ(ui.Log().back().Text, c.Message);
        EXPECT_EQ(function->Weight(), 0.3);
        EXPECT_EQ(function->PeriodAlign(), paCenter);
        EXPECT_TRUE(editor->BApply->isEnabled()) << "the edit still waits to be applied";
    }
}

TEST_F(FunctionOptionPagesTest, ABadBollingerDeviationIsToldAndNothingIsApplied)
{
    for (const char* text : {"abc", ""}) {
        SCOPED_TRACE(text);
        auto* function = new TBollingerFunction(&chart);
        function->SetPeriod(20);
        function->SetExponential(false);
        function->SetDeviation(2);
        std::unique_ptr<TDuvFuncEditor> editor(Host(function));
        QWidget* options = editor->OptionsEditor();
        // The period and the exponential box get valid changes first, so the test fails if the
        // page writes these before it finds the deviation unreadable: 20 and false have to
        // survive.
        ChangeControl(options, "ENum", "5");
        ChangeControl(options, "CheckBox1", "1");
        ChangeControl(options, "Edit1", text);
        ui.Push(TUiAnswer::Press(mrOk));
        editor->BApply->click();
        ASSERT_FALSE(ui.Log().empty());
        EXPECT_EQ(ui.Log().back().Text, "'" + std::string(text) + "' is not a valid floating point value");
        EXPECT_EQ(function->Period(), 20);
        EXPECT_FALSE(function->Exponential());
        EXPECT_EQ(function->Deviation(), 2);
        EXPECT_TRUE(editor->BApply->isEnabled());
    }
}

TEST_F(FunctionOptionPagesTest, ACustomFunctionShowsItsSettingsInTheLocalesNotation)
{
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "',' decimals" : "'.' decimals");
        // In force before the editor is hosted, since the page turns the numbers into text while
        // it loads. It lasts until the end of the turn, so Apply reads the text by the same rules,
        // and the editor, declared later, is gone before the settings are put back.
        const ScopedFormatSettings locale(swapped ? editortest::SwappedFormatSettings()
                                                  : editortest::EnglishFormatSettings());
        TDuvFunction* function = MakeCustom(&chart, 5, 0.5, 20);
        std::unique_ptr<TDuvFuncEditor> editor(Host(function));
        QWidget* options = editor->OptionsEditor();
        EXPECT_EQ(ControlShows(options, "EStart"), "5");
        EXPECT_EQ(ControlShows(options, "EStep"), swapped ? "0,5" : "0.5");
        EXPECT_EQ(ControlShows(options, "ENum"), "20");
        // With the comma as decimal separator "1,5" has to be read as 1.5, neither refused nor
        // taken for 15.
        ChangeControl(options, "EStep", swapped ? "1,5" : "1.5");
        editor->BApply->click();
        EXPECT_EQ(CustomSettings(*function), (std::vector<double>{5, 1.5, 20}));
    }
}

// Each text is read before any is written: one that is no number changes nothing.
TEST_F(FunctionOptionPagesTest, ACustomFunctionTextThatIsNoNumberLeavesTheFunctionWhole)
{
    struct Case {
        const char* Edit;
        const char* Text;
        const char* Message;
    };
    // One bad text for each edit in turn. The number of points is read as an integer, so its
    // message differs from the other two.
    const Case cases[] = {
        {"EStart", "abc", "'abc' is not a valid floating point value"},
        {"EStep", "", "'' is not a valid floating point value"},
        {"ENum", "2x", "'2x' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Edit);
        TDuvFunction* function = MakeCustom(&chart, 1, 2, 30);
        std::unique_ptr<TDuvFuncEditor> editor(Host(function));
        QWidget* options = editor->OptionsEditor();
        // All three edits get a valid new value first, 7, 3 and 9, and one is then typed over.
        // That leaves two good changes waiting beside the bad one: with "2x" in ENum, the 7 and
        // the 3 must not reach the function, which stays at 1, 2, 30.
        for (const auto& [name, text] : {std::pair{"EStart", "7"}, std::pair{"EStep", "3"}, std::pair{"ENum", "9"}})
            ChangeControl(options, name, text);
        ChangeControl(options, c.Edit, c.Text);
        ui.Push(TUiAnswer::Press(mrOk));
        editor->BApply->click();
        ASSERT_FALSE(ui.Log().empty());
        EXPECT_EQ(ui.Log().back().Text, c.Message);
        EXPECT_EQ(CustomSettings(*function), (std::vector<double>{1, 2, 30}));
        EXPECT_TRUE(editor->BApply->isEnabled());
    }
}

TEST_F(FunctionOptionPagesTest, PenTabsEmbedThePenOfTheirLineWhenFirstShown)
{
    struct Tab {
        const char* Name;
        std::function<TPen*(TDuvFunction&)> Pen;
    };
    struct Case {
        const char* Name;
        std::function<TDuvFunction*(TComponent*)> Make;
        const char* OwnTab;  // the tab of the page's own settings, active at first
        std::vector<Tab> Tabs;
    };
    auto pen = [](const char* property) {
        // Fetched by property name, so that one table serves both functions. A property that holds
        // something other than a pen gives null.
        return [=](TDuvFunction& f) { return dynamic_cast<TPen*>(GetPropValue(&f, property).AsObject()); };
    };
    const Case cases[] = {
        {"Bollinger bands", [](TComponent* o) -> TDuvFunction* { return new TBollingerFunction(o); }, "TabOptions",
         {{"TabUpper", pen("UpperBandPen")}, {"TabLower", pen("LowBandPen")}}},
        {"directional index", [](TComponent* o) -> TDuvFunction* { return new TTestADXFunction(o); }, "TabPeriod",
         {{"TabUp", pen("UpLinePen")}, {"TabDown", pen("DownLinePen")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDuvFunction* function = c.Make(&chart);
        std::unique_ptr<TDuvFuncEditor> editor(Host(function));
        QWidget* page = editor->OptionsEditor();
        auto* tabs = page->findChild<QTabWidget*>("PageControl1");
        ASSERT_NE(tabs, nullptr);
        QWidget* own = page->findChild<QWidget*>(c.OwnTab);
        EXPECT_EQ(tabs->currentWidget(), own);
        for (const Tab& t : c.Tabs) {
            auto* tab = page->findChild<QWidget*>(t.Name);
            ASSERT_NE(tab, nullptr);
            EXPECT_EQ(tab->findChild<TPenDialog*>(), nullptr) << "empty until shown";
            tabs->setCurrentWidget(tab);
            // Looked up with no wait in between, so the tab has to make its editor within the
            // change of tab.
            const QList<TPenDialog*> dialogs = tab->findChildren<TPenDialog*>();
            ASSERT_EQ(dialogs.size(), 1);
            // Compared by address: the dialog edits the function's pen itself and not a copy.
            EXPECT_EQ(dialogs.front()->Pen(), t.Pen(*function));
            // Coming back shows the same editor again.
            tabs->setCurrentWidget(own);
            tabs->setCurrentWidget(tab);
            EXPECT_EQ(tab->findChildren<TPenDialog*>().size(), 1);
        }
        // Opening the pen editors is no change of the page's own settings, so there is nothing to
        // apply.
        EXPECT_FALSE(editor->BApply->isEnabled());
    }
}

TEST_F(FunctionOptionPagesTest, TheAlligatorShowsThePensOfItsLines)
{
    // An output that draws no line has no jaw to edit; the page opens on the teeth.
    for (const bool lineOutput : {true, false}) {
        SCOPED_TRACE(lineOutput ? "line output" : "bar output");
        auto* function = new TAlligatorFunction(&chart);
        TChartSeries* host = output;
        if (!lineOutput) {
            auto* bars = new TBarSeries(&chart);
            bars->SetParentChart(&chart);
            // The bars become the computed series for this turn; the fixture's output line stays
            // in the chart without taking part.
            host = bars;
        }
        std::unique_ptr<TDuvFuncEditor> editor(Host(function, host));
        auto* alligator = dynamic_cast<TAlligatorFuncEditor*>(editor->OptionsEditor());
        ASSERT_NE(alligator, nullptr);
        QTabWidget* tabs = alligator->PageControl1;
        EXPECT_EQ(tabs->isTabVisible(tabs->indexOf(alligator->TabJaw)), lineOutput);
        struct Step {
            QWidget* Tab;
            TPen* Pen;
        };
        // In the order of the tabs. The first step has to be the tab the page opens on, the jaw
        // for a line and the teeth for bars, because the assertion below compares the current tab
        // with the front of this list.
        std::vector<Step> steps;
        // The jaw is drawn by the computed series itself, so its pen is that of output; the teeth
        // and the lips have pens of the function.
        if (lineOutput) steps.push_back({alligator->TabJaw, &output->LinePen()});
        steps.push_back({alligator->TabTeeth, function->TeethPen()});
        steps.push_back({alligator->TabLips, function->LipsPen()});
        // The tab active when loaded has its editor already.
        ASSERT_EQ(tabs->currentWidget(), steps.front().Tab);
        for (const Step& step : steps) {
            tabs->setCurrentWidget(step.Tab);
            const QList<TPenDialog*> dialogs = step.Tab->findChildren<TPenDialog*>();
            ASSERT_EQ(dialogs.size(), 1);
            EXPECT_EQ(dialogs.front()->Pen(), step.Pen);
        }
        // With bars the jaw tab is hidden, and no pen editor may have been made for it behind the
        // scenes.
        EXPECT_EQ(alligator->TabJaw->findChild<TPenDialog*>() != nullptr, lineOutput);
        EXPECT_FALSE(editor->BApply->isEnabled());
    }
}

TEST_F(FunctionOptionPagesTest, TheCCIConstantStartsInTheLocalesNotation)
{
    struct Case {
        char Separator;
        const char* Text;
    };
    for (const Case& c : {Case{'.', "0.015"}, Case{',', "0,015"}}) {
        SCOPED_TRACE(c.Text);
        TFormatSettings settings = FormatSettings();
        settings.DecimalSeparator = c.Separator;
        ScopedFormatSettings scopedSettings(settings);
        // The page writes its starting text when it is built, so the settings have to be in force
        // by then. It is given no function: the text is what a bare page begins with.
        TCCIFuncEditor page;
        EXPECT_EQ(page.EConst->text().toStdString(), c.Text);
    }
}

TEST_F(FunctionOptionPagesTest, TheMoneyFlowStyleReachesTheFunctionAtOnce)
{
    auto* function = new TMoneyFlowFunction(&chart);
    // Starts on volume, so that each style in the table below differs from the one before it.
    // Choosing the style already shown would signal no change and leave Apply off.
    function->SetCMFStyle(cmfVolume);
    std::unique_ptr<TDuvFuncEditor> editor(Host(function));
    auto* page = dynamic_cast<TMoneyFlowFuncEditor*>(editor->OptionsEditor());
    ASSERT_NE(page, nullptr);
    // isHidden tells whether the box itself was hidden; isVisible would also be false merely
    // because the page's tab is not in front.
    EXPECT_TRUE(page->CBAccumulate->isHidden());
    EXPECT_EQ(page->CBSeriesStyle->currentText().toStdString(), "volume");
    EXPECT_FALSE(editor->BApply->isEnabled());
    // Each button is linked to the function and to one of its colour properties; that link, and
    // not Apply, carries the colour over.
    for (const auto& [button, property] : {std::pair{page->BUpColor, "UpColor"}, std::pair{page->BDownColor, "DownColor"}}) {
        EXPECT_EQ(button->LinkedObject(), function);
        ASSERT_NE(button->LinkedProperty(), nullptr);
        EXPECT_EQ(button->LinkedProperty()->Name, property);
    }
    // A colour chosen on the button is the function's at once.
    page->BUpColor->SetSymbolColor(clBlue);
    EXPECT_EQ(function->UpColor(), clBlue);
    struct Case {
        const char* Style;
        TCMFStyle Stored;
        bool Colours;  // the styles that colour points by sign
        TPen* Pen;
    };
    // A null pen means that the style has no line to edit. The pen button must then be off and
    // linked to nothing, not left on the pen of the style before, as the step from histogram to
    // volume checks.
    const Case cases[] = {
        {"area", cmfArea, true, function->AreaPen()},
        {"histogram", cmfHistogram, true, function->HistogramPen()},
        {"volume", cmfVolume, true, nullptr},
        {"line", cmfLine, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Style);
        // The style does not wait for Apply and still has to enable it, so the button is turned
        // off before each choice.
        editor->BApply->setEnabled(false);
        ChangeControl(page, "CBSeriesStyle", c.Style);
        EXPECT_EQ(function->CMFStyle(), c.Stored) << "written at once";
        EXPECT_EQ(page->BUpColor->isEnabled(), c.Colours);
        EXPECT_EQ(page->BDownColor->isEnabled(), c.Colours);
        EXPECT_EQ(page->ButtonPen1->isEnabled(), c.Pen != nullptr);
        EXPECT_EQ(page->ButtonPen1->LinkedPen(), c.Pen);
        EXPECT_TRUE(editor->BApply->isEnabled());
    }
}

TEST_F(FunctionOptionPagesTest, PenButtonsEditTheLinesOfTheirFunction)
{
    struct Button {
        const char* Name;
        const char* Pen;  // the function's property
    };
    struct Case {
        std::function<TDuvFunction*(TComponent*)> Make;
        std::vector<Button> Buttons;
    };
    const Case cases[] = {
        {[](TComponent* o) -> TDuvFunction* { return new TRVIFunction(o); }, {{"BSignal", "SignalPen"}}},
        {[](TComponent* o) -> TDuvFunction* { return new TMACDFunction(o); },
         {{"BHistogram", "HistogramPen"}, {"BMACD", "MACDPen"}, {"BMACDExp", "MACDExpPen"}}},
    };
    for (const Case& c : cases) {
        TDuvFunction* function = c.Make(&chart);
        SCOPED_TRACE(function->ClassType().Name());
        std::unique_ptr<TDuvFuncEditor> editor(Host(function));
        for (const Button& b : c.Buttons) {
            auto* button = editor->OptionsEditor()->findChild<TButtonPen*>(b.Name);
            ASSERT_NE(button, nullptr) << b.Name;
            EXPECT_EQ(button->LinkedPen(), GetPropValue(function, b.Pen).AsObject()) << b.Name;
            // Two nulls would pass the comparison above, so the link is also checked to lead to a
            // pen.
            EXPECT_NE(button->LinkedPen(), nullptr);
        }
    }
}

TEST_F(FunctionOptionPagesTest, SomeEditsCountOnlyWhileThePageIsShown)
{
    struct Case {
        std::function<TDuvFunction*(TComponent*)> Make;
        const char* Edit;
    };
    const Case cases[] = {
        {[](TComponent* o) -> TDuvFunction* { return new TRVIFunction(o); }, "EPeriod"},
        {[](TComponent* o) -> TDuvFunction* { return new TTestADXFunction(o); }, "EPeriod"},
        {[](TComponent* o) -> TDuvFunction* { return new TCurveFittingFunction(o); }, "EDegree"},
        {[](TComponent* o) -> TDuvFunction* { return new TCurveFittingFunction(o); }, "ELast"},
    };
    for (const Case& c : cases) {
        TDuvFunction* function = c.Make(&chart);
        SCOPED_TRACE(function->ClassType().Name() + " " + c.Edit);
        std::unique_ptr<TDuvFuncEditor> editor(Host(function));
        QWidget* options = editor->OptionsEditor();
        auto* edit = options->findChild<QLineEdit*>(c.Edit);
        ASSERT_NE(edit, nullptr);
        // Sends the option page to the back: its edits are loaded but not visible.
        editor->PageControl1->setCurrentWidget(editor->TabSource);
        ASSERT_FALSE(edit->isVisible());
        // setText signals textChanged whether or not the edit is shown, so it is up to the page to
        // ignore it.
        edit->setText("7");
        EXPECT_FALSE(editor->BApply->isEnabled()) << "changed while not shown";
        editor->PageControl1->setCurrentWidget(editor->TabOptions);
        EXPECT_EQ(edit->text().toStdString(), "7") << "kept when shown again";
        // The same edit counts now that the page is in front again, which shows that it was
        // ignored above for being out of sight.
        ChangeControl(options, c.Edit, "8");
        EXPECT_TRUE(editor->BApply->isEnabled());
    }
}

TEST_F(FunctionOptionPagesTest, TheCompressionPageChoosesTheKindOfTheControlClicked)
{
    auto* function = new TTestCompressFunction(&chart);
    // A period of 4 points makes the page open on RadioPoints, so the first click below, on the
    // date list, has a kind to change.
    function->SetPeriod(4);
    std::unique_ptr<TDuvFuncEditor> editor(Host(function));
    auto* page = dynamic_cast<TCompressFuncEditor*>(editor->OptionsEditor());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->RadioPoints->isChecked());
    struct Case {
        QWidget* Clicked;
        QRadioButton* Chosen;
        int Points;  // what the number of points shows afterwards
    };
    // Ordered so that each click changes the kind chosen before it: points to date, date to
    // points, points to time. The number of points drops from 4 to 0 with the first click and
    // stays there, as a click alone types nothing.
    const Case cases[] = {
        {page->CBDatePeriod, page->RadioDate, 0},
        {page->ENum, page->RadioPoints, 0},
        {page->CBTimePeriod, page->RadioTime, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Clicked->objectName().toStdString());
        editor->BApply->setEnabled(false);
        // Pressed and released with nothing chosen or typed: the click by itself selects the kind.
        // Pressing a combo box opens its list, which is closed again so that it does not take the
        // next click.
        QTest::mousePress(c.Clicked, Qt::LeftButton);
        QTest::mouseRelease(c.Clicked, Qt::LeftButton);
        if (auto* combo = qobject_cast<QComboBox*>(c.Clicked)) combo->hidePopup();
        EXPECT_TRUE(c.Chosen->isChecked());
        EXPECT_EQ(page->UpDown1->Position(), c.Points);
        EXPECT_TRUE(editor->BApply->isEnabled());
    }
    // Whatever the number edit shows, a date period compresses by the date alone.
    ChangeControl(page, "ENum", "9");
    ChangeControl(page, "CBDatePeriod", "Monthly");
    EXPECT_TRUE(page->RadioDate->isChecked());
    // Typed after the date was chosen, so the page holds 9 and "Monthly" at once. The kind chosen
    // decides and not the number: Apply has to write a period of 0 together with ocMonth.
    ChangeControl(page, "ENum", "9");
    editor->BApply->click();
    EXPECT_EQ(function->Period(), 0);
    EXPECT_EQ(function->Compress(), ocMonth);
}

TEST_F(FunctionOptionPagesTest, TheSmoothingPageStandsWithoutAFunction)
{
    // Built directly and not through the function editor, so it is given no function and has to
    // keep to its own starting values, a factor of 1 and no interpolation.
    TSmoothFuncEditor page;
    page.show();
    EXPECT_EQ(page.Function(), nullptr);
    EXPECT_EQ(page.Edit1->text().toStdString(), "1");
    EXPECT_FALSE(page.CBInterp->isChecked());
    ChangeControl(&page, "Edit1", "4");
    ChangeControl(&page, "CBInterp", "1");
    EXPECT_TRUE(page.FormCloseQuery()) << "nothing to write into";
    EXPECT_EQ(page.Function(), nullptr);
}

TEST_F(FunctionOptionPagesTest, TheSubsetPageOffersTheListsOfTheComputedSeries)
{
    struct Case {
        const char* Name;
        const char* ValueSource;  // of the computed series, before the page loads
        const char* Start;        // shown once "Y" is chosen
        const char* End;
    };
    // Null means that the expected text is not fixed: it is the smallest or the largest Y of the
    // computed series at that moment. Where a list was named, the function's 5 and 20 have to stay
    // in the edits.
    const Case cases[] = {
        {"no list named: the chosen list's span", "", nullptr, nullptr},
        {"a list named: the range stays", "Close", "5", "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* function = new TSubsetDuvFunction(&chart);
        function->SetStartValue(5);
        function->SetEndValue(20);
        // Set before the editor is hosted, because the state of the series' list when the page
        // loads decides how the range behaves later.
        output->MandatoryList()->SetValueSource(c.ValueSource);
        std::unique_ptr<TDuvFuncEditor> editor(Host(function));
        auto* page = dynamic_cast<TSubsetFuncEditor*>(editor->OptionsEditor());
        ASSERT_NE(page, nullptr);
        std::vector<std::string> items;
        for (int i = 0; i < page->CBValues->count(); ++i) items.push_back(page->CBValues->itemText(i).toStdString());
        EXPECT_EQ(items, (std::vector<std::string>{"X", "Y"}));
        // "X" is shown in both cases, also where the named list, "Close", is neither of the two on
        // offer.
        EXPECT_EQ(page->CBValues->currentText().toStdString(), "X");
        EXPECT_EQ(ControlShows(page, "EStart"), "5");
        EXPECT_EQ(ControlShows(page, "EEnd"), "20");
        ChangeControl(page, "CBValues", "Y");
        EXPECT_TRUE(editor->BApply->isEnabled());
        TChartValueList* y = output->YValues();
        // FloatToStr writes the number by the current format settings, so that the expected text
        // does not depend on a fixed notation.
        EXPECT_EQ(ControlShows(page, "EStart"), c.Start ? c.Start : FloatToStr(y->GetMinimum()));
        EXPECT_EQ(ControlShows(page, "EEnd"), c.End ? c.End : FloatToStr(y->GetMaximum()));
        EXPECT_EQ(output->MandatoryList()->ValueSource(), c.ValueSource) << "nothing before Apply";
        editor->BApply->click();
        EXPECT_EQ(output->MandatoryList()->ValueSource(), "Y");
    }
}

TEST_F(FunctionOptionPagesTest, ASubsetRangeThatIsNoNumberIsToldAndNothingIsApplied)
{
    struct Case {
        const char* Start;
        const char* End;
        const char* Bad;
    };
    // Either end may be the bad one. In the second and third case the start of 10 is good and the
    // function still has to keep 5, so both texts must be read before one is written.
    for (const Case& c : {Case{"abc", "15", "abc"}, Case{"10", "1x", "1x"}, Case{"10", "", ""}}) {
        SCOPED_TRACE(std::string(c.Start) + " .. " + c.End);
        auto* function = new TSubsetDuvFunction(&chart);
        function->SetStartValue(5);
        function->SetEndValue(20);
        std::unique_ptr<TDuvFuncEditor> editor(Host(function));
        QWidget* options = editor->OptionsEditor();
        // The list is changed as well, because it is stored in the output series and not in the
        // function; it needs its own check that nothing was written.
        ChangeControl(options, "CBValues", "Y");
        ChangeControl(options, "EStart", c.Start);
        ChangeControl(options, "EEnd", c.End);
        ui.Push(TUiAnswer::Press(mrOk));
        editor->BApply->click();
        ASSERT_FALSE(ui.Log().empty());
        EXPECT_EQ(ui.Log().back().Text, "'" + std::string(c.Bad) + "' is not a valid floating point value");
        EXPECT_EQ(function->StartValue(), 5);
        EXPECT_EQ(function->EndValue(), 20);
        EXPECT_EQ(output->MandatoryList()->ValueSource(), "");
        EXPECT_TRUE(editor->BApply->isEnabled());
    }
}

// Every function of the gallery names no option page or one that is registered; the names
// below belong to pages still to be built.
TEST_F(FunctionOptionPagesTest, EveryGalleryFunctionHasItsOptionPageOrNone)
{
    const std::set<std::string> later{"TAverageFuncEditor", "TCustomFunctionEditor"};
    std::set<std::string> missing;
    std::set<std::string> pages;
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    for (int i = 0; i < types.Count(); ++i) {
        const TClassInfo* functionClass = types.TypeAt(i)->FunctionClass;
        // A gallery entry may have no function, and an abstract class cannot be created; neither
        // has a page to look for.
        if (!functionClass || functionClass->IsAbstract()) continue;
        // The page's name comes from a virtual method, so an object is needed to ask. It is made
        // without an owner and belongs to the unique_ptr.
        std::unique_ptr<TPersistent> made(functionClass->Create(nullptr));
        const auto* function = dynamic_cast<const TDuvFunction*>(made.get());
        ASSERT_NE(function, nullptr) << functionClass->Name();
        const std::string page = function->GetEditorClassName();
        // An empty name is a valid answer and means that the function has no option page.
        if (page.empty()) continue;
        pages.insert(page);
        // Collected rather than asserted, so that one run lists each function whose page is not
        // registered, as class -> page.
        if (!FindEditorFormClass(page) && !later.count(page)) missing.insert(functionClass->Name() + " -> " + page);
    }
    EXPECT_EQ(missing, std::set<std::string>{});
    // Keeps the check above from passing only because the gallery offered few functions or none.
    for (const char* page : {"TMACDFuncEditor", "TCurveFittingEditor", "TSubsetFuncEditor", "TSmoothFuncEditor",
                             "TMovAveFuncEditor", "TRVIFuncEditor", "TMoneyFlowFuncEditor"})
        EXPECT_TRUE(pages.count(page)) << page << " is named by a gallery function";
}

}  // namespace

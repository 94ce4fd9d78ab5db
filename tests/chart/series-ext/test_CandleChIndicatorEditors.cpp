// The ADX and compression option pages in the function editor: loaded from the function, and
// written back by Apply with one recalculation of the output.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>

#include "chart/editor/DuvADXFuncEditor.h"
#include "chart/editor/DuvCompressOHLC.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvFuncEdit.h"
#include "chart/engine/Chart.h"
#include "chart/series-ext/CandleCh.h"
#include "chart/series-ext/CandleChIndicators.h"
#include "chart/series-ext/support_RefillCounting.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/SeriesFastLine.h"
#include "platform/ui/ScriptedUiServices.h"
#include "platform/ui/UpDown.h"

namespace {

// Members are destroyed in reverse order, so the hosting page goes before the chart whose series
// its editors show, and the scoped services go before the object they refer to. Keep `ui` ahead of
// `scoped` and `chart` ahead of `page`.
class IndicatorEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        prices = new TCandleSeries(&chart);
        prices->SetParentChart(&chart);
        // One bar per whole X. Highs run from 24 to 30 and lows from 16 to 18, around opens and
        // closes between 20 and 24.
        for (int i = 0; i < 120; ++i) prices->AddCandle(44927 + i, 20 + i % 5, 24 + i % 7, 18 - i % 3, 21 + i % 4);
    }

    // As the series tab hosts it: made by name, embedded with the series as Tag, on a shown page.
    TDuvFuncEditor* Host(TChartSeries* series)
    {
        page->show();
        auto* editor = dynamic_cast<TDuvFuncEditor*>(CreateEditorFormByName("TDuvFuncEditor", page.get()));
        EXPECT_NE(editor, nullptr);
        EmbedFormWithTag(editor, page.get(), series);
        editor->AfterEmbed();
        // Loading goes on after embedding, driven by two timers. qWaitFor keeps the event loop
        // running so that they can fire, and gives up after 60 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->Timer1->isActive() && !editor->Timer2->isActive(); }, 60000));
        return editor;
    }

    template <class S = seriesexttest::TRefillCounting<TFastLineSeries>>
    S* Output(TDuvFunction* function)
    {
        auto* output = new S(&chart);
        output->SetParentChart(&chart);
        output->SetFunction(function);
        // The source comes last, when the function is already in place to fill the output from it.
        output->SetDataSource(prices);
        return output;
    }

    // Clicks Apply; the number of refills it caused.
    template <class S>
    int Apply(TDuvFuncEditor& editor, seriesexttest::TRefillCounting<S>* output)
    {
        output->Refills = 0;
        // QAbstractButton::click does nothing on a disabled button, so Apply is enabled by hand.
        // The counter is cleared first so that it holds the refills of this click alone.
        editor.BApply->setEnabled(true);
        editor.BApply->click();
        return output->Refills;
    }

    TScriptedUiServices ui;
    TScopedUiServices scoped{ui};
    TChart chart;
    std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
    TCandleSeries* prices = nullptr;
};

}  // namespace

TEST_F(IndicatorEditorTest, TheADXPageShowsThePeriodAndThePensAndAppliesOnce)
{
    auto* adx = new TADXFunction;
    auto* output = Output(adx);
    TDuvPen pen;
    pen.SetColor(0x00AA00);
    // The pen is coloured before the editor opens, and the same colour is expected after Apply:
    // changing the period must not reset it.
    adx->SetUpLinePen(&pen);
    TDuvFuncEditor* editor = Host(output);
    auto* form = dynamic_cast<TADXFuncEditor*>(editor->OptionsEditor());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->UDPeriod->Position(), 14);
    EXPECT_EQ(form->EPeriod->text(), "14");
    for (QWidget* tab : {form->TabUp, form->TabDown}) {
        form->PageControl1->setCurrentWidget(tab);
        EXPECT_FALSE(tab->findChildren<QWidget*>().isEmpty()) << "the pen editor is embedded";
    }
    form->UDPeriod->SetPosition(9);
    EXPECT_EQ(Apply(*editor, output), 1);
    EXPECT_EQ(adx->Period(), 9);
    EXPECT_EQ(adx->UpLinePen()->Color(), 0x00AA00);
    EXPECT_GT(adx->UpLine()->PointCount(), 0);
    // The directional lines start at the bar whose index is the period, here bar 9.
    EXPECT_EQ(adx->UpLine()->GetXValue(0), prices->DateValues()->GetValueAt(9));
    delete editor;
}

TEST_F(IndicatorEditorTest, TheCompressionPageShowsTheSettingAndAppliesOnce)
{
    auto* compress = new TCompressFunction;
    compress->SetCompress(ocMonth);
    auto* output = Output<seriesexttest::TRefillCounting<TCandleSeries>>(compress);
    TDuvFuncEditor* editor = Host(output);
    auto* form = dynamic_cast<TCompressFuncEditor*>(editor->OptionsEditor());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->RadioDate->isChecked());
    EXPECT_EQ(form->CBDatePeriod->currentIndex(), static_cast<int>(ocMonth));

    form->RadioTime->setChecked(true);
    // The time box lists its periods from kFirstTimePeriod on, so its index is the enum value less
    // that offset; the date box above uses the enum value unchanged.
    form->CBTimePeriod->setCurrentIndex(ocHour - kFirstTimePeriod);
    EXPECT_EQ(Apply(*editor, output), 1);
    EXPECT_EQ(compress->Compress(), ocHour);
    EXPECT_EQ(compress->Period(), 0);
    // The bars lie a whole day apart, so no two share an hour and all 120 remain.
    EXPECT_EQ(output->PointCount(), 120 * 1);

    form->RadioPoints->setChecked(true);
    form->UpDown1->SetPosition(5);
    EXPECT_EQ(Apply(*editor, output), 1);
    EXPECT_EQ(compress->Period(), 5);
    // Groups of 5 points turn 120 bars into 24.
    EXPECT_EQ(output->PointCount(), 24);
    delete editor;
}

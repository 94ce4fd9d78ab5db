// The function gallery's "Financial" page previews the candle unit's indicators on candles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <memory>

#include "chart/editor/DuvGally.h"
#include "chart/engine/Chart.h"
#include "chart/series-ext/CandleChIndicators.h"
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"

namespace {

// Starts the editor modules, opens the gallery with FunctionsOnly set before it is shown, and
// moves it to the "Financial" page. It then looks up four indicators by caption, selects each row
// in turn and checks the function the gallery previews for it. A preview passes when its class is
// the expected one and its output series holds at least one point, after which a picture is taken.
TEST(FinancialFunctionGallery, TheFinancialPagePreviewsTheFourIndicators)
{
    seriesexteditortest::StartSeriesExtEditorModules();
    auto gallery = std::make_unique<TDuvGallery>();
    gallery->FunctionsOnly = true;
    gallery->show();
    QApplication::processEvents();
    const int page = gallery->CBFuncPage->findText("Financial");
    ASSERT_GE(page, 0);
    gallery->CBFuncPage->setCurrentIndex(page);
    gallery->CBFuncPageChange();
    const struct {
        const char* Caption;
        const TClassInfo* Class;
    } indicators[] = {
        {"ADX", &TADXFunction::StaticClass()},
        {"ATR", &TATRFunction::StaticClass()},
        {"Compression", &TCompressFunction::StaticClass()},
        {"R.S.I.", &TRSIFunction::StaticClass()},
    };
    // The captions are copied in row order, so the offset of a match in this vector is also its
    // row in the list box.
    std::vector<std::string> listed;
    for (int row = 0; row < gallery->LBFuncs->count(); ++row) listed.push_back(gallery->LBFuncs->item(row)->text().toStdString());
    for (const auto& indicator : indicators) {
        SCOPED_TRACE(indicator.Caption);
        const auto found = std::find(listed.begin(), listed.end(), indicator.Caption);
        // Stops the test before a past-the-end offset could be used as a row.
        ASSERT_NE(found, listed.end());
        gallery->LBFuncs->setCurrentRow(static_cast<int>(found - listed.begin()));
        QApplication::processEvents();
        TDuvFunction* function = gallery->PreviewedFunction();
        ASSERT_NE(function, nullptr);
        // Class records are compared by address, so a function of a derived class would fail too.
        EXPECT_EQ(&function->ClassType(), indicator.Class);
        ASSERT_NE(function->OutputSeries(), nullptr);
        EXPECT_GT(function->OutputSeries()->PointCount(), 0);
        seriesexteditortest::Shoot(gallery.get(), std::string("function-gallery-financial-") + indicator.Caption);
    }
}

}  // namespace

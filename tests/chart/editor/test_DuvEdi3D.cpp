/*
 * Exercises the page that edits a chart's three-dimensional view: which controls are enabled, what
 * the bars write, the gallery of preset views and the choice of drawing canvas. Each test prepares
 * the fixture's chart or a plain panel, embeds a new page in a new host widget, works the controls
 * and then reads the chart. Preset and render tests switch tabs away and back, because the page
 * reloads those tabs when they are shown. Some tests render pictures and compare them with stored
 * images or with each other, allowing small differences.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>

#include "chart/editor/DuvEdi3D.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/engine/DuvPanelExtended.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvFont.h"
#include "chart/series/SeriesPie.h"
#include "support/TestSupport.h"

namespace {

// The chart gets a fixed size of 400 by 300, so the bitmaps taken in the canvas tests do not
// depend on a default size.
class ThreeDPage : public editortest::ChartEditorFixture {
protected:
    ThreeDPage() { chart->SetBounds(0, 0, 400, 300); }
    TFormDuv3D* Show(TPersistent* panel)
    {
        // Assigning a new host deletes the one before together with its child widgets. A page
        // pointer from an earlier call is therefore dangling once Show has been called again.
        host = std::make_unique<QWidget>();
        host->resize(402, 235);
        TFormDuv3D* page = TDuvEditorForm::Embed<TFormDuv3D>(panel, host.get());
        host->show();
        return page;
    }
    TGalleryChart* Preview(TFormDuv3D* page, const std::string& title)
    {
        // A preview matches only if its title is exactly one line equal to the name. Without a
        // match the result is null, which tests compare against or guard before dereferencing.
        for (TGalleryChart* preview : page->Previews())
            if (preview->Title()->Lines().Count() == 1 && preview->Title()->Lines()[0] == title) return preview;
        return nullptr;
    }
    // As a member of the derived fixture it is destroyed before the base part, so the page goes
    // while the chart it edits is still there.
    std::unique_ptr<QWidget> host;
};

TEST_F(ThreeDPage, WhatMayBeTurnedFollowsTheViewTheSeriesAndTheCanvas)
{
    const struct {
        const char* name;
        bool pie, view3D, orthogonal;
        // Elevation is free whenever the chart is 3D and not orthogonal. Rotation needs the same
        // and also a series other than a pie. The orthogonal box and the angle need 3D without a
        // pie, and depth needs only 3D. A flat chart disables all five.
        bool orthogonalOn, elevationOn, rotationOn, angleOn, depthOn;
    } cases[] = {
        {"a line chart seen straight", false, true, true, true, false, false, true, true},
        {"a line chart turned", false, true, false, true, true, true, true, true},
        {"a pie chart seen straight", true, true, true, false, false, false, false, true},
        {"a pie chart turned", true, true, false, false, true, false, false, true},
        {"a flat chart", false, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one chart, so the series of the row before has to go before this row's
        // series can decide the outcome.
        chart->RemoveAndFreeSeries(nullptr);
        // The cast gives both branches of the conditional a common type, as a pie and a line
        // series pointer do not convert to each other.
        TChartSeries* series = c.pie ? static_cast<TChartSeries*>(new TPieSeries(&owner)) : AddLine("Line");
        series->SetParentChart(chart);
        series->AddPointXY(0, 3);
        chart->SetView3D(c.view3D);
        chart->View3DOptions().SetOrthogonal(c.orthogonal);
        TFormDuv3D* page = Show(chart);
        page->EnableControls();
        EXPECT_EQ(page->Built().Get<QCheckBox>("CBOrthogonal")->isEnabled(), c.orthogonalOn);
        EXPECT_EQ(page->Built().Get<QSlider>("TBElevation")->isEnabled(), c.elevationOn);
        EXPECT_EQ(page->LElevation->isEnabled(), c.elevationOn);
        EXPECT_EQ(page->Built().Get<QSlider>("TBRotation")->isEnabled(), c.rotationOn);
        EXPECT_EQ(page->Built().Get<QSpinBox>("SEAngle")->isEnabled(), c.angleOn);
        EXPECT_EQ(page->Built().Get<QSlider>("TBDepth")->isEnabled(), c.depthOn);
    }
}

TEST_F(ThreeDPage, SwitchingOrthogonalOffFreesTheElevation)
{
    AddLine("Line");
    chart->View3DOptions().SetOrthogonal(true);
    TFormDuv3D* page = Show(chart);
    EXPECT_FALSE(page->Built().Get<QSlider>("TBElevation")->isEnabled());
    // One click clears the orthogonal flag, and the page must enable elevation and rotation at
    // once, without being loaded again.
    page->Built().Get<QCheckBox>("CBOrthogonal")->click();
    EXPECT_FALSE(chart->View3DOptions().Orthogonal());
    EXPECT_TRUE(page->Built().Get<QSlider>("TBElevation")->isEnabled());
    EXPECT_TRUE(page->Built().Get<QSlider>("TBRotation")->isEnabled());
    // Turning 3D off takes the depth bar with it, as in the flat row of the table test above.
    page->Built().Get<QCheckBox>("CBView3D")->click();
    EXPECT_FALSE(chart->View3D());
    EXPECT_FALSE(page->Built().Get<QSlider>("TBDepth")->isEnabled());
}

TEST_F(ThreeDPage, ALargeOffsetWidensItsBarOnLoading)
{
    const struct {
        // Up to 1500 the bar keeps its maximum. Beyond that it becomes one and a half times the
        // offset's size, with halves going to the even number: 1999 gives 2998.5 and so 2998,
        // while 1501 gives 2251.5 and so 2252. An offset of 30000 would give 45000 and is held at
        // 32767.
        int offset, maximum;
    } cases[] = {{0, 1500}, {-1500, 1500}, {2000, 3000}, {-2000, 3000}, {30000, 32767},
                 {-1999, 2998}, {1999, 2998}, {1501, 2252}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(OffsetBarMaximum(1500, c.offset), c.maximum);
        chart->View3DOptions().SetHorizOffset(c.offset);
        chart->View3DOptions().SetVertOffset(c.offset);
        TFormDuv3D* page = Show(chart);
        for (QSlider* bar : {page->Built().Get<QSlider>("TBHorizOffset"), page->Built().Get<QSlider>("TBVertOffset")}) {
            EXPECT_EQ(bar->maximum(), c.maximum);
            // The range is symmetric, so a negative offset widens both ends just as a positive one
            // does.
            EXPECT_EQ(bar->minimum(), -c.maximum);
            // A QSlider clamps its value to its range. An offset of 2000 can show only if the
            // maximum was raised to 3000 before the value was set, and a clamped value written
            // back would also fail the check after the loop.
            EXPECT_EQ(bar->value(), c.offset);
        }
        EXPECT_EQ(chart->View3DOptions().HorizOffset(), c.offset) << "loading writes nothing back";
    }
}

TEST_F(ThreeDPage, TheBarsWriteTheViewAndShowTheirValues)
{
    AddLine("Line");
    // With orthogonal on, the rotation and elevation bars are disabled, so the view is turned
    // first.
    chart->View3DOptions().SetOrthogonal(false);
    TFormDuv3D* page = Show(chart);
    auto bar = [page](const char* name) { return page->Built().Get<QSlider>(name); };
    const struct {
        QSlider* bar;
        int value;
        // Reads the value back from the chart when called, not when the table is built, so it sees
        // what the bar has just written.
        std::function<int()> written;
        // Null for the depth bar, whose row has no value label to compare. The text check is
        // skipped for it.
        QLabel* label;
        QString shown;
    } cases[] = {
        {bar("TBZoom"), 150, [&] { return chart->View3DOptions().Zoom(); }, page->LZoomValue, "150%"},
        {bar("TBRotation"), 300, [&] { return chart->View3DOptions().Rotation(); }, page->LRotationValue, "300"},
        {bar("TBElevation"), 300, [&] { return chart->View3DOptions().Elevation(); }, page->LElevationValue, "300"},
        {bar("TBHorizOffset"), -250, [&] { return chart->View3DOptions().HorizOffset(); }, page->LHorizOffsetValue, "-250"},
        {bar("TBVertOffset"), 40, [&] { return chart->View3DOptions().VertOffset(); }, page->LVertOffsetValue, "40"},
        {bar("TBPerspective"), 60, [&] { return chart->View3DOptions().Perspective(); }, page->LPerspectiveValue, "60"},
        {bar("TBDepth"), 40, [&] { return chart->Chart3DPercent(); }, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // setValue emits valueChanged just as dragging does, so the page's handler writes the
        // chart within this call.
        c.bar->setValue(c.value);
        EXPECT_EQ(c.written(), c.value);
        if (c.label) {
            EXPECT_EQ(c.label->text(), c.shown);
        }
    }
    page->Built().Get<QSpinBox>("SEAngle")->setValue(90);
    EXPECT_EQ(chart->View3DOptions().OrthoAngle(), 90);
    // Clip points start switched on, so one click must turn them off.
    page->Built().Get<QCheckBox>("CBClipPoints")->click();
    EXPECT_FALSE(chart->ClipPoints());
}

TEST_F(ThreeDPage, AutomaticTextZoomDisablesTheTextSize)
{
    TFormDuv3D* page = Show(chart);
    EXPECT_TRUE(page->Built().Get<QSpinBox>("SEFontZoom")->isEnabled());
    // Index 2 is ztAuto, under which the text size box is disabled. Going back to index 0 enables
    // it again, and only then is a size entered.
    page->Built().Get<QComboBox>("CBZoomText")->setCurrentIndex(2);
    EXPECT_EQ(chart->View3DOptions().ZoomText(), ztAuto);
    EXPECT_FALSE(page->Built().Get<QSpinBox>("SEFontZoom")->isEnabled());
    page->Built().Get<QComboBox>("CBZoomText")->setCurrentIndex(0);
    EXPECT_TRUE(page->Built().Get<QSpinBox>("SEFontZoom")->isEnabled());
    page->Built().Get<QSpinBox>("SEFontZoom")->setValue(150);
    EXPECT_EQ(chart->View3DOptions().FontZoom(), 150);
}

TEST_F(ThreeDPage, APanelWithoutAxesHasNoDepthNorClipping)
{
    auto* panel = new TCustomDuvPanelExtended(&owner);
    TFormDuv3D* page = Show(panel);
    // isVisibleTo asks whether the control itself would show within the host, so a control hidden
    // on purpose is told apart from one whose window is not on the screen.
    EXPECT_FALSE(page->Built().Get<QSlider>("TBDepth")->isVisibleTo(host.get()));
    EXPECT_FALSE(page->Built().Get<QCheckBox>("CBClipPoints")->isVisibleTo(host.get()));
    // The view options belong to the panel class too, so zoom works here without any chart.
    page->Built().Get<QSlider>("TBZoom")->setValue(120);
    EXPECT_EQ(panel->View3DOptions().Zoom(), 120);
}

TEST_F(ThreeDPage, TheViewsGalleryShowsTheNinePresetsAndSelectsTheChartsOwn)
{
    AddLine("Line");
    TFormDuv3D* page = Show(chart);
    page->PageControl1->setCurrentWidget(page->TabViews);
    // Asserted and not merely expected, since the loop below indexes the list.
    ASSERT_EQ(page->Previews().size(), 9u);
    for (const std::string& name : TFormDuv3D::ViewNames()) EXPECT_NE(Preview(page, name), nullptr) << name;

    const struct {
        const char* name;
        // The five values of a view, ending in rotation and elevation. "Top" is rotation 0 and
        // elevation 270, and 123 with 300 matches none of the presets, so nothing may be selected.
        TPresetView chart;
        const char* selected;  // "" : none
    } cases[] = {
        {"seen from the back", {true, false, 45, 180, 360}, "Back"},
        {"seen from the top", {true, false, 45, 0, 270}, "Top"},
        {"a view of its own", {true, false, 45, 123, 300}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ApplyPresetView(c.chart, *chart);
        // Setting a tab that is already current does nothing in Qt. Going to the options tab and
        // back makes the gallery compare its presets with the chart again.
        page->PageControl1->setCurrentWidget(page->TabOptions);
        page->PageControl1->setCurrentWidget(page->TabViews);
        // Preview 0 stands for the default view and takes over the chart's five values each time
        // the tab is shown, while the other previews keep their own.
        EXPECT_TRUE(PresetViewOf(*page->Previews()[0]) == c.chart) << "the default preview follows the chart";
        if (*c.selected)
            EXPECT_EQ(page->Gallery->SelectedChart, Preview(page, c.selected));
        else
            EXPECT_EQ(page->Gallery->SelectedChart, nullptr);
        EXPECT_TRUE(PresetViewOf(*chart) == c.chart) << "showing the gallery changes nothing";
    }
    // A flat chart is the "2D" view only with the other four values of that preview too.
    const TPresetView flat = PresetViewOf(*Preview(page, "2D"));
    ApplyPresetView(flat, *chart);
    page->PageControl1->setCurrentWidget(page->TabOptions);
    page->PageControl1->setCurrentWidget(page->TabViews);
    EXPECT_EQ(page->Gallery->SelectedChart, Preview(page, "2D"));
}

TEST_F(ThreeDPage, ChoosingAPresetCopiesOnlyTheFiveViewValues)
{
    AddLine("Line");
    chart->View3DOptions().SetOrthogonal(true);
    // Zoom, walls, axis position and label visibility are set up front to values the test can
    // recognise. None belongs to a preset, so both choices below must leave them as they are.
    chart->View3DOptions().SetZoom(130);
    chart->RightWall()->SetVisible(false);
    chart->LeftWall()->SetVisible(true);
    chart->RightAxis()->SetZPosition(100);
    chart->LeftAxis()->Labels().SetVisible(false);
    TFormDuv3D* page = Show(chart);
    page->PageControl1->setCurrentWidget(page->TabViews);
    // Selecting in the gallery applies the view to the chart at once, with no further
    // confirmation.
    page->Gallery->SelectChart(Preview(page, "Top"));
    EXPECT_TRUE(chart->View3D());
    EXPECT_FALSE(chart->View3DOptions().Orthogonal());
    EXPECT_EQ(chart->View3DOptions().Rotation(), 0);
    EXPECT_EQ(chart->View3DOptions().Elevation(), 270);
    EXPECT_EQ(chart->View3DOptions().Zoom(), 130);
    EXPECT_FALSE(chart->RightWall()->Visible());
    EXPECT_TRUE(chart->LeftWall()->Visible());
    EXPECT_EQ(chart->RightAxis()->ZPosition(), 100);
    EXPECT_FALSE(chart->LeftAxis()->Labels().Visible());

    page->Gallery->SelectChart(Preview(page, "Ortho Left"));
    EXPECT_TRUE(chart->View3DOptions().Orthogonal());
    // An orthogonal preset also brings its own angle, here 135.
    EXPECT_EQ(chart->View3DOptions().OrthoAngle(), 135);
    EXPECT_FALSE(chart->RightWall()->Visible());
    EXPECT_EQ(chart->GetSeries(0)->VertAxis(), aLeftAxis);
}

// The previews as drawn on the chart canvas, each against the picture a person looked at.
TEST_F(ThreeDPage, TheNinePresetViewsLookAsTheyWereSeen)
{
    ApplyPresetView({true, false, 45, 330, 350}, *chart);  // no preview selected: each shows its own look
    TFormDuv3D* page = Show(chart);
    page->PageControl1->setCurrentWidget(page->TabViews);
    // The preview at index 0 follows the chart, and a selected one could look different, so the
    // pictures are taken only after checking that nothing is selected.
    ASSERT_EQ(page->Gallery->SelectedChart, nullptr);
    const std::vector<std::string>& names = TFormDuv3D::ViewNames();
    ASSERT_EQ(page->Previews().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        TGalleryChart* preview = page->Previews()[i];
        // Each preview gets this canvas explicitly, so the picture does not depend on which canvas
        // the program picks by default.
        preview->ReplaceCanvas(FindCanvasClass("TDuvCanvas3D").Create(), "TDuvCanvas3D");
        const std::unique_ptr<QImage> picture = preview->RenderBitmap(preview->Color(), TRect{0, 0, 160, 128}, 0);
        ASSERT_TRUE(picture);
        // The file name is the preset's name in lower case with hyphens for spaces: "Ortho Left"
        // becomes "ortho-left".
        QString file = QString::fromStdString(names[i]).toLower().replace(' ', '-');
        EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/editor/views/" + file.toStdString() + ".png", 50));
    }
}

// The share of pixels that differ by more than a little in any channel.
double DifferentShare(const QImage& a, const QImage& b)
{
    // Pictures of different sizes count as wholly different, which also keeps the loop from
    // reading outside the smaller one.
    if (a.size() != b.size()) return 1;
    // Both are brought to one format without alpha, so equal colours compare equal however each
    // canvas stored them.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int different = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            // A gap of 8 in a channel is still taken as equal, while 9 in a single channel makes
            // the pixel count as different.
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 || std::abs(qBlue(p) - qBlue(q)) > 8)
                ++different;
        }
    // The cast comes before the division. Dividing integers would give 0 for anything short of a
    // complete difference.
    return static_cast<double>(different) / (x.width() * x.height());
}

TEST_F(ThreeDPage, TheRenderListSwitchesCanvasesAndBackToTheSamePicture)
{
    TLineSeries* line = AddLine("Line", 6);
    line->Pen().SetWidth(2);
    chart->ReplaceCanvas(FindCanvasClass("TDuvCanvas3D").Create(), "TDuvCanvas3D");
    // Taken before the page exists, so the last comparison covers the whole way to another canvas
    // and back.
    const std::unique_ptr<QImage> before = chart->CreatePanelBitmap();
    TFormDuv3D* page = Show(chart);
    page->PageControl1->setCurrentWidget(page->TabRender);
    const std::vector<std::string>& listed = page->ListedCanvases();
    // Gives the list row of a canvas class, or the number of listed canvases if the name is
    // absent. The two assertions below turn that second case into a failure before a row is used.
    const auto row = [&](const std::string& name) {
        return static_cast<int>(std::find(listed.begin(), listed.end(), name) - listed.begin());
    };
    ASSERT_LT(row("TDuvCanvas3D"), page->LBCanvas->count());
    ASSERT_LT(row("TGDIPlusCanvas"), page->LBCanvas->count());
    EXPECT_EQ(page->LBCanvas->item(row("TDuvCanvas3D"))->text(), "GDI");
    EXPECT_EQ(page->LBCanvas->item(row("TGDIPlusCanvas"))->text(), "GDI+");
    EXPECT_EQ(page->LBCanvas->currentRow(), row("TDuvCanvas3D"));
    EXPECT_TRUE(page->PanelGDI->isVisibleTo(host.get()));
    // This canvas is served by a panel of the page itself, so there is no separate options editor
    // for it.
    EXPECT_EQ(page->CanvasEditor(), nullptr);

    // Selecting the row replaces the chart's canvas immediately. The test reads the description
    // from the chart to see that it happened there and not only in the list.
    page->LBCanvas->setCurrentRow(row("TGDIPlusCanvas"));
    EXPECT_EQ(chart->Canvas().GetDescription(), "GDI+");
    ASSERT_NE(page->CanvasEditor(), nullptr) << "the smooth canvas names its own options editor";
    EXPECT_EQ(page->CanvasEditor()->Tag(), chart);
    EXPECT_FALSE(page->PanelGDI->isVisibleTo(host.get()));
    const std::unique_ptr<QImage> smooth = chart->CreatePanelBitmap();
    EXPECT_GT(DifferentShare(*before, *smooth), 0.0) << "the smooth canvas draws differently";

    page->LBCanvas->setCurrentRow(row("TDuvCanvas3D"));
    EXPECT_EQ(chart->Canvas().GetDescription(), "GDI");
    // Returning must also drop the options editor of the canvas that was left, not just show the
    // GDI panel beside it.
    EXPECT_EQ(page->CanvasEditor(), nullptr);
    EXPECT_TRUE(page->PanelGDI->isVisibleTo(host.get()));
    const std::unique_ptr<QImage> after = chart->CreatePanelBitmap();
    // Less than one pixel in a thousand may differ after the round trip.
    EXPECT_LT(DifferentShare(*before, *after), 0.001);
}

TEST_F(ThreeDPage, TheGdiOptionsWriteTheCanvas)
{
    chart->ReplaceCanvas(FindCanvasClass("TDuvCanvas3D").Create(), "TDuvCanvas3D");
    TFormDuv3D* page = Show(chart);
    page->PageControl1->setCurrentWidget(page->TabRender);
    // The pointer refers to the canvas the chart holds now. It stays usable because nothing below
    // selects another canvas.
    auto* gdi = dynamic_cast<TDuvCanvas3D*>(&chart->Canvas());
    ASSERT_NE(gdi, nullptr);
    // The starting state is read and then compared with its opposite, so the test does not rely on
    // a default.
    const bool buffered = gdi->GetBufferedDisplay();
    EXPECT_EQ(page->CBBuffered->isChecked(), buffered);
    page->CBBuffered->click();
    EXPECT_EQ(gdi->GetBufferedDisplay(), !buffered);
    const struct {
        // The list order is not the order of the quality values, so each row of the combo is
        // matched with its constant by hand.
        int row;
        TFontQuality quality;
    } cases[] = {{0, fqBest}, {1, fqDefault}, {2, fqClearType}, {3, fqNormal}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        page->CBTextQuality->setCurrentIndex(c.row);
        EXPECT_EQ(gdi->TextQuality, static_cast<int>(c.quality));
    }
    gdi->TextQuality = 77;  // no quality of the list: shown as "Normal"
    // The value was changed behind the page's back. Leaving the tab and returning makes the page
    // read the canvas again.
    page->PageControl1->setCurrentWidget(page->TabOptions);
    page->PageControl1->setCurrentWidget(page->TabRender);
    EXPECT_EQ(page->CBTextQuality->currentIndex(), 3);
}

}  // namespace

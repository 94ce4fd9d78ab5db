#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTabBar>
#include <QPainter>
#include <algorithm>
#include <vector>

#include "chart/demos/DuvToolsGalleryDemos.h"
#include "chart/demos/support_DemosTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "platform/core/Random.h"
#include "support/TestSupport.h"
#include "support/WindowChecks.h"

namespace {

using ToolDemoSheet = demostest::DemoFixture;

// Every demo chart, seeded, side by side under its class name, as a person has looked at them.
// Moving parts (banners, players, dates of today) stay within the tolerance. Rerun with
// QB_UPDATE_PICTURES set to write the picture anew after a deliberate change.
TEST_F(ToolDemoSheet, EveryDemoLooksAsItsPicture)
{
    std::vector<std::string> classes;
    for (const TToolDemoRow& row : TToolDemos::Rows()) classes.push_back(row.ToolClass);
    std::sort(classes.begin(), classes.end());
    constexpr int kColumns = 6, kLabel = 14;
    std::vector<QImage> shots;
    for (const std::string& name : classes) {
        SetRandSeed(1234);
        ASSERT_NE(Select(name), nullptr) << name;
        shots.push_back(DemoHost()->grab().toImage());
    }
    ASSERT_FALSE(shots.empty());
    const QSize cell = shots.front().size();
    const int rows = (static_cast<int>(shots.size()) + kColumns - 1) / kColumns;
    QImage sheet(kColumns * (cell.width() + 2), rows * (cell.height() + kLabel + 2), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const int x = static_cast<int>(i % kColumns) * (cell.width() + 2);
        const int y = static_cast<int>(i / kColumns) * (cell.height() + kLabel + 2);
        painter.drawImage(x, y, shots[i]);
        painter.drawText(QRect(x, y + cell.height(), cell.width(), kLabel), Qt::AlignCenter,
                         QString::fromStdString(classes[i]));
    }
    painter.end();
    EXPECT_TRUE(qbtest::LooksLikePicture(sheet, "chart/demos/tool_demos.png", 20));
}

}  // namespace

namespace {

using ToolDemoWindows = demostest::DemoFixture;

// The gallery with each demo: every control of the demo has its names and its text fits, and the
// controls lie inside the demo chart. With QB_EDITOR_SHOTS naming a folder, a picture of the
// gallery with each demo is written there (scripts/editor_shots.sh runs this under Xvfb).
TEST_F(ToolDemoWindows, EachDemoHasItsNamesAndFits)
{
    const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS");
    if (!shots.isEmpty()) QDir().mkpath(shots);
    for (const TToolDemoRow& row : TToolDemos::Rows()) {
        SCOPED_TRACE(row.ToolClass);
        SetRandSeed(1234);
        ASSERT_NE(Select(row.ToolClass), nullptr);
        std::vector<std::string> faults = qbtest::LayoutFaults(gallery.get());
        int controls = 0;
        qbtest::AppendAccessibilityFaults(gallery.get(), faults, controls);
        // Every tab of the gallery shows beside the demo.
        if (gallery->TabControl1->width() < gallery->TabControl1->sizeHint().width())
            faults.push_back("the tool kinds' tabs are cut off");
        auto* host = DemoHost();
        for (QWidget* control : host->findChildren<QWidget*>())
            if (control->isVisible() && !host->rect().contains(control->geometry()))
                faults.push_back(qbtest::Describe(control) + " lies outside the demo chart");
        EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
        if (!shots.isEmpty()) gallery->grab().save(shots + "/" + QString::fromLatin1(row.ToolClass) + ".png");
    }
}

}  // namespace

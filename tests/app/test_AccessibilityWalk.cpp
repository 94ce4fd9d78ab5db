// What assistive tools meet walking the program's windows: each name as its caption shows (no
// accelerator mark "&" read out, no label read as a text it does not show), and a walk of the
// chart editor that costs what its windows show, not what its chart holds.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTextDocument>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppFormTables.h"
#include "app/ChartModules.h"
#include "chart/editor/DuvAxMaxMin.h"
#include "chart/editor/DuvEditorForm.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvThemeEditor.h"
#include "chart/engine/Chart.h"
#include "chart/output/widgets/ChartGrid.h"
#include "chart/series/Series.h"
#include "chart/tools/widgets/DuvAnimationsGallery.h"
#include "platform/core/Component.h"
#include "platform/ui/FormTable.h"
#include "stats/StatsFormTables.h"
#include "support/WindowChecks.h"

namespace {

// An "&" before a letter or digit is an accelerator mark, never part of a name as shown.
bool HoldsMark(const QString& name)
{
    for (qsizetype i = 0; i + 1 < name.size(); ++i) {
        if (name[i] != u'&') continue;
        if (name[i + 1] == u'&') {
            ++i;
            continue;
        }
        if (name[i + 1].isLetterOrNumber()) return true;
    }
    return false;
}

// A caption as its control shows it: the accelerator mark dropped, "&&" shown as "&".
QString WithoutMark(const QString& caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
        shown += caption[i];
    }
    return shown;
}

// The text a label puts on the screen.
QString ShownText(const QLabel* label)
{
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
        QTextDocument document;
        document.setHtml(label->text());
        return document.toPlainText();
    }
    return label->buddy() ? WithoutMark(label->text()) : label->text();
}

std::string Where(const QObject* object)
{
    return object ? std::string(object->metaObject()->className()) + "(" + object->objectName().toStdString() + ")"
                  : std::string("(no object)");
}

// Walks the accessibility tree of window as a screen reader does, not into what it hides.
void CollectSpokenFaults(QWidget* window, QAccessibleInterface* face, std::vector<std::string>& faults, int& walked)
{
    if (!face || !face->isValid()) return;
    auto* widget = qobject_cast<QWidget*>(face->object());
    if (widget && widget != window && !widget->isVisibleTo(window)) return;
    ++walked;
    const QString name = face->text(QAccessible::Name);
    if (HoldsMark(name)) faults.push_back(Where(face->object()) + " is read \"" + name.toStdString() + "\"");
    // A label named as a caption and showing another text (a value label may be named for what
    // its value is).
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && name.trimmed().endsWith(u':')) {
        const QString shown = ShownText(label);
        if (!shown.isEmpty() && name != shown)
            faults.push_back(Where(label) + " is read \"" + name.toStdString() + "\" but shows \"" + shown.toStdString() +
                             "\"");
    }
    for (int i = 0; i < face->childCount(); ++i) CollectSpokenFaults(window, face->child(i), faults, walked);
}

std::vector<std::string> SpokenFaults(QWidget* window, int& walked)
{
    std::vector<std::string> faults;
    CollectSpokenFaults(window, QAccessible::queryAccessibleInterface(window), faults, walked);
    return faults;
}

class SpokenNames : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        chart_ = std::make_unique<TChartModules>();
        RegisterStatsFormTables();
        RegisterAppFormTables();
    }
    static void TearDownTestSuite() { chart_.reset(); }

    static int ExpectSpokenAsShown(QWidget* window, const std::string& what)
    {
        SCOPED_TRACE(what);
        int walked = 0;
        for (const std::string& fault : SpokenFaults(window, walked)) ADD_FAILURE() << fault;
        for (const std::string& fault : qbtest::SpokenNameFaults(window)) ADD_FAILURE() << fault;
        return walked;
    }

private:
    static std::unique_ptr<TChartModules> chart_;
};

std::unique_ptr<TChartModules> SpokenNames::chart_;

TEST_F(SpokenNames, TheWalkFindsMarksAndLabelsReadAsAnotherText)
{
    EXPECT_TRUE(HoldsMark("A&ctive"));
    EXPECT_TRUE(HoldsMark("&Add..."));
    EXPECT_FALSE(HoldsMark("Add..."));
    EXPECT_FALSE(HoldsMark("Black && white"));
    EXPECT_FALSE(HoldsMark("Black & white"));

    QWidget window;
    auto* label = new QLabel("Date:", &window);
    label->setAccessibleName("&Date:");
    int walked = 0;
    EXPECT_EQ(SpokenFaults(&window, walked).size(), 2u);
}

// Every editor form as it is made, and every form a table of the program declares.
TEST_F(SpokenNames, EveryFormTheBuilderMakesReadsItsCaptionsAsShown)
{
    int forms = 0, walked = 0;
    for (const TEditorFormClass& entry : RegisteredEditorFormClasses()) {
        std::unique_ptr<TDuvEditorForm> form(entry.Create(nullptr));
        ASSERT_NE(form, nullptr) << entry.Name;
        walked += ExpectSpokenAsShown(form.get(), entry.Name);
        ++forms;
    }
    for (const TControlTable* table : RegisteredControlTables()) {
        QWidget window;
        BuildForm(&window, *table);
        walked += ExpectSpokenAsShown(&window, table->Name);
        ++forms;
    }
    EXPECT_GT(forms, 100);
    EXPECT_GT(walked, forms * 5) << "the walk met too few controls";
}

// Windows that change their captions when they show: read as they show then.
TEST_F(SpokenNames, WindowsRecaptionedWhenShownAreReadAsShown)
{
    const struct {
        const char* what;
        std::function<std::unique_ptr<QWidget>()> make;
    } windows[] = {
        {"axis limit as a value",
         [] {
             auto form = std::make_unique<TAxisMaxMin>(nullptr);
             form->IsDateTime = false;
             form->Value = 12.5;
             return std::unique_ptr<QWidget>(std::move(form));
         }},
        {"axis limit as a date",
         [] {
             auto form = std::make_unique<TAxisMaxMin>(nullptr);
             form->IsDateTime = true;
             form->Value = 45000.25;
             return std::unique_ptr<QWidget>(std::move(form));
         }},
        {"animations gallery", [] { return std::unique_ptr<QWidget>(new TDuvAnimationsGallery(nullptr)); }},
    };
    for (const auto& w : windows) {
        std::unique_ptr<QWidget> window = w.make();
        window->show();
        QApplication::processEvents();
        EXPECT_GT(ExpectSpokenAsShown(window.get(), w.what), 3);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window.get());
        EXPECT_EQ(face->text(QAccessible::Name), window->windowTitle()) << w.what;
        window->close();
    }
}

// ---- the cost of a walk

// Every node a screen reader meets walking the whole tree under face, hidden parts too.
int WalkAll(QAccessibleInterface* face)
{
    if (!face || !face->isValid()) return 0;
    int nodes = 1;
    (void)face->text(QAccessible::Name);
    (void)face->state();
    for (int i = 0; i < face->childCount(); ++i) nodes += WalkAll(face->child(i));
    return nodes;
}

// The chart editor on a chart of 40 line series of the given number of points.
class TEditorOnManySeries {
public:
    explicit TEditorOnManySeries(int points)
    {
        chart_ = new TChart(&owner_);
        chart_->SetBounds(0, 0, 500, 320);
        for (int s = 0; s < 40; ++s) {
            auto* line = new TLineSeries(&owner_);
            line->SetParentChart(chart_);
            for (int i = 0; i < points; ++i) line->AddPointXY(i, (i * 7 + s * 3) % 50);
        }
        form_ = std::make_unique<TChartEditForm>(nullptr);
        form_->SetChart(chart_);
        form_->RememberPosition = false;
        form_->RememberSize = false;
        form_->show();
        QApplication::processEvents();
    }
    ~TEditorOnManySeries() { form_.reset(); }

    TChartEditForm& Form() { return *form_; }
    int Walk() { return WalkAll(QAccessible::queryAccessibleInterface(form_.get())); }
    void ShowDataPage()
    {
        form_->MainPage->setCurrentWidget(form_->TabData);
        QApplication::processEvents();
    }

private:
    TScopedComponent<TComponent> owner_{nullptr};
    TChart* chart_ = nullptr;
    std::unique_ptr<TChartEditForm> form_;
};

}  // namespace

// A screen reader walking the editor meets what it shows: the Data page's grid gives its visible
// cells, so a walk meets as many nodes over a chart of 400 points a series as over one of 30,
// on the page that opens first and on the Data page.
TEST_F(SpokenNames, AWalkOfTheChartEditorCostsWhatItShows)
{
    int small[2] = {}, large[2] = {};
    for (auto [points, counts] : {std::pair{30, small}, std::pair{400, large}}) {
        TEditorOnManySeries editor(points);
        counts[0] = editor.Walk();
        editor.ShowDataPage();
        auto* grid = editor.Form().findChild<TChartGrid*>();
        ASSERT_NE(grid, nullptr);
        ASSERT_GT(grid->model()->rowCount(), points) << "the grid holds every point";
        counts[1] = editor.Walk();
    }
    EXPECT_GT(small[0], 40) << "the series list was not walked";
    EXPECT_EQ(large[0], small[0]) << "on the first page";
    EXPECT_EQ(large[1], small[1]) << "on the Data page";
}

// The cells a table shows, each reachable by row and column whatever is shown.
TEST_F(SpokenNames, AGridGivesItsVisibleCellsAndReachesEveryCell)
{
    TEditorOnManySeries editor(400);
    editor.ShowDataPage();
    auto* grid = editor.Form().findChild<TChartGrid*>();
    ASSERT_NE(grid, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(face, nullptr);
    QAccessibleTableInterface* table = face->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), grid->model()->rowCount());
    EXPECT_EQ(table->columnCount(), grid->model()->columnCount());
    ASSERT_GT(face->childCount(), 0);
    EXPECT_LT(face->childCount(), table->rowCount() * table->columnCount() / 10);
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* cell = face->child(i);
        ASSERT_NE(cell, nullptr) << i;
        EXPECT_FALSE(cell->state().invisible) << i;
        EXPECT_EQ(face->indexOfChild(cell), i);
        QAccessibleTableCellInterface* at = cell->tableCellInterface();
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name),
                  grid->model()->index(at->rowIndex(), at->columnIndex()).data().toString());
    }
    // A cell far below the screen, by its place and by the view's own numbering.
    const int row = table->rowCount() - 1, column = table->columnCount() - 1;
    QAccessibleInterface* last = table->cellAt(row, column);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->state().invisible);
    EXPECT_EQ(last->text(QAccessible::Name), grid->model()->index(row, column).data().toString());
    EXPECT_EQ(face->child((row + 1) * (table->columnCount() + 1) + column + 1), last);
    // Scrolled there, it is one of the children.
    grid->scrollTo(grid->model()->index(row, column));
    QApplication::processEvents();
    EXPECT_GE(face->indexOfChild(last), 0);
}

namespace {

void ExpectReadByOwnNames(QWidget* window, const std::string& what)
{
    SCOPED_TRACE(what);
    for (const std::string& fault : qbtest::SpokenNameFaults(window)) ADD_FAILURE() << fault;
}

}  // namespace

// The chart editor turned to each of its pages (the themes page holds the theme selector, the
// series page the page of the chosen series), a series page on its own, and the galleries: each
// read by its own names, none taken over from the window another one was made from.
TEST_F(SpokenNames, TheChartEditorsPagesAndGalleriesAreReadByTheirOwnNames)
{
    {
        TEditorOnManySeries editor(5);
        TChartEditForm& form = editor.Form();
        for (int page = 0; page < form.MainPage->count(); ++page) {
            form.MainPage->setCurrentIndex(page);
            QApplication::processEvents();
            ExpectReadByOwnNames(&form, "chart editor page " + form.MainPage->tabText(page).toStdString());
        }
    }
    TScopedComponent<TComponent> owner{nullptr};
    auto* chart = new TChart(&owner);
    auto* line = new TLineSeries(&owner);
    line->SetParentChart(chart);
    line->AddPointXY(1, 2);
    TFormDuvSeries page;
    page.resize(520, 380);
    page.show();
    page.SetEditedSeries(line);
    page.RefreshSeries();
    QApplication::processEvents();
    ASSERT_FALSE(page.LabelSeriesClass->text().isEmpty());
    ExpectReadByOwnNames(&page, "series page");
    QAccessibleInterface* typeLabel = QAccessible::queryAccessibleInterface(page.LabelSeriesClass);
    EXPECT_EQ(typeLabel->text(QAccessible::Name), page.LabelSeriesClass->text());

    // The theme selector as the editor's themes page holds it, its OK become Apply.
    std::unique_ptr<TChartThemeSelector> themes(TChartThemeSelector::CreateEmbedded(nullptr, chart));
    themes->show();
    QApplication::processEvents();
    ExpectReadByOwnNames(themes.get(), "theme selector");

    // The animations gallery is the tools gallery's window: its parts say what they hold.
    TDuvAnimationsGallery animations(nullptr);
    animations.show();
    QApplication::processEvents();
    ExpectReadByOwnNames(&animations, "animations gallery");
    const std::pair<QWidget*, const char*> parts[] = {{static_cast<QWidget*>(animations.LBTool), "Animations"},
                                                      {animations.PanelDemos, "Animation demo"},
                                                      {animations.Built().Control("P1"), "Animations gallery buttons"}};
    for (const auto& [part, name] : parts)
        EXPECT_EQ(QAccessible::queryAccessibleInterface(part)->text(QAccessible::Name).toStdString(), name)
            << part->objectName().toStdString();
}

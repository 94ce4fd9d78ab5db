/*
 * Lets tests open the chart editor on a chart of their own, with recording pages in place of the
 * registered ones. TScopedTestPages swaps the page classes in the registry and puts the earlier
 * ones back when it ends; pages made meanwhile enter themselves in the statics Made and Last,
 * where a test finds them. ChartEditorFixture starts the modules before it makes the chart, and
 * Open sets a form up before showing it.
 */
#include "chart/editor/support_ChartEditor.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvLisB.h"

namespace editortest {

std::vector<TRecordingPage*> TRecordingPage::Made;
TTestSeriesPage* TTestSeriesPage::Last = nullptr;

TRecordingPage::TRecordingPage(QWidget* owner) : TDuvEditorForm(owner)
{
    Untranslated = new QLineEdit(this);
    Untranslated->setObjectName("Untranslated");
    Untranslated->setAccessibleName("Untranslated");
    Made.push_back(this);
}

// Keeps Made to the pages still alive, so a test can follow its pointers.
TRecordingPage::~TRecordingPage() { std::erase(Made, this); }

void TRecordingPage::FormShow()
{
    // Noted before the base class runs, so it is the Tag the page had when the show began.
    Tags.push_back(Tag());
    TDuvEditorForm::FormShow();
}

TTestSeriesPage::TTestSeriesPage(QWidget* owner) : TDuvEditorForm(owner)
{
    Combo = new QComboBox(this);
    Combo->setObjectName("CBSeries");
    Combo->setAccessibleName("Series");
    Last = this;
}

void TTestSeriesPage::SetSeriesList(TChartListBox* list)
{
    List = list;
    list->SetMirror(Combo);
}

const std::vector<std::string>& PageNames()
{
    static const std::vector<std::string> names = {"TFormDuvGeneral", "TFormDuvAxis",  "TFormDuvTitle",
                                                   "TFormDuvLegend",  "TFormDuvPanel", "TFormDuvPage",
                                                   "TFormDuvWall",    "TFormDuv3D",    "TFormDuvTools",
                                                   "TFormDuvAnimations"};
    return names;
}

TScopedTestPages::TScopedTestPages()
{
    // Copied by value, because the pointers lead into the registry that the calls below change.
    for (const std::string& name : PageNames())
        if (const TEditorFormClass* found = FindEditorFormClass(name)) before_.push_back(*found);
    if (const TEditorFormClass* found = FindEditorFormClass("TFormDuvSeries")) before_.push_back(*found);
    for (const std::string& name : PageNames()) RegisterEditorFormClass(name, &CreateEditorFormOf<TRecordingPage>);
    RegisterEditorFormClass("TFormDuvSeries", &CreateEditorFormOf<TTestSeriesPage>);
    TTestSeriesPage::Last = nullptr;
}

TScopedTestPages::~TScopedTestPages()
{
    // The test pages go first, then the copies return with their Create and Table; a name without
    // an entry before ends without one.
    UnregisterEditorFormClass("TFormDuvSeries");
    for (const std::string& name : PageNames()) UnregisterEditorFormClass(name);
    for (const TEditorFormClass& page : before_) RegisterEditorFormClass(page.Name, page.Create, page.Table);
    TTestSeriesPage::Last = nullptr;
}

ChartEditorFixture::ChartEditorFixture()
{
    StartEditorModules();
    chart = new TChart(&owner);
    chart->SetName("Chart1");
}

ChartEditorFixture::~ChartEditorFixture()
{
    // Runs pending deleteLater calls while the chart and its series still exist.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    owner.DestroyComponents();
}

TLineSeries* ChartEditorFixture::AddLine(const std::string& title, int points)
{
    auto* series = new TLineSeries(&owner);
    series->SetName(title);
    series->SetTitle(title);
    series->SetParentChart(chart);
    // Three points give (0, 1), (1, 3) and (2, 5).
    for (int i = 0; i < points; ++i) series->AddPointXY(i, i * 2 + 1);
    return series;
}

std::unique_ptr<TChartEditForm> ChartEditorFixture::Open(const std::function<void(TChartEditForm&)>& configure)
{
    auto form = std::make_unique<TChartEditForm>();
    form->SetChart(chart);
    // The tab layout unless a test asks for the tree.
    form->SetTreeMode(false);
    // Runs after the defaults above, so it can override them, and before the show steps read them.
    if (configure) configure(*form);
    form->show();
    QApplication::processEvents();
    return form;
}

void AcceptGalleryWhenShown()
{
    // Call this before the code that opens the gallery: the timer fires inside the modal loop,
    // while that code is still waiting.
    QTimer::singleShot(0, [] {
        auto* gallery = QApplication::activeModalWidget();
        ASSERT_NE(gallery, nullptr);
        QMetaObject::invokeMethod(gallery, "accept", Qt::DirectConnection);
    });
}

}  // namespace editortest

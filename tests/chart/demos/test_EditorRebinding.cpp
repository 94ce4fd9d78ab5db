// Every editor form the program registers, walked the way a user meets a second object: the form
// is shown for object A with every tab visited (so every part editor is made on A), refreshed for
// object B, A is freed, then every tab is shown and every control changed once. Every change must
// land on B, and nothing may read A: right after the refresh no nested editor and no colour or
// pen button may still be on A or on a part of A; later, a change that wrote to what A leaves
// behind shows in that chart, and any read or write of A itself is a read of freed memory that
// the sanitizer build reports.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QDoubleSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <typeinfo>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chart/demos/support_DemosTest.h"
#include "chart/editor/DuvEditorForm.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/support_SeriesEditors.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/OHLChart.h"
#include "chart/series/RuRazaziFunction.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/series/Series.h"
#include "platform/core/Collection.h"
#include "platform/core/Component.h"

namespace {

// One object an editor form edits, the component whose freeing frees it, and its chart.
struct TEdited {
    TPersistent* Object = nullptr;
    TComponent* Holder = nullptr;
    TChart* Chart = nullptr;
};

// A registered form and how to make an object of the kind it edits on a chart.
struct TWalkedForm {
    std::string Form;
    std::string About;
    std::function<TEdited(TComponent& owner)> Make;
};

// Rejects every modal window a control opens, so the walk never waits for a person.
class TModalAnswerer {
public:
    TModalAnswerer()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

TChart* NewChart(TComponent& owner)
{
    auto* chart = new TChart(&owner);
    chart->SetBounds(0, 0, 400, 300);
    auto* line = new TLineSeries(&owner);
    line->SetParentChart(chart);
    line->FillSampleValues(6);
    return chart;
}

// Shows every tab of every page control in form, again while showing one makes new ones.
void VisitEveryTab(QWidget* form)
{
    std::set<QTabWidget*> seen;
    for (bool more = true; more;) {
        more = false;
        // Showing a tab may free other page controls (an editor remade for its tab).
        std::vector<QPointer<QTabWidget>> found;
        for (QTabWidget* pages : form->findChildren<QTabWidget*>()) found.emplace_back(pages);
        for (const QPointer<QTabWidget>& alive : found) {
            QTabWidget* pages = alive;
            if (!pages || !seen.insert(pages).second) continue;
            more = true;
            for (int i = 0; alive && i < pages->count(); ++i) {
                if (!pages->isTabVisible(i) || !pages->isTabEnabled(i)) continue;
                editortest::Reveal(pages->widget(i), form);
                if (alive) pages->setCurrentIndex(i);
                QApplication::processEvents();
            }
        }
    }
}

bool IsInput(QWidget* w)
{
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w))
        return true;
    auto* edit = qobject_cast<QLineEdit*>(w);
    // The edit inside a spin box or an editable combo is changed through its owner.
    return edit && !edit->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) &&
           !qobject_cast<QComboBox*>(edit->parentWidget());
}

// Changes the control once as a user would; answers whether it could.
bool ChangeOnce(QWidget* control)
{
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->click();
    } else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        if (radio->isChecked()) return false;
        radio->click();
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (combo->count() < 2) return false;
        const int index = (combo->currentIndex() + 1) % combo->count();
        combo->setCurrentIndex(index);
        combo->activated(index);
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        spin->setValue(spin->value() < spin->maximum() ? spin->value() + 1 : spin->value() - 1);
    } else if (auto* real = qobject_cast<QDoubleSpinBox*>(control)) {
        real->setValue(real->value() < real->maximum() ? real->value() + real->singleStep() : real->value() - real->singleStep());
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
        slider->setValue(slider->value() < slider->maximum() ? slider->value() + 1 : slider->value() - 1);
    } else if (qobject_cast<QLineEdit*>(control)) {
        editortest::Change(control, "3");
    } else {
        return false;
    }
    QApplication::processEvents();
    return true;
}

// object and every part of it reachable through its published object and collection properties.
void CollectParts(TPersistent& object, std::set<const TPersistent*>& parts)
{
    if (!parts.insert(&object).second) return;
    if (auto* items = dynamic_cast<TCollection*>(&object)) {
        for (int i = 0; i < items->Count(); ++i) CollectParts(*items->Items(i), parts);
        return;
    }
    for (const TPropInfo* prop : object.ClassType().Properties()) {
        if ((prop->Kind != TPropKind::Object && prop->Kind != TPropKind::Collection) || !prop->Object) continue;
        if (auto* child = dynamic_cast<TPersistent*>(prop->Object(object, false)); child && !dynamic_cast<TComponent*>(child))
            CollectParts(*child, parts);
    }
}

// The nested editors and buttons of form still on A or a part of it, by class.
std::vector<std::string> LeftOnA(QWidget* form, TPersistent& a)
{
    std::set<const TPersistent*> parts;
    CollectParts(a, parts);
    std::vector<std::string> left;
    for (QWidget* child : form->findChildren<QWidget*>()) {
        const TPersistent* target = nullptr;
        if (auto* nested = dynamic_cast<TDuvEditorForm*>(child); nested && !nested->isWindow())
            target = nested->Tag();
        else if (auto* button = dynamic_cast<TDuvButton*>(child))
            target = button->LinkedObject();
        if (target && parts.count(target)) left.push_back(typeid(*child).name() + (" " + child->objectName().toStdString()));
    }
    return left;
}

// The walk of one form; answers how many controls it changed.
// A change that wrote to A itself is a write to freed memory; one that wrote to what A leaves
// behind (its chart, when A was a part of it) shows in that chart's text.
int Walk(const TWalkedForm& walked)
{
    TComponent owner(nullptr);
    const TEdited a = walked.Make(owner);
    const TEdited b = walked.Make(owner);
    if (!a.Object || !b.Object) {
        ADD_FAILURE() << "no object made";
        return 0;
    }
    QWidget sheet;
    sheet.resize(620, 460);
    sheet.show();
    TDuvEditorForm* form = CreateEditorFormByName(walked.Form, &sheet);
    if (!form) {
        ADD_FAILURE() << "not registered";
        return 0;
    }
    form->SetAlign(alClient);
    form->RefreshControls(a.Object);
    EmbedFormWithTag(form, &sheet, a.Object);
    QApplication::processEvents();
    VisitEveryTab(form);

    form->RefreshControls(b.Object);
    for (const std::string& left : LeftOnA(form, *a.Object)) ADD_FAILURE() << left << " still edits the object before";
    TChart* const leftOfA = a.Holder == a.Chart ? nullptr : a.Chart;
    FreeComponent(a.Holder);
    VisitEveryTab(form);
    EXPECT_NE(form->Tag(), nullptr);  // B, or the part of B the form edits
    EXPECT_TRUE(form->isEnabled());

    const std::string leftOfABefore = leftOfA ? editortest::ChartText(*leftOfA) : std::string();
    std::vector<QPointer<QWidget>> controls;
    for (QWidget* w : form->findChildren<QWidget*>())
        if (IsInput(w)) controls.emplace_back(w);
    int changed = 0;
    for (const QPointer<QWidget>& control : controls) {
        if (!control) continue;
        editortest::Reveal(control, form);
        if (!control || !control->isVisibleTo(form) || !control->isEnabled()) continue;
        const std::string name = control->objectName().toStdString();
        if (!ChangeOnce(control)) continue;
        ++changed;
        if (leftOfA && editortest::ChartText(*leftOfA) != leftOfABefore) {
            ADD_FAILURE() << "changing " << name << " wrote to the chart of the freed object";
            return changed;
        }
    }
    return changed;
}

class EditorRebinding : public testing::Test {
protected:
    EditorRebinding() { demostest::StartDemoModules(); }

    static void WalkEach(const std::vector<TWalkedForm>& forms)
    {
        const TModalAnswerer answerer;
        for (const TWalkedForm& walked : forms) {
            SCOPED_TRACE(walked.Form + " on " + walked.About);
            std::fprintf(stderr, "WALK %s\n", walked.Form.c_str()); // DEBUGWALK
            Walk(walked);
        }
    }
};

// The classes of the gallery's entries: the series classes of plain entries, or the function
// classes; each once.
std::vector<const TClassInfo*> GalleryClasses(bool functions)
{
    std::vector<const TClassInfo*> classes;
    TDuvSeriesTypes& types = GetGalleryTypeList();
    for (int i = 0; i < types.Count(); ++i) {
        const TDuvSeriesType* type = types.TypeAt(i);
        const TClassInfo* cls = functions ? type->FunctionClass : type->FunctionClass ? nullptr : type->SeriesClass;
        if (cls && std::find(classes.begin(), classes.end(), cls) == classes.end()) classes.push_back(cls);
    }
    return classes;
}

// The editor class a sample of cls names, when that editor is registered; else empty.
template <class T>
std::string RegisteredEditorOf(const TClassInfo* cls)
{
    std::unique_ptr<TPersistent> sample(cls->Create(nullptr));
    const std::string form = dynamic_cast<T&>(*sample).GetEditorClassName();
    return FindEditorFormClass(form) ? form : std::string();
}

// The series editors, one per registered series class that names a registered editor.
TEST_F(EditorRebinding, EverySeriesEditorEditsTheSeriesItWasRefreshedFor)
{
    std::vector<TWalkedForm> forms;
    for (const TClassInfo* cls : GalleryClasses(false)) {
        const std::string form = RegisteredEditorOf<TChartSeries>(cls);
        if (form.empty()) continue;
        forms.push_back({form, cls->Name(), [cls](TComponent& owner) -> TEdited {
                             TChart* chart = NewChart(owner);
                             TChartSeries* series = CreateChartSeries(&owner, chart, *cls);
                             series->FillSampleValues(6);
                             return {series, series, chart};
                         }});
    }
    EXPECT_GT(forms.size(), 30u);
    WalkEach(forms);
}

// The function option editors, on a series computed by each registered function class.
TEST_F(EditorRebinding, EveryFunctionEditorEditsTheFunctionItWasRefreshedFor)
{
    std::vector<TWalkedForm> forms;
    for (const TClassInfo* cls : GalleryClasses(true)) {
        const std::string form = RegisteredEditorOf<TDuvFunction>(cls);
        if (form.empty()) continue;
        forms.push_back({form, cls->Name(), [cls](TComponent& owner) -> TEdited {
                             TChart* chart = NewChart(owner);
                             TChartSeries* series = CreateChartSeries(&owner, chart, TLineSeries::StaticClass(), cls);
                             auto* source = static_cast<TChartSeries*>(chart->GetSeries(0));
                             // Functions of prices (money flow, ...) take only a series with prices.
                             if (!series->FunctionAcceptsSource(source)) {
                                 source = new TOHLCSeries(&owner);
                                 source->SetParentChart(chart);
                                 source->FillSampleValues(6);
                             }
                             series->SetDataSource(source);
                             return {series->Function(), series, chart};
                         }});
    }
    EXPECT_GT(forms.size(), 5u);
    WalkEach(forms);
}

// The tool and animation editors, one per registered class that names a registered editor.
TEST_F(EditorRebinding, EveryToolAndAnimationEditorEditsTheToolItWasRefreshedFor)
{
    std::vector<TWalkedForm> forms;
    for (TDuvToolTypes* list : {&GetToolClassList(), &GetAnimationToolClassList()})
        for (int i = 0; i < list->Count(); ++i) {
            const TClassInfo* cls = list->ToolClassAt(i);
            const std::string form = RegisteredEditorOf<TDuvCustomTool>(cls);
            if (form.empty()) continue;
            forms.push_back({form, cls->Name(), [cls](TComponent& owner) -> TEdited {
                                 TChart* chart = NewChart(owner);
                                 auto* tool = dynamic_cast<TDuvCustomTool*>(cls->Create(&owner));
                                 tool->SetParentChart(chart);
                                 return {tool, tool, chart};
                             }});
        }
    EXPECT_GT(forms.size(), 20u);
    WalkEach(forms);
}

// The chart editor's pages, each on the object it edits in a chart, the first chart freed.
TEST_F(EditorRebinding, EveryChartPageEditsTheChartItWasRefreshedFor)
{
    using TPart = TPersistent* (*)(TChart&);
    const std::pair<const char*, TPart> pages[] = {
        {"TFormDuvGeneral", [](TChart& c) -> TPersistent* { return &c; }},
        {"TFormDuvAxis", [](TChart& c) -> TPersistent* { return c.LeftAxis(); }},
        {"TFormDuvTitle", [](TChart& c) -> TPersistent* { return c.Title(); }},
        {"TFormDuvLegend", [](TChart& c) -> TPersistent* { return c.Legend(); }},
        {"TFormDuvPanel", [](TChart& c) -> TPersistent* { return &c; }},
        {"TFormDuvPage", [](TChart& c) -> TPersistent* { return &c; }},
        {"TFormDuvWall", [](TChart& c) -> TPersistent* { return c.LeftWall(); }},
        {"TFormDuv3D", [](TChart& c) -> TPersistent* { return &c; }},
    };
    std::vector<TWalkedForm> forms;
    for (const auto& [name, part] : pages)
        forms.push_back({name, "a chart", [part](TComponent& owner) -> TEdited {
                             TChart* chart = NewChart(owner);
                             return {part(*chart), chart, chart};
                         }});
    // The series page, on the series of a chart; freeing that series frees what the page shows.
    forms.push_back({"TFormDuvSeries", "a series", [](TComponent& owner) -> TEdited {
                         TChart* chart = NewChart(owner);
                         TChartSeries* series = static_cast<TChartSeries*>(chart->GetSeries(0));
                         return {series, series, chart};
                     }});
    WalkEach(forms);
}

}  // namespace

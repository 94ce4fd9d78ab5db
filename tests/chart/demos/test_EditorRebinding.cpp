// Every editor form the program registers, walked the way a user meets a second object: the form
// is shown for object A with every tab visited (so every part editor is made on A), refreshed for
// object B, A is freed, then every tab is shown and every control changed once. Every change must
// land on B, and nothing may read A: right after the refresh no nested editor and no colour or
// pen button may still be on A or on a part of A, and each row bound through a form's table,
// changed once, changes B's property and not A's; later, a change that wrote to what A leaves
// behind shows in that chart, and any read or write of A itself is a read of freed memory that
// the sanitizer build reports. One suite per family of forms, so that they run side by side.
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
#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include <functional>
#include <map>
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
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        editortest::Change(control, edit->text() == "3" ? "4" : "3");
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

// The forms of form that edit through a binder: itself and every editor nested in it.
std::vector<QPointer<TDuvEditorForm>> BoundForms(TDuvEditorForm* form)
{
    std::vector<QPointer<TDuvEditorForm>> forms;
    if (form->Binder()) forms.emplace_back(form);
    for (QWidget* child : form->findChildren<QWidget*>())
        if (auto* nested = dynamic_cast<TDuvEditorForm*>(child); nested && !nested->isWindow() && nested->Binder())
            forms.emplace_back(nested);
    return forms;
}

std::string ValueAt(TPersistent* object, const char* path)
{
    const TVariant value = GetPropValue(object, path);
    return value.IsNull() ? std::string("<none>") : value.AsString();
}

// Bound rows a check passes by, by "form.row", with why.
const std::map<std::string, std::string>& ExcusedRows()
{
    static const std::map<std::string, std::string> rows = {
        {"MarksTipToolEdit.UDDelay", "with system hints the pause is the application's, shared by every tip tool"},
        {"MarksTipToolEdit.UDHideDelay", "with system hints the pause is the application's, shared by every tip tool"},
        {"FormDuvPanel.CBInside", "reads true only while the panel has a back image, which the walk's chart has not"},
    };
    return rows;
}

// The names of the published object properties that lead from object down to part, outermost
// first; false when part is no part of object.
bool PathToPart(TPersistent& object, const TPersistent* part, std::vector<std::string>& path)
{
    if (&object == part) return true;
    if (dynamic_cast<TCollection*>(&object)) return false;  // items are chosen in lists, not bound
    for (const TPropInfo* prop : object.ClassType().Properties()) {
        if (prop->Kind != TPropKind::Object || !prop->Object) continue;
        auto* child = dynamic_cast<TPersistent*>(prop->Object(object, false));
        if (!child || dynamic_cast<TComponent*>(child)) continue;
        path.push_back(prop->Name);
        if (PathToPart(*child, part, path)) return true;
        path.pop_back();
    }
    return false;
}

// The part of a along the path that leads to partOfB in b; null when a has none.
TPersistent* SamePartOf(TPersistent& a, TPersistent& b, const TPersistent* partOfB)
{
    std::vector<std::string> path;
    if (!PathToPart(b, partOfB, path)) return nullptr;
    TPersistent* part = &a;
    for (const std::string& name : path) {
        const TPropInfo* prop = part->ClassType().FindProperty(name);
        part = prop && prop->Object ? dynamic_cast<TPersistent*>(prop->Object(*part, false)) : nullptr;
        if (!part) return nullptr;
    }
    return part;
}

// Each bound input row of form and of its nested editors changed once through its control:
// the property of the part of B the row's form edits changes, and the same property of A does not.
void BoundRowsLandOnB(TDuvEditorForm* form, const TEdited& a, const TEdited& b)
{
    std::set<const TPersistent*> partsOfA;
    CollectParts(*a.Object, partsOfA);
    for (const QPointer<TDuvEditorForm>& bound : BoundForms(form)) {
        if (!bound || !bound->Binder()->Object()) continue;
        for (const TControlRow& row : bound->Built().Table().Rows) {
            if (!*row.Property || !bound || !bound->Binder()->Object()) continue;
            const std::string name = std::string(bound->Built().Table().Name) + "." + row.Name;
            auto* edited = dynamic_cast<TPersistent*>(bound->Binder()->Object());
            QWidget* control = bound->Built().Control(row.Name);
            if (!edited || !IsInput(control)) continue;
            if (partsOfA.count(edited)) {
                ADD_FAILURE() << name << " is bound to the object before";
                continue;
            }
            editortest::Reveal(control, form);
            if (!bound || !control->isVisibleTo(form) || !control->isEnabled()) continue;
            TPersistent* inA = SamePartOf(*a.Object, *b.Object, edited);
            const std::string before = ValueAt(edited, row.Property);
            const std::string beforeInA = inA ? ValueAt(inA, row.Property) : std::string();
            if (!ChangeOnce(control) || ExcusedRows().count(name)) continue;
            // The row's form may have been made anew for the change; B's part itself stays.
            if (ValueAt(edited, row.Property) == before)
                ADD_FAILURE() << "changing " << name << " left " << row.Property << " of the object shown at " << before;
            if (inA && ValueAt(inA, row.Property) != beforeInA)
                ADD_FAILURE() << "changing " << name << " wrote " << row.Property << " of the object before";
        }
    }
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
    // Drawn only once A is freed: drawing the tabs on A checks nothing the walk asks.
    sheet.setUpdatesEnabled(false);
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
    BoundRowsLandOnB(form, a, b);
    TChart* const leftOfA = a.Holder == a.Chart ? nullptr : a.Chart;
    FreeComponent(a.Holder);
    sheet.setUpdatesEnabled(true);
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
        changed += ChangeOnce(control);
    }
    // Saving the chart costs more than all the changes together: it is compared once.
    if (leftOfA && editortest::ChartText(*leftOfA) != leftOfABefore)
        ADD_FAILURE() << "one of the " << changed << " changes wrote to the chart of the freed object";
    return changed;
}

class EditorRebinding : public testing::Test {
protected:
    EditorRebinding() { demostest::StartDemoModules(); }

    // A long walk is split in shares of forms (InWalkShare).
    static void WalkEach(const std::vector<TWalkedForm>& forms)
    {
        const TModalAnswerer answerer;
        for (std::size_t i = 0; i < forms.size(); ++i) {
            if (!demostest::InWalkShare(i)) continue;
            const TWalkedForm& walked = forms[i];
            SCOPED_TRACE(walked.Form + " on " + walked.About);
            Walk(walked);
        }
    }
};

class EditorRebindingSeries : public EditorRebinding {};
class EditorRebindingGauges : public EditorRebinding {};
class EditorRebindingFunctions : public EditorRebinding {};
class EditorRebindingTools : public EditorRebinding {};
class EditorRebindingChartPages : public EditorRebinding {};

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

// The series editors, one per registered series class that names a registered editor: the
// gauges' (many pages of parts each), or the others'.
std::vector<TWalkedForm> SeriesForms(bool gauges)
{
    std::vector<TWalkedForm> forms;
    for (const TClassInfo* cls : GalleryClasses(false)) {
        const std::string form = RegisteredEditorOf<TChartSeries>(cls);
        if (form.empty() || (form.find("Gauge") != std::string::npos) != gauges) continue;
        forms.push_back({form, cls->Name(), [cls](TComponent& owner) -> TEdited {
                             TChart* chart = NewChart(owner);
                             TChartSeries* series = CreateChartSeries(&owner, chart, *cls);
                             series->FillSampleValues(6);
                             return {series, series, chart};
                         }});
    }
    return forms;
}

TEST_F(EditorRebindingSeries, EverySeriesEditorEditsTheSeriesItWasRefreshedFor)
{
    const std::vector<TWalkedForm> forms = SeriesForms(false);
    EXPECT_GT(forms.size(), 30u);
    WalkEach(forms);
}

TEST_F(EditorRebindingGauges, EveryGaugeEditorEditsTheGaugeItWasRefreshedFor)
{
    const std::vector<TWalkedForm> forms = SeriesForms(true);
    EXPECT_GE(forms.size(), 4u);
    WalkEach(forms);
}

// The function option editors, on a series computed by each registered function class.
TEST_F(EditorRebindingFunctions, EveryFunctionEditorEditsTheFunctionItWasRefreshedFor)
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

// The editors of the tools of one list, one per registered class that names a registered editor.
std::vector<TWalkedForm> ToolForms(TDuvToolTypes& list)
{
    std::vector<TWalkedForm> forms;
    for (int i = 0; i < list.Count(); ++i) {
        const TClassInfo* cls = list.ToolClassAt(i);
        const std::string form = RegisteredEditorOf<TDuvCustomTool>(cls);
        if (form.empty()) continue;
        forms.push_back({form, cls->Name(), [cls](TComponent& owner) -> TEdited {
                             TChart* chart = NewChart(owner);
                             auto* tool = dynamic_cast<TDuvCustomTool*>(cls->Create(&owner));
                             tool->SetParentChart(chart);
                             return {tool, tool, chart};
                         }});
    }
    return forms;
}

// The tool and animation editors: the animation list names the editors of its classes too.
TEST_F(EditorRebindingTools, EveryToolAndAnimationEditorEditsTheToolItWasRefreshedFor)
{
    std::vector<TWalkedForm> forms = ToolForms(GetToolClassList());
    for (TWalkedForm& animation : ToolForms(GetAnimationToolClassList())) forms.push_back(std::move(animation));
    EXPECT_GT(forms.size(), 20u);
    WalkEach(forms);
}

// The chart editor's pages, each on the object it edits in a chart, the first chart freed.
TEST_F(EditorRebindingChartPages, EveryChartPageEditsTheChartItWasRefreshedFor)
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
    for (const auto& [name, partOf] : pages)
        forms.push_back({name, "a chart", [part = partOf](TComponent& owner) -> TEdited {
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

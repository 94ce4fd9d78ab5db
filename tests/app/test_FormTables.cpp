#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QAbstractSlider>
#include <QGridLayout>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QKeyEvent>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/AppFormTables.h"
#include "app/ChartModules.h"
#include "chart/engine/Chart.h"
#include "chart/editor/DuvEditorForm.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/series/Series.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/Component.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "stats/StatsFormTables.h"

namespace {

bool IsControl(const TControlRow& row)
{
    return row.Kind != TControlKind::HBox && row.Kind != TControlKind::VBox && row.Kind != TControlKind::Grid &&
           row.Kind != TControlKind::Stretch;
}

// A row the user changes a value with; the binder carries such rows.
bool IsInputRow(const TControlRow& row)
{
    switch (row.Kind) {
    case TControlKind::Edit:
    case TControlKind::Memo: return !row.ReadOnly;
    case TControlKind::ComboBox:
    case TControlKind::ListBox:
    case TControlKind::CheckBox:
    case TControlKind::RadioButton:
    case TControlKind::SpinEdit:
    case TControlKind::TrackBar:
    case TControlKind::ScrollBar: return true;
    default: return false;
    }
}

// The radio group a radio button row stands in; none for a button outside every group.
const TControlRow* GroupOf(const TControlTable& table, const TControlRow& row)
{
    for (const TControlRow& group : table.Rows)
        if (group.Kind == TControlKind::RadioGroup) {
            const std::vector<const TControlRow*> buttons = table.Buttons(group);
            if (std::find(buttons.begin(), buttons.end(), &row) != buttons.end()) return &group;
        }
    return nullptr;
}

// An input row the binder carries: one with a property, or a radio button of a radio group.
bool IsBound(const TControlTable& table, const TControlRow& row)
{
    return *row.Property || (row.Kind == TControlKind::RadioButton && GroupOf(table, row));
}

// An input row that is neither bound nor says why.
bool Unexplained(const TControlTable& table, const TControlRow& row)
{
    return IsInputRow(row) && !IsBound(table, row) && !*row.Unbound;
}

// Shows the sheet of pages at index, and the sheets of the page controls around pages that hold it.
void ShowSheet(QTabWidget* pages, int index, QWidget* window)
{
    for (QWidget* inner = pages; inner && inner != window; inner = inner->parentWidget()) {
        auto* around = qobject_cast<QTabWidget*>(inner->parentWidget() ? inner->parentWidget()->parentWidget() : nullptr);
        if (around && around->indexOf(inner) >= 0) around->setCurrentWidget(inner);
    }
    pages->setCurrentIndex(index);
    QApplication::processEvents();
}

// Where each control lies at the designed size when its sheet shows: the form as it opens, then
// every sheet of every page control. Controls shown later (the window grows for them, or they
// take another's place) are the window's own tests' to judge.
std::map<QWidget*, QRect> DesignedRects(QWidget* window)
{
    std::map<QWidget*, QRect> rects;
    const auto take = [&] {
        for (QWidget* control : window->findChildren<QWidget*>())
            if (control->isVisible() && !rects.count(control)) rects[control] = control->geometry();
    };
    take();
    for (QTabWidget* pages : window->findChildren<QTabWidget*>()) {
        for (int i = 0; i < pages->count(); ++i) {
            ShowSheet(pages, i, window);
            take();
        }
    }
    return rects;
}

// A placed panel in a row across, beside one that takes the rest: the builder gives it its
// designed width, which its form then need not fix itself.
bool KeepsDesignedWidth(const TControlTable& table, const TControlRow& row)
{
    if (row.Kind != TControlKind::Panel || row.Stretch != 0 || row.Place.width() <= 0 || !*row.Parent) return false;
    const auto parent = std::find_if(table.Rows.begin(), table.Rows.end(),
                                     [&](const TControlRow& r) { return UpperIdent(r.Name) == UpperIdent(row.Parent); });
    if (parent == table.Rows.end() || parent->Kind != TControlKind::HBox) return false;
    return std::any_of(table.Rows.begin(), table.Rows.end(), [&](const TControlRow& r) {
        return &r != &row && UpperIdent(r.Parent) == UpperIdent(row.Parent) && r.Stretch > 0;
    });
}

std::vector<std::string> Faults(const TControlTable& table)
{
    std::vector<std::string> faults;
    const std::string form = table.Name;
    QWidget window;
    if (table.ProgramFont) window.setFont(FormFont());  // the font the designed size holds
    TBuiltForm built = BuildForm(&window, table);
    const QSize size = table.DesignClient.isValid() ? table.DesignClient : window.sizeHint();
    window.resize(size);
    window.show();
    if (window.layout()) window.layout()->activate();
    QApplication::processEvents();
    if (window.size() != size)
        faults.push_back(form + ": the form cannot take its designed size, it needs " +
                         std::to_string(window.width()) + "x" + std::to_string(window.height()));

    struct Placed {
        const TControlRow* row;
        QWidget* control;
        QRect rect;
    };
    std::vector<Placed> placed;
    std::set<std::string> names;
    const std::map<QWidget*, QRect> rects = DesignedRects(&window);
    for (const TControlRow& row : table.Rows) {
        if (!IsControl(row)) continue;
        const std::string name = form + "." + row.Name;
        if (!names.insert(UpperIdent(row.Name)).second) {
            faults.push_back(name + " is declared twice");
            continue;
        }
        QWidget* control = built.Control(row.Name);
        if (control->accessibleName().isEmpty() && !row.CaptionFromCaller) faults.push_back(name + " has no accessible name");
        const auto found = rects.find(control);
        const QRect rect = found == rects.end() ? QRect() : found->second;
        if (rect.isEmpty()) continue;
        const QRect parentArea(QPoint(), control->parentWidget()->size());
        if (!parentArea.contains(rect))
            faults.push_back(name + " lies outside its parent");
        if (KeepsDesignedWidth(table, row) && rect.width() != row.Place.width())
            faults.push_back(name + " is " + std::to_string(rect.width()) + " wide, designed " +
                             std::to_string(row.Place.width()));
        // The sheets of a page control share its place.
        if (row.Kind != TControlKind::TabSheet) placed.push_back({&row, control, rect});
    }
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const Placed& a = placed[i];
            const Placed& b = placed[j];
            if (a.control->parentWidget() != b.control->parentWidget() || a.row->MayOverlap || b.row->MayOverlap) continue;
            if (a.rect.intersects(b.rect))
                faults.push_back(form + "." + a.row->Name + " overlaps " + b.row->Name);
        }

    if (table.Edited || table.Sample) {
        const std::shared_ptr<TPersistent> sample =
            table.Sample ? table.Sample() : std::shared_ptr<TPersistent>(table.Edited().Create(nullptr));
        for (const TControlRow& row : table.Rows)
            if (*row.Property && !BoundProperty(sample.get(), row.Property))
                faults.push_back(form + "." + row.Name + ": " + row.Property + " does not resolve on a " +
                                 sample->ClassName());
    }
    for (const TControlRow& row : table.Rows)
        if (Unexplained(table, row)) faults.push_back(form + "." + row.Name + " is neither bound nor says why not");
    return faults;
}


TEST(FormTables, EveryRegisteredTableMakesASoundForm)
{
    const TChartModules chart;  // the editor modules register their forms' tables
    RegisterStatsFormTables();
    RegisterAppFormTables();
    // Every editor form is declared as a table, so the walk below reaches it.
    for (const TEditorFormClass& editor : RegisteredEditorFormClasses()) {
        if (!editor.Table)
            ADD_FAILURE() << "The editor form " << editor.Name << " has no table";
        else
            EXPECT_EQ(FindControlTable(editor.Table->Name), editor.Table) << editor.Name;
    }
    ASSERT_FALSE(RegisteredControlTables().empty());
    int inputs = 0, bound = 0, explained = 0;
    for (const TControlTable* table : RegisteredControlTables()) {
        SCOPED_TRACE(table->Name);
        for (const std::string& fault : Faults(*table)) ADD_FAILURE() << fault;
        for (const TControlRow& row : table->Rows) {
            inputs += IsInputRow(row);
            bound += IsInputRow(row) && IsBound(*table, row);
            explained += IsInputRow(row) && !IsBound(*table, row) && *row.Unbound;
        }
    }
    // How far the forms are bound through their tables.
    RecordProperty("InputRows", inputs);
    RecordProperty("BoundInputRows", bound);
    RecordProperty("UnboundInputRowsSayingWhy", explained);
    std::printf("%d of %d input rows are bound, %d more say why not\n", bound, inputs, explained);
}

// Every form laid out on a grid is walked by Tab as it is read: row by row, left to right (the
// regression window once sent Tab from Degree to Width and Extent before Degree's arrows).
TEST(FormTables, TabWalksEveryGridFormInReadingOrder)
{
    const TChartModules chart;
    RegisterStatsFormTables();
    RegisterAppFormTables();
    int walked = 0;
    for (const TControlTable* table : RegisteredControlTables()) {
        if (table->Layout != TFormLayout::Grid) continue;
        SCOPED_TRACE(table->Name);
        QDialog form;
        const TBuiltForm built = BuildForm(&form, *table);
        form.show();
        QGridLayout* grid = built.Grid();
        // The cell of the grid a control stands in, itself or through its parents.
        const auto cellOf = [&](QWidget* control) -> std::optional<std::pair<int, int>> {
            for (QWidget* w = control; w && w != &form; w = w->parentWidget())
                if (const int index = grid->indexOf(w); index >= 0) {
                    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
                    return std::pair(row, column);
                }
            return std::nullopt;
        };
        std::pair<int, int> last{-1, -1};
        std::string lastName;
        for (QWidget* w = form.nextInFocusChain(); w != &form; w = w->nextInFocusChain()) {
            if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&form)) continue;
            const auto cell = cellOf(w);
            if (!cell) continue;
            const std::string name = w->objectName().isEmpty() ? w->parentWidget()->objectName().toStdString()
                                                              : w->objectName().toStdString();
            EXPECT_LE(last, *cell) << name << " comes after " << lastName;
            last = *cell;
            lastName = name;
            ++walked;
        }
    }
    EXPECT_GT(walked, 0);
}

// Every bound real number in every form: a value with decimals shows in the user's notation (or
// with '.' decimals where the row says so) and reads back unchanged; a value that is no finite
// number loads without an error, a box of whole numbers showing it within its range.
TEST(FormTables, EveryBoundRealNumberShowsAndReadsBack)
{
    const TChartModules chart;
    RegisterStatsFormTables();
    RegisterAppFormTables();
    TFormatSettings comma = FormatSettings();
    comma.DecimalSeparator = ',';
    comma.ThousandSeparator = ' ';
    const ScopedFormatSettings notation(comma);
    int edits = 0, dotted = 0, wholeBoxes = 0;
    for (const TControlTable* table : RegisteredControlTables()) {
        if (!table->Edited && !table->Sample) continue;
        for (const TControlRow& row : table->Rows) {
            if (!*row.Property) continue;
            const std::shared_ptr<TPersistent> sample =
                table->Sample ? table->Sample() : std::shared_ptr<TPersistent>(table->Edited().Create(nullptr));
            const TPropInfo* info = BoundProperty(sample.get(), row.Property);
            if (!info || info->Kind != TPropKind::Float) continue;
            SCOPED_TRACE(std::string(table->Name) + "." + row.Name);
            QWidget window;
            const TBuiltForm built = BuildForm(&window, *table);
            TFormBinder binder(built);
            QWidget* control = built.Control(row.Name);
            const auto taken = [&](double value) {
                try {
                    SetPropValue(sample.get(), row.Property, value);
                    return true;
                } catch (const std::exception&) {
                    return false;  // the setter refuses it
                }
            };
            if (auto* edit = qobject_cast<QLineEdit*>(control); edit && taken(2.5)) {
                ++edits;
                dotted += row.DotDecimals;
                ASSERT_NO_THROW(binder.Bind(sample.get()));
                const double shown = GetPropValue(sample.get(), row.Property).AsFloat();
                EXPECT_EQ(edit->text().toStdString(), row.DotDecimals ? DotFloatToStr(shown) : FloatToStr(shown));
                EXPECT_NO_THROW(binder.Write(row.Name));
                EXPECT_EQ(GetPropValue(sample.get(), row.Property).AsFloat(), shown);
            }
            for (const double odd : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
                if (!taken(odd)) continue;
                EXPECT_NO_THROW(binder.Bind(sample.get())) << odd;
                // What the setter kept (it may hold the value within its own range) within the box's range.
                const double kept = GetPropValue(sample.get(), row.Property).AsFloat();
                const auto shown = [kept](int low, int high) {
                    return std::isfinite(kept) ? static_cast<int>(Rnd(std::clamp<double>(kept, low, high)))
                                               : std::clamp(0, low, high);
                };
                if (auto* box = qobject_cast<QSpinBox*>(control)) {
                    ++wholeBoxes;
                    EXPECT_EQ(box->value(), shown(box->minimum(), box->maximum())) << odd;
                } else if (auto* bar = qobject_cast<QAbstractSlider*>(control)) {
                    ++wholeBoxes;
                    EXPECT_EQ(bar->value(), shown(bar->minimum(), bar->maximum())) << odd;
                }
            }
        }
    }
    // The walk met each kind it checks.
    EXPECT_GT(edits, 0);
    EXPECT_GT(dotted, 0);
    EXPECT_GT(wholeBoxes, 0);
}

// A value of a radio group's property as its buttons stand for it.
int ButtonValue(const TPropInfo& info, const TVariant& value)
{
    if (info.Kind == TPropKind::Enumeration) return info.Enum->Ordinal(value.AsString());
    if (info.Kind == TPropKind::Boolean) return value.AsBoolean() ? 1 : 0;
    return static_cast<int>(value.AsInteger());
}

// Checks button as an assistive tool does: by its toggle action.
void ToggleByAccessibility(QRadioButton* button)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

// Every button of every radio group in every form: checking it by a click or by an assistive
// tool stores its value in the edited object, and the object's value, shown, checks its button
// and no other of the group.
TEST(FormTables, EveryRadioGroupShowsAndStoresEachButtonsValue)
{
    const TChartModules chart;
    RegisterStatsFormTables();
    RegisterAppFormTables();
    const std::pair<const char*, std::function<void(QRadioButton*)>> means[] = {
        {"click", [](QRadioButton* button) { button->click(); }},
        {"toggle action", ToggleByAccessibility},
    };
    int groups = 0, buttons = 0;
    for (const TControlTable* table : RegisteredControlTables()) {
        for (const TControlRow& group : table->Rows) {
            if (group.Kind != TControlKind::RadioGroup) continue;
            SCOPED_TRACE(std::string(table->Name) + "." + group.Name);
            ++groups;
            ASSERT_TRUE(table->Edited || table->Sample) << "a radio group needs an edited object";
            const std::vector<const TControlRow*> rows = table->Buttons(group);
            ASSERT_GE(rows.size(), 2u);
            const std::shared_ptr<TPersistent> sample =
                table->Sample ? table->Sample() : std::shared_ptr<TPersistent>(table->Edited().Create(nullptr));
            const TPropInfo* info = BoundProperty(sample.get(), group.Property);
            ASSERT_NE(info, nullptr);
            QWidget window;
            const TBuiltForm built = BuildForm(&window, *table);
            TFormBinder binder(built);
            window.show();  // rows that write only while shown
            const auto shows = [&](const TControlRow& chosen) {
                // The object's value checks its button and no other.
                SetPropValue(sample.get(), group.Property, chosen.Value);
                binder.Bind(sample.get());
                for (const TControlRow* other : rows)
                    EXPECT_EQ(built.Get<QRadioButton>(other->Name)->isChecked(), other == &chosen)
                        << other->Name << " with " << chosen.Name << "'s value";
            };
            for (const TControlRow* row : rows) {
                SCOPED_TRACE(row->Name);
                ++buttons;
                const TControlRow& before = *rows[row == rows.front() ? 1 : 0];
                for (const auto& [name, check] : means) {
                    SCOPED_TRACE(name);
                    shows(before);
                    check(built.Get<QRadioButton>(row->Name));
                    EXPECT_EQ(ButtonValue(*info, GetPropValue(sample.get(), group.Property)), row->Value);
                }
                shows(*row);
            }
        }
    }
    EXPECT_GT(groups, 0);
    RecordProperty("RadioGroups", groups);
    RecordProperty("RadioGroupButtons", buttons);
}

// Radio buttons outside every radio group are tied to their setting by the form's own code. Those
// left choose what a dialog does, or stand for no one setting; each says why in its row.
TEST(FormTables, RadioButtonsOutsideARadioGroupAreTheListedOnes)
{
    const TChartModules chart;
    RegisterStatsFormTables();
    RegisterAppFormTables();
    const std::set<std::string> listed = {
        // dialogs: what they ask or compose, taken when they close
        "AxisIncrement.RBStandard", "AxisIncrement.RBCustom",
        "CompressFuncEditor.RadioDate", "CompressFuncEditor.RadioTime", "CompressFuncEditor.RadioPoints",
        "FormatEditor.RBInteger", "FormatEditor.RBDate", "FormatEditor.RBCustom", "FormatEditor.RBGeo",
        "FormItem.RadioModType_Edit", "FormItem.RadioModType_Memo", "FormItem.RadioModType_Switch",
        "FormItem.RadioModType_Check",
        "FormSetQuery.RB_Number", "FormSetQuery.RB_Character", "FormSetQuery.RBmemo1", "FormSetQuery.RBmemo2",
        "FormTextInput.RBsep1", "FormTextInput.RBsep2", "FormTextInput.RBsep3",
        "VideoPlayerEditor.RBBack", "VideoPlayerEditor.RBOther",
        // one choice kept in several settings
        "FormDuvGeneral.RBWheelScroll", "FormDuvGeneral.RBWheelZoom", "FormDuvGeneral.RBWheelChart",
        "FormDuvGeneral.RBWheelNothing",
        "SurfaceSeriesEditor.RBSolid", "SurfaceSeriesEditor.RBWireFrame", "SurfaceSeriesEditor.RBDotFrame",
        "IsoSurfaceEditor.RBSolid", "IsoSurfaceEditor.RBWireFrame", "IsoSurfaceEditor.RBDotFrame",
        "WaterFallEditor.RBSolid", "WaterFallEditor.RBWireFrame", "WaterFallEditor.RBDotFrame",
        // settings that not every object the form edits publishes
        "FormDuvShape.RBBevelNone", "FormDuvShape.RBBevelLowered", "FormDuvShape.RBBevelRaised",
        "LinearGaugeEditor.RBBar", "LinearGaugeEditor.RBDot", "LinearGaugeEditor.RBCustom",
        "CircularGaugeEditor.RBBar", "CircularGaugeEditor.RBDot", "CircularGaugeEditor.RBCustom",
        "KnobGaugeEditor.RBBar", "KnobGaugeEditor.RBDot", "KnobGaugeEditor.RBCustom",
    };
    std::set<std::string> outside;
    for (const TControlTable* table : RegisteredControlTables())
        for (const TControlRow& row : table->Rows)
            if (row.Kind == TControlKind::RadioButton && !GroupOf(*table, row)) {
                outside.insert(std::string(table->Name) + "." + row.Name);
                EXPECT_TRUE(*row.Unbound) << table->Name << "." << row.Name << " says not why it is outside a group";
            }
    std::vector<std::string> unlisted, gone;
    std::set_difference(outside.begin(), outside.end(), listed.begin(), listed.end(), std::back_inserter(unlisted));
    std::set_difference(listed.begin(), listed.end(), outside.begin(), outside.end(), std::back_inserter(gone));
    EXPECT_EQ(unlisted, std::vector<std::string>{}) << "radio buttons bound by hand";
    EXPECT_EQ(gone, std::vector<std::string>{}) << "listed, yet in a radio group or no longer there";
    RecordProperty("RadioButtonsOutsideGroups", static_cast<int>(outside.size()));
}

// What a control of a bound row shows, as text, to compare two forms on one object.
std::string ShownByControl(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text().toStdString();
    if (auto* check = qobject_cast<QCheckBox*>(control)) return check->isChecked() ? "checked" : "unchecked";
    if (auto* combo = qobject_cast<QComboBox*>(control)) return std::to_string(combo->currentIndex());
    if (auto* spin = qobject_cast<QSpinBox*>(control)) return std::to_string(spin->value());
    if (auto* bar = qobject_cast<QAbstractSlider*>(control)) return std::to_string(bar->value());
    return {};
}

// Another value than value for a property of info's kind, in the range of the row's control; null when
// the walk has none to offer.
TVariant ValueOtherThan(const TPropInfo& info, const TVariant& value, const TControlRow& row, QWidget* control)
{
    int low = std::numeric_limits<int>::min() / 2, high = std::numeric_limits<int>::max() / 2;
    if (auto* spin = qobject_cast<QSpinBox*>(control)) low = spin->minimum(), high = spin->maximum();
    if (auto* bar = qobject_cast<QAbstractSlider*>(control)) low = bar->minimum(), high = bar->maximum();
    const auto step = [&](long long now) -> long long { return now + 1 <= high ? now + 1 : std::max<long long>(low, now - 1); };
    switch (info.Kind) {
    case TPropKind::Boolean: return !value.AsBoolean();
    case TPropKind::Integer:
    case TPropKind::Int64: return step(value.AsInteger());
    case TPropKind::Float: {
        const double now = std::isfinite(value.AsFloat()) ? value.AsFloat() : 0;
        return static_cast<double>(step(static_cast<long long>(std::lround(now))));
    }
    case TPropKind::Enumeration: return info.Enum->Name((info.Enum->Ordinal(value.AsString()) + 1) % info.Enum->Count());
    case TPropKind::Color: return value.AsInteger() == 0xFF ? 0xFF0000 : 0xFF;
    case TPropKind::String:
        if (qobject_cast<QComboBox*>(control)) {
            for (const std::string& choice : row.Choices)
                if (choice != value.AsString()) return choice;
            return {};
        }
        return value.AsString() + "7";
    default: return {};
    }
}

// Bound rows whose setter cannot tell anyone yet (a plain field its class's own code writes and
// reads directly), each listed with the reason; none is left.
const std::set<std::string>& SilentStill()
{
    static const std::set<std::string> list{};
    return list;
}

// Every bound row of every form shows a change of its property made elsewhere (through the
// setter, as code, a dialog or a dragged tool makes it), without anyone telling the form, once
// the object announces it. The rows whose setters announce nothing yet are listed with the
// reason; a listed row that announces now leaves the list.
TEST(FormTables, EveryBoundRowShowsAChangeMadeElsewhere)
{
    const TChartModules chart;
    RegisterStatsFormTables();
    RegisterAppFormTables();
    int followed = 0;
    std::set<std::string> silent;
    for (const TControlTable* table : RegisteredControlTables()) {
        if (!table->Edited && !table->Sample) continue;
        const std::shared_ptr<TPersistent> sample =
            table->Sample ? table->Sample() : std::shared_ptr<TPersistent>(table->Edited().Create(nullptr));
        QWidget window;
        const TBuiltForm built = BuildForm(&window, *table);
        TFormBinder binder(built);
        binder.Bind(sample.get());
        for (const TControlRow& row : table->Rows) {
            if (!*row.Property) continue;
            QWidget* control = built.Control(row.Name);
            TObject* holder = sample.get();
            std::string name = row.Property;
            const TPropInfo* info = ResolvePropertyPath(holder, name);
            auto* owner = dynamic_cast<TPersistent*>(holder);
            if (!info || !owner || !info->Set || ShownByControl(control).empty()) continue;
            const TVariant before = GetPropValue(sample.get(), row.Property);
            const TVariant other = ValueOtherThan(*info, before, row, control);
            if (other.IsNull()) continue;
            const std::string shownBefore = ShownByControl(control);
            bool announced = false;
            TChangeWatch heard([&](const TObject*) { announced = true; });
            heard.Watch({sample.get(), holder});
            try {
                info->Set(*owner, ConvertPropValue(*info, other));
            } catch (const std::exception&) {
                continue;  // the setter refuses it
            }
            QApplication::processEvents();
            // What a form bound afresh shows is what the form bound before shows.
            QWidget fresh;
            const TBuiltForm freshBuilt = BuildForm(&fresh, *table);
            TFormBinder freshBinder(freshBuilt);
            freshBinder.Bind(sample.get());
            const std::string expected = ShownByControl(freshBuilt.Control(row.Name));
            if (expected == shownBefore) continue;  // the setter kept the value, or the control shows both alike
            const std::string where = std::string(table->Name) + "." + row.Name;
            if (!announced) {
                silent.insert(where);
                continue;
            }
            ++followed;
            EXPECT_EQ(ShownByControl(control), expected) << where;
            // A label showing the bar's value follows it too.
            if (*row.ShownIn) {
                EXPECT_EQ(built.Get<QLabel>(row.ShownIn)->text(), freshBuilt.Get<QLabel>(row.ShownIn)->text()) << where;
            }
        }
    }
    std::printf("%d bound rows followed a change made elsewhere; %zu setters announce nothing yet\n", followed,
                silent.size());
    std::vector<std::string> unlisted, gone;
    std::set_difference(silent.begin(), silent.end(), SilentStill().begin(), SilentStill().end(),
                        std::back_inserter(unlisted));
    std::set_difference(SilentStill().begin(), SilentStill().end(), silent.begin(), silent.end(),
                        std::back_inserter(gone));
    EXPECT_EQ(unlisted, std::vector<std::string>{}) << "setters that announce nothing";
    EXPECT_EQ(gone, std::vector<std::string>{}) << "listed, yet announcing now";
    EXPECT_GT(followed, 600);
    EXPECT_EQ(silent.size(), 0u);
    RecordProperty("SilentBoundRows", static_cast<int>(silent.size()));
}

// The first object of class cls among the published parts of object and of their parts, depth
// first, at most depth levels down; null when there is none.
TPersistent* PartOfClass(TPersistent& object, const TClassInfo& cls, int depth)
{
    if (depth == 0) return nullptr;
    for (const TPropInfo* info : object.ClassType().Properties()) {
        if (info->Kind != TPropKind::Object || !info->Object) continue;
        auto* part = dynamic_cast<TPersistent*>(info->Object(object, true));
        if (!part) continue;
        if (part->ClassType().InheritsFrom(cls)) return part;
        if (TPersistent* inner = PartOfClass(*part, cls, depth - 1)) return inner;
    }
    return nullptr;
}

// A part of class cls held by a chart with a line series, which the pointer keeps; null when
// neither has one.
std::shared_ptr<TPersistent> PartOfAChart(const TClassInfo& cls)
{
    auto chart = std::make_shared<TChart>(nullptr);
    auto* series = new TLineSeries(chart.get());
    series->SetParentChart(chart.get());
    TPersistent* part = PartOfClass(*chart, cls, 3);
    if (!part) part = PartOfClass(*series, cls, 3);
    return part ? std::shared_ptr<TPersistent>(chart, part) : nullptr;
}

// Every form whose edited object is a part (no component) forgets it when the component that
// owns it goes, shown or hidden: nothing reads the part afterwards, neither the event loop, nor
// a refresh, nor a write of a bound row (the sanitizer build catches a late read). The part is
// the table's own sample, else one found in a chart.
TEST(FormTables, EveryFormOnAPartForgetsItWhenItsOwnerGoes)
{
    const TChartModules chart;
    RegisterStatsFormTables();
    RegisterAppFormTables();
    int walked = 0;
    std::vector<std::string> unfound;
    for (const TControlTable* table : RegisteredControlTables()) {
        if (!table->Edited && !table->Sample) continue;
        if (!table->Sample && table->Edited().InheritsFrom(TComponent::StaticClass())) continue;
        std::shared_ptr<TPersistent> part = table->Sample ? table->Sample() : PartOfAChart(table->Edited());
        if (!part) {
            unfound.push_back(table->Name);
            continue;
        }
        if (dynamic_cast<TComponent*>(part.get()) || part.use_count() != 1) continue;
        for (const bool shown : {true, false}) {
            SCOPED_TRACE(std::string(table->Name) + (shown ? ", shown" : ", hidden"));
            if (!part) part = table->Sample ? table->Sample() : PartOfAChart(table->Edited());
            QWidget window;
            const TBuiltForm built = BuildForm(&window, *table);
            TFormBinder binder(built);
            binder.Bind(part.get());
            window.show();
            if (!shown) window.hide();
            part.reset();
            EXPECT_EQ(binder.Object(), nullptr);
            QApplication::processEvents();
            window.show();
            binder.Refresh();
            for (const TControlRow& row : table->Rows)
                if (*row.Property) binder.Write(row.Name);
        }
        ++walked;
    }
    std::printf("%d forms on a part walked; no part found for %zu:", walked, unfound.size());
    for (const std::string& name : unfound) std::printf(" %s", name.c_str());
    std::printf("\n");
    EXPECT_GE(walked, 15);
}

// The walk itself finds each kind of fault.
TEST(FormTables, TheWalkReportsEachKindOfFault)
{
    static const TControlTable faulty{
        .Name = "Faulty",
        .DesignClient = {100, 160},
        .Edited = &TComponent::StaticClass,
        .Rows = {
            {.Kind = TControlKind::Button, .Name = "Nameless", .Place = {0, 0, 40, 20}},
            {.Kind = TControlKind::Button, .Name = "Over", .Caption = "Over", .Place = {30, 10, 40, 20}},
            {.Kind = TControlKind::Button, .Name = "Outside", .Caption = "Outside", .Place = {80, 40, 40, 30}},
            {.Kind = TControlKind::Edit, .Name = "Tagged", .Caption = "Tag", .Place = {0, 30, 40, 20}, .Property = "Tag"},
            {.Kind = TControlKind::Edit, .Name = "Unknown", .Caption = "Unknown", .Place = {0, 0, 10, 10},
             .Property = "Owner.Width", .MayOverlap = true},
            {.Kind = TControlKind::Label, .Name = "tagged", .Caption = "Again", .Place = {50, 40, 10, 10}},
            // Past its sheet on a tab not shown when the form opens, and inside one of an inner page control.
            {.Kind = TControlKind::PageControl, .Name = "Pages", .Accessible = "Pages", .Place = {0, 80, 100, 80}},
            {.Kind = TControlKind::TabSheet, .Name = "First", .Caption = "First", .Parent = "Pages"},
            {.Kind = TControlKind::TabSheet, .Name = "Second", .Caption = "Second", .Parent = "Pages"},
            {.Kind = TControlKind::Button, .Name = "Wide", .Caption = "Wide", .Place = {10, 10, 200, 20}, .Parent = "Second"},
            {.Kind = TControlKind::PageControl, .Name = "Inner", .Accessible = "Inner", .Place = {0, 0, 90, 40},
             .Parent = "First"},
            {.Kind = TControlKind::TabSheet, .Name = "InnerFirst", .Caption = "One", .Parent = "Inner"},
            {.Kind = TControlKind::TabSheet, .Name = "InnerSecond", .Caption = "Two", .Parent = "Inner"},
            {.Kind = TControlKind::Button, .Name = "Low", .Caption = "Low", .Place = {4, 90, 40, 20}, .Parent = "InnerSecond"},
        },
    };
    const std::vector<std::string> expected = {
        "Faulty.Nameless has no accessible name",
        "Faulty.Outside lies outside its parent",
        "Faulty.tagged is declared twice",
        "Faulty.Wide lies outside its parent",
        "Faulty.Low lies outside its parent",
        "Faulty.Nameless overlaps Over",
        "Faulty.Unknown: Owner.Width does not resolve on a TComponent",
    };
    EXPECT_EQ(Faults(faulty), expected);
}

// A table whose edited object needs more than a bare new one is checked on the sample it makes.
TEST(FormTables, TheWalkChecksBoundPathsOnTheTablesOwnSample)
{
    static const TControlTable sampled{
        .Name = "Sampled",
        .DesignClient = {100, 60},
        .Sample = [] {
            // A component that lives in an owner, as an axis lives in its chart.
            auto owner = std::make_shared<TScopedComponent<TComponent>>(nullptr);
            auto* owned = new TComponent(owner.get());
            owned->SetName("Owned");
            return std::shared_ptr<TPersistent>(owner, owned);
        },
        .Rows = {
            {.Kind = TControlKind::Edit, .Name = "EName", .Caption = "Name", .Place = {0, 0, 40, 20}, .Property = "Name"},
            {.Kind = TControlKind::Edit, .Name = "EWidth", .Caption = "Width", .Place = {0, 30, 40, 20},
             .Property = "Owner.Width"},
        },
    };
    EXPECT_EQ(Faults(sampled), std::vector<std::string>{"Sampled.EWidth: Owner.Width does not resolve on a TComponent"});
}

}  // namespace

// A form embedded in a page of another window is no dialog of its own: Escape closes the window
// around it and leaves the page as it was, for every registered form.
TEST(EmbeddedForms, EscapeClosesTheWindowAroundTheFormNotTheForm)
{
    const TChartModules chart;
    std::vector<std::string> emptied;
    int walked = 0;
    for (const TEditorFormClass& formClass : RegisteredEditorFormClasses()) {
        QDialog host;
        host.resize(400, 300);
        TDuvEditorForm* form = formClass.Create(&host);
        if (!form) continue;
        EmbedFormWithTag(form, &host, nullptr);
        host.show();
        form->show();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form, &escape);
        ++walked;
        if (form->isHidden()) emptied.push_back(formClass.Name);
        EXPECT_FALSE(host.isVisible()) << formClass.Name;
    }
    EXPECT_EQ(emptied, std::vector<std::string>{});
    EXPECT_GT(walked, 100);
}

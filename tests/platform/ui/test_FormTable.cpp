#include <gtest/gtest.h>

#include <QTabWidget>

#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <QScrollBar>
#include <QSpinBox>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <QApplication>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/ChangeNotice.h"
#include "platform/core/Component.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/TableAccessible.h"

namespace {

QB_ENUM(TSampleStyle, ssLine, ssBox, ssCircle)

// A symbol whose width is kept within 1..50 and that turns square once wider than 20: a setter
// that changes another property, as chart elements do.
class TSampleSymbol : public TPersistent {
    QB_CLASS(TSampleSymbol, TPersistent)
public:
    static void DeclareProperties(TPropertyDeclarer<TSampleSymbol>& p)
    {
        p.Integer("Width", &TSampleSymbol::Width, &TSampleSymbol::SetWidth);
        p.Boolean("Squared", &TSampleSymbol::Squared, &TSampleSymbol::SetSquared);
        p.Enum("Style", &TSampleSymbol::Style, &TSampleSymbol::SetStyle);
    }
    int Width() const { return width_; }
    void SetWidth(int value)
    {
        width_ = std::clamp(value, 1, 50);
        if (width_ > 20) squared_ = true;
    }
    bool Squared() const { return squared_; }
    void SetSquared(bool value) { squared_ = value; }
    TSampleStyle Style() const { return style_; }
    void SetStyle(TSampleStyle value) { style_ = value; }

private:
    int width_ = 10;
    bool squared_ = false;
    TSampleStyle style_ = ssBox;
};

class TSampleLegend : public TPersistent {
    QB_CLASS(TSampleLegend, TPersistent)
public:
    static void DeclareProperties(TPropertyDeclarer<TSampleLegend>& p)
    {
        p.Object("Symbol", &TSampleLegend::Symbol);
        p.String("Title", &TSampleLegend::Title, &TSampleLegend::SetTitle);
    }
    TSampleSymbol* Symbol() { return &symbol_; }
    std::string Title() const { return title_; }
    void SetTitle(std::string value) { title_ = std::move(value); }

private:
    TSampleSymbol symbol_;
    std::string title_ = "Series";
};

class TSampleChart : public TComponent {
    QB_CLASS(TSampleChart, TComponent)
public:
    using TComponent::TComponent;
    static void DeclareProperties(TPropertyDeclarer<TSampleChart>& p) { p.Object("Legend", &TSampleChart::Legend); }
    TSampleLegend* Legend() { return &legend_; }

private:
    TSampleLegend legend_;
};

const TControlTable& LegendPage()
{
    static const TControlTable table{
        .Name = "LegendPage",
        .Caption = "Legend",
        .DesignClient = {200, 120},
        .Edited = &TSampleChart::StaticClass,
        .Rows = {
            {.Kind = TControlKind::Label, .Name = "LabelWidth", .Caption = "Width", .Place = {8, 8, 60, 16}, .Buddy = ""},
            {.Kind = TControlKind::Edit, .Name = "EditWidth", .Caption = "Width", .Place = {70, 8, 50, 21},
             .Property = "Legend.Symbol.Width", .Min = 1, .Max = 50},
            {.Kind = TControlKind::CheckBox, .Name = "CheckSquared", .Caption = "Squared", .Place = {8, 36, 100, 17},
             .Property = "Legend.Symbol.Squared"},
            {.Kind = TControlKind::ComboBox, .Name = "ComboStyle", .Caption = "Style", .Place = {8, 60, 100, 21},
             .Property = "legend.symbol.style", .Choices = {"Line", "Box", "Circle"}, .EnabledBy = "CheckSquared"},
            {.Kind = TControlKind::Edit, .Name = "EditTitle", .Caption = "Title", .Place = {8, 88, 100, 21},
             .Property = "Legend.Title", .EnabledBy = "!CheckSquared"},
            {.Kind = TControlKind::ToolButton, .Name = "BtnPick", .Hint = "Pick a symbol", .Place = {120, 60, 23, 23},
             .Picture = 0},
        },
    };
    return table;
}

struct BoundPage : ::testing::Test {
    TSampleChart chart{nullptr};
    QWidget form;
    TBuiltForm built = BuildForm(&form, LegendPage());
    TFormBinder binder{built};
    QLineEdit* width = built.Get<QLineEdit>("EditWidth");
    QCheckBox* squared = built.Get<QCheckBox>("CheckSquared");
    QComboBox* style = built.Get<QComboBox>("ComboStyle");
    QLineEdit* title = built.Get<QLineEdit>("EditTitle");

    void Type(QLineEdit* edit, const char* text)
    {
        edit->setText(text);
        emit edit->editingFinished();
    }
};

TEST_F(BoundPage, ShowsTheBoundObjectThroughDottedPaths)
{
    chart.Legend()->Symbol()->SetWidth(7);
    binder.Bind(&chart);
    EXPECT_EQ(width->text(), "7");
    EXPECT_FALSE(squared->isChecked());
    EXPECT_EQ(style->currentIndex(), ssBox);
    EXPECT_EQ(title->text(), "Series");
}

// A text longer than its box shows its start ("Category WEATH", not "ategory WEATH").
TEST_F(BoundPage, ALongTextShowsItsStart)
{
    binder.Bind(&chart);
    EXPECT_EQ(title->cursorPosition(), 0);
    EXPECT_EQ(width->cursorPosition(), 0);
}

TEST_F(BoundPage, EditsReachTheObjectAndTheSettersConsequencesAreShown)
{
    binder.Bind(&chart);
    int written = 0;
    binder.OnWritten = [&](const TControlRow&) { ++written; };
    Type(width, "99");
    // Clamped by the setter, which also squared the symbol: both controls show the object.
    EXPECT_EQ(chart.Legend()->Symbol()->Width(), 50);
    EXPECT_EQ(width->text(), "50");
    EXPECT_TRUE(squared->isChecked());
    EXPECT_TRUE(style->isEnabled());
    EXPECT_FALSE(title->isEnabled());
    style->setCurrentIndex(ssCircle);
    EXPECT_EQ(chart.Legend()->Symbol()->Style(), ssCircle);
    EXPECT_EQ(written, 2);
}

TEST_F(BoundPage, ChangesMadeElsewhereAreShownOnRefresh)
{
    binder.Bind(&chart);
    SetPropValue(&chart, "Legend.Title", TVariant("Values"));
    chart.Legend()->Symbol()->SetStyle(ssLine);
    binder.Refresh();
    EXPECT_EQ(title->text(), "Values");
    EXPECT_EQ(style->currentIndex(), ssLine);
    // Showing a value is no edit: nothing was written back.
    EXPECT_EQ(chart.Legend()->Symbol()->Width(), 10);
}

TEST_F(BoundPage, CancelRestoresWhatTheBoundPropertiesHeld)
{
    binder.Bind(&chart);
    Type(width, "30");
    Type(title, "Changed");
    squared->setChecked(false);
    style->setCurrentIndex(ssLine);
    binder.Cancel();
    EXPECT_EQ(chart.Legend()->Symbol()->Width(), 10);
    EXPECT_FALSE(chart.Legend()->Symbol()->Squared());
    EXPECT_EQ(chart.Legend()->Symbol()->Style(), ssBox);
    EXPECT_EQ(chart.Legend()->Title(), "Series");
    EXPECT_EQ(width->text(), "10");
    EXPECT_EQ(style->currentIndex(), ssBox);
}

TEST_F(BoundPage, ARejectedValueLeavesTheObjectAndShowsItsValue)
{
    binder.Bind(&chart);
    std::string error;
    binder.OnError = [&](const std::exception& e) { error = e.what(); };
    Type(width, "wide");
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(chart.Legend()->Symbol()->Width(), 10);
    EXPECT_EQ(width->text(), "10");
}

// A page whose width takes each number as it is typed, and whose title row and its label are
// enabled only while the symbol is narrow.
bool NarrowSymbol(TObject& chart) { return static_cast<TSampleChart&>(chart).Legend()->Symbol()->Width() <= 20; }

const TControlTable& TypedPage()
{
    static const TControlTable table{
        .Name = "TypedPage",
        .DesignClient = {200, 120},
        .Edited = &TSampleChart::StaticClass,
        .Rows = {
            {.Kind = TControlKind::Edit, .Name = "EditWidth", .Caption = "Width", .Place = {8, 8, 50, 21},
             .Property = "Legend.Symbol.Width", .WhileTyped = true},
            {.Kind = TControlKind::CheckBox, .Name = "CheckSquared", .Caption = "Squared", .Place = {8, 36, 100, 17},
             .Property = "Legend.Symbol.Squared"},
            {.Kind = TControlKind::Label, .Name = "LabelTitle", .Caption = "Title", .Place = {8, 64, 40, 16},
             .EnabledWhen = &NarrowSymbol},
            {.Kind = TControlKind::Edit, .Name = "EditTitle", .Caption = "Title", .Place = {50, 64, 100, 21},
             .Property = "Legend.Title", .EnabledWhen = &NarrowSymbol},
        },
    };
    return table;
}

struct TypedRows : ::testing::Test {
    TSampleChart chart{nullptr};
    QWidget form;
    TBuiltForm built = BuildForm(&form, TypedPage());
    TFormBinder binder{built};
    QLineEdit* width = built.Get<QLineEdit>("EditWidth");

    void Key(const char* text)
    {
        width->setText(text);
        emit width->textEdited(text);
    }
};

// Each keystroke that leaves a number reaches the object; the other rows and the enabling follow
// at once, and the edit keeps the text being typed until the user leaves it.
TEST_F(TypedRows, ANumberReachesTheObjectAsItIsTyped)
{
    binder.Bind(&chart);
    int written = 0;
    binder.OnWritten = [&](const TControlRow&) { ++written; };
    std::string error;
    binder.OnError = [&](const std::exception& e) { error = e.what(); };
    struct Step {
        const char* Text;
        int Width;
        bool Squared, TitleEnabled;
        int Written;
    };
    const Step steps[] = {
        {"3", 3, false, true, 1},
        {"35", 35, true, false, 2},
        {"", 35, true, false, 2},   // no number yet: nothing written, nothing reported
        {"-", 35, true, false, 2},
        {"0", 1, true, true, 3},    // clamped by the setter, yet the edit keeps the typed text
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Text);
        Key(step.Text);
        EXPECT_EQ(chart.Legend()->Symbol()->Width(), step.Width);
        EXPECT_EQ(width->text(), step.Text);
        EXPECT_EQ(built.Get<QCheckBox>("CheckSquared")->isChecked(), step.Squared);
        EXPECT_EQ(built.Control("EditTitle")->isEnabled(), step.TitleEnabled);
        EXPECT_EQ(built.Control("LabelTitle")->isEnabled(), step.TitleEnabled);
        EXPECT_EQ(written, step.Written);
    }
    EXPECT_EQ(error, "");
    emit width->editingFinished();
    EXPECT_EQ(width->text(), "1");
}

// Editor forms show their whole object again after each write; the text being typed stays.
TEST_F(TypedRows, AFormShowingItsObjectAgainKeepsTheTextBeingTyped)
{
    binder.Bind(&chart);
    binder.OnWritten = [&](const TControlRow&) { binder.Refresh(); };
    Key("0");
    EXPECT_EQ(chart.Legend()->Symbol()->Width(), 1);
    EXPECT_EQ(width->text(), "0");
    EXPECT_TRUE(built.Get<QCheckBox>("CheckSquared")->isChecked() == chart.Legend()->Symbol()->Squared());
    emit width->editingFinished();
    EXPECT_EQ(width->text(), "1");
}

// A text that is no number passes silently while typed, and so when the user leaves the edit.
TEST_F(TypedRows, LeavingATextThatIsNoNumberShowsTheValueWithoutAnError)
{
    binder.Bind(&chart);
    std::string error;
    binder.OnError = [&](const std::exception& e) { error = e.what(); };
    Key("wide");
    emit width->editingFinished();
    EXPECT_EQ(error, "");
    EXPECT_EQ(chart.Legend()->Symbol()->Width(), 10);
    EXPECT_EQ(width->text(), "10");
}

// The enabling is asked of each object bound, and an unbound binder types into nothing.
TEST_F(TypedRows, EnablingFollowsTheObjectBound)
{
    chart.Legend()->Symbol()->SetWidth(30);
    binder.Bind(&chart);
    EXPECT_FALSE(built.Control("EditTitle")->isEnabled());
    EXPECT_FALSE(built.Control("LabelTitle")->isEnabled());
    TSampleChart narrow{nullptr};
    binder.Bind(&narrow);
    EXPECT_TRUE(built.Control("EditTitle")->isEnabled());
    EXPECT_TRUE(built.Control("LabelTitle")->isEnabled());
    binder.Bind(nullptr);
    Key("7");
    EXPECT_EQ(narrow.Legend()->Symbol()->Width(), 10);
    EXPECT_EQ(chart.Legend()->Symbol()->Width(), 30);
}

// A page whose width and title write only while the page is shown.
const TControlTable& ShownPage()
{
    static const TControlTable table{
        .Name = "ShownPage",
        .DesignClient = {200, 80},
        .Edited = &TSampleChart::StaticClass,
        .Rows = {
            {.Kind = TControlKind::SpinEdit, .Name = "SpinWidth", .Caption = "Width", .Place = {8, 8, 60, 21},
             .Property = "Legend.Symbol.Width", .Min = 0, .Max = 100, .WhileShown = true},
            {.Kind = TControlKind::Edit, .Name = "EditShownTitle", .Caption = "Title", .Place = {8, 36, 100, 21},
             .Property = "Legend.Title", .WhileTyped = true, .WhileShown = true},
        },
    };
    return table;
}

// Values the controls take while the page is hidden stay in the controls; once shown, the
// same changes reach the object.
TEST(ShownRows, WriteOnlyWhileTheFormIsShown)
{
    TSampleChart chart{nullptr};
    QWidget form;
    TBuiltForm built = BuildForm(&form, ShownPage());
    TFormBinder binder{built};
    binder.Bind(&chart);
    auto* spin = built.Get<QSpinBox>("SpinWidth");
    auto* title = built.Get<QLineEdit>("EditShownTitle");
    struct Step {
        bool Shown;
        int Width;
        const char* Title;
        int WidthAfter;
        const char* TitleAfter;
    };
    const Step steps[] = {
        {false, 40, "Hidden", 10, "Series"},
        {true, 50, "Shown", 50, "Shown"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Shown);
        form.setVisible(step.Shown);
        spin->setValue(step.Width);
        title->setText(step.Title);
        emit title->textEdited(step.Title);
        emit title->editingFinished();
        EXPECT_EQ(chart.Legend()->Symbol()->Width(), step.WidthAfter);
        EXPECT_EQ(chart.Legend()->Title(), step.TitleAfter);
    }
}

// Three radio groups: an enumeration, a whole number (its buttons inside a box of the group)
// and a truth.
const TControlTable& RadioPage()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "RadioPage",
        .DesignClient = {300, 200},
        .Edited = &TSampleChart::StaticClass,
        .Rows = {
            {.Kind = K::RadioGroup, .Name = "RGStyle", .Caption = "Style", .Place = {8, 8, 90, 90},
             .Property = "Legend.Symbol.Style"},
            {.Kind = K::RadioButton, .Name = "RBLine", .Caption = "Line", .Place = {8, 20, 70, 20}, .Parent = "RGStyle",
             .Value = ssLine},
            {.Kind = K::RadioButton, .Name = "RBBox", .Caption = "Box", .Place = {8, 42, 70, 20}, .Parent = "RGStyle",
             .Value = ssBox},
            {.Kind = K::RadioButton, .Name = "RBCircle", .Caption = "Circle", .Place = {8, 64, 70, 20},
             .Parent = "RGStyle", .Value = ssCircle},
            {.Kind = K::RadioGroup, .Name = "RGWidth", .Caption = "Width", .Place = {104, 8, 180, 60},
             .Property = "Legend.Symbol.Width"},
            {.Kind = K::HBox, .Name = "WidthBox", .Parent = "RGWidth"},
            {.Kind = K::RadioButton, .Name = "RBThin", .Caption = "Thin", .Parent = "WidthBox", .Value = 5},
            {.Kind = K::RadioButton, .Name = "RBWide", .Caption = "Wide", .Parent = "WidthBox", .Value = 40},
            {.Kind = K::RadioGroup, .Name = "RGSquared", .Caption = "Shape", .Place = {104, 100, 180, 70},
             .Property = "Legend.Symbol.Squared"},
            {.Kind = K::RadioButton, .Name = "RBRound", .Caption = "Round", .Place = {8, 20, 100, 20},
             .Parent = "RGSquared", .Value = 0},
            {.Kind = K::RadioButton, .Name = "RBSquare", .Caption = "Square", .Place = {8, 42, 100, 20},
             .Parent = "RGSquared", .Value = 1},
        },
    };
    return table;
}

std::vector<std::string> Checked(const TBuiltForm& built)
{
    std::vector<std::string> checked;
    for (const TControlRow& row : built.Table().Rows)
        if (row.Kind == TControlKind::RadioButton && built.Get<QRadioButton>(row.Name)->isChecked())
            checked.push_back(row.Name);
    return checked;
}

TEST(RadioGroups, EachGroupOwnsTheButtonsInsideIt)
{
    const TControlTable& table = RadioPage();
    const auto names = [&](const char* group) {
        std::vector<std::string> found;
        for (const TControlRow* row : table.Buttons(table.Row(group))) found.push_back(row->Name);
        return found;
    };
    EXPECT_EQ(names("RGStyle"), (std::vector<std::string>{"RBLine", "RBBox", "RBCircle"}));
    EXPECT_EQ(names("RGWidth"), (std::vector<std::string>{"RBThin", "RBWide"}));
    EXPECT_EQ(names("RGSquared"), (std::vector<std::string>{"RBRound", "RBSquare"}));
    QWidget form;
    const TBuiltForm built = BuildForm(&form, table);
    EXPECT_EQ(built.Get<QRadioButton>("RBWide")->parentWidget(), built.Get<QGroupBox>("RGWidth"));
}

// The object's values check their buttons; a value no button stands for checks none.
TEST(RadioGroups, ShowTheButtonOfTheValue)
{
    TSampleChart chart{nullptr};
    QWidget form;
    const TBuiltForm built = BuildForm(&form, RadioPage());
    TFormBinder binder{built};
    TSampleSymbol& symbol = *chart.Legend()->Symbol();
    binder.Bind(&chart);
    EXPECT_EQ(Checked(built), (std::vector<std::string>{"RBBox", "RBRound"}));  // width 10 has no button
    symbol.SetStyle(ssCircle);
    symbol.SetWidth(40);  // squares the symbol too
    binder.Bind(&chart);
    EXPECT_EQ(Checked(built), (std::vector<std::string>{"RBCircle", "RBWide", "RBSquare"}));
    symbol.SetWidth(7);
    binder.Bind(&chart);
    EXPECT_EQ(Checked(built), (std::vector<std::string>{"RBCircle", "RBSquare"}));
    // Showing is no edit.
    EXPECT_EQ(symbol.Width(), 7);
}

// A button checked by a click, or by an assistive tool's action, stores its value; the setter's
// consequences show in the other groups.
TEST(RadioGroups, ACheckedButtonStoresItsValueHoweverItIsChecked)
{
    const auto click = [](QRadioButton* button) { button->click(); };
    const auto assist = [](QRadioButton* button) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        ASSERT_NE(accessible->actionInterface(), nullptr);
        const QStringList actions = accessible->actionInterface()->actionNames();
        ASSERT_TRUE(actions.contains(QAccessibleActionInterface::toggleAction()));
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    const std::pair<const char*, std::function<void(QRadioButton*)>> means[] = {{"click", click}, {"assist", assist}};
    for (const auto& [name, check] : means) {
        SCOPED_TRACE(name);
        TSampleChart chart{nullptr};
        TSampleSymbol& symbol = *chart.Legend()->Symbol();
        QWidget form;
        const TBuiltForm built = BuildForm(&form, RadioPage());
        TFormBinder binder{built};
        binder.Bind(&chart);
        int written = 0;
        binder.OnWritten = [&](const TControlRow&) { ++written; };
        check(built.Get<QRadioButton>("RBLine"));
        EXPECT_EQ(symbol.Style(), ssLine);
        check(built.Get<QRadioButton>("RBThin"));
        EXPECT_EQ(symbol.Width(), 5);
        check(built.Get<QRadioButton>("RBSquare"));
        EXPECT_TRUE(symbol.Squared());
        check(built.Get<QRadioButton>("RBRound"));
        EXPECT_FALSE(symbol.Squared());
        check(built.Get<QRadioButton>("RBWide"));
        EXPECT_EQ(symbol.Width(), 40);
        EXPECT_EQ(Checked(built), (std::vector<std::string>{"RBLine", "RBWide", "RBSquare"}));
        EXPECT_EQ(written, 5);
    }
}

TEST(FormBuilder, NamesPlacesAndAnnouncesEveryControl)
{
    QWidget form;
    TBuiltForm built = BuildForm(&form, LegendPage());
    EXPECT_EQ(form.objectName(), "LegendPage");
    EXPECT_EQ(form.windowTitle(), "Legend");
    EXPECT_EQ(form.size(), QSize(200, 120));
    auto* pick = built.Get<QToolButton>("btnpick");
    EXPECT_EQ(pick->objectName(), "BtnPick");
    EXPECT_EQ(pick->accessibleName(), "Pick a symbol");  // shows only a picture
    EXPECT_EQ(pick->toolTip(), "Pick a symbol");
    EXPECT_EQ(pick->geometry(), QRect(120, 60, 23, 23));
    EXPECT_EQ(built.Control("EditWidth")->accessibleName(), "Width");
    // Enabling rules follow their check box from the start.
    EXPECT_FALSE(built.Control("ComboStyle")->isEnabled());
    EXPECT_TRUE(built.Control("EditTitle")->isEnabled());
    EXPECT_THROW(built.Get<QCheckBox>("EditWidth"), EComponentError);
    EXPECT_THROW(built.Control("Missing"), EComponentError);
}

// Names read as the captions show: the accelerator mark dropped, "&&" read as "&", a label
// without a buddy (which shows its "&") read as it is; a window retitled is read by its title.
TEST(FormBuilder, NamesReadAsTheCaptionsShow)
{
    static const TControlTable table{
        .Name = "Marked",
        .Caption = "Chart Tools Gallery",
        .DesignClient = {200, 120},
        .Rows = {
            {.Kind = TControlKind::Button, .Name = "BAdd", .Caption = "&Add...", .Place = {0, 0, 80, 24}},
            {.Kind = TControlKind::CheckBox, .Name = "CBActive", .Caption = "A&ctive", .Place = {0, 30, 80, 20}},
            {.Kind = TControlKind::Label, .Name = "LEnd", .Caption = "Same as En&d:", .Place = {0, 60, 90, 16},
             .Buddy = "EEnd"},
            {.Kind = TControlKind::Edit, .Name = "EEnd", .Caption = "Same as En&d:", .Place = {100, 60, 90, 20}},
            {.Kind = TControlKind::Label, .Name = "LPlain", .Caption = "Black & white", .Place = {0, 90, 90, 16}},
            {.Kind = TControlKind::Button, .Name = "BBoth", .Caption = "R&&D", .Place = {100, 90, 80, 24}},
        },
    };
    QWidget form;
    TBuiltForm built = BuildForm(&form, table);
    const std::pair<const char*, const char*> names[] = {
        {"BAdd", "Add..."}, {"CBActive", "Active"}, {"LEnd", "Same as End:"},
        {"EEnd", "Same as End:"}, {"LPlain", "Black & white"}, {"BBoth", "R&D"},
    };
    for (const auto& [control, name] : names) EXPECT_EQ(built.Control(control)->accessibleName(), name) << control;
    EXPECT_EQ(form.accessibleName(), "Chart Tools Gallery");
    form.setWindowTitle("Chart Animations Gallery");
    EXPECT_EQ(form.accessibleName(), "Chart Animations Gallery");
    form.setAccessibleName("Gallery of its own");  // a name the form gives itself stays
    form.setWindowTitle("Another title");
    EXPECT_EQ(form.accessibleName(), "Gallery of its own");
}

// A list box holding a field's distinct values is read a screen at a time: its children are the
// rows it shows, every row is reached through the table interface, and after a walk by keys the
// focused child speaks the row the user is on.
TEST(FormBuilder, AListBoxOfManyValuesIsReadAScreenAtATime)
{
    InstallTableAccessibility();
    static const TControlTable table{
        .Name = "Values",
        .Caption = "Values",
        .DesignClient = {200, 140},
        .Rows = {{.Kind = TControlKind::ListBox, .Name = "ListVals", .Caption = "Values", .Place = {0, 0, 170, 120}}},
    };
    QWidget form;
    TBuiltForm built = BuildForm(&form, table);
    auto* list = built.Get<QListWidget>("ListVals");
    constexpr int kValues = 20000;
    QStringList values;
    for (int i = 0; i < kValues; ++i) values << QString("value %1").arg(i, 5, 10, QChar('0'));
    list->addItems(values);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::List);
    const int shown = face->childCount();
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 40) << "the list tells more children than it shows";
    for (int i = 0; i < std::min(shown, 40); ++i) {
        QAccessibleInterface* row = face->child(i);
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_EQ(row->text(QAccessible::Name), values[i]) << i;
        EXPECT_EQ(face->indexOfChild(row), i);
    }
    QAccessibleTableInterface* rows = face->tableInterface();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->rowCount(), kValues);
    EXPECT_EQ(rows->columnCount(), 1);
    ASSERT_NE(rows->cellAt(kValues - 1, 0), nullptr);
    EXPECT_EQ(rows->cellAt(kValues - 1, 0)->text(QAccessible::Name), values.back());

    QApplication::setActiveWindow(&form);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Up);
    ASSERT_EQ(list->currentRow(), kValues - 2);
    QString focused;
    for (int i = 0; i < std::min(face->childCount(), 40); ++i)
        if (face->child(i)->state().focused) focused = face->child(i)->text(QAccessible::Name);
    EXPECT_EQ(focused, values[kValues - 2]);
}

TEST(FormBuilder, BoundPathsResolveOrNot)
{
    TSampleChart chart(nullptr);
    EXPECT_NE(BoundProperty(&chart, "Legend.Symbol.Width"), nullptr);
    EXPECT_EQ(BoundProperty(&chart, "Legend.Symbol.Height"), nullptr);
    EXPECT_EQ(BoundProperty(&chart, "Legend.Width"), nullptr);
    EXPECT_EQ(BoundProperty(nullptr, "Legend"), nullptr);
}

// Pages, track bars and controls of a class another library registers.
TEST(FormBuilder, PagesTrackBarsAndRegisteredControlClasses)
{
    static const TControlTable table{
        .Name = "PagedForm",
        .DesignClient = {240, 160},
        .Edited = &TSampleChart::StaticClass,
        .Rows = {
            {.Kind = TControlKind::PageControl, .Name = "Pages", .Accessible = "Pages", .Place = {0, 0, 240, 160}},
            {.Kind = TControlKind::TabSheet, .Name = "First", .Caption = "First", .Parent = "Pages"},
            {.Kind = TControlKind::TrackBar, .Name = "BarWidth", .Accessible = "Width", .Place = {8, 8, 120, 24},
             .Parent = "First", .Property = "Legend.Symbol.Width", .Min = 1, .Max = 50, .Frequency = 5},
            {.Kind = TControlKind::ScrollBar, .Name = "Scroll", .Accessible = "Scroll", .Place = {8, 40, 120, 16},
             .Parent = "First", .Min = -5, .Max = 5},
            {.Kind = TControlKind::TabSheet, .Name = "Second", .Caption = "Second", .Parent = "Pages"},
            {.Kind = TControlKind::Custom, .Name = "Special", .Caption = "Special", .Place = {8, 8, 80, 24},
             .Parent = "Second", .Class = "TSpecialButton"},
        },
    };
    RegisterControlClass("TSpecialButton", [](QWidget* parent) -> QWidget* { return new QPushButton("made", parent); });
    QWidget form;
    TBuiltForm built = BuildForm(&form, table);
    auto* pages = built.Get<QTabWidget>("Pages");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(1), "Second");
    EXPECT_EQ(pages->widget(1), built.Control("Second"));
    EXPECT_EQ(built.Control("Special")->parentWidget(), built.Control("Second"));
    EXPECT_EQ(built.Get<QPushButton>("Special")->accessibleName(), "Special");
    auto* bar = built.Get<QSlider>("BarWidth");
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 50);
    EXPECT_EQ(bar->tickInterval(), 5);
    EXPECT_EQ(built.Get<QScrollBar>("Scroll")->minimum(), -5);

    // A track bar shows and edits its bound property.
    TSampleChart chart(nullptr);
    TFormBinder binder(built);
    binder.Bind(&chart);
    EXPECT_EQ(bar->value(), chart.Legend()->Symbol()->Width());
    bar->setValue(17);
    EXPECT_EQ(chart.Legend()->Symbol()->Width(), 17);

    // A class nobody registered is named in the error.
    UnregisterControlClass("TSpecialButton");
    QWidget other;
    try {
        BuildForm(&other, table);
        ADD_FAILURE() << "built without its control class";
    } catch (const EComponentError& error) {
        EXPECT_EQ(std::string(error.what()), "The control class TSpecialButton is not registered");
    }
}

// A sheet outside a page control is a fault of the table, reported by name.
TEST(FormBuilder, ATabSheetNeedsAPageControl)
{
    static const TControlTable table{
        .Name = "Sheetless",
        .DesignClient = {100, 100},
        .Rows = {{.Kind = TControlKind::Panel, .Name = "Holder", .Place = {0, 0, 100, 100}},
                 {.Kind = TControlKind::TabSheet, .Name = "Lost", .Caption = "Lost", .Parent = "Holder"}},
    };
    QWidget form;
    EXPECT_THROW(BuildForm(&form, table), EComponentError);
}

// A gauge whose setters announce each effective change, as the chart's parts do, held by a
// component (a dial) whose own caption announces too.
class TNoticedGauge : public TPersistent {
    QB_CLASS(TNoticedGauge, TPersistent)
public:
    static void DeclareProperties(TPropertyDeclarer<TNoticedGauge>& p)
    {
        p.Integer("Value", &TNoticedGauge::Value, &TNoticedGauge::SetValue);
        p.Boolean("Marked", &TNoticedGauge::Marked, &TNoticedGauge::SetMarked);
    }
    int Value() const { return value_; }
    void SetValue(int value)
    {
        if (SetIfChanged(value_, value)) AnnounceChange(this);
    }
    bool Marked() const { return marked_; }
    void SetMarked(bool value)
    {
        if (SetIfChanged(marked_, value)) AnnounceChange(this);
    }

private:
    int value_ = 0;
    bool marked_ = false;
};

class TNoticedDial : public TComponent {
    QB_CLASS(TNoticedDial, TComponent)
public:
    using TComponent::TComponent;
    static void DeclareProperties(TPropertyDeclarer<TNoticedDial>& p)
    {
        p.Object("Gauge", &TNoticedDial::Gauge);
        p.String("Caption", &TNoticedDial::Caption, &TNoticedDial::SetCaption);
    }
    TNoticedGauge* Gauge() { return &gauge_; }
    std::string Caption() const { return caption_; }
    void SetCaption(std::string value)
    {
        if (SetIfChanged(caption_, std::move(value))) AnnounceChange(this);
    }

private:
    TNoticedGauge gauge_;
    std::string caption_;
};

// The rows of a gauge's value and mark, by their paths from the edited object.
std::vector<TControlRow> GaugeRows(const char* value, const char* marked)
{
    return {{.Kind = TControlKind::SpinEdit, .Name = "SpinValue", .Caption = "Value", .Place = {8, 8, 60, 21},
             .Property = value, .Min = 0, .Max = 100},
            {.Kind = TControlKind::CheckBox, .Name = "CheckMarked", .Caption = "Marked", .Place = {8, 36, 100, 17},
             .Property = marked}};
}

const TControlTable& DialPage()
{
    static const TControlTable table = [] {
        TControlTable dial{.Name = "DialPage", .DesignClient = {200, 90}, .Edited = &TNoticedDial::StaticClass,
                           .Rows = GaugeRows("Gauge.Value", "Gauge.Marked")};
        dial.Rows.push_back({.Kind = TControlKind::Edit, .Name = "EditCaption", .Caption = "Caption",
                             .Place = {8, 60, 100, 21}, .Property = "Caption"});
        return dial;
    }();
    return table;
}

// A form bound to a dial, counting the refreshes that changes heard from the dial bring.
struct HeardPage : ::testing::Test {
    TScopedComponent<TNoticedDial> dial{nullptr};
    QWidget form;
    TBuiltForm built = BuildForm(&form, DialPage());
    TFormBinder binder{built};
    QSpinBox* value = built.Get<QSpinBox>("SpinValue");
    QCheckBox* marked = built.Get<QCheckBox>("CheckMarked");
    QLineEdit* caption = built.Get<QLineEdit>("EditCaption");
    int heard = 0;

    HeardPage()
    {
        binder.OnHeard = [this] {
            ++heard;
            binder.Refresh();
        };
        binder.Bind(&dial);
    }
};

TEST_F(HeardPage, ChangesMadeElsewhereShowOnceTheirTurnOfTheEventLoopEnds)
{
    dial.Gauge()->SetValue(42);
    dial.Gauge()->SetMarked(true);
    dial.SetCaption("Pressure");
    // Nothing is shown halfway through the changes: one refresh shows them all.
    EXPECT_EQ(value->value(), 0);
    QApplication::processEvents();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(value->value(), 42);
    EXPECT_TRUE(marked->isChecked());
    EXPECT_EQ(caption->text(), "Pressure");
    // A setter that stores nothing new announces nothing.
    dial.Gauge()->SetValue(42);
    QApplication::processEvents();
    EXPECT_EQ(heard, 1);
}

TEST_F(HeardPage, TheBindersOwnWritesAreNotHeardAgain)
{
    value->setValue(7);
    caption->setText("Typed");
    emit caption->editingFinished();
    QApplication::processEvents();
    EXPECT_EQ(dial.Gauge()->Value(), 7);
    EXPECT_EQ(dial.Caption(), "Typed");
    EXPECT_EQ(heard, 0);
}

// Rebound, unbound or hidden, a form hears nothing of what it no longer shows; shown again,
// it shows what changed meanwhile.
TEST_F(HeardPage, AFormHearsOnlyTheObjectItShowsWhileItShows)
{
    TScopedComponent<TNoticedDial> other{nullptr};
    binder.Bind(&other);
    dial.Gauge()->SetValue(5);
    QApplication::processEvents();
    EXPECT_EQ(heard, 0);
    binder.Bind(nullptr);
    other.Gauge()->SetValue(6);
    QApplication::processEvents();
    EXPECT_EQ(heard, 0);

    binder.Bind(&dial);
    form.show();
    form.hide();
    dial.Gauge()->SetValue(9);
    QApplication::processEvents();
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(value->value(), 5);
    form.show();
    EXPECT_EQ(value->value(), 9);
    dial.Gauge()->SetValue(10);
    QApplication::processEvents();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(value->value(), 10);
}

// Neither a dial freed with a refresh on its way, nor a form freed with one, is reached
// afterwards (the sanitizer build catches a late call).
TEST(HeardObjects, AFreedObjectOrFormIsNeverReachedAfterwards)
{
    QWidget form;
    const TBuiltForm built = BuildForm(&form, DialPage());
    TFormBinder binder{built};
    auto* dial = new TNoticedDial(nullptr);
    binder.Bind(dial);
    dial->Gauge()->SetValue(3);
    dial->Free();
    EXPECT_EQ(binder.Object(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(built.Get<QSpinBox>("SpinValue")->value(), 0);

    // The form that stays still hears the dial both forms showed.
    TScopedComponent<TNoticedDial> kept{nullptr};
    binder.Bind(&kept);
    {
        QWidget gone;
        const TBuiltForm goneBuilt = BuildForm(&gone, DialPage());
        TFormBinder goneBinder{goneBuilt};
        goneBinder.Bind(&kept);
        kept.Gauge()->SetValue(4);
    }
    kept.Gauge()->SetValue(8);
    QApplication::processEvents();
    EXPECT_EQ(built.Get<QSpinBox>("SpinValue")->value(), 8);
}

const TControlTable& GaugePage()
{
    static const TControlTable table{.Name = "GaugePage", .DesignClient = {200, 60},
                                     .Edited = &TNoticedGauge::StaticClass, .Rows = GaugeRows("Value", "Marked")};
    return table;
}

// A form bound to a part (the gauge, freed with its dial) forgets it as the dial goes, shown or
// hidden, with a change on its way or not: nothing reads the gauge afterwards, neither the event
// loop, nor showing the form again, nor a refresh, nor a write (the sanitizer build catches a
// late read), and the form keeps what it showed.
TEST(HeardObjects, AFormBoundToAPartForgetsItWhenItsOwnerGoes)
{
    const struct {
        const char* What;
        bool Hidden, Changed;
    } cases[] = {{"shown", false, false},
                 {"shown, a change on its way", false, true},
                 {"hidden", true, false},
                 {"hidden, a change made meanwhile", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        QWidget form;
        const TBuiltForm built = BuildForm(&form, GaugePage());
        TFormBinder binder{built};
        auto* spin = built.Get<QSpinBox>("SpinValue");
        auto* dial = new TNoticedDial(nullptr);
        dial->Gauge()->SetValue(3);
        binder.Bind(dial->Gauge());
        form.show();
        if (c.Hidden) form.hide();
        if (c.Changed) dial->Gauge()->SetValue(4);
        dial->Free();
        EXPECT_EQ(binder.Object(), nullptr);
        QApplication::processEvents();
        form.show();
        binder.Refresh();
        EXPECT_EQ(spin->value(), 3);
        spin->setValue(9);
        binder.Write("CheckMarked");
        EXPECT_EQ(binder.Object(), nullptr);
    }
}

// A meter that makes a new gauge now and then, freeing the one before.
class TRenewedMeter : public TPersistent {
    QB_CLASS(TRenewedMeter, TPersistent)
public:
    static void DeclareProperties(TPropertyDeclarer<TRenewedMeter>& p) { p.Object("Gauge", &TRenewedMeter::Gauge); }
    TNoticedGauge* Gauge() { return gauge_.get(); }
    void Renew()
    {
        // Made before the old one goes, so that it has another address.
        auto renewed = std::make_unique<TNoticedGauge>();
        gauge_.swap(renewed);
    }

private:
    std::unique_ptr<TNoticedGauge> gauge_ = std::make_unique<TNoticedGauge>();
};

const TControlTable& MeterPage()
{
    static const TControlTable table{.Name = "MeterPage", .DesignClient = {200, 60},
                                     .Edited = &TRenewedMeter::StaticClass,
                                     .Rows = GaugeRows("Gauge.Value", "Gauge.Marked")};
    return table;
}

// A part a row shows, freed while its holder stays, is a change: the form shows the part the
// holder has now and hears it from then on.
TEST(HeardObjects, AFormFollowsAPartRenewedUnderIt)
{
    QWidget form;
    const TBuiltForm built = BuildForm(&form, MeterPage());
    TFormBinder binder{built};
    auto* spin = built.Get<QSpinBox>("SpinValue");
    TRenewedMeter meter;
    meter.Gauge()->SetValue(3);
    binder.Bind(&meter);
    meter.Renew();
    meter.Gauge()->SetValue(7);
    QApplication::processEvents();
    EXPECT_EQ(binder.Object(), &meter);
    EXPECT_EQ(spin->value(), 7);
    meter.Gauge()->SetValue(8);
    QApplication::processEvents();
    EXPECT_EQ(spin->value(), 8);
}

}  // namespace

// A form that hides a check box drops the rules on it, so what they govern stays usable.
TEST(FormBuilder, ARuleOnAHiddenCheckBoxHoldsNothing)
{
    for (const bool hidden : {false, true}) {
        const TControlTable table{
            .Name = "Ruled",
            .DesignClient = {200, 80},
            .Rows = {{.Kind = TControlKind::CheckBox, .Name = "Box", .Caption = "Box", .Place = {8, 8, 100, 17},
                      .Hidden = hidden},
                     {.Kind = TControlKind::CheckBox, .Name = "Ruled", .Caption = "Ruled", .Place = {8, 30, 100, 17},
                      .EnabledBy = "Box"},
                     {.Kind = TControlKind::CheckBox, .Name = "Inverted", .Caption = "Inverted",
                      .Place = {8, 52, 100, 17}, .EnabledBy = "!Box"}},
        };
        QWidget form;
        TBuiltForm built = BuildForm(&form, table);
        EXPECT_EQ(built.Control("Ruled")->isEnabled(), hidden) << hidden;
        EXPECT_TRUE(built.Control("Inverted")->isEnabled()) << hidden;
    }
}

namespace {
bool Squared(TObject& chart) { return static_cast<TSampleChart&>(chart).Legend()->Symbol()->Squared(); }

// A width bar whose value a label shows, and a style box shown only while the symbol is squared.
const TControlTable& ShownValuePage()
{
    static const TControlTable table{
        .Name = "ShownValuePage",
        .DesignClient = {240, 100},
        .Edited = &TSampleChart::StaticClass,
        .Rows = {
            {.Kind = TControlKind::TrackBar, .Name = "BarWidth", .Accessible = "Width", .Place = {8, 8, 120, 24},
             .Property = "Legend.Symbol.Width", .Min = 1, .Max = 50, .PageStep = 7, .ShownIn = "LWidth", .Unit = " %"},
            {.Kind = TControlKind::Label, .Name = "LWidth", .Accessible = "Width value", .Place = {130, 12, 60, 16}},
            {.Kind = TControlKind::SpinEdit, .Name = "SpinWidth", .Caption = "Width", .Place = {8, 40, 60, 21},
             .Property = "Legend.Symbol.Width", .Min = 1, .Max = 50, .Unit = "%", .Wraps = true},
            {.Kind = TControlKind::ComboBox, .Name = "ComboStyle", .Caption = "Style", .Place = {8, 70, 100, 21},
             .Property = "Legend.Symbol.Style", .Choices = {"Line", "Box", "Circle"}, .VisibleItems = 2,
             .VisibleWhen = &Squared},
            {.Kind = TControlKind::Label, .Name = "LStyleNote", .Caption = "square only", .Place = {120, 70, 80, 16},
             .VisibleWhen = &Squared, .Unbound = "a note"},
        },
    };
    return table;
}
}  // namespace

// The label beside a bar shows its value however the value comes: the object shown, the user's
// drag, another control writing the same property; the unit follows the number.
TEST(ShownValues, ABarsLabelShowsItsValueWhoeverMovesIt)
{
    TSampleChart chart{nullptr};
    QWidget form;
    TBuiltForm built = BuildForm(&form, ShownValuePage());
    TFormBinder binder(built);
    auto* bar = built.Get<QSlider>("BarWidth");
    auto* label = built.Get<QLabel>("LWidth");
    auto* spin = built.Get<QSpinBox>("SpinWidth");
    EXPECT_EQ(label->text(), "1 %");  // before anything is shown: the bar's own value
    EXPECT_EQ(bar->pageStep(), 7);
    EXPECT_EQ(spin->suffix(), "%");
    EXPECT_TRUE(spin->wrapping());
    EXPECT_EQ(built.Get<QComboBox>("ComboStyle")->maxVisibleItems(), 2);
    binder.Bind(&chart);
    EXPECT_EQ(label->text(), "10 %");
    bar->setValue(33);
    EXPECT_EQ(label->text(), "33 %");
    spin->setValue(12);
    EXPECT_EQ(chart.Legend()->Symbol()->Width(), 12);
    EXPECT_EQ(label->text(), "12 %");
    chart.Legend()->Symbol()->SetWidth(44);
    binder.Refresh();
    EXPECT_EQ(label->text(), "44 %");
    // A form narrowing the bar's range without its signals: showing the object mends the label.
    {
        const QSignalBlocker quiet(bar);
        bar->setMinimum(48);
    }
    binder.Refresh();
    EXPECT_EQ(label->text(), "48 %");
}

// A row shown only for some objects follows each object bound and each write, bound or not.
TEST(ShownValues, VisibilityFollowsTheObjectBound)
{
    TSampleChart narrow{nullptr}, square{nullptr};
    square.Legend()->Symbol()->SetSquared(true);
    QWidget form;
    TBuiltForm built = BuildForm(&form, ShownValuePage());
    TFormBinder binder(built);
    form.show();
    QWidget* style = built.Control("ComboStyle");
    QWidget* note = built.Control("LStyleNote");
    binder.Bind(&narrow);
    EXPECT_FALSE(style->isVisible());
    EXPECT_FALSE(note->isVisible());
    binder.Bind(&square);
    EXPECT_TRUE(style->isVisible());
    EXPECT_TRUE(note->isVisible());
    binder.Bind(&narrow);
    built.Get<QSpinBox>("SpinWidth")->setValue(30);  // wider than 20 squares the symbol
    EXPECT_TRUE(style->isVisible());
    EXPECT_TRUE(note->isVisible());
}

namespace {
// A squared symbol may be wider, in steps of five.
TRowRange WidthRange(TObject& chart, const TRowRange& now)
{
    const bool squared = Squared(chart);
    return {now.Min, squared ? 50 : 20, squared ? 5 : 1};
}
}  // namespace

// A range that follows the object is set before the value: a value beyond the designed range
// shows whole, and one beyond the object's own range shows cut while the object keeps it.
TEST(ShownValues, ARangeFollowsTheObjectAndWhatItCutsStaysInTheObject)
{
    static const TControlTable table{
        .Name = "RangedPage",
        .DesignClient = {200, 80},
        .Edited = &TSampleChart::StaticClass,
        .Rows = {
            {.Kind = TControlKind::SpinEdit, .Name = "SpinRanged", .Caption = "Width", .Place = {8, 8, 60, 21},
             .Property = "Legend.Symbol.Width", .Min = 1, .Max = 5, .RangeWhen = &WidthRange},
            {.Kind = TControlKind::TrackBar, .Name = "BarRanged", .Accessible = "Width", .Place = {8, 40, 120, 24},
             .Property = "Legend.Symbol.Width", .Min = 1, .Max = 5, .Frequency = 1, .RangeWhen = &WidthRange},
        },
    };
    TSampleChart chart{nullptr};
    QWidget form;
    TBuiltForm built = BuildForm(&form, table);
    TFormBinder binder(built);
    auto* spin = built.Get<QSpinBox>("SpinRanged");
    auto* bar = built.Get<QSlider>("BarRanged");
    TSampleSymbol& symbol = *chart.Legend()->Symbol();
    const struct {
        const char* name;
        std::function<void()> change;
        int maximum, step, shown, kept;
    } cases[] = {
        {"bound", [&] { binder.Bind(&chart); }, 20, 1, 10, 10},
        {"squared and widened elsewhere",
         [&] {
             symbol.SetWidth(40);
             binder.Refresh();
         },
         50, 5, 40, 40},
        {"no longer squared",
         [&] {
             symbol.SetSquared(false);
             binder.Refresh();
         },
         20, 1, 20, 40},
        {"the user's value", [&] { spin->setValue(15); }, 20, 1, 15, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(spin->maximum(), c.maximum);
        EXPECT_EQ(bar->maximum(), c.maximum);
        EXPECT_EQ(spin->minimum(), 1);
        EXPECT_EQ(spin->singleStep(), c.step);
        EXPECT_EQ(bar->tickInterval(), c.step);
        EXPECT_EQ(spin->value(), c.shown);
        EXPECT_EQ(bar->value(), c.shown);
        EXPECT_EQ(symbol.Width(), c.kept);
    }
}

// A control that speaks once its binder is gone (an edit losing its focus while its window is torn
// down after the binder) reaches neither the freed binder nor the object.
TEST(BinderLifetime, AControlSpeakingAfterItsBinderIsGoneReachesNothing)
{
    TSampleChart chart{nullptr};
    QWidget form;
    TBuiltForm built = BuildForm(&form, LegendPage());
    auto binder = std::make_unique<TFormBinder>(built);
    binder->Bind(&chart);
    binder.reset();
    auto* width = built.Get<QLineEdit>("EditWidth");
    width->setText("33");
    emit width->editingFinished();
    built.Get<QCheckBox>("CheckSquared")->toggle();
    built.Get<QComboBox>("ComboStyle")->setCurrentIndex(2);
    EXPECT_EQ(chart.Legend()->Symbol()->Width(), 10);
    EXPECT_FALSE(chart.Legend()->Symbol()->Squared());
    EXPECT_EQ(chart.Legend()->Symbol()->Style(), ssBox);
}

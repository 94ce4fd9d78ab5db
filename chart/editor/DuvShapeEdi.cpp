/*
 * Edits a shape series: its style, text, corner positions, font, border and pattern. The table
 * describes the rows and ChartShapeTabs the sub-editors, and the base class makes both; the
 * constructor connects the memo, its button and the four corner edits, which are not bound to a
 * property. Typing in the memo or a corner edit goes through Edit, which changes the shape and
 * then loads the controls again. LoadSeries therefore runs in the middle of the user's typing and
 * must not disturb it.
 */
#include "chart/editor/DuvShapeEdi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvStringsEditor.h"
#include "chart/engine/AxisPanel.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series/SeriesShape.h"
#include "platform/ui/Application.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/StringList.h"

namespace {

// Throws std::bad_cast for a series of another class, where Shape() gives null.
TChartShape& ShapeOf(TChartSeries& series) { return dynamic_cast<TChartShape&>(series); }

// Why input rows of the editor are not bound through the table.
constexpr const char* kCorner = "shows a corner only once the shape has both its points";

const TControlTable& ChartShapeEditorTable()
{
    using K = TControlKind;
    const char* st = "TabStyle";
    const char* t = "TabText";
    const char* p = "TabPosition";
    // The locals above are read only while the table is built, on the first call; they point to
    // string literals, so the names in the rows stay valid. A radio button carries just its Value,
    // and the property stands in the row of its group. TBTransp is bound, but the number beside it
    // is not: LoadSeries writes it.
    static const TControlTable table{
        .Name = "ChartShapeEditor",
        .Caption = "Shape",
        .DesignClient = {420, 240},
        .Edited = &TChartShape::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Shape pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = st, .Caption = "Style", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LStyle", .Caption = "&Style:", .Place = {8, 12, 80, 16}, .Parent = st,
             .Buddy = "CBStyle"},
            {.Kind = K::ComboBox, .Name = "CBStyle", .Caption = "&Style:", .Place = {90, 8, 140, 22}, .Parent = st,
             .Property = "Style",
             .Choices = {"Rectangle", "Circle", "Vertical Line", "Horiz. Line", "Triangle", "Invert. Triangle", "Line",
                         "Diamond", "Cube", "Cross", "Diagonal Cross", "Star", "Pyramid", "Invert. Pyramid"}},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {250, 6, 100, 25}, .Parent = st,
             .Class = "TButtonColor"},
            {.Kind = K::CheckBox, .Name = "CBTransparent", .Caption = "Tra&nsparent", .Place = {8, 44, 140, 20},
             .Parent = st, .Property = "Transparent"},
            {.Kind = K::CheckBox, .Name = "CBRound", .Caption = "&Round Rectangle", .Place = {8, 68, 160, 20},
             .Parent = st, .Property = "RoundRectangle"},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {8, 104, 90, 16}, .Parent = st,
             .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Caption = "&Transparency:", .Place = {100, 98, 160, 28},
             .Parent = st, .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 10},
            {.Kind = K::Label, .Name = "LTranspValue", .Caption = "0", .Accessible = "Transparency value",
             .Place = {266, 104, 40, 16}, .Parent = st},
            {.Kind = K::TabSheet, .Name = t, .Caption = "Text", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LText", .Caption = "&Text:", .Place = {8, 6, 80, 16}, .Parent = t,
             .Buddy = "MemoText"},
            {.Kind = K::Memo, .Name = "MemoText", .Caption = "&Text:", .Place = {8, 24, 170, 120},
             .Anchors = faLeft | faTop | faBottom, .Parent = t,
             .Unbound = "lines of text; the binder carries single values"},
            {.Kind = K::Button, .Name = "BEdit", .Caption = "&Edit...", .Place = {8, 150, 80, 25}, .Parent = t},
            {.Kind = K::RadioGroup, .Name = "GBVertAlign", .Caption = "&Alignment", .Place = {186, 6, 90, 92}, .Parent = t, .Property = "VertAlign"},
            {.Kind = K::RadioButton, .Name = "RBTop", .Caption = "Top", .Place = {8, 20, 76, 20},
             .Parent = "GBVertAlign", .Value = vaTop},
            {.Kind = K::RadioButton, .Name = "RBVCenter", .Caption = "Center", .Place = {8, 44, 76, 20},
             .Parent = "GBVertAlign", .Value = vaCenter},
            {.Kind = K::RadioButton, .Name = "RBBottom", .Caption = "Bottom", .Place = {8, 68, 76, 20},
             .Parent = "GBVertAlign", .Value = vaBottom},
            {.Kind = K::RadioGroup, .Name = "GBHorizAlign", .Caption = "&Horiz. Alignment", .Place = {282, 6, 124, 92},
             .Parent = t, .Property = "Alignment"},
            {.Kind = K::RadioButton, .Name = "RBLeft", .Caption = "Left", .Place = {8, 20, 108, 20},
             .Parent = "GBHorizAlign", .Value = taLeftJustify},
            {.Kind = K::RadioButton, .Name = "RBHCenter", .Caption = "Center", .Place = {8, 44, 108, 20},
             .Parent = "GBHorizAlign", .Value = taCenter},
            {.Kind = K::RadioButton, .Name = "RBRight", .Caption = "Right", .Place = {8, 68, 108, 20},
             .Parent = "GBHorizAlign", .Value = taRightJustify},
            {.Kind = K::TabSheet, .Name = p, .Caption = "Position", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LLeft", .Caption = "&Left:", .Place = {8, 12, 60, 16}, .Parent = p,
             .Buddy = "ELeft"},
            {.Kind = K::Edit, .Name = "ELeft", .Caption = "&Left:", .Place = {70, 8, 90, 22}, .Parent = p,
             .Unbound = kCorner},
            {.Kind = K::Label, .Name = "LRight", .Caption = "&Right", .Place = {180, 12, 60, 16}, .Parent = p,
             .Buddy = "ERight"},
            {.Kind = K::Edit, .Name = "ERight", .Caption = "&Right", .Place = {242, 8, 90, 22}, .Parent = p,
             .Unbound = kCorner},
            {.Kind = K::Label, .Name = "LTop", .Caption = "&Top:", .Place = {8, 44, 60, 16}, .Parent = p,
             .Buddy = "ETop"},
            {.Kind = K::Edit, .Name = "ETop", .Caption = "&Top:", .Place = {70, 40, 90, 22}, .Parent = p,
             .Unbound = kCorner},
            {.Kind = K::Label, .Name = "LBottom", .Caption = "&Bottom:", .Place = {180, 44, 60, 16}, .Parent = p,
             .Buddy = "EBottom"},
            {.Kind = K::Edit, .Name = "EBottom", .Caption = "&Bottom:", .Place = {242, 40, 90, 22}, .Parent = p,
             .Unbound = kCorner},
            {.Kind = K::Label, .Name = "LUnits", .Caption = "&Units:", .Place = {8, 80, 60, 16}, .Parent = p,
             .Buddy = "CBUnits"},
            {.Kind = K::ComboBox, .Name = "CBUnits", .Caption = "&Units:", .Place = {70, 76, 120, 22}, .Parent = p,
             .Property = "XYStyle", .Choices = {"Pixels", "Axis", "Axis Origin"}},
            {.Kind = K::TabSheet, .Name = "TabFont", .Caption = "Font", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
        }};
    return table;
}

// Each function returns the address of a part of the series it is given, so the same entries serve
// when the editor moves to another series. The lambdas capture nothing, which lets them convert to
// the plain function pointers TSubEditorTab holds.
std::vector<TSubEditorTab> ChartShapeTabs()
{
    using K = TSubEditorKind;
    return {
        {"TabFont", K::Font, [](TChartSeries& s) -> TPersistent* { return &ShapeOf(s).Font(); }},
        {"TabBorder", K::Pen, [](TChartSeries& s) -> TPersistent* { return &ShapeOf(s).Pen(); }},
        {"TabPattern", K::Pattern, [](TChartSeries& s) -> TPersistent* { return &ShapeOf(s).Brush(); }},
    };
}

// The lines as a memo holds them.
QString MemoLines(const TStringList& lines)
{
    // Text() ends the last line with a break too, which the memo would show as one more empty
    // line. Lines a and b come as "a\r\nb\r\n" and leave as "a\nb". Only one break is cut, so an
    // empty last line of the shape survives: "a\r\n\r\n" becomes "a\n".
    QString text = QString::fromStdString(lines.Text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith('\n')) text.chop(1);
    return text;
}

// The corners each position edit shows and writes.
struct TCornerEdit {
    // Has to match a row name in the table: the constructor finds the edit by it to connect the
    // setter, and LoadSeries to show the getter's value.
    const char* Row;
    double (TChartShape::*Get)();
    void (TChartShape::*Set)(double);
};
constexpr TCornerEdit kCornerEdits[] = {
    {"ELeft", &TChartShape::X0, &TChartShape::SetX0},
    {"ERight", &TChartShape::X1, &TChartShape::SetX1},
    {"ETop", &TChartShape::Y0, &TChartShape::SetY0},
    {"EBottom", &TChartShape::Y1, &TChartShape::SetY1},
};

}  // namespace

const TControlTable& TChartShapeEditor::Table() { return ChartShapeEditorTable(); }

// Table() is static, so it can be called before the base exists. The base builds the controls, so
// the body can look them up at once.
TChartShapeEditor::TChartShapeEditor(QWidget* owner)
    : TSeriesEditorForm(owner, Table(), "PageControl1", "BColor", ChartShapeTabs())
{
    const TBuiltForm& b = Built();
    BColor = b.Get<TButtonColor>("BColor");
    CBRound = b.Get<QCheckBox>("CBRound");
    LTranspValue = b.Get<QLabel>("LTranspValue");
    MemoText = b.Get<QPlainTextEdit>("MemoText");
    BEdit = b.Get<QPushButton>("BEdit");
    ELeft = b.Get<QLineEdit>("ELeft");
    ERight = b.Get<QLineEdit>("ERight");
    ETop = b.Get<QLineEdit>("ETop");
    EBottom = b.Get<QLineEdit>("EBottom");

    connect(MemoText, &QPlainTextEdit::textChanged, this, [this] {
        // Typing writes the whole text at each change. The load that follows in Edit finds the
        // same lines in the shape and leaves the memo alone.
        if (loadingText_) return;
        Edit<TChartShape>([this](TChartShape& s) {
            TStringList lines;
            lines.SetText(MemoText->toPlainText().toStdString());
            s.SetText(lines);
        });
    });
    connect(BEdit, &QPushButton::clicked, this, Guarded(this, &TChartShapeEditor::BEditClick));
    for (const TCornerEdit& corner : kCornerEdits) {
        auto* edit = b.Get<QLineEdit>(corner.Row);
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, set = corner.Set] {
            const std::string text = edit->text().toStdString();
            // Leaving an empty edit writes nothing. The edits of a new form stay empty while the
            // shape has fewer than two points, and that must not be read as a number.
            if (text.empty()) return;
            Edit<TChartShape>([&text, set](TChartShape& s) { (s.*set)(StrToFloat(text)); });
        });
    }
}

TChartShape* TChartShapeEditor::Shape() const { return dynamic_cast<TChartShape*>(Series()); }

void TChartShapeEditor::LoadSeries()
{
    TChartShape* shape = Shape();
    if (!shape) return;
    // May be null, and then the box waits for a chosen style as it does on a 3D chart. A rectangle
    // on a 2D chart enables it at once, a circle does not even after a choice. Nothing here sets
    // styleChosen_ back, so a choice also counts for the next series.
    const TCustomAxisPanel* chart = shape->ParentChart();
    // Opened on a 3D chart the box stays off; once the user picks a style, the style decides alone.
    CBRound->setEnabled(shape->Style() == chasRectangle && (styleChosen_ || (chart && !chart->View3D())));
    LTranspValue->setText(QString::number(shape->Transparency()));
    {
        // The memo's textChanged handler stops on this flag, so the refill below is not taken for
        // typing. The guard clears it on every way out, a throw included; left set, it would keep
        // later typing from the shape.
        loadingText_ = true;
        const TScopeGuard done([this] { loadingText_ = false; });
        // A memo the user is typing in keeps its text and cursor (a new empty line too): only
        // other lines are put back.
        TStringList typed;
        // Both sides are compared as a TStringList gives them, with the same line breaks and the
        // same end. A memo holding "a\n" and one holding "a" both give the single line a, so that
        // difference causes no refill.
        typed.SetText(MemoText->toPlainText().toStdString());
        if (typed.Text() != shape->Text().Text()) MemoText->setPlainText(MemoLines(shape->Text()));
        ShowTextInShapeFont();
    }
    // With fewer than two points there is no full pair of corners to show, and the edits keep what
    // they hold.
    if (shape->PointCount() >= 2)
        for (const TCornerEdit& corner : kCornerEdits)
            Built().Get<QLineEdit>(corner.Row)->setText(QString::fromStdString(FloatToStr((shape->*corner.Get)())));
}

void TChartShapeEditor::Written(const TControlRow& row)
{
    // Only a write by the bound row counts as a choice; showing the style of a newly loaded series
    // does not.
    if (std::string(row.Name) == "CBStyle") styleChosen_ = true;
}

void TChartShapeEditor::ShowTextInShapeFont()
{
    // Shape() is not tested here, so this may only be called with a shape, as LoadSeries does
    // after its own test.
    const TDuvFont& font = Shape()->Font();
    QFont shown(QString::fromStdString(font.Name()));
    // Qt accepts only point sizes above zero; for any other the size QFont starts with stays.
    if (font.Size() > 0) shown.setPointSize(font.Size());
    shown.setBold(font.Style().Contains(fsBold));
    shown.setItalic(font.Style().Contains(fsItalic));
    MemoText->setFont(shown);
    // A text in the memo's own colour would not show: black on white then.
    QPalette palette = MemoText->palette();
    const QColor colour = ToQColor(font.Color());
    // Decided before either colour changes. White on a white memo needs new text, while black on a
    // black memo needs a new base, so both are set.
    const bool unreadable = palette.color(QPalette::Base) == colour;
    palette.setColor(QPalette::Text, unreadable ? QColor(Qt::black) : colour);
    if (unreadable) palette.setColor(QPalette::Base, Qt::white);
    MemoText->setPalette(palette);
}

std::vector<QWidget*> TChartShapeEditor::TranslationExclusions() const
{
    // These hold the shape's own text and numbers, not captions, so the translation has to pass
    // them by.
    return {MemoText, ELeft, ERight, ETop, EBottom};
}

void TChartShapeEditor::BEditClick()
{
    TStringList lines;
    lines.SetText(MemoText->toPlainText().toStdString());
    // The dialog works on a copy, so when EditStrings returns false the memo and the shape stay as
    // they were. Otherwise setPlainText runs with loadingText_ clear, and the textChanged handler
    // writes the lines to the shape as it does for typing.
    if (EditStrings(this, lines, false)) MemoText->setPlainText(MemoLines(lines));
}

void DuvShapeEdiInitialization()
{
    RegisterEditorFormClass("TChartShapeEditor", &CreateEditorFormOf<TChartShapeEditor>, &TChartShapeEditor::Table());
}

// Has to give the same name as the registration above.
void DuvShapeEdiFinalization() { UnregisterEditorFormClass("TChartShapeEditor"); }

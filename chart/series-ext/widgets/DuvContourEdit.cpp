/*
 * Builds the property editor of a contour series and keeps its controls and the series in step.
 * Plain properties are bound through the table; the levels, their number and the vertical position
 * go through handlers here. FormShow copies the series into the controls, and LoadLevel fills the
 * level group for the index in SEIndex, which decides the level being edited. Both raise loading_
 * meanwhile, and most handlers return while Idle() is true, so filling a control does not write
 * back to the series. Handlers that change the number or the making of the levels end with
 * LoadLevel.
 */
#include "chart/series-ext/widgets/DuvContourEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/engine/AxisPanel.h"
#include "chart/graphics/DuvFont.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series/RuRazaziMarks.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/TypedNumber.h"

namespace {

// Why input rows are not bound through the table.
constexpr const char* kRemakesLevels = "also makes the automatic levels again";
constexpr const char* kChoosesLevel = "chooses the level the rows beside it edit";
// A Property in the table names one member of the series, while the level meant here changes with
// SEIndex; LoadLevel and the handlers carry these values instead.
constexpr const char* kOfTheLevel = "edits the level chosen by its index";

// Each check box, edit, spin edit, track bar and scroll bar row has either a Property or an
// Unbound text with the reason why a handler does the work. The Custom buttons have neither and
// are linked in code. EnabledBy names the check box that enables a row, with a leading ! for the
// opposite: BFontColor is enabled while CBColorLevel is not ticked. The Pointer, Border, Frame and
// Cells Border pages have no rows because their content is embedded at run time.
const TControlTable& ContourTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "ContourSeriesEditor",
        .Caption = "Contour",
        .DesignClient = {400, 270},
        .Edited = &TContourSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Contour pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "&Color Each", .Place = {8, 8, 160, 20},
             .Parent = "TabOptions", .Unbound = kRemakesLevels},
            {.Kind = K::CheckBox, .Name = "CBSmooth", .Caption = "&Smooth", .Place = {8, 32, 160, 20},
             .Parent = "TabOptions", .Property = "Smoothing.Active"},
            {.Kind = K::CheckBox, .Name = "CBInterpolate", .Caption = "&Interpolate", .Place = {28, 56, 160, 20},
             .Parent = "TabOptions", .Property = "Smoothing.Interpolate", .EnabledBy = "CBSmooth"},
            {.Kind = K::CheckBox, .Name = "CBFilled", .Caption = "&Filled", .Place = {8, 80, 160, 20},
             .Parent = "TabOptions", .Property = "Filled"},
            {.Kind = K::Label, .Name = "LabelTransp", .Caption = "&Transparency:", .Place = {8, 116, 90, 16},
             .Parent = "TabOptions", .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {100, 110, 160, 28},
             .Parent = "TabOptions", .Property = "Transparency", .Min = 0, .Max = 100,
             .Frequency = 5, .ShownIn = "LTransp", .WhileShown = true},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "0", .Accessible = "Transparency value",
             .Place = {266, 116, 40, 16}, .Parent = "TabOptions"},
            {.Kind = K::TabSheet, .Name = "TabLevels", .Caption = "Levels", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBAutomatic", .Caption = "&Automatic", .Place = {8, 8, 120, 20},
             .Parent = "TabLevels", .Unbound = kRemakesLevels},
            {.Kind = K::Label, .Name = "LNumber", .Caption = "&Number:", .Place = {136, 10, 60, 16}, .Parent = "TabLevels",
             .Buddy = "SENum"},
            {.Kind = K::SpinEdit, .Name = "SENum", .Caption = "&Number:", .Place = {198, 6, 70, 22}, .Parent = "TabLevels",
             .Min = 1, .Max = 150, .Unbound = kRemakesLevels},
            {.Kind = K::Button, .Name = "BPlus", .Caption = "+", .Hint = "One more level", .Place = {272, 5, 28, 24},
             .Parent = "TabLevels"},
            {.Kind = K::GroupBox, .Name = "GBLevel", .Caption = "Level:", .Place = {8, 36, 376, 190},
             .Parent = "TabLevels"},
            {.Kind = K::Label, .Name = "LIndex", .Caption = "&Index:", .Place = {8, 26, 84, 16}, .Parent = "GBLevel",
             .Buddy = "SEIndex"},
            {.Kind = K::SpinEdit, .Name = "SEIndex", .Caption = "&Index:", .Place = {94, 22, 70, 22}, .Parent = "GBLevel",
             .Min = 0, .Max = 0, .Unbound = kChoosesLevel},
            {.Kind = K::ScrollBar, .Name = "ScrollBar1", .Accessible = "Level index", .Place = {170, 24, 140, 18},
             .Parent = "GBLevel", .Min = 0, .Max = 0, .Unbound = kChoosesLevel},
            {.Kind = K::Custom, .Name = "LevelColor", .Accessible = "Level colour", .Place = {316, 20, 48, 26},
             .Parent = "GBLevel", .Class = "TButtonColor"},
            {.Kind = K::Label, .Name = "LUpTo", .Caption = "&Up to Value:", .Place = {8, 58, 84, 16}, .Parent = "GBLevel",
             .Buddy = "EUpTo"},
            {.Kind = K::Edit, .Name = "EUpTo", .Caption = "&Up to Value:", .Place = {94, 54, 100, 22},
             .Parent = "GBLevel", .Unbound = kOfTheLevel},
            {.Kind = K::Label, .Name = "LText", .Caption = "&Text:", .Place = {8, 90, 84, 16}, .Parent = "GBLevel",
             .Buddy = "EText"},
            {.Kind = K::Edit, .Name = "EText", .Caption = "&Text:", .Place = {94, 86, 200, 22}, .Parent = "GBLevel",
             .Unbound = kOfTheLevel},
            {.Kind = K::Custom, .Name = "BPen", .Caption = "P&en...", .Place = {8, 118, 90, 27}, .Parent = "GBLevel",
             .Class = "TButtonPen"},
            {.Kind = K::CheckBox, .Name = "CBDefault", .Caption = "&Default", .Place = {106, 122, 90, 20},
             .Parent = "GBLevel", .Unbound = kOfTheLevel},
            {.Kind = K::CheckBox, .Name = "CBEmpty", .Caption = "&Empty", .Place = {204, 122, 90, 20},
             .Parent = "GBLevel", .Unbound = kOfTheLevel},
            {.Kind = K::Label, .Name = "LSegmentsCaption", .Caption = "Segments:", .Place = {8, 158, 84, 16},
             .Parent = "GBLevel"},
            {.Kind = K::Label, .Name = "LSegments", .Caption = "0", .Accessible = "Segments of the level",
             .Place = {94, 158, 80, 16}, .Parent = "GBLevel"},
            {.Kind = K::TabSheet, .Name = "TabMarks", .Caption = "Marks", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBMarksVisible", .Caption = "&Visible", .Place = {8, 8, 160, 20},
             .Parent = "TabMarks", .Property = "ContourMarks.Visible"},
            {.Kind = K::CheckBox, .Name = "CBAtSegments", .Caption = "At &segments", .Place = {8, 32, 160, 20},
             .Parent = "TabMarks", .Property = "ContourMarks.AtSegments"},
            {.Kind = K::CheckBox, .Name = "CBAntiOverlap", .Caption = "Anti overlap", .Place = {8, 56, 160, 20},
             .Parent = "TabMarks", .Property = "ContourMarks.AntiOverlap"},
            {.Kind = K::CheckBox, .Name = "CBColorLevel", .Caption = "&Font Color level", .Place = {8, 80, 160, 20},
             .Parent = "TabMarks", .Property = "ContourMarks.ColorLevel"},
            {.Kind = K::Custom, .Name = "BFontColor", .Caption = "&Color...", .Place = {176, 76, 100, 27},
             .Parent = "TabMarks", .Class = "TButtonColor", .EnabledBy = "!CBColorLevel"},
            {.Kind = K::Label, .Name = "LDensity", .Caption = "&Density:", .Place = {8, 116, 70, 16}, .Parent = "TabMarks",
             .Buddy = "SEDensity"},
            {.Kind = K::SpinEdit, .Name = "SEDensity", .Caption = "&Density:", .Place = {80, 112, 70, 22},
             .Parent = "TabMarks", .Property = "ContourMarks.Density", .Min = 1, .Max = 1000},
            {.Kind = K::Label, .Name = "LMargin", .Caption = "&Margin:", .Place = {8, 146, 70, 16}, .Parent = "TabMarks",
             .Buddy = "SEMargin"},
            {.Kind = K::SpinEdit, .Name = "SEMargin", .Caption = "&Margin:", .Place = {80, 142, 70, 22},
             .Parent = "TabMarks", .Property = "ContourMarks.Margin", .Min = -100, .Max = 10000},
            {.Kind = K::TabSheet, .Name = "TabPointer", .Caption = "Pointer", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPosition", .Caption = "Position", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBYPosLevel", .Caption = "Levels p&osition", .Place = {8, 40, 160, 20},
             .Parent = "TabPosition", .Property = "YPositionLevel"},
            {.Kind = K::Label, .Name = "LYPos", .Caption = "&Vertical Position:", .Place = {8, 12, 110, 16},
             .Parent = "TabPosition", .Buddy = "EYPos"},
            {.Kind = K::Edit, .Name = "EYPos", .Caption = "&Vertical Position:", .Place = {120, 8, 110, 22},
             .Parent = "TabPosition", .EnabledBy = "!CBYPosLevel",
             .Unbound = "also ticks At Bottom while the position is the lowest value"},
            {.Kind = K::CheckBox, .Name = "CBAtBottom", .Caption = "At Bottom", .Place = {240, 10, 110, 20},
             .Parent = "TabPosition", .Unbound = "a command: puts the position at the lowest value"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabFrame", .Caption = "Frame", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabCellsBorder", .Caption = "Cells Border", .Parent = "PageControl1"},
        },
    };
    return table;
}

}  // namespace

// Looks the controls up by the names in the table, so a name and its control type have to agree in
// both places. loading_ starts as true, so signals sent before the first FormShow reach handlers
// that do nothing.
TContourSeriesEditor::TContourSeriesEditor(QWidget* owner) : TPaletteSeriesEditor(owner, ContourTable())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabLevels = b.Control("TabLevels");
    TabMarks = b.Control("TabMarks");
    TabPointer = b.Control("TabPointer");
    TabPosition = b.Control("TabPosition");
    TabBorder = b.Control("TabBorder");
    TabFrame = b.Control("TabFrame");
    TabCellsBorder = b.Control("TabCellsBorder");
    CBColorEach = b.Get<QCheckBox>("CBColorEach");
    CBAutomatic = b.Get<QCheckBox>("CBAutomatic");
    SENum = b.Get<QSpinBox>("SENum");
    BPlus = b.Get<QPushButton>("BPlus");
    GBLevel = b.Control("GBLevel");
    SEIndex = b.Get<QSpinBox>("SEIndex");
    ScrollBar1 = b.Get<QScrollBar>("ScrollBar1");
    LevelColor = b.Get<TButtonColor>("LevelColor");
    EUpTo = b.Get<QLineEdit>("EUpTo");
    EText = b.Get<QLineEdit>("EText");
    BPen = b.Get<TButtonPen>("BPen");
    CBDefault = b.Get<QCheckBox>("CBDefault");
    CBEmpty = b.Get<QCheckBox>("CBEmpty");
    LSegments = b.Get<QLabel>("LSegments");
    BFontColor = b.Get<TButtonColor>("BFontColor");
    EYPos = b.Get<QLineEdit>("EYPos");
    CBAtBottom = b.Get<QCheckBox>("CBAtBottom");
    PageControl1->setCurrentWidget(TabOptions);
    LevelColor->setCursor(Qt::PointingHandCursor);
    // The swatch is given no fixed colour but a function to ask, so a level without its own colour
    // shows the palette's, and ShowSwatch needs only a repaint after a change.
    LevelColor->OnGetColor = [this] {
        const TContourSeries* series = Series();
        return series ? LevelDisplayColor(*series, SEIndex->value()) : clWhite;
    };
    LevelColor->OnClick = [this] { RunHandler([this] { LevelColorClick(); }); };
    BPen->OnClick = [this] { RunHandler([this] { BPenClick(); }); };

    AddTab(TabBorder, [this](QWidget* tab) { return TPenDialog::Embed(&Series()->Pen(), tab); });
    AddTab(TabFrame, [this](QWidget* tab) { return TPenDialog::Embed(Series()->Frame(), tab); });
    AddTab(TabCellsBorder, [this](QWidget* tab) { return TPenDialog::Embed(Series()->CellPen(), tab); });
    WatchPages(PageControl1);
    // setChecked does not emit QCheckBox::clicked, but setValue and setText do emit valueChanged
    // and textChanged, so code that fills those controls has to block signals or raise loading_.
    connect(CBColorEach, &QCheckBox::clicked, this, Guarded(this, &TContourSeriesEditor::CBColorEachClick));
    connect(CBAutomatic, &QCheckBox::clicked, this, Guarded(this, &TContourSeriesEditor::CBAutomaticClick));
    connect(SENum, &QSpinBox::valueChanged, this, Guarded(this, &TContourSeriesEditor::SENumChange));
    connect(BPlus, &QPushButton::clicked, this, Guarded(this, &TContourSeriesEditor::BPlusClick));
    connect(SEIndex, &QSpinBox::valueChanged, this, Guarded(this, &TContourSeriesEditor::SEIndexChange));
    connect(ScrollBar1, &QScrollBar::valueChanged, this, Guarded(this, &TContourSeriesEditor::ScrollBar1Change));
    // "-" of "-5" is no number yet: the level takes the value when the box is left.
    TakeWhenLeft(EUpTo, this, [this] { EUpToChange(); });
    connect(EText, &QLineEdit::textChanged, this, Guarded(this, &TContourSeriesEditor::ETextChange));
    connect(CBDefault, &QCheckBox::clicked, this, Guarded(this, &TContourSeriesEditor::CBDefaultClick));
    connect(CBEmpty, &QCheckBox::clicked, this, Guarded(this, &TContourSeriesEditor::CBEmptyClick));
    connect(EYPos, &QLineEdit::textChanged, this, Guarded(this, &TContourSeriesEditor::EYPosChange));
    connect(CBAtBottom, &QCheckBox::clicked, this, Guarded(this, &TContourSeriesEditor::CBAtBottomClick));
}

const TControlTable& TContourSeriesEditor::Table() { return ContourTable(); }

// With 10 levels the indexes 0 to 9 pass, and -1 and 10 do not. LevelDisplayColor, CurrentLevel
// and LoadLevel ask this before GetLevel. In a series with no levels index 0 fails too.
bool TContourSeriesEditor::LevelGroupEnabled(const TContourSeries& series, int index)
{
    return index >= 0 && index < series.Levels().Count();
}

TColor TContourSeriesEditor::LevelDisplayColor(const TContourSeries& series, int index)
{
    if (!LevelGroupEnabled(series, index)) return clWhite;
    // clDefault means that the level has no colour of its own and takes the palette's: level 2
    // then shows palette colour 2. clNone is returned unchanged, and LoadLevel uses that to tick
    // CBEmpty.
    const TColor own = series.Levels().GetLevel(index)->Color();
    if (own != clDefault) return own;
    const TCustomAxisPanel* chart = series.ParentChart();
    return chart ? chart->ColorFromPalette(index) : clWhite;
}

// The comparison is exact. CBAtBottomClick meets it by setting the position from MinYValue()
// itself and not from a value read back from text.
bool TContourSeriesEditor::AtBottom(TContourSeries& series) { return series.YPosition() == series.MinYValue(); }

// Null without a series or when the index in SEIndex has no level; the handlers of the level group
// test for it before they touch the level.
TContourLevel* TContourSeriesEditor::CurrentLevel() const
{
    const TContourSeries* series = Series();
    return series && LevelGroupEnabled(*series, SEIndex->value()) ? series->Levels().GetLevel(SEIndex->value()) : nullptr;
}

// The order matters: CBAutomatic is set before EnableAutomatic reads it, the automatic levels are
// made before the index limits are taken from their number, and LoadLevel comes last. Without a
// series it returns with loading_ still true, so the handlers stay idle.
void TContourSeriesEditor::FormShow()
{
    loading_ = true;
    TPaletteSeriesEditor::FormShow();
    TContourSeries* series = Series();
    if (!series) return;
    SetCheckedQuietly(CBColorEach, series->ColorEachPoint());
    SetCheckedQuietly(CBAutomatic, series->AutomaticLevels());
    SetValueQuietly(SENum, series->NumLevels());
    {
        const QSignalBlocker blocker(EYPos);
        EYPos->setText(QString::fromStdString(FloatToStr(series->YPosition())));
    }
    EnableAutomatic();
    RefreshAtBottom();
    BFontColor->LinkProperty(series->Marks().Font(), "Color");
    if (!pointerEditor_) pointerEditor_ = TSeriesPointerEditor::Embed(&series->Pointer(), TabPointer);
    // A series not drawn yet has no automatic levels; the editor shows the ones drawing makes.
    series->CreateAutoLevels();
    // 10 levels give a last index of 9. Without levels max keeps the limit at 0 instead of -1, and
    // LoadLevel then disables the group because index 0 has no level. Lowering the maximum also
    // pulls in a larger index left from before, so the value is read for LoadLevel only
    // afterwards.
    const int last = std::max(0, series->NumLevels() - 1);
    SEIndex->setMaximum(last);
    ScrollBar1->setMaximum(last);
    LoadLevel(SEIndex->value());
    loading_ = false;
}

// The number of levels, the + button and Color Each act on levels made automatically, so they are
// enabled with the check box. It is the box that is read, not the series, so callers bring
// CBAutomatic up to date first.
void TContourSeriesEditor::EnableAutomatic()
{
    const bool automatic = CBAutomatic->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(SENum), static_cast<QWidget*>(BPlus), static_cast<QWidget*>(CBColorEach)})
        control->setEnabled(automatic);
}

// Called after a level's colour or value was edited: the check box is set from what the series now
// says, not from an assumption here. Series() must not be null; both callers have tested Idle().
void TContourSeriesEditor::ReadAutomatic()
{
    SetCheckedQuietly(CBAutomatic, Series()->AutomaticLevels());
    EnableAutomatic();
}

// Fills the level group for index. When there is no such level the group's controls are disabled
// and their earlier contents stay. SEIndex itself is not set here, so callers pass its value.
void TContourSeriesEditor::LoadLevel(int index)
{
    TContourSeries* series = Series();
    if (!series) return;
    // FormShow calls this with loading_ already true, so the earlier value is put back at the end
    // instead of a plain false. In between, setText emits textChanged, and without the flag
    // ETextChange would write to the level being loaded.
    const bool wasLoading = loading_;
    loading_ = true;
    const bool enabled = LevelGroupEnabled(*series, index);
    for (QWidget* control : GBLevel->findChildren<QWidget*>()) control->setEnabled(enabled);
    SetValueQuietly(ScrollBar1, index);
    if (enabled) {
        TContourLevel& level = *series->Levels().GetLevel(index);
        SetCheckedQuietly(CBEmpty, LevelDisplayColor(*series, index) == clNone);
        EUpTo->setText(QString::fromStdString(FormatFloat("0.###", level.UpToValue())));
        EText->setText(QString::fromStdString(level.Text()));
        SetCheckedQuietly(CBDefault, !level.HasOwnPen());
        BPen->setEnabled(level.HasOwnPen());
        BPen->LinkPen(level.PeekPen());
        LevelColor->LinkProperty(&level, "Color");
        LSegments->setText(QString::number(level.SegmentCount()));
    }
    // The ones that stay enabled with the group.
    SEIndex->setEnabled(true);
    ScrollBar1->setEnabled(true);
    ShowSwatch();
    loading_ = wasLoading;
}

void TContourSeriesEditor::ShowSwatch() { LevelColor->update(); }

// Needs a series. While the series lies at the bottom the box is ticked and disabled, so it cannot
// be unticked by hand; another position frees it. With a lowest value of 0, a position of 0
// disables it and 5 enables it again.
void TContourSeriesEditor::RefreshAtBottom()
{
    const bool bottom = AtBottom(*Series());
    SetCheckedQuietly(CBAtBottom, bottom);
    CBAtBottom->setEnabled(!bottom);
}

// ---------------------------------------------------------------- handlers

void TContourSeriesEditor::CBColorEachClick()
{
    if (Idle()) return;
    TContourSeries& series = *Series();
    series.SetColorEachPoint(CBColorEach->isChecked());
    // AutomaticLevels() is not tested here, since EnableAutomatic leaves this box enabled only
    // while Automatic is ticked.
    series.CreateAutoLevels();
    LoadLevel(SEIndex->value());
}

void TContourSeriesEditor::CBAutomaticClick()
{
    if (Idle()) return;
    TContourSeries& series = *Series();
    series.SetAutomaticLevels(CBAutomatic->isChecked());
    if (series.AutomaticLevels()) series.CreateAutoLevels();
    EnableAutomatic();
    LoadLevel(SEIndex->value());
}

// Changes the number of levels and brings the index controls back into range. With level 9 chosen
// and the number lowered from 10 to 5, last is 4, the index becomes 4 and level 4 is loaded.
void TContourSeriesEditor::SENumChange()
{
    if (Idle()) return;
    TContourSeries& series = *Series();
    series.SetNumLevels(SENum->value());
    if (series.AutomaticLevels()) series.CreateAutoLevels();
    const int last = std::max(0, series.NumLevels() - 1);
    SEIndex->setMaximum(last);
    ScrollBar1->setMaximum(last);
    SetValueQuietly(SEIndex, std::min(SEIndex->value(), last));
    // Called outright because the index may be unchanged, and then no signal reports that the
    // levels behind it are new.
    LoadLevel(SEIndex->value());
}

void TContourSeriesEditor::BPlusClick()
{
    // Goes through SENum, whose valueChanged runs SENumChange; at the maximum of 150 setValue
    // changes nothing and no signal follows.
    if (!Idle()) SENum->setValue(SENum->value() + 1);
}

void TContourSeriesEditor::SEIndexChange()
{
    if (!Idle()) LoadLevel(SEIndex->value());
}

// The scroll bar only moves SEIndex, whose signal loads the level. LoadLevel then sets the scroll
// bar quietly, so the two do not call each other in a circle.
void TContourSeriesEditor::ScrollBar1Change()
{
    if (!Idle()) SEIndex->setValue(ScrollBar1->value());
}

void TContourSeriesEditor::LevelColorClick()
{
    TContourLevel* level = CurrentLevel();
    if (Idle() || !level) return;
    // The button wrote the level's colour; its own pen follows.
    if (level->HasOwnPen()) level->Pen()->SetColor(level->Color());
    // A colour of clNone is the same state as Empty, so the check box follows: clNone ticks it and
    // another colour clears it.
    SetCheckedQuietly(CBEmpty, level->Color() == clNone);
    ShowSwatch();
    ReadAutomatic();
}

void TContourSeriesEditor::EUpToChange()
{
    TContourLevel* level = CurrentLevel();
    if (Idle() || !level || !EUpTo->isEnabled()) return;
    // Not a number: the conversion error is shown and the value stays.
    level->SetUpToValue(StrToFloat(EUpTo->text().toStdString()));
    ReadAutomatic();
}

// Takes the text at each change, as a half-typed text is still a valid one. Idle() keeps out the
// setText call of LoadLevel.
void TContourSeriesEditor::ETextChange()
{
    TContourLevel* level = CurrentLevel();
    if (!Idle() && level && EText->isEnabled()) level->SetText(EText->text().toStdString());
}

// The reverse of LevelColorClick: here the colour of the level's own pen is copied to the level,
// so the two agree whichever button was used. A level without its own pen keeps its colour.
void TContourSeriesEditor::BPenClick()
{
    TContourLevel* level = CurrentLevel();
    if (!level) return;
    SetCheckedQuietly(CBDefault, !level->HasOwnPen());
    if (level->HasOwnPen()) level->SetColor(level->PeekPen()->Color());
    ShowSwatch();
}

void TContourSeriesEditor::CBDefaultClick()
{
    TContourLevel* level = CurrentLevel();
    if (Idle() || !level) return;
    const bool own = !CBDefault->isChecked();
    BPen->setEnabled(own);
    if (own)
        BPen->LinkPen(level->Pen());
    else {
        // The button lets go of the pen before the level gives it up, so it is not left linked to
        // a pen the level no longer has.
        BPen->LinkPen(nullptr);
        level->SetPen(nullptr);
    }
}

void TContourSeriesEditor::CBEmptyClick()
{
    TContourLevel* level = CurrentLevel();
    if (Idle() || !level) return;
    // Ticking stores clNone. Unticking goes back to clDefault only from clNone, so a level that
    // already has another colour keeps it.
    if (CBEmpty->isChecked())
        level->SetColor(clNone);
    else if (level->Color() == clNone)
        level->SetColor(clDefault);
    ShowSwatch();
    level->Pen()->SetColor(level->Color());
    BPen->LinkPen(level->PeekPen());
}

void TContourSeriesEditor::EYPosChange()
{
    TContourSeries* series = Series();
    if (Idle()) return;
    // Without a number, as with an empty box or a lone minus sign, the position stays and only the
    // At Bottom box is refreshed.
    if (const std::optional<double> position = TypedNumber(EYPos)) series->SetYPosition(*position);
    RefreshAtBottom();
}

void TContourSeriesEditor::CBAtBottomClick()
{
    if (Idle()) return;
    TContourSeries& series = *Series();
    series.SetYPosition(series.MinYValue());
    {
        // loading_ is not raised here, so without the blocker setText would run EYPosChange and
        // set the position again from the text, which can hold fewer digits than MinYValue() and
        // then no longer equal it.
        const QSignalBlocker blocker(EYPos);
        EYPos->setText(QString::fromStdString(FloatToStr(series.YPosition())));
    }
    RefreshAtBottom();
}

void DuvContourEditInitialization()
{
    // Table() is static, so the table can be handed over before an editor exists; the function
    // pointer is there to create one later.
    RegisterEditorFormClass("TContourSeriesEditor", &CreateEditorFormOf<TContourSeriesEditor>,
                            &TContourSeriesEditor::Table());
}

void DuvContourEditFinalization() { UnregisterEditorFormClass("TContourSeriesEditor"); }

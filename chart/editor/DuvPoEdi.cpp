/*
 * Edits how a series draws its points: style, sizes, colours, 3D look, border, shadow and picture,
 * for a series or for a bare pointer. A static table describes the controls; the binder reads and
 * writes the rows with a property, and handlers here serve the unbound ones. LoadControls finds
 * the pointer from the form's tag, binds it and fills the unbound controls quietly, so that
 * loading does not write back. The style combo and the gallery hold the same styles in the same
 * order and meet in CBStyleChange. Pages with editors of their own are built when first opened.
 */
#include "chart/editor/DuvPoEdi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>

#include "chart/editor/DuvBackImage.h"
#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvShadowEditor.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/engine/DuvPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/series/Series.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// Goes with the offsets in DrawPointerStyleItem, which centres the symbol 8 pixels below the top
// of the line; a change here needs a change there.
constexpr int kStyleItemHeight = 16;

// The binder may show another object for a moment while a series takes a bare pointer's place.
TSeriesPointer* AsPointer(TObject& edited) { return dynamic_cast<TSeriesPointer*>(&edited); }

// Enables the style, size and default colour controls. While the binder holds something other than
// a pointer the cast gives null and they are disabled.
bool PointerVisible(TObject& edited)
{
    TSeriesPointer* pointer = AsPointer(edited);
    return pointer && pointer->Visible();
}

// Only solid styles have a 3D look, and a circle only on a canvas that rotates fully.
bool ThreeDOffered(TObject& edited)
{
    // A hidden pointer has no 3D look to offer, and a pointer without a panel has no view or
    // canvas to ask, so both cases leave before the style is looked at.
    TSeriesPointer* pointer = AsPointer(edited);
    if (!pointer || !pointer->Visible()) return false;
    TCustomDuvPanel* panel = pointer->Panel();
    if (!panel || !panel->View3D()) return false;
    const TSeriesPointerStyle style = pointer->Style();
    // A triangle in a 3D view passes at once; a circle in the same view also needs
    // SupportsFullRotation; a star or a diamond fails in either case.
    return style == psRectangle || style == psTriangle || style == psDownTriangle ||
           (style == psCircle && panel->Canvas().SupportsFullRotation());
}

// ThreeDOffered has to come first: it is false for a null pointer, and the short circuit then
// keeps Draw3D from being called through null.
bool DarkOffered(TObject& edited) { return ThreeDOffered(edited) && AsPointer(edited)->Draw3D(); }

// Rows carrying this text have no property for the binder. LoadControls fills and shows them when
// the tag is a series, and their click handlers write to that series.
constexpr const char* kSeriesOption = "an option of the series, which a bare pointer has not";

// The names are a contract: the constructor looks controls up by them and OnWritten compares them,
// so a row renamed here must be renamed there too. A row stands after the row it names as parent,
// while a buddy may follow its label. A row with an Unbound text gets its value from LoadControls
// and needs its own handler.
const TControlTable& PointerEditorTable()
{
    using K = TControlKind;
    // Built on the first call and kept for the life of the program, so the reference returned here
    // and by Table stays valid.
    static const TControlTable table{
        .Name = "SeriesPointerEditor",
        .Caption = "Pointer",
        .DesignClient = {330, 250},
        .Edited = &TSeriesPointer::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Pointer pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabFormat", .Caption = "Format", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBDrawPoint", .Caption = "&Visible", .Place = {8, 8, 120, 20},
             .Parent = "TabFormat", .Property = "Visible"},
            {.Kind = K::CheckBox, .Name = "CB3dPoint", .Caption = "&3D", .Place = {8, 32, 120, 20}, .Parent = "TabFormat",
             .Property = "Draw3D", .EnabledWhen = &ThreeDOffered},
            {.Kind = K::CheckBox, .Name = "CBPoDark", .Caption = "Dar&k 3D", .Place = {8, 56, 120, 20},
             .Parent = "TabFormat", .Property = "Dark3D", .EnabledWhen = &DarkOffered},
            {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "&Color Each ", .Place = {150, 8, 140, 20},
             .Parent = "TabFormat", .Unbound = kSeriesOption},
            {.Kind = K::CheckBox, .Name = "CBIgnoreNulls", .Caption = "&Ignore nulls", .Place = {150, 32, 140, 20},
             .Parent = "TabFormat", .Unbound = kSeriesOption},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {8, 90, 90, 16},
             .Parent = "TabFormat", .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {100, 84, 150, 28},
             .Parent = "TabFormat", .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 10},
            {.Kind = K::Label, .Name = "LTranspValue", .Caption = "0 %", .Accessible = "Transparency value",
             .Place = {256, 90, 50, 16}, .Parent = "TabFormat"},
            {.Kind = K::TabSheet, .Name = "TabStyle", .Caption = "Style", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LStyle", .Caption = "&Style:", .Place = {8, 10, 50, 16}, .Parent = "TabStyle",
             .Buddy = "CBStyle"},
            {.Kind = K::ComboBox, .Name = "CBStyle", .Caption = "&Style:", .Place = {60, 6, 150, 22}, .Parent = "TabStyle",
             .Choices = {}, .EnabledWhen = &PointerVisible,
              .Unbound = "sorted by name: the style travels as item data"},
            {.Kind = K::Custom, .Name = "StyleGallery", .Accessible = "Pointer styles", .Place = {8, 34, 300, 170},
             .Anchors = faAll, .Parent = "TabStyle", .Class = "TChartGalleryPanel"},
            {.Kind = K::TabSheet, .Name = "TabSize", .Caption = "Size", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LSize", .Caption = "&Size:", .Place = {8, 10, 50, 16}, .Parent = "TabSize",
             .Buddy = "ESize"},
            {.Kind = K::SpinEdit, .Name = "ESize", .Caption = "&Size:", .Place = {60, 6, 70, 22}, .Parent = "TabSize",
             .Min = 0, .Max = 1000, .Unbound = "sets width and height at once"},
            {.Kind = K::Label, .Name = "LUnits", .Caption = "&Units:", .Place = {150, 10, 50, 16}, .Parent = "TabSize",
             .Buddy = "CBPointUnits"},
            {.Kind = K::ComboBox, .Name = "CBPointUnits", .Caption = "&Units:", .Place = {200, 6, 90, 22},
             .Parent = "TabSize", .Property = "SizeUnits", .Choices = {"Pixels", "Axis"}, .WhileShown = true},
            {.Kind = K::CheckBox, .Name = "CBInflate", .Caption = "Inflate &Margins", .Place = {8, 36, 150, 20},
             .Parent = "TabSize", .Property = "InflateMargins", .EnabledWhen = &PointerVisible},
            {.Kind = K::GroupBox, .Name = "GroupSizes", .Caption = "Size:", .Place = {8, 62, 290, 84}, .Parent = "TabSize"},
            {.Kind = K::Label, .Name = "LHorizSize", .Caption = "&Width:", .Place = {8, 24, 50, 16},
             .Parent = "GroupSizes", .Buddy = "SEPointHorizSize"},
            {.Kind = K::SpinEdit, .Name = "SEPointHorizSize", .Caption = "&Width:", .Place = {60, 20, 70, 22},
             .Parent = "GroupSizes", .Property = "HorizSize", .Min = 1, .Max = 1000, .EnabledWhen = &PointerVisible,
             .WhileShown = true},
            {.Kind = K::Label, .Name = "LVertSize", .Caption = "&Height:", .Place = {140, 24, 60, 16},
             .Parent = "GroupSizes", .Buddy = "SEPointVertSize"},
            {.Kind = K::SpinEdit, .Name = "SEPointVertSize", .Caption = "&Height:", .Place = {200, 20, 70, 22},
             .Parent = "GroupSizes", .Property = "VertSize", .Min = 1, .Max = 1000, .EnabledWhen = &PointerVisible,
             .WhileShown = true},
            {.Kind = K::Label, .Name = "LDepth", .Caption = "&Depth:", .Place = {8, 54, 50, 16}, .Parent = "GroupSizes",
             .Buddy = "SEPointDepth"},
            {.Kind = K::SpinEdit, .Name = "SEPointDepth", .Caption = "&Depth:", .Place = {60, 50, 70, 22},
             .Parent = "GroupSizes", .Property = "Depth", .Min = 0, .Max = 1000, .WhileShown = true},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutPattern", .Parent = "TabPattern", .Margin = 2},
            {.Kind = K::CheckBox, .Name = "CBDefBrushColor", .Caption = "&Default Color", .Parent = "LayoutPattern",
             .EnabledWhen = &PointerVisible, .Unbound = "sets the colours of the brush and the pen at once"},
            {.Kind = K::CheckBox, .Name = "CBFullGradient", .Caption = "Use &Full Gradient", .Parent = "LayoutPattern",
             .Property = "FullGradient"},
            {.Kind = K::Panel, .Name = "PanelBrush", .Accessible = "Pattern editor", .Parent = "LayoutPattern",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutBorder", .Parent = "TabBorder", .Margin = 2},
            {.Kind = K::HBox, .Name = "LayoutDarkPen", .Parent = "LayoutBorder"},
            {.Kind = K::Label, .Name = "LDarkPen", .Caption = "&Dark Pen:", .Parent = "LayoutDarkPen",
             .Buddy = "TBDarkPen"},
            {.Kind = K::TrackBar, .Name = "TBDarkPen", .Accessible = "Dark Pen", .Parent = "LayoutDarkPen",
             .Stretch = 1, .Property = "DarkPen", .Min = -255, .Max = 255, .Frequency = 32},
            {.Kind = K::Panel, .Name = "PanelPen", .Accessible = "Border editor", .Parent = "LayoutBorder",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabShadow", .Caption = "Shadow", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabEmboss", .Caption = "Emboss", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPicture", .Caption = "Picture", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabVisual", .Caption = "Visual", .Parent = "PageControl1"},
            {.Kind = K::Panel, .Name = "PanelBottom", .Accessible = "Pointer editor buttons", .Parent = "LayoutForm",
             .Hidden = true},
            {.Kind = K::HBox, .Name = "LayoutButtons", .Parent = "PanelBottom", .Margin = 2},
            {.Kind = K::Stretch, .Name = "ButtonsGap", .Parent = "LayoutButtons"},
            {.Kind = K::Button, .Name = "Button1", .Caption = "Close", .Parent = "LayoutButtons"},
        },
    };
    return table;
}

// Draws the style combo's lines through DrawPointerStyleItem.
class TPointerStyleDelegate : public QStyledItemDelegate {
public:
    // The editor is held as a plain pointer and not owned. The delegate is a child of the editor's
    // own combo.
    explicit TPointerStyleDelegate(TSeriesPointerEditor* editor, QObject* parent)
        : QStyledItemDelegate(parent), editor_(editor)
    {
    }

    // Asks the editor for its pointer at every paint rather than keeping one, so the lines follow
    // when the form is given another series.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TSeriesPointer* pointer = editor_->Pointer();
        // Until a pointer is loaded there is no pen, brush or series colour to draw with, so the
        // line falls back to the standard text item.
        if (!pointer) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        TDuvCanvas3D canvas;
        canvas.SetBufferedDisplay(false);
        canvas.SetCanvas(painter);
        const QRect r = option.rect;
        // QRect::right and bottom name the last pixel inside, hence the added 1: a line with left
        // 0 and width 100 has right 99 and is passed on as 0 to 100. The style comes from the item
        // data, since the row number says nothing about it after sorting.
        DrawPointerStyleItem(canvas, *pointer, static_cast<TSeriesPointerStyle>(index.data(Qt::UserRole).toInt()),
                             index.data().toString().toStdString(), TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1},
                             QColorToTColor(selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base)),
                             QColorToTColor(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text)));
        // The painter belongs to Qt, so the canvas lets go of it before it is destroyed.
        canvas.SetCanvas(nullptr);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The standard width counts the text alone; the 16 extra pixels make room for the symbol,
        // as DrawPointerStyleItem starts the text 14 pixels in. A text hint of 60 becomes 76.
        return {QStyledItemDelegate::sizeHint(option, index).width() + 16, kStyleItemHeight};
    }

private:
    TSeriesPointerEditor* editor_;
};

// The styles for which DrawPointerStyleItem supplies a pen when the pointer's own pen is hidden.
bool IsLineStyle(TSeriesPointerStyle style)
{
    return style == psCross || style == psDiagCross || style == psStar || style == psSmallDot;
}

}  // namespace

// The position of a name is the numeric value of its style: the constructor stores the index as
// item data and SelectedStyle casts it back. "Square" is 0 and "Arrow" is 15, so a name put in the
// middle would shift the styles after it. The texts are translated when the combo is filled, not
// here.
const std::vector<std::string>& PointerStyleNames()
{
    static const std::vector<std::string> names{"Square",      "Circle",         "Triangle", "Down Triangle",
                                                "Cross",       "Diagonal Cross", "Star",     "Diamond",
                                                "Small Dot",   "Nothing",        "Left Triangle", "Right Triangle",
                                                "Hexagon",     "Visual",         "Donut",    "Arrow"};
    return names;
}

// Paints one line of the style combo in the order background, symbol, text, each over the one
// before. The symbol takes its colours and pen from the live pointer but its shape from the style
// argument, so that each line can show a style the pointer does not have.
void DrawPointerStyleItem(TCanvas3D& canvas, TSeriesPointer& pointer, TSeriesPointerStyle style,
                          const std::string& text, const TRect& rect, TColor background, TColor textColor)
{
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(background);
    canvas.FillRect(rect);
    // A default brush colour stands for the colour of the series. A pointer without a series has
    // nothing to resolve it with and keeps clDefault.
    TColor color = pointer.Brush().Color();
    if (color == clDefault && pointer.Series()) color = pointer.Series()->GetSeriesColor();
    pointer.PreparePen(canvas, color);
    // With its pen hidden a line style would leave the symbol blank in the list, so it gets a
    // solid pen one pixel wide in the symbol's colour. This must follow PreparePen, which would
    // otherwise set the pointer's pen over it.
    if (IsLineStyle(style) && !pointer.Pen().Visible()) {
        canvas.Pen().SetStyle(psSolid);
        canvas.Pen().SetWidth(1);
        canvas.Pen().SetColor(color);
        canvas.ApplyPen();
    }
    // Axis units would scale the half sizes by the series' axis.
    const TPointerSizeUnits units = pointer.SizeUnits();
    pointer.SetSizeUnits(suPixels);
    // This is the pointer being edited, not a copy, so its own units must come back on every way
    // out, also when drawing throws.
    const TScopeGuard restore([&] { pointer.SetSizeUnits(units); });
    // With half sizes of 4 around Left + 6 and Top + 8 the symbol covers Left + 2 to Left + 10 and
    // Top + 4 to Top + 12, which leaves 4 pixels before the text at Left + 14.
    pointer.DrawStyled(canvas, false, rect.Left + 6, rect.Top + 8, 4, 4, color, style);
    // A clear brush keeps the text from filling a box behind itself over the line's background.
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(textColor);
    canvas.TextOut(rect.Left + 14, rect.Top + 2, text);
}

TSeriesPointerEditor::TSeriesPointerEditor(QWidget* owner) : TSeriesPointerEditor(owner, PointerEditorTable()) {}

// Takes the table as an argument so that a derived editor can bring its own; that table must hold
// the controls looked up below under the same names. The controls are built first, then looked up,
// then filled, and connected last, so filling the combo does not run CBStyleChange.
TSeriesPointerEditor::TSeriesPointerEditor(QWidget* owner, const TControlTable& table) : TDuvEditorForm(owner)
{
    BuildControls(table);
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabFormat = b.Control("TabFormat");
    TabStyle = b.Control("TabStyle");
    TabSize = b.Control("TabSize");
    TabPattern = b.Control("TabPattern");
    TabBorder = b.Control("TabBorder");
    TabShadow = b.Control("TabShadow");
    TabEmboss = b.Control("TabEmboss");
    TabPicture = b.Control("TabPicture");
    TabVisual = b.Control("TabVisual");
    CBColorEach = b.Get<QCheckBox>("CBColorEach");
    CBIgnoreNulls = b.Get<QCheckBox>("CBIgnoreNulls");
    LTranspValue = b.Get<QLabel>("LTranspValue");
    CBStyle = b.Get<QComboBox>("CBStyle");
    StyleGallery = b.Get<TChartGalleryPanel>("StyleGallery");
    StyleGallery->setStyleSheet("background: white");
    StyleGallery->OnChangeChart = TNotifyEvent(this, &TSeriesPointerEditor::StyleGalleryChangeChart);
    // Resizes of the gallery arrive in eventFilter, which fits the symbols to the new column
    // width.
    StyleGallery->installEventFilter(this);
    ESize = b.Get<QSpinBox>("ESize");
    LHorizSize = b.Get<QLabel>("LHorizSize");
    LVertSize = b.Get<QLabel>("LVertSize");
    SEPointHorizSize = b.Get<QSpinBox>("SEPointHorizSize");
    SEPointVertSize = b.Get<QSpinBox>("SEPointVertSize");
    CBDefBrushColor = b.Get<QCheckBox>("CBDefBrushColor");
    PanelBottom = b.Control("PanelBottom");
    SetOKCancelPanel(PanelBottom);
    SetAlign(alClient);
    PageControl1->setCurrentWidget(TabFormat);
    PageControl1->setTabVisible(PageControl1->indexOf(TabVisual), false);

    // The style travels as item data: the combo is sorted by name.
    const std::vector<std::string>& names = PointerStyleNames();
    // The item data must be the index in the untranslated list, as that is the style's value; the
    // row number changes with the sort below.
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
        CBStyle->addItem(QString::fromStdString(TranslateString(names[i])), i);
    // Sorts by the translated text, so the order differs between languages. It has to be final
    // before the gallery is filled, because the charts are matched to the combo by row.
    CBStyle->model()->sort(0);
    CBStyle->setMaxVisibleItems(12);
    // A combo does not take ownership of its delegate; passing CBStyle as the parent is what gets
    // it deleted.
    CBStyle->setItemDelegate(new TPointerStyleDelegate(this, CBStyle));

    connect(b.Get<QPushButton>("Button1"), &QPushButton::clicked, this, Guarded(this, &TSeriesPointerEditor::Button1Click));
    // The check boxes use clicked, which setting a box from code does not emit. The combo and the
    // spin box below use signals that code does trigger, which is why they are loaded through the
    // quiet setters.
    connect(CBColorEach, &QCheckBox::clicked, this, Guarded(this, &TSeriesPointerEditor::CBColorEachClick));
    connect(CBIgnoreNulls, &QCheckBox::clicked, this, Guarded(this, &TSeriesPointerEditor::CBIgnoreNullsClick));
    connect(CBDefBrushColor, &QCheckBox::clicked, this, Guarded(this, &TSeriesPointerEditor::CBDefBrushColorClick));
    connect(CBStyle, &QComboBox::currentIndexChanged, this, Guarded(this, &TSeriesPointerEditor::CBStyleChange));
    connect(ESize, &QSpinBox::valueChanged, this, Guarded(this, &TSeriesPointerEditor::ESizeChange));
    // Runs after the binder has written a row to the pointer and brings the unbound controls that
    // depend on it up to date.
    Binder()->OnWritten = [this](const TControlRow& row) {
        const std::string name = row.Name;
        if (name == "TBTransp") {
            ShowTransparency();
        } else if (name == "SEPointHorizSize" || name == "SEPointVertSize") {
            // The common size follows once width and height agree: with 8 and 8 it is refreshed,
            // with 8 and 10 it keeps what it showed. It is set quietly, or ESizeChange would take
            // the new number for the user's input.
            if (pointer_->HorizSize() == pointer_->VertSize()) SetValueQuietly(ESize, pointer_->GetMaxSize());
        } else if (name == "CBPointUnits") {
            pointer_->InvalidateParent();  // the units are taken without a repaint
        }
    };
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TSeriesPointerEditor::PageControl1Change));
}

TSeriesPointerEditor::~TSeriesPointerEditor() = default;

const TControlTable& TSeriesPointerEditor::Table() { return PointerEditorTable(); }

// Opens the editor for a bare pointer inside another form. The pointer itself becomes the tag, so
// EditedSeries gives null and LoadControls hides the options that belong to a series.
TSeriesPointerEditor* TSeriesPointerEditor::Embed(TSeriesPointer* pointer, QWidget* parent)
{
    auto* editor = new TSeriesPointerEditor(parent);
    editor->pointer_ = pointer;
    EmbedFormWithTag(editor, parent, pointer);
    return editor;
}

// Null when the tag is a bare pointer or not set, so callers test the result before they use it.
TCustomSeries* TSeriesPointerEditor::EditedSeries() const { return dynamic_cast<TCustomSeries*>(Tag()); }

// Takes away the separate width and height with their labels, for a pointer whose
// SizeChangeAllowed is false. The common size and the depth stay.
void TSeriesPointerEditor::HideSizeControls()
{
    for (QWidget* w : {static_cast<QWidget*>(LHorizSize), static_cast<QWidget*>(LVertSize),
                       static_cast<QWidget*>(SEPointHorizSize), static_cast<QWidget*>(SEPointVertSize)})
        w->hide();
}

// Without a current item the data is empty and converts to 0, which is the first style.
// CBStyleChange therefore checks the index before it asks.
TSeriesPointerStyle TSeriesPointerEditor::SelectedStyle() const
{
    return static_cast<TSeriesPointerStyle>(CBStyle->currentData().toInt());
}

// Searches by item data because the rows are sorted by name. A style that is not in the list gives
// -1 and clears the selection. The quiet setter keeps CBStyleChange from writing the style back.
void TSeriesPointerEditor::SelectStyle(TSeriesPointerStyle style)
{
    SetIndexQuietly(CBStyle, CBStyle->findData(static_cast<int>(style)));
}

// The flag is raised after the inherited FormShow, so changes of the size box up to then do not
// reach the pointer through ESizeChange.
void TSeriesPointerEditor::FormShow()
{
    TDuvEditorForm::FormShow();
    showing_ = pointer_ != nullptr;
}

// Fills the form from its tag and can run again with another one. The pointer is worked out first,
// since the binder, the unbound controls and the embedded editors are all loaded from it; without
// a tag or a pointer the controls stay as they are.
void TSeriesPointerEditor::LoadControls()
{
    if (!Tag()) return;
    TCustomSeries* series = EditedSeries();
    // A series is edited through its own pointer; any other tag must be a pointer itself, or the
    // cast gives null and loading stops.
    pointer_ = series ? &series->Pointer() : dynamic_cast<TSeriesPointer*>(Tag());
    if (!pointer_) return;
    CBColorEach->setVisible(series != nullptr);
    CBColorEach->setEnabled(series != nullptr);
    CBIgnoreNulls->setVisible(series != nullptr);
    CBIgnoreNulls->setEnabled(series != nullptr);
    if (series) {
        SetCheckedQuietly(CBColorEach, series->ColorEachPoint());
        // Modes other than tnIgnore show as unchecked. Loading does not alter the mode; it is
        // replaced when the box is clicked.
        SetCheckedQuietly(CBIgnoreNulls, series->TreatNulls() == tnIgnore);
    }
    TSeriesPointer& p = *pointer_;
    // The binder edits the pointer, also when the form was given its series.
    if (Binder()->Object() != pointer_) Binder()->Bind(pointer_);
    SetValueQuietly(ESize, p.GetMaxSize());
    SelectStyle(p.Style());
    LoadDefaultColor();
    ShowTransparency();
    if (!p.SizeChangeAllowed) HideSizeControls();
    // No visuals template chooser is installed, so the Visual page stays hidden.
    PageControl1->setTabVisible(PageControl1->indexOf(TabVisual), false);
    // The pages made so far edit the pointer now shown.
    if (brushEditor_) brushEditor_->RefreshControls(&p.Brush());
    if (penEditor_) penEditor_->RefreshControls(&p.Pen());
    if (shadowEditor_) shadowEditor_->RefreshControls(p.GetShadow());
    if (embossEditor_) embossEditor_->RefreshControls(p.GetEmboss());
    if (pictureEditor_) pictureEditor_->RefreshControls(p.GetPicture());
}

// The box is checked when brush and pen are both at the default colour; a default brush with a
// black pen shows it unchecked.
void TSeriesPointerEditor::LoadDefaultColor()
{
    SetCheckedQuietly(CBDefBrushColor,
                      pointer_->Brush().Color() == clDefault && pointer_->Pen().Color() == clDefault);
}

// The label is not bound, so it is refreshed on loading and again from OnWritten each time the
// slider is written. A transparency of 40 reads "40 %".
void TSeriesPointerEditor::ShowTransparency()
{
    LTranspValue->setText(QString::number(pointer_->Transparency()) + QStringLiteral(" %"));
}

// The one place that writes the chosen style, for a choice in the combo as well as in the gallery.
// It then marks the matching chart; the flag in SelectGalleryStyle stops that from coming back
// here.
void TSeriesPointerEditor::CBStyleChange()
{
    if (!pointer_ || CBStyle->currentIndex() < 0) return;
    pointer_->SetStyle(SelectedStyle());
    SelectGalleryStyle();
}

// Makes one small chart for each row of the combo and in the combo's order, so that a row and its
// chart share an index. SelectGalleryStyle and StyleGalleryChangeChart rely on that. It needs a
// loaded pointer and an empty gallery, and PageControl1Change checks both.
void TSeriesPointerEditor::FillStyleGallery()
{
    TColor color = pointer_->Brush().Color();
    if (color == clDefault && pointer_->Series()) color = pointer_->Series()->GetSeriesColor();
    for (int i = 0; i < CBStyle->count(); ++i) {
        auto* chart = new TGalleryChart(StyleGallery->ChartOwner());
        const std::string text = CBStyle->itemText(i).toStdString();
        auto* series = new TPointSeries(chart);
        series->SetParentChart(chart);
        // A single point is enough: the chart shows one symbol, with the axes and walls turned
        // off.
        series->AddYWithIndexX(0);
        chart->View3DOptions().SetOrthogonal(true);
        chart->SetAxisVisible(false);
        chart->Walls()->SetVisible(false);
        TSeriesPointer& p = series->Pointer();
        p.SetStyle(static_cast<TSeriesPointerStyle>(CBStyle->itemData(i).toInt()));
        // A starting size; StyleGalleryResize below replaces it with one that suits the column
        // width.
        p.SetBothSizes(14);
        // Still clDefault here means a bare pointer without a series, and the sample then keeps
        // its own colour.
        if (color != clDefault && color != p.Brush().Color()) p.Brush().SetColor(color);
        chart->Title()->Lines().SetText(text);
        StyleGallery->Charts().Add(chart);
        StyleGallery->PrepareChart(chart, false);
        chart->SetParentWidget(StyleGallery->ContentWidget());
        chart->Host()->setToolTip(QString::fromStdString(text));
    }
    StyleGallery->ArrangeCharts();
    TCustomDuvPanel* panel = pointer_->Panel();
    // The samples are shown in 3D when the panel is in 3D and the pointer draws in 3D; a pointer
    // without a panel gets flat ones.
    StyleGallery->SetView3D(panel && panel->View3D() && pointer_->Draw3D());
    // Comes after ArrangeCharts because the size depends on the number of columns.
    StyleGalleryResize();
    SelectGalleryStyle();
}

// Marks the chart that belongs to the combo's row. Before the Style page is first opened the
// gallery has no charts, so the index lies past the end and nothing is done.
void TSeriesPointerEditor::SelectGalleryStyle()
{
    const int index = CBStyle->currentIndex();
    if (index < 0 || index >= StyleGallery->Charts().Count()) return;
    // Selecting a chart can call StyleGalleryChangeChart, which returns at once while this is set.
    // The scope guard clears it also when the selection throws; left set, it would make the
    // gallery deaf to clicks.
    syncingGallery_ = true;
    const TScopeGuard done([this] { syncingGallery_ = false; });
    StyleGallery->SelectChart(StyleGallery->GetChart(index));
}

// Carries a chart picked in the gallery over to the combo. It ignores selections made by
// SelectGalleryStyle, charts not in the list (-1) and the row that is already current.
void TSeriesPointerEditor::StyleGalleryChangeChart(TObject*)
{
    if (syncingGallery_ || !StyleGallery->SelectedChart) return;
    const int index = StyleGallery->Charts().IndexOf(StyleGallery->SelectedChart);
    if (index < 0 || index == CBStyle->currentIndex()) return;
    CBStyle->setCurrentIndex(index);  // runs the style handler
}

// Gives the symbols a quarter of the column width as their size: a gallery 320 wide with 4 columns
// has columns of 80 and passes 20. At least one column is assumed, which keeps the division from a
// zero count. With no charts yet the loop does nothing.
void TSeriesPointerEditor::StyleGalleryResize()
{
    const int cols = std::max(1, StyleGallery->NumCols());
    const int size = static_cast<int>(Rnd(StyleGallery->width() / static_cast<double>(cols) * 0.25));
    for (int i = 0; i < StyleGallery->Charts().Count(); ++i) {
        TGalleryChart* chart = StyleGallery->GetChart(i);
        if (chart->CountSeries() > 0)
            if (auto* series = dynamic_cast<TCustomSeries*>(chart->GetSeries(0))) series->Pointer().SetBothSizes(size);
    }
}

// Adjusts the samples when the gallery changes size, then hands the event to the inherited filter
// instead of consuming it, so the gallery can still lay itself out.
bool TSeriesPointerEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StyleGallery && event->type() == QEvent::Resize)
        RunHandler([this] { StyleGalleryResize(); });
    return TDuvEditorForm::eventFilter(watched, event);
}

// Sets width and height together, once the form is showing. A value equal to the present
// GetMaxSize is dropped, so it does not level a width and height that differ.
void TSeriesPointerEditor::ESizeChange()
{
    if (!pointer_ || !showing_) return;
    if (ESize->value() == pointer_->GetMaxSize()) return;
    pointer_->SetBothSizes(ESize->value());
}

// Checking the box puts brush and pen both back to the default colour. Clearing it changes the pen
// alone, and only if that is at the default.
void TSeriesPointerEditor::CBDefBrushColorClick()
{
    if (!pointer_) return;
    if (CBDefBrushColor->isChecked()) {
        pointer_->Brush().SetColor(clDefault);
        pointer_->Pen().SetColor(clDefault);
    } else if (pointer_->Pen().Color() == clDefault) {
        // A pen that is no longer at the default is enough for LoadDefaultColor to show the box
        // unchecked next time; the brush keeps its colour.
        pointer_->Pen().SetColor(clBlack);
    }
    // The lines of the combo are drawn with the pointer's brush and pen, so they need a repaint.
    CBStyle->update();
}

// Does nothing for a bare pointer, which has no series to take the option.
void TSeriesPointerEditor::CBColorEachClick()
{
    if (TCustomSeries* series = EditedSeries()) series->SetColorEachPoint(CBColorEach->isChecked());
}

// Clearing the box sets tnDontPaint whatever mode the series had before it was checked; the
// earlier mode is not remembered.
void TSeriesPointerEditor::CBIgnoreNullsClick()
{
    if (TCustomSeries* series = EditedSeries()) series->SetTreatNulls(CBIgnoreNulls->isChecked() ? tnIgnore : tnDontPaint);
}

void TSeriesPointerEditor::Button1Click() { close(); }

// Builds the embedded editors one by one, as their pages are first opened, from the pointer loaded
// at that moment. The member that holds an editor also marks it as made, so a second visit builds
// nothing, and LoadControls refreshes the ones that exist when the pointer changes. Until a
// pointer is loaded, page changes are ignored.
void TSeriesPointerEditor::PageControl1Change()
{
    if (!pointer_) return;
    QWidget* page = PageControl1->currentWidget();
    if (page == TabFormat) {
        LoadDefaultColor();
    } else if (page == TabPattern && !brushEditor_) {
        brushEditor_ = TBrushDialog::Embed(&pointer_->Brush(), Built().Control("PanelBrush"));
    } else if (page == TabBorder && !penEditor_) {
        penEditor_ = TPenDialog::Embed(&pointer_->Pen(), Built().Control("PanelPen"));
    } else if (page == TabShadow && !shadowEditor_) {
        shadowEditor_ = TDuvShadowEditor::Embed(pointer_->GetShadow(), TabShadow);
    } else if (page == TabEmboss && !embossEditor_) {
        embossEditor_ = TDuvShadowEditor::Embed(pointer_->GetEmboss(), TabEmboss);
    } else if (page == TabPicture && !pictureEditor_) {
        pictureEditor_ = TBackImageEditor::Embed(TabPicture, pointer_->GetPicture());
    } else if (page == TabStyle) {
        // The charts are made on the first visit to the page. Later visits repaint the combo,
        // whose lines use colours that the Pattern and Border pages may have changed meanwhile.
        if (StyleGallery->Charts().Count() == 0)
            FillStyleGallery();
        else
            CBStyle->update();
    }
}

// The cast relies on the factory passed here making a TSeriesPointerEditor; another factory would
// need another cast. The object becomes what the form edits, and LoadControls handles a series or
// a pointer.
TSeriesPointerEditor* InsertPointerEditorTab(QWidget* seriesEditor, TPersistent* object, const std::string& caption)
{
    return static_cast<TSeriesPointerEditor*>(TFormDuvSeries::InsertEditorTab(
        seriesEditor, &CreateEditorFormOf<TSeriesPointerEditor>, object, caption, 1));
}

// Registers the class under its name with both its factory and its table. DuvPoEdiFinalization
// must use the same name to remove it.
void DuvPoEdiInitialization()
{
    RegisterEditorFormClass("TSeriesPointerEditor", &CreateEditorFormOf<TSeriesPointerEditor>,
                            &TSeriesPointerEditor::Table());
}

void DuvPoEdiFinalization() { UnregisterEditorFormClass("TSeriesPointerEditor"); }

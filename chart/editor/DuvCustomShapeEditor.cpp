/*
 * Edits one TDuvCustomShape on tabbed pages, with changes going straight to the shape and no Apply
 * step. A control table describes the pages; the constructor builds it, looks the controls up by
 * name and connects the handlers, and LoadControls copies the shape's state into them. The font,
 * pattern, frame, shadow, emboss and picture editors are made when their page is first opened and
 * work on parts of the same shape. The Children page embeds a further editor for the selected
 * child. MoveEditorTabs can carry the pages into another tab widget while the form stays behind,
 * hidden, to run their handlers.
 */
#include "chart/editor/DuvCustomShapeEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvBackImage.h"
#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvShadowEditor.h"
#include "chart/engine/DuvPanelExtended.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/DuvShape.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvCorners.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/WindowFit.h"

namespace {

// The entries have to follow the order of TDuvCornerStyle, because CornerChange casts the combo
// index to that type and LoadControls casts the style back to an index. Round is index 0, Bevel 1
// and None 2.
const std::vector<std::string> CornerStyles = {"Round", "Bevel", "None"};

// Why rows edit through the shape's own setters rather than through the binder.
constexpr const char* NotAllPublish = "not every shape this form edits publishes it";
constexpr const char* MadeOnDemand = "the part it sets is made only when the user sets it";

// The constructor and LoadControls fetch controls by the Name strings used here, so a renamed row
// needs the same change there. Rows refer to their parent by name too, and each parent stands
// above its children. The table is built on the first call and takes its corner choices from
// CornerStyles, so it must not be asked for before this file's own globals are initialised.
const TControlTable& ShapeEditorTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "FormDuvShape",
        .Caption = "Shape editor",
        .DesignClient = {420, 300},
        .Edited = &TDuvShape::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 4},
            {.Kind = K::PageControl, .Name = "PC1", .Accessible = "Shape pages", .Parent = "LayoutForm", .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabFormat", .Caption = "Format", .Parent = "PC1"},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {8, 8, 100, 27}, .Parent = "TabFormat",
             .Class = "TButtonColor"},
            {.Kind = K::CheckBox, .Name = "CBTransparent", .Caption = "&Transparent", .Place = {8, 44, 150, 20},
             .Parent = "TabFormat", .Unbound = NotAllPublish},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {8, 80, 90, 16},
             .Parent = "TabFormat", .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {100, 74, 200, 28},
             .Parent = "TabFormat", .Min = 0, .Max = 100, .Frequency = 10, .Unbound = NotAllPublish},
            {.Kind = K::Label, .Name = "LTranspValue", .Caption = "0", .Accessible = "Transparency value",
             .Place = {306, 80, 40, 16}, .Parent = "TabFormat"},
            {.Kind = K::CheckBox, .Name = "CBVisible", .Caption = "&Visible", .Place = {8, 112, 150, 20},
             .Parent = "TabFormat", .Unbound = NotAllPublish},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PC1"},
            {.Kind = K::VBox, .Name = "LayoutBorder", .Parent = "TabBorder", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageBorder", .Accessible = "Border pages", .Parent = "LayoutBorder",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabFrame", .Caption = "Frame", .Parent = "PageBorder"},
            {.Kind = K::TabSheet, .Name = "TabCorners", .Caption = "Corners", .Parent = "PageBorder"},
            {.Kind = K::CheckBox, .Name = "CBRound", .Caption = "&Round Frame", .Place = {8, 8, 130, 20},
             .Parent = "TabCorners", .Unbound = "it chooses between two values of the shape style"},
            {.Kind = K::Label, .Name = "LRoundSize", .Caption = "Siz&e:", .Place = {150, 10, 44, 16},
             .Parent = "TabCorners", .Buddy = "ERoundSize"},
            {.Kind = K::SpinEdit, .Name = "ERoundSize", .Caption = "Siz&e:", .Place = {196, 6, 70, 22},
             .Parent = "TabCorners", .Min = 0, .Max = 500, .Unbound = NotAllPublish},
            {.Kind = K::GroupBox, .Name = "GBCorners", .Caption = "&Corners:", .Place = {8, 36, 326, 82},
             .Parent = "TabCorners"},
            {.Kind = K::Label, .Name = "LLeftTop", .Caption = "Left top:", .Place = {8, 24, 78, 16}, .Parent = "GBCorners",
             .Buddy = "CBLeftTop"},
            {.Kind = K::ComboBox, .Name = "CBLeftTop", .Caption = "Left top:", .Place = {88, 20, 70, 22},
             .Parent = "GBCorners", .Choices = CornerStyles, .Unbound = MadeOnDemand},
            {.Kind = K::Label, .Name = "LLeftBottom", .Caption = "Left bottom:", .Place = {8, 52, 78, 16},
             .Parent = "GBCorners", .Buddy = "CBLeftBottom"},
            {.Kind = K::ComboBox, .Name = "CBLeftBottom", .Caption = "Left bottom:", .Place = {88, 48, 70, 22},
             .Parent = "GBCorners", .Choices = CornerStyles, .Unbound = MadeOnDemand},
            {.Kind = K::Label, .Name = "LRightTop", .Caption = "Right top:", .Place = {162, 24, 86, 16},
             .Parent = "GBCorners", .Buddy = "CBRightTop"},
            {.Kind = K::ComboBox, .Name = "CBRightTop", .Caption = "Right top:", .Place = {250, 20, 70, 22},
             .Parent = "GBCorners", .Choices = CornerStyles, .Unbound = MadeOnDemand},
            {.Kind = K::Label, .Name = "LRightBottom", .Caption = "Right bottom:", .Place = {162, 52, 86, 16},
             .Parent = "GBCorners", .Buddy = "CBRightBottom"},
            {.Kind = K::ComboBox, .Name = "CBRightBottom", .Caption = "Right bottom:", .Place = {250, 48, 70, 22},
             .Parent = "GBCorners", .Choices = CornerStyles, .Unbound = MadeOnDemand},
            {.Kind = K::TabSheet, .Name = "TabCallout", .Caption = "Callout", .Parent = "PageBorder"},
            {.Kind = K::Label, .Name = "LSide", .Caption = "&Side:", .Place = {8, 10, 60, 16}, .Parent = "TabCallout",
             .Buddy = "CBSide"},
            {.Kind = K::ComboBox, .Name = "CBSide", .Caption = "&Side:", .Place = {72, 6, 100, 22},
             .Parent = "TabCallout", .Choices = {"None", "Left", "Top", "Right", "Bottom"}, .Unbound = MadeOnDemand},
            {.Kind = K::Label, .Name = "LCSize", .Caption = "&Size:", .Place = {8, 42, 60, 16}, .Parent = "TabCallout",
             .Buddy = "TBSize"},
            {.Kind = K::TrackBar, .Name = "TBSize", .Accessible = "Callout size", .Place = {72, 36, 200, 28},
             .Parent = "TabCallout", .Min = 0, .Max = 100, .Frequency = 10, .Unbound = MadeOnDemand},
            {.Kind = K::Label, .Name = "LSizeValue", .Caption = "0", .Accessible = "Callout size value",
             .Place = {278, 42, 40, 16}, .Parent = "TabCallout"},
            {.Kind = K::Label, .Name = "LCPosition", .Caption = "&Position:", .Place = {8, 74, 60, 16},
             .Parent = "TabCallout", .Buddy = "TBPosition"},
            {.Kind = K::TrackBar, .Name = "TBPosition", .Accessible = "Callout position", .Place = {72, 68, 200, 28},
             .Parent = "TabCallout", .Min = 0, .Max = 100, .Frequency = 10, .Unbound = MadeOnDemand},
            {.Kind = K::Label, .Name = "LPositionValue", .Caption = "0", .Accessible = "Callout position value",
             .Place = {278, 74, 40, 16}, .Parent = "TabCallout"},
            {.Kind = K::Label, .Name = "LCWidth", .Caption = "&Width:", .Place = {8, 106, 60, 16}, .Parent = "TabCallout",
             .Buddy = "TBWidth"},
            {.Kind = K::TrackBar, .Name = "TBWidth", .Accessible = "Callout width", .Place = {72, 100, 200, 28},
             .Parent = "TabCallout", .Min = 0, .Max = 100, .Frequency = 10, .Unbound = MadeOnDemand},
            {.Kind = K::Label, .Name = "LWidthValue", .Caption = "0", .Accessible = "Callout width value",
             .Place = {278, 106, 40, 16}, .Parent = "TabCallout"},
            {.Kind = K::TabSheet, .Name = "TabBevel", .Caption = "Bevel", .Parent = "PageBorder"},
            {.Kind = K::Label, .Name = "LBevWidth", .Caption = "Siz&e:", .Place = {8, 10, 44, 16}, .Parent = "TabBevel",
             .Buddy = "EBevWidth"},
            {.Kind = K::SpinEdit, .Name = "EBevWidth", .Caption = "Siz&e:", .Place = {56, 6, 70, 22}, .Parent = "TabBevel",
             .Min = 1, .Max = 1000, .Unbound = NotAllPublish},
            {.Kind = K::GroupBox, .Name = "RGBevel", .Caption = "&Style:", .Place = {8, 36, 160, 92}, .Parent = "TabBevel"},
            {.Kind = K::RadioButton, .Name = "RBBevelNone", .Caption = "None", .Place = {8, 20, 140, 20},
             .Parent = "RGBevel", .Unbound = NotAllPublish},
            {.Kind = K::RadioButton, .Name = "RBBevelLowered", .Caption = "Lowered", .Place = {8, 42, 140, 20},
             .Parent = "RGBevel", .Unbound = NotAllPublish},
            {.Kind = K::RadioButton, .Name = "RBBevelRaised", .Caption = "Raised", .Place = {8, 64, 140, 20},
             .Parent = "RGBevel", .Unbound = NotAllPublish},
            {.Kind = K::TabSheet, .Name = "TabFont", .Caption = "Font", .Parent = "PC1"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PC1"},
            {.Kind = K::TabSheet, .Name = "TabShadow", .Caption = "Shadow", .Parent = "PC1"},
            {.Kind = K::TabSheet, .Name = "TabEmboss", .Caption = "Emboss", .Parent = "PC1"},
            {.Kind = K::TabSheet, .Name = "TabPicture", .Caption = "Picture", .Parent = "PC1"},
            {.Kind = K::TabSheet, .Name = "TabChildren", .Caption = "Children", .Parent = "PC1"},
            {.Kind = K::HBox, .Name = "LayoutChildren", .Parent = "TabChildren", .Margin = 2},
            {.Kind = K::Panel, .Name = "PanelChildren", .Accessible = "Children list", .Parent = "LayoutChildren"},
            {.Kind = K::VBox, .Name = "LayoutChildList", .Parent = "PanelChildren", .Margin = 0},
            {.Kind = K::HBox, .Name = "LayoutChildButtons", .Parent = "LayoutChildList", .Margin = 0},
            {.Kind = K::Button, .Name = "BAdd", .Caption = "+", .Hint = "Add", .Accessible = "Add child",
             .Parent = "LayoutChildButtons"},
            {.Kind = K::Button, .Name = "BDelete", .Caption = "-", .Hint = "Delete", .Accessible = "Delete child",
             .Parent = "LayoutChildButtons"},
            {.Kind = K::ComboBox, .Name = "CBLayout", .Accessible = "Layout", .Parent = "LayoutChildList",
             .Choices = {"Top Bottom", "Left Right"}, .Unbound = NotAllPublish},
            {.Kind = K::ListBox, .Name = "LBChildren", .Accessible = "Children", .Parent = "LayoutChildList", .Stretch = 1,
             .Unbound = "it chooses the child whose editor is shown"},
            {.Kind = K::Panel, .Name = "PanelChild", .Accessible = "Child shape", .Parent = "LayoutChildren",
             .Stretch = 1},
        },
    };
    return table;
}




// Numbers start at zero like the child indices themselves, so with three children the lines end in
// 0, 1 and 2.
QString ChildLine(int index)
{
    return QString::fromStdString(DuvMsgItem) + " " + QString::number(index);
}

// The corner number is the position in CBCorner: 0 is left top, 1 left bottom, 2 right top, and
// whatever else falls to right bottom. The constructor fills CBCorner in this order, so changing
// one without the other would make a combo edit a different corner from the one its label names.
TDuvCorner* CornerOf(TDuvCorners& corners, int corner)
{
    switch (corner) {
    case 0: return corners.LeftTop();
    case 1: return corners.LeftBottom();
    case 2: return corners.RightTop();
    default: return corners.RightBottom();
    }
}

}  // namespace

TFormDuvShape::TFormDuvShape(QWidget* owner) : TDuvEditorForm(owner)
{
    // BuildControls has to come first, since the lookups below find controls that it creates.
    BuildControls(ShapeEditorTable());
    const TBuiltForm& b = Built();
    PC1 = b.Get<QTabWidget>("PC1");
    // This is the tab widget that holds the pages at the moment. It starts as PC1, and
    // MoveEditorTabs passes the new holder to SetPages, which is why PC1Change asks pages_ for the
    // current page and not PC1.
    pages_ = PC1;
    TabFormat = b.Control("TabFormat");
    TabBorder = b.Control("TabBorder");
    TabFont = b.Control("TabFont");
    TabPattern = b.Control("TabPattern");
    TabShadow = b.Control("TabShadow");
    TabEmboss = b.Control("TabEmboss");
    TabPicture = b.Control("TabPicture");
    TabChildren = b.Control("TabChildren");
    PageBorder = b.Get<QTabWidget>("PageBorder");
    TabFrame = b.Control("TabFrame");
    TabCorners = b.Control("TabCorners");
    TabCallout = b.Control("TabCallout");
    TabBevel = b.Control("TabBevel");
    BColor = b.Get<TButtonColor>("BColor");
    CBTransparent = b.Get<QCheckBox>("CBTransparent");
    TBTransp = b.Get<QSlider>("TBTransp");
    LTranspValue = b.Get<QLabel>("LTranspValue");
    CBVisible = b.Get<QCheckBox>("CBVisible");
    CBRound = b.Get<QCheckBox>("CBRound");
    ERoundSize = b.Get<QSpinBox>("ERoundSize");
    GBCorners = b.Get<QGroupBox>("GBCorners");
    // The order left top, left bottom, right top, right bottom is the one CornerOf expects.
    CBCorner[0] = b.Get<QComboBox>("CBLeftTop");
    CBCorner[1] = b.Get<QComboBox>("CBLeftBottom");
    CBCorner[2] = b.Get<QComboBox>("CBRightTop");
    CBCorner[3] = b.Get<QComboBox>("CBRightBottom");
    CBSide = b.Get<QComboBox>("CBSide");
    TBSize = b.Get<QSlider>("TBSize");
    TBPosition = b.Get<QSlider>("TBPosition");
    TBWidth = b.Get<QSlider>("TBWidth");
    LSizeValue = b.Get<QLabel>("LSizeValue");
    LPositionValue = b.Get<QLabel>("LPositionValue");
    LWidthValue = b.Get<QLabel>("LWidthValue");
    EBevWidth = b.Get<QSpinBox>("EBevWidth");
    RGBevel = b.Get<QGroupBox>("RGBevel");
    RBBevel[0] = b.Get<QRadioButton>("RBBevelNone");
    RBBevel[1] = b.Get<QRadioButton>("RBBevelLowered");
    RBBevel[2] = b.Get<QRadioButton>("RBBevelRaised");
    BAdd = b.Get<QPushButton>("BAdd");
    BDelete = b.Get<QPushButton>("BDelete");
    CBLayout = b.Get<QComboBox>("CBLayout");
    LBChildren = b.Get<QListWidget>("LBChildren");
    PanelChild = b.Control("PanelChild");
    // The list column keeps its width, so that PanelChild, which has the stretch in this row,
    // takes the remaining space.
    b.Control("PanelChildren")->setFixedWidth(120);
    // These starting states are set before the signals are connected below, so none of them runs a
    // handler.
    ERoundSize->setValue(1);
    GBCorners->setEnabled(false);
    BDelete->setEnabled(false);
    PC1->setCurrentWidget(TabFormat);
    Position = poScreenCenter;

    // Check boxes and radio buttons are connected through clicked, which setChecked does not emit,
    // so their handlers need no more than a test of shape_. Sliders, spin boxes and combos report
    // changes made in code as well; that is why their handlers ask Idle() first and LoadControls
    // uses the quiet setters.
    connect(CBTransparent, &QCheckBox::clicked, this, Guarded(this, &TFormDuvShape::CBTransparentClick));
    connect(CBVisible, &QCheckBox::clicked, this, Guarded(this, &TFormDuvShape::CBVisibleClick));
    connect(TBTransp, &QSlider::valueChanged, this, Guarded(this, &TFormDuvShape::TBTranspChange));
    connect(CBRound, &QCheckBox::clicked, this, Guarded(this, &TFormDuvShape::CBRoundClick));
    connect(ERoundSize, &QSpinBox::valueChanged, this, Guarded(this, &TFormDuvShape::ERoundSizeChange));
    // The index is captured by value, so each combo keeps its own corner number after the loop has
    // ended.
    for (int i = 0; i < 4; ++i)
        connect(CBCorner[i], &QComboBox::currentIndexChanged, this,
                [this, i] { RunHandler([this, i] { CornerChange(i); }); });
    connect(CBSide, &QComboBox::currentIndexChanged, this, Guarded(this, &TFormDuvShape::CBSideChange));
    connect(TBSize, &QSlider::valueChanged, this, Guarded(this, &TFormDuvShape::TBSizeChange));
    connect(TBPosition, &QSlider::valueChanged, this, Guarded(this, &TFormDuvShape::TBPositionChange));
    connect(TBWidth, &QSlider::valueChanged, this, Guarded(this, &TFormDuvShape::TBWidthChange));
    for (QRadioButton* radio : RBBevel)
        connect(radio, &QRadioButton::clicked, this, Guarded(this, &TFormDuvShape::RGBevelClick));
    connect(EBevWidth, &QSpinBox::valueChanged, this, Guarded(this, &TFormDuvShape::EBevWidthChange));
    connect(LBChildren, &QListWidget::currentRowChanged, this, Guarded(this, &TFormDuvShape::LBChildrenClick));
    connect(BAdd, &QPushButton::clicked, this, Guarded(this, &TFormDuvShape::BAddClick));
    connect(BDelete, &QPushButton::clicked, this, Guarded(this, &TFormDuvShape::BDeleteClick));
    connect(CBLayout, &QComboBox::currentIndexChanged, this, Guarded(this, &TFormDuvShape::CBLayoutChange));
    connect(PC1, &QTabWidget::currentChanged, this, Guarded(this, &TFormDuvShape::PC1Change));
    connect(PageBorder, &QTabWidget::currentChanged, this, Guarded(this, &TFormDuvShape::PageBorderChange));
    BColor->OnClick = [this] { BColorClick(); };
}

TFormDuvShape::~TFormDuvShape() = default;

const TControlTable& TFormDuvShape::Table() { return ShapeEditorTable(); }

TFormDuvShape* TFormDuvShape::CreateForShape(QWidget* owner, TDuvCustomShape* shape, QWidget* parent)
{
    auto* editor = new TFormDuvShape(owner);
    // The shape is recorded before the form is embedded, so that it is already known should
    // embedding show the form. Without a parent the form is neither aligned nor embedded, which is
    // how AddShapeEditorTabs uses it.
    editor->shape_ = shape;
    if (parent) {
        editor->SetAlign(alClient);
        EmbedFormWithTag(editor, parent, shape);
    }
    return editor;
}

void TFormDuvShape::RefreshControls(TPersistent* shape)
{
    // An object of another class, or null, leaves shape_ null here, and LoadControls then falls
    // back to the form's tag.
    shape_ = dynamic_cast<TDuvCustomShape*>(shape);
    TDuvEditorForm::RefreshControls(shape_);
    loading_ = false;  // pages moved elsewhere never show this form, yet edit from here on
}

void TFormDuvShape::LoadControls()
{
    // A form that was embedded without CreateForShape, as LBChildrenClick does for a child, has
    // its shape only in the tag. With no shape there either, the controls stay as they are.
    if (!shape_) shape_ = dynamic_cast<TDuvCustomShape*>(Tag());
    if (!shape_) return;
    TDuvCustomShape& s = *shape_;
    SetCheckedQuietly(CBVisible, s.Visible());
    const bool round = s.ShapeStyle() == fosRoundRectangle;
    SetCheckedQuietly(CBRound, round);
    SetValueQuietly(ERoundSize, s.RoundSize());
    ERoundSize->setEnabled(round);
    GBCorners->setEnabled(round);
    // Loading looks at the corners through PeekCorners, which may yield null, and not through
    // GetCorners as CornerChange does. Merely showing a shape thus does not make corners it never
    // had.
    if (TDuvCorners* corners = s.PeekCorners())
        for (int i = 0; i < 4; ++i) SetIndexQuietly(CBCorner[i], static_cast<int>(CornerOf(*corners, i)->Style()));
    SetCheckedQuietly(CBTransparent, s.Transparent());
    // The value indexes the three radio buttons, so it is held to 0 to 2. A bevel value of 3, for
    // example, would check RBBevel[2] instead of reading past the array.
    const int bevel = std::clamp(static_cast<int>(s.Bevel()), 0, 2);
    SetCheckedQuietly(RBBevel[bevel], true);
    SetValueQuietly(EBevWidth, s.BevelWidth());
    SetValueQuietly(TBTransp, s.Transparency());
    LTranspValue->setText(QString::number(s.Transparency()));
    // An embedded editor exists only once its page has been opened. Those already made are pointed
    // at the parts of the current shape; the others receive theirs when PC1Change or
    // PageBorderChange creates them.
    if (frameEditor_) frameEditor_->RefreshControls(&s.Pen());
    if (patternEditor_) patternEditor_->RefreshControls(&s.Brush());
    if (fontEditor_) fontEditor_->RefreshControls(s.Font());
    if (shadowEditor_) shadowEditor_->RefreshControls(s.GetShadow());
    if (embossEditor_) embossEditor_->RefreshControls(s.GetEmboss());
    if (pictureEditor_) pictureEditor_->RefreshControls(s.GetPicture());
    const TShapeCallout* callout = s.PeekShapeCallout();
    // A shape without a callout is shown with the values of a default-made one. This local object
    // only supplies numbers for the controls and is never attached to the shape.
    const TShapeCallout plain;
    if (!callout) callout = &plain;
    SetIndexQuietly(CBSide, static_cast<int>(callout->Side()));
    const std::tuple<QSlider*, QLabel*, int> bars[] = {{TBSize, LSizeValue, callout->Size()},
                                                       {TBPosition, LPositionValue, callout->Position()},
                                                       {TBWidth, LWidthValue, callout->Width()}};
    for (const auto& [bar, label, value] : bars) {
        SetValueQuietly(bar, value);
        label->setText(QString::number(value));
    }
    // The button works on the shape's Color property by name, so it is linked again on every load
    // in case shape_ has changed.
    BColor->LinkProperty(shape_, "Color");
    // This reads the radio buttons, so it has to follow the line that checks the one for the
    // current bevel.
    EnableBevelSize();
}

void TFormDuvShape::FormShow()
{
    // Once the pages have been moved elsewhere, pages_ differs from PC1 and there is no Format
    // page left in PC1 to select.
    if (pages_ == PC1) PC1->setCurrentWidget(TabFormat);
    if (!shape_) shape_ = dynamic_cast<TDuvCustomShape*>(Tag());
    if (shape_) LoadUnderFlag();
    TranslateControl(this);
    // Cleared last, after loading and translating, so that changes made while the form is being
    // prepared are not taken for the user's.
    loading_ = false;
}

void TFormDuvShape::EnableBevelSize()
{
    // RBBevel[0] is None; with it checked there is no bevel whose size could matter, so the size
    // field and its label are both switched off.
    const bool bevelled = !RBBevel[0]->isChecked();
    EBevWidth->setEnabled(bevelled);
    Built().Control("LBevWidth")->setEnabled(bevelled);
}

void TFormDuvShape::BColorClick()
{
    if (!shape_) return;
    // Picking a colour ends transparency. setChecked emits no clicked signal, so
    // CBTransparentClick does not run and the shape has to be told separately.
    CBTransparent->setChecked(false);
    shape_->SetTransparent(false);
}

void TFormDuvShape::CBTransparentClick()
{
    if (shape_) shape_->SetTransparent(CBTransparent->isChecked());
}

void TFormDuvShape::CBVisibleClick()
{
    if (shape_) shape_->SetVisible(CBVisible->isChecked());
}

void TFormDuvShape::TBTranspChange()
{
    if (Idle()) return;
    shape_->SetTransparency(TBTransp->value());
    // The label is read back from the shape, so it shows the value the shape holds and not merely
    // the slider's position.
    LTranspValue->setText(QString::number(shape_->Transparency()));
}

void TFormDuvShape::CBRoundClick()
{
    if (!shape_) return;
    const bool round = CBRound->isChecked();
    // Clearing the box sets the plain rectangle, whatever style the shape had before it was
    // rounded. The size field and the corner group follow the box, since they apply to the round
    // frame.
    shape_->SetShapeStyle(round ? fosRoundRectangle : fosRectangle);
    ERoundSize->setEnabled(round);
    Built().Control("LRoundSize")->setEnabled(round);
    GBCorners->setEnabled(round);
}

void TFormDuvShape::ERoundSizeChange()
{
    // Idle() must also be true while there is no shape, because this and the other handlers that
    // ask it use shape_ without a further test.
    if (!Idle()) shape_->SetRoundSize(ERoundSize->value());
}

void TFormDuvShape::CornerChange(int corner)
{
    // A combo with nothing selected reports index -1, which would be cast to a style that does not
    // exist. Past this test GetCorners is used, so the corners come into being with the user's
    // first choice.
    if (Idle() || CBCorner[corner]->currentIndex() < 0) return;
    CornerOf(*shape_->GetCorners(), corner)->SetStyle(static_cast<TDuvCornerStyle>(CBCorner[corner]->currentIndex()));
}

void TFormDuvShape::CBSideChange()
{
    if (Idle() || CBSide->currentIndex() < 0) return;
    // The index is cast directly, so the choices None, Left, Top, Right, Bottom in the table have
    // to follow the order of TShapeCalloutSide. LoadControls makes the opposite cast.
    shape_->GetShapeCallout()->SetSide(static_cast<TShapeCalloutSide>(CBSide->currentIndex()));
}

// Shared by the three callout sliders: it stores the slider's value through the given setter and
// repeats it in the label beside the slider. The setter is a plain function pointer, so the
// lambdas passed in cannot capture anything and receive the shape as an argument. They reach the
// callout through GetShapeCallout, whereas loading only peeks at it.
void TFormDuvShape::CalloutBarChanged(QSlider* bar, QLabel* value, void (*set)(TDuvCustomShape&, int))
{
    if (Idle()) return;
    set(*shape_, bar->value());
    value->setText(QString::number(bar->value()));
}

void TFormDuvShape::TBSizeChange()
{
    CalloutBarChanged(TBSize, LSizeValue, [](TDuvCustomShape& s, int v) { s.GetShapeCallout()->SetSize(v); });
}

void TFormDuvShape::TBPositionChange()
{
    CalloutBarChanged(TBPosition, LPositionValue, [](TDuvCustomShape& s, int v) { s.GetShapeCallout()->SetPosition(v); });
}

void TFormDuvShape::TBWidthChange()
{
    CalloutBarChanged(TBWidth, LWidthValue, [](TDuvCustomShape& s, int v) { s.GetShapeCallout()->SetWidth(v); });
}

void TFormDuvShape::RGBevelClick()
{
    if (!shape_) return;
    // The button's index is cast to TBevelCut, so None, Lowered, Raised must keep that type's
    // order. Radio buttons under one parent exclude each other, so at most one of the three passes
    // the test.
    for (int i = 0; i < 3; ++i)
        if (RBBevel[i]->isChecked()) shape_->SetBevel(static_cast<TBevelCut>(i));
    EnableBevelSize();
}

void TFormDuvShape::EBevWidthChange()
{
    if (!Idle()) shape_->SetBevelWidth(EBevWidth->value());
}

void TFormDuvShape::PC1Change()
{
    // Runs when a page comes to the front and creates its editor on the first visit; the pointer
    // tests keep later visits from embedding a second one. The comparisons hold after
    // MoveEditorTabs too, because the page widgets themselves are moved and keep their addresses.
    if (!shape_ || !pages_) return;
    QWidget* page = pages_->currentWidget();
    TDuvCustomShape& s = *shape_;
    // Frame is the first border page and so already current when Border is opened. PageBorder then
    // reports no change of its own, and without this call the pen editor would not appear until
    // the user had switched border pages and come back.
    if (page == TabBorder) PageBorderChange();
    else if (page == TabFont && !fontEditor_) {
        // This editor is embedded with the page alone, so the font is handed over in a second
        // step; the other editors receive their part of the shape in Embed.
        fontEditor_ = EmbedFontEditor(TabFont);
        fontEditor_->RefreshControls(s.Font());
    } else if (page == TabPattern && !patternEditor_)
        patternEditor_ = TBrushDialog::Embed(&s.Brush(), TabPattern);
    else if (page == TabShadow && !shadowEditor_) shadowEditor_ = TDuvShadowEditor::Embed(s.GetShadow(), TabShadow);
    else if (page == TabEmboss && !embossEditor_) embossEditor_ = TDuvShadowEditor::Embed(s.GetEmboss(), TabEmboss);
    else if (page == TabPicture && !pictureEditor_)
        pictureEditor_ = TBackImageEditor::Embed(TabPicture, s.GetPicture());
    else if (page == TabChildren) FillChildren();
}

void TFormDuvShape::PageBorderChange()
{
    if (shape_ && PageBorder->currentWidget() == TabFrame && !frameEditor_)
        frameEditor_ = TPenDialog::Embed(&shape_->Pen(), TabFrame);
}

void TFormDuvShape::FillChildren()
{
    // A filled list is left alone, so returning to the page keeps the selected child and its
    // editor.
    if (LBChildren->count() > 0) return;
    SetIndexQuietly(CBLayout, static_cast<int>(shape_->ChildLayout()));
    // With the list's signals blocked, selecting row 0 does not reach LBChildrenClick, so it is
    // called once by hand at the end. A shape without children stops before that and has only its
    // layout shown.
    const QSignalBlocker blocker(LBChildren);
    for (int i = 0; i < shape_->Children()->Count(); ++i) LBChildren->addItem(ChildLine(i));
    if (LBChildren->count() == 0) return;
    LBChildren->setCurrentRow(0);
    LBChildrenClick();
}

void TFormDuvShape::LBChildrenClick()
{
    if (!shape_) return;
    const int row = LBChildren->currentRow();
    // Runs both as the row-change handler and as a direct call from FillChildren and BDeleteClick.
    // The old child editor is always dropped first; row -1, meaning no selection, then leaves the
    // panel empty and the delete button disabled.
    BDelete->setEnabled(row >= 0);
    delete childEditor_;
    childEditor_ = nullptr;
    if (row < 0 || row >= shape_->Children()->Count()) return;
    TDuvCustomShape* child = shape_->Children()->Get(row)->Shape();
    // The child's class names its editor; a class without a registered one gets this editor.
    childEditor_ = CreateEditorFormByName(child->GetEditorClassName(), this);
    // The fallback is this same class, so a child that has children of its own gets a Children
    // page in turn. It receives its shape through the tag set while embedding, not through
    // CreateForShape.
    if (!childEditor_) childEditor_ = new TFormDuvShape(this);
    childEditor_->SetAlign(alClient);
    EmbedFormWithTag(childEditor_, PanelChild, child);
}

void TFormDuvShape::BAddClick()
{
    if (!shape_) return;
    shape_->Children()->Add();
    // The child is added to the shape before its line goes into the list, so Count() - 1 is the
    // new child's index and LBChildrenClick finds it when the row is selected. Adding to two
    // children gives index 2.
    LBChildren->addItem(ChildLine(shape_->Children()->Count() - 1));
    LBChildren->setCurrentRow(LBChildren->count() - 1);
}

void TFormDuvShape::BDeleteClick()
{
    const int row = LBChildren->currentRow();
    if (!shape_ || row < 0) return;
    // The question names the child by its list line, and a refusal returns before anything has
    // been touched.
    if (!ConfirmDelete(LBChildren->item(row)->text().toStdString(), this)) return;
    // The editor goes first: it edits the child about to be freed.
    delete childEditor_;
    childEditor_ = nullptr;
    {
        // Removing the line can move the current row while the list and the children differ in
        // length. Blocking the signal keeps LBChildrenClick from building an editor on the wrong
        // child in between.
        const QSignalBlocker blocker(LBChildren);
        delete LBChildren->takeItem(row);
        shape_->Children()->Delete(row);
    }
    // The selection stays at the same row or moves to the new last one: deleting row 2 of three
    // gives min(2, 1) = 1, and deleting the only child gives min(0, -1) = -1.
    LBChildren->setCurrentRow(std::min(row, LBChildren->count() - 1));
    // The row number may be the same as before, in which case the list emits no signal, so the
    // editor for the child now at that row is requested directly.
    LBChildrenClick();
}

void TFormDuvShape::CBLayoutChange()
{
    // The index is cast to TDuvShapeLayout, so Top Bottom and Left Right must stand in that type's
    // order; -1, for no choice, is ignored.
    if (!Idle() && CBLayout->currentIndex() >= 0)
        shape_->SetChildLayout(static_cast<TDuvShapeLayout>(CBLayout->currentIndex()));
}

// Moves all pages of source behind those already in target, in their old order. If source lies
// inside an editor form, that form is embedded in target as well, so that the object whose
// handlers serve the pages goes along with them.
void MoveEditorTabs(QTabWidget* source, QTabWidget* target)
{
    TDuvEditorForm* form = nullptr;
    // The search climbs through the parents and stops at the nearest editor form. It may find
    // none, and then only the pages are moved.
    for (QWidget* above = source->parentWidget(); above && !form; above = above->parentWidget())
        form = dynamic_cast<TDuvEditorForm*>(above);
    if (form) {
        form->BorderStyle = TFormBorderStyle::bsNone;
        EmbedDialog(form, target);
        form->hide();  // its pages live on in target; the emptied form itself is never shown
        // Scaling happens before the loop, while the pages are still inside the form.
        ScaleToParentForm(form);
        // A shape editor has to learn where its pages now live, or PC1Change would go on asking
        // the emptied PC1 for the current page.
        if (auto* shape = dynamic_cast<TFormDuvShape*>(form)) shape->SetPages(target);
    }
    {
        // Adding a page to an empty tab widget makes it current and would emit currentChanged in
        // the middle of the move.
        const QSignalBlocker blocker(target);
        while (source->count() > 0) {
            // Index 0 is taken each time because the remaining tabs move down after a removal. The
            // caption is read before removeTab, which drops it; the page widget itself is not
            // deleted by removeTab, and addTab gives it its new parent.
            QWidget* page = source->widget(0);
            const QString caption = source->tabText(0);
            source->removeTab(0);
            target->addTab(page, caption);
        }
    }
    target->setCurrentIndex(0);
    if (form) TranslateControl(form);
}

TFormDuvShape* AddShapeEditorTabs(QTabWidget* target, TDuvCustomShape* shape)
{
    // The editor is made without owner or parent, and MoveEditorTabs then finds it by climbing
    // from PC1 and embeds it in target. The returned pointer lets the caller reach the hidden
    // form, for instance to show another shape through RefreshControls.
    TFormDuvShape* editor = TFormDuvShape::CreateForShape(nullptr, shape, nullptr);
    MoveEditorTabs(editor->PC1, target);
    return editor;
}

void DuvCustomShapeEditorInitialization()
{
    // The registered name is the one DuvCustomShapeEditorFinalization removes, so both have to
    // change together.
    RegisterEditorFormClass("TFormDuvShape", &CreateEditorFormOf<TFormDuvShape>, &TFormDuvShape::Table());
}

void DuvCustomShapeEditorFinalization() { UnregisterEditorFormClass("TFormDuvShape"); }

/*
 * Builds the small form that edits how an expand animation grows. Target and Trigger are bound to
 * properties through the control table, while the size goes through handlers written here.
 * LoadControls copies SizeBy into the box, typing stores the arrows' position in the animation,
 * and leaving the box rewrites its text from the stored size. The animation is looked up from Tag
 * at each use, so the form keeps no pointer of its own to it.
 */
#include "chart/tools/widgets/DuvExpandAnimationEdit.h"

#include <QLineEdit>
#include <QToolButton>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/tools/DuvAnimations.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/UpDown.h"

namespace {

const TControlTable& ExpandAnimationEditTable()
{
    using K = TControlKind;
    // Built once, on the first call, and then shared. The size box has no Property, so
    // ESizeByChange has to store its value; Min and Max of the arrows set the range 1 to 1000.
    static const TControlTable table{
        .Name = "ExpandAnimationEdit",
        .Caption = "ExpandAnimationEdit",
        .DesignClient = {260, 110},
        .Edited = &TCustomExpandAnimation::StaticClass,
        .Rows = {
            {.Kind = K::Label, .Name = "LTarget", .Caption = "&Target:", .Place = {8, 12, 70, 16}, .Buddy = "CBTarget"},
            // The items follow the clicked parts' order, so the index is the part.
            {.Kind = K::ComboBox, .Name = "CBTarget", .Accessible = "Target", .Place = {82, 8, 150, 22},
             .Property = "Target",
             .Choices = {"None", "Legend", "Axis", "Series", "Title", "Foot", "Chart Rect", "Series Marks",
                         "Series Pointer", "Sub Title", "Sub Foot", "Axis Title"}},
            {.Kind = K::Label, .Name = "LTrigger", .Caption = "T&rigger:", .Place = {8, 44, 70, 16},
             .Buddy = "CBTrigger"},
            {.Kind = K::ComboBox, .Name = "CBTrigger", .Accessible = "Trigger", .Place = {82, 40, 150, 22},
             .Property = "Trigger", .Choices = {"Mouse Click", "Mouse Over"}},
            {.Kind = K::Label, .Name = "LSizeBy", .Caption = "&Size by:", .Place = {8, 76, 70, 16}, .Buddy = "ESizeBy"},
            {.Kind = K::Edit, .Name = "ESizeBy", .Accessible = "Size by", .Place = {82, 72, 50, 22},
             .Unbound = "takes the number as the arrows beside it hold it; other text keeps the size"},
            {.Kind = K::UpDown, .Name = "UDSizeBy", .Accessible = "Size by arrows", .Place = {132, 70, 18, 26},
             .Buddy = "ESizeBy", .Min = 1, .Max = 1000},
        },
    };
    return table;
}

}  // namespace

TExpandAnimationEdit::TExpandAnimationEdit(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(ExpandAnimationEditTable());
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    ESizeBy = b.Get<QLineEdit>("ESizeBy");
    UDSizeBy = b.Get<TUpDown>("UDSizeBy");
    UDSizeBy->UpButton()->setObjectName("UDSizeByUp");
    UDSizeBy->DownButton()->setObjectName("UDSizeByDown");
    // textChanged also fires when code calls setText, which is why the two places that fill the
    // box block its signals first.
    connect(ESizeBy, &QLineEdit::textChanged, this, Guarded(this, &TExpandAnimationEdit::ESizeByChange));
    connect(ESizeBy, &QLineEdit::editingFinished, this, Guarded(this, &TExpandAnimationEdit::ESizeByExit));
}

const TControlTable& TExpandAnimationEdit::Table() { return ExpandAnimationEditTable(); }

TCustomExpandAnimation* TExpandAnimationEdit::Animation() const
{
    // Null when Tag is empty or holds another class; the callers here test for that before they
    // touch the size.
    return dynamic_cast<TCustomExpandAnimation*>(Tag());
}

void TExpandAnimationEdit::LoadControls()
{
    TDuvEditorForm::LoadControls();
    TCustomExpandAnimation* animation = Animation();
    if (!animation) return;
    const QSignalBlocker quiet(ESizeBy);
    ESizeBy->setText(QString::number(animation->SizeBy));
}

void TExpandAnimationEdit::ESizeByChange()
{
    TCustomExpandAnimation* animation = Animation();
    int typed = 0;
    // Text that is no number keeps the size; a number below the arrows' range takes their least.
    if (!animation || Loading() || !TryStrToInt(ESizeBy->text().trimmed().toStdString(), typed)) return;
    // The parsed number only proves that the text is numeric; what gets stored is the arrows'
    // position. With "abc" in the box the function has already returned and SizeBy stays.
    animation->SizeBy = UDSizeBy->Position();
}

void TExpandAnimationEdit::ESizeByExit()
{
    // The box shows the size the animation holds, not what was typed.
    if (TCustomExpandAnimation* animation = Animation()) {
        // With a stored size of 25 and "abc" left in the box, the text goes back to 25 without
        // running ESizeByChange.
        const QSignalBlocker quiet(ESizeBy);
        ESizeBy->setText(QString::number(animation->SizeBy));
    }
}

void DuvExpandAnimationEditInitialization()
{
    // The name string is the key of the registration, so it must stay the same as the one
    // unregistered below.
    RegisterEditorFormClass("TExpandAnimationEdit", &CreateEditorFormOf<TExpandAnimationEdit>,
                            &TExpandAnimationEdit::Table());
}

void DuvExpandAnimationEditFinalization() { UnregisterEditorFormClass("TExpandAnimationEdit"); }

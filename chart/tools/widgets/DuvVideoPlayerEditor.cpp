/*
 * Edits a TVideoPlayerTool: file, loop and delay are bound through the control table, and the code
 * here plays, stops, counts frames and chooses the picture the frames are shown in. For that
 * choice TargetsOf lists the pictures of one category, FillItems keeps them in items_ and shows
 * their names, and CBItemChange hands the picked one to the tool; SelectTarget goes the other way,
 * from the tool's picture to the controls. While the tool plays, Hook routes its OnFrame through
 * Frame, and Unhook must restore the earlier handler before tool_ changes or the form goes away.
 */
#include "chart/tools/widgets/DuvVideoPlayerEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include "chart/editor/DuvFiltersEditor.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/EditChart.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolsImage.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// The values are the indexes of CBDisplay's Choices, so both must keep the same order: dsLegend is
// 2, as is "Legend". SelectTarget also walks from the first to the last value, so a new one has to
// lie between them.
enum TDisplay { dsAnnotation, dsImageTool, dsLegend, dsTitle, dsWall };

constexpr const char* kDisplayTarget = "chooses the chart part or tool the frames are shown in";

// Playing needs a file name.
bool HasFile(TObject& player) { return !static_cast<TVideoPlayerTool&>(player).FileName().empty(); }

const TControlTable& VideoPlayerEditorTable()
{
    using K = TControlKind;
    // CBItem has no Choices because its entries depend on the chart and on CBDisplay; FillItems
    // supplies them.
    static const TControlTable table{
        .Name = "VideoPlayerEditor",
        .Caption = "VideoPlayerEditor",
        .DesignClient = {260, 290},
        .Edited = &TVideoPlayerTool::StaticClass,
        .Rows = {
            {.Kind = K::Label, .Name = "Label1", .Caption = "&File name:", .Place = {8, 8, 100, 16}, .Buddy = "EName"},
            {.Kind = K::Edit, .Name = "EName", .Accessible = "File name", .Place = {8, 26, 212, 22},
             .Property = "FileName", .WhileTyped = true},
            {.Kind = K::ToolButton, .Name = "SpeedButton1", .Caption = "...", .Hint = "Select AVI file",
             .Place = {224, 25, 26, 24}},
            {.Kind = K::Button, .Name = "BPlay", .Caption = "&Play", .Place = {8, 58, 75, 25}, .EnabledWhen = &HasFile},
            {.Kind = K::Label, .Name = "LFrame", .Caption = "Frame: 0", .Accessible = "Frame",
             .Place = {92, 62, 158, 16}},
            {.Kind = K::CheckBox, .Name = "CBLoop", .Caption = "&Loop", .Place = {8, 92, 80, 20}, .Property = "Loop"},
            {.Kind = K::Label, .Name = "Label2", .Caption = "&Delay:", .Place = {100, 94, 50, 16}, .Buddy = "UDDelay"},
            {.Kind = K::SpinEdit, .Name = "UDDelay", .Accessible = "Delay", .Place = {152, 90, 80, 22},
             .Property = "Delay", .Min = 0, .Max = 32767},
            {.Kind = K::Button, .Name = "Button1", .Caption = "F&ilters...", .Place = {8, 122, 90, 25}},
            {.Kind = K::GroupBox, .Name = "GroupBox1", .Caption = "Display:", .Place = {8, 156, 244, 126}},
            {.Kind = K::RadioButton, .Name = "RBBack", .Caption = "&Background", .Place = {8, 20, 120, 20},
             .Parent = "GroupBox1", .Unbound = kDisplayTarget},
            {.Kind = K::RadioButton, .Name = "RBOther", .Caption = "&Other:", .Place = {8, 46, 70, 20},
             .Parent = "GroupBox1", .Unbound = kDisplayTarget},
            {.Kind = K::ComboBox, .Name = "CBDisplay", .Accessible = "Display", .Place = {80, 45, 150, 22},
             .Parent = "GroupBox1", .Choices = {"Annotation", "Image Tool", "Legend", "Title", "Wall"},
             .Unbound = kDisplayTarget},
            {.Kind = K::ComboBox, .Name = "CBItem", .Accessible = "Item", .Place = {80, 78, 150, 22},
             .Parent = "GroupBox1", .Unbound = kDisplayTarget},
        },
    };
    return table;
}

}  // namespace

TVideoPlayerEditor::TVideoPlayerEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(VideoPlayerEditorTable());
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    SpeedButton1 = b.Get<QToolButton>("SpeedButton1");
    BPlay = b.Get<QPushButton>("BPlay");
    LFrame = b.Get<QLabel>("LFrame");
    Button1 = b.Get<QPushButton>("Button1");
    RBBack = b.Get<QRadioButton>("RBBack");
    RBOther = b.Get<QRadioButton>("RBOther");
    CBDisplay = b.Get<QComboBox>("CBDisplay");
    CBItem = b.Get<QComboBox>("CBItem");
    connect(SpeedButton1, &QToolButton::clicked, this, Guarded(this, &TVideoPlayerEditor::SpeedButton1Click));
    connect(BPlay, &QPushButton::clicked, this, Guarded(this, &TVideoPlayerEditor::BPlayClick));
    connect(Button1, &QPushButton::clicked, this, Guarded(this, &TVideoPlayerEditor::Button1Click));
    connect(RBBack, &QRadioButton::clicked, this, Guarded(this, &TVideoPlayerEditor::RBBackClick));
    connect(RBOther, &QRadioButton::clicked, this, Guarded(this, &TVideoPlayerEditor::RBOtherClick));
    // activated is emitted only when the user picks an entry, unlike currentIndexChanged.
    // RBOtherClick can therefore reset the index in code without CBDisplayChange clearing the
    // tool's picture.
    connect(CBDisplay, &QComboBox::activated, this, Guarded(this, &TVideoPlayerEditor::CBDisplayChange));
    connect(CBItem, &QComboBox::activated, this, Guarded(this, &TVideoPlayerEditor::CBItemChange));
}

// The tool may outlive the form and must not keep a handler that points into it.
TVideoPlayerEditor::~TVideoPlayerEditor() { Unhook(); }

const TControlTable& TVideoPlayerEditor::Table() { return VideoPlayerEditorTable(); }

TCustomChart* TVideoPlayerEditor::Chart() const
{
    // Null without a tool, or when its parent is not a TCustomChart; callers have to test for it.
    return tool_ ? dynamic_cast<TCustomChart*>(tool_->ParentChart()) : nullptr;
}

void TVideoPlayerEditor::Hook()
{
    // Hooking twice would store Frame as oldFrame_ and make Frame call itself endlessly.
    if (hooked_ || !tool_) return;
    oldFrame_ = tool_->OnFrame;
    tool_->OnFrame = TNotifyEvent(this, &TVideoPlayerEditor::Frame);
    hooked_ = true;
}

void TVideoPlayerEditor::Unhook()
{
    // oldFrame_ is put back only if Hook took it; otherwise an empty or outdated handler would
    // replace the tool's own.
    if (hooked_ && tool_) tool_->OnFrame = oldFrame_;
    hooked_ = false;
}

void TVideoPlayerEditor::Frame(TObject* sender)
{
    // The handler found by Hook is called first, so hooking does not silence it.
    if (oldFrame_) oldFrame_(sender);
    if (tool_)
        LFrame->setText(QString("%1 / %2").arg(tool_->Position()).arg(tool_->LastFrame() - tool_->FirstFrame()));
}

bool TVideoPlayerEditor::FormCloseQuery()
{
    // A closed form need not be destroyed, so the handler is given back here as well as in the
    // destructor. Closing is never refused.
    Unhook();
    return true;
}

void TVideoPlayerEditor::FormShow()
{
    auto* tool = dynamic_cast<TVideoPlayerTool*>(Tag());
    if (tool != tool_) {
        // Must precede the assignment, since Unhook restores the handler of whatever tool_ refers
        // to.
        Unhook();
        tool_ = tool;
    }
    TDuvEditorForm::FormShow();
}

void TVideoPlayerEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    if (!tool_) return;
    // The caption is also the state BPlayClick tests, so it has to be set from the tool with
    // exactly these strings.
    BPlay->setText(tool_->Playing() ? "Stop" : "&Play");
    if (tool_->Playing()) Hook();
    // SelectTarget uses tool_ without a test of its own and relies on the return above.
    SelectTarget();
}

// Lists the pictures of one category, each with its name and the owner to pass to SetPicture: the
// tool itself for annotations and images, the chart for its own parts. Without a chart, or for a
// display outside the enum such as -1, the list is empty.
std::vector<TVideoPlayerEditor::TTarget> TVideoPlayerEditor::TargetsOf(int display) const
{
    TCustomChart* chart = Chart();
    if (!chart) return {};
    std::vector<TTarget> targets;
    switch (display) {
    case dsAnnotation:
    case dsImageTool:
        for (int i = 0; i < chart->Tools()->Count(); ++i) {
            TDuvCustomTool* tool = chart->Tools()->GetTool(i);
            // Tools of other kinds are skipped, so a target's index counts only matching tools: an
            // image tool placed after two annotations is image target 0.
            if (auto* annotation = dynamic_cast<TAnnotationTool*>(tool); annotation && display == dsAnnotation)
                targets.push_back({annotation->Name(), annotation->Shape().GetPicture(), annotation});
            else if (auto* image = dynamic_cast<TChartImageTool*>(tool); image && display == dsImageTool)
                targets.push_back({image->Name(), image->Picture(), image});
        }
        break;
    case dsLegend:
        targets.push_back({"Legend", chart->Legend()->GetPicture(), chart});
        break;
    case dsTitle:
        targets = {{"Title", chart->Title()->GetPicture(), chart},
                   {"SubTitle", chart->SubTitle()->GetPicture(), chart},
                   {"Footer", chart->Foot()->GetPicture(), chart},
                   {"SubFoot", chart->SubFoot()->GetPicture(), chart}};
        break;
    case dsWall: {
        TChartEditorServices& services = ChartEditorServices();
        targets = {{services.TranslateString("Back"), chart->BackWall()->GetPicture(), chart},
                   {services.TranslateString("Bottom"), chart->BottomWall()->GetPicture(), chart},
                   {services.TranslateString("Left"), chart->LeftWall()->GetPicture(), chart},
                   {services.TranslateString("Right"), chart->RightWall()->GetPicture(), chart}};
        break;
    }
    default:
        break;
    }
    return targets;
}

// Keeps items_ and CBItem in step, so that row i of the list is items_[i], which CBItemChange
// depends on. Passing -1 empties both, and in every case no row is left selected.
void TVideoPlayerEditor::FillItems(int display)
{
    items_ = TargetsOf(display);
    const QSignalBlocker quiet(CBItem);
    CBItem->clear();
    for (const TTarget& target : items_) CBItem->addItem(QString::fromStdString(target.Name));
    CBItem->setCurrentIndex(-1);
}

void TVideoPlayerEditor::SelectTarget()
{
    TCustomChart* chart = Chart();
    TDuvPicture* target = tool_->Picture();
    // Two cases count as background: the tool draws into the chart's back image, or it has no
    // picture and the back image is not set inside.
    const bool background = chart && (target == chart->PeekBackImage() || (!target && !chart->BackImageInside()));
    const QSignalBlocker quietBack(RBBack), quietOther(RBOther), quietDisplay(CBDisplay);
    RBBack->setChecked(background);
    RBOther->setChecked(!background);
    CBDisplay->setEnabled(!background);
    CBItem->setEnabled(!background);
    CBDisplay->setCurrentIndex(-1);
    FillItems(-1);
    if (background) return;
    if (!target) {
        // A back image drawn inside the walls: offered as the back wall.
        CBDisplay->setCurrentIndex(dsWall);
        FillItems(dsWall);
        const QSignalBlocker quietItem(CBItem);
        // FillItems leaves nothing selected; row 0 is "Back", the first wall TargetsOf lists.
        CBItem->setCurrentIndex(0);
        return;
    }
    // Finds the tool's picture by comparing pointers, category by category. The footer's picture,
    // for example, is met at display dsTitle with i 2, giving "Title" and "Footer". If nothing
    // matches, both lists stay enabled with no selection.
    for (int display = dsAnnotation; display <= dsWall; ++display) {
        const std::vector<TTarget> targets = TargetsOf(display);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (targets[i].Picture != target) continue;
            CBDisplay->setCurrentIndex(display);
            FillItems(display);
            const QSignalBlocker quietItem(CBItem);
            CBItem->setCurrentIndex(static_cast<int>(i));
            // The legend is a single target, so there is nothing to choose; CBDisplayChange does
            // the same.
            CBItem->setEnabled(display != dsLegend);
            return;
        }
    }
}

void TVideoPlayerEditor::SpeedButton1Click()
{
    TFileDialogOptions dialog;
    // The reader plays AVI files alone.
    dialog.Filter = std::string(DuvMsgAVIFile) + "|*.avi";
    dialog.FileName = tool_ ? tool_->FileName() : std::string();
    // A cancelled dialog leaves the tool's name alone. tool_ is tested after the dialog, since the
    // form can be used without a tool.
    if (!UiServices().OpenFileDialog(dialog) || !tool_) return;
    tool_->SetFileName(dialog.FileName);
}

void TVideoPlayerEditor::BPlayClick()
{
    if (!tool_) return;
    // The caption decides between starting and stopping, so a change to its text must be made here
    // and in LoadControls alike.
    if (BPlay->text() == "&Play") {
        tool_->Play();
        Hook();
        BPlay->setText("Stop");
    } else {
        tool_->Stop();
        Unhook();
        BPlay->setText("&Play");
        LFrame->clear();
    }
}

void TVideoPlayerEditor::Button1Click()
{
    // The filter editor gets a pointer to the tool's own filters, not to a copy.
    if (tool_) EditPictureFilters(this, tool_->FrameBitmap(), &tool_->Filters());
}

void TVideoPlayerEditor::RBBackClick()
{
    TCustomChart* chart = Chart();
    if (!tool_ || !chart) return;
    TBackImage* back = chart->GetBackImage();
    // Keeps the back image out of the walls, which is also what SelectTarget requires to show a
    // tool without a picture as background.
    back->SetInside(false);
    tool_->SetPicture(back, chart);
    CBDisplay->setEnabled(false);
    CBItem->setEnabled(false);
}

void TVideoPlayerEditor::RBOtherClick()
{
    CBDisplay->setEnabled(true);
    CBDisplay->setCurrentIndex(-1);
    // Only the category list is enabled; the item list is emptied until a category is picked. The
    // tool keeps its present picture until then.
    FillItems(-1);
}

void TVideoPlayerEditor::CBDisplayChange()
{
    if (!tool_) return;
    // The former target is let go as soon as the category changes, so the tool has no picture
    // until an item is picked. The legend, having one item, is assigned at once below.
    tool_->SetPicture(nullptr, nullptr);
    const int display = CBDisplay->currentIndex();
    CBItem->setEnabled(true);
    FillItems(display);
    if (display == dsLegend && !items_.empty()) {
        tool_->SetPicture(items_[0].Picture, items_[0].Owner);
        CBItem->setEnabled(false);
    }
}

void TVideoPlayerEditor::CBItemChange()
{
    const int index = CBItem->currentIndex();
    // The index is -1 while nothing is selected, and must stay within items_.
    if (tool_ && index >= 0 && index < static_cast<int>(items_.size()))
        tool_->SetPicture(items_[static_cast<std::size_t>(index)].Picture, items_[static_cast<std::size_t>(index)].Owner);
}

void DuvVideoPlayerEditorInitialization()
{
    RegisterEditorFormClass("TVideoPlayerEditor", &CreateEditorFormOf<TVideoPlayerEditor>,
                            &TVideoPlayerEditor::Table());
}

void DuvVideoPlayerEditorFinalization() { UnregisterEditorFormClass("TVideoPlayerEditor"); }

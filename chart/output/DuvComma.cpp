/*
 * Runs a button bar that steers one panel. The base class keeps the row of controls, lays it out
 * along or down the bar and listens to the panel; the commander adds the standard buttons and
 * turns drags on the panel into rotating, moving, zooming, depth changes or exploding a pie slice.
 * A click settles which button is down, and later mouse events arrive through PanelEvent and
 * choose their step from that button and the modifier keys. Drag state is set at mouse down and
 * cleared at mouse up. Whoever shows the bar learns of changes through OnControlsChanged.
 */
#include "chart/output/DuvComma.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/DuvPanelExtended.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/DuvViewAngles.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/DuvConst.h"
#include "chart/output/DuvEditPro.h"
#include "chart/output/OutputUnits.h"
#include "chart/series/SeriesCircled.h"
#include "chart/series/SeriesPie.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

namespace {

// Layout in pixels: the first control stands at 4, a separator moves the position on by 6 and
// anything else by 29, which leaves 4 between buttons of 25.
constexpr int kFirstPlace = 4;
constexpr int kSeparatorStep = 6;
constexpr int kControlStep = 29;
constexpr int kButtonSize = 25;
constexpr int kLabelTop = 12;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Group 0 marks a plain push button; buttons sharing another group number raise each other when
// pressed.
struct TButtonRow {
    int Code;
    int Group;
    const char* Glyph;
    const char* Hint;
};

// Code, speed-button group, glyph resource and hint of every button.
constexpr TButtonRow kButtons[] = {
    {dcNormal, 1, "DuvNormal", "Normal"}, {dcRotate, 1, "DuvRotate", "Rotate"}, {dcMove, 1, "DuvMove", "Move"},
    {dcZoom, 1, "DuvZoom", "Zoom"},       {dcDepth, 1, "DuvDepth", "Depth"},    {dcEdit, 0, "DuvEdit", "Edit"},
    {dcPrint, 0, "DuvPrint", "Print"},    {dcCopy, 0, "DuvCopy", "Copy"},       {dcSave, 0, "DuvSave", "Save"},
    {dc3D, 2, "DuvView3D", "3D"},
};

const TButtonRow* ButtonRow(int code)
{
    for (const TButtonRow& row : kButtons)
        if (row.Code == code) return &row;
    // Separators and labels have no row, so null is a normal answer here.
    return nullptr;
}

std::string Format(const char* format, int a)
{
    // The format must take exactly one int; longer text is cut at 127 characters instead of
    // overrunning the buffer.
    char text[128];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

std::string Format(const char* format, int a, int b)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string Format(const char* format, const std::string& a)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a.c_str());
    return text;
}

// The angle of a point around a centre, degrees counterclockwise with the screen's y axis up.
double DegreesAround(int x, int y, int xCenter, int yCenter)
{
    // A point 10 right of and 10 above the centre gives 45; results lie between -180 and 180, so
    // callers have to deal with the jump there.
    return std::atan2(static_cast<double>(yCenter - y), static_cast<double>(x - xCenter)) * kDegreesPerRadian;
}

}  // namespace

// ---------------------------------------------------------------- TCustomDuvCommander

TCustomDuvCommander::TCustomDuvCommander(TComponent* owner) : TCustomPanelNoCaption(owner)
{
    // A height of 33 holds a 25-pixel button with 4 free above and below.
    SetBounds(Left(), Top(), 400, 33);
}

TCustomDuvCommander::~TCustomDuvCommander()
{
    // The flag has to come first: it keeps SetPanel below from enabling buttons that are already
    // gone.
    SetStateFlags(csDestroying, true);
    OnControlsChanged = nullptr;
    RemoveControls();
    gradient_.reset();
    SetPanel(nullptr);
}

void TCustomDuvCommander::DeclareProperties(TPropertyDeclarer<TCustomDuvCommander>& p)
{
    using C = TCustomDuvCommander;
    p.Object("Gradient", &C::GetGradient, &C::SetGradient).Peek(&C::PeekGradient);
    p.Component("Panel", &C::Panel, &C::SetPanel);
    p.Boolean("Vertical", &C::Vertical, &C::SetVertical).Default(false);
}

void TCustomDuvCommander::SetPanel(TCustomDuvPanel* panel)
{
    // Setting the same panel again must not add the bar to its listeners twice.
    if (panel_ == panel) return;
    // A panel on its way out is still whole: it takes the listener off its list.
    if (panel_) panel_->RemoveListener(this);
    panel_ = panel;
    if (panel_) panel_->AddListener(this);
    if (!HasState(csDestroying)) EnableButtons(panel_ != nullptr);
}

void TCustomDuvCommander::Notification(TComponent* component, TOperation operation)
{
    TCustomPanelNoCaption::Notification(component, operation);
    // Going through SetPanel also takes the listener off and turns the buttons off.
    if (operation == TOperation::opRemove && component == panel_) SetPanel(nullptr);
}

void TCustomDuvCommander::SetVertical(bool value)
{
    if (vertical_ == value) return;
    vertical_ = value;
    // Only a bar docked at the top or left changes sides; other alignments stay.
    if (Align() == alTop || Align() == alLeft) SetAlign(vertical_ ? alLeft : alTop);
    // The label's visibility is settled first, so the change that PlaceControls announces shows
    // both the new places and the right label.
    VerticalChanged();
    PlaceControls();
}

TDuvGradient* TCustomDuvCommander::GetGradient()
{
    // Made on first use. The callback holds this bar, so the gradient must not outlive it.
    if (!gradient_) gradient_ = std::make_unique<TDuvGradient>([this](TObject*) { Invalidate(); });
    return gradient_.get();
}

void TCustomDuvCommander::SetGradient(const TDuvGradient* value)
{
    // Null removes the gradient; the repaint is asked for by hand because no gradient is left to
    // report the change.
    if (!value) {
        gradient_.reset();
        Invalidate();
        return;
    }
    GetGradient()->Assign(value);
}

// Places one control and moves x on to the next. x is the distance along the bar, so a vertical
// bar uses it as Top. For example, on a horizontal bar a button at 4 puts a following separator at
// 33 and the button after that at 39.
void TCustomDuvCommander::PlaceControl(TCommanderControl& control, int& x) const
{
    switch (control.Kind) {
    case TCommanderControlKind::ckSeparator:
        // A line across the bar: down a horizontal bar, along a vertical one.
        control.Left = vertical_ ? kFirstPlace : x;
        control.Top = vertical_ ? x : kFirstPlace;
        // Leaves 4 pixels free at each end; the lower limit of 0 keeps a very narrow bar from
        // giving a negative length.
        control.Width = vertical_ ? std::max(0, Width() - 8) : 2;
        control.Height = vertical_ ? 2 : std::max(0, Height() - 8);
        x += kSeparatorStep;
        return;
    case TCommanderControlKind::ckLabel:
        // A label gets a position only; its width and height are not touched here.
        control.Left = vertical_ ? kFirstPlace : x;
        control.Top = vertical_ ? x : kLabelTop;
        break;
    case TCommanderControlKind::ckButton:
        control.Left = vertical_ ? kFirstPlace : x;
        control.Top = vertical_ ? x : kFirstPlace;
        control.Width = control.Height = kButtonSize;
        break;
    }
    x += kControlStep;
}

// Appends one control to the row and returns it. The row keeps owning pointers, so the result
// stays valid while the row grows, until RemoveControls.
TCommanderControl* TCustomDuvCommander::AddControl(int code)
{
    auto control = std::make_unique<TCommanderControl>();
    control->Code = code;
    if (code == dcSeparator) {
        control->Kind = TCommanderControlKind::ckSeparator;
    } else if (code == dcLabel) {
        control->Kind = TCommanderControlKind::ckLabel;
    } else if (const TButtonRow* row = ButtonRow(code)) {
        control->GroupIndex = row->Group;
        control->Glyph = row->Glyph;
        control->Hint = row->Hint;
    }
    // Adds up the same steps as PlaceControl does: after one button and one separator the next
    // place is 4 + 29 + 6 = 39.
    int x = kFirstPlace;
    for (const auto& placed : controls_)
        x += placed->Kind == TCommanderControlKind::ckSeparator ? kSeparatorStep : kControlStep;
    if (control->Kind == TCommanderControlKind::ckSeparator) {
        // Made as a line down the bar, 2 pixels from its top.
        control->Left = vertical_ ? kFirstPlace : x;
        control->Top = vertical_ ? x : 2;
        control->Width = vertical_ ? std::max(0, Width() - 4) : 2;
        control->Height = vertical_ ? 2 : std::max(0, Height() - 4);
    } else {
        PlaceControl(*control, x);
    }
    controls_.push_back(std::move(control));
    return controls_.back().get();
}

void TCustomDuvCommander::RemoveControls()
{
    while (!controls_.empty()) {
        // Called while the control still exists, so a derived class can drop its own pointers to
        // it before it is freed.
        ControlRemoved(controls_.back().get());
        controls_.pop_back();
    }
}

void TCustomDuvCommander::PlaceControls()
{
    // Hidden controls are laid out too and keep their space in the row.
    int x = kFirstPlace;
    for (const auto& control : controls_) PlaceControl(*control, x);
    ControlsChanged();
}

void TCustomDuvCommander::ControlsChanged()
{
    if (OnControlsChanged) OnControlsChanged();
}

void TCustomDuvCommander::EnableButtons(bool enabled)
{
    // The base treats every control alike; TDuvCommander overrides this to decide button by
    // button.
    for (const auto& control : controls_) control->Enabled = enabled;
    ControlsChanged();
}

void TCustomDuvCommander::PanelEvent(TDuvEvent& event)
{
    if (auto* mouse = dynamic_cast<TDuvMouseEvent*>(&event)) {
        switch (mouse->Event) {
        case TMouseEventKind::Down:
            // Kept for the moves that follow, which are judged by the button that began the drag.
            lastButton_ = mouse->Button;
            DoMouseDown(mouse->X, mouse->Y);
            break;
        case TMouseEventKind::Up: DoMouseUp(); break;
        case TMouseEventKind::Move: DoMouseMove(mouse->X, mouse->Y, mouse->Shift); break;
        }
        // While the bar claims the mouse, an event nobody has taken yet is answered here, so the
        // panel does not zoom or scroll as well.
        if (!mouse->Taken() && !PanelMouseAllowed()) mouse->Reply = TEventReply::CancelChart;
        return;
    }
    // A change of the 3D view may come from elsewhere; the refresh brings the 3D button back in
    // line with the panel.
    if (dynamic_cast<TDuvView3DEvent*>(&event)) EnableButtons(panel_ != nullptr);
}

void TCustomDuvCommander::SetBounds(int left, int top, int width, int height)
{
    // Compared before the base call changes the size. A mere move needs no new layout, since
    // places are relative to the bar.
    const bool resized = width != Width() || height != Height();
    TCustomPanelNoCaption::SetBounds(left, top, width, height);
    if (resized && !controls_.empty()) PlaceControls();
}

void TCustomDuvCommander::Loaded()
{
    TCustomPanelNoCaption::Loaded();
    // The model has no parent window: the owner (the form holding the bar) stands for it.
    if (!panel_ && Owner()) {
        if (auto* panel = dynamic_cast<TCustomDuvPanel*>(Owner())) {
            SetPanel(panel);
        } else {
            // Takes the first panel among the owner's components; the loop ends once panel_ is
            // set.
            for (int i = 0; i < Owner()->ComponentCount() && !panel_; ++i)
                if (auto* owned = dynamic_cast<TCustomDuvPanel*>(Owner()->Components(i))) SetPanel(owned);
        }
    }
    // Also runs when no panel was found, which turns the buttons off.
    EnableButtons(panel_ != nullptr);
}

// ---------------------------------------------------------------- TDuvCommander

TDuvCommander::TDuvCommander(TComponent* owner) : TCustomDuvCommander(owner)
{
    CreateButtons(StandardButtons());
}

TDuvCommander::~TDuvCommander()
{
    // The row is emptied here and not left to the base destructor: by then this class's
    // ControlRemoved and its refs_ no longer exist.
    SetStateFlags(csDestroying, true);
    OnControlsChanged = nullptr;
    RemoveControls();
    SetPanel(nullptr);
}

void TDuvCommander::DeclareProperties(TPropertyDeclarer<TDuvCommander>& p)
{
    using C = TDuvCommander;
    p.Component("ChartEditor", &C::ChartEditor, &C::SetChartEditor);
    p.Boolean("EnablePieExploding", &C::EnablePieExploding).Default(true);
    p.Boolean("LabelValues", &C::LabelValues, &C::SetLabelValues).Default(true);
    p.Component("Previewer", &C::Previewer, &C::SetPreviewer);
    p.Integer("RotateInertia", &C::RotateInertia).Default(3);
    p.Event("OnEditedChart", &C::OnEditedChart);
    p.Event("OnSetLabel", &C::OnSetLabel);
}

const std::vector<int>& TDuvCommander::StandardButtons()
{
    // The order on the bar. Ten buttons and two separators come before the label, so on a
    // horizontal bar it starts at 4 + 290 + 12 = 306.
    static const std::vector<int> codes = {dcNormal, dcSeparator, dcRotate, dcMove,  dcZoom, dcDepth, dc3D,
                                           dcSeparator, dcEdit, dcPrint, dcCopy, dcSave, dcLabel};
    return codes;
}

void TDuvCommander::SetChartEditor(TComponent* value)
{
    chartEditor_ = value;
    // CanEdit depends on the editor component, so the button has to be judged again.
    RefreshEditButton();
}

void TDuvCommander::RefreshEditButton()
{
    TCommanderControl* edit = Button(dcEdit);
    if (!edit || HasState(csDestroying)) return;
    edit->Enabled = CanEdit();
    ControlsChanged();
}

void TDuvCommander::SetPreviewer(TComponent* value)
{
    // No button state depends on the previewer; it is looked at only when Print is clicked.
    previewer_ = value;
}

void TDuvCommander::Notification(TComponent* component, TOperation operation)
{
    TCustomDuvCommander::Notification(component, operation);
    if (operation != TOperation::opRemove || component != chartEditor_) return;
    // The reference would clear only after this round: the button must see the editor gone.
    chartEditor_ = nullptr;
    RefreshEditButton();
}

void TDuvCommander::VerticalChanged()
{
    // The label shows only on a horizontal bar with label values switched on; SetLabelValues
    // relies on the same rule.
    if (TCommanderControl* label = ValueLabel()) label->Visible = labelValues_ && !Vertical();
}

void TDuvCommander::SetLabelValues(bool value)
{
    labelValues_ = value;
    VerticalChanged();
    ControlsChanged();
}

void TDuvCommander::CreateButtons(const std::vector<int>& codes)
{
    RemoveControls();
    for (const int code : codes) {
        TCommanderControl* control = AddControl(code);
        // Separators stay out because a row may hold several. For a code given twice, the last
        // control is the one remembered.
        if (code != dcSeparator && code >= 0 && code < kDuvCommanderCodeCount) refs_[code] = control;
        if (control->Kind == TCommanderControlKind::ckLabel) control->Visible = labelValues_ && !Vertical();
    }
    EnableButtons(Panel() != nullptr);
    // Starting with Normal down means no drag mode is active until the user picks one.
    if (TCommanderControl* normal = Button(dcNormal)) normal->Down = true;
    ControlsChanged();
}

void TDuvCommander::ControlRemoved(TCommanderControl* control)
{
    // Clears each slot that points at the control; one left behind would dangle once the control
    // is freed.
    for (TCommanderControl*& ref : refs_)
        if (ref == control) ref = nullptr;
}

// Judges buttons by what the panel can do. Separators and the label are left alone, and every
// button may be missing, since a row can be made from other codes.
void TDuvCommander::EnableButtons(bool enabled)
{
    for (const int code : {dcRotate, dcMove, dcZoom, dcNormal, dcCopy, dcSave, dcPrint, dc3D})
        if (TCommanderControl* button = Button(code)) button->Enabled = enabled;
    TCustomDuvPanel* panel = Panel();
    const bool axisPanel = dynamic_cast<TCustomAxisPanel*>(panel) != nullptr;
    if (TCommanderControl* edit = Button(dcEdit)) edit->Enabled = enabled && CanEdit();
    // Depth needs an axis panel, and so does Save, whose value from the loop is narrowed in the
    // next step.
    if (TCommanderControl* depth = Button(dcDepth)) depth->Enabled = enabled && axisPanel;
    if (TCommanderControl* save = Button(dcSave)) save->Enabled = enabled && axisPanel;
    // Down follows the panel's real state; without a panel it stays as it was.
    if (TCommanderControl* view3D = Button(dc3D); view3D && panel) view3D->Down = panel->View3D();
    ControlsChanged();
}

bool TDuvCommander::IsDown(int code) const
{
    const TCommanderControl* button = Button(code);
    return button && button->Down;
}

bool TDuvCommander::ModeActive() const
{
    return IsDown(dcRotate) || IsDown(dcMove) || IsDown(dcZoom) || IsDown(dcDepth);
}

// With a drag mode on, drags belong to the bar; otherwise the panel keeps its own zoom and scroll.
bool TDuvCommander::PanelMouseAllowed() { return !ModeActive(); }

bool TDuvCommander::FullRotation() const { return Panel() && Panel()->Canvas().SupportsFullRotation(); }

std::string TDuvCommander::PanelWord() const
{
    return dynamic_cast<TCustomAxisPanel*>(Panel()) ? "Chart" : "Panel";
}

void TDuvCommander::SetLabelText(const std::string& text)
{
    std::string shown = text;
    // The handler gets the working copy and runs even when the label is hidden or does not exist.
    if (OnSetLabel) OnSetLabel(this, shown);
    TCommanderControl* label = ValueLabel();
    if (!label) return;
    if (!labelValues_ || Vertical()) {
        // The caption keeps its former text while the label is hidden.
        label->Visible = false;
    } else {
        label->Visible = true;
        label->Caption = shown;
    }
    ControlsChanged();
}

// ---------------------------------------------------------------- clicks

void TDuvCommander::ClickButton(int code)
{
    TCommanderControl* button = Button(code);
    if (!button || !button->Enabled || button->Kind != TCommanderControlKind::ckButton) return;
    if (button->GroupIndex != 0) {
        // Speed buttons of a group: pressing one raises the others; pressing the one down raises
        // it when the group may be all up.
        if (button->Down) {
            if (button->AllowAllUp) button->Down = false;
        } else {
            for (const auto& other : Controls())
                if (other->GroupIndex == button->GroupIndex) other->Down = false;
            button->Down = true;
        }
        ControlsChanged();
    }
    // Comes after the down states are settled, because the 3D action reads the button to learn
    // which view is wanted.
    ButtonAction(code);
}

void TDuvCommander::ButtonAction(int code)
{
    TCustomDuvPanel* panel = Panel();
    switch (code) {
    case dcNormal: {
        bool pie = false;
        // One active circled series is enough for the pie hint; inactive ones do not count.
        // Without a chart, or with exploding switched off, the zoom hint is shown.
        if (auto* chart = dynamic_cast<TCustomChart*>(panel); chart && EnablePieExploding)
            for (int i = 0; i < chart->CountSeries() && !pie; ++i) {
                TCustomChartSeries* series = chart->GetSeries(i);
                pie = series->Active() && dynamic_cast<TCircledSeries*>(series);
            }
        SetLabelText(pie ? "Drag a Pie Slice to Explode it" : "Drag Left button to Zoom, Right button to Scroll");
        return;
    }
    case dcRotate: SetLabelText(Format("Drag %s to Rotate", PanelWord())); return;
    case dcMove: SetLabelText(Format("Drag %s to Move", PanelWord())); return;
    case dcZoom: SetLabelText(Format("Drag %s to Zoom", PanelWord())); return;
    case dcDepth: SetLabelText(Format("Drag %s to resize 3D", PanelWord())); return;
    case dcEdit: EditClick(); return;
    case dcPrint:
        if (!panel) return;
        if (previewer_)
            ChartEditorServices().ExecuteChartComponent(*previewer_);
        else
            ChartEditorServices().ShowPreview(Owner(), *panel);
        return;
    case dcCopy:
        if (panel) panel->CopyBitmapToClipboard();
        return;
    case dcSave:
        if (auto* chart = dynamic_cast<TCustomChart*>(panel)) ChartEditorServices().SaveChartAs(*chart);
        return;
    case dc3D:
        if (panel) panel->SetView3D(IsDown(dc3D));
        return;
    default: return;
    }
}

// An assigned editor component is enough for any panel. Otherwise the panel named by
// GetPanelToEdit decides, with charts tested first, so a type that is both is treated as a chart.
// EditClick tests in the same order and the two must stay in step.
bool TDuvCommander::CanEdit() const
{
    TCustomDuvPanel* panel = Panel();
    if (!panel) return false;
    if (chartEditor_) return true;
    TCustomDuvPanel* edited = panel->GetPanelToEdit();
    if (dynamic_cast<TCustomChart*>(edited)) return ChartEditorServices().CanEditChart();
    if (dynamic_cast<TCustomDuvPanelExtended*>(edited)) return ChartEditorServices().CanEditGradient();
    return false;
}

void TDuvCommander::EditClick()
{
    TCustomDuvPanel* panel = Panel();
    if (!panel) return;
    TChartEditorServices& services = ChartEditorServices();
    if (chartEditor_) {
        services.ExecuteChartComponent(*chartEditor_);
    } else {
        TCustomDuvPanel* edited = panel->GetPanelToEdit();
        if (auto* chart = dynamic_cast<TCustomChart*>(edited)) {
            if (services.CanEditChart()) {
                services.EditChart(Owner(), *chart);
                if (OnEditedChart) OnEditedChart(this, chart);
            }
        } else if (auto* extended = dynamic_cast<TCustomDuvPanelExtended*>(edited)) {
            if (services.CanEditGradient()) services.EditGradient(Owner(), *extended->GetGradient());
        }
    }
    // The editor may have switched the 3D view, so the button is read back from the panel.
    if (TCommanderControl* view3D = Button(dc3D)) {
        view3D->Down = panel->View3D();
        ControlsChanged();
    }
}

// ---------------------------------------------------------------- mouse

TCircledSeries* TDuvCommander::GrabbedSeries() const { return grabbed_; }

// The circled series under the pointer wins. When the point misses, the first active one is used,
// so a pie can be turned by dragging anywhere on the chart.
TCircledSeries* TDuvCommander::CircledSeriesAt(int x, int y) const
{
    auto* chart = dynamic_cast<TCustomChart*>(Panel());
    if (!EnablePieExploding || !chart) return nullptr;
    const TChartHitResult part = chart->LocateChartPart({x, y});
    if (part.Part == cpSeries)
        if (auto* circled = dynamic_cast<TCircledSeries*>(part.ASeries)) return circled;
    for (int i = 0; i < chart->CountSeries(); ++i) {
        TCustomChartSeries* series = chart->GetSeries(i);
        if (!series->Active()) continue;
        if (auto* circled = dynamic_cast<TCircledSeries*>(series)) return circled;
    }
    return nullptr;
}

void TDuvCommander::DoMouseDown(int x, int y)
{
    const bool mode = ModeActive();
    // With a mode on and a canvas that rotates fully, the whole view is turned and no series is
    // grabbed.
    grabbed_ = mode && FullRotation() ? nullptr : CircledSeriesAt(x, y);
    // Without a mode only a pie starts a drag, to explode a slice; any other press is left to the
    // panel.
    if (!dynamic_cast<TPieSeries*>(grabbed_.Get()) && !mode) return;
    dragging_ = true;
    last_ = {x, y};
    // -1 means no slice under the pointer: ExplodeStep then does nothing, and without a mode the
    // panel keeps its own mouse handling.
    grabbedSlice_ = grabbed_ ? grabbed_->PointAtScreen(x, y) : -1;
    // The panel's own zoom and scroll stay out of a drag this bar takes; the window keeps the
    // mouse while the button is down.
    if (TCustomDuvPanel* panel = Panel(); panel && (grabbedSlice_ != -1 || mode))
        panel->ReplyToMouse(TEventReply::CancelChart);
}

void TDuvCommander::DoMouseUp()
{
    // Has to come before dragging_ is cleared, as the repaint is wanted only after a drag.
    if (dragging_ && RotateInertia > 0 && Panel()) Panel()->Invalidate();
    grabbed_ = nullptr;
    moved_ = false;
    dragging_ = false;
    grabbedSlice_ = -1;
}

void TDuvCommander::DoMouseMove(int x, int y, TShiftState shift)
{
    if (!dragging_ || !Panel()) return;
    // Off during the step, so a move arriving while handlers run cannot start a second step inside
    // this one; the guard turns it on again however the method is left.
    dragging_ = false;
    const TScopeGuard again([this] { dragging_ = true; });
    moved_ = false;
    const bool ctrl = shift.Contains(ssCtrl), shifted = shift.Contains(ssShift);
    // Without a mode the drag explodes a slice. The right button moves in every mode; with another
    // button, Ctrl and Shift borrow a neighbour's step, so in rotate mode Ctrl zooms and Shift
    // moves. Depth ignores both keys.
    if (!ModeActive()) ExplodeStep(x, y);
    else if (LastMouseButton() == mbRight) MoveStep(x, y);
    else if (IsDown(dcRotate)) {
        if (ctrl) ZoomStep(y);
        else if (shifted) MoveStep(x, y);
        else RotateStep(x, y, shift);
    } else if (IsDown(dcMove)) {
        if (ctrl) ZoomStep(y);
        else if (shifted) RotateStep(x, y, shift);
        else MoveStep(x, y);
    } else if (IsDown(dcZoom)) {
        if (ctrl) RotateStep(x, y, shift);
        else if (shifted) MoveStep(x, y);
        else ZoomStep(y);
    } else if (IsDown(dcDepth)) {
        DepthStep(x, y);
    }
    if (labelValues_ && !Vertical()) SetLabelText(ValueLabelText());
}

// Switches the panel and the 3D button together. Callers must already know there is a panel.
void TDuvCommander::Switch3DOn()
{
    Panel()->SetView3D(true);
    if (TCommanderControl* view3D = Button(dc3D)) view3D->Down = true;
}

// Turns by one drag step in one of three ways: a grabbed pie in a flat view turns round its own
// centre, a fully rotating canvas takes wrapped angles, and other canvases go through
// NextRotationAngle and NextElevationAngle.
void TDuvCommander::RotateStep(int x, int y, TShiftState shift)
{
    TCustomDuvPanel& panel = *Panel();
    TView3DOptions& view = panel.View3DOptions();
    if (!panel.View3D() && grabbed_) {
        // The pie turns by the angle the pointer swept since the last point, not by where it is.
        const int now = NearestInt(DegreesAround(x, y, grabbed_->CircleXCenter, grabbed_->CircleYCenter));
        const int before = NearestInt(DegreesAround(last_.X, last_.Y, grabbed_->CircleXCenter, grabbed_->CircleYCenter));
        // Brings the angle into 0 to 359, which also mends the jump at 180: from 10, a pointer
        // passing from 179 to -179 gives 10 - 179 - 179 = -348, which becomes 12, the 2 degrees
        // really swept.
        grabbed_->SetRotationAngle(((grabbed_->RotationAngle() + now - before) % 360 + 360) % 360);
        last_ = {x, y};
        moved_ = true;
        return;
    }
    // A panel without width or height gives no step to scale the drag by.
    if ((HorizontalRotation && panel.Width() == 0) || (VerticalRotation && panel.Height() == 0)) return;
    Switch3DOn();
    view.SetOrthogonal(false);
    // A drag across the whole panel is worth 90 degrees: 40 pixels on a width of 400 give 9.
    // Dragging up gives a positive elevation step.
    rotationStep_ = HorizontalRotation ? (x - last_.X) * 90.0 / panel.Width() : 0;
    elevationStep_ = VerticalRotation ? (last_.Y - y) * 90.0 / panel.Height() : 0;
    rotationShift_ = shift;
    if (FullRotation()) {
        // Rotate mode sends Shift to MoveStep, so tilting is reached from move mode with Shift or
        // from zoom mode with Ctrl and Shift.
        if (shift.Contains(ssShift)) {
            view.SetTilt(NearestInt(WrapAngle(view.TiltValue() + elevationStep_)));
        } else {
            view.SetRotation(WrapAngle(view.RotationValue() + rotationStep_));
            view.SetElevation(WrapAngle(view.ElevationValue() + elevationStep_));
        }
    } else {
        // Here the pie turns instead of the view: rotation and perspective are held fixed and the
        // sideways drag goes to the series, while elevation still changes the view.
        if (grabbed_) {
            view.SetRotation(360);
            view.SetPerspective(0);
            if (rotationStep_ != 0)
                grabbed_->SetRotationAngle(NearestInt(WrapAngle(grabbed_->RotationAngle() + rotationStep_)));
        } else {
            view.SetRotation(NextRotationAngle(false, rotationStep_, view.RotationValue()));
        }
        view.SetElevation(NextElevationAngle(false, elevationStep_, view.ElevationValue()));
    }
    last_ = {x, y};
    moved_ = true;
}

void TDuvCommander::MoveStep(int x, int y)
{
    TCustomDuvPanel& panel = *Panel();
    // A canvas with full rotation keeps its present view; the others are switched to 3D first.
    if (!FullRotation()) Switch3DOn();
    TView3DOptions& view = panel.View3DOptions();
    view.SetHorizOffset(view.HorizOffset() + (x - last_.X));
    view.SetVertOffset(view.VertOffset() + (y - last_.Y));
    last_ = {x, y};
}

double TDuvCommander::ChartDiagonal() const
{
    const TCustomDuvPanel& panel = *Panel();
    const double w = panel.ChartRect.Width(), h = panel.ChartRect.Height();
    return std::sqrt(w * w + h * h);
}

// Dragging up enlarges and dragging down shrinks, measured against the chart's diagonal so that
// chart size evens out.
void TDuvCommander::ZoomStep(int y)
{
    const double diagonal = ChartDiagonal();
    if (diagonal == 0) return;
    TCustomDuvPanel& panel = *Panel();
    if (!FullRotation()) Switch3DOn();
    TView3DOptions& view = panel.View3DOptions();
    // With a chart of 300 by 400 the diagonal is 500: 25 pixels up give a delta of 0.5 and, at
    // zoom 100, a step of 5, so the zoom becomes 105.
    const double delta = (last_.Y - y) * 10.0 / diagonal;
    const double step = 10 * delta * view.ZoomValue() / 100;
    // A step changes the zoom by at least 1, so slow drags still have an effect, and shrinking
    // stops at 1.
    if (delta > 0) view.SetZoom(view.ZoomValue() + std::max(step, 1.0));
    else if (delta < 0) view.SetZoom(std::max(view.ZoomValue() + std::min(step, -1.0), 1.0));
    last_.Y = y;
}

void TDuvCommander::DepthStep(int x, int y)
{
    auto* chart = dynamic_cast<TCustomAxisPanel*>(Panel());
    const double diagonal = ChartDiagonal();
    if (!chart || diagonal == 0) return;
    Switch3DOn();
    // Measured from where the drag began: the last point stays.
    const int d = NearestInt(std::hypot(x - last_.X, y - last_.Y) * 200 / diagonal);
    // With a diagonal of 500, a distance of 50 pixels in any direction gives 20 percent. The limit
    // is 100, and a distance that rounds to 0 leaves the depth as it was.
    if (d > 0) chart->SetChart3DPercent(std::min(100, d));
}

// Sets how far the grabbed slice stands out, by the distance from where the drag began. last_ is
// not moved on, so going back towards that point pulls the slice in again.
void TDuvCommander::ExplodeStep(int x, int y)
{
    auto* pie = dynamic_cast<TPieSeries*>(grabbed_.Get());
    if (grabbedSlice_ == -1 || !pie) return;
    // For a circle of 300 by 400 this is 500, so a drag of 100 pixels explodes the slice by 20
    // percent.
    const double diagonal = std::hypot(pie->CircleWidth, pie->CircleHeight);
    if (diagonal == 0) return;
    const int e = NearestInt(std::hypot(x - last_.X, y - last_.Y) * 100 / diagonal);
    pie->ExplodedSlice.Set(grabbedSlice_, std::min(100, e));
}

// Reads the values back after the step, so the text shows what was really stored. It follows the
// button that is down and not the step that ran: zooming with Ctrl in rotate mode still shows the
// angles.
std::string TDuvCommander::ValueLabelText() const
{
    TCustomDuvPanel* panel = Panel();
    if (!panel) return {};
    const TView3DOptions& view = panel->View3DOptions();
    if (IsDown(dcRotate)) return Format("Rotation: %d\u00b0 Elevation: %d\u00b0", view.Rotation(), view.Elevation());
    if (IsDown(dcMove)) return Format("Horiz.Offset: %d Vert.Offset: %d", view.HorizOffset(), view.VertOffset());
    if (IsDown(dcZoom)) return Format("Zoom: %d %%", view.Zoom());
    if (IsDown(dcDepth)) {
        auto* chart = dynamic_cast<TCustomAxisPanel*>(panel);
        return chart ? Format("3D: %d %%", chart->Chart3DPercent()) : std::string();
    }
    // In normal mode there is something to tell only while a pie slice is held; otherwise the text
    // is empty.
    if (IsDown(dcNormal) && grabbedSlice_ != -1)
        if (auto* pie = dynamic_cast<TPieSeries*>(grabbed_.Get()))
            return Format("Slice: %d Exploded: %d %%", grabbedSlice_, pie->ExplodedSlice.Get(grabbedSlice_));
    return {};
}

void DuvCommaInitialization()
{
    RegisterClassForStreaming(TDuvCommander::StaticClass());
}

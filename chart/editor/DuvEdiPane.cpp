/*
 * Builds the tabbed editor page for one chart panel and holds the helpers that keep a page's
 * controls in view. A static table describes the controls; rows with a Property name the panel
 * property they stand for, while the Unbound rows and the buttons are served by handlers here.
 * Loading goes from panel to controls through quiet setters, and a handler then writes a user's
 * change straight back to the panel. The pen, gradient, shadow, emboss and image editors are built
 * when their tab is first shown, and later loads point them at the current panel's parts. The
 * growth helpers measure visible controls, so they run again after a tab change.
 */
#include "chart/editor/DuvEdiPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QAbstractScrollArea>
#include <QImage>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <map>

#include "chart/editor/DuvBackImage.h"
#include "chart/editor/DuvEdiGrad.h"
#include "chart/editor/DuvFiltersEditor.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvShadowEditor.h"
#include "chart/engine/Chart.h"
#include "chart/engine/DuvPanelExtended.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvPen.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "platform/core/Colors.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"

namespace {

// The sample is of the class the table names in Edited, the extended panel, because the page also
// edits a gradient and a back image, which the code here reaches through that class.
std::shared_ptr<TPersistent> SamplePanel()
{
    return std::make_shared<TCustomDuvPanelExtended>(nullptr);
}

// A margin the panel's other side leaves no room for is refused and shown back as it was.
constexpr const char* kMarginRow = "refuses a percent margin that leaves no room beside the opposite one";

// The constructor finds the controls by the Name strings of this table, so a renamed row needs the
// same change there. The Gradient, Shadow and Emboss sheets have no rows of their own, and
// PanelBorderPen and PanelImage are empty holders: PageControlChange fills them.
const TControlTable& FormDuvPanelTable()
{
    using K = TControlKind;
    const std::vector<std::string> bevels = {"None", "Lowered", "Raised"};
    // Built on the first call and kept for the life of the program, so the reference handed out
    // stays valid for the form registry.
    static const TControlTable table{
        .Name = "FormDuvPanel",
        .Caption = "Panel Editor",
        .DesignClient = {402, 235},
        .Edited = &TCustomDuvPanelExtended::StaticClass,
        .Sample = &SamplePanel,
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Panel settings", .Place = {2, 2, 398, 231},
             .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabColor", .Caption = "Color", .Parent = "PageControl1"},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {12, 12, 110, 26},
             .Parent = "TabColor", .Class = "TButtonColor"},
            {.Kind = K::CheckBox, .Name = "CBDefault", .Caption = "&Default", .Place = {134, 15, 140, 20},
             .Parent = "TabColor", .Unbound = "gives the panel the default colour; unticked it changes nothing"},
            {.Kind = K::Button, .Name = "BFilters", .Caption = "&Filters...", .Place = {12, 50, 110, 26},
             .Parent = "TabColor"},
            {.Kind = K::TabSheet, .Name = "TabBorders", .Caption = "Borders", .Parent = "PageControl1"},
            {.Kind = K::PageControl, .Name = "PageBorders", .Accessible = "Borders", .Place = {2, 2, 386, 197},
             .Anchors = faAll, .Parent = "TabBorders"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageBorders"},
            {.Kind = K::Panel, .Name = "PanelBorderPen", .Accessible = "Border pen", .Place = {0, 0, 380, 136},
             .Anchors = faAll, .Parent = "TabBorder"},
            {.Kind = K::Label, .Name = "LRound", .Caption = "&Round:", .Place = {8, 144, 60, 16}, .Anchors = faLeft | faBottom,
             .Parent = "TabBorder", .Buddy = "TBRound"},
            {.Kind = K::TrackBar, .Name = "TBRound", .Caption = "&Round:", .Place = {72, 140, 200, 24},
             .Anchors = faLeft | faBottom, .Parent = "TabBorder", .Property = "BorderRound", .Min = 0, .Max = 100,
             .ShownIn = "LRoundValue"},
            {.Kind = K::Label, .Name = "LRoundValue", .Caption = "0", .Accessible = "Round value",
             .Place = {280, 144, 40, 16}, .Anchors = faLeft | faBottom, .Parent = "TabBorder"},
            {.Kind = K::TabSheet, .Name = "TabBevels", .Caption = "Bevels", .Parent = "PageBorders"},
            {.Kind = K::Label, .Name = "LSeparation", .Caption = "&Separation:", .Place = {8, 14, 90, 16},
             .Parent = "TabBevels", .Buddy = "ESeparation"},
            {.Kind = K::SpinEdit, .Name = "ESeparation", .Caption = "&Separation:", .Place = {104, 10, 70, 22},
             .Parent = "TabBevels", .Property = "BorderWidth", .Min = 0, .Max = 100},
            {.Kind = K::Label, .Name = "LBevelWidth", .Caption = "Widt&h:", .Place = {8, 44, 90, 16},
             .Parent = "TabBevels", .Buddy = "EBevelWidth"},
            {.Kind = K::SpinEdit, .Name = "EBevelWidth", .Caption = "Widt&h:", .Place = {104, 40, 70, 22},
             .Parent = "TabBevels", .Property = "BevelWidth", .Min = 1, .Max = 100},
            {.Kind = K::Label, .Name = "LBevelInner", .Caption = "Bevel &inner:", .Place = {8, 78, 90, 16},
             .Parent = "TabBevels", .Buddy = "CBBevelInner"},
            {.Kind = K::ComboBox, .Name = "CBBevelInner", .Caption = "Bevel &inner:", .Place = {104, 74, 110, 22},
             .Parent = "TabBevels", .Property = "BevelInner", .Choices = bevels},
            {.Kind = K::Label, .Name = "LBevelOuter", .Caption = "Bevel &outer:", .Place = {8, 108, 90, 16},
             .Parent = "TabBevels", .Buddy = "CBBevelOuter"},
            {.Kind = K::ComboBox, .Name = "CBBevelOuter", .Caption = "Bevel &outer:", .Place = {104, 104, 110, 22},
             .Parent = "TabBevels", .Property = "BevelOuter", .Choices = bevels},
            {.Kind = K::TabSheet, .Name = "TabMargins", .Caption = "Margins", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LTop", .Caption = "&Top:", .Place = {110, 16, 58, 16}, .Parent = "TabMargins",
             .Buddy = "ETop"},
            {.Kind = K::SpinEdit, .Name = "ETop", .Caption = "&Top:", .Accessible = "Top margin",
             .Place = {170, 12, 64, 22}, .Parent = "TabMargins", .Min = 0, .Max = 100,
             .Unbound = kMarginRow},
            {.Kind = K::Label, .Name = "LLeft", .Caption = "&Left:", .Place = {8, 56, 46, 16}, .Parent = "TabMargins",
             .Buddy = "ELeft"},
            {.Kind = K::SpinEdit, .Name = "ELeft", .Caption = "&Left:", .Accessible = "Left margin",
             .Place = {56, 52, 64, 22}, .Parent = "TabMargins", .Min = 0, .Max = 100,
             .Unbound = kMarginRow},
            {.Kind = K::Label, .Name = "LRight", .Caption = "&Right:", .Place = {250, 56, 48, 16}, .Parent = "TabMargins",
             .Buddy = "ERight"},
            {.Kind = K::SpinEdit, .Name = "ERight", .Caption = "&Right:", .Accessible = "Right margin",
             .Place = {300, 52, 64, 22}, .Parent = "TabMargins", .Min = 0, .Max = 100,
             .Unbound = kMarginRow},
            {.Kind = K::Label, .Name = "LBottom", .Caption = "&Bottom:", .Place = {110, 96, 58, 16},
             .Parent = "TabMargins", .Buddy = "EBottom"},
            {.Kind = K::SpinEdit, .Name = "EBottom", .Caption = "&Bottom:", .Accessible = "Bottom margin",
             .Place = {170, 92, 64, 22}, .Parent = "TabMargins", .Min = 0, .Max = 100,
             .Unbound = kMarginRow},
            {.Kind = K::Label, .Name = "LUnits", .Caption = "&Units:", .Place = {110, 140, 58, 16},
             .Parent = "TabMargins", .Buddy = "CBUnits"},
            {.Kind = K::ComboBox, .Name = "CBUnits", .Caption = "&Units:", .Place = {170, 136, 100, 22},
             .Parent = "TabMargins", .Choices = {"Percent", "Pixels"},
             .Unbound = "also changes the margins' ranges and shows them in the new units"},
            {.Kind = K::TabSheet, .Name = "TabGradient", .Caption = "Gradient", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabShadow", .Caption = "Shadow", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabEmboss", .Caption = "Emboss", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabImage", .Caption = "Image", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBInside", .Caption = "Back Image I&nside", .Place = {8, 4, 200, 20},
             .Parent = "TabImage", .Property = "BackImageInside"},
            {.Kind = K::Panel, .Name = "PanelImage", .Accessible = "Back image", .Place = {0, 28, 392, 175},
             .Anchors = faAll, .Parent = "TabImage"},
        }};
    return table;
}

}  // namespace

// The chart is made without an owner, so the shared pointer alone decides how long it lives.
std::shared_ptr<TPersistent> ChartPageSample() { return std::make_shared<TChart>(nullptr); }

// Call it once for a holder: Qt refuses a second layout on a widget that already has one.
// PageControlChange keeps to this by testing its editor pointers before it embeds.
void FillWith(QWidget* holder, QWidget* content)
{
    auto* fill = new QVBoxLayout(holder);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(content);
}

namespace {

// Tells whether a scroll area lies between widget and page. The walk stops before page itself, so
// a scroll area that holds page does not count here; ScrolledContentAround looks for that one.
bool InsideScrollArea(QWidget* widget, QWidget* page)
{
    for (QWidget* above = widget->parentWidget(); above && above != page; above = above->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(above)) return true;
    return false;
}

// How far the shown controls of page reach beyond its right and bottom edges.
QSize Overflow(QWidget* page)
{
    // Starting from zero and only expanding means the result is never negative: a page with room
    // to spare gives 0 by 0. For a page 300 wide, a child at x 250 that is 70 wide ends at 319
    // against 299, which gives 20.
    QSize over(0, 0);
    for (QWidget* child : page->findChildren<QWidget*>()) {
        // Controls on a hidden tab are left out, which is why the measuring is repeated after a
        // tab change. What lies in an inner scroll area can be scrolled to and needs no extra
        // room.
        if (!child->isVisible() || InsideScrollArea(child, page)) continue;
        // The child may be nested several parents deep, so its corner is mapped into page's
        // coordinates before the edges are compared.
        const QRect shown(child->mapTo(page, QPoint()), child->size());
        over = over.expandedTo(QSize(shown.right() - page->rect().right(), shown.bottom() - page->rect().bottom()));
    }
    return over;
}

// The content of the nearest scroll area around page inside window; null when there is none.
QWidget* ScrolledContentAround(QWidget* page, QWidget* window)
{
    // Climbs from page until the parent is the viewport of a scroll area; the widget reached is
    // then the scrolled content, and it can be page itself. Comparing with viewport() passes over
    // other children of a scroll area, such as its scroll bars.
    for (QWidget* at = page; at != window; at = at->parentWidget()) {
        QWidget* parent = at->parentWidget();
        if (!parent) return nullptr;
        const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        if (area && parent == area->viewport()) return at;
    }
    return nullptr;
}

// The content grows until every shown control of page lies whole in it: the user scrolls there.
void GrowScrolledToShow(QWidget* page, QWidget* content)
{
    // A resize can move or stretch controls and so change the overflow, hence the new measurement
    // in each pass. The limit of three ends the loop even when the overflow never reaches zero.
    for (int pass = 0; pass < 3; ++pass) {
        const QSize over = Overflow(page);
        if (over.width() <= 0 && over.height() <= 0) return;
        // Only a side that overflows grows, by the overflow and 4 pixels more: content of 300 by
        // 200 with an overflow of 20 by 0 asks for room of 324 by 200.
        KeepScrolledRoom(content, content->size() + QSize(over.width() > 0 ? over.width() + 4 : 0,
                                                          over.height() > 0 ? over.height() + 4 : 0));
        const QSize before = page->size();
        // Taking the larger of the present size and the minimum size means this step never shrinks
        // the content.
        content->resize(content->size().expandedTo(content->minimumSize()));
        if (page->size() == before) return;  // the page does not follow its content
    }
}

}  // namespace

// Does nothing for a page that is its own window or is not visible yet; in a hidden page no child
// counts as visible, so there would be nothing to measure.
void GrowWindowToShow(QWidget* page)
{
    QWidget* window = page->window();
    if (window == page || !page->isVisible()) return;
    // A page in a scroll area is scrolled to: what it scrolls in grows, never the window.
    if (QWidget* content = ScrolledContentAround(page, window)) {
        GrowScrolledToShow(page, content);
        return;
    }
    // Controls that follow the growing edges need no second pass; fixed ones may sit in growing parents.
    for (int pass = 0; pass < 3; ++pass) {
        const QSize over = Overflow(page);
        if (over.width() <= 0 && over.height() <= 0) return;
        // Both sides get 4 pixels of slack, even the one that fits: a window of 400 by 300 with an
        // overflow of 30 by 0 asks for 434 by 304.
        QSize want = window->size() + QSize(std::max(0, over.width()) + 4, std::max(0, over.height()) + 4);
        if (const QScreen* screen = window->screen()) {
            // resize() sets the size without the frame, so the frame's share is taken off the
            // screen's free area first. With 1920 by 1040 free and a frame of 16 by 39, the
            // window's inside can be at most 1904 by 1001.
            const QSize frame = window->frameGeometry().size() - window->size();
            want = want.boundedTo(screen->availableGeometry().size() - frame);
        }
        // The screen leaves no more room, so further passes would ask for the same size again.
        if (want == window->size()) return;
        window->resize(want);
    }
}

// Safe to call repeatedly: a tab control is marked with a property when it is connected, and
// marked ones are skipped, so a tab change does not run the same work twice.
void KeepWindowShowing(QWidget* page)
{
    for (QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
        if (tabs->property("qbKeepsWindowShowing").toBool()) continue;
        tabs->setProperty("qbKeepsWindowShowing", true);
        // The first call picks up tab controls that the tab change has just created, the second
        // makes room for what is now shown. With page as the context object, Qt drops the
        // connection when page is destroyed.
        QObject::connect(tabs, &QTabWidget::currentChanged, page, [page] {
            KeepWindowShowing(page);
            GrowWindowToShow(page);
        });
    }
}

// In percent, 60 beside 39 passes since 99 is below 100, while 60 beside 40 is refused. Pixel
// values pass whatever the opposite side holds.
bool MarginAccepted(TDuvUnits units, int value, int opposite)
{
    return units == muPixels || value + opposite < 100;
}

// Pixel margins may be negative. The percent range lets 100 be typed, yet MarginAccepted refuses
// it even beside an opposite margin of 0.
std::pair<int, int> MarginRange(TDuvUnits units)
{
    return units == muPixels ? std::pair{-2000, 2000} : std::pair{0, 100};
}

// The buffer belongs to the canvas, so the caller gets a deep copy that later drawing cannot
// change. Another kind of canvas, or a missing or null buffer, leads to a newly drawn bitmap.
std::unique_ptr<QImage> FilterPreviewPicture(TCustomDuvPanel& panel)
{
    if (auto* gdi = dynamic_cast<TDuvCanvas3D*>(&panel.Canvas()))
        if (const QImage* buffer = gdi->BufferBitmap(); buffer && !buffer->isNull())
            return std::make_unique<QImage>(buffer->copy());
    return panel.CreatePanelBitmap();
}

// Builds the controls, fetches them by name and only then connects the handlers, so the starting
// values set here reach no handler. The panel may be null; FormShow and LoadControls then try the
// form's tag.
TFormDuvPanel::TFormDuvPanel(QWidget* owner, TCustomDuvPanel* panel) : TDuvEditorForm(owner)
{
    panel_ = panel;
    BuildControls(FormDuvPanelTable());
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    PageBorders = b.Get<QTabWidget>("PageBorders");
    TabColor = b.Control("TabColor");
    TabBorders = b.Control("TabBorders");
    TabBorder = b.Control("TabBorder");
    TabBevels = b.Control("TabBevels");
    TabMargins = b.Control("TabMargins");
    TabGradient = b.Control("TabGradient");
    TabShadow = b.Control("TabShadow");
    TabEmboss = b.Control("TabEmboss");
    TabImage = b.Control("TabImage");
    BColor = b.Get<TButtonColor>("BColor");
    CBDefault = b.Get<QCheckBox>("CBDefault");
    BFilters = b.Get<QPushButton>("BFilters");
    PanelBorderPen = b.Control("PanelBorderPen");
    LRoundValue = b.Get<QLabel>("LRoundValue");
    ETop = b.Get<QSpinBox>("ETop");
    ELeft = b.Get<QSpinBox>("ELeft");
    EBottom = b.Get<QSpinBox>("EBottom");
    ERight = b.Get<QSpinBox>("ERight");
    CBUnits = b.Get<QComboBox>("CBUnits");
    PanelImage = b.Control("PanelImage");
    // A placeholder until LoadMargins shows the panel's real margins.
    for (QSpinBox* margin : {ETop, ELeft, EBottom, ERight}) margin->setValue(3);
    PageControl1->setCurrentWidget(TabColor);
    SetAlign(alClient);

    BColor->OnClick = [this] { RunHandler([this] { BColorClick(); }); };
    // clicked is sent for the user's action and not for setChecked, so ticking the box from code
    // does not come back as a request for the default colour.
    connect(CBDefault, &QCheckBox::clicked, this, [this] { RunUnlessLoading(this, [this] { CBDefaultClick(); }); });
    connect(BFilters, &QPushButton::clicked, this, [this] { RunHandler([this] { BFiltersClick(); }); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunHandler([this] { PageControlChange(); }); });
    connect(PageBorders, &QTabWidget::currentChanged, this, [this] { RunHandler([this] { PageControlChange(); }); });
    // All four boxes share one handler, so the lambda carries the box along to tell MarginChange
    // which side was edited.
    for (QSpinBox* margin : {ETop, ELeft, EBottom, ERight})
        connect(margin, &QSpinBox::valueChanged, this,
                [this, margin] { RunUnlessLoading(this, [this, margin] { MarginChange(margin); }); });
    connect(CBUnits, &QComboBox::currentIndexChanged, this,
            [this] { RunUnlessLoading(this, [this] { CBUnitsChange(); }); });
    FollowAnchors(this);
    // Must stay after the two currentChanged connections above: Qt calls slots in the order they
    // were connected, so PageControlChange has embedded a tab's editor before the window is
    // measured for it.
    KeepWindowShowing(this);
}

TFormDuvPanel::~TFormDuvPanel() = default;

const TControlTable& TFormDuvPanel::Table() { return FormDuvPanelTable(); }

// The panel is passed twice, to the constructor and as the form's tag, which FormShow and
// LoadControls read when panel_ is empty.
TFormDuvPanel* TFormDuvPanel::Embed(QWidget* tabSheet, TCustomDuvPanel* panel)
{
    auto* page = new TFormDuvPanel(tabSheet, panel);
    page->SetAlign(alClient);
    TranslateControl(page);
    EmbedFormWithTag(page, tabSheet, panel);
    return page;
}

// The cast gives null for an object that is not a panel, and the base class is then handed null as
// well.
void TFormDuvPanel::RefreshControls(TPersistent* panel)
{
    panel_ = dynamic_cast<TCustomDuvPanel*>(panel);
    TDuvEditorForm::RefreshControls(panel_);
}

// Without a panel the base class is not called and nothing is shown or measured. Otherwise the
// page opens on the Color tab, and the window grows last, when the controls to measure are in
// place.
void TFormDuvPanel::FormShow()
{
    if (!panel_) panel_ = dynamic_cast<TCustomDuvPanel*>(Tag());
    if (!panel_) return;
    TDuvEditorForm::FormShow();
    if (gradientEditor_) gradientEditor_->show();
    PageControl1->setCurrentWidget(TabColor);
    GrowWindowToShow(this);
}

// Shows the panel's state in the controls the table does not bind, and points the sub-editors
// built so far at this panel's parts. Those not built yet take their object from panel_ in
// PageControlChange.
void TFormDuvPanel::LoadControls()
{
    if (!panel_) panel_ = dynamic_cast<TCustomDuvPanel*>(Tag());
    if (!panel_) return;
    TDuvEditorForm::LoadControls();  // bevels, widths, round, "inside"
    // Units, ranges and values must load in this order: a spin box clamps what it is given, so a
    // pixel margin of -50 put into the percent range would show as 0. The combo's choices must
    // keep the order of TDuvUnits, as the index is cast both ways.
    SetIndexQuietly(CBUnits, static_cast<int>(panel_->MarginUnits()));
    SetMarginRanges();
    LoadMargins();
    RefreshDefault();
    BColor->LinkProperty(panel_, "Color");
    BColor->update();
    // Gradient and back image are reached through the extended class; for a plain panel the cast
    // gives null and those two editors are left alone.
    auto* extended = dynamic_cast<TCustomDuvPanelExtended*>(panel_.Get());
    if (gradientEditor_ && extended) gradientEditor_->RefreshControls(extended->GetGradient());
    if (backImageEditor_ && extended) backImageEditor_->RefreshControls(extended->GetBackImage());
    if (shadowEditor_) shadowEditor_->RefreshControls(&panel_->Shadow());
    // Else a page moved to another panel would go on editing the first one's emboss.
    if (embossEditor_) embossEditor_->RefreshControls(&panel_->Emboss());
    if (borderEditor_) borderEditor_->RefreshControls(&panel_->Border());
}

// The box is ticked exactly while the colour is clBtnFace, and it is disabled while ticked: the
// way back is to choose another colour, not to untick it. The flag makes CBDefaultClick ignore a
// call that arrives meanwhile, and the guard clears it on every way out.
void TFormDuvPanel::RefreshDefault()
{
    settingDefault_ = true;
    const TScopeGuard done([this] { settingDefault_ = false; });
    SetCheckedQuietly(CBDefault, panel_ && panel_->Color() == clBtnFace);
    CBDefault->setEnabled(!CBDefault->isChecked());
}

// A new range can clamp the value a box holds, and Qt would report that as a change; with signals
// blocked, a box going from 250 pixels to the percent range does not write 100 to the panel.
// Without a panel the percent range applies.
void TFormDuvPanel::SetMarginRanges()
{
    const auto [low, high] = MarginRange(panel_ ? panel_->MarginUnits() : muPercent);
    for (QSpinBox* margin : {ETop, ELeft, EBottom, ERight}) {
        const QSignalBlocker blocker(margin);
        margin->setRange(low, high);
    }
}

// Needs a panel, which both callers have checked, and the ranges of the current units already set.
void TFormDuvPanel::LoadMargins()
{
    SetValueQuietly(ETop, panel_->MarginTop());
    SetValueQuietly(ELeft, panel_->MarginLeft());
    SetValueQuietly(EBottom, panel_->MarginBottom());
    SetValueQuietly(ERight, panel_->MarginRight());
}

// Sets no colour itself: the button is linked to the panel's Color in LoadControls. What remains
// is to redraw the panel and bring the Default box in line.
void TFormDuvPanel::BColorClick()
{
    if (!panel_) return;
    panel_->Invalidate();
    RefreshDefault();
}

// Goes on only when the box is now ticked. RefreshDefault then disables it, since the colour has
// become the default.
void TFormDuvPanel::CBDefaultClick()
{
    if (settingDefault_ || !panel_ || !CBDefault->isChecked()) return;
    panel_->SetColor(clBtnFace);
    BColor->update();
    RefreshDefault();
}

// The local pointer keeps the preview picture alive until the filter editor returns. The panel is
// redrawn only when that editor reports true.
void TFormDuvPanel::BFiltersClick()
{
    if (!panel_) return;
    const std::unique_ptr<QImage> picture = FilterPreviewPicture(*panel_);
    if (EditPictureFilters(this, picture.get(), panel_->GetFilters())) panel_->Invalidate();
}

// Serves both tab controls but looks only at the outer one, so the border pen editor is built as
// soon as Borders opens, whichever inner tab is in front. The null tests keep an editor from being
// embedded twice; without an extended panel the Gradient tab stays empty and the Image tab gets no
// image editor.
void TFormDuvPanel::PageControlChange()
{
    if (!panel_) return;
    QWidget* page = PageControl1->currentWidget();
    auto* extended = dynamic_cast<TCustomDuvPanelExtended*>(panel_.Get());
    if (page == TabBorders && !borderEditor_) {
        borderEditor_ = TPenDialog::Embed(&panel_->Border(), PanelBorderPen);
        FillWith(PanelBorderPen, borderEditor_);
    } else if (page == TabGradient && !gradientEditor_ && extended) {
        gradientEditor_ = TDuvGradientEditor::Embed(extended->GetGradient(), TabGradient);
        FillWith(TabGradient, gradientEditor_);
    } else if (page == TabShadow && !shadowEditor_) {
        shadowEditor_ = TDuvShadowEditor::Embed(&panel_->Shadow(), TabShadow);
        FillWith(TabShadow, shadowEditor_);
    } else if (page == TabEmboss && !embossEditor_) {
        embossEditor_ = TDuvShadowEditor::Embed(&panel_->Emboss(), TabEmboss);
        FillWith(TabEmboss, embossEditor_);
    } else if (page == TabImage && !backImageEditor_ && extended) {
        backImageEditor_ = TBackImageEditor::Embed(PanelImage, extended->GetBackImage());
        FillWith(PanelImage, backImageEditor_);
    }
}


// Finds the edited side in a table of member functions, then writes the value or puts the panel's
// own one back. In percent with a bottom margin of 30, a top of 69 is stored, while 70 makes 100
// and the box returns to the stored top. Changes are ignored while the page is not visible.
void TFormDuvPanel::MarginChange(QSpinBox* edit)
{
    if (!panel_ || !isVisible()) return;
    struct Side {
        QSpinBox* Edit;
        int (TCustomDuvPanel::*Get)() const;
        void (TCustomDuvPanel::*Set)(int);
        int (TCustomDuvPanel::*Opposite)() const;
    };
    const Side sides[] = {
        {ETop, &TCustomDuvPanel::MarginTop, &TCustomDuvPanel::SetMarginTop, &TCustomDuvPanel::MarginBottom},
        {EBottom, &TCustomDuvPanel::MarginBottom, &TCustomDuvPanel::SetMarginBottom, &TCustomDuvPanel::MarginTop},
        {ELeft, &TCustomDuvPanel::MarginLeft, &TCustomDuvPanel::SetMarginLeft, &TCustomDuvPanel::MarginRight},
        {ERight, &TCustomDuvPanel::MarginRight, &TCustomDuvPanel::SetMarginRight, &TCustomDuvPanel::MarginLeft},
    };
    for (const Side& side : sides) {
        if (side.Edit != edit) continue;
        if (MarginAccepted(panel_->MarginUnits(), edit->value(), (panel_->*side.Opposite)()))
            (panel_->*side.Set)(edit->value());
        else
            SetValueQuietly(edit, (panel_->*side.Get)());
        return;
    }
}

// An index below 0 means no choice and must not be cast to a unit. The panel gets its new units
// first, because both calls that follow read from it.
void TFormDuvPanel::CBUnitsChange()
{
    if (!panel_ || CBUnits->currentIndex() < 0) return;
    panel_->SetMarginUnits(static_cast<TDuvUnits>(CBUnits->currentIndex()));
    SetMarginRanges();
    LoadMargins();
}

// The name is the registry key, and DuvEdiPaneFinalization must pass the same one to remove the
// entry.
void DuvEdiPaneInitialization()
{
    RegisterEditorFormClass("TFormDuvPanel", &CreateEditorFormOf<TFormDuvPanel>, &TFormDuvPanel::Table());
}

void DuvEdiPaneFinalization() { UnregisterEditorFormClass("TFormDuvPanel"); }

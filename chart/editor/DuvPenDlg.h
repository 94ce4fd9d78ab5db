#pragma once
// The services every editor form is built from: making a form for a control so that it opens
// centred over the control's form, embedding a form as a borderless child of a tab sheet or
// panel, remembered form sizes, the pen button, and small helpers (questions, arrow glyphs,
// list moves, folder, font and picture-saving dialogs). Questions and dialogs go through the
// UI services.
#include <QImage>
#include <string>
#include <vector>

#include "chart/editor/DuvEditorForm.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/graphics/widgets/DuvControls.h"

class QListWidget;
class TFont;
class TGraphic;
class TPen;

// ---------------------------------------------------------------- form services

// Over the owner's window when the form has an owner, else in the middle of the screen.
void CenterForm(TDuvEditorForm* form);
// The window a control lies on (the topmost form holding it); a window itself, and null, stay.
QWidget* OwnerFormOf(QWidget* object);
// A new form owned by OwnerFormOf(control), free-standing, centred and resizable.
TDuvEditorForm* CreateEditorForm(TEditorFormCreator create, QWidget* control);
template <class F>
F* CreateEditorForm(QWidget* control)
{
    return static_cast<F*>(CreateEditorForm(&CreateEditorFormOf<F>, control));
}
// Makes form a borderless child of parent holding tag, shown inside it (also inside a hidden
// parent, which stays hidden); its FormShow runs while the parent is visible.
void EmbedFormWithTag(TDuvEditorForm* form, QWidget* parent, TPersistent* tag);
void EmbedForm(TDuvEditorForm* form, QWidget* parent);
// The anchored controls of a table-built page follow its size: those on the page itself, and
// those inside its panels, group boxes and tab sheets as these follow in turn. Embedding does it.
void FollowAnchors(TDuvEditorForm* page);
// The widget an embedded editor fills inside panel, in a scroll area filling panel (made once
// per panel): an editor keeps the places it was designed with, so in a panel smaller than those
// it scrolls instead of being cut off. Not across: it scrolls only down and takes the panel's
// width, its controls following their anchors.
QWidget* ScrolledHost(QWidget* panel, bool across = true);
// The room a form takes: what its table designs, and never less than the form's own least size
// (a form laid out in boxes, or in code without a table, asks what its layout asks).
QSize PlacedRoom(const TDuvEditorForm* form);
// Host keeps at least room (only its height when it does not scroll across).
void KeepScrolledRoom(QWidget* host, QSize room);
// Keeps room in host for every control form places on its pages, and for the editors its pages
// embed when they first show.
void KeepRoom(QWidget* host, TDuvEditorForm* form);
// Measures anew the room of the scrolled host around inside, for the editors it shows now
// (not those shown before).
void KeepRoomAnew(QWidget* inside);
// The editor make(host) makes and embeds in panel's scroll area, with room kept there for it.
template <class Make>
auto EmbedScrolledWith(QWidget* panel, Make&& make)
{
    QWidget* host = ScrolledHost(panel);
    auto* editor = make(host);
    KeepRoom(host, editor);
    return editor;
}
// A made form embedded that way, holding tag.
void EmbedFormScrolled(TDuvEditorForm* form, QWidget* panel, TPersistent* tag, bool across = true);
// An editor of class F for object (F::Embed) embedded that way.
template <class F, class O>
F* EmbedScrolled(O* object, QWidget* panel)
{
    return EmbedScrolledWith(panel, [object](QWidget* host) { return F::Embed(object, host); });
}
// The nearest form above control (control itself not counted); null when none.
QWidget* ParentCustomForm(QWidget* control);
// Scales form to the resolution of the form it lies on, when that differs from its own.
void ScaleToParentForm(TDuvEditorForm* form);
// The form's remembered frame size, values <name>Width and <name>Height under the editor's
// option key: each stored value counts as at least 100, a missing one keeps the size.
void LoadFormSize(TDuvEditorForm* form, const std::string& name);
void SaveFormSize(TDuvEditorForm* form, const std::string& name);

// ---------------------------------------------------------------- helpers

// A Yes/No confirmation, true for Yes; with a control the box opens 20 pixels right of and 30
// pixels below the control's client origin.
bool AskYesNo(const std::string& message, QWidget* control = nullptr);
// "Delete <name> ?" asked with AskYesNo.
bool ConfirmDelete(const std::string& name, QWidget* control = nullptr);
void SetControlsVisible(bool visible, const std::vector<QWidget*>& controls);  // nulls are passed over
// The move-up and move-down glyphs "DuvArrowUp" and "DuvArrowDown".
void LoadArrowGlyphs(QImage& up, QImage& down);
// Appends the selected items of source to target in order, each with its data, then removes
// them from source.
void MoveSelectedItems(QListWidget* source, QListWidget* target);
// Appends every item of source to target in order, each with its data, then empties source.
void MoveAllItems(QListWidget* source, QListWidget* target);
// The folder browser starting at folder (at root when folder is empty); true, with folder
// changed, when the user chose one.
bool SelectFolder(const std::string& caption, const std::string& root, std::string& folder);
// The font dialog on font; true, with the font changed, on OK.
bool PickFont(QWidget* owner, TFont& font);
// The save dialog filtered to the graphic's kind; true when the graphic was saved.
bool SaveGraphicAs(QWidget* owner, const TGraphic& graphic);
// The save dialog's filter for a kind of graphic: "<description> (*.ext;...)|*.ext;...".
std::string GraphicFileFilter(const TGraphic& graphic);

// ---------------------------------------------------------------- buttons with a dialog

// A symbol button whose click edits its linked object in a dialog that a creator hook makes.
// The dialog exists only while the click runs.
class TDuvDialogButton : public TDuvButton {
public:
    // Fired after the user confirmed the dialog, the object already changed.
    std::function<void()> OnClick;

    // With a linked object and a dialog: the dialog runs modally; on OK the button repaints and
    // OnClick runs. The dialog is freed in every case. Otherwise only OnClick runs.
    void Click();
    TDuvEditorForm* Dialog() const { return dialog_; }

protected:
    explicit TDuvDialogButton(QWidget* parent);
    // A new dialog for the linked object; none while no dialog module installed its hook.
    virtual TDuvEditorForm* CreateDialog() = 0;
    // The dialog open for the object, made when none is.
    TDuvEditorForm* OpenDialog();

private:
    TDuvEditorForm* dialog_ = nullptr;
    std::function<void(TDuvEditorForm*)> previousOnDestroy_;
};

// ---------------------------------------------------------------- the pen button

// A button showing a pen as a line; a click edits the pen in the pen dialog the editor services
// make (hideColor asks it to hide its colour button); without one it runs only its own click.
class TButtonPen : public TDuvDialogButton {
public:
    explicit TButtonPen(QWidget* parent = nullptr);

    // The pen shown and edited (not owned); null unlinks.
    void LinkPen(TPen* pen);
    TPen* LinkedPen() const;
    bool HideColor = false;

    // A horizontal line at half the button's height across the symbol, in the pen's colour;
    // wide pens are drawn 6 pixels wide without the pen noticing. Nothing when disabled or unlinked.
    void DrawSymbol(TDuvCanvas& canvas) override;
    TDuvEditorForm* GetDialog() { return OpenDialog(); }

protected:
    TDuvEditorForm* CreateDialog() override;
};

// ---------------------------------------------------------------- the pen dialog

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;
class QTabWidget;
class TDuvPen;

// Extended pens (custom dashes, caps and joins) are always drawn by this platform's painter.
constexpr bool kExtendedPens = true;

// The colour a style item draws its line in: a pen colour equal to the item's background would
// vanish, so it turns white, or black when the colour is white.
TColor PenStyleItemColor(TColor penColor, TColor background);
TColor QColorToTColor(const QColor& color);
constexpr int kPenStyleItemHeight = 15;
// One item of the pen style combo in rect: the background filled, a line in the item's style
// (the last of more than five items is small dots) from left + 2 to left + 30 at top + 8, the
// text at (left + 34, top + 2) on a clear brush.
void DrawPenStyleItem(TDuvCanvas& canvas, const TRect& rect, int item, int itemCount, const std::string& text,
                      TColor penColor, TColor background, TColor textColor);
// The line a style gallery chart draws over its back wall: with pen, from a quarter to three
// quarters of the chart's width, at the middle height of its chart rectangle.
void DrawStyleGalleryLine(TDuvCanvas& canvas, TDuvPen& pen, int chartWidth, const TRect& chartRect);

class TChartGalleryPanel;
class TCustomDuvGradient;

struct TControlTable;

// "Border Editor": edits one pen at once; Cancel gives it back as it was at the show.
class TPenDialog : public TDuvEditorForm {
public:
    explicit TPenDialog(QWidget* owner = nullptr);
    ~TPenDialog() override;

    static TPenDialog* Embed(TPen* pen, QWidget* parent);
    void RefreshControls(TPersistent* pen) override;
    TPen* Pen() const { return pen_; }

    // Fired after each change made through the style, width, visibility, spacing, end, join
    // and colour controls.
    std::function<void(TPenDialog*)> OnChange;
    bool Modified() const { return modified_; }

    // Run by descendants as inherited code.
    void FormShow() override;
    void BColorClick();

    // Handlers a test drives as the controls do.
    void CBStyleChange();
    void TBSizeChange();
    void TBTranspChange();
    void CBDefColorClick();
    void BCancelClick();
    void PageControl1Change();
    void StylesChangeChart(TObject* sender);

    // The controls' declaration.
    static const TControlTable& Table();

    TButtonColor* BColor = nullptr;
    QSlider* TBTransp = nullptr;
    QSlider* TBSize = nullptr;
    QLabel* LSize = nullptr;
    QLabel* LWidth = nullptr;
    QCheckBox* CBDefColor = nullptr;
    QComboBox* CBStyle = nullptr;
    QLabel* LSpace = nullptr;
    TChartGalleryPanel* Styles = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabGradient = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* PanelButtons = nullptr;

    void done(int result) override;

protected:
    void LoadControls() override;

private:
    void Changed();
    void SetStyleEnabling();
    void SetDefColorBox();
    TDuvPen* DuvPen() const;
    void FillStyles();
    void SyncStyles();
    void StyleChartAfterDraw(TObject* sender);
    TPen* pen_ = nullptr;
    TDuvEditorForm* gradientEditor_ = nullptr;
    bool syncingStyles_ = false;
    std::unique_ptr<TDuvPen> backup_;
    bool modified_ = false;
};

// The pen dialog for control, bound to pen, its colour button hidden when asked.
TPenDialog* CreatePenDialog(QWidget* control, TPen* pen, bool hideColor = false);

// Registers the form and the control classes its table names.
void DuvPenDlgInitialization();
void DuvPenDlgFinalization();

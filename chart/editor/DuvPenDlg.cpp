#include "chart/editor/DuvPenDlg.h"

#include "chart/editor/DuvGalleryPanel.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QPointer>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QPainter>
#include <QStyledItemDelegate>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>

#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/widgets/DuvProcsWidgets.h"
#include "chart/graphics/DuvBrush.h"
#include "chart/graphics/DuvCanvas.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvPen.h"
#include "chart/graphics/GraphicClasses.h"
#include "chart/output/DBChart.h"
#include "platform/core/NumText.h"
#include "platform/core/Registry.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowFit.h"

// ---------------------------------------------------------------- form services

void CenterForm(TDuvEditorForm* form)
{
    form->Position = form->parentWidget() ? poOwnerFormCenter : poScreenCenter;
}

QWidget* OwnerFormOf(QWidget* object) { return object ? object->window() : nullptr; }

TDuvEditorForm* CreateEditorForm(TEditorFormCreator create, QWidget* control)
{
    TDuvEditorForm* form = create(OwnerFormOf(control));
    form->SetAlign(alNone);
    CenterForm(form);
    form->BorderStyle = TFormBorderStyle::bsSizeable;
    return form;
}

namespace {

// Where a control designed at design in a parent designed at designSize goes in a parent of size:
// both edges anchored stretch it, one keeps its distance, none keeps its centre's share. One
// stretched but designed past the parent's edge ends at that edge: it was meant to reach it, and
// past it it is cut, and a host growing to show it only moves the edge it runs past.
QRect FollowRect(const QRect& design, const QSize& designSize, const QSize& size, unsigned anchors)
{
    const auto axis = [](int start, int length, int designed, int now, bool near, bool far) {
        const int grow = now - designed;
        if (near && far) return std::pair{start, std::max(0, std::min(length, designed - start) + grow)};
        if (far) return std::pair{start + grow, length};
        if (near) return std::pair{start, length};
        const int centre = designed > 0 ? (start + length / 2) * now / designed : start + length / 2;
        return std::pair{centre - length / 2, length};
    };
    const auto [x, width] = axis(design.x(), design.width(), designSize.width(), size.width(), anchors & faLeft,
                                 anchors & faRight);
    const auto [y, height] = axis(design.y(), design.height(), designSize.height(), size.height(), anchors & faTop,
                                  anchors & faBottom);
    return {x, y, width, height};
}

// Moves the anchored controls of one parent when it resizes, from the parent's designed size.
class TAnchorFollower : public QObject {
public:
    struct Item {
        QWidget* Control;
        QRect Design;
        unsigned Anchors;
    };
    TAnchorFollower(QWidget* parent, std::function<QSize()> designSize)
        : QObject(parent), parent_(parent), designSize_(std::move(designSize))
    {
        parent->installEventFilter(this);
    }
    std::vector<Item> Items;
    void Apply() const
    {
        const QSize design = designSize_();
        if (!design.isValid()) return;
        for (const Item& item : Items)
            item.Control->setGeometry(FollowRect(item.Design, design, parent_->size(), item.Anchors));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent_ && event->type() == QEvent::Resize) Apply();
        return false;
    }

private:
    QWidget* parent_;
    std::function<QSize()> designSize_;
};

}  // namespace

void FollowAnchors(TDuvEditorForm* page)
{
    // Once: a second set of followers would place every control twice per resize.
    if (!page->Built().Form() || page->property("followsAnchors").toBool()) return;
    page->setProperty("followsAnchors", true);
    const TBuiltForm& built = page->Built();
    const TControlTable& table = built.Table();
    std::map<QWidget*, TAnchorFollower*> followers;
    const auto follower = [&](const TControlRow& parentRow) -> TAnchorFollower* {
        QWidget* parent = built.Control(parentRow.Name);
        if (auto found = followers.find(parent); found != followers.end()) return found->second;
        std::function<QSize()> design;
        if (parentRow.Kind == TControlKind::TabSheet) {
            // A sheet's designed size is its page control's, less what the tabs and frame take now.
            const TControlRow& tabsRow = table.Row(parentRow.Parent);
            auto* tabs = built.Get<QTabWidget>(tabsRow.Name);
            design = [tabs, parent, size = tabsRow.Place.size()] { return size - (tabs->size() - parent->size()); };
        } else {
            design = [size = parentRow.Place.size()] { return size; };
        }
        // Without a place of its own a box lays it out, stretched as much as the form has grown.
        const TControlRow& placed = parentRow.Kind == TControlKind::TabSheet ? table.Row(parentRow.Parent) : parentRow;
        if (placed.Place.isEmpty())
            design = [page, parent, client = table.DesignClient] { return parent->size() - (page->size() - client); };
        return followers[parent] = new TAnchorFollower(parent, design);
    };
    for (const TControlRow& row : table.Rows) {
        if (!*row.Parent || row.Anchors == (faLeft | faTop) || row.Place.isEmpty()) continue;
        const TControlRow& parentRow = table.Row(row.Parent);
        if (parentRow.Kind != TControlKind::TabSheet && parentRow.Kind != TControlKind::Panel &&
            parentRow.Kind != TControlKind::GroupBox)
            continue;
        follower(parentRow)->Items.push_back({built.Control(row.Name), row.Place, row.Anchors});
    }
    // The page's own controls; a grid places its own, and those anchored at the left and top
    // stay where the form put them.
    if (table.Layout == TFormLayout::Grid) return;
    auto* own = new TAnchorFollower(page, [design = table.DesignClient] { return design; });
    for (const TControlRow& row : table.Rows)
        if (!*row.Parent && !row.Place.isEmpty() && row.Kind != TControlKind::TabSheet && row.Anchors != (faLeft | faTop))
            own->Items.push_back({built.Control(row.Name), row.Place, row.Anchors});
}

void EmbedFormWithTag(TDuvEditorForm* form, QWidget* parent, TPersistent* tag)
{
    form->ParentBackground = true;
    form->setAutoFillBackground(false);
    form->DefaultMonitor = dmDesktop;
    form->ParentColor = true;
    form->setPalette(QPalette());  // nothing of its own: the parent's colours show through
    form->Position = poDesigned;
    form->BorderStyle = TFormBorderStyle::bsNone;
    form->BorderIcons = {};
    form->SetTag(tag);
    EmbedDialog(form, parent);
    form->hide();  // else showing a hidden parent below would show the form before its place and font
    // A hidden sheet is shown for the embedding, so the form's FormShow runs now, and hidden again.
    const bool parentVisible = !parent->isHidden();
    parent->setVisible(true);
    const TScopeGuard restore([&] { parent->setVisible(parentVisible); });
    // The host rarely gives the designed client: the anchored pages and panels take the room
    // given, else they stay at their designed size and are cut or leave the room unused.
    FollowAnchors(form);
    if (form->Align() == alNone)
        form->move(4, std::min(4, std::abs(parent->height() - form->height()) / 2));
    else
        form->SetAlign(form->Align());  // follows its new parent
    ScaleToParentForm(form);
    if (form->ParentFont) form->setFont(parent->font());
    form->show();
}

void EmbedForm(TDuvEditorForm* form, QWidget* parent) { EmbedFormWithTag(form, parent, form->Tag()); }

namespace {

// The room a table's placed controls take: the rows on its pages with the pages' tabs, frames
// and the form's margins around them (a form without pages: its designed client).
QSize DesignedRoom(const TDuvEditorForm* form)
{
    const TControlTable& table = form->Built().Table();
    QSize room;
    for (const TControlRow& row : table.Rows) {
        const TControlRow* parent = *row.Parent ? table.Find(row.Parent) : nullptr;
        if (!parent || parent->Kind != TControlKind::TabSheet || row.Hidden || row.Place.isEmpty()) continue;
        room = room.expandedTo(QSize(row.Place.right() + 1, row.Place.bottom() + 1));
    }
    if (room.isEmpty()) return table.DesignClient;
    int tabs = 0;
    for (const QTabWidget* pages : form->findChildren<QTabWidget*>())
        tabs = std::max(tabs, pages->tabBar()->sizeHint().height());
    // Pages that grow with the form keep what is designed around them (a row above, a button
    // below) at its distance, so that stays in the room too.
    QSize around;
    for (const TControlRow& row : table.Rows) {
        if (*row.Parent || row.Kind != TControlKind::PageControl || row.Hidden || row.Place.isEmpty()) continue;
        const bool wide = (row.Anchors & (faLeft | faRight)) == (faLeft | faRight);
        const bool tall = (row.Anchors & (faTop | faBottom)) == (faTop | faBottom);
        around = around.expandedTo(QSize(wide ? table.DesignClient.width() - row.Place.width() : 0,
                                         tall ? table.DesignClient.height() - row.Place.height() : 0));
    }
    room += QSize(20, tabs + 20) + around;
    // A page control laid out in boxes shares the form with rows above or below it: the sheet it
    // shows keeps what the form puts around that sheet now (those rows, the tabs, frames and
    // margins). Other sheets are measured when they show.
    for (const TControlRow& row : table.Rows) {
        const TControlRow* sheetRow = *row.Parent ? table.Find(row.Parent) : nullptr;
        if (!sheetRow || sheetRow->Kind != TControlKind::TabSheet || row.Hidden || row.Place.isEmpty()) continue;
        const TControlRow* pagesRow = table.Find(sheetRow->Parent);
        if (!pagesRow || !pagesRow->Place.isEmpty()) continue;
        const auto* pages = qobject_cast<const QTabWidget*>(form->Built().Control(pagesRow->Name));
        const QWidget* sheet = form->Built().Control(sheetRow->Name);
        if (!pages || !pages->isVisibleTo(form) || pages->currentWidget() != sheet) continue;
        const QSize shared = form->size() - sheet->size();
        if (shared.width() >= 0 && shared.height() >= 0)
            room = room.expandedTo(QSize(row.Place.right() + 1, row.Place.bottom() + 1) + shared);
    }
    return room;
}


// A form inside a scroll area of the form it lies in scrolls on its own.
bool ScrollsInside(const QWidget* widget, const QWidget* form)
{
    for (const QWidget* above = widget->parentWidget(); above && above != form; above = above->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(above)) return true;
    return false;
}

// The scroll area host is the content of; null when it is none.
QScrollArea* AreaOf(const QWidget* host)
{
    const QWidget* viewport = host->parentWidget();
    auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    return area && area->widget() == host ? area : nullptr;
}

constexpr const char* kFollowsWidth = "followsWidth";

bool FollowsWidth(const QWidget* host)
{
    const QScrollArea* area = AreaOf(host);
    return area && area->property(kFollowsWidth).toBool();
}

// How far the shown controls under parent (at origin in host) reach beyond a parent that ends
// at host's right or bottom edge (edge: the nearest such one's right and bottom): room there
// shows them. A cut inside (a control past its fixed group) is the form's own. Hidden widgets
// and scroll areas' contents are not entered.
void CutAtEdge(const QWidget* parent, QPoint origin, QPoint edge, const QSize& host, QSize& over)
{
    constexpr int kEdge = 16;  // the frames of the page controls between
    for (const QObject* object : parent->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (!child || child->isWindow() || child->isHidden()) continue;
        const QRect shown(origin + child->pos(), child->size());
        over = over.expandedTo(QSize(shown.right() - edge.x(), shown.bottom() - edge.y()));
        if (qobject_cast<const QAbstractScrollArea*>(child)) continue;
        const QPoint inner(shown.right() >= host.width() - kEdge ? std::min(edge.x(), shown.right()) : edge.x(),
                           shown.bottom() >= host.height() - kEdge ? std::min(edge.y(), shown.bottom()) : edge.y());
        CutAtEdge(child, shown.topLeft(), inner, host, over);
    }
}

// A shown control under parent runs past the right edge of the widget it lies on (scroll areas'
// contents and hidden widgets not entered).
bool CutAcross(const QWidget* parent)
{
    for (const QObject* object : parent->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (!child || child->isWindow() || child->isHidden() || child->objectName().startsWith("qt_scrollarea_")) continue;
        if (child->geometry().right() > parent->rect().right()) return true;
        if (!qobject_cast<const QAbstractScrollArea*>(child) && CutAcross(child)) return true;
    }
    return false;
}

// A host at the viewport's width keeps the room that shows what its edge cuts.
void KeepEdgeRoom(QWidget* host)
{
    if (!FollowsWidth(host) || !host->isVisible()) return;
    // The places the pending layouts give, not the ones before.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QSize over(0, 0);
    CutAtEdge(host, QPoint(0, 0), QPoint(INT_MAX / 2, INT_MAX / 2), host->size(), over);
    if (over.width() <= 0 && over.height() <= 0) return;
    const QSize room(over.width() > 0 ? host->width() + over.width() : 0, over.height() > 0 ? host->height() + over.height() : 0);
    host->setMinimumSize(host->minimumSize().expandedTo(room));
}

}  // namespace

QWidget* ScrolledHost(QWidget* panel, bool across)
{
    if (auto* scroll = panel->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly)) return scroll->widget();
    // A panel laid out already takes the scroll area into its box.
    auto* fill = qobject_cast<QBoxLayout*>(panel->layout());
    if (!fill) {
        fill = new QVBoxLayout(panel);
        fill->setContentsMargins(0, 0, 0, 0);
    }
    auto* scroll = new QScrollArea(panel);
    scroll->setObjectName(panel->objectName() + "Scroll");
    scroll->setAccessibleName(panel->accessibleName());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The controls inside are the stops; the area itself would be one Tab stop that shows no focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Not across: the content takes the viewport's width; the bar shows only for what is cut there.
    scroll->setProperty(kFollowsWidth, !across);
    auto* host = new QWidget;
    host->setObjectName(panel->objectName() + "Host");
    host->setAccessibleName(panel->accessibleName());
    scroll->setWidget(host);
    fill->addWidget(scroll);
    // A layout shows a new child of a shown panel only at the next event round: the form embedded
    // in it now must see its show at once.
    scroll->show();
    return host;
}

QSize PlacedRoom(const TDuvEditorForm* form)
{
    const QSize least = form->minimumSize().expandedTo(form->minimumSizeHint());
    return form->Built().Form() ? DesignedRoom(form).expandedTo(least) : least;
}

void KeepScrolledRoom(QWidget* host, QSize room)
{
    if (FollowsWidth(host)) room.setWidth(0);
    host->setMinimumSize(room.expandedTo(host->minimumSize()));
}

void KeepRoom(QWidget* host, TDuvEditorForm* editor)
{
    QSize room = PlacedRoom(editor);
    int lackedWidth = 0;
    for (QWidget* child : editor->findChildren<QWidget*>()) {
        auto* inner = dynamic_cast<TDuvEditorForm*>(child);
        if (!inner || !inner->isVisibleTo(editor) || ScrollsInside(inner, editor)) continue;
        const QPoint at = inner->mapTo(editor, QPoint(0, 0));
        const QSize need = PlacedRoom(inner);
        room = room.expandedTo(QSize(at.x(), at.y()) + need);
        // An inner form short of its room grows with the editor, inside the frames below and
        // beside it: the editor grows by what it lacks.
        const QSize lacks = need - inner->size();
        if (lacks.width() > 0 && CutAcross(inner)) lackedWidth = std::max(lackedWidth, editor->width() + lacks.width());
        if (lacks.height() > 0) room.setHeight(std::max(room.height(), editor->height() + lacks.height()));
    }
    room.setWidth(std::max(room.width(), lackedWidth));
    KeepScrolledRoom(host, room);
    // Even a host at the viewport's width: the pages of an inner form follow its width, so what
    // it lacks is cut inside it, where the host's edge does not show it.
    if (lackedWidth > host->minimumWidth()) host->setMinimumWidth(lackedWidth);
    KeepEdgeRoom(host);
    for (QTabWidget* pages : editor->findChildren<QTabWidget*>()) {
        if (pages->property("roomKept").toBool()) continue;
        pages->setProperty("roomKept", true);
        // After the page's own editors are made and placed.
        const QPointer<QWidget> form(editor);
        QObject::connect(pages, &QTabWidget::currentChanged, host, [host, form] {
            QTimer::singleShot(0, host, [host, form] {
                if (auto* kept = dynamic_cast<TDuvEditorForm*>(form.data())) KeepRoom(host, kept);
            });
        });
    }
}

void KeepRoomAnew(QWidget* inside)
{
    for (QWidget* host = inside; host; host = host->parentWidget()) {
        const QScrollArea* area = AreaOf(host);
        if (!area) continue;
        host->setMinimumSize(0, 0);
        // Measured at a size kept before, a host at the viewport's width would hold its controls
        // where their anchors put them there, and none would seem cut.
        if (FollowsWidth(host)) host->resize(area->viewport()->size());
        for (TDuvEditorForm* form : host->findChildren<TDuvEditorForm*>(Qt::FindDirectChildrenOnly)) KeepRoom(host, form);
        return;
    }
}

void EmbedFormScrolled(TDuvEditorForm* form, QWidget* panel, TPersistent* tag, bool across)
{
    ScrolledHost(panel, across);
    EmbedScrolledWith(panel, [&](QWidget* host) {
        EmbedFormWithTag(form, host, tag);
        return form;
    });
}

QWidget* ParentCustomForm(QWidget* control)
{
    for (QWidget* above = control ? control->parentWidget() : nullptr; above; above = above->parentWidget())
        if (above->isWindow() || dynamic_cast<TDuvEditorForm*>(above)) return above;
    return nullptr;
}

void ScaleToParentForm(TDuvEditorForm* form)
{
    QWidget* parentForm = ParentCustomForm(form);
    if (!parentForm) return;
    const auto* editor = dynamic_cast<TDuvEditorForm*>(parentForm);
    const int pixelsPerInch = editor ? editor->PixelsPerInch : parentForm->logicalDpiY();
    if (pixelsPerInch == form->PixelsPerInch) return;
    form->ScaleBy(pixelsPerInch, form->PixelsPerInch);
    form->PixelsPerInch = pixelsPerInch;
}

void LoadFormSize(TDuvEditorForm* form, const std::string& name)
{
    // The border is measured now and again at the save: the desktop may frame the window only
    // after it shows, and a frame size restored into the client would grow by it at each opening.
    form->RestoredBorder = form->FrameSize() - form->size();
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(EditorOptionsKey)) return;
    const QSize size = form->FrameSize();
    auto read = [&](const std::string& value, int& extent) {
        if (!registry.ValueExists(value)) return;
        try {
            extent = std::max(100, registry.ReadInteger(value));
        } catch (const ERegistryException&) {
            // A value of another type (a hand-edited settings file) keeps the size.
        }
    };
    int width = size.width(), height = size.height();
    read(name + "Width", width);
    read(name + "Height", height);
    if (!SizeFitsScreen(form, width, height)) return;
    form->SetFrameBounds(form->x(), form->y(), width, height);
}

void SaveFormSize(TDuvEditorForm* form, const std::string& name)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKey(EditorOptionsKey, true)) return;
    const QSize size = form->size() + form->RestoredBorder;
    registry.WriteInteger(name + "Width", size.width());
    registry.WriteInteger(name + "Height", size.height());
}

// ---------------------------------------------------------------- helpers

bool AskYesNo(const std::string& message, QWidget* control)
{
    SetScreenCursor(crDefault);
    if (!control)
        return UiServices().MessageDlg(message, TMsgDlgType::mtConfirmation, mbYesNo, mbYes) == mrYes;
    const QPoint place = control->mapToGlobal(QPoint(20, 30));
    return UiServices().MessageDlgAt(message, TMsgDlgType::mtConfirmation, mbYesNo, mbYes, place.x(), place.y()) == mrYes;
}

bool ConfirmDelete(const std::string& name, QWidget* control)
{
    std::string text = DuvMsgSureToDelete;
    // Replaced, not printf-formatted: a name may hold '%'.
    if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
    return AskYesNo(text, control);
}

void SetControlsVisible(bool visible, const std::vector<QWidget*>& controls)
{
    for (QWidget* control : controls)
        if (control) control->setVisible(visible);
}

void LoadArrowGlyphs(QImage& up, QImage& down)
{
    LoadBitmapFromModules(up, "DuvArrowUp", {});
    LoadBitmapFromModules(down, "DuvArrowDown", {});
}

void MoveSelectedItems(QListWidget* source, QListWidget* target)
{
    for (int i = 0; i < source->count(); ++i)
        if (source->item(i)->isSelected()) target->addItem(source->item(i)->clone());
    for (int i = 0; i < source->count();) {
        if (source->item(i)->isSelected())
            delete source->takeItem(i);
        else
            ++i;
    }
}

void MoveAllItems(QListWidget* source, QListWidget* target)
{
    for (int i = 0; i < source->count(); ++i) target->addItem(source->item(i)->clone());
    source->clear();
}

bool SelectFolder(const std::string& caption, const std::string& root, std::string& folder)
{
    std::string chosen = folder.empty() ? root : folder;
    if (!UiServices().SelectDirectory(caption, chosen)) return false;
    folder = chosen;
    return true;
}

bool PickFont(QWidget*, TFont& font)
{
    TFontChoice choice;
    choice.Name = font.Name();
    choice.Size = font.Size();
    choice.Bold = font.Style().Contains(fsBold);
    choice.Italic = font.Style().Contains(fsItalic);
    choice.Underline = font.Style().Contains(fsUnderline);
    choice.StrikeOut = font.Style().Contains(fsStrikeOut);
    choice.Color = static_cast<std::uint32_t>(font.Color()) & 0xFFFFFF;
    if (!UiServices().FontDialog(choice)) return false;
    TFont chosen;
    chosen.Assign(&font);
    chosen.SetName(choice.Name);
    chosen.SetSize(choice.Size);
    TFontStyles style;
    if (choice.Bold) style.Include(fsBold);
    if (choice.Italic) style.Include(fsItalic);
    if (choice.Underline) style.Include(fsUnderline);
    if (choice.StrikeOut) style.Include(fsStrikeOut);
    chosen.SetStyle(style);
    // The top byte carries the transparency, which the dialog does not show.
    chosen.SetColor(static_cast<TColor>((static_cast<std::uint32_t>(font.Color()) & 0xFF000000u) | choice.Color));
    font.Assign(&chosen);
    return true;
}

namespace {
struct TGraphicDescription {
    const char* ClassName;
    const char* Description;
};
constexpr TGraphicDescription kGraphicDescriptions[] = {
    {"TBitmap", "Bitmaps"},
    {"TJPEGImage", "JPEG Image File"},
    {"TPngImage", "Portable Network Graphics"},
    {"TGIFImage", "GIF Image"},
    {"TIcon", "Icons"},
};
}  // namespace

std::string GraphicFileFilter(const TGraphic& graphic)
{
    const TGraphicClass* kind = FindGraphicClass(graphic.ClassName());
    std::string description = graphic.ClassName();
    for (const TGraphicDescription& entry : kGraphicDescriptions)
        if (kind && SameText(kind->Names.front(), entry.ClassName)) description = entry.Description;
    std::string masks;
    for (const std::string& extension : kind ? kind->Extensions : std::vector<std::string>{})
        masks += (masks.empty() ? "*." : ";*.") + extension;
    if (masks.empty()) masks = "*.*";
    return description + " (" + masks + ")|" + masks;
}

bool SaveGraphicAs(QWidget*, const TGraphic& graphic)
{
    TFileDialogOptions dialog;
    dialog.Filter = GraphicFileFilter(graphic);
    if (const TGraphicClass* kind = FindGraphicClass(graphic.ClassName()); kind && !kind->Extensions.empty())
        dialog.DefaultExt = kind->Extensions.front();
    // The desktop's save dialog asks before it replaces a file.
    if (!UiServices().SaveFileDialog(dialog)) return false;
    graphic.SaveToFile(dialog.FileName);
    return true;
}

// ---------------------------------------------------------------- buttons with a dialog

TDuvDialogButton::TDuvDialogButton(QWidget* parent) : TDuvButton(parent)
{
    connect(this, &QPushButton::clicked, this, [this] { RunHandler([this] { Click(); }); });
}

TDuvEditorForm* TDuvDialogButton::OpenDialog()
{
    if (dialog_ || !LinkedObject()) return dialog_;
    dialog_ = CreateDialog();
    if (!dialog_) return nullptr;
    // The dialog's own handler still runs when it goes; then the button forgets it.
    previousOnDestroy_ = dialog_->OnDestroy;
    dialog_->OnDestroy = [this](TDuvEditorForm* form) {
        auto previous = std::move(previousOnDestroy_);
        previousOnDestroy_ = nullptr;
        if (previous) previous(form);
        dialog_ = nullptr;
    };
    return dialog_;
}

void TDuvDialogButton::Click()
{
    if (TDuvEditorForm* dialog = OpenDialog()) {
        bool confirmed = false;
        {
            const TScopeGuard freed([dialog] { delete dialog; });
            confirmed = dialog->ShowModal() == mrOk;
        }
        if (!confirmed) return;
        repaint();
    }
    if (OnClick) OnClick();
}

// ---------------------------------------------------------------- TButtonPen

TButtonPen::TButtonPen(QWidget* parent) : TDuvDialogButton(parent) {}

void TButtonPen::LinkPen(TPen* pen)
{
    LinkProperty(pen, {});
    update();
}

TPen* TButtonPen::LinkedPen() const { return dynamic_cast<TPen*>(LinkedObject()); }

TDuvEditorForm* TButtonPen::CreateDialog()
{
    return LinkedPen() ? ChartEditorServices().CreatePenDialog(this, *LinkedPen(), HideColor) : nullptr;
}

void TButtonPen::DrawSymbol(TDuvCanvas& canvas)
{
    TPen* pen = LinkedPen();
    if (!isEnabled() || !pen) return;
    // A wide pen would fill the button: it is drawn 6 wide, without telling its owner.
    const int width = pen->Width();
    const bool narrowed = width > 6;
    TChangeHandler handler;
    if (narrowed) {
        handler = std::move(pen->OnChange);
        pen->OnChange = nullptr;
        pen->SetWidth(6);
    }
    const TScopeGuard restore([&] {
        if (!narrowed) return;
        pen->SetWidth(width);
        pen->OnChange = std::move(handler);
    });
    canvas.Brush().SetStyle(bsClear);
    if (auto* duvPen = dynamic_cast<TDuvPen*>(pen)) {
        canvas.AssignPenColor(*duvPen, pen->Color());
    } else {
        TDuvPen plain;
        plain.Assign(pen);
        canvas.AssignPenColor(plain, pen->Color());
    }
    const TRect symbol = GetSymbolRect();
    const int y = height() / 2;
    canvas.MoveTo(symbol.Left, y);
    canvas.LineTo(symbol.Right, y);
}

// ---------------------------------------------------------------- the pen dialog

namespace {

constexpr TColor kDefaultPenColor = static_cast<TColor>(0x20000000);  // the owner's colour

// The space between small dots: only a pen drawing small dots has it.
bool DrawsSmallDots(TObject& pen)
{
    auto* duv = dynamic_cast<TDuvPen*>(&pen);
    return duv && duv->SmallDots();
}

// Only the chart's own pens can be hidden.
bool IsDuvPen(TObject& pen) { return dynamic_cast<TDuvPen*>(&pen) != nullptr; }

const TControlTable& PenDialogTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "PenDialog",
        .Caption = "Border Editor",
        .DesignClient = {448, 330},
        .Edited = &TDuvPen::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 4},
            {.Kind = K::Panel, .Name = "Panel2", .Accessible = "Border Editor", .Parent = "LayoutForm", .Stretch = 1},
            {.Kind = K::VBox, .Name = "LayoutPages", .Parent = "Panel2", .Margin = 0},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Border pages", .Parent = "LayoutPages"},
            {.Kind = K::TabSheet, .Name = "TabFormat", .Caption = "Format", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBVisible", .Caption = "&Visible", .Place = {8, 10, 100, 20},
             .Parent = "TabFormat", .Property = "Visible", .VisibleWhen = &IsDuvPen, .WhileShown = true},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {130, 6, 110, 27}, .Parent = "TabFormat",
             .Class = "TButtonColor"},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {8, 46, 90, 16}, .Parent = "TabFormat",
             .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {100, 40, 160, 28},
             .Parent = "TabFormat", .Min = 0, .Max = 255, .Frequency = 10,
             .Unbound = "sets the transparency byte of the pen's colour"},
            {.Kind = K::Label, .Name = "LWidth", .Caption = "&Width:", .Place = {8, 82, 90, 16}, .Parent = "TabFormat",
             .Buddy = "TBSize"},
            {.Kind = K::TrackBar, .Name = "TBSize", .Accessible = "Width", .Place = {100, 76, 130, 28}, .Parent = "TabFormat",
             .Min = 0, .Max = 100, .Frequency = 5, .Unbound = "also decides whether the style list may be used"},
            {.Kind = K::Label, .Name = "LSize", .Caption = "1", .Accessible = "Width value", .Place = {236, 82, 30, 16},
             .Parent = "TabFormat"},
            {.Kind = K::CheckBox, .Name = "CBDefColor", .Caption = "&Default Color", .Place = {8, 116, 160, 20},
             .Parent = "TabFormat", .Unbound = "gives the pen its owner's colour; unticked it changes nothing"},
            {.Kind = K::TabSheet, .Name = "TabStyle", .Caption = "Style", .Parent = "PageControl1"},
            {.Kind = K::ComboBox, .Name = "CBStyle", .Accessible = "Style", .Place = {8, 6, 150, 22}, .Parent = "TabStyle",
             .Choices = {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"},
             .Unbound = "its last line stands for small dots, a setting of its own"},
            {.Kind = K::Label, .Name = "LSpace", .Caption = "Sp&ace:", .Place = {168, 10, 50, 16}, .Parent = "TabStyle",
             .Buddy = "ESpace", .EnabledWhen = &DrawsSmallDots},
            {.Kind = K::SpinEdit, .Name = "ESpace", .Caption = "Sp&ace:", .Place = {218, 6, 60, 22}, .Parent = "TabStyle",
             .Property = "SmallSpace", .Min = 0, .Max = 1000, .EnabledWhen = &DrawsSmallDots, .WhileShown = true},
            {.Kind = K::Custom, .Name = "Styles", .Accessible = "Pen styles", .Place = {8, 34, 300, 150},
             .Parent = "TabStyle", .Class = "TChartGalleryPanel"},
            {.Kind = K::TabSheet, .Name = "TabConnections", .Caption = "Connections", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LEndStyle", .Caption = "&End Style:", .Place = {8, 12, 90, 16},
             .Parent = "TabConnections", .Buddy = "CBEndStyle"},
            {.Kind = K::ComboBox, .Name = "CBEndStyle", .Accessible = "End Style", .Place = {100, 8, 120, 22},
             .Parent = "TabConnections", .Property = "EndStyle", .Choices = {"Round", "Square", "Flat"}},
            {.Kind = K::Label, .Name = "LJoinStyle", .Caption = "&Join Style:", .Place = {8, 42, 90, 16},
             .Parent = "TabConnections", .Buddy = "CBJoinStyle"},
            {.Kind = K::ComboBox, .Name = "CBJoinStyle", .Accessible = "Join Style", .Place = {100, 38, 120, 22},
             .Parent = "TabConnections", .Property = "JoinStyle", .Choices = {"Round", "Bevel", "Miter"}},
            {.Kind = K::TabSheet, .Name = "TabGradient", .Caption = "Gradient", .Parent = "PageControl1"},
            {.Kind = K::Panel, .Name = "PanelButtons", .Accessible = "Border Editor buttons", .Parent = "LayoutForm"},
            {.Kind = K::HBox, .Name = "LayoutButtons", .Parent = "PanelButtons", .Margin = 2},
            {.Kind = K::Stretch, .Name = "ButtonsGap", .Parent = "LayoutButtons"},
            {.Kind = K::Button, .Name = "BOK", .Caption = "OK", .Parent = "LayoutButtons"},
            {.Kind = K::Button, .Name = "BCancel", .Caption = "Cancel", .Parent = "LayoutButtons"},
        },
    };
    return table;
}

// Draws the style items of the combo through the canvas functions below.
class TPenStyleDelegate : public QStyledItemDelegate {
public:
    TPenStyleDelegate(QComboBox* combo, std::function<TColor()> penColor)
        : QStyledItemDelegate(combo), combo_(combo), penColor_(std::move(penColor))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        const TColor background = QColorToTColor(selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
        const TColor text = QColorToTColor(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
        TDuvCanvas3D canvas;
        canvas.SetBufferedDisplay(false);
        canvas.SetCanvas(painter);
        const QRect r = option.rect;
        DrawPenStyleItem(canvas, TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}, index.row(), combo_->count(),
                         index.data().toString().toStdString(), penColor_(), background, text);
        canvas.SetCanvas(nullptr);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width() + 34, kPenStyleItemHeight};
    }

private:
    QComboBox* combo_;
    std::function<TColor()> penColor_;
};


}  // namespace

TColor QColorToTColor(const QColor& color)
{
    return static_cast<TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

TColor PenStyleItemColor(TColor penColor, TColor background)
{
    if (penColor != background) return penColor;
    return penColor == clWhite ? clBlack : clWhite;
}

void DrawPenStyleItem(TDuvCanvas& canvas, const TRect& rect, int item, int itemCount, const std::string& text,
                      TColor penColor, TColor background, TColor textColor)
{
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(background);
    canvas.FillRect(rect);
    TDuvPen pen;
    const bool smallDots = kExtendedPens && item == itemCount - 1 && itemCount > 5;
    if (smallDots) {
        pen.SetSmallDots(true);
        pen.SetSmallSpace(0);
    } else {
        pen.SetStyle(static_cast<TPenStyle>(std::clamp(item, 0, 4)));
    }
    canvas.AssignPenColor(pen, PenStyleItemColor(penColor, background));
    canvas.MoveTo(rect.Left + 2, rect.Top + 8);
    canvas.LineTo(rect.Left + 30, rect.Top + 8);
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(textColor);
    canvas.TextOut(rect.Left + 34, rect.Top + 2, text);
}

void DrawStyleGalleryLine(TDuvCanvas& canvas, TDuvPen& pen, int chartWidth, const TRect& chartRect)
{
    canvas.AssignPenColor(pen, pen.Color());
    const int y = static_cast<int>(Rnd((chartRect.Top + chartRect.Bottom) * 0.5));
    canvas.MoveTo(static_cast<int>(Rnd(chartWidth * 0.25)), y);
    canvas.LineTo(static_cast<int>(Rnd(chartWidth * 0.75)), y);
}

TPenDialog::TPenDialog(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(PenDialogTable());
    const TBuiltForm& b = Built();
    BColor = b.Get<TButtonColor>("BColor");
    TBTransp = b.Get<QSlider>("TBTransp");
    TBSize = b.Get<QSlider>("TBSize");
    LSize = b.Get<QLabel>("LSize");
    LWidth = b.Get<QLabel>("LWidth");
    CBDefColor = b.Get<QCheckBox>("CBDefColor");
    CBStyle = b.Get<QComboBox>("CBStyle");
    LSpace = b.Get<QLabel>("LSpace");
    Styles = b.Get<TChartGalleryPanel>("Styles");
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabGradient = b.Control("TabGradient");
    Panel2 = b.Control("Panel2");
    PanelButtons = b.Control("PanelButtons");
    SetOKCancelPanel(PanelButtons);

    if (kExtendedPens) CBStyle->addItem(QString::fromStdString(DuvMsgSubSmallDots));
    CBStyle->setItemDelegate(new TPenStyleDelegate(CBStyle, [this] { return pen_ ? pen_->Color() : clBlack; }));
    Styles->SetNumCols(3);
    Styles->SetCellHeightRatio(0.5);
    Styles->SetView3D(false);
    Styles->setStyleSheet("background: white");
    Styles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PageControl1->setCurrentIndex(0);

    auto* ok = b.Get<QPushButton>("BOK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(b.Get<QPushButton>("BCancel"), &QPushButton::clicked, this, [this] { reject(); });
    connect(TBTransp, &QSlider::valueChanged, this, [this] { RunUnlessLoading(this, [this] { TBTranspChange(); }); });
    connect(TBSize, &QSlider::valueChanged, this, [this] { RunUnlessLoading(this, [this] { TBSizeChange(); }); });
    connect(CBDefColor, &QCheckBox::clicked, this, [this] { RunUnlessLoading(this, [this] { CBDefColorClick(); }); });
    connect(CBStyle, &QComboBox::currentIndexChanged, this, [this] { RunUnlessLoading(this, [this] { CBStyleChange(); }); });
    Binder()->OnWritten = [this](const TControlRow&) { Changed(); };
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunHandler([this] { PageControl1Change(); }); });
    Styles->OnChangeChart = TNotifyEvent(this, &TPenDialog::StylesChangeChart);
    BColor->OnClick = [this] { BColorClick(); };
}

TPenDialog::~TPenDialog() = default;

TDuvPen* TPenDialog::DuvPen() const { return dynamic_cast<TDuvPen*>(pen_); }

TPenDialog* TPenDialog::Embed(TPen* pen, QWidget* parent) { return TDuvEditorForm::Embed<TPenDialog>(pen, parent); }

void TPenDialog::RefreshControls(TPersistent* pen)
{
    pen_ = dynamic_cast<TPen*>(pen);
    TDuvEditorForm::RefreshControls(pen_);
}

void TPenDialog::LoadControls()
{
    pen_ = dynamic_cast<TPen*>(Tag());
    if (!pen_) {
        BColor->LinkProperty(nullptr, {});
        Panel2->setEnabled(false);
        return;
    }
    const bool duvPen = DuvPen() != nullptr;
    PageControl1->setTabVisible(PageControl1->indexOf(TabGradient), duvPen);
    // A plain pen has none of the bound rows' properties: the binder leaves them off.
    TDuvEditorForm::LoadControls();
    if (TDuvPen* pen = DuvPen()) {
        if (backup_) backup_->SetVisible(pen->Visible());
        if (pen->SmallDots()) {
            CBStyle->setCurrentIndex(CBStyle->count() - 1);
        } else {
            CBStyle->setCurrentIndex(static_cast<int>(pen->Style()));
        }
        TBSize->setEnabled(!pen->SmallDots());
        LWidth->setEnabled(!pen->SmallDots());
        LSize->setEnabled(!pen->SmallDots());
        if (gradientEditor_) gradientEditor_->RefreshControls(pen->GetFill()->GetGradient());
    } else {
        CBStyle->setCurrentIndex(static_cast<int>(pen_->Style()));
    }
    TBSize->setValue(pen_->Width());
    LSize->setText(QString::number(pen_->Width()));
    TBTransp->setValue(pen_->Color() == kDefaultPenColor ? 0 : TDuvCanvas::ColorAlpha(pen_->Color()));
    SetStyleEnabling();
    SyncStyles();
    BColor->LinkProperty(pen_, "Color");
    SetDefColorBox();
    Panel2->setEnabled(true);
}

void TPenDialog::FormShow()
{
    pen_ = dynamic_cast<TPen*>(Tag());
    if (!backup_) backup_ = std::make_unique<TDuvPen>();
    if (pen_) backup_->Assign(pen_);
    if (TDuvPen* pen = DuvPen()) backup_->SetVisible(pen->Visible());
    TDuvEditorForm::FormShow();
    modified_ = false;
}

void TPenDialog::Changed()
{
    modified_ = true;
    if (OnChange) OnChange(this);
}

void TPenDialog::SetStyleEnabling() { CBStyle->setEnabled(kExtendedPens || pen_->Width() == 1); }

void TPenDialog::SetDefColorBox()
{
    const bool isDefault = pen_ && pen_->Color() == kDefaultPenColor;
    const QSignalBlocker blocker(CBDefColor);
    CBDefColor->setChecked(isDefault);
    CBDefColor->setEnabled(!isDefault);
}

void TPenDialog::CBStyleChange()
{
    if (!pen_) return;
    TDuvPen* pen = DuvPen();
    const int index = CBStyle->currentIndex();
    if (kExtendedPens && pen && index == CBStyle->count() - 1) {
        pen->SetSmallDots(true);
    } else {
        pen_->SetStyle(static_cast<TPenStyle>(index));
        if (pen) pen->SetSmallDots(false);
    }
    const bool dots = pen && pen->SmallDots();
    TBSize->setEnabled(!dots);
    LWidth->setEnabled(!dots);
    LSize->setEnabled(!dots);
    SyncStyles();
    Changed();
}

void TPenDialog::TBSizeChange()
{
    if (!pen_) return;
    pen_->SetWidth(TBSize->value());
    LSize->setText(QString::number(pen_->Width()));
    SetStyleEnabling();
    Changed();
}

void TPenDialog::TBTranspChange()
{
    if (!pen_) return;
    const TColor base = pen_->Color() == kDefaultPenColor ? clBlack : pen_->Color();
    pen_->SetColor(TDuvCanvas::ColorWithAlpha(base, static_cast<std::uint8_t>(TBTransp->value())));
    SetDefColorBox();
    BColor->update();
    // No change notification here, but Cancel must still give the old colour back.
    modified_ = true;
}

void TPenDialog::BColorClick()
{
    SetDefColorBox();
    CBStyle->update();
    Changed();
}

void TPenDialog::CBDefColorClick()
{
    if (!pen_ || !CBDefColor->isChecked()) return;
    pen_->SetColor(kDefaultPenColor);
    BColor->update();
    SetDefColorBox();
    modified_ = true;  // like the transparency: silent, yet undone by Cancel
}

void TPenDialog::PageControl1Change()
{
    QWidget* page = PageControl1->currentWidget();
    if (page == Built().Control("TabStyle") && Styles->Charts().Count() == 0) FillStyles();
    TDuvPen* pen = DuvPen();
    if (page == TabGradient && !gradientEditor_ && pen)
        gradientEditor_ = ChartEditorServices().EmbedGradientEditor(TabGradient, *pen->GetFill()->GetGradient());
}

void TPenDialog::FillStyles()
{
    for (int i = 0; i < CBStyle->count(); ++i) {
        auto* chart = new TGalleryChart(Styles->ChartOwner());
        const std::string text = CBStyle->itemText(i).toStdString();
        chart->Title()->Lines().SetText(text);
        Styles->Charts().Add(chart);
        Styles->PrepareChart(chart, false);
        chart->OnEnter = nullptr;
        chart->SetView3D(false);
        chart->SetAxisVisible(false);
        chart->Walls()->SetVisible(false);
        TDuvPen* wallPen = chart->BackWall()->Frame();
        wallPen->SetVisible(true);
        if (kExtendedPens && i == CBStyle->count() - 1) {
            wallPen->SetSmallDots(true);
        } else {
            wallPen->SetWidth(3);
            wallPen->SetStyle(static_cast<TPenStyle>(i));
        }
        chart->OnAfterDraw = TNotifyEvent(this, &TPenDialog::StyleChartAfterDraw);
        chart->SetParentWidget(Styles->ContentWidget());
        chart->Host()->setToolTip(QString::fromStdString(text));
    }
    Styles->ArrangeCharts();
    SyncStyles();
}

void TPenDialog::StyleChartAfterDraw(TObject* sender)
{
    auto* chart = dynamic_cast<TGalleryChart*>(sender);
    if (!chart) return;
    DrawStyleGalleryLine(chart->Canvas(), *chart->BackWall()->Frame(), chart->Width(), chart->ChartRect);
}

void TPenDialog::SyncStyles()
{
    if (Styles->Charts().Count() == 0) return;
    const int index = CBStyle->currentIndex();
    if (index < 0 || index >= Styles->Charts().Count()) return;
    syncingStyles_ = true;
    const TScopeGuard done([this] { syncingStyles_ = false; });
    Styles->SelectChart(Styles->GetChart(index));
}

void TPenDialog::StylesChangeChart(TObject*)
{
    if (syncingStyles_ || !Styles->SelectedChart) return;
    const int index = Styles->Charts().IndexOf(Styles->SelectedChart);
    if (index < 0 || index == CBStyle->currentIndex()) return;
    CBStyle->setCurrentIndex(index);  // runs the style handler
}

void TPenDialog::BCancelClick()
{
    if (modified_ && pen_ && backup_) {
        // The owner hears of the restore once, not once per restored property.
        TChangeHandler handler = std::move(pen_->OnChange);
        pen_->OnChange = nullptr;
        {
            const TScopeGuard restore([&] { pen_->OnChange = handler; });
            pen_->Assign(backup_.get());
            if (TDuvPen* pen = DuvPen()) pen->SetVisible(backup_->Visible());
        }
        if (handler) handler(pen_);
    }
    modified_ = false;
}

void TPenDialog::done(int result)
{
    if (result == mrCancel) RunHandler([this] { BCancelClick(); });
    TDuvEditorForm::done(result);
}

const TControlTable& TPenDialog::Table() { return PenDialogTable(); }

TPenDialog* CreatePenDialog(QWidget* control, TPen* pen, bool hideColor)
{
    auto* dialog = CreateEditorForm<TPenDialog>(control);
    dialog->SetTag(pen);
    dialog->BColor->setVisible(!hideColor);
    return dialog;
}

namespace {

QWidget* MakeColorButton(QWidget* parent) { return new TButtonColor(parent); }
QWidget* MakePenButton(QWidget* parent) { return new TButtonPen(parent); }
QWidget* MakeGalleryPanel(QWidget* parent) { return new TChartGalleryPanel(parent); }

}  // namespace

void DuvPenDlgInitialization()
{
    RegisterControlClass("TButtonColor", &MakeColorButton);
    RegisterControlClass("TButtonPen", &MakePenButton);
    RegisterControlClass("TChartGalleryPanel", &MakeGalleryPanel);
    RegisterEditorFormClass("TPenDialog", &CreateEditorFormOf<TPenDialog>, &TPenDialog::Table());
}

void DuvPenDlgFinalization()
{
    UnregisterEditorFormClass("TPenDialog");
    UnregisterControlClass("TChartGalleryPanel");
    UnregisterControlClass("TButtonPen");
    UnregisterControlClass("TButtonColor");
}

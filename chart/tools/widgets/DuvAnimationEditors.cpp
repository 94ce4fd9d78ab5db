/*
 * Lets the user edit a property animation: its start and end values or colours, and which property
 * of which object it changes. Plain functions first build a tree of the objects reachable from the
 * chart through class-type properties and list items, then turn a chosen node and property name
 * into a dotted path. The form below shows that tree as items that point at its nodes, so the
 * items are cleared before the nodes are freed. Loading drops the tree, and the Property page
 * makes it again when it is next seen. Choices flow from the tree to the property list and from
 * there into the animation, with signals blocked while the form itself fills the controls.
 */
#include "chart/tools/widgets/DuvAnimationEditors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/tools/DuvAnimations.h"
#include "platform/core/Collection.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/TypedNumber.h"

// ---------------------------------------------------------------- the object tree

namespace {

// Kinds whose value is itself an object or a list. The tree descends through these, and the
// property list never offers them.
bool IsClassKind(TPropKind kind)
{
    return kind == TPropKind::Object || kind == TPropKind::Collection || kind == TPropKind::Component ||
           kind == TPropKind::Strings;
}

bool IsNumberKind(TPropKind kind)
{
    return kind == TPropKind::Integer || kind == TPropKind::Int64 || kind == TPropKind::Float;
}

// A property the list offers for kind.
bool Offered(TPropKind propKind, TAnimationTargetKind kind)
{
    // This test comes before the switch, so even Any leaves out objects and events.
    if (IsClassKind(propKind) || propKind == TPropKind::Event) return false;
    switch (kind) {
    case TAnimationTargetKind::Colors: return propKind == TPropKind::Color;
    case TAnimationTargetKind::Number: return IsNumberKind(propKind);
    case TAnimationTargetKind::Any: return true;
    }
    return false;
}

// Null when object is null or not a TPersistent, as the cast then fails; callers take that as
// having no properties.
const std::vector<const TPropInfo*>* PropertiesOf(const TObject* object)
{
    auto* persistent = dynamic_cast<const TPersistent*>(object);
    return persistent ? &persistent->ClassType().Properties() : nullptr;
}

bool HasPropertyOf(const TObject* object, bool (*wanted)(TPropKind))
{
    const auto* properties = PropertiesOf(object);
    return properties && std::any_of(properties->begin(), properties->end(),
                                     [wanted](const TPropInfo* info) { return wanted(info->Kind); });
}

// The number of items, or -1 for an object that is no list. Zero is a different answer: an empty
// collection still counts as a list in Qualifies, while the loop in Expand simply does not run.
int ListCount(TObject* object)
{
    if (auto* collection = dynamic_cast<TCollection*>(object)) return collection->Count();
    if (auto* list = dynamic_cast<IObjectList*>(object)) return list->ObjectCount();
    return -1;
}

// Call only with an index below ListCount(object): the second cast is not checked. The two casts
// are tried in the same order as in ListCount, so an object that is both is counted and read
// through the same interface.
TObject* ListItem(TObject* object, int index)
{
    if (auto* collection = dynamic_cast<TCollection*>(object)) return collection->Items(index);
    return dynamic_cast<IObjectList*>(object)->ObjectAt(index);
}

// Decides whether an object held by a property gets a node. For colours and numbers, one property
// of class kind is enough, because a fitting property may lie deeper; a node can therefore be
// shown although nothing below it can be animated.
bool Qualifies(TObject* object, const TObject* root, TAnimationTargetKind kind)
{
    if (!object || object == root) return false;
    if (ListCount(object) >= 0) return true;
    switch (kind) {
    case TAnimationTargetKind::Colors:
        return HasPropertyOf(object, [](TPropKind k) { return IsClassKind(k) || k == TPropKind::Color; });
    case TAnimationTargetKind::Number:
        return HasPropertyOf(object, [](TPropKind k) { return IsClassKind(k) || IsNumberKind(k); });
    case TAnimationTargetKind::Any: return true;
    }
    return false;
}

// The object a class-type property holds. Parts made on first read are not made here: looking
// at a chart in the editor must not add to what it saves.
TObject* HeldObject(TPersistent& holder, const TPropInfo& info)
{
    // A getter that throws an Exception counts as holding nothing, so one failing property costs
    // its own node and not the whole tree.
    try {
        if (info.Object) return info.Object(holder, false);
        if (info.Kind == TPropKind::Component && info.Get) return info.Get(holder).AsObject();
    } catch (const Exception&) {
    }
    return nullptr;
}

// Looks at the node and its ancestors only, not at its siblings. An object held by two different
// properties thus appears twice in the tree, while a cycle stops at its first repetition.
bool OnBranch(const TAnimationTreeNode& node, const TObject* object)
{
    for (const TAnimationTreeNode* n = &node; n; n = n->Parent)
        if (n->Object == object) return true;
    return false;
}

// The reference returned stays valid while more children are added: the vector may move its
// pointers, but each node stays where it was allocated. The Parent pointers and the addresses kept
// in the tree items rely on this too.
TAnimationTreeNode& AddChild(TAnimationTreeNode& parent, std::string text, TObject* object, int itemIndex)
{
    auto child = std::make_unique<TAnimationTreeNode>();
    child->Text = std::move(text);
    child->Object = object;
    child->Parent = &parent;
    child->ItemIndex = itemIndex;
    parent.Children.push_back(std::move(child));
    return *parent.Children.back();
}

// Objects that refer to each other (a tool and its series) would make the tree endless: an
// object already on the branch is not entered again.
void Expand(TAnimationTreeNode& node, const TObject* root, TAnimationTargetKind kind)
{
    // An object may have published properties and be a list as well. Both parts run, so its
    // property nodes come before its items.
    if (auto* persistent = dynamic_cast<TPersistent*>(node.Object)) {
        for (const TPropInfo* info : persistent->ClassType().SortedProperties()) {
            if (!IsClassKind(info->Kind)) continue;
            TObject* held = HeldObject(*persistent, *info);
            if (!Qualifies(held, root, kind) || OnBranch(node, held)) continue;
            Expand(AddChild(node, info->Name, held, -1), root, kind);
        }
    }
    const int count = ListCount(node.Object);
    for (int i = 0; i < count; ++i) {
        TObject* item = ListItem(node.Object, i);
        // Items are not put through Qualifies, only null ones and those already on the branch are
        // left out. A skipped item does not shift the others: if item 1 of three is null, the
        // nodes carry the indexes 0 and 2, which are still their positions in the list.
        if (!item || OnBranch(node, item)) continue;
        auto* component = dynamic_cast<TComponent*>(item);
        // The name or number is for display only; the path is built from ItemIndex, so renaming a
        // component does not change it.
        std::string text = component && !component->Name().empty() ? component->Name() : std::to_string(i);
        Expand(AddChild(node, std::move(text), item, i), root, kind);
    }
}

// The root's text is never part of a path, so it may be empty when the root has neither a name nor
// a class name to show.
std::string RootText(TObject* root)
{
    auto* component = dynamic_cast<TComponent*>(root);
    if (component && !component->Name().empty()) return component->Name();
    auto* persistent = dynamic_cast<TPersistent*>(root);
    return persistent ? persistent->ClassName() : std::string();
}

}  // namespace

TAnimationTargetKind AnimationTargetKind(const TDuvAnimation& animation)
{
    // Colours are tested before numbers because the form also reaches a colours animation through
    // TNumberAnimation; the other way round it would be offered numbers instead of colours.
    if (dynamic_cast<const TColorsAnimation*>(&animation)) return TAnimationTargetKind::Colors;
    if (dynamic_cast<const TNumberAnimation*>(&animation)) return TAnimationTargetKind::Number;
    return TAnimationTargetKind::Any;
}

TObject* AnimationTreeRoot(const TDuvAnimation& animation)
{
    if (auto* onChart = dynamic_cast<const TCustomAnimationChart*>(&animation)) return onChart->Chart();
    // The qualified name calls TDuvAnimation's own Chart, even where a derived class overrides it.
    return animation.TDuvAnimation::Chart();
}

std::unique_ptr<TAnimationTreeNode> AnimationObjectTree(TObject* root, TAnimationTargetKind kind)
{
    if (!root) return nullptr;
    auto tree = std::make_unique<TAnimationTreeNode>();
    tree->Text = RootText(root);
    tree->Object = root;
    Expand(*tree, root, kind);
    return tree;
}

// Searches depth first, a node before its children. An object that stands in several places is
// found at the first of them.
const TAnimationTreeNode* FindAnimationNode(const TAnimationTreeNode& tree, const TObject* object)
{
    if (tree.Object == object) return &tree;
    for (const auto& child : tree.Children)
        if (const TAnimationTreeNode* found = FindAnimationNode(*child, object)) return found;
    return nullptr;
}

// The order matters beyond display: the first name is the one bound when the user picks an object
// that the animation does not change yet.
std::vector<std::string> AnimationPropertyNames(TObject* object, TAnimationTargetKind kind)
{
    std::vector<std::string> names;
    auto* persistent = dynamic_cast<TPersistent*>(object);
    if (!persistent) return names;
    for (const TPropInfo* info : persistent->ClassType().SortedProperties())
        if (Offered(info->Kind, kind)) names.push_back(info->Name);
    return names;
}

// Climbs from node towards the root and puts each element in front, stopping before the root
// itself. For a Pen under item 2 of Series, path grows from "Pen" to "Item2.Pen" to
// "Series.Item2.Pen".
std::string AnimationNodePath(const TAnimationTreeNode& node)
{
    std::string path;
    // A list's item is reached as "Item<n>" after the list's own element.
    for (const TAnimationTreeNode* n = &node; n->Parent; n = n->Parent) {
        const std::string element = n->ItemIndex >= 0 ? "Item" + std::to_string(n->ItemIndex) : n->Text;
        path = path.empty() ? element : element + "." + path;
    }
    return path;
}

// The node's own object is not stored, only the way to it from the root. With the node
// "Series.Item2" and the property "Color" the name becomes "Series.Item2.Color"; with the root
// node it is just "Color", without a leading dot.
void ChooseAnimationTarget(TPropertyAnimation& animation, const TAnimationTreeNode& node, const std::string& property)
{
    const TAnimationTreeNode* root = &node;
    while (root->Parent) root = root->Parent;
    const std::string path = AnimationNodePath(node);
    animation.SetInstance(root->Object);
    animation.SetPropertyName(path.empty() ? property : path + "." + property);
}

// ---------------------------------------------------------------- the form

namespace {

// Stated for the two edits that have no Property in their rows: ShowValues fills them, and
// EStartChange and EEndChange write them back.
constexpr const char* kNumberOnly = "a value of number animations only; the form edits every kind";

const TControlTable& AnimationEditorsTable()
{
    using K = TControlKind;
    // Made once, on the first call, and shared by every form and by the registration. Rows name
    // their parent and buddy by text, and the constructor looks controls up by the same names, so
    // a renamed row must be changed in all these places. CBKeepEnd and CBKeepEnd2 are two views of
    // the one property KeepEndValue.
    static const TControlTable table{
        .Name = "AnimationEditors",
        .Caption = "AnimationEditors",
        .DesignClient = {330, 250},
        .Edited = &TColorsAnimation::StaticClass,
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Animation pages",
             .Place = {0, 0, 330, 250}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabNumber", .Caption = "Number", .Parent = "PageControl1"},
            {.Kind = K::PageControl, .Name = "PageControl2", .Accessible = "Values", .Place = {6, 6, 250, 150},
             .Parent = "TabNumber"},
            {.Kind = K::TabSheet, .Name = "TabStart", .Caption = "Start", .Parent = "PageControl2"},
            {.Kind = K::Label, .Name = "LStart", .Caption = "&Value:", .Place = {8, 12, 60, 16}, .Parent = "TabStart",
             .Buddy = "EStart"},
            {.Kind = K::Edit, .Name = "EStart", .Accessible = "Start value", .Place = {72, 8, 120, 22},
             .Parent = "TabStart", .Unbound = kNumberOnly},
            {.Kind = K::CheckBox, .Name = "CBUseStart", .Caption = "&Use", .Place = {8, 40, 150, 20},
             .Parent = "TabStart", .Property = "UseStartValue"},
            {.Kind = K::CheckBox, .Name = "CBKeepEnd", .Caption = "&Keep at finish", .Place = {8, 66, 180, 20},
             .Parent = "TabStart", .Property = "KeepEndValue"},
            {.Kind = K::TabSheet, .Name = "TabEnd", .Caption = "End", .Parent = "PageControl2"},
            {.Kind = K::Label, .Name = "LEnd", .Caption = "&Value:", .Place = {8, 12, 60, 16}, .Parent = "TabEnd",
             .Buddy = "EEnd"},
            {.Kind = K::Edit, .Name = "EEnd", .Accessible = "End value", .Place = {72, 8, 120, 22}, .Parent = "TabEnd",
             .Unbound = kNumberOnly},
            {.Kind = K::CheckBox, .Name = "CBUseEnd", .Caption = "&Use", .Place = {8, 40, 150, 20}, .Parent = "TabEnd",
             .Property = "UseEndValue"},
            {.Kind = K::CheckBox, .Name = "CBKeepEnd2", .Caption = "&Keep at finish", .Place = {8, 66, 180, 20},
             .Parent = "TabEnd", .Property = "KeepEndValue"},
            {.Kind = K::TabSheet, .Name = "TabColor", .Caption = "Color", .Parent = "PageControl1"},
            {.Kind = K::Custom, .Name = "BStartColor", .Caption = "&Start...", .Place = {8, 10, 100, 25},
             .Parent = "TabColor", .Class = "TButtonColor"},
            {.Kind = K::Custom, .Name = "BEndColor", .Caption = "&End...", .Place = {8, 42, 100, 25},
             .Parent = "TabColor", .Class = "TButtonColor"},
            {.Kind = K::Label, .Name = "LMethod", .Caption = "&Method:", .Place = {8, 82, 60, 16}, .Parent = "TabColor",
             .Buddy = "CBMethod"},
            {.Kind = K::ComboBox, .Name = "CBMethod", .Accessible = "Method", .Place = {72, 78, 90, 22},
             .Parent = "TabColor", .Property = "Method", .Choices = {"RGB", "HLS"}},
            {.Kind = K::TabSheet, .Name = "TabToggle", .Caption = "Toggle", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabProperty", .Caption = "Property", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LInstance", .Caption = "&Instance:", .Place = {8, 6, 100, 16},
             .Parent = "TabProperty", .Buddy = "TreeView1"},
            {.Kind = K::Custom, .Name = "TreeView1", .Accessible = "Instance", .Place = {8, 24, 160, 190},
             .Parent = "TabProperty", .Class = "TTreeView"},
            {.Kind = K::Label, .Name = "LLProps", .Caption = "&Property:", .Place = {176, 6, 100, 16},
             .Parent = "TabProperty", .Buddy = "LProps"},
            {.Kind = K::ListBox, .Name = "LProps", .Accessible = "Property", .Place = {176, 24, 140, 190},
             .Parent = "TabProperty",
             .Unbound = "chooses the property animated, among those of the part chosen in the tree"},
        },
    };
    return table;
}

// The animation holds colours in its double start and end values, so reading one back needs this
// conversion.
TColor AsColor(double value) { return static_cast<TColor>(Rnd(value)); }

}  // namespace

// The controls must be built before they can be looked up by name. The signals are connected last,
// so no handler runs while the pointers it uses are still null.
TAnimationEditors::TAnimationEditors(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(AnimationEditorsTable());
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabNumber = b.Control("TabNumber");
    TabColor = b.Control("TabColor");
    TabToggle = b.Control("TabToggle");
    TabProperty = b.Control("TabProperty");
    PageControl2 = b.Get<QTabWidget>("PageControl2");
    EStart = b.Get<QLineEdit>("EStart");
    EEnd = b.Get<QLineEdit>("EEnd");
    BStartColor = b.Get<TButtonColor>("BStartColor");
    BEndColor = b.Get<TButtonColor>("BEndColor");
    TreeView1 = b.Get<QTreeWidget>("TreeView1");
    LProps = b.Get<QListWidget>("LProps");
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    // The binder tells the user nothing of a value the property refuses: it shows the old one.
    Binder()->OnError = [](const std::exception&) {};
    BStartColor->OnClick = [this] { BStartColorClick(); };
    BEndColor->OnClick = [this] { BEndColorClick(); };
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TAnimationEditors::PageControl1Change));
    // editingFinished comes on Enter or when the edit loses focus, not at each key, so a
    // half-typed number is not written.
    connect(EStart, &QLineEdit::editingFinished, this, Guarded(this, &TAnimationEditors::EStartChange));
    connect(EEnd, &QLineEdit::editingFinished, this, Guarded(this, &TAnimationEditors::EEndChange));
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, Guarded(this, &TAnimationEditors::TreeView1Change));
    // A click chooses also the entry already selected; keys choose as they move.
    connect(LProps, &QListWidget::itemClicked, this, Guarded(this, &TAnimationEditors::LPropsClick));
    // A click on a line not yet current raises both signals; the second call writes the same
    // choice again.
    connect(LProps, &QListWidget::currentRowChanged, this, Guarded(this, &TAnimationEditors::LPropsClick));
}

TAnimationEditors::~TAnimationEditors() = default;

const TControlTable& TAnimationEditors::Table() { return AnimationEditorsTable(); }

// Null when nothing is edited or Tag is not a property animation, so the result has to be tested
// before use.
TPropertyAnimation* TAnimationEditors::Animation() const { return dynamic_cast<TPropertyAnimation*>(Tag()); }

void TAnimationEditors::LoadControls()
{
    TDuvEditorForm::LoadControls();
    // The chart may have changed while the form was hidden: the tree is made again when seen.
    {
        // Clearing changes the current item and row; unblocked, that would run the handlers in the
        // middle of a load.
        const QSignalBlocker quietTree(TreeView1), quietList(LProps);
        TreeView1->clear();
        LProps->clear();
    }
    // The items hold bare pointers to these nodes, so the nodes go only after TreeView1 was
    // cleared. With treeFor_ null, the ShowPages call below fills the tree at once if the Property
    // page is in front, and otherwise leaves it for the first visit.
    tree_.reset();
    treeFor_ = nullptr;
    ShowValues();
    ShowPages();
}

void TAnimationEditors::ShowPages()
{
    TDuvAnimation* animation = Animation();
    const bool toggle = dynamic_cast<TToggleAnimation*>(animation) != nullptr;
    const bool colors = dynamic_cast<TColorsAnimation*>(animation) != nullptr;
    // Keeps the Number page away from a colours animation, which TNumberAnimation would match as
    // well.
    const bool number = !colors && dynamic_cast<TNumberAnimation*>(animation) != nullptr;
    // Hiding and switching tabs would raise currentChanged for passing states. PageControl1Change
    // is called once at the end instead, when the right page is in front.
    const QSignalBlocker quiet(PageControl1);
    // The order decides which page opens: a number animation shows Number and Property and opens
    // on Number. Property is always shown, so first is never null after the loop.
    const std::pair<QWidget*, bool> pages[] = {
        {TabNumber, number}, {TabColor, colors}, {TabToggle, toggle}, {TabProperty, true}};
    QWidget* first = nullptr;
    QWidget* current = PageControl1->currentWidget();
    bool currentShown = false;
    for (const auto& [page, shown] : pages) {
        PageControl1->setTabVisible(PageControl1->indexOf(page), shown);
        if (shown && !first) first = page;
        if (shown && page == current) currentShown = true;
    }
    // Another animation opens on its kind's page; the same one stays where the user was.
    if (pagesFor_ != animation || !currentShown) PageControl1->setCurrentWidget(first);
    pagesFor_ = animation;
    PageControl1Change();
}

// Also run after each edit, so the controls show what the animation holds and not what was typed.
// Without a number animation the edits are emptied and the buttons get clNone.
void TAnimationEditors::ShowValues()
{
    auto* number = dynamic_cast<TNumberAnimation*>(Animation());
    const QSignalBlocker quietStart(EStart), quietEnd(EEnd);
    EStart->setText(number ? QString::fromStdString(FloatToStr(number->StartValue())) : QString());
    EEnd->setText(number ? QString::fromStdString(FloatToStr(number->EndValue())) : QString());
    BStartColor->SetSymbolColor(number ? AsColor(number->StartValue()) : clNone);
    BEndColor->SetSymbolColor(number ? AsColor(number->EndValue()) : clNone);
}

// treeFor_ is null after each load, so the first visit makes the tree and later ones keep it, with
// the user's place in it. Without a Tag both sides are null and nothing is made.
void TAnimationEditors::PageControl1Change()
{
    // The tree is made when its page is first seen: a chart's tree can be large.
    if (PageControl1->currentWidget() == TabProperty && treeFor_ != Tag()) FillTree();
}

// Text that is not a number writes nothing, and ShowValues then puts the old value back.
void TAnimationEditors::EStartChange()
{
    auto* number = dynamic_cast<TNumberAnimation*>(Animation());
    if (!number || Loading()) return;
    if (const std::optional<double> value = TypedNumber(EStart)) number->SetStartValue(*value);
    ShowValues();
}

void TAnimationEditors::EEndChange()
{
    auto* number = dynamic_cast<TNumberAnimation*>(Animation());
    if (!number || Loading()) return;
    if (const std::optional<double> value = TypedNumber(EEnd)) number->SetEndValue(*value);
    ShowValues();
}

// The colour is stored as the start value itself, and ShowValues brings the button and the edit
// into line with it.
void TAnimationEditors::BStartColorClick()
{
    if (auto* number = dynamic_cast<TNumberAnimation*>(Animation()))
        number->SetStartValue(BStartColor->GetSymbolColor());
    ShowValues();
}

void TAnimationEditors::BEndColorClick()
{
    if (auto* number = dynamic_cast<TNumberAnimation*>(Animation())) number->SetEndValue(BEndColor->GetSymbolColor());
    ShowValues();
}

// The address is valid only as long as tree_ holds the nodes. An item without data yields zero,
// hence null.
const TAnimationTreeNode* TAnimationEditors::NodeOf(const QTreeWidgetItem* item) const
{
    if (!item) return nullptr;
    return reinterpret_cast<const TAnimationTreeNode*>(item->data(0, Qt::UserRole).value<quintptr>());
}

// Walks all items, as the nodes keep no link to them; null if none stands for node.
QTreeWidgetItem* TAnimationEditors::ItemOf(const TAnimationTreeNode* node) const
{
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if (NodeOf(*it) == node) return *it;
    return nullptr;
}

// The item stores the address of node, so node must belong to tree_ and not be a copy. Each new
// child item is owned by item.
void TAnimationEditors::AddItems(QTreeWidgetItem* item, const TAnimationTreeNode& node)
{
    item->setText(0, QString::fromStdString(node.Text));
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    for (const auto& child : node.Children) AddItems(new QTreeWidgetItem(item), *child);
}

void TAnimationEditors::FillTree()
{
    TPropertyAnimation* animation = Animation();
    {
        // Setting the current item below would otherwise run TreeView1Change, which could bind a
        // property merely because the page was opened.
        const QSignalBlocker quiet(TreeView1);
        TreeView1->clear();
        tree_.reset();
        // Set even if no tree results, so an animation without a chart is not tried again at each
        // visit.
        treeFor_ = Tag();
        if (animation) tree_ = AnimationObjectTree(AnimationTreeRoot(*animation), AnimationTargetKind(*animation));
        if (tree_) {
            auto* top = new QTreeWidgetItem(TreeView1);
            AddItems(top, *tree_);
            top->setExpanded(true);
            // The object the animation changes now, else the chart itself.
            TObject* target = nullptr;
            std::string property;
            const TAnimationTreeNode* node = nullptr;
            if (animation->Target(target, property)) node = FindAnimationNode(*tree_, target);
            QTreeWidgetItem* current = ItemOf(node ? node : tree_.get());
            TreeView1->setCurrentItem(current);
            TreeView1->scrollToItem(current);
        }
    }
    // Showing changes nothing: without a property of its own here, no line shows chosen.
    if (!FillProperties()) {
        // When the list has entries but none matches, FillProperties has left row 0 current.
        // Taking that away also makes moving to the first line by key a real row change, which
        // then binds it.
        const QSignalBlocker quiet(LProps);
        LProps->setCurrentRow(-1);
    }
}

// The list is filled before Loading is asked, so it follows the tree even during a load; only the
// binding is held back.
void TAnimationEditors::TreeView1Change()
{
    // A property shown chosen is the one the animation changes: an object picked in the tree
    // binds the property its list offers first, as a click on that line would.
    if (FillProperties() || Loading()) return;
    // Uses row 0, which FillProperties has just made current. If the object offers no property
    // there is no current line, and the animation keeps its old target.
    LPropsClick();
}

// Signals stay blocked throughout, so filling the list never binds anything by itself. False
// covers an empty list as well as one whose first line is only a suggestion; the caller decides
// what to do with it.
bool TAnimationEditors::FillProperties()
{
    const QSignalBlocker quiet(LProps);
    LProps->clear();
    TPropertyAnimation* animation = Animation();
    const TAnimationTreeNode* node = NodeOf(TreeView1->currentItem());
    if (!animation || !node) return false;
    for (const std::string& name : AnimationPropertyNames(node->Object, AnimationTargetKind(*animation)))
        LProps->addItem(QString::fromStdString(name));
    if (LProps->count() == 0) return false;
    // The property the animation changes now, when it belongs to this object.
    TObject* target = nullptr;
    std::string property;
    if (animation->Target(target, property) && target == node->Object) {
        // Qt::MatchFixedString ignores case by default, so a property name stored in other
        // capitals still finds its line.
        const auto found = LProps->findItems(QString::fromStdString(property), Qt::MatchFixedString);
        if (!found.isEmpty()) {
            LProps->setCurrentRow(LProps->row(found.first()));
            return true;
        }
    }
    LProps->setCurrentRow(0);
    return false;
}

// The step that writes the target into the animation. It reads the current line instead of a
// signal's argument, so a click, a key and TreeView1Change can all use it.
void TAnimationEditors::LPropsClick()
{
    TPropertyAnimation* animation = Animation();
    const TAnimationTreeNode* node = NodeOf(TreeView1->currentItem());
    QListWidgetItem* item = LProps->currentItem();
    if (!animation || !node || !item || Loading()) return;
    ChooseAnimationTarget(*animation, *node, item->text().toStdString());
}

void DuvAnimationEditorsInitialization()
{
    RegisterEditorFormClass("TAnimationEditors", &CreateEditorFormOf<TAnimationEditors>, &TAnimationEditors::Table());
}

// The name must be the one given at registration.
void DuvAnimationEditorsFinalization() { UnregisterEditorFormClass("TAnimationEditors"); }

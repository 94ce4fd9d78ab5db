#pragma once
// The editor of property animations: start and end values of a number animation, start and
// end colours of a colours animation, and the object and property an animation changes,
// chosen from a tree of the chart's published objects.
//
// The tree, the property list and the path a choice builds are plain functions over the
// published-property tables, so they are used without a window; the form only shows them.
#include <memory>
#include <string>
#include <vector>

#include "chart/editor/DuvEditorForm.h"
#include "chart/tools/DuvAnimate.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TButtonColor;

// What an animation can change decides which objects and properties are offered.
enum class TAnimationTargetKind { Colors, Number, Any };
TAnimationTargetKind AnimationTargetKind(const TDuvAnimation& animation);

// The object the tree starts from: the chart of a chart animation, else the chart the
// Animations page gave the animation; none without either.
TObject* AnimationTreeRoot(const TDuvAnimation& animation);

// One object of the tree. A node under a list stands for the list's item ItemIndex; any other
// node (below the root) for the property its text names.
struct TAnimationTreeNode {
    std::string Text;
    TObject* Object = nullptr;
    TAnimationTreeNode* Parent = nullptr;
    int ItemIndex = -1;
    std::vector<std::unique_ptr<TAnimationTreeNode>> Children;
};

// The tree of root: below each object its published properties of class type whose object
// qualifies for kind, and for a list or collection one node per item (by the item's Name when
// it is a component, else by its index). None without a root.
std::unique_ptr<TAnimationTreeNode> AnimationObjectTree(TObject* root, TAnimationTargetKind kind);
// The first node of the tree (root included) that stands for object; none when absent.
const TAnimationTreeNode* FindAnimationNode(const TAnimationTreeNode& tree, const TObject* object);
// The published properties of object that an animation of kind can change, sorted by name.
std::vector<std::string> AnimationPropertyNames(TObject* object, TAnimationTargetKind kind);
// The path from the root to node ("Series.Item2"); empty for the root.
std::string AnimationNodePath(const TAnimationTreeNode& node);
// Points animation at property of node's object: Instance the tree's root, PropertyName the
// node's path and the property.
void ChooseAnimationTarget(TPropertyAnimation& animation, const TAnimationTreeNode& node, const std::string& property);

class TAnimationEditors : public TDuvEditorForm {
public:
    explicit TAnimationEditors(QWidget* owner = nullptr);
    ~TAnimationEditors() override;

    static const TControlTable& Table();
    TPropertyAnimation* Animation() const;
    // The tree the Property page shows; none before that page was first shown.
    const TAnimationTreeNode* Tree() const { return tree_.get(); }
    // The node of a tree item.
    const TAnimationTreeNode* NodeOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* ItemOf(const TAnimationTreeNode* node) const;

    // Handlers a test drives as the controls do.
    void PageControl1Change();
    void EStartChange();
    void EEndChange();
    void BStartColorClick();
    void BEndColorClick();
    void TreeView1Change();
    void LPropsClick();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabNumber = nullptr;
    QWidget* TabColor = nullptr;
    QWidget* TabToggle = nullptr;
    QWidget* TabProperty = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QLineEdit* EStart = nullptr;
    QLineEdit* EEnd = nullptr;
    TButtonColor* BStartColor = nullptr;
    TButtonColor* BEndColor = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QListWidget* LProps = nullptr;

protected:
    void LoadControls() override;

private:
    void ShowPages();
    void ShowValues();
    void FillTree();
    void AddItems(QTreeWidgetItem* item, const TAnimationTreeNode& node);
    // Fills the property list of the object chosen in the tree; true when the line shown chosen
    // is the animation's own property.
    bool FillProperties();

    std::unique_ptr<TAnimationTreeNode> tree_;
    // The animation the tree was made for since the controls were last loaded.
    const TPersistent* treeFor_ = nullptr;
    // The animation whose pages were last shown.
    const TDuvAnimation* pagesFor_ = nullptr;
};

void DuvAnimationEditorsInitialization();
void DuvAnimationEditorsFinalization();

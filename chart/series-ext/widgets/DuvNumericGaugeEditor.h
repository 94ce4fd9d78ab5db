#pragma once
// The first of the gauge editors: the value, the colour scheme, the digital font, the markers,
// the frame and the face. The linear, circular and knob gauge editors extend its table with
// their own pages, so a more specific gauge keeps every page of the simpler ones. Each page's
// editor of another object (frame, shape, pointer, font, axis) is made on its first visit.
#include <QPointer>
#include <functional>
#include <vector>

#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvSeriesEditorScheme.h"
#include "chart/series-ext/DuvNumericGauge.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"
#include "platform/core/ComponentRef.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class TSeriesPointer;
class TSeriesPointerEditor;

// The tool list page over a numeric gauge's markers: new markers come from the gauge's list,
// clones stay in it.
class TMarkersEditor : public TFormDuvTools {
public:
    explicit TMarkersEditor(QWidget* owner = nullptr);
    std::string ClassName() const override { return "TMarkersEditor"; }

    // Edits the markers of gauge from the next show on.
    void SetGauge(TNumericGauge* gauge);
    TNumericGauge* Gauge() const { return gauge_.Get(); }
    TDuvCustomTool* AddTool() override;
    TDuvCustomTool* CloneTool(TDuvCustomTool* tool) override;

private:
    TComponentRef<TNumericGauge> gauge_;
};

class TNumericGaugeEditor : public TSeriesEditorForm {
public:
    explicit TNumericGaugeEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    TCustomGauge* Gauge() const { return dynamic_cast<TCustomGauge*>(Series()); }
    // The scheme of a palette box line: "LCD", "LED", then the chart palettes from index 0.
    static TGaugeColors PaletteColors(int line);
    // The editor a page got on its first visit; none before.
    TDuvEditorForm* PageEditor(const std::string& sheet) const;
    TMarkersEditor* MarkersEditor() const;

    // Handlers a test drives as the controls do.
    void SpeedButton1Click();
    void SpeedButton2Click();
    void CBPaletteChange();
    void BBrushClick();

    QTabWidget* PageControl1 = nullptr;
    QWidget *TabOptions = nullptr, *TabMarkers = nullptr, *TabFrame = nullptr, *TabBack = nullptr;
    QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;
    QComboBox* CBPalette = nullptr;
    QGroupBox* RGFont = nullptr;
    QPushButton* BBrush = nullptr;

protected:
    TNumericGaugeEditor(QWidget* owner, const TControlTable& table, std::vector<TSubEditorTab> tabs);
    // The rows and page editors of this form; the derived editors append theirs.
    static std::vector<TControlRow> Rows();
    static std::vector<TSubEditorTab> Tabs();
    static TControlTable ExtendedTable(const char* name, const char* caption, const TClassInfo& (*edited)(),
                                       std::vector<TControlRow> extra);

    // make builds the page's editor inside it on the page's first visit (none: try again later).
    void AddVisitedTab(const char* sheet, std::function<TDuvEditorForm*(QWidget* tab)> make);
    // The pointer editor for pointer inside tab; hideStyle leaves out its style page.
    TSeriesPointerEditor* EmbedPointer(TSeriesPointer* pointer, QWidget* tab, bool hideStyle = false);
    void SetTabShown(QWidget* sheet, bool shown);
    // The list shows count lines numbered from 0 with select (held within them) chosen.
    static void FillNumbered(QListWidget* list, int count, int select);
    // A list's pointer editor edits another pointer from now on, on the page that was open.
    static void Repoint(TSeriesPointerEditor* editor, TSeriesPointer* pointer);
    // Runs change on the gauge when it is of class G, while the form shows and not while it loads.
    template <class G>
    void EditShown(const std::function<void(G&)>& change);
    // Runs store with the number typed into edit, when it is one; the edit keeps what the user
    // typed while the form loads again.
    void NumberTyped(QLineEdit* edit, const std::function<void(double)>& store);
    // Runs store for a text typed into edit, keeping the edit as typed.
    void TextTyped(QLineEdit* edit, const std::function<void()>& store);
    // Shows a value or text in edit, unless the user is typing there.
    void ShowNumber(QLineEdit* edit, double value);
    void ShowText(QLineEdit* edit, const std::string& text);

    void FormShow() override;

private:
    void VisitShownTabs();
    TFirstVisitTabs visits_{this};
    QLineEdit* typing_ = nullptr;
};

template <class G>
void TNumericGaugeEditor::EditShown(const std::function<void(G&)>& change)
{
    if (!isVisible()) return;
    Edit<G>([change](G& gauge) { change(gauge); });
}

void DuvNumericGaugeEditorInitialization();
void DuvNumericGaugeEditorFinalization();

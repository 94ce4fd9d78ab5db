#pragma once
// The series editor of the ternary series: point and legend styles, the pointer's default
// colour, colour each point, transparency, rotated labels, the bottom axis' increment that
// divides the triangle's edges, the pointer and its pen, the vertex titles and their format, and
// the "Grid 3D" page.
#include "chart/series-ext/DuvTernary.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class TTernarySeriesEditor : public TPaletteSeriesEditor {
public:
    explicit TTernarySeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TTernarySeries* Series() const { return dynamic_cast<TTernarySeries*>(Tag()); }

    // The increment a typed text asks for; the current one when the text is no whole number.
    static double TypedIncrement(const std::string& text, double current);
    // The title lines with the first one replaced by text.
    static std::vector<std::string> WithFirstLine(std::vector<std::string> lines, const std::string& text);

    // Handlers a test drives as the controls do.
    void CBDefaultColorClick();
    void CBIncrementChange();
    void CBAutoIncrementClick();
    void ETitleChange(int vertex);

    QTabWidget* PageControl1 = nullptr;
    QWidget *TabOptions = nullptr, *TabPointer = nullptr, *TabBorder = nullptr, *TabVertex = nullptr;
    QTabWidget* PageVertex = nullptr;
    QWidget *TabVertexText = nullptr, *TabVertexFormat = nullptr;
    QComboBox *CBIncrement = nullptr;
    QCheckBox *CBDefaultColor = nullptr, *CBAutoIncrement = nullptr;
    QLineEdit* ETitle[3] = {};

protected:
    void FormShow() override;

private:
    bool Idle() const { return Loading() || loading_ || !Series(); }
    TChartAxis* BottomAxis() const;
    void RefreshAutomatic();
    bool loading_ = false;
};

void DuvTernaryEditInitialization();
void DuvTernaryEditFinalization();

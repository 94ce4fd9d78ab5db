/*
 * Fits a polynomial to the points a caller hands over and draws it as a line on a chart. Accepted
 * points gather both in the engine and in a list of the window's own, and showing the window fills
 * in their X range and count. Calculate gives the engine the full list again, cuts it to the typed
 * range, fits, and shows the results. Add line then draws from the same engine, so it depends on
 * the state Calculate left there. Points should be added before the window shows, because the
 * range and count are written at that moment.
 */
#include "stats/FAddRegression.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "chart/engine/AxisPanel.h"
#include "chart/graphics/CanvasHelpers.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/UiServices.h"
#include "stats/ColorPanel.h"
#include "stats/LatestWindow.h"
#include "platform/ui/UpDown.h"

TFormAddRegression* FormAddRegression = nullptr;

namespace {
// The window edits no object: its inputs are read when a command runs.
constexpr const char* kRegressionInput = "an input of the fit, read when Calculate is pressed";
constexpr const char* kNewLineInput = "a setting of the new line, read when Add line is pressed";
}  // namespace

// Built once, on the first call, and shared by later windows. Rows refer to each other by name
// through Buddy, and the constructor looks controls up by the same names, so a renamed row has to
// be renamed there too.
const TControlTable& FormAddRegressionTable()
{
    using K = TControlKind;
    // The Min and Max of an UpDown row bind only its arrows: a number typed into the edit is not
    // held to them, which is why BtnCalculateClick checks the degree itself. The order of the
    // pattern's Choices matters as well, since BtnAddLineClick passes the index on, Solid as 0 up
    // to DashDotDot as 4.
    static const TControlTable table{
        .Name = "FormAddRegression",
        .Caption = "Add regression",
        .Layout = TFormLayout::Grid,
        .Rows = {
            {.Kind = K::Label, .Name = "LabelMin", .Caption = "X minimum", .Cell = {0, 0}, .Buddy = "EditMin"},
            {.Kind = K::Edit, .Name = "EditMin", .Caption = "X minimum", .Cell = {0, 1}, .Unbound = kRegressionInput},
            {.Kind = K::Label, .Name = "LabelMax", .Caption = "X maximum", .Cell = {1, 0}, .Buddy = "EditMax"},
            {.Kind = K::Edit, .Name = "EditMax", .Caption = "X maximum", .Cell = {1, 1}, .Unbound = kRegressionInput},
            {.Kind = K::Label, .Name = "LabelCount", .Caption = "Point count", .Cell = {2, 0}, .Buddy = "EditCount"},
            {.Kind = K::Edit, .Name = "EditCount", .Caption = "Point count", .Cell = {2, 1}, .ReadOnly = true},
            {.Kind = K::Label, .Name = "LabelDegree", .Caption = "Degree", .Cell = {3, 0}, .Buddy = "EditDegree"},
            {.Kind = K::Edit, .Name = "EditDegree", .Caption = "Degree", .Cell = {3, 1}, .Text = "1", .Unbound = kRegressionInput},
            {.Kind = K::Label, .Name = "LabelR", .Caption = "Correlation", .Cell = {0, 3}, .Buddy = "EditR"},
            {.Kind = K::Edit, .Name = "EditR", .Caption = "Correlation", .Cell = {0, 4}, .ReadOnly = true},
            {.Kind = K::Label, .Name = "LabelR2", .Caption = "Determination", .Cell = {1, 3}, .Buddy = "EditR2"},
            {.Kind = K::Edit, .Name = "EditR2", .Caption = "Determination", .Cell = {1, 4}, .ReadOnly = true},
            {.Kind = K::Label, .Name = "LabelP", .Caption = "P", .Cell = {2, 3}, .Buddy = "EditP"},
            {.Kind = K::Edit, .Name = "EditP", .Caption = "P", .Cell = {2, 4}, .ReadOnly = true},
            {.Kind = K::Label, .Name = "LabelWidth", .Caption = "Width", .Cell = {6, 0}, .Buddy = "EditWidth"},
            {.Kind = K::Edit, .Name = "EditWidth", .Caption = "Width", .Cell = {6, 1}, .Text = "1", .Unbound = kNewLineInput},
            {.Kind = K::Label, .Name = "LabelExtent", .Caption = "Extent +/-", .Cell = {7, 0}, .Buddy = "EditExtent"},
            {.Kind = K::Edit, .Name = "EditExtent", .Caption = "Extent +/-", .Cell = {7, 1}, .Text = "0",
             .Unbound = kNewLineInput},
            {.Kind = K::UpDown, .Name = "UpDown1", .Caption = "Degree", .Cell = {3, 2}, .Buddy = "EditDegree", .Min = 1,
             .Max = MaxRegressionDegree},
            {.Kind = K::Button, .Name = "BtnCalculate", .Caption = "Calculate", .Cell = {4, 1}},
            {.Kind = K::Label, .Name = "LabelCoeff", .Caption = "Coefficients", .Cell = {3, 3}, .Buddy = "MemoCoeff"},
            {.Kind = K::Memo, .Name = "MemoCoeff", .Caption = "Coefficients", .Cell = {3, 4, 3, 1}, .ReadOnly = true},
            {.Kind = K::Label, .Name = "LabelNewLine", .Caption = "New line:", .Cell = {5, 0}},
            {.Kind = K::Button, .Name = "PanelColor", .Caption = "Color", .Cell = {5, 1}},
            {.Kind = K::UpDown, .Name = "UpDown2", .Caption = "Width", .Cell = {6, 2}, .Buddy = "EditWidth", .Min = 1, .Max = 8},
            {.Kind = K::ComboBox, .Name = "CB_pattern", .Caption = "Pattern", .Cell = {6, 3},
             .Choices = {"Solid", "Dash", "Dot", "DashDot", "DashDotDot"}, .Unbound = kNewLineInput},
            {.Kind = K::Label, .Name = "LabelInterval", .Caption = "% of interval", .Cell = {7, 2}},
            {.Kind = K::Button, .Name = "BtnAddLine", .Caption = "Add line", .Cell = {8, 1}},
            {.Kind = K::Button, .Name = "BtnClose", .Caption = "Close", .Cell = {8, 4}},
        },
    };
    return table;
}

// form_ is built in the initializer list, so the controls exist by the time the body looks them
// up.
TFormAddRegression::TFormAddRegression(QWidget* parent) : QDialog(parent), form_(BuildForm(this, FormAddRegressionTable()))
{
    EditMin = form_.Get<QLineEdit>("EditMin");
    EditMax = form_.Get<QLineEdit>("EditMax");
    EditCount = form_.Get<QLineEdit>("EditCount");
    EditDegree = form_.Get<QLineEdit>("EditDegree");
    UpDown1 = form_.Get<TUpDown>("UpDown1");
    BtnCalculate = form_.Get<QPushButton>("BtnCalculate");
    EditR = form_.Get<QLineEdit>("EditR");
    EditR2 = form_.Get<QLineEdit>("EditR2");
    EditP = form_.Get<QLineEdit>("EditP");
    MemoCoeff = form_.Get<QPlainTextEdit>("MemoCoeff");
    PanelColor = form_.Get<QPushButton>("PanelColor");
    EditWidth = form_.Get<QLineEdit>("EditWidth");
    UpDown2 = form_.Get<TUpDown>("UpDown2");
    CB_pattern = form_.Get<QComboBox>("CB_pattern");
    EditExtent = form_.Get<QLineEdit>("EditExtent");
    BtnAddLine = form_.Get<QPushButton>("BtnAddLine");
    BtnClose = form_.Get<QPushButton>("BtnClose");
    // Closing destroys the window, so it must be created with new, and a plain pointer to it does
    // not outlive the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in one of the edits
    // would then press one of them.
    for (QPushButton* button : {BtnCalculate, PanelColor, BtnAddLine, BtnClose}) button->setAutoDefault(false);
    ShowPanelColor(PanelColor, lineColor_);

    // textEdited reports the user's typing only, so the setText calls in FormShow do not count as
    // a change of the range.
    connect(EditMin, &QLineEdit::textEdited, this, [this] { EditMxxChange(); });
    connect(EditMax, &QLineEdit::textEdited, this, [this] { EditMxxChange(); });
    connect(BtnCalculate, &QPushButton::clicked, this, Guarded(this, &TFormAddRegression::BtnCalculateClick));
    connect(BtnAddLine, &QPushButton::clicked, this, Guarded(this, &TFormAddRegression::BtnAddLineClick));
    connect(PanelColor, &QPushButton::clicked, this, Guarded(this, &TFormAddRegression::PanelColorClick));
    connect(BtnClose, &QPushButton::clicked, this, Guarded(this, &TFormAddRegression::BtnCloseClick));
    KeepAsLatest(this, FormAddRegression);
}

// A point the engine refuses is left out of the list, the range and the count alike, so the three
// keep describing the same points.
void TFormAddRegression::AddDataPoint(double x, double y)
{
    if (!engine_.AddPoint(x, y)) return;
    added_.push_back({x, y});
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x);
    ++count_;
}

// Runs at every show, so showing the window again puts the full X range of the points back over
// bounds typed earlier.
void TFormAddRegression::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFormAddRegression::FormShow()
{
    setWindowTitle(QText("Add regression [" + seriesTitle_ + "]"));
    EditMin->setText(QText(FloatToStr(minX_)));
    EditMax->setText(QText(FloatToStr(maxX_)));
    EditCount->setText(QText(IntToStr(count_)));
}

// The count shown belongs to the range last applied; it stays blank until Calculate counts the
// points in the new one.
void TFormAddRegression::EditMxxChange() { EditCount->clear(); }

void TFormAddRegression::BtnCalculateClick()
{
    const double minimum = StrToFloat(EditMin->text().toStdString());
    const double maximum = StrToFloat(EditMax->text().toStdString());
    // Starting from the full list makes the outcome depend on the bounds typed now, not on those
    // of an earlier press.
    engine_.Points = added_;
    const int count = engine_.FilterX(minimum, maximum);
    // Shown before the checks below, so that a refused fit still tells how many points the range
    // holds.
    EditCount->setText(QText(IntToStr(count)));
    const int degree = StrToInt(EditDegree->text().toStdString());
    // The engine keeps the degree in a byte: 256 would silently become 0.
    if (degree < 1 || degree > MaxRegressionDegree) {
        UiServices().ShowWarning("The degree must be 1 .. " + IntToStr(MaxRegressionDegree) + "!");
        return;
    }
    // A polynomial of degree n needs n + 1 points: for degree 2, three points pass (2 < 2 is
    // false) and two are refused (1 < 2). An empty range gives -1 and is refused for every degree.
    if (count - 1 < degree) {
        UiServices().ShowWarning("Too few data points!");
        return;
    }
    engine_.Calculate(static_cast<std::uint8_t>(degree));
    const TStatRes& r = engine_.Results;
    // A status other than Ok does not end the work, because a fit that fell back to a lower degree
    // still has results to show; r.Calculated decides that.
    if (engine_.CalculationStatus() != TRegressionStatus::Ok) UiServices().ShowWarning(engine_.CalculationMessage());
    if (!r.Calculated) {
        // Emptied so that the numbers of an earlier fit are not taken for this one's.
        for (QLineEdit* edit : {EditR, EditR2, EditP}) edit->clear();
        MemoCoeff->clear();
        return;
    }
    // Empty when the correlation is defined; otherwise the text stands in the edits in place of
    // the number.
    const std::string undefined = UndefinedCorrelationText(r);
    EditR->setText(QText(undefined.empty() ? FloatToStr(static_cast<double>(r.Correlation)) : undefined));
    // Without a spread of Y there is no variance to explain; with X alone constant the fit is the
    // mean of Y, which explains none of it (0).
    const bool determined = undefined.empty() || r.MinY != r.MaxY;
    // With X always 4 and Y 1 and 3, R and P show the text but this edit shows a number; with Y
    // always 2 it shows the text as well.
    EditR2->setText(QText(determined ? FloatToStr(static_cast<double>(r.Determination)) : undefined));
    EditP->setText(QText(undefined.empty() ? FloatToStr(static_cast<double>(r.ProbabilityR)) : undefined));
    MemoCoeff->clear();
    // A fit that fell back to degree 0 has no coefficients of its own: its polynomial is the mean.
    if (r.Degree == 0) {
        MemoCoeff->appendPlainText(QText(FloatToStr(static_cast<double>(r.MeanY))));
        return;
    }
    // One line for each coefficient, the upper bound included: degree 2 writes three, from index 0
    // to 2.
    for (int i = 0; i <= r.Degree; ++i)
        MemoCoeff->appendPlainText(QText(FloatToStr(static_cast<double>(r.Coefficients[i]))));
}

void TFormAddRegression::BtnAddLineClick()
{
    // The chart can go away while this window stays open, so it is asked for at each press.
    TCustomAxisPanel* chart = chart_.Get();
    if (!chart) {
        UiServices().ShowWarning("The chart of this window no longer exists!");
        return;
    }
    const int width = StrToInt(EditWidth->text().toStdString());
    const int extent = StrToInt(EditExtent->text().toStdString());
    const TRegressionStatus status =
        engine_.DrawRegression(chart, false, static_cast<int>(lineColor_), width, CB_pattern->currentIndex(), extent);
    // A fit that fell back or was refused says why, not only that it did.
    const TRegressionStatus found = engine_.CalculationStatus();
    // Drawing reports only the outcome; in these two pairs the calculation's status knows the
    // cause, so its message is shown instead. In other cases, such as NotCalculated without
    // NotFinite behind it, the general text for the drawing status is used.
    const bool told = (status == TRegressionStatus::ZeroDegree && found == TRegressionStatus::TooFewX) ||
                      (status == TRegressionStatus::NotCalculated && found == TRegressionStatus::NotFinite);
    if (status != TRegressionStatus::Ok) UiServices().ShowWarning(told ? engine_.CalculationMessage() : RegressionStatusText(status));
}

// The choice goes straight into lineColor_, which the next Add line reads; this handler leaves
// lines already drawn alone.
void TFormAddRegression::PanelColorClick() { PickPanelColor(PanelColor, lineColor_); }

// With WA_DeleteOnClose, close() puts the deletion off to the event loop, so the window still
// exists while this click is being handled.
void TFormAddRegression::BtnCloseClick() { close(); }

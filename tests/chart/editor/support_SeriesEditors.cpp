/*
 * Acts on editor controls as a user would, and shows the series editors to act on. Reveal brings
 * the tabs above a control to the front, Change then works the control according to its widget
 * type, and ChartText gives the chart as text for comparing before and after. SeriesEditors keeps
 * the sheet of the latest Show.
 */
#include "chart/editor/support_SeriesEditors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include "chart/output/DuvStore.h"
#include "platform/core/Streams.h"

namespace editortest {

void Change(QWidget* control, const std::string& value)
{
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        // A click toggles, so a box already in the wanted state is left alone. The click lands
        // near the left edge, on the box itself, as the widget may be wider than its caption.
        if (box->isChecked() != (value == "1")) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    } else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        const int index = combo->findText(QString::fromStdString(value));
        // Ends Change only; the calling test goes on with the failure recorded.
        ASSERT_GE(index, 0) << value;
        combo->setCurrentIndex(index);
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        spin->selectAll();
        QTest::keyClicks(spin, QString::fromStdString(value));
        QTest::keyClick(spin, Qt::Key_Return);
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
        slider->setValue(std::stoi(value));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->selectAll();
        // Typing an empty text sends no key, so the selected text has to be deleted by one.
        if (value.empty()) QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromStdString(value));
        QTest::keyClick(edit, Qt::Key_Return);
    } else {
        FAIL() << "no way to change " << control->objectName().toStdString();
    }
}

void Reveal(QWidget* control, QWidget* form)
{
    // Guarded pointers: a page freed while an outer tab is shown reads as null below and is
    // skipped.
    std::vector<std::pair<QPointer<QTabWidget>, QPointer<QWidget>>> path;
    for (QWidget* w = control; w && w != form; w = w->parentWidget()) {
        QWidget* stack = w->parentWidget();
        // Qt keeps the pages of a tab widget in a stacked widget, so the tab widget is the page's
        // grandparent.
        auto* pages = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (pages && qobject_cast<QStackedWidget*>(stack)) path.emplace_back(pages, w);
    }
    // Outer tabs first: an inner page control exists only once its sheet was shown. Showing a
    // tab may free what lies on another (an editor made anew for it).
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if (it->first && it->second) it->first->setCurrentWidget(it->second);
    QApplication::processEvents();
}

std::string ChartText(TCustomAxisPanel& chart)
{
    TMemoryStream stream;
    SaveChartToStream(chart, stream, true, true);
    return stream.Bytes();
}

bool TabShown(QTabWidget* pages, const char* caption)
{
    for (int i = 0; i < pages->count(); ++i)
        if (pages->tabText(i) == caption) return pages->isTabVisible(i);
    return false;
}

int TabCount(QTabWidget* pages, const char* caption)
{
    int n = 0;
    for (int i = 0; i < pages->count(); ++i) n += pages->tabText(i) == caption;
    return n;
}

TDuvEditorForm* SeriesEditors::Show(TChartSeries* series)
{
    // Frees the previous sheet with the editor in it, so pointers from an earlier Show are dead
    // from here on.
    sheet = std::make_unique<QWidget>();
    sheet->resize(460, 300);
    sheet->show();
    TDuvEditorForm* editor = CreateEditorFormByName(series->GetEditorClassName(), sheet.get());
    EXPECT_NE(editor, nullptr) << series->GetEditorClassName();
    if (!editor) return nullptr;
    EmbedFormWithTag(editor, sheet.get(), series);
    QApplication::processEvents();
    return editor;
}

std::unique_ptr<TFormDuvSeries> SeriesEditors::Page(TChartSeries* series, bool drawn)
{
    auto page = std::make_unique<TFormDuvSeries>();
    // With updates off the widgets are still laid out and visible, but not painted.
    page->setUpdatesEnabled(drawn);
    page->resize(560, 420);
    page->show();
    page->SetEditedSeries(series);
    page->RefreshSeries();
    QApplication::processEvents();
    return page;
}

void SeriesEditors::Clear()
{
    // The embedded editor holds a series as its Tag, so it goes before the series do.
    sheet.reset();
    while (chart->CountSeries() > 0) FreeComponent(chart->GetSeries(0));
}

}  // namespace editortest

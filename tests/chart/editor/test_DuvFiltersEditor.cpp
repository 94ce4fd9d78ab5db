/*
 * Drives the filters editor and its gallery through their real widgets and compares the results
 * with the filter list, the picture and the saved options. Most tests build a TFilterItems list,
 * bind it with a picture through ShownFiltersEditor, operate a control, and then read the filter
 * back. The editor works directly on the caller's list, so list and picture have to outlive it.
 * Modal dialogs are answered by zero-delay timers queued before the blocking call. The name,
 * rectangle and histogram helpers are tested without a window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <sstream>

#include "chart/editor/DuvFilterGallery.h"
#include "chart/editor/DuvFiltersEditor.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/output/DuvDraw3D.h"
#include "chart/series/SeriesFastLine.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/StringList.h"
#include "support/TestSupport.h"

namespace {

class FiltersEditor : public testing::Test {
protected:
    void SetUp() override { editortest::StartEditorModules(); }
    // gtest makes a new fixture object for each test, so this member is set up before SetUp runs
    // and is gone once the test ends.
    qbtest::ScopedConfigDir config;
};

// A small picture with every channel varying, so each filter changes something.
QImage Fixture(QImage::Format format = QImage::Format_RGB32, int width = 40, int height = 30)
{
    // Painted as ARGB32 and converted afterwards, because setPixel on a palette image expects a
    // colour index, not a colour. At the default 40 by 30, red reaches 39 * 6 = 234 and green 29 *
    // 8 = 232, so neither wraps; alpha runs from 249 to 255.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 6, y * 8, (x * y) % 256, 255 - (x + y) % 7));
    return image.convertToFormat(format);
}

// The editor embedded-free, as the modal routine makes it, shown on the list.
std::unique_ptr<TFiltersEditor> ShownFiltersEditor(TFilterItems& filters, const QImage* picture)
{
    std::unique_ptr<TFiltersEditor> editor(CreateEditorForm<TFiltersEditor>(nullptr));
    // Bound before the show, so the first build of the controls already finds the list. The editor
    // keeps working on this list, which is why callers declare it ahead of the editor.
    editor->Bind(&filters, picture);
    editor->show();
    // The controls are built once more just after the show; the test starts after that.
    while (editor->Timer1->isActive()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    return editor;
}

// Finds a generated control by its object name, "Filter" plus the property, for example
// "FilterAmount". The result is null when the name is absent or the widget is not a W, so callers
// check it.
template <class W>
W* GeneratedControl(TFiltersEditor& editor, const std::string& property)
{
    return editor.TabOptions->findChild<W*>(QString::fromStdString("Filter" + property));
}

}  // namespace

TEST(FilterEnumWords, NamesBecomeWordsByTheUpperCaseRule)
{
    // The lower-case prefix is dropped and a space goes before a later capital: "gdTopBottom"
    // gives "Top Bottom". A name without capitals stays whole. The edge cases fix the rest: a
    // digit ends the prefix in "x1Yz", while the final "2" of "gmEye2" and the final "C" of "ABC"
    // get no space.
    const std::pair<const char*, const char*> cases[] = {
        {"gdTopBottom", "Top Bottom"}, {"cmHue", "Hue"},       {"gmEye2", "Eye2"},     {"mdDown", "Down"},
        {"pbmCustom", "Custom"},       {"lowercase", "lowercase"}, {"ABC", "A BC"},   {"x1Yz", "1 Yz"},
        {"fqClearType", "Clear Type"}, {"", ""},
    };
    for (const auto& [name, words] : cases) EXPECT_EQ(FilterEnumNameToWords(name), words) << name;
}

TEST(FilterPreview, ProportionalRectangleFitsTheAspectIntoThePanel)
{
    struct Case {
        int PanelWidth, PanelHeight, Width, Height;
        TRect Expected;
    };
    // The side that limits the picture comes from comparing aspects. For 300x200 and 640x480 the
    // panel is wider (1.5 against 1.33), so the height is filled and the width is 200 * 640 / 480
    // = 266.67. For 101x100 and 3x2 the width is filled and the height is 101 * 2 / 3 = 67.33,
    // giving 67. A zero width must yield an empty rectangle instead of a division by zero.
    const Case cases[] = {
        {200, 100, 100, 100, {0, 0, 100, 100}},  // wider panel: full height
        {100, 200, 50, 25, {0, 0, 100, 50}},     // taller panel: full width
        {300, 200, 640, 480, {0, 0, 267, 200}},  // 266.67 rounds up
        {101, 100, 3, 2, {0, 0, 101, 67}},
        {100, 100, 8, 1, {0, 0, 100, 12}},        // 12.5: halves go to even
        {100, 100, 100, 100, {0, 0, 100, 100}},  // equal aspects: by the width
        {100, 100, 0, 10, {0, 0, 0, 0}},          // no picture
    };
    for (const Case& c : cases) {
        const TRect r = ProportionalPreviewRect(c.PanelWidth, c.PanelHeight, c.Width, c.Height);
        EXPECT_EQ(r, c.Expected) << c.PanelWidth << "x" << c.PanelHeight << " " << c.Width << "x" << c.Height;
    }
}

TEST(FilterHistogram, CountsAgreeWithNumpyOverThePictureBytes)
{
    struct Case {
        const char* Name;
        QImage::Format Format;
        bool Alpha;
    };
    const Case cases[] = {
        {"32-bit with alpha", QImage::Format_ARGB32, true},
        {"32-bit without alpha", QImage::Format_RGB32, false},
        {"32-bit premultiplied", QImage::Format_ARGB32_Premultiplied, true},
        {"24-bit", QImage::Format_RGB888, false},
        {"16-bit, read as 24", QImage::Format_RGB16, false},
        {"8-bit palette, read as 24", QImage::Format_Indexed8, false},
        {"1-bit, read as 24", QImage::Format_Mono, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // An odd width leaves padding at the end of the 24-bit rows.
        QImage picture = Fixture(QImage::Format_ARGB32, 37, 23);
        // The fixed seed repeats the same pixels on each run. The random values also vary alpha
        // over its full range, which the fixture alone keeps near 255, so the premultiplied case
        // gets a real test.
        QRandomGenerator random(7);
        for (int i = 0; i < 200; ++i)
            picture.setPixel(random.bounded(37), random.bounded(23), random.generate());
        // Converted before counting, so the colours lost to 16-bit, palette or 1-bit storage are
        // lost for both sides of the comparison.
        picture = picture.convertToFormat(c.Format);
        const TPictureHistogram counts = PictureHistogram(picture);
        EXPECT_EQ(counts.HasAlpha, c.Alpha);

        // The judge reads the pixels as plain BGRA bytes.
        const QImage bytes = picture.convertToFormat(c.Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        qbtest::TempDir dir;
        std::string raw;
        // Rows are copied one at a time, at four bytes a pixel, so the file holds nothing but
        // pixels and the script can reshape it to four columns.
        for (int y = 0; y < bytes.height(); ++y)
            raw.append(reinterpret_cast<const char*>(bytes.constScanLine(y)), static_cast<std::size_t>(bytes.width()) * 4);
        qbtest::WriteFileBytes(dir.file("pixels.raw"), raw);
        // Channels are printed in the order 2, 1, 0, 3, which is red, green, blue, alpha in BGRA
        // bytes and matches the order of the array below. The minlength of 256 prints zeros for
        // unused values, so a line has one number per byte value.
        qbtest::WriteFileBytes(dir.file("judge.py"),
                               "import sys, numpy\n"
                               "p = numpy.fromfile(sys.argv[1], dtype=numpy.uint8).reshape(-1, 4)\n"
                               "for channel in (2, 1, 0, 3):\n"
                               "    print(' '.join(str(int(v)) for v in numpy.bincount(p[:, channel], minlength=256)))\n");
        int rc = 0;
        const std::string output = qbtest::RunProgram({"/usr/bin/python3", dir.file("judge.py"), dir.file("pixels.raw")}, rc);
        ASSERT_EQ(rc, 0) << output;
        std::istringstream lines(output);
        const std::array<const std::array<std::uint32_t, 256>*, 4> ours = {&counts.Red, &counts.Green, &counts.Blue,
                                                                           &counts.Alpha};
        // Without alpha the script's fourth line is left unread, since it merely counts the filler
        // byte of RGB32.
        for (int channel = 0; channel < (c.Alpha ? 4 : 3); ++channel) {
            std::string line;
            ASSERT_TRUE(std::getline(lines, line));
            std::istringstream values(line);
            for (int v = 0; v < 256; ++v) {
                std::uint32_t expected = 0;
                values >> expected;
                ASSERT_EQ((*ours[static_cast<std::size_t>(channel)])[static_cast<std::size_t>(v)], expected)
                    << "channel " << channel << " value " << v;
            }
        }
    }
}

TEST_F(FiltersEditor, HistogramSeriesFollowThePicture)
{
    struct Case {
        const char* Name;
        QImage Picture;
        bool AlphaActive;
    };
    QImage opaque(20, 10, QImage::Format_ARGB32);
    opaque.fill(qRgba(10, 20, 30, 255));
    // The alpha series depends on the pixel format and not on the content: the opaque picture has
    // no transparency at all, yet its series is active.
    const Case cases[] = {
        {"24-bit", Fixture(QImage::Format_RGB888), false},
        {"opaque 32-bit", opaque, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFilterItems filters;
        auto editor = ShownFiltersEditor(filters, &c.Picture);
        // The histogram is examined after its page is brought to the front, where it has to be up
        // to date with the picture.
        editor->PageControl1->setCurrentWidget(editor->TabHistogram);
        EXPECT_TRUE(editor->HistogramCurrent());
        EXPECT_EQ(editor->HistogramSeries(3)->Active(), c.AlphaActive);
        EXPECT_EQ(editor->HistogramSeries(0)->PointCount(), 256);
        if (c.AlphaActive) {
            TFastLineSeries* alpha = editor->HistogramSeries(3);
            // The picture has 20 * 10 = 200 pixels, all with alpha 255, so the whole count falls
            // on the last point and its neighbour stays at zero.
            EXPECT_EQ(alpha->GetYValue(255), 200.0) << "every pixel counts at 255";
            EXPECT_EQ(alpha->GetYValue(254), 0.0);
        }
    }
}

TEST_F(FiltersEditor, PreviewIsTheListAppliedToACopyOfThePicture)
{
    const QImage picture = Fixture();
    TFilterItems filters;
    // Two filters whose order matters: inverting and then brightening by 30 gives another result
    // than the reverse, so a preview that applied them out of order would fail.
    filters.AddFilter(TInvertFilter::StaticClass());
    auto* bright = dynamic_cast<TBrightnessFilter*>(filters.AddFilter(TBrightnessFilter::StaticClass()));
    bright->Amount = 30;
    auto editor = ShownFiltersEditor(filters, &picture);
    // ApplyAll changes the image it is given, so it gets a copy and the original stays available
    // for the check below.
    QImage expected = picture.copy();
    filters.ApplyAll(expected);
    ASSERT_FALSE(editor->PreviewBitmap().isNull());
    EXPECT_EQ(editor->PreviewBitmap(), expected);
    const QImage* shown = editor->PreviewPanel().GetBackImage()->Graphic();
    ASSERT_NE(shown, nullptr);
    // The panel may hold the image in another pixel format, and QImage compares formats too, so
    // both are brought to one format first.
    EXPECT_EQ(shown->convertToFormat(expected.format()), expected);
    // Fixture computes the same pixels on each call, so a fresh one serves as the untouched
    // reference.
    EXPECT_EQ(picture, Fixture()) << "the picture itself stays as it was";

    // "Hidden" keeps the panel empty while filters are switched on and off.
    editor->CBPreview->setCurrentIndex(fpHidden);
    // The first pass unchecks the filter and the second checks it again. Both changes reach the
    // list, as the Enabled check after the loop shows, but neither may bring the back image back.
    for (int i = 0; i < 2; ++i) {
        editor->FiltersList->item(0)->setCheckState(i == 0 ? Qt::Unchecked : Qt::Checked);
        EXPECT_FALSE(editor->PreviewPanel().HasBackImage());
    }
    EXPECT_TRUE(filters.GetFilter(0)->Enabled());
    editor->CBPreview->setCurrentIndex(fpStretch);
    EXPECT_TRUE(editor->PreviewPanel().HasBackImage());
    EXPECT_EQ(editor->PreviewPanel().GetBackImage()->Mode(), pbmStretch);
    editor->CBPreview->setCurrentIndex(fpProportional);
    const TDraw3D& panel = editor->PreviewPanel();
    // The expected rectangle comes from the panel's present size and the 40 by 30 fixture, so the
    // test does not depend on the window layout. Proportional mode is carried out as pbmCustom
    // with these explicit edges.
    const TRect r = ProportionalPreviewRect(panel.Width(), panel.Height(), 40, 30);
    TBackImage* image = editor->PreviewPanel().GetBackImage();
    EXPECT_EQ(image->Mode(), pbmCustom);
    EXPECT_EQ((TRect{image->Left(), image->Top(), image->Right(), image->Bottom()}), r);
}

namespace {

// Kinds of generated control; each has its own branch in the switch of the test that walks the
// table.
enum class K { Check, Color, Combo, Integer, Scroll };

// What one generated control must look like. Min and Max are compared for Integer and Scroll rows;
// the other kinds leave them at zero.
struct ControlRow {
    K Kind;
    const char* Property;
    const char* Caption;  // the label's or the control's; the combo's accessible name
    int Min, Max;
};

// Controls are listed in the order the editor creates them, because the test pairs them by index.
struct FilterRow {
    const char* ClassName;
    std::vector<ControlRow> Controls;
};

const std::vector<FilterRow>& FilterRows()
{
    // One row per registered filter class, 25 in total; an empty list stands for a filter without
    // parameters. Captions can differ from the property, as with BackColor shown as "Back", and
    // the Integer rows carry an & for the label's shortcut.
    static const std::vector<FilterRow> rows = {
        {"TBlurFilter", {{K::Scroll, "Steps", "Steps", 1, 20}, {K::Scroll, "Amount", "Amount", 0, 50}}},
        {"TBrightnessFilter", {{K::Scroll, "Amount", "Amount", -100, 100}, {K::Check, "Percent", "Percent", 0, 0}}},
        {"TContrastFilter", {{K::Scroll, "Amount", "Amount", -100, 100}, {K::Check, "Percent", "Percent", 0, 0}}},
        {"TGammaCorrectionFilter", {{K::Scroll, "Amount", "Amount", 0, 100}, {K::Check, "Percent", "Percent", 0, 0}}},
        {"TMosaicFilter", {{K::Scroll, "Amount", "Amount", 0, 255}, {K::Check, "Percent", "Percent", 0, 0}}},
        {"TColorFilter",
         {{K::Scroll, "Red", "Red", -255, 255}, {K::Scroll, "Green", "Green", -255, 255},
          {K::Scroll, "Blue", "Blue", -255, 255}}},
        {"THueLumSatFilter",
         {{K::Scroll, "Hue", "Hue", -255, 255}, {K::Scroll, "Luminance", "Luminance", -255, 255},
          {K::Scroll, "Saturation", "Saturation", -255, 255}}},
        {"TColorReplaceFilter",
         {{K::Combo, "Method", "Method", 0, 0}, {K::Scroll, "FromValue", "FromValue", 0, 255},
          {K::Scroll, "ToValue", "ToValue", 0, 255}, {K::Color, "Color", "Color", 0, 0}}},
        {"TResizeFilter", {{K::Integer, "Width", "&Width", 0, 10000}, {K::Integer, "Height", "&Height", 0, 10000}}},
        {"TCropFilter",
         {{K::Integer, "Width", "&Width", 0, 10000}, {K::Integer, "Height", "&Height", 0, 10000},
          {K::Integer, "Left", "&Left", 0, 10000}, {K::Integer, "Top", "&Top", 0, 10000},
          {K::Check, "Smooth", "Smooth", 0, 0}}},
        {"TRotateFilter",
         {{K::Scroll, "Angle", "Angle", 0, 360}, {K::Color, "BackColor", "Back", 0, 0},
          {K::Check, "AutoSize", "Autosize", 0, 0}}},
        {"TTileFilter", {{K::Integer, "NumCols", "&Columns", 1, 1000}, {K::Integer, "NumRows", "&Rows", 1, 1000}}},
        {"TBevelFilter", {{K::Scroll, "Bright", "Bright", 1, 255}, {K::Scroll, "Size", "Size", 1, 1000}}},
        {"TZoomFilter", {{K::Scroll, "Percent", "Percent", 0, 100}, {K::Check, "Smooth", "Smooth", 0, 0}}},
        {"TGrayScaleFilter", {{K::Combo, "Method", "Method", 0, 0}}},
        {"TMirrorFilter", {{K::Combo, "Direction", "Direction", 0, 0}}},
        {"TInvertFilter", {}},
        {"TFlipFilter", {}},
        {"TReverseFilter", {}},
        {"TSharpenFilter", {}},
        {"TEmbossFilter", {}},
        {"TSoftenFilter", {}},
        {"TEqualizeFilter", {}},
        {"TSobelFilter", {}},
        {"TSepiaFilter", {}},
    };
    return rows;
}

}  // namespace

TEST_F(FiltersEditor, EveryFilterClassBuildsItsControlsAndEachWritesItsProperty)
{
    // A newly registered filter class fails here until it gets a row, so none can go unchecked.
    ASSERT_EQ(static_cast<std::size_t>(FilterClassNames()->Count()), FilterRows().size());
    const QImage picture = Fixture();
    for (const FilterRow& row : FilterRows()) {
        SCOPED_TRACE(row.ClassName);
        TFilterItems filters;
        TDuvFilter* filter = filters.AddFilter(FindClass(row.ClassName));
        auto editor = ShownFiltersEditor(filters, &picture);
        int changes = 0;
        // Attached once the editor is shown and its controls are rebuilt, so the counter sees just
        // the edits made below.
        editor->OnChange = [&](TFiltersEditor*) { ++changes; };
        std::vector<QWidget*> made = editor->Creator().Controls();
        ASSERT_EQ(made.size(), row.Controls.size());
        // Tab 0 holds the generated controls and is hidden when the filter has none.
        EXPECT_EQ(editor->PageProps->isTabVisible(0), !row.Controls.empty());
        for (std::size_t i = 0; i < made.size(); ++i) {
            const ControlRow& c = row.Controls[i];
            SCOPED_TRACE(c.Property);
            const TVariant before = GetPropValue(filter, c.Property);
            const int changesBefore = changes;
            switch (c.Kind) {
            case K::Check: {
                auto* box = dynamic_cast<QCheckBox*>(made[i]);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->text().toStdString(), c.Caption);
                EXPECT_EQ(box->isChecked(), before.AsBoolean()) << "built from the property";
                box->click();
                EXPECT_EQ(GetPropValue(filter, c.Property).AsBoolean(), !before.AsBoolean());
                break;
            }
            case K::Color: {
                auto* button = dynamic_cast<TButtonColor*>(made[i]);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->text().toStdString(), c.Caption);
                EXPECT_EQ(button->LinkedObject(), filter);
                ASSERT_NE(button->LinkedProperty(), nullptr);
                EXPECT_EQ(button->LinkedProperty()->Name, c.Property);
                // Called directly, so no colour dialog opens. The colour itself is not compared;
                // what counts is that the editor hears of the click.
                button->OnClick();  // after its colour dialog
                break;
            }
            case K::Combo: {
                auto* combo = dynamic_cast<QComboBox*>(made[i]);
                ASSERT_NE(combo, nullptr);
                EXPECT_EQ(combo->accessibleName().toStdString(), c.Caption);
                // The expected entries come from the property's own enum information, so a value
                // added to the enum must appear in the combo without a change here.
                const TEnumInfo* info = GetPropInfo(filter, c.Property)->Enum;
                ASSERT_EQ(combo->count(), info->Count());
                for (int v = 0; v < info->Count(); ++v)
                    EXPECT_EQ(combo->itemText(v).toStdString(), FilterEnumNameToWords(info->Name(v)));
                // QComboBox signals nothing when the index stays the same, so the count check
                // after the switch also relies on the last entry not being the current one.
                combo->setCurrentIndex(combo->count() - 1);
                EXPECT_EQ(GetPropValue(filter, c.Property).AsString(), info->Name(info->Count() - 1));
                break;
            }
            case K::Integer: {
                auto* edit = dynamic_cast<QSpinBox*>(made[i]);
                ASSERT_NE(edit, nullptr);
                auto* label = editor->TabOptions->findChild<QLabel*>(QString("FilterLabel") + c.Property);
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->text().toStdString(), c.Caption) << "the caption takes a leading &";
                EXPECT_EQ(label->buddy(), edit);
                EXPECT_EQ(edit->minimum(), c.Min);
                EXPECT_EQ(edit->maximum(), c.Max);
                // Seven above the minimum lies inside the range of both kinds of Integer row: 7
                // for those starting at 0, 8 for those starting at 1.
                edit->setValue(c.Min + 7);
                EXPECT_EQ(GetPropValue(filter, c.Property).AsInteger(), c.Min + 7);
                break;
            }
            case K::Scroll: {
                auto* bar = dynamic_cast<QScrollBar*>(made[i]);
                ASSERT_NE(bar, nullptr);
                auto* label = editor->TabOptions->findChild<QLabel*>(QString("FilterLabel") + c.Property);
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->text().toStdString(), c.Caption);
                EXPECT_EQ(bar->minimum(), c.Min);
                EXPECT_EQ(bar->maximum(), c.Max);
                // The new value must differ from the current one, or QScrollBar would emit
                // nothing. A bar from 0 to 50 goes to 50, or to 49 if it already stands at 50.
                const int value = bar->value() == c.Max ? c.Max - 1 : c.Max;
                bar->setValue(value);
                EXPECT_EQ(GetPropValue(filter, c.Property).AsInteger(), value);
                break;
            }
            }
            EXPECT_GT(changes, changesBefore) << "every write tells the editor's listeners";
            EXPECT_EQ(editor->PreviewBitmap().isNull(), false);
        }
    }
}

TEST_F(FiltersEditor, PercentResetsTheAmountRange)
{
    TFilterItems filters;
    auto* filter = dynamic_cast<TBrightnessFilter*>(filters.AddFilter(TBrightnessFilter::StaticClass()));
    const QImage picture = Fixture();
    auto editor = ShownFiltersEditor(filters, &picture);
    auto* amount = GeneratedControl<QScrollBar>(*editor, "Amount");
    auto* percent = GeneratedControl<QCheckBox>(*editor, "Percent");
    ASSERT_TRUE(amount && percent);
    // Percent is on at first, which gives the range -100 to 100. Switching it off widens the range
    // to -255 to 255, and the same scroll bar must be adjusted in place, since this pointer is
    // used throughout.
    EXPECT_EQ(amount->maximum(), 100);
    percent->click();
    EXPECT_FALSE(filter->Percent);
    EXPECT_EQ(amount->minimum(), -255);
    EXPECT_EQ(amount->maximum(), 255);
    percent->click();
    EXPECT_EQ(amount->maximum(), 100);
}

TEST_F(FiltersEditor, NothingIsWrittenWhileTheControlsAreBuilt)
{
    // A value outside the scroll bar's range would be clamped by the bar as it is made.
    TFilterItems filters;
    auto* bevel = dynamic_cast<TBevelFilter*>(filters.AddFilter(TBevelFilter::StaticClass()));
    bevel->Size = 5000;
    const QImage picture = Fixture();
    auto editor = ShownFiltersEditor(filters, &picture);
    // The Size bar ends at 1000, so a write-back during the build would have left 1000 here.
    EXPECT_EQ(bevel->Size, 5000);
}

TEST_F(FiltersEditor, ListCommands)
{
    const QImage picture = Fixture();
    TFilterItems filters;
    // The list starts as Invert, Blur, Sepia; the moves and deletions below are followed from this
    // order.
    for (const TClassInfo* c : {&TInvertFilter::StaticClass(), &TBlurFilter::StaticClass(), &TSepiaFilter::StaticClass()})
        filters.AddFilter(*c);
    auto editor = ShownFiltersEditor(filters, &picture);
    ASSERT_EQ(editor->FiltersList->count(), 3);
    EXPECT_EQ(editor->FiltersList->currentRow(), 0);
    EXPECT_FALSE(editor->BMoveUp->isEnabled());
    EXPECT_TRUE(editor->BMoveDown->isEnabled());

    // The check box of a line switches its filter.
    editor->FiltersList->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(filters.GetFilter(1)->Enabled());

    // Moving down and up reorders the lines and the filters alike.
    editor->BMoveDown->click();
    EXPECT_EQ(filters.GetFilter(1)->ClassName(), "TInvertFilter");
    EXPECT_EQ(editor->FiltersList->item(1)->text(), "Invert");
    EXPECT_EQ(editor->FiltersList->currentRow(), 1);
    editor->BMoveDown->click();
    EXPECT_EQ(filters.GetFilter(2)->ClassName(), "TInvertFilter");
    EXPECT_FALSE(editor->BMoveDown->isEnabled());
    editor->BMoveUp->click();
    EXPECT_EQ(filters.GetFilter(1)->ClassName(), "TInvertFilter");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(editor->FiltersList->item(i)->text().toStdString(), filters.GetFilter(i)->Description());

    // Region edits write the selected filter's region.
    editor->FiltersList->setCurrentRow(0);
    // Row 0 is Blur by now. The zero width checked on the second filter shows that the edit stays
    // with the selected one.
    editor->EWidth->setValue(12);
    editor->ELeft->setValue(3);
    EXPECT_EQ(filters.GetFilter(0)->Region()->Width, 12);
    EXPECT_EQ(filters.GetFilter(0)->Region()->Left, 3);
    EXPECT_EQ(filters.GetFilter(1)->Region()->Width, 0);

    // Deleting the last of three selects the new last one.
    editor->FiltersList->setCurrentRow(2);
    editor->BDelete->click();
    EXPECT_EQ(filters.Count(), 2);
    EXPECT_EQ(editor->FiltersList->count(), 2);
    EXPECT_EQ(editor->FiltersList->currentRow(), 1);
    EXPECT_TRUE(editor->PageProps->isVisible());
    // Two more clicks work without selecting a row, because a deletion leaves a remaining line
    // selected.
    editor->BDelete->click();
    editor->BDelete->click();
    EXPECT_EQ(filters.Count(), 0);
    EXPECT_FALSE(editor->PageProps->isVisible()) << "deleting the only filter hides the option pages";
    EXPECT_FALSE(editor->BDelete->isEnabled());
}

TEST_F(FiltersEditor, AFilterWithoutParametersOrRegionHidesItsPages)
{
    TFilterItems filters;
    // Invert has no parameters, and without a region neither page has content, so the whole page
    // control disappears.
    filters.AddFilter(TInvertFilter::StaticClass())->AllowRegion = false;
    filters.AddFilter(TMirrorFilter::StaticClass());  // a combo, no region
    filters.AddFilter(TSepiaFilter::StaticClass());   // a region only
    const QImage picture = Fixture();
    auto editor = ShownFiltersEditor(filters, &picture);
    EXPECT_FALSE(editor->PageProps->isVisible());
    editor->FiltersList->setCurrentRow(1);
    EXPECT_TRUE(editor->PageProps->isVisible());
    // Tab 0 is the options page and tab 1 the region page. When one is hidden the other must
    // become current, in either direction, as the two selections here check.
    EXPECT_EQ(editor->PageProps->currentWidget(), editor->TabOptions);
    EXPECT_FALSE(editor->PageProps->isTabVisible(1));
    editor->FiltersList->setCurrentRow(2);
    EXPECT_EQ(editor->PageProps->currentWidget(), editor->TabRegion);
    EXPECT_FALSE(editor->PageProps->isTabVisible(0));
}

TEST_F(FiltersEditor, AddingThroughTheGallery)
{
    const QImage picture = Fixture();
    TFilterItems filters;
    auto editor = ShownFiltersEditor(filters, &picture);
    EXPECT_FALSE(editor->PageProps->isVisible());
    // The user picks the third preview and presses OK.
    QTimer::singleShot(0, [] {
        auto* gallery = dynamic_cast<TFilterGallery*>(QApplication::activeModalWidget());
        ASSERT_NE(gallery, nullptr);
        gallery->Panel(0)->SelectChart(gallery->Panel(0)->GetChart(2));
        EXPECT_TRUE(gallery->BOK->isEnabled());
        gallery->BOK->click();
    });
    editor->BAdd->click();
    ASSERT_EQ(filters.Count(), 1);
    // Previews follow the order of the registered class names, so the third preview, index 2, must
    // add the class at index 2.
    const std::string expected = (*FilterClassNames())[2];
    EXPECT_EQ(filters.GetFilter(0)->ClassName(), expected);
    EXPECT_EQ(editor->FiltersList->count(), 1);
    EXPECT_EQ(editor->FiltersList->item(0)->checkState(), Qt::Checked);
    EXPECT_TRUE(editor->PageProps->isVisible());
    // The expected page depends on which filter stands third: options if it has parameters,
    // otherwise the region.
    EXPECT_EQ(editor->PageProps->currentIndex(), editor->PageProps->isTabVisible(0) ? 0 : 1);

    // Cancelled: nothing added.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    editor->BAdd->click();
    EXPECT_EQ(filters.Count(), 1);
}

TEST_F(FiltersEditor, GalleryPagesHoldEqualShares)
{
    struct Case {
        int NumRows, NumCols;
        std::vector<int> Pages;  // previews per page
    };
    // 25 registered filters.
    const Case cases[] = {{0, 4, {16, 9}}, {2, 4, {16, 9}}, {5, 5, {25}}, {4, 3, {12, 12, 1}}};
    const QImage picture = Fixture();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.NumRows) + "x" + std::to_string(c.NumCols));
        TFilterGallery gallery;
        gallery.ChartGalleryPanel1->SetNumRows(c.NumRows);
        gallery.ChartGalleryPanel1->SetNumCols(c.NumCols);
        // Filled after the row and column counts are set, since they decide how many previews go
        // on a page.
        gallery.Fill(&picture);
        ASSERT_EQ(gallery.PageCount(), static_cast<int>(c.Pages.size()));
        for (int p = 0; p < gallery.PageCount(); ++p) {
            EXPECT_EQ(gallery.Panel(p)->Charts().Count(), c.Pages[static_cast<std::size_t>(p)]);
            // Just the first page is "Standard"; a third page is called "Extended" like the
            // second.
            EXPECT_EQ(gallery.PageControl1->tabText(p), p == 0 ? "Standard" : "Extended");
        }
        // Every preview shows the picture through one filter of its class, with the gallery's values.
        TGalleryChart* second = gallery.Panel(0)->GetChart(1);
        TFilterItems* shown = second->GetBackImage()->PeekFilters();
        ASSERT_TRUE(shown && shown->Count() == 1);
        EXPECT_EQ(shown->GetFilter(0)->ClassName(), (*FilterClassNames())[1]);
        // The page is the zero-based index divided by the page size: 16 / 16 is page 1, while 15
        // is the last index on page 0.
        EXPECT_EQ(FilterGalleryPageOf(16, 16), 1);
        EXPECT_EQ(FilterGalleryPageOf(15, 16), 0);
    }
}

TEST_F(FiltersEditor, RemembersItsSizeInTheEditorOptions)
{
    TFilterItems filters;
    {
        // This editor lives in its own block, so it is closed and destroyed before the options are
        // read.
        std::unique_ptr<TFiltersEditor> editor(CreateEditorForm<TFiltersEditor>(nullptr));
        editor->Bind(&filters, nullptr);
        editor->resize(640, 470);
        editor->show();
        QApplication::processEvents();
        editor->close();
    }
    // The default of 0 makes a missing entry fail instead of passing as a plausible size.
    EXPECT_EQ(ReadEditorInteger("FiltersWidth", 0), 640);
    EXPECT_EQ(ReadEditorInteger("FiltersHeight", 0), 470);
    std::unique_ptr<TFiltersEditor> again(CreateEditorForm<TFiltersEditor>(nullptr));
    // Checked before any Bind or show, so the saved size must be applied while the form is
    // created.
    EXPECT_EQ(again->size(), QSize(640, 470));
}

TEST_F(FiltersEditor, EmbeddedEditorRepaintsThePictureAndTellsItsListener)
{
    TDuvPicture picture;
    // The cast lets the address of a temporary be taken. That address is valid until the end of
    // this statement, so nothing later may depend on it.
    picture.SetGraphic(&static_cast<const QImage&>(Fixture()));
    int repaints = 0;
    picture.OnChange = [&](TObject*) { ++repaints; };
    QWidget sheet;
    sheet.resize(600, 420);
    sheet.show();
    TFiltersEditor* editor = TFiltersEditor::Embed(&picture, &sheet);
    QApplication::processEvents();
    // isHidden asks about the button itself; isVisible would also be false if merely a parent were
    // not shown.
    EXPECT_TRUE(editor->BOK->isHidden());
    editor->AddFilterOfClass(TInvertFilter::StaticClass());
    EXPECT_EQ(picture.GetFilters()->Count(), 1);
    // Checks that the picture announced the change, without fixing how many repaints one added
    // filter causes.
    EXPECT_GT(repaints, 0);
    // Graphic still gives the unfiltered image, so the list is applied once to a copy; a picture
    // altered in place would get the filter twice here.
    QImage expected = *picture.Graphic();
    picture.GetFilters()->ApplyAll(expected);
    EXPECT_EQ(editor->PreviewBitmap(), expected);
}

TEST_F(FiltersEditor, TheEditorServicesOpenItForTheBitmapExport)
{
    TChartEditorServices& services = ChartEditorServices();
    ASSERT_TRUE(services.CanEditPictureFilters());
    const QImage picture = Fixture();
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        TFilterItems filters;
        // EditPictureFilters returns after the dialog closes, so the answer is queued first. The
        // preview size of 40 by 30 shows that the picture reached the dialog.
        QTimer::singleShot(0, [ok] {
            auto* editor = dynamic_cast<TFiltersEditor*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->PreviewBitmap().size(), QSize(40, 30));
            editor->AddFilterOfClass(TSepiaFilter::StaticClass());
            if (ok)
                editor->BOK->click();
            else
                editor->reject();
        });
        EXPECT_EQ(services.EditPictureFilters(nullptr, picture, filters), ok);
        // The result tells whether OK was pressed, not whether the list changed: after reject the
        // call returns false, yet the added filter is still in the caller's list.
        EXPECT_EQ(filters.Count(), 1) << "changes apply at once";
    }
}

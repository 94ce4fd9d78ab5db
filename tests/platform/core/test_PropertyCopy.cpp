// A copy in the mode of a reader: what a part's own Assign leaves out is taken from the
// published values, and a value neither object would write is not set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Collection.h"
#include "platform/core/Component.h"
#include "platform/core/PropertyCopy.h"

namespace {

// Parts and items whose own Assign lists only one of the two values they publish.
class TCopyTestPart : public TPersistent {
    QB_CLASS(TCopyTestPart, TPersistent)
public:
    int Listed = 0;
    int Unlisted = 0;
    static void DeclareProperties(TPropertyDeclarer<TCopyTestPart>& p)
    {
        p.Integer("Listed", &TCopyTestPart::Listed).Default(0);
        p.Integer("Unlisted", &TCopyTestPart::Unlisted).Default(0);
    }
    void Assign(const TPersistent* source) override
    {
        if (const auto* part = dynamic_cast<const TCopyTestPart*>(source)) {
            Listed = part->Listed;
            return;
        }
        TPersistent::Assign(source);
    }
};

class TCopyTestRow : public TCollectionItem {
    QB_CLASS(TCopyTestRow, TCollectionItem)
public:
    explicit TCopyTestRow(TCollection* collection) : TCollectionItem(collection) {}
    int Listed = 0;
    int Unlisted = 0;
    static void DeclareProperties(TPropertyDeclarer<TCopyTestRow>& p)
    {
        p.Integer("Listed", &TCopyTestRow::Listed).Default(0);
        p.Integer("Unlisted", &TCopyTestRow::Unlisted).Default(0);
    }
    void Assign(const TPersistent* source) override
    {
        if (const auto* row = dynamic_cast<const TCopyTestRow*>(source)) {
            Listed = row->Listed;
            return;
        }
        TCollectionItem::Assign(source);
    }
};

// Setting Left makes the place custom, and Left is stored only for a custom place.
class TCopyTestHolder : public TComponent {
    QB_CLASS(TCopyTestHolder, TComponent)
public:
    explicit TCopyTestHolder(TComponent* owner) : TComponent(owner) {}
    static void DeclareProperties(TPropertyDeclarer<TCopyTestHolder>& p)
    {
        using H = TCopyTestHolder;
        p.Boolean("Custom", &H::Custom).Default(false);
        p.Integer("Left", &H::Left, &H::SetLeft).Stored(&H::IsCustom);
        p.Object("Part", &H::Part, &H::SetPart);
        p.Collection("Rows", &H::Rows);
    }
    bool Custom = false;
    int Left() const { return left_; }
    void SetLeft(int value)
    {
        left_ = value;
        Custom = true;
    }
    bool IsCustom() const { return Custom; }
    TCopyTestPart* Part() { return &part_; }
    void SetPart(const TCopyTestPart* value) { part_.Assign(value); }
    TCollection* Rows() { return &rows_; }

private:
    int left_ = 0;
    TCopyTestPart part_;
    TCollection rows_{TCopyTestRow::StaticClass(), this};
};

TEST(PropertyCopy, ACopyAsReadTakesWhatPartsLeaveOutAndSetsNoValueNeitherStores)
{
    TCopyTestHolder source(nullptr), copy(nullptr);
    source.Part()->Listed = 1;
    source.Part()->Unlisted = 2;
    auto* row = static_cast<TCopyTestRow*>(source.Rows()->Add());
    row->Listed = 3;
    row->Unlisted = 4;

    AssignPublishedPropertiesAsRead(copy, source, {});
    EXPECT_EQ(copy.Part()->Listed, 1);
    EXPECT_EQ(copy.Part()->Unlisted, 2);
    ASSERT_EQ(copy.Rows()->Count(), 1);
    EXPECT_EQ(static_cast<TCopyTestRow*>(copy.Rows()->Items(0))->Unlisted, 4);
    // The source's place is not custom: its Left is in no file, and setting it would make the
    // copy's place custom.
    EXPECT_FALSE(copy.Custom);

    source.SetLeft(7);
    AssignPublishedPropertiesAsRead(copy, source, {});
    EXPECT_TRUE(copy.Custom);
    EXPECT_EQ(copy.Left(), 7);
}

// A watch hears of each property both copies would set, in the table's order, and what it takes
// stays as it was; a property it lets pass is copied.
TEST(PropertyCopy, AWatchHearsWhatTheCopiesWouldSetAndKeepsWhatItTakes)
{
    TCopyTestHolder source(nullptr), copy(nullptr);
    source.SetLeft(7);
    source.Part()->Listed = 1;
    std::vector<std::string> heard;
    {
        const TPropertyCopyWatch watch([&](TPersistent& dest, TPersistent& from, const TPropInfo& info) {
            EXPECT_EQ(&dest, &copy);
            EXPECT_EQ(&from, &source);
            heard.push_back(info.Name);
            return info.Name != "Custom";
        });
        AssignPublishedPropertiesAsRead(copy, source, {});
        EXPECT_EQ(heard, (std::vector<std::string>{"Tag", "Custom", "Left", "Part", "Rows"}));
        heard.clear();
        AssignPublishedPropertiesExcept(copy, source, {"Rows"});
        EXPECT_EQ(heard, (std::vector<std::string>{"Tag", "Custom", "Left", "Part"}));
    }
    EXPECT_TRUE(copy.Custom);
    EXPECT_EQ(copy.Left(), 0);
    EXPECT_EQ(copy.Part()->Listed, 0);

    AssignPublishedPropertiesAsRead(copy, source, {});
    EXPECT_EQ(copy.Left(), 7);
    EXPECT_EQ(copy.Part()->Listed, 1);
}

QB_ENUM(TCopyTestDash, cdSolid, cdDash, cdDot)

// A pen and two of its kinds that declare one of its properties again, with a default of their own.
class TCopyTestPen : public TPersistent {
    QB_CLASS(TCopyTestPen, TPersistent)
public:
    int Width = 1;
    TCopyTestDash Dash = cdSolid;
    double Weight = 0;
    std::string Caption;
    static void DeclareProperties(TPropertyDeclarer<TCopyTestPen>& p)
    {
        p.Integer("Width", &TCopyTestPen::Width).Default(1);
        p.Enum("Dash", &TCopyTestPen::Dash).Default(cdSolid);
        p.Float("Weight", &TCopyTestPen::Weight);
        p.String("Caption", &TCopyTestPen::Caption);
    }
};

class TCopyTestWidePen : public TCopyTestPen {
    QB_CLASS(TCopyTestWidePen, TCopyTestPen)
public:
    TCopyTestWidePen() { Width = 2; }
    static void DeclareProperties(TPropertyDeclarer<TCopyTestWidePen>& p)
    {
        p.Integer("Width", &TCopyTestPen::Width).Default(2);
    }
};

class TCopyTestDottedPen : public TCopyTestPen {
    QB_CLASS(TCopyTestDottedPen, TCopyTestPen)
public:
    TCopyTestDottedPen() { Dash = cdDot; }
    static void DeclareProperties(TPropertyDeclarer<TCopyTestDottedPen>& p) { p.Enum("Dash", &TCopyTestPen::Dash).Default(cdDot); }
};

// A property a class declares again is still the one its base declared: a copy between the
// kinds takes it (a chart's pen gives a plain pen its width), as a copy within one kind does.
TEST(PropertyCopy, ACopyBetweenKindsTakesThePropertiesTheyDeclareAgain)
{
    struct TCase {
        const char* Name;
        std::unique_ptr<TCopyTestPen> (*Make)();
    };
    const auto plain = [] { return std::make_unique<TCopyTestPen>(); };
    const auto wide = []() -> std::unique_ptr<TCopyTestPen> { return std::make_unique<TCopyTestWidePen>(); };
    const auto dotted = []() -> std::unique_ptr<TCopyTestPen> { return std::make_unique<TCopyTestDottedPen>(); };
    const std::vector<std::pair<TCase, TCase>> cases{
        {{"plain", plain}, {"plain", plain}}, {{"plain", plain}, {"wide", wide}}, {{"wide", wide}, {"plain", plain}},
        {{"wide", wide}, {"dotted", dotted}}, {{"dotted", dotted}, {"wide", wide}}, {{"wide", wide}, {"wide", wide}},
    };
    for (const auto& [to, from] : cases) {
        SCOPED_TRACE(std::string(to.Name) + " <- " + from.Name);
        auto dest = to.Make(), source = from.Make();
        source->Width = 7;
        source->Dash = cdDash;
        source->Weight = 2.5;
        source->Caption = "a caption longer than a short string";
        AssignPublishedProperties(*dest, *source);
        EXPECT_EQ(dest->Width, 7);
        EXPECT_EQ(dest->Dash, cdDash);
        EXPECT_EQ(dest->Weight, 2.5);
        EXPECT_EQ(dest->Caption, source->Caption);
    }
}

// Keeps points and copies them itself; First is a view of them, Place the control's own.
class TCopyTestViews : public TComponent {
    QB_CLASS(TCopyTestViews, TComponent)
public:
    std::vector<int> Points;
    int Place = 0;
    int Size = 0;
    int FirstSet = 0;
    explicit TCopyTestViews(TComponent* owner) : TComponent(owner) {}
    static void DeclareProperties(TPropertyDeclarer<TCopyTestViews>& p)
    {
        p.Integer("First", &TCopyTestViews::First, &TCopyTestViews::SetFirst).Default(0).ViewOfState();
        p.Integer("Place", &TCopyTestViews::Place).Default(0).OfTheControl();
        p.Integer("Size", &TCopyTestViews::Size).Default(0);
    }
    int First() const { return Points.empty() ? 0 : Points.front(); }
    void SetFirst(int value)
    {
        ++FirstSet;
        Points.assign(1, value);  // as a grid's size makes a new grid
    }
};

// Declares both again with defaults of its own, which changes neither mark.
class TCopyTestViewsAgain : public TCopyTestViews {
    QB_CLASS(TCopyTestViewsAgain, TCopyTestViews)
public:
    explicit TCopyTestViewsAgain(TComponent* owner) : TCopyTestViews(owner) {}
    static void DeclareProperties(TPropertyDeclarer<TCopyTestViewsAgain>& p)
    {
        p.Integer("First", &TCopyTestViews::First, &TCopyTestViews::SetFirst).Default(1);
        p.Integer("Place", &TCopyTestViews::Place).Default(1);
    }
};

// Every table copy leaves a view to the copy of what it views, which would otherwise be set twice
// (and a setter that rebuilds the state would throw the copied points away); only a copy of
// settings leaves what is the control's own.
TEST(PropertyCopy, TableCopiesLeaveViewsOfStateAndACopyOfSettingsLeavesTheControlsOwn)
{
    struct TCase {
        const char* Name;
        void (*Copy)(TCopyTestViews& dest, TCopyTestViews& source);
        bool TakesPlace;
    };
    const TCase copies[] = {
        {"whole", [](TCopyTestViews& d, TCopyTestViews& s) { AssignPublishedProperties(d, s); }, true},
        {"as read", [](TCopyTestViews& d, TCopyTestViews& s) { AssignPublishedPropertiesAsRead(d, s, {}); }, true},
        {"settings", [](TCopyTestViews& d, TCopyTestViews& s) { AssignPublishedSettingsExcept(d, s, {}); }, false},
    };
    for (const bool again : {false, true}) {
        for (const TCase& copy : copies) {
            SCOPED_TRACE(std::string(copy.Name) + (again ? ", declared again" : ""));
            auto make = [again]() -> std::unique_ptr<TCopyTestViews> {
                if (again) return std::make_unique<TCopyTestViewsAgain>(nullptr);
                return std::make_unique<TCopyTestViews>(nullptr);
            };
            auto source = make(), dest = make();
            source->Points = {5, 6};
            source->Place = 3;
            source->Size = 4;
            dest->Points = {7, 8, 9};
            copy.Copy(*dest, *source);
            EXPECT_EQ(dest->FirstSet, 0);
            EXPECT_EQ(dest->Points, (std::vector<int>{7, 8, 9}));
            EXPECT_EQ(dest->Size, 4);
            EXPECT_EQ(dest->Place, copy.TakesPlace ? 3 : 0);
            EXPECT_FALSE(TableCopies(*dest, *source, "First"));
            EXPECT_TRUE(TableCopies(*dest, *source, "Place"));
        }
    }
}

// A family whose classes each publish their share of the fields they hold, as the line, point and
// area series do; the bar publishes its height as a value of another kind.
class TNamedTestBase : public TPersistent {
    QB_CLASS(TNamedTestBase, TPersistent)
public:
    int Height = 0;
    int Extra = 0;
};

class TNamedTestLine : public TNamedTestBase {
    QB_CLASS(TNamedTestLine, TNamedTestBase)
public:
    static void DeclareProperties(TPropertyDeclarer<TNamedTestLine>& p)
    {
        p.Integer("Height", &TNamedTestBase::Height).Default(0);
        p.Integer("Extra", &TNamedTestBase::Extra).Default(0);
    }
};

class TNamedTestPoint : public TNamedTestBase {
    QB_CLASS(TNamedTestPoint, TNamedTestBase)
public:
    static void DeclareProperties(TPropertyDeclarer<TNamedTestPoint>& p) { p.Integer("Height", &TNamedTestBase::Height).Default(0); }
};

class TNamedTestBar : public TNamedTestBase {
    QB_CLASS(TNamedTestBar, TNamedTestBase)
public:
    static void DeclareProperties(TPropertyDeclarer<TNamedTestBar>& p)
    {
        p.Float("Height", [](const TNamedTestBar& b) { return static_cast<double>(b.Height); },
                [](TNamedTestBar& b, double value) { b.Height = static_cast<int>(value); });
    }
};

// A list of names copies what both classes publish as one value, though each declares it on its
// own; a name one of them does not publish, or publishes as another kind, is told and not copied.
TEST(PropertyCopy, ACopyByNameTakesWhatBothPublishAlikeAndTellsEveryOtherName)
{
    using TMake = std::unique_ptr<TNamedTestBase> (*)();
    const TMake line = [] { return std::unique_ptr<TNamedTestBase>(new TNamedTestLine()); };
    const TMake point = [] { return std::unique_ptr<TNamedTestBase>(new TNamedTestPoint()); };
    const TMake bar = [] { return std::unique_ptr<TNamedTestBase>(new TNamedTestBar()); };
    struct TCase {
        const char* Name;
        TMake Dest, Source;
        int Height, Extra;
        std::string Told;  // Height, Extra, Heigth: c copied, n not published, u published unlike
    };
    const TCase cases[] = {
        {"line <- line", line, line, 5, 6, "ccn"},     {"line <- point", line, point, 5, 0, "cnn"},
        {"point <- line", point, line, 5, 0, "cnn"},   {"bar <- line", bar, line, 0, 0, "unn"},
        {"line <- bar", line, bar, 0, 0, "unn"},       {"point <- point", point, point, 5, 0, "cnn"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        auto dest = test.Dest(), source = test.Source();
        source->Height = 5;
        source->Extra = 6;
        std::string told;
        int line = 0;
        const TNamedCopyWatch watch([&](const TPersistent& to, const TPersistent& from, const char*, TNamedCopyResult result,
                                        const TNamedList& list) {
            EXPECT_EQ(&to, dest.get());
            EXPECT_EQ(&from, source.get());
            line = list.Line;
            told += result == TNamedCopyResult::Copied ? 'c' : result == TNamedCopyResult::NotPublished ? 'n' : 'u';
        });
        const int listLine = __LINE__ + 1;
        AssignPublishedNamed(*dest, *source, {"Height", "Extra", "Heigth"});
        EXPECT_EQ(told, test.Told);
        EXPECT_EQ(line, listLine);
        EXPECT_EQ(dest->Height, test.Height);
        EXPECT_EQ(dest->Extra, test.Extra);
    }
}

}  // namespace

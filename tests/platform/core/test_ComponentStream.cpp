// Binary and text component streams: round trips, hand-made fixtures, bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "SampleComponents.h"
#include "platform/core/ComponentText.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// Common base of the stream tests. The reader finds classes by name in a registry, so the sample
// classes are registered before each test, which also covers a test that took one of them out, as
// UnregisteredClassCannotBeRead does.
class ComponentStream : public testing::Test {
protected:
    void SetUp() override { RegisterSampleClasses(); }
};

// Turns pairs of hex digits into bytes, so "02 FB" gives two bytes. A space is skipped only where
// a pair could start, so digits must stay in pairs; a single digit left at the end is dropped, and
// std::stoi throws when a pair starts with no hex digit.
std::string Hex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        i += 2;
    }
    return bytes;
}

// Builds the stream's short string: one length byte, then the characters, so Short("X") is 01 58
// and Short("") a lone 00. The length has a single byte, so the text may have at most 255
// characters; a longer one would get a wrong length.
std::string Short(const std::string& s)
{
    return std::string(1, static_cast<char>(s.size())) + s;
}

// Runs the binary form through the converter and returns the text. Only the first object is
// converted, from position 0 of a fresh memory stream; errors of the converter pass through to the
// caller.
std::string ToText(const std::string& binary)
{
    TMemoryStream in(binary), out;
    ObjectBinaryToText(in, out);
    return out.Bytes();
}

std::string ToBinary(const std::string& text)
{
    TMemoryStream in(text), out;
    ObjectTextToBinary(in, out);
    return out.Bytes();
}

// Reads a component tree from the bytes and hands its ownership to the caller. The cast to
// TSampleThing is unchecked, so the root object in the bytes must be of that class; tests that
// expect an error rely on the exception leaving this function.
TComponentPtr<TSampleThing> ReadThing(const std::string& bytes, TReader* configured = nullptr)
{
    TMemoryStream stream(bytes);
    if (configured) return TComponentPtr<TSampleThing>(static_cast<TSampleThing*>(configured->ReadRootComponent(nullptr)));
    return TComponentPtr<TSampleThing>(static_cast<TSampleThing*>(ReadComponentFromStream(stream, nullptr)));
}

// Root "Main" with every kind of property changed, a child with a grandchild, a plain component.
TComponentPtr<TSampleThing> MakeTree()
{
    auto root = MakeComponent<TSampleThing>(nullptr);
    root->SetName("Main");
    root->Small = -5;
    // Beyond the 32-bit range, so the value needs the eight-byte integer form.
    root->Big = 5000000000LL;
    root->Flag = true;
    // No binary float holds 0.1 exactly, which makes it a good probe: the text form has to lead
    // back to the very same ten bytes.
    root->Dbl = 0.1;
    // Sets the default of this one instance to 1. The 2.5 that follows differs from it and is
    // therefore written; a value equal to it would be left out.
    root->InitRatio(1);
    root->Ratio = 2.5;
    root->Style = ssDot;
    root->Options = {soBold, soUnderline};
    root->Text = "It's \xC5\xA1\xC3\xA9";  // letters of the code page
    root->Color = 0x123456;
    root->Lines.Add("a");
    // 300 characters do not fit the one-byte length of a short string, so this line takes the form
    // with a four-byte length.
    root->Lines.Add(std::string(300, 'x'));
    root->Font()->Size = 11;
    root->Font()->Style = {soItalic};
    root->Font()->Color = clBlue;
    auto* item = static_cast<TSampleItem*>(root->Items()->Add());
    item->Value = 7;
    item->Caption = "\xE2\x82\xAC sign";  // not in the code page: UTF-16 in the stream
    // A second item with nothing but defaults. It has no property to write, yet the item itself
    // must survive, which the comparison of the item counts checks.
    root->Items()->Add();
    // The explicit length is needed because the data starts with a zero byte; without it the
    // string would end before its first character.
    root->Data = std::string("\x00\x01\xFF", 3);
    // The three numbers need one, two and four bytes, so one list mixes integer widths.
    root->Palette = {1, -200, 70000};
    root->OnThing = TNotifyEvent(root.get(), &TSampleThing::ThingClick);
    root->SetTag(-3);

    // Owner and parent are set apart. The root owns every component made here, which is why
    // FindComponent on the root also finds Grand; the parent decides the nesting, with Grand
    // inside Child.
    auto* child = new TSampleThing(root.get());
    child->SetName("Child");
    child->SetParentComponent(root.get());
    // Minimum is stored only while AutoMinimum is false, so both are needed to get -1.5 into the
    // stream.
    child->Minimum = -1.5;
    child->AutoMinimum = false;
    auto* grandchild = new TSampleThing(root.get());
    grandchild->SetName("Grand");
    grandchild->SetParentComponent(child);
    grandchild->SetPartner(child);  // written before its target is read back
    // Child's properties stand before the objects nested in it, so this reference names a
    // component that does not exist yet when it is read. With the line above, the two point at
    // each other, and neither order of reading could resolve both at once.
    child->SetPartner(grandchild);
    auto* plain = new TSamplePlain(root.get());
    plain->SetName("Plain");
    plain->Count = 3;
    return root;
}

// Compares two separate trees by value. Published properties are walked through the type
// information of the first tree, so a newly declared simple property is covered without a change
// here; what cannot be compared that way is checked by hand below, and the function then calls
// itself for each pair of kids.
void ExpectSameThing(TSampleThing& a, TSampleThing& b)
{
    for (const TPropInfo* info : a.ClassType().Properties()) {
        SCOPED_TRACE(a.Name() + "." + info->Name);
        // Sub-objects, collections and events are tied to their own tree, so equal trees hold
        // different ones. Font and items are compared field by field below; an event has to be
        // checked by the calling test, which knows the root it should be bound to.
        if (info->Kind == TPropKind::Object || info->Kind == TPropKind::Collection || info->Kind == TPropKind::Event) continue;
        TVariant va = GetPropValue(&a, info->Name), vb = GetPropValue(&b, info->Name);
        // A reference points into its own tree, so the names of the targets are compared and not
        // the pointers. No target counts as an empty name on both sides.
        if (info->Kind == TPropKind::Component)
            EXPECT_EQ(va.IsNull() || !va.AsObject() ? "" : static_cast<TComponent*>(va.AsObject())->Name(),
                      vb.IsNull() || !vb.AsObject() ? "" : static_cast<TComponent*>(vb.AsObject())->Name());
        else
            EXPECT_EQ(va, vb);
    }
    // HasFont is asked first because Font() creates the sub-object when there is none, and that
    // would hide a difference between the trees.
    EXPECT_EQ(a.HasFont(), b.HasFont());
    if (a.HasFont()) {
        EXPECT_EQ(a.Font()->Size, b.Font()->Size);
        EXPECT_EQ(a.Font()->Style, b.Font()->Style);
        EXPECT_EQ(a.Font()->Color, b.Font()->Color);
    }
    // ASSERT and not EXPECT, because the loop indexes both collections with the count of the
    // first. It leaves only this call, so the calling test goes on after a failure.
    ASSERT_EQ(a.Items()->Count(), b.Items()->Count());
    for (int i = 0; i < a.Items()->Count(); ++i) {
        auto* x = static_cast<TSampleItem*>(a.Items()->Items(i));
        auto* y = static_cast<TSampleItem*>(b.Items()->Items(i));
        EXPECT_EQ(x->Value, y->Value);
        EXPECT_EQ(x->Caption, y->Caption);
    }
    EXPECT_EQ(a.Data, b.Data);
    EXPECT_EQ(a.Palette, b.Palette);
    ASSERT_EQ(a.Kids().size(), b.Kids().size());
    for (std::size_t i = 0; i < a.Kids().size(); ++i) ExpectSameThing(*a.Kids()[i], *b.Kids()[i]);
}

TEST_F(ComponentStream, TreeWrittenAndReadBackIsEqual)
{
    auto tree = MakeTree();
    std::string bytes = WriteToBytes(tree.get());
    ASSERT_EQ(bytes.substr(0, 4), "TPF0");
    auto back = ReadThing(bytes);
    ExpectSameThing(*tree, *back);
    // The stream holds only the method's name. It must be bound to the component just read, not to
    // the tree that was written.
    EXPECT_EQ(back->OnThing, TNotifyEvent(back.get(), &TSampleThing::ThingClick));
    // The lookup ignores case, so "plain" finds "Plain". The dynamic_cast also proves that the
    // reader created the right class and not just a component of that name.
    auto* plain = dynamic_cast<TSamplePlain*>(back->FindComponent("plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Count, 3);
    // The same tree written again gives the same bytes.
    EXPECT_EQ(WriteToBytes(back.get()), bytes);
}

// The text has to keep enough to rebuild each value in the same binary form, not merely an equal
// value. The searches in between pin the layout: floats with 18 decimals, sub-object properties as
// a dotted path, binary data as hex digits in braces, and CR LF line ends.
TEST_F(ComponentStream, BinaryToTextToBinaryIsByteIdentical)
{
    std::string bytes = WriteToBytes(MakeTree().get());
    std::string text = ToText(bytes);
    EXPECT_NE(text.find("object Main: TSampleThing\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  Dbl = 0.100000000000000000\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  Options = [soBold, soUnderline]\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  Font.Style = [soItalic]\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  Data = {0001FF}\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  OnThing = ThingClick\r\n"), std::string::npos) << text;
    EXPECT_EQ(ToBinary(text), bytes);
}

TEST_F(ComponentStream, OnlyChangedPropertiesAreWritten)
{
    TSampleThing thing(nullptr);
    thing.SetName("T");
    // An object without changes is just the signature, its class and its name. The two zero bytes
    // close two lists: the first ends the properties, the second the child objects.
    EXPECT_EQ(WriteToBytes(&thing), "TPF0" + Short("TSampleThing") + Short("T") + std::string(2, '\0'));
    // This must stand between the write above and the Font() call below, since that call creates
    // the font itself.
    EXPECT_FALSE(thing.HasFont()) << "asking whether the font is stored created it";

    thing.Font();  // exists now, but holds defaults only
    thing.InitRatio(90);  // per-instance default: equal to it, not written
    thing.Minimum = 4;    // not stored while automatic
    thing.Small = 1;
    // Four things were touched but only Small differs from its default and is stored, so 02 01, a
    // one-byte integer of value 1, is the only value in the stream.
    EXPECT_EQ(WriteToBytes(&thing),
              "TPF0" + Short("TSampleThing") + Short("T") + Short("Small") + Hex("02 01") + std::string(2, '\0'));
}

// A reference the stream cannot name (its target has no named owner) is left out whole.
TEST_F(ComponentStream, UnnameableReferenceIsLeftOut)
{
    // Two ways to be unnameable: Outsider has a name but no owner, and Inner has both but its
    // owner has no name to put in front.
    TSampleThing outsider(nullptr), ownedByUnnamed(nullptr);
    outsider.SetName("Outsider");
    auto* inner = new TSampleThing(&ownedByUnnamed);
    inner->SetName("Inner");
    for (TSampleThing* target : {&outsider, inner}) {
        SCOPED_TRACE(target->Name());
        TSampleThing thing(nullptr);
        thing.SetName("T");
        thing.SetPartner(target);
        thing.Small = 1;
        std::string bytes = WriteToBytes(&thing);
        // Not even the property's name may remain. A name without a value would make the reader
        // take the following bytes, here those of Small, for the value of Partner.
        EXPECT_EQ(bytes, "TPF0" + Short("TSampleThing") + Short("T") + Short("Small") + Hex("02 01") + std::string(2, '\0'));
        auto back = ReadThing(bytes);
        EXPECT_EQ(back->Small, 1);
        thing.SetPartner(nullptr);
    }
}

// Pins the format against a fixture typed by hand. The round-trip tests would not notice an error
// made alike in writing and reading; here each direction is compared with fixed bytes and fixed
// text on its own.
TEST_F(ComponentStream, WorkedExampleConvertsBothWays)
{
    const std::string text =
        "inherited Main: TThing\r\n"
        "  Small = 5\r\n"
        "  Text = 'It'#39's'\r\n"
        "  Colors = [clRed, clBlue]\r\n"
        "  Dbl = 1.500000000000000000\r\n"
        "  Lines.Strings = (\r\n"
        "    'a'\r\n"
        "    'b')\r\n"
        "  Items = <\r\n"
        "    item\r\n"
        "      Value = 7\r\n"
        "    end>\r\n"
        "  Data = {0102}\r\n"
        "  object Child: TThing [0]\r\n"
        "    Flag = True\r\n"
        "  end\r\n"
        "end\r\n";
    const std::string binary = Hex(
        "54 50 46 30 F1 06 54 54 68 69 6E 67 04 4D 61 69 6E 05 53 6D 61 6C 6C 02 05 04 54 65 78 74 06 04 49 74 27 73 "
        "06 43 6F 6C 6F 72 73 0B 05 63 6C 52 65 64 06 63 6C 42 6C 75 65 00 03 44 62 6C 05 00 00 00 00 00 00 00 C0 FF "
        "3F 0D 4C 69 6E 65 73 2E 53 74 72 69 6E 67 73 01 06 01 61 06 01 62 00 05 49 74 65 6D 73 0E 01 05 56 61 6C 75 "
        "65 02 07 00 00 04 44 61 74 61 0A 02 00 00 00 01 02 00 F2 02 00 06 54 54 68 69 6E 67 05 43 68 69 6C 64 04 46 "
        "6C 61 67 09 00 00 00");
    // Guards the fixture itself: a byte lost while typing stops the test here, and does not show
    // up as a puzzling difference in the conversion below.
    ASSERT_EQ(binary.size(), 151u);
    EXPECT_EQ(ToBinary(text), binary);
    EXPECT_EQ(ToText(binary), text);
}

TEST_F(ComponentStream, TextLayoutVariantsParse)
{
    // The other writer's layout: '' quotes, E-notation, no space before [, closing brackets alone.
    const std::string text =
        "object Main: TThing\n"
        "  Text = 'It''s' +\n"
        "    ' more'#13#10\n"
        "  Dbl =  1.50000000000000000000E+0000\n"
        "  Lines.Strings = (\n"
        "    'a'\n"
        "    )\n"
        "  Empty = ()\n"
        "  NoItems = <>\n"
        "  NoSet = []\n"
        "  NoData = {}\n"
        "  Neg = -70000\n"
        "  Wide = 'x'#8364\n"
        "  Sgl = 1.25s\n"
        "  Cur = -12.3456c\n"
        "  When = 36526.5d\n"
        "  Ref = Form1.Table1\n"
        "  Nothing = nil\n"
        "  OBJECT Kid: TThing[3]\n"
        "  END\n"
        "end\n";
    // The expected bytes show how the variants are unified. The text joined by + and #13#10 is one
    // string of 4 + 5 + 2 = 11 characters, hence 06 0B. The suffix c scales by 10000, so -12.3456
    // is stored as the integer -123456. #8364 is outside the code page and turns the whole of Wide
    // into two-byte characters, 78 00 and AC 20. OBJECT and END count as keywords in any case, and
    // the [3] of Kid becomes F2 02 03 in front of its class.
    std::string expected = "TPF0" + Short("TThing") + Short("Main") + Short("Text") + Hex("06 0B") + "It's more\r\n" +
                           Short("Dbl") + Hex("05 00 00 00 00 00 00 00 C0 FF 3F") + Short("Lines.Strings") +
                           Hex("01 06 01 61 00") + Short("Empty") + Hex("01 00") + Short("NoItems") + Hex("0E 00") +
                           Short("NoSet") + Hex("0B 00") + Short("NoData") + Hex("0A 00 00 00 00") + Short("Neg") +
                           Hex("04 90 EE FE FF") + Short("Wide") + Hex("12 02 00 00 00 78 00 AC 20") + Short("Sgl") +
                           Hex("0F 00 00 A0 3F") + Short("Cur") + Hex("10 C0 1D FE FF FF FF FF FF") + Short("When") +
                           Hex("11 00 00 00 00 D0 D5 E1 40") + Short("Ref") + Hex("07") + Short("Form1.Table1") +
                           Short("Nothing") + Hex("0D 00") + Hex("F2 02 03") + Short("TThing") + Short("Kid") +
                           Hex("00 00 00");
    // The input has bare LF line ends and loose spacing, and none of it may reach the binary form.
    EXPECT_EQ(ToBinary(text), expected);
    // The special float tags survive a trip through the text form.
    EXPECT_EQ(ToBinary(ToText(expected)), expected);
}

// Each value tag once, read into a property that takes it (or skipped where none does).
TEST_F(ComponentStream, HandMadeFixturesOfEveryTag)
{
    // One hand-made property and the check of what it left in the component. The bytes are spelled
    // out and not produced by the writer, so tags the writer may never choose are read as well.
    struct Case {
        const char* name;
        std::string property;  // name + tagged value
        std::function<void(TSampleThing&)> check;
    };
    // Numbers stand with the low byte first: 00 80 is 0x8000, which as a signed 16-bit value is
    // -32768. Currency is an integer scaled by 10000, so B8 0B, which is 3000, must read as 0.3.
    // Tag 18 counts two-byte characters and not bytes: its length of 2 covers 61 00 and AC 20.
    // OldSize takes a 6 and shows up as 12 in Small.
    const std::vector<Case> cases = {
        {"0 null ends lists", Short("Palette") + Hex("01 02 01 00"), [](TSampleThing& t) { EXPECT_EQ(t.Palette, std::vector<std::int64_t>{1}); }},
        {"1 list", Short("Lines.Strings") + Hex("01 06 01 61 06 01 62 00"), [](TSampleThing& t) { EXPECT_EQ(t.Lines.Text(), "a\r\nb\r\n"); }},
        {"2 int8", Short("Small") + Hex("02 FB"), [](TSampleThing& t) { EXPECT_EQ(t.Small, -5); }},
        {"3 int16", Short("Small") + Hex("03 00 80"), [](TSampleThing& t) { EXPECT_EQ(t.Small, -32768); }},
        {"4 int32", Short("Small") + Hex("04 40 42 0F 00"), [](TSampleThing& t) { EXPECT_EQ(t.Small, 1000000); }},
        {"5 extended", Short("Dbl") + Hex("05 A4 70 3D 0A D7 A3 70 C5 02 40"), [](TSampleThing& t) { EXPECT_DOUBLE_EQ(t.Dbl, 12.34); }},
        {"6 string", Short("Text") + Hex("06 02 61 E9"), [](TSampleThing& t) { EXPECT_EQ(t.Text, "a\xC3\xA9"); }},
        {"7 ident", Short("Style") + Hex("07 05") + "ssDot", [](TSampleThing& t) { EXPECT_EQ(t.Style, ssDot); }},
        {"8 false", Short("Flag") + Hex("08"), [](TSampleThing& t) { EXPECT_FALSE(t.Flag); }},
        {"9 true", Short("Flag") + Hex("09"), [](TSampleThing& t) { EXPECT_TRUE(t.Flag); }},
        {"10 binary", Short("Data") + Hex("0A 02 00 00 00 01 02"), [](TSampleThing& t) { EXPECT_EQ(t.Data, "\x01\x02"); }},
        {"11 set", Short("Options") + Hex("0B 06") + "soBold" + Hex("08") + "soItalic" + Hex("00"),
         [](TSampleThing& t) { EXPECT_EQ(t.Options, (TSampleOptions{soBold, soItalic})); }},
        {"12 long string", Short("Text") + Hex("0C 03 00 00 00") + "abc", [](TSampleThing& t) { EXPECT_EQ(t.Text, "abc"); }},
        {"13 nil", Short("Partner") + Hex("0D"), [](TSampleThing& t) { EXPECT_EQ(t.Partner(), nullptr); }},
        {"14 collection with item index", Short("Items") + Hex("0E 02 05 01") + Short("Value") + Hex("02 09 00 00"),
         [](TSampleThing& t) {
             // The item carries the index 5 in front, as 02 05, but is the only one in the
             // collection. The index must be read past without creating five items before it. The
             // assertion also keeps Items(0) within range.
             ASSERT_EQ(t.Items()->Count(), 1);
             EXPECT_EQ(static_cast<TSampleItem*>(t.Items()->Items(0))->Value, 9);
         }},
        {"15 single", Short("Dbl") + Hex("0F 00 00 C0 3F"), [](TSampleThing& t) { EXPECT_EQ(t.Dbl, 1.5); }},
        {"16 currency", Short("Dbl") + Hex("10 B8 0B 00 00 00 00 00 00"), [](TSampleThing& t) { EXPECT_EQ(t.Dbl, 0.3); }},
        {"17 date", Short("Dbl") + Hex("11 00 00 00 00 00 00 F8 3F"), [](TSampleThing& t) { EXPECT_EQ(t.Dbl, 1.5); }},
        {"18 wide string", Short("Text") + Hex("12 02 00 00 00 61 00 AC 20"), [](TSampleThing& t) { EXPECT_EQ(t.Text, "a\xE2\x82\xAC"); }},
        {"19 int64", Short("Big") + Hex("13 00 F2 05 2A 01 00 00 00"), [](TSampleThing& t) { EXPECT_EQ(t.Big, 5000000000LL); }},
        {"20 utf8 string", Short("Text") + Hex("14 03 00 00 00 E2 82 AC"), [](TSampleThing& t) { EXPECT_EQ(t.Text, "\xE2\x82\xAC"); }},
        {"21 double", Short("Dbl") + Hex("15 00 00 00 00 00 00 04 40"), [](TSampleThing& t) { EXPECT_EQ(t.Dbl, 2.5); }},
        {"integer where a float is expected", Short("Dbl") + Hex("02 07"), [](TSampleThing& t) { EXPECT_EQ(t.Dbl, 7); }},
        {"colour as identifier", Short("Color") + Hex("07 06") + "clBlue", [](TSampleThing& t) { EXPECT_EQ(t.Color, clBlue); }},
        {"legacy read-only value", Short("OldSize") + Hex("02 06"), [](TSampleThing& t) { EXPECT_EQ(t.Small, 12); }},
        {"nested path", Short("Font.Size") + Hex("02 0C"), [](TSampleThing& t) { EXPECT_EQ(t.Font()->Size, 12); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each property is wrapped in a complete object: signature, class, name, the property,
        // then the two zero bytes that end properties and children. A value read one byte too
        // short or too long would make the reader miss these and raise.
        std::string bytes = "TPF0" + Short("TSampleThing") + Short("X") + c.property + Hex("00 00");
        auto thing = ReadThing(bytes);
        c.check(*thing);
    }
}

// References are stored as names and can only be resolved once the components they name exist. The
// test reads a tree in which Child and Grand refer to each other and checks both links, and that
// Loaded ran once for the root.
TEST_F(ComponentStream, ForwardReferencesAndLoadedOrder)
{
    auto tree = MakeTree();
    std::string bytes = WriteToBytes(tree.get());
    std::vector<std::string> log;
    TSampleThing root(nullptr);
    // The log is set on the root alone, before the read. The children are created by the reader
    // and have none, so a single entry is expected.
    root.LoadedLog = &log;
    TMemoryStream stream(bytes);
    TReader reader(stream);
    // Reads into a root that exists already. The stack owns it, so the returned pointer must not
    // be put into an owning one.
    reader.ReadRootComponent(&root);
    EXPECT_EQ(log, std::vector<std::string>{"Main"});  // children have no log; the root ran Loaded
    auto* child = static_cast<TSampleThing*>(root.FindComponent("Child"));
    auto* grand = static_cast<TSampleThing*>(root.FindComponent("Grand"));
    ASSERT_TRUE(child && grand);
    EXPECT_EQ(child->Partner(), grand);  // named before Grand was read
    EXPECT_EQ(grand->Partner(), child);
    EXPECT_FALSE(root.HasState(csLoading | csReading));
    EXPECT_FALSE(child->HasState(csLoading | csReading));
}

TEST_F(ComponentStream, ReaderLeavesStreamAfterTheObject)
{
    // The position is looked at only after the reader has gone out of scope. By then it must stand
    // right behind the object, 4 bytes before the end, where "tail" begins.
    TSampleThing thing(nullptr);
    std::string bytes = WriteToBytes(&thing) + "tail";
    TMemoryStream stream(bytes);
    {
        TReader reader(stream);
        TSampleThing into(nullptr);
        reader.ReadRootComponent(&into);
    }
    EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(bytes.size() - 4));
}

// A stream of bytes that is no memory stream: the reader goes through its buffer and refills it.
class TPlainStream : public TStream {
public:
    explicit TPlainStream(std::string bytes) : bytes_(std::move(bytes)) {}
    std::int64_t Read(void* buffer, std::int64_t count) override
    {
        // Gives as many bytes as are left and 0 at the end, with no error of its own; noticing a
        // short read is up to the reader. The lower bound of 0 applies before count does, so count
        // must not be negative.
        const std::int64_t n = std::clamp<std::int64_t>(Size() - position_, 0, count);
        std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(n));
        position_ += n;
        return n;
    }
    // The stream is for reading only: a write stores nothing and says so by returning 0.
    std::int64_t Write(const void*, std::int64_t) override { return 0; }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override
    {
        // The offset counts from the start, the current position or the end. The result is clamped
        // to 0..Size(), so position_ never leaves the data and Read needs no further check of it.
        const std::int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position_ : Size();
        position_ = std::clamp<std::int64_t>(base + offset, 0, Size());
        return position_;
    }
    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    void SetSize(std::int64_t) override {}

private:
    std::string bytes_;
    std::int64_t position_ = 0;
};

// Bytes first..last-1 counting up, and their digits as the text form writes them.
std::string Counting(int first, int last)
{
    std::string bytes;
    for (int i = first; i < last; ++i) bytes += static_cast<char>(i);
    return bytes;
}
std::string CountingDigits(int first, int last)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string digits;
    // High digit first, so 32 becomes "20" and 64 becomes "40". The index into the table is right
    // only for values from 0 to 255.
    for (int i = first; i < last; ++i) digits += {hex[i >> 4], hex[i & 15]};
    return digits;
}

// Binary values (a series' points) stand 32 bytes a line, two spaces deeper than their name, or
// on the name's line when shorter. The text is the same whether the binary form is read in place
// from a memory stream that holds other bytes before it or through another stream.
TEST_F(ComponentStream, BinaryValuesStandInLinesOf32Bytes)
{
    struct Case {
        int length;
        std::string root, child;  // the value's text in the root and in its child
    };
    // Lengths on both sides of the limit. 31 bytes stay on the line of the name, 32 move to a line
    // of their own, and 33 leave one byte, 0x20, on a second line. With 65 there are two full
    // lines and 0x40 remains. The child's lines are indented by two more spaces because its
    // property name is.
    const Case cases[] = {
        {0, "{}", "{}"},
        {31, "{" + CountingDigits(0, 31) + "}", "{" + CountingDigits(0, 31) + "}"},
        {32, "{\r\n    " + CountingDigits(0, 32) + "}", "{\r\n      " + CountingDigits(0, 32) + "}"},
        {33, "{\r\n    " + CountingDigits(0, 32) + "\r\n    20}", "{\r\n      " + CountingDigits(0, 32) + "\r\n      20}"},
        {65, "{\r\n    " + CountingDigits(0, 32) + "\r\n    " + CountingDigits(32, 64) + "\r\n    40}",
         "{\r\n      " + CountingDigits(0, 32) + "\r\n      " + CountingDigits(32, 64) + "\r\n      40}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string data = Counting(0, c.length);
        // The four length bytes, low byte first. One of them is enough as long as the lengths in
        // the table stay below 256.
        const std::string length{static_cast<char>(c.length), 0, 0, 0};
        // The zero byte after the first data ends the root's properties, and the child object
        // follows. The last three end the child's properties, the child's own children and the
        // root's children.
        const std::string binary = "TPF0" + Short("TSampleThing") + Short("Main") + Short("Data") + Hex("0A") + length + data +
                                   Hex("00") + Short("TSampleThing") + Short("Child") + Short("Data") + Hex("0A") + length +
                                   data + Hex("00 00 00");
        const std::string text = "object Main: TSampleThing\r\n  Data = " + c.root + "\r\n  object Child: TSampleThing\r\n    Data = " +
                                 c.child + "\r\n  end\r\nend\r\n";
        // The bytes around the object catch a converter that takes offsets from the start of the
        // memory, or reads on to its end, where it should begin at the current position.
        TMemoryStream memory("head" + binary + "tail"), fromMemory;
        memory.SetPosition(4);
        ObjectBinaryToText(memory, fromMemory);
        EXPECT_EQ(fromMemory.Bytes(), text);
        EXPECT_EQ(memory.Position(), static_cast<std::int64_t>(4 + binary.size()));
        TPlainStream plain(binary + "tail");
        TMemoryStream fromPlain;
        ObjectBinaryToText(plain, fromPlain);
        EXPECT_EQ(fromPlain.Bytes(), text);
        // The converter may have read ahead into "tail" through its buffer; the position must be
        // back at the end of the object all the same.
        EXPECT_EQ(plain.Position(), static_cast<std::int64_t>(binary.size()));
        EXPECT_EQ(ToBinary(text), binary);
    }
}

TEST_F(ComponentStream, BufferedReadsOfEverySizeGiveTheSameTree)
{
    auto tree = MakeTree();
    const std::string bytes = WriteToBytes(tree.get());
    // A buffer of one byte is refilled for each byte read. The other small and odd sizes put the
    // edge of the buffer at ever different places inside lengths, numbers and strings.
    for (int bufferSize : {1, 2, 3, 5, 8, 31, 32, 33, 255, 4096}) {
        SCOPED_TRACE(bufferSize);
        TPlainStream stream(bytes + "tail");
        TComponentPtr<TSampleThing> back;
        {
            // The reader goes before the position is checked, so bytes it had buffered from "tail"
            // must be given back by then.
            TReader reader(stream, bufferSize);
            back.reset(static_cast<TSampleThing*>(reader.ReadRootComponent(nullptr)));
        }
        ExpectSameThing(*tree, *back);
        EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(bytes.size()));
    }
}

TEST_F(ComponentStream, BufferedReadsCutOffAnywhereRaise)
{
    const std::string bytes = WriteToBytes(MakeTree().get());
    // n stays below the full size, so at least one byte is missing in each round. The last round
    // lacks just the zero byte that ends the root's children, after all components were created,
    // and even that must raise and free them again.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        TPlainStream stream(bytes.substr(0, n));
        TReader reader(stream, 7);
        TSampleThing root(nullptr);
        EXPECT_THROW(reader.ReadRootComponent(&root), EReadError);
        EXPECT_EQ(root.ComponentCount(), 0);
    }
}

// A memory stream is read in place: reading from the middle starts there and leaves the stream
// after the object, whatever comes before or after it.
TEST_F(ComponentStream, MemoryStreamReadFromTheMiddle)
{
    auto tree = MakeTree();
    const std::string bytes = WriteToBytes(tree.get());
    TMemoryStream stream("head" + bytes + "tail");
    stream.SetPosition(4);
    TComponentPtr<TComponent> back(ReadComponentFromStream(stream, nullptr));
    ExpectSameThing(*tree, *static_cast<TSampleThing*>(back.get()));
    EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(4 + bytes.size()));
}

// Values too large to copy out (a series' points) are written behind a length filled in
// afterwards and read where they stand: the layout stays "name, tag 10, length, bytes", what
// follows them is read from the right place, and a stream cut inside them raises.
TEST_F(ComponentStream, LargeBinaryValuesKeepTheirLayoutAndWhatFollowsThem)
{
    auto tree = MakeTree();
    // Fills the value with bytes that repeat only every 2048, so a piece that is missing or read
    // from a slightly wrong offset gives a difference, which a constant filling would hide. The
    // seed makes the three values differ from each other.
    auto pattern = [](std::size_t size, int seed) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(seed)) >> 3);
        return bytes;
    };
    tree->Data = pattern(200000, 1);  // Palette follows it in the same object, children after it
    auto* child = static_cast<TSampleThing*>(tree->FindComponent("Child"));
    child->Data = pattern(65537, 2);  // just over what is copied out
    static_cast<TSampleThing*>(tree->FindComponent("Grand"))->Data = pattern(65536, 3);  // copied out

    // Written where the stream does not start: the length goes to the right place.
    TMemoryStream written("head");
    // The writer goes back to fill in a length once the value is written. Starting at 4 shows up a
    // place counted from the start of the object instead of the start of the stream.
    written.SetPosition(4);
    WriteComponentToStream(written, tree.get());
    // Cuts off "head", so bytes is the object alone and serves as the reference for the file and
    // for all reads below.
    const std::string bytes = written.Bytes().substr(4);
    for (const TSampleThing* thing : {tree.get(), child}) {
        const std::uint32_t n = static_cast<std::uint32_t>(thing->Data.size());
        // The length as four bytes, low byte first: 200000 is 0x030D40 and gives 40 0D 03 00.
        // Searching for name, tag, length and data in one piece proves that nothing stands between
        // them.
        const std::string length{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16), static_cast<char>(n >> 24)};
        EXPECT_NE(bytes.find(Short("Data") + Hex("0A") + length + thing->Data), std::string::npos) << thing->Name();
    }

    qbtest::TempDir dir;
    const std::string path = dir.file("tree.bin");
    {
        // The inner block closes the file before it is read back by its path. Writing to a file
        // has to give the very bytes that writing to memory gave.
        TFileStream file(path, fmCreate);
        WriteComponentToStream(file, tree.get());
        file.Commit();
    }
    EXPECT_EQ(qbtest::ReadFileBytes(path), bytes);

    struct Source {
        const char* name;
        int bufferSize;  // 0: a memory stream read in place
    };
    // The same object from each kind of source: in place from memory, and through buffers that are
    // all far smaller than the large values, so these cannot be served from a single filling.
    for (const Source& source : {Source{"memory", 0}, Source{"buffer 1", 1}, Source{"buffer 7", 7}, Source{"buffer 4096", 4096}}) {
        SCOPED_TRACE(source.name);
        std::unique_ptr<TStream> stream;
        if (source.bufferSize == 0) stream = std::make_unique<TMemoryStream>("head" + bytes + "tail");
        else stream = std::make_unique<TPlainStream>("head" + bytes + "tail");
        stream->SetPosition(4);
        TComponentPtr<TSampleThing> back;
        {
            TReader reader(*stream, source.bufferSize > 0 ? source.bufferSize : 4096);
            back.reset(static_cast<TSampleThing*>(reader.ReadRootComponent(nullptr)));
        }
        ExpectSameThing(*tree, *back);
        EXPECT_EQ(stream->Position(), static_cast<std::int64_t>(4 + bytes.size()));
    }
    {
        SCOPED_TRACE("file");
        TFileStream file(path, fmOpenRead);
        TComponentPtr<TComponent> back(ReadComponentFromStream(file, nullptr));
        ExpectSameThing(*tree, *static_cast<TSampleThing*>(back.get()));
        // Nothing follows the object in the file, so its end is the end of the file.
        EXPECT_EQ(file.Position(), file.Size());
    }

    // Three places to cut: 1000 bytes into the root's large value, before any child exists; one
    // byte short of the end of Child's value; and before the last byte of the stream, when the
    // whole tree has been built. In each case the root must end up without components.
    const std::size_t inside = bytes.find(tree->Data) + 1000;
    for (std::size_t cut : {inside, bytes.find(child->Data) + child->Data.size() - 1, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        for (int bufferSize : {0, 7}) {
            TSampleThing root(nullptr);
            std::unique_ptr<TStream> stream;
            if (bufferSize == 0) stream = std::make_unique<TMemoryStream>(bytes.substr(0, cut));
            else stream = std::make_unique<TPlainStream>(bytes.substr(0, cut));
            TReader reader(*stream, bufferSize > 0 ? bufferSize : 4096);
            EXPECT_THROW(reader.ReadRootComponent(&root), EReadError);
            EXPECT_EQ(root.ComponentCount(), 0);
        }
    }
}

// Frees a component of its owner when told its name (as a tool replaces what it wraps).
class TDropper : public TComponent {
    QB_CLASS(TDropper, TComponent)
public:
    explicit TDropper(TComponent* owner) : TComponent(owner) {}
    static void DeclareProperties(TPropertyDeclarer<TDropper>& p) { p.String("Drop", &TDropper::Drop, &TDropper::SetDrop); }
    std::string Drop() const { return ""; }
    // The setter acts instead of storing a value: it frees a sibling in the middle of the read. It
    // looks the name up through Owner(), so the component needs an owner, which it has when the
    // reader creates it below the root.
    void SetDrop(const std::string& name) { FreeComponent(Owner()->FindComponent(name)); }
    void Loaded() override
    {
        TComponent::Loaded();
        ++loadedCalls;
    }
    // Static because the reader creates the instance, and the test has no pointer to it before the
    // read. The count outlives the component, so a test has to reset it first.
    static inline int loadedCalls = 0;
};

TEST_F(ComponentStream, ComponentsFreedDuringTheReadAreLeftAlone)
{
    // The class belongs to this test and has to be registered here before the reader can create it
    // by name.
    RegisterClass(TDropper::StaticClass());
    // A comes first and refers to Root, then D frees A through its Drop property. The reader has
    // by then noted A for its later work, resolving the reference and calling Loaded, and must
    // forget it. The last zero byte ends Root's children; the shortened reads below leave it out.
    std::string bytes = "TPF0" + Short("TSampleThing") + Short("Root") + Hex("00") + Short("TSampleThing") + Short("A") +
                        Short("Partner") + Hex("07") + Short("Root") + Hex("00 00") + Short("TDropper") + Short("D") +
                        Short("Drop") + Hex("06") + Short("A") + Hex("00 00") + Hex("00");
    TDropper::loadedCalls = 0;
    auto root = ReadThing(bytes);
    EXPECT_EQ(root->FindComponent("A"), nullptr);
    EXPECT_NE(root->FindComponent("D"), nullptr);
    // Freeing A must not disturb the others: D still gets its Loaded call, and gets it once.
    EXPECT_EQ(TDropper::loadedCalls, 1);
    // Cut short after the drop: the cleanup frees only what is still there.
    EXPECT_THROW(ReadThing(bytes.substr(0, bytes.size() - 1)), EReadError);
    TSampleThing into(nullptr);
    TMemoryStream stream(bytes.substr(0, bytes.size() - 1));
    EXPECT_THROW(ReadComponentFromStream(stream, &into), EReadError);
    EXPECT_EQ(into.ComponentCount(), 0);
}

// ---------------------------------------------------------------- bad input

TEST_F(ComponentStream, TruncatedAtEveryOffsetRaisesAndLeavesNothing)
{
    // Cuts a tree with all kinds of values at every offset from 0 to one byte before the end, so a
    // cut falls into each name, length and value in turn. Reading from memory, reading into a
    // given root and converting to text must all end in the same kind of error.
    std::string bytes = WriteToBytes(MakeTree().get());
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        std::string part = bytes.substr(0, n);
        EXPECT_THROW(ReadThing(part), EReadError);
        // Into a root the caller owns: whatever the read created is gone again.
        TSampleThing root(nullptr);
        TMemoryStream stream(part);
        EXPECT_THROW(ReadComponentFromStream(stream, &root), EReadError);
        EXPECT_EQ(root.ComponentCount(), 0);
        EXPECT_TRUE(root.Kids().empty());
        EXPECT_FALSE(root.HasState(csLoading | csReading));
        EXPECT_THROW(ToText(part), EReadError);
    }
}

TEST_F(ComponentStream, LengthsBeyondTheBytesLeftAreRejected)
{
    // The head is left open on purpose: each case ends in the middle of its value, so the stated
    // length can be held against the few bytes that follow it.
    std::string head = "TPF0" + Short("TSampleThing") + Short("X");
    // The lengths range from a little too long, 9 characters with 1 present, to the largest 32-bit
    // value and to -1. The wide string states 0x40000000 characters, whose size in bytes,
    // 0x80000000, no longer fits a signed 32-bit number. The limit must be checked before memory
    // is taken or the position moved.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"binary", Short("Data") + Hex("0A FF FF FF 7F 01")},
        {"negative binary", Short("Data") + Hex("0A FF FF FF FF")},
        {"long string", Short("Text") + Hex("0C 00 00 00 40 61")},
        {"wide string", Short("Text") + Hex("12 00 00 00 40 61 00")},
        {"utf8 string", Short("Text") + Hex("14 10 00 00 00 61")},
        {"short string", Short("Text") + Hex("06 09 61")},
        {"unknown property binary", Short("Nope") + Hex("0A 00 00 00 10")},
        {"unknown tag", Short("Small") + Hex("16")},
        {"property name", Hex("30 41")},
    };
    for (const auto& [name, property] : cases) {
        SCOPED_TRACE(name);
        std::string bytes = head + property;
        TMemoryStream stream(bytes);
        TReader reader(stream);
        // Returning true lets the reader skip a property it cannot set. A broken length is
        // different: nobody knows where the next property starts, so the error must come through
        // in spite of the handler.
        reader.OnError = [](TReader&, const std::string&) { return true; };  // skipping must not help
        try {
            reader.ReadRootComponent(nullptr);
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            // rfind with position 0 can match only at the very start, so this tests for the prefix
            // and leaves the rest of the message open.
            EXPECT_EQ(std::string(e.what()).rfind("Invalid stream format: ", 0), 0u) << e.what();
        }
        EXPECT_THROW(ToText(bytes), EReadError);
    }
}

TEST_F(ComponentStream, UnknownPropertiesAndClassesFailOrAreSkipped)
{
    // Three problems with good data between them. Nope holds a list of an integer and a one-byte
    // binary value, so skipping it means walking the nested values by their tags. Style gets a
    // name that is no member of its type. TUnknown has a property and a child K, and both must go
    // with it, so that Q is read as the next child of X.
    std::string bytes = "TPF0" + Short("TSampleThing") + Short("X") + Short("Nope") + Hex("01 02 01 0A 01 00 00 00 07 00") +
                        Short("Small") + Hex("02 03") + Short("Style") + Hex("07 03") + "bad" + Hex("00") +
                        Short("TUnknown") + Short("U") + Short("P") + Hex("02 01 00") + Short("TSamplePlain") +
                        Short("K") + Hex("00 00") + Hex("00") + Short("TSamplePlain") + Short("Q") + Hex("00 00 00");
    // Without a handler the first problem ends the read, and the message gives the path to the
    // property.
    try {
        ReadThing(bytes);
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Error reading X.Nope: Property Nope does not exist");
    }
    std::vector<std::string> problems;
    TMemoryStream stream(bytes);
    TReader reader(stream);
    reader.OnError = [&](TReader&, const std::string& message) {
        problems.push_back(message);
        return true;
    };
    TComponentPtr<TComponent> thing(reader.ReadRootComponent(nullptr));
    auto* t = static_cast<TSampleThing*>(thing.get());
    // Small stands right behind the skipped Nope, so its value shows that the skip ended at the
    // right byte.
    EXPECT_EQ(t->Small, 3);
    EXPECT_EQ(t->Style, ssSolid);
    EXPECT_EQ(t->ComponentCount(), 1);  // the unknown object and its child are skipped; Q is read
    EXPECT_NE(t->FindComponent("Q"), nullptr);
    // Problems are reported in stream order, one for each thing skipped. K gets no message of its
    // own, since it goes along with its unknown parent.
    EXPECT_EQ(problems, (std::vector<std::string>{"Error reading X.Nope: Property Nope does not exist",
                                                  "Error reading X.Style: Invalid property value",
                                                  "Class TUnknown not found"}));
    // Without the skip decision an unknown class is the class-not-found error.
    std::string unknownChild = "TPF0" + Short("TSampleThing") + Short("X") + Hex("00") + Short("TUnknown") + Short("U") + Hex("00 00 00");
    EXPECT_THROW(ReadThing(unknownChild), EClassNotFound);
}

TEST_F(ComponentStream, UnregisteredClassCannotBeRead)
{
    std::string bytes = WriteToBytes(MakeTree().get());
    // The bytes are made while the class is still known; only the lookup at reading time fails.
    // Registering it again makes the very same bytes readable.
    UnregisterClass(TSamplePlain::StaticClass());
    EXPECT_THROW(ReadThing(bytes), EClassNotFound);
    RegisterClass(TSamplePlain::StaticClass());
    EXPECT_NO_THROW(ReadThing(bytes));
}

TEST_F(ComponentStream, EventNamesResolveThroughTheRootOrTheHook)
{
    std::string bytes = "TPF0" + Short("TSampleThing") + Short("X") + Short("OnThing") + Hex("07") + Short("Missing") + Hex("00 00");
    EXPECT_THROW(ReadThing(bytes), EReadError);
    TMemoryStream stream(bytes);
    TReader reader(stream);
    // The hook is asked about the method the root does not have. It clears the error flag and
    // leaves the method as it is, so the read goes on and the event stays unassigned.
    reader.OnFindMethod = [](TReader&, const std::string&, TMethod&, bool& error) { error = false; };
    TComponentPtr<TComponent> thing(reader.ReadRootComponent(nullptr));
    EXPECT_FALSE(static_cast<TSampleThing*>(thing.get())->OnThing.Assigned());
}

TEST_F(ComponentStream, DeepNestingIsRejected)
{
    std::string objects = "TPF0";
    // Each object ends its property list and leaves its child list open, so the next one lies
    // inside it, 5000 deep. Such input has to end in an ordinary exception and must not use up the
    // stack.
    for (int i = 0; i < 5000; ++i) objects += Short("TSampleThing") + Short("") + Hex("00");
    EXPECT_THROW(ReadThing(objects), EReadError);
    EXPECT_THROW(ToText(objects), EReadError);
    // The same for values: each byte 01 opens a list inside the list before it. The text below
    // does it with opening parentheses.
    std::string lists = "TPF0" + Short("TSampleThing") + Short("X") + Short("Nope") + std::string(5000, '\x01');
    EXPECT_THROW(ReadThing(lists), EReadError);
    std::string text = "object X: TThing\n  A = " + std::string(5000, '(');
    EXPECT_THROW(ToBinary(text), EParserError);
}

TEST_F(ComponentStream, BadTextGivesLineNumbers)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Line 1: identifier expected"},
        {"object X: TThing\n  A = 'open\nend\n", "Line 2: unterminated string"},
        {"object X: TThing\n  A = {0F0}\nend\n", "Line 2: odd number of hexadecimal digits"},
        {"object X: TThing\n  A = 99999999999999999999\nend\n", "Line 2: integer out of range"},
        {"object X: TThing\n  A = #70000\nend\n", "Line 2: invalid character code"},
        {"object X: TThing\n  A = 1\n", "Line 3: property or 'end' expected"},
        {"thing X: TThing\nend\n", "Line 1: 'object' expected"},
        {"object X: TThing\nend\nobject", "Line 3: text after the last 'end'"},
        {"object X: TThing\n  A = <\n  B = 1\n  >\nend\n", "Line 3: 'item' expected"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        try {
            ToBinary(text);
            ADD_FAILURE() << "no error";
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
}

TEST_F(ComponentStream, FloatTextReadsBackExactly)
{
    // Each value is paired with its expected text; an empty text means that only the way back is
    // checked. 709.67, 1e-30 and 1e20 go through double first, and the writer must find the short
    // decimal for them instead of the long tail of digits the wider type shows. For
    // 1152921504606846976 the shortest double text would be 1.152921504606847E18, which the wider
    // type reads as a number 24 higher.
    const std::vector<std::pair<long double, std::string>> cases = {
        {1.5L, "1.500000000000000000"},
        {0.25L, "0.250000000000000000"},
        {static_cast<long double>(709.67), "709.670000000000000000"},
        {-2.0L, "-2.000000000000000000"},
        {static_cast<long double>(1e-30), "1E-30"},
        {static_cast<long double>(1e20), "1E20"},
        {0.1L, ""},                          // only the wider format holds it
        {9007199254740993.0L, ""},           // an integer a double cannot hold
        {static_cast<long double>(1152921504606846976.0), ""},  // its shortest text names another value
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        std::string written = StreamFloatText(value);
        if (!text.empty()) {
            EXPECT_EQ(written, text);
        }
        // Compared exactly and as long double, since a tolerance or a detour through double would
        // hide lost digits.
        EXPECT_EQ(ParseStreamFloat(written), value) << written;
    }
}

TEST_F(ComponentStream, ExtendedBytesMatchTheFormat)
{
    // The ten bytes stand low byte first: eight of mantissa, then two of exponent and sign. 1.5
    // has the exponent 0x3FFF and a mantissa starting with C0, as the leading 1 is stored as a bit
    // of its own. 0.25 is two powers lower, 0x3FFD, and the minus sign sets the top bit, turning
    // 3F into BF.
    const std::vector<std::pair<double, std::string>> cases = {
        {1.5, "00 00 00 00 00 00 00 C0 FF 3F"}, {0.25, "00 00 00 00 00 00 00 80 FD 3F"},
        {0.0, "00 00 00 00 00 00 00 00 00 00"}, {-1.5, "00 00 00 00 00 00 00 C0 FF BF"},
    };
    for (const auto& [value, hex] : cases) {
        unsigned char bytes[10];
        DoubleToExtended(value, bytes);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 10), Hex(hex));
        EXPECT_EQ(ExtendedToDouble(bytes), value);
    }
    unsigned char denormal[10];
    // The smallest double above zero. The wider exponent range can hold it as a normal number, so
    // the conversion has to shift its mantissa and undo that exactly on the way back.
    DoubleToExtended(5e-324, denormal);
    EXPECT_EQ(ExtendedToDouble(denormal), 5e-324);
    unsigned char unnormal[10] = {0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x3F};  // integer bit missing
    EXPECT_TRUE(std::isnan(ExtendedToDouble(unnormal)));
}

}  // namespace

// Every value tag a property of each simple type may meet, read into the property or refused as
// a problem that leaves it as it was.
TEST_F(ComponentStream, SimpleValuesOfEveryTagReachTheirProperties)
{
    struct Case {
        const char* property;
        std::string value;  // tag and bytes
        std::string expected;  // the field after reading, or "problem"
    };
    const std::string utf16e = Hex("12 01 00 00 00 E9 00");  // "é" as two-byte text
    // The same eight bytes for 2147483648 are refused by Small and accepted by Big, so the range
    // belongs to the property and not to the tag. Integers widen to floats, 03 2C 01 giving 300,
    // and currency 39 30, which is 12345, gives 1.2345. Text is not turned into numbers, nor
    // numbers into text: "7" for Small and 7 for Text are both problems.
    const Case cases[] = {
        {"Small", Hex("02 FB"), "-5"},
        {"Small", Hex("03 2C 01"), "300"},
        {"Small", Hex("04 FF FF FF 7F"), "2147483647"},
        {"Small", Hex("13 00 00 00 80 00 00 00 00"), "problem"},  // one above the 32-bit range
        {"Small", Hex("06 01") + "7", "problem"},
        {"Big", Hex("13 00 00 00 80 00 00 00 00"), "2147483648"},
        {"Big", Hex("02 FF"), "-1"},
        {"Dbl", Hex("03 2C 01"), "300"},
        {"Dbl", Hex("05 00 00 00 00 00 00 00 C0 FF 3F"), "1.5"},
        {"Dbl", Hex("0F 00 00 80 3E"), "0.25"},
        {"Dbl", Hex("10 39 30 00 00 00 00 00 00"), "1.2345"},
        {"Dbl", Hex("15 00 00 00 00 00 00 04 C0"), "-2.5"},
        {"Dbl", Hex("06 01") + "x", "problem"},
        {"Text", Hex("06 03") + "abc", "abc"},
        {"Text", Hex("0C 02 00 00 00") + "de", "de"},
        {"Text", utf16e, "\xC3\xA9"},
        {"Text", Hex("14 02 00 00 00 C3 A9"), "\xC3\xA9"},
        {"Text", Hex("02 07"), "problem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " <- " + c.expected);
        const std::string bytes = "TPF0" + Short("TSampleThing") + Short("X") + Short(c.property) + c.value + Hex("00 00");
        std::vector<std::string> problems;
        TMemoryStream stream(bytes);
        TReader reader(stream);
        // Notes the message and returns true, so the read finishes and the component can be looked
        // at even after a refused value.
        reader.OnError = [&](TReader&, const std::string& message) {
            problems.push_back(message);
            return true;
        };
        TComponentPtr<TComponent> read(reader.ReadRootComponent(nullptr));
        auto* thing = static_cast<TSampleThing*>(read.get());
        if (std::string(c.expected) == "problem") {
            EXPECT_EQ(problems, std::vector<std::string>{"Error reading X." + std::string(c.property) + ": Invalid property value"});
            // Each case reads into a new component, so a refused value must leave these fields at
            // their initial values, with nothing half converted in them.
            EXPECT_EQ(thing->Small, 0);
            EXPECT_EQ(thing->Dbl, 0.0);
            EXPECT_EQ(thing->Text, "");
            continue;
        }
        EXPECT_TRUE(problems.empty());
        const std::string p = c.property;
        const std::string got = p == "Small" ? std::to_string(thing->Small)
                                : p == "Big" ? std::to_string(thing->Big)
                                : p == "Text" ? thing->Text
                                              : std::string();
        // Floats are compared as numbers, because the decimal text of a double depends on how it
        // is printed; the other types have just one text form.
        if (p == "Dbl") {
            EXPECT_DOUBLE_EQ(thing->Dbl, std::stod(c.expected));
        } else {
            EXPECT_EQ(got, c.expected);
        }
    }
}

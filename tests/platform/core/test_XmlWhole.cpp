#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/core/XmlWhole.h"

namespace {

// A document as the workbook writer makes them, with the constructs a document may also hold.
const std::string kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<!-- made > here -->\n"
    "<worksheet xmlns=\"http://x\" xmlns:r='http://r'><sheetData>"
    "<row r=\"1\" spans=\"1:3\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>1.5</v></c></row>"
    "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> a &amp; b &#x17E;&#382; &lt;c&gt; </t></is></c>"
    "<c r=\"B2\" s=\"1\" a=\"x > y\"/></row>"
    "<row r=\"3\"><c><f><![CDATA[A1<B1 & </c>]]></f></c></row>"
    "</sheetData><pageMargins left=\"0.7\"/></worksheet>\n";

bool WholeInPieces(const std::string& document, std::size_t piece)
{
    TXmlWholeCheck check;
    for (std::size_t at = 0; at < document.size(); at += piece) check.Add(document.data() + at, std::min(piece, document.size() - at));
    return check.Whole();
}

bool WholeSplitAt(const std::string& document, std::size_t at)
{
    TXmlWholeCheck check;
    check.Add(document.data(), at);
    check.Add(document.data() + at, document.size() - at);
    return check.Whole();
}

}  // namespace

TEST(XmlWhole, AWholeDocumentIsWholeHoweverItIsCutIntoPieces)
{
    EXPECT_TRUE(WholeInPieces(kDocument, kDocument.size()));
    EXPECT_TRUE(WholeInPieces(kDocument, 1));
    EXPECT_TRUE(WholeInPieces(kDocument, 7));
    for (std::size_t at = 0; at <= kDocument.size(); ++at) EXPECT_TRUE(WholeSplitAt(kDocument, at)) << "split at " << at;
    EXPECT_TRUE(WholeInPieces("<root/>", 3));
}

// A document the writer could not finish (a full disk, a size limit) ends anywhere.
TEST(XmlWhole, EveryCutOfTheDocumentIsNotWhole)
{
    const std::size_t lastTag = kDocument.rfind('>') + 1;
    for (std::size_t length = 0; length < lastTag; ++length) {
        EXPECT_FALSE(WholeInPieces(kDocument.substr(0, length), 5)) << "cut at " << length;
        EXPECT_FALSE(WholeInPieces(kDocument.substr(0, length), 64)) << "cut at " << length;
    }
}

TEST(XmlWhole, DocumentsWithAPieceMissingOrWrongAreNotWhole)
{
    struct Case {
        const char* why;
        const char* document;
    };
    const Case cases[] = {
        {"tags crossed", "<a><b></a></b>"},
        {"an end tag too many", "<a></a></a>"},
        {"a second root", "<a/><b/>"},
        {"text beside the root", "<a/>x"},
        {"text before the root", "x<a/>"},
        {"a value missing its end", "<a><c r=\"A1></c></a>"},
        {"a tag in a value", "<a b=\"<c>\"/>"},
        {"a value with no quotes", "<a b=1/>"},
        {"attributes run together", "<a b=\"1\"c=\"2\"/>"},
        {"an attribute with no value", "<a b/>"},
        {"a reference cut", "<a>x &am y</a>"},
        {"a reference with no name", "<a>x &; y</a>"},
        {"a character reference not a number", "<a>&#x1G;</a>"},
        {"a tag with no name", "<a><></a>"},
        {"data outside the root", "<![CDATA[x]]><a/>"},
        {"a declaration never closed", "<?xml version=\"1.0\"<a/>"},
        {"no root", "<?xml version=\"1.0\"?>\n"},
        {"nothing", ""},
        {"an end tag's name cut", "<abc></ab>"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(WholeInPieces(c.document, 1)) << c.why;
        EXPECT_FALSE(WholeInPieces(c.document, 1000)) << c.why;
    }
}

// A construct that goes on over many pieces (a long name, comment or value) is not scanned again
// from its start at every piece: the pieces cost about what the document in one piece costs. A
// 20 MB name in 64 KB pieces took 17 s.
TEST(XmlWhole, LongConstructsInSmallPiecesCostWhatOnePieceCosts)
{
    constexpr std::size_t kLong = 2 << 20;
    struct Case {
        const char* what;
        std::string document;
        std::size_t piece;
    };
    const Case cases[] = {
        {"an element name", "<a" + std::string(kLong, 'n') + "/>", 1024},
        {"a comment", "<!--" + std::string(kLong, 'c') + "--><a/>", 64},
        {"an attribute value", "<a b=\"" + std::string(kLong, 'v') + "\"/>", 1024},
        {"attributes", "<a" + [] {
             std::string attributes;
             while (attributes.size() < kLong) attributes += " b" + std::to_string(attributes.size()) + "='1'";
             return attributes;
         }() + "/>", 1024},
    };
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); };
    for (const Case& c : cases) {
        const auto whole = Clock::now();
        ASSERT_TRUE(WholeInPieces(c.document, c.document.size())) << c.what;
        const double onePiece = seconds(whole);
        const auto pieces = Clock::now();
        ASSERT_TRUE(WholeInPieces(c.document, c.piece)) << c.what;
        // Scanned again from its start at every piece it took a thousand times as long.
        EXPECT_LT(seconds(pieces), 10 * onePiece + 0.2) << c.what << " in pieces of " << c.piece << " bytes";
    }
}

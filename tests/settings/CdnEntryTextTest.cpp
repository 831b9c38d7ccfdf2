// How a configuration entry's text is gathered from the pieces the reader hands over.
#include "settings/CdnEntryText.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

struct Piece {
    QString text;
    bool cdata = false;
};

CdnEntryText gathered(const QList<Piece>& pieces)
{
    CdnEntryText text;
    for (const Piece& piece : pieces) {
        if (piece.cdata)
            text.appendCdata(piece.text);
        else
            text.appendCharacters(piece.text);
    }
    return text;
}

// The rule said plainly: after each plain piece, the first of each marker in the whole text.
QString searchedWhole(const QList<Piece>& pieces)
{
    QString text;
    for (const Piece& piece : pieces) {
        text += piece.text;
        if (piece.cdata)
            continue;
        for (const QLatin1String marker : {QLatin1String("<![CDATA["), QLatin1String("]]>")}) {
            const qsizetype at = text.indexOf(marker);
            if (at >= 0)
                text.remove(at, marker.size());
        }
    }
    return text;
}

TEST(CdnEntryText, TheFirstMarkersAreRemovedAfterEachPlainPiece)
{
    struct Case {
        const char* name;
        QList<Piece> pieces;
        QString text;
    };
    const QList<Case> cases = {
        {"escaped twice", {{"<![CDATA[x]]>"}}, "x"},
        {"untouched text", {{"a<b>c"}, {"]]"}}, "a<b>c]]"},
        {"a CDATA section is kept as it is", {{"<![CDATA[x]]>", true}}, "<![CDATA[x]]>"},
        {"the next plain piece removes what a section left", {{"<![CDATA[x]]>", true}, {"y"}}, "xy"},
        {"one of each marker per piece", {{"]]>]]>a"}}, "]]>a"},
        {"the second is removed by the next piece", {{"]]>]]>a"}, {"b"}}, "ab"},
        {"a marker across two pieces", {{"a<![CD"}, {"ATA[b"}}, "ab"},
        {"a removal that joins a marker's halves", {{"<![CD]]>ATA[x"}}, "<![CDATA[x"},
        {"and the next piece removes it", {{"<![CD]]>ATA[x"}, {"y"}}, "xy"},
        {"the first of a marker, wherever it is", {{"]]>"}, {"<![CDATA["}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gathered(c.pieces).text(), c.text);
        EXPECT_EQ(searchedWhole(c.pieces), c.text);
    }
}

// Pieces made of marker halves and letters, in any order, give the text of the plain rule.
TEST(CdnEntryText, AnyPiecesGiveWhatSearchingTheWholeTextGives)
{
    const QStringList parts = {"<![CDATA[", "]]>", "<![", "CDATA[", "<![CD", "ATA[", "]", "]>", ">", "[", "x", "<"};
    QRandomGenerator random(20261215);
    for (int round = 0; round < 3000; ++round) {
        QList<Piece> pieces(random.bounded(1, 8));
        for (Piece& piece : pieces) {
            for (int n = random.bounded(0, 6); n > 0; --n)
                piece.text += parts[random.bounded(int(parts.size()))];
            piece.cdata = random.bounded(5) == 0;
        }
        const QString expected = searchedWhole(pieces);
        ASSERT_EQ(gathered(pieces).text(), expected) << round;
    }
}

// However the text is cut, gathering compares a bounded number of characters per character: a
// search of the whole text after every piece compares some billions for these.
TEST(CdnEntryText, GatheringCostsInProportionToTheText)
{
    const int pieces = 120000;
    struct Case {
        const char* name;
        QList<Piece> pieces;
    };
    QList<Case> cases = {{"a letter a piece", {}}, {"markers left behind", {}}, {"halves joined", {}}};
    for (int i = 0; i < pieces; ++i)
        cases[0].pieces.append({"x"});
    // One piece of many markers, each later piece removing one of them.
    cases[1].pieces.append({QString("<![CDATA[x]]>").repeated(pieces / 2)});
    for (int i = 0; i < pieces; ++i)
        cases[1].pieces.append({"y"});
    for (int i = 0; i < pieces; ++i)
        cases[2].pieces.append({"<![CD]]>ATA["});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 characters = 0;
        for (const Piece& piece : c.pieces)
            characters += piece.text.size();
        const CdnEntryText text = gathered(c.pieces);
        EXPECT_LE(text.comparisons(), 40 * characters);
    }
    EXPECT_EQ(gathered(cases[0].pieces).text(), QString(pieces, QLatin1Char('x')));
}

} // namespace

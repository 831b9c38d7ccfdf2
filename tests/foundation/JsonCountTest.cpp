#include "ProbeLists.h"
#include "foundation/JsonCount.h"
#include "support/BuiltJsonCount.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();

// The reader's counts of a document it takes; fails the test when it refuses the document.
JsonCount readerCount(const QByteArray& document)
{
    QJsonParseError error;
    const QJsonDocument read = QJsonDocument::fromJson(document, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return builtCount(read);
}

void expectSameCount(const QByteArray& document, const std::string& name)
{
    const JsonCount expected = readerCount(document);
    const JsonCount walked = JsonCount::of(document, kNoLimit, kNoLimit);
    EXPECT_EQ(walked.values, expected.values) << name;
    EXPECT_EQ(walked.characters, expected.characters) << name;
}

// A random document: nested arrays and objects whose texts hold escapes, characters of one to
// four UTF-8 bytes and the marks that end texts and containers, with white space between the
// tokens. No member name repeats within an object, where the reader keeps only the last.
class RandomDocument {
public:
    explicit RandomDocument(unsigned seed)
        : m_random(seed)
    {
    }

    QByteArray make() { return blank() + value(0) + blank(); }

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    QByteArray blank()
    {
        static const char* const kBlanks[] = {"", "", " ", "\n", "\t ", "\r\n  "};
        return kBlanks[below(6)];
    }

    QByteArray text()
    {
        static const char* const kPieces[] = {"a", "Z9", " ", "\\\"", "\\\\", "\\/", "\\n", "\\t", "\\u00e9",
                                              "\\u4e2d", "\\ud83d\\ude00", "\xc3\xa9", "\xe4\xb8\xad",
                                              "\xf0\x9f\x98\x80", "]", "}", ",", ":", "[{", "'"};
        QByteArray out = "\"";
        for (int n = below(8); n > 0; --n)
            out += kPieces[below(20)];
        return out + '"';
    }

    QByteArray scalar()
    {
        static const char* const kScalars[] = {"0", "-12", "3.25e-4", "1E+9", "true", "false", "null"};
        return below(3) == 0 ? text() : QByteArray(kScalars[below(7)]);
    }

    QByteArray value(int depth)
    {
        // The document itself is an array or an object: the reader takes nothing else.
        const int kind = depth > 5 ? 2 : below(depth == 0 ? 2 : 3);
        if (kind == 2)
            return scalar();
        const bool object = kind == 1;
        QByteArray out(1, object ? '{' : '[');
        const int count = below(6);
        for (int i = 0; i < count; ++i) {
            out += blank();
            if (object)
                out += "\"k" + QByteArray::number(i) + text().mid(1) + blank() + ':' + blank();
            out += value(depth + 1) + blank();
            if (i + 1 < count)
                out += ',';
        }
        return out + (object ? '}' : ']');
    }

    std::mt19937 m_random;
};

TEST(JsonCount, CountsWhatTheReaderBuildsOfEachShape)
{
    const struct {
        const char* name;
        QByteArray document;
    } shapes[] = {
        {"empty object", "{}"},
        {"empty containers", R"({"a":[],"b":{},"c":[[],{}]})"},
        {"scalars", R"({"n":-1.5e10,"t":true,"f":false,"z":null,"s":""})"},
        {"array document", R"([1,"two",{"three":3}])"},
        {"escapes", R"({"e":"\"\\\/\b\f\n\r\t","u":"\u00e9\u4e2d","pair":"\ud83d\ude00"})"},
        {"marks inside texts", R"({"a]}\"[{":"],:{\"","b":"\\"})"},
        {"UTF-8 of one to four bytes", "{\"s\":\"a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\"}"},
        {"four-byte character in a name", "{\"\xf0\x9f\x8e\xb5\":1}"},
        {"white space everywhere", " \r\n{ \"a\" :\t[ 1 , 2 ] ,\n\"b\" : { } }\n"},
        {"byte order mark", "\xef\xbb\xbf{\"a\":\"b\"}"},
        {"unknown escape", R"({"a":"\x\q"})"},
        {"lone surrogate escape", R"({"a":"\ud800"})"},
        {"control characters", "{\"a\":\"\x01\x1f\"}"},
        {"nested deep", QByteArray(1000, '[') + QByteArray(1000, ']')},
        {"song list", R"({"status":1,"error":"","recordcount":2,"data":[{"filename":"歌手 - 歌名【现场】",)"
                      R"("hash":"AB12","size":4000000},{"filename":"B","bitrate":"128"}]})"},
    };
    for (const auto& shape : shapes)
        expectSameCount(shape.document, shape.name);
}

// The walk passes over blanks and texts many bytes at a time: runs of every length up to a few
// blocks, with a character of each UTF-8 length, an escape or the closing quote at every place in
// a block, count as the reader reads them.
TEST(JsonCount, CountsLongRunsOfBlanksAndTextsAsTheReaderDoes)
{
    const QByteArray pieces[] = {"\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80", "\\\"", "\\u00e9", "\\\\", "x"};
    QByteArray document = "[";
    for (int length = 0; length <= 40; ++length) {
        for (const QByteArray& piece : pieces) {
            document += QByteArray(length % 7, ' ') + '"' + QByteArray(length, 'a') + piece + QByteArray(length % 5, 'b')
                + '"' + QByteArray(length, '\n') + ",\t" + QByteArray(length, ' ');
        }
    }
    document += "0" + QByteArray(40, ' ') + "]" + QByteArray(33, '\r');
    expectSameCount(document, "long runs");
}

TEST(JsonCount, CountsWhatTheReaderBuildsOfRandomDocuments)
{
    for (unsigned seed = 1; seed <= 300; ++seed)
        expectSameCount(RandomDocument(seed).make(), "seed " + std::to_string(seed));
}

TEST(JsonCount, CountsTheServiceRunawayListsAsTheReaderDoes)
{
    expectSameCount(QByteArray::fromStdString(ProbeLists::emptySongs(5000)), "empty songs");
    expectSameCount(QByteArray::fromStdString(ProbeLists::namedSongs({"H1", "H2"}, 3, 20000)), "long names");
}

TEST(JsonCount, CountsEveryMemberOfARepeatedName)
{
    // The reader reads both members before it keeps the last.
    const JsonCount count = JsonCount::of(R"({"data":[1,2,3],"data":[4]})", kNoLimit, kNoLimit);
    EXPECT_EQ(count.values, 6);
    EXPECT_EQ(count.characters, 8);
}

TEST(JsonCount, StopsOncePastALimit)
{
    const QByteArray songs = QByteArray::fromStdString(ProbeLists::emptySongs(100));
    const qint64 values = JsonCount::of(songs, kNoLimit, kNoLimit).values;
    // At a limit the walk goes on to the end; past it, it stops as soon as the limit is passed.
    EXPECT_EQ(JsonCount::of(songs, values, kNoLimit).values, values);
    EXPECT_EQ(JsonCount::of(songs, values - 10, kNoLimit).values, values - 9);

    const QByteArray names = QByteArray::fromStdString(ProbeLists::namedSongs({"H"}, 3, 1000));
    const qint64 characters = JsonCount::of(names, kNoLimit, kNoLimit).characters;
    EXPECT_EQ(JsonCount::of(names, kNoLimit, characters).characters, characters);
    const JsonCount past = JsonCount::of(names, kNoLimit, 1500);
    EXPECT_GT(past.characters, 1500);
    EXPECT_LT(past.characters, characters);
}

// Bytes that end where a page of memory no process may read begins: a read past them crashes.
class BytesBeforeAGuard {
public:
    explicit BytesBeforeAGuard(const std::string& bytes)
        : m_page(std::size_t(sysconf(_SC_PAGESIZE)))
    {
        m_memory = static_cast<char*>(mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(m_memory + m_page, m_page, PROT_NONE);
        m_bytes = QByteArrayView(m_memory + m_page - bytes.size(), qsizetype(bytes.size()));
        std::memcpy(m_memory + m_page - bytes.size(), bytes.data(), bytes.size());
    }
    ~BytesBeforeAGuard() { munmap(m_memory, 2 * m_page); }
    QByteArrayView bytes() const { return m_bytes; }

private:
    std::size_t m_page;
    char* m_memory = nullptr;
    QByteArrayView m_bytes;
};

TEST(JsonCount, WalksCutDocumentsNoFurtherThanTheirEnd)
{
    // Bytes the reader refuses give counts of no meaning, but the walk reads none past them.
    for (const std::string cut : {"{\"a\":\"\\", "{\"a\":\"\\u12", "[\"\xf0", "{\"a\":[1,", "\"", "[", "[tru", "{\"a\":1"}) {
        const BytesBeforeAGuard guarded(cut);
        const JsonCount count = JsonCount::of(guarded.bytes(), kNoLimit, kNoLimit);
        EXPECT_LE(count.values, 2) << cut;
    }
}

} // namespace

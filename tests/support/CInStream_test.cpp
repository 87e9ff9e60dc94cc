// The input stream's text reading: lines, blanks, copies and the formatted scan.
#include "TestFolder.h"
#include "support/CInStream.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "support/fatal.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>

namespace {

// Reads text through a memory stream; the rest shows where a call left the stream.
class TextStream {
public:
    // mStream is built from mText's buffer, so mText must stay declared first: members are
    // initialised in the order of declaration.
    explicit TextStream(std::string text)
        : mText(std::move(text)), mStream(mText.data(), static_cast<int32_t>(mText.size())) {}

    CInStream& stream() { return mStream; }
    // Reads the stream to its end, so it can be asked only once and must come after the call under
    // test.
    std::string rest() {
        std::string left;
        for (int32_t c = mStream.getChar(); c >= 0; c = mStream.getChar()) {
            left += static_cast<char>(c);
        }
        return left;
    }
    // Formats that the compiler's checker does not know ("%D", "%q") go through here.
    int32_t scan(const char* format, ...) {
        va_list args;
        va_start(args, format);
        // The result is held in a variable because va_end must run before the function returns.
        const int32_t result = mStream.vscanf(format, args);
        va_end(args);
        return result;
    }

private:
    std::string mText;
    CInStreamMemory mStream;
};

// A stream that fails on purpose: after failAfter characters getChar reports an error, and
// push-back can be refused.
class FailingStream : public CInStream {
public:
    FailingStream(std::string text, int32_t failAfter, bool refusePushBack)
        : mText(std::move(text)), mFailAfter(failAfter), mRefusePushBack(refusePushBack) {}

    int32_t nextChar() override {
        // This check comes before the one for the end of the text, so a small failAfter breaks off
        // in mid-text, while one beyond the length is never reached and the stream ends normally.
        // The position does not move, so the error repeats.
        if (mPosition >= mFailAfter) {
            return kStreamError;
        }
        // The cast to uint8_t keeps characters above 127 from turning into negative numbers, which
        // would look like an end or an error.
        return mPosition < static_cast<int32_t>(mText.size()) ? static_cast<uint8_t>(mText[mPosition++]) : kStreamEnd;
    }
    // The argument is ignored: stepping back makes nextChar deliver the same character of mText
    // again. At position 0 there is nothing to give back.
    int32_t ungetChar(int32_t) override {
        if (mRefusePushBack || mPosition == 0) {
            return 0;
        }
        --mPosition;
        return 1;
    }
    // Peeking and block reads fail at once, so the calls tested with this stream have to work from
    // single characters and push-back.
    int32_t peekChar() override { return kStreamError; }
    int32_t read(void*, int32_t) override { return kStreamError; }
    int32_t isOpen() override { return 1; }
    int32_t eof() override { return 0; }

private:
    std::string mText;
    int32_t mPosition = 0;
    int32_t mFailAfter;
    bool mRefusePushBack;
};

TEST(Scanf, ReadsTwoNumbersAndMovesToTheNextLine) {
    TextStream in("12,34 and more\nsecond line");
    int32_t a = 0;
    int32_t b = 0;
    // Unlike in the standard scanf, a line feed in the format skips everything up to and including
    // the next line end, here " and more" as well.
    EXPECT_EQ(in.stream().scanf("%d,%d\n", &a, &b), 2);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);
    EXPECT_EQ(in.rest(), "second line");
}

TEST(Scanf, EmptyStreamGivesMinusOneAndALetterGivesZero) {
    TextStream empty("");
    int32_t value = 5;
    // -1 means that the data ended before the first conversion; 0 below means that a character was
    // there but did not fit, and it stays in the stream.
    EXPECT_EQ(empty.stream().scanf("%d", &value), -1);
    TextStream letter("abc");
    EXPECT_EQ(letter.stream().scanf("%d", &value), 0);
    EXPECT_EQ(value, 5) << "nothing may be stored";
    EXPECT_EQ(letter.rest(), "abc");
}

TEST(Scanf, QuotedTextAndTheNextLine) {
    TextStream in("\"Arial Narrow\"\r\n\"next\"");
    char face[256] = "";
    // The 255 characters and the terminator exactly fill the 256 bytes of face. The closing line
    // feed of the format takes both "\r" and "\n".
    EXPECT_EQ(in.stream().scanf("\"%255[^\"]\"\n", face), 1);
    EXPECT_STREQ(face, "Arial Narrow");
    EXPECT_EQ(in.rest(), "\"next\"");
}

// One scan into a single int32_t: result is what the scan answers, value what the target holds
// afterwards, and rest what is still unread.
struct IntegerCase {
    const char* format;
    const char* input;
    int32_t result;
    int32_t value;
    const char* rest;
};

class ScanfInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ScanfInteger, StoresTheValueAndLeavesTheRest) {
    const IntegerCase& c = GetParam();
    TextStream in(c.input);
    // 77 stands for "not stored"; the cases that expect a failure look for it.
    int32_t value = 77;
    EXPECT_EQ(in.scan(c.format, &value), c.result) << c.format << " on " << c.input;
    EXPECT_EQ(value, c.value) << c.format << " on " << c.input;
    EXPECT_EQ(in.rest(), c.rest) << c.format << " on " << c.input;
}

// A width counts the prefix too: "%2x" uses up "0x" of "0x1f" and stores 0. A sign without digits
// is consumed, so "-x" leaves "x", but %u does not take a sign at all. Unsigned values are stored
// bit for bit: 4000000000 - 4294967296 = -294967296, and an overflowing "1FFFFFFFF" clamps to all
// ones, which reads as -1. For %i a leading 0 selects octal, so "019" stops before the 9. Data
// that ends after a stored value answers the count so far, not -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanfInteger,
    ::testing::Values(IntegerCase{"%d", "12a", 1, 12, "a"}, IntegerCase{"%d", "  -42 x", 1, -42, " x"},
                      IntegerCase{"%d", "+7", 1, 7, ""}, IntegerCase{"%D", "9", 1, 9, ""},
                      IntegerCase{"%3d", "12345", 1, 123, "45"}, IntegerCase{"%d", "-x", 0, 77, "x"},
                      IntegerCase{"%d", "99999999999999999999", 1, 2147483647, ""},
                      IntegerCase{"%d", "-99999999999", 1, -2147483647 - 1, ""},
                      IntegerCase{"%o", "78", 1, 7, "8"}, IntegerCase{"%O", "17", 1, 15, ""},
                      IntegerCase{"%u", "4000000000", 1, -294967296, ""}, IntegerCase{"%u", "-5", 0, 77, "-5"},
                      IntegerCase{"%x", "ff", 1, 255, ""}, IntegerCase{"%X", "0x1Fz", 1, 31, "z"},
                      IntegerCase{"%x", "FFFFFFFF", 1, -1, ""}, IntegerCase{"%x", "-1", 1, -1, ""},
                      IntegerCase{"%x", "0xg", 1, 0, "g"}, IntegerCase{"%x", "1FFFFFFFF", 1, -1, ""},
                      IntegerCase{"%i", "0x10", 1, 16, ""}, IntegerCase{"%i", "010", 1, 8, ""},
                      IntegerCase{"%i", "019", 1, 1, "9"}, IntegerCase{"%i", "-0x10", 1, -16, ""},
                      IntegerCase{"%i", "10", 1, 10, ""}, IntegerCase{"%2x", "0x1f", 1, 0, "1f"},
                      IntegerCase{"%*d %d", "1 2", 1, 2, ""}, IntegerCase{"a%d", "b5", 0, 77, "b5"},
                      IntegerCase{"%%%d", "%5", 1, 5, ""}, IntegerCase{"%q%d", "q5", 1, 5, ""},
                      IntegerCase{"%q%d", "z5", 0, 77, "z5"}, IntegerCase{"%d %d", "3", 1, 3, ""},
                      IntegerCase{"%d\n", "12", 1, 12, ""}, IntegerCase{"\n%d", "skip\n8", 1, 8, ""},
                      IntegerCase{"\n%d", "no line end", -1, 77, ""}));

TEST(Scanf, SizeLettersStoreTheirOwnTypes) {
    TextStream in("-2 300 70000 4294967295 FFFFFFFF 1234ab 9");
    signed char tiny = 0;
    short small = 0;
    long wide = 0;
    long long wider = 0;
    unsigned long bits = 0;
    void* pointer = nullptr;
    int32_t after = 0;
    // The size letter decides how many bytes are written, so each target must have exactly the
    // type its conversion names. %p reads plain hexadecimal digits without a prefix.
    EXPECT_EQ(in.stream().scanf("%hhd %hd %ld %lld %lx %p %d", &tiny, &small, &wide, &wider, &bits, &pointer, &after),
              7);
    EXPECT_EQ(tiny, -2);
    EXPECT_EQ(small, 300);
    EXPECT_EQ(wide, 70000);
    EXPECT_EQ(wider, 2147483647) << "decimal values clamp to the 32-bit range";
    // Where long has 64 bits, this also demands that the upper half is zero and not filled from
    // the top bit.
    EXPECT_EQ(bits, 0xFFFFFFFFul);
    EXPECT_EQ(pointer, reinterpret_cast<void*>(0x1234ab));
    EXPECT_EQ(after, 9) << "every argument after a pointer must still line up";
}

TEST(Scanf, FloatConversions) {
    TextStream in("3.5 -1.25e2 +2 .5 1.2345 7e");
    float a = 0;
    double b = 0;
    float c = 0;
    long double d = 0;
    float e = 0;
    float f = 0;
    // The width of %3f counts the point: "1.2" is taken from "1.2345", and "345" stays for the
    // next scan on the same stream.
    EXPECT_EQ(in.stream().scanf("%f %lf %g %Lf %3f", &a, &b, &c, &d, &e), 5);
    EXPECT_FLOAT_EQ(a, 3.5f);
    EXPECT_DOUBLE_EQ(b, -125.0);
    EXPECT_FLOAT_EQ(c, 2.0f);
    EXPECT_EQ(d, 0.5L);
    EXPECT_FLOAT_EQ(e, 1.2f);
    EXPECT_EQ(in.stream().scanf("%f", &f), 1) << "the rest of 1.2345";
    EXPECT_FLOAT_EQ(f, 345.0f);
    EXPECT_EQ(in.stream().scanf("%f", &f), 1);
    EXPECT_FLOAT_EQ(f, 7.0f) << "an exponent letter without digits";
}

TEST(Scanf, FloatWithoutDigitsMatchesNothing) {
    TextStream in(". x");
    float value = 9;
    // A point without digits is no number, but it is a character, so the answer is 0 and not -1.
    EXPECT_EQ(in.stream().scanf("%f", &value), 0);
    EXPECT_EQ(value, 9);
    TextStream huge(std::string(500, '1'));
    double big = 0;
    EXPECT_EQ(huge.stream().scanf("%lf", &big), 1);
    EXPECT_DOUBLE_EQ(big, 1.1111111111111111e98) << "99 characters at most";
    // 500 digits less the 99 taken leave 401; the next conversion would go on in the middle of the
    // number.
    EXPECT_EQ(huge.rest(), std::string(401, '1'));
}

// A scan's result and its targets as one text.
template <class... Values>
std::string shown(const int32_t result, const Values... values) {
    // The result comes first and each value follows after a blank: shown(2, -1, 5) gives "2 -1 5".
    std::string out = std::to_string(result);
    ((out += " " + std::to_string(values)), ...);
    return out;
}

// A conversion that matches nothing stores nothing and the scan goes on; each later conversion
// stores into its own argument. An ordinary character that then fails to match ends the scan.
TEST(Scanf, EmptyConversionStoresNothingAndTheScanGoesOn) {
    // Each case needs targets of its own types, so it brings its scan as a lambda. The lambdas
    // capture nothing and therefore convert to the plain function pointer held here.
    struct SCase {
        const char* text;
        // Runs the scan; answers the result and the targets as text.
        std::string (*scan)(CInStream& in);
        const char* expected;
        const char* rest;
    };
    const SCase cases[] = {
        {",5,ab",
         [](CInStream& in) {
             int32_t a = -1;
             int32_t b = -1;
             char word[4] = "xyz";
             // On ",5,ab" the first %d meets the comma, stores nothing and leaves it in place. The
             // comma of the format then matches it, b becomes 5 and the set takes "ab". Two
             // conversions stored something, so the result is 2 and a keeps -1.
             const int32_t r = in.scanf("%d,%d,%3[a-z]", &a, &b, word);
             return shown(r, a, b) + " " + word;
         },
         "2 -1 5 ab", ""},
        {",5,ab",
         [](CInStream& in) {
             float f = -1.0f;
             int32_t b = -1;
             char word[4] = "xyz";
             const int32_t r = in.scanf("%f,%d,%3[a-z]", &f, &b, word);
             // The cast is needed because std::to_string would print a float as "-1.000000".
             return shown(r, static_cast<int32_t>(f), b) + " " + word;
         },
         "2 -1 5 ab", ""},
        {",5,6",
         [](CInStream& in) {
             char word[4] = "xyz";
             int32_t a = -1;
             int32_t b = -1;
             // An empty set conversion does not write even a terminator, so word keeps "xyz".
             const int32_t r = in.scanf("%3[a-z],%d,%d", word, &a, &b);
             return shown(r, a, b) + " " + word;
         },
         "2 5 6 xyz", ""},
        {"-,7,8",
         [](CInStream& in) {
             short h = -1;
             double d = -1.0;
             int32_t b = -1;
             // The lone minus is used up by %hd although nothing is stored, which lets the comma
             // that follows match.
             const int32_t r = in.scanf("%hd,%lf,%d", &h, &d, &b);
             return shown(r, static_cast<int32_t>(h), static_cast<int32_t>(d), b);
         },
         "2 -1 7 8", ""},
        {",9",
         [](CInStream& in) {
             void* p = nullptr;
             int32_t b = -1;
             const int32_t r = in.scanf("%p,%d", &p, &b);
             // The pointer is shown as 1 while it is still null, so "1 1 9" means one value
             // stored, p untouched and b = 9.
             return shown(r, static_cast<int32_t>(p == nullptr), b);
         },
         "1 1 9", ""},
        {"word\nnext",
         [](CInStream& in) {
             int32_t a = -1;
             // The line feed in the format is still carried out after the empty %d: it skips
             // "word" and leaves "next".
             const int32_t r = in.scanf("%d\n", &a);
             return shown(r, a);
         },
         "0 -1", "next"},
        {"a,7",
         [](CInStream& in) {
             int32_t a = -1;
             int32_t b = -1;
             // Here the comma of the format meets the 'a' that %d left, so the scan ends with
             // nothing stored and nothing consumed.
             const int32_t r = in.scanf("%d,%d", &a, &b);
             return shown(r, a, b);
         },
         "0 -1 -1", "a,7"},
    };
    for (const SCase& c : cases) {
        TextStream in(c.text);
        // The scan must run before rest, which empties the stream.
        EXPECT_EQ(c.scan(in.stream()), c.expected) << c.text;
        EXPECT_EQ(in.rest(), c.rest) << c.text;
    }
}

TEST(Scanf, StringConversionsNeverPassTheirWidth) {
    TextStream in("  abcdefgh ij");
    char word[6];
    // The filler makes sure that a terminator found in word was written by the scan. Five
    // characters and the terminator fill its six bytes exactly.
    std::memset(word, 'Z', sizeof(word));
    EXPECT_EQ(in.stream().scanf("%5s", word), 1);
    EXPECT_STREQ(word, "abcde");
    EXPECT_EQ(in.rest(), "fgh ij");

    TextStream chars(" xyzw");
    char three[4] = {'Z', 'Z', 'Z', 'Z'};
    EXPECT_EQ(chars.stream().scanf("%3c", three), 1);
    // All four elements are compared: the blank, x and y from the input, then the Z that must
    // survive.
    EXPECT_EQ(std::string(three, 4), " xyZ") << "%c skips no blanks and writes no terminator";
}

TEST(Scanf, OverlongQuotedFieldIsCutAtTheWidth) {
    const std::string face(300, 'F');
    TextStream in("\"" + face + "\"\nnext");
    char buffer[256];
    buffer[255] = 'Z';
    // The starred set swallows the 45 characters beyond the width. Without it the closing quote of
    // the format would meet an 'F' and the scan would stop before the line end.
    EXPECT_EQ(in.stream().scanf("\"%255[^\"]%*[^\"]\"\n", buffer), 1);
    EXPECT_EQ(std::string(buffer), std::string(255, 'F'));
    EXPECT_EQ(in.rest(), "next");
}

// One set conversion into a text buffer; stored is "untouched" where the set matches nothing.
struct SetCase {
    const char* format;
    const char* input;
    const char* stored;
    const char* rest;
};

class ScanfSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(ScanfSet, TakesTheMembersOfTheSet) {
    const SetCase& c = GetParam();
    TextStream in(c.input);
    char out[32] = "untouched";
    // The result is not looked at, since the buffer's starting text already shows whether anything
    // was stored.
    in.scan(c.format, out);
    EXPECT_STREQ(out, c.stored) << c.format;
    EXPECT_EQ(in.rest(), c.rest) << c.format;
}

// A range works in either direction, so [c-a] equals [a-c]. A ] that comes first, also after ^,
// and a - that comes last are members of the set.
INSTANTIATE_TEST_SUITE_P(Cases, ScanfSet,
                         ::testing::Values(SetCase{"%20[a-c]", "abcabd", "abcab", "d"},
                                           SetCase{"%20[c-a]", "bcad", "bca", "d"},
                                           SetCase{"%20[]x]", "]x]y", "]x]", "y"},
                                           SetCase{"%20[^]x]", "ab]c", "ab", "]c"},
                                           SetCase{"%20[a-]", "-a-b", "-a-", "b"},
                                           SetCase{"%20[^,\n]", "name,rest", "name", ",rest"},
                                           SetCase{"%20[a-c]", "xyz", "untouched", "xyz"},
                                           SetCase{"%3[a-z]", "abcdef", "abc", "def"}));

TEST(Scanf, CountsCharactersForN) {
    TextStream in("123 x");
    int32_t value = 0;
    int32_t count = -1;
    EXPECT_EQ(in.stream().scanf("%d%n", &value, &count), 1) << "%n is not an assignment";
    EXPECT_EQ(count, 3);

    TextStream lines("5 junk\nab");
    int32_t after = -1;
    // The skipped " junk" and its line feed have six characters but count as one, hence 1 + 1 + 2
    // = 4.
    EXPECT_EQ(lines.stream().scanf("%d\nab%n", &value, &after), 1);
    EXPECT_EQ(after, 4) << "the number, one for the skipped line, two matched letters";
}

TEST(Scanf, ReadErrorGivesMinusOne) {
    FailingStream in("12 34", 3, false);
    int32_t a = 0;
    int32_t b = 0;
    // The stream delivers '1', '2' and the blank, then fails. The error outweighs the conversion
    // already made, so -1 does not mean that the targets are untouched.
    EXPECT_EQ(in.scanf("%d %d", &a, &b), -1);
    EXPECT_EQ(a, 12);
}

TEST(Scanf, RefusedPushBackGivesMinusOne) {
    FailingStream in("12a", 100, true);
    int32_t a = 0;
    // The number ends only when 'a' has been read, and that character has to go back. The limit of
    // 100 is never reached, so the refusal alone causes the -1.
    EXPECT_EQ(in.scanf("%d", &a), -1);
}

TEST(ScanfDeathTest, StringConversionWithoutAWidthIsRefused) {
    const DeathTestFolder inFolder;
    // The format goes through scan because the compile-time check refuses this very format; here
    // the check at run time has to catch it.
    EXPECT_EXIT(
        {
            TextStream in("text");
            char buffer[8];
            in.scan("%d %s", buffer, buffer);
        },
        ::testing::ExitedWithCode(1), "string conversion without a width in \"%d %s\"");
}

// Formats given to scanf are checked while compiling; these are the checker's answers.
using enum EScanFormatError;
// The template arguments are the types passed after the format, in order. These checks run while
// compiling, so a wrong answer stops the build.
static_assert(scanFormatError<char*>("%5s") == None);
static_assert(scanFormatError<char*>("%s") == StringWithoutWidth);
static_assert(scanFormatError<int*, char*>("%d %s") == StringWithoutWidth);
static_assert(scanFormatError<char*>("\"%[^\"]\"\n") == StringWithoutWidth);
static_assert(scanFormatError<char*>("\"%255[^\"]\"\n") == None);
static_assert(scanFormatError<char*>("%[]x]") == StringWithoutWidth, "a ] first in a set is a member");
static_assert(scanFormatError<char*>("%9[]%s]") == None, "set members are no conversions");
static_assert(scanFormatError<>("%*s%*[^,]") == None, "nothing is stored, so no width is needed");
static_assert(scanFormatError<int*>("%%s %d") == None, "%% is a literal");
static_assert(scanFormatError<char*>("%c") == None, "%c reads one character without a width");
static_assert(scanFormatError<int*>("%y%d") == None, "a letter that is no conversion is matched as it is");
static_assert(scanFormatError<int*, float*, double*, long double*>("%d,%f %lf %Lf\n") == None);
static_assert(scanFormatError<signed char*, short*, long*, long long*, void**>("%hhd %hd %ld %lld %p") == None);
static_assert(scanFormatError<float*>("%d") == WrongArgument);
// The type must fit exactly, not just nearly: %f writes a float, which would fill only part of a
// double, as %hd would of an int.
static_assert(scanFormatError<double*>("%f") == WrongArgument);
static_assert(scanFormatError<int*>("%hd") == WrongArgument);
static_assert(scanFormatError<int>("%d") == WrongArgument, "a value instead of its address");
// The target is written to, so a pointer to const is refused even with a width.
static_assert(scanFormatError<const char*>("%4s") == WrongArgument);
static_assert(scanFormatError<int*>("%d %d") == MissingArgument);
static_assert(scanFormatError<int*, int*>("%d") == ExtraArgument);
// The starred conversion takes no argument, so the one int* belongs to %n.
static_assert(scanFormatError<int*>("%*d %n") == None);

TEST(ReadLine, CutsLongLinesAndConsumesThem) {
    TextStream in("abcdef\r\nnext");
    char line[4];
    // Four bytes hold three characters and the terminator. The answer is the stored length, and
    // "def" is dropped together with the line end.
    EXPECT_EQ(in.stream().readLine(line, sizeof(line)), 3);
    EXPECT_STREQ(line, "abc");
    EXPECT_EQ(in.rest(), "next");
}

TEST(ReadLine, EndsAtTheEndOfTheData) {
    TextStream in("\nxy\rz");
    char line[16];
    // An empty line answers 0, which differs from the end of the data, so loops must not stop at
    // 0.
    EXPECT_EQ(in.stream().readLine(line, sizeof(line)), 0);
    EXPECT_STREQ(line, "");
    // A last line without a line feed still counts as a line; only the call after it reports the
    // end.
    EXPECT_EQ(in.stream().readLine(line, sizeof(line)), 3);
    EXPECT_STREQ(line, "xyz") << "carriage returns are dropped";
    EXPECT_EQ(in.stream().readLine(line, sizeof(line)), kStreamEnd);
    EXPECT_STREQ(line, "");
    // A size of 0 leaves no room even for the terminator, so this is an error and not an empty
    // line.
    EXPECT_EQ(in.stream().readLine(line, 0), kStreamError);
}

TEST(ReadLine, ReportsErrors) {
    FailingStream in("abc", 2, false);
    char line[16];
    EXPECT_EQ(in.readLine(line, sizeof(line)), kStreamError);
    // What was read before the error stays in the buffer, terminated.
    EXPECT_STREQ(line, "ab");
}

TEST(SkipLines, SkipsWholeLinesOrReportsTheEnd) {
    TextStream in("a\nb\nc");
    EXPECT_EQ(in.stream().skipLines(2), 2);
    EXPECT_EQ(in.rest(), "c");
    TextStream shorter("a\nb");
    // Only one line feed is there for three lines, and the answer is the end marker, not the
    // number of lines skipped so far.
    EXPECT_EQ(shorter.stream().skipLines(3), kStreamEnd);
    FailingStream failing("a\nb\n", 1, false);
    EXPECT_EQ(failing.skipLines(1), kStreamError);
}

TEST(SkipBlanks, StopsAtTheFirstOtherCharacter) {
    TextStream in(" \t\r\n\v\fx");
    EXPECT_EQ(in.stream().skipBlanks(), 0);
    EXPECT_EQ(in.rest(), "x");
    TextStream blanks("   ");
    // Blanks up to the end are a success; kStreamEnd comes only when there was no character at
    // all.
    EXPECT_EQ(blanks.stream().skipBlanks(), 0);
    TextStream empty("");
    EXPECT_EQ(empty.stream().skipBlanks(), kStreamEnd);
    FailingStream refused(" x", 10, true);
    // The x that stops the skipping has to be pushed back, and the refusal is reported, since the
    // character would otherwise be lost.
    EXPECT_EQ(refused.skipBlanks(), kStreamError);
}

TEST(CopyStream, CopiesWhatIsThere) {
    std::string data(300000, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        // The values run through all 256 bytes, so zeros and bytes above 127 are copied as well.
        data[i] = static_cast<char>(i * 7);
    }
    CInStreamMemory in(data.data(), static_cast<int32_t>(data.size()));
    COutStreamMemory out;
    EXPECT_EQ(copyStream(in, out, 1000000), 300000) << "stops after the short read";
    ASSERT_EQ(out.length(), 300000);
    EXPECT_EQ(std::memcmp(out.data(), data.data(), data.size()), 0);
    EXPECT_EQ(copyStream(in, out, 10), kStreamEnd) << "nothing left to copy";
}

TEST(CopyStream, ShortWriteIsAnError) {
    const std::string data(100, 'x');
    CInStreamMemory in(data.data(), static_cast<int32_t>(data.size()));
    char small[10];
    COutStreamMemory out(small, sizeof(small));
    // The fixed ten bytes cannot take the 100 that were read. The answer is an error, not the ten
    // that would fit.
    EXPECT_EQ(copyStream(in, out, 100), kStreamError);
    CInStreamMemory closed;
    COutStreamMemory any;
    // A stream built without data is closed, and its read error is passed on as an error, not
    // taken for the end.
    EXPECT_EQ(copyStream(closed, any, 5), kStreamError);
}

}  // namespace

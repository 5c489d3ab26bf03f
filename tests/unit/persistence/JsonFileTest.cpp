/*
 * Exercises JsonFile and the text checks behind it: reading and parsing hostile or unusual input,
 * writing through a temporary file, and overwriting in place. Tests of the text rules go through
 * parse on bytes in memory; those about files use one folder under the home directory and look at
 * the disk afterwards. A refused read or parse shows up as a void var, a refused write as false.
 * Tests that list the folder's names expect it to hold nothing but what they put there, so they
 * need it empty at the start.
 */
#include "persistence/JsonFile.h"
#include "persistence/JsonText.h"

#include "FileWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <future>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace VELMOR
{
namespace
{

juce::File folder()
{
    auto result = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("files");
    result.createDirectory();
    return result;
}

juce::File target()
{
    return folder().getChildFile ("file.json");
}

// Writes the bytes unchanged, which lets a test store invalid UTF-8 or a byte order mark.
void writeBytes (const juce::File& file, const std::string& bytes)
{
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

juce::var parse (const std::string& bytes)
{
    return JsonFile::parse (bytes.data(), bytes.size());
}

/** Reads the file on another thread, giving up after a few seconds. A reader
    stuck on a pipe is then released by opening the pipe's other end.
*/
juce::var readWithoutWaiting (const juce::File& file, bool& returned)
{
    // The file is captured by value, so the other thread works on its own copy.
    auto reading = std::async (std::launch::async, [file] { return JsonFile::read (file); });
    returned = reading.wait_for (std::chrono::seconds (5)) == std::future_status::ready;

    // With a reader waiting, this open succeeds and the close then gives it the end of the file.
    // With no reader, O_NONBLOCK makes the open fail at once instead of blocking this thread as
    // well.
    if (! returned)
        ::close (::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));

    // Waits for the other thread to finish, so a stuck reader has to be released first.
    return reading.get();
}

// The brackets balance, and the depth is exactly the argument: 3 gives "[[[]]]".
std::string nested (int depth)
{
    return std::string ((size_t) depth, '[') + std::string ((size_t) depth, ']');
}

//==============================================================================
struct HostileFile
{
    const char* name;
    // Expects nothing at the path yet, as mkfifo and symlink fail on an existing name.
    std::function<void (const juce::File&)> put;
};

// The size cap row holds valid JSON followed by spaces, so its length alone is the reason to
// refuse it. The dangling link names a file in the same folder that no test creates.
const HostileFile hostileFiles[] = {
    { "200000 nested arrays", [] (const juce::File& f) { writeBytes (f, std::string (200000, '[')); } },
    { "valid JSON above the size cap", [] (const juce::File& f)
      { writeBytes (f, "{\"lastDisplay\": \"7\"}" + std::string (JsonFile::maximumSize, ' ')); } },
    { "named pipe", [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } },
    { "folder", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory().wasOk()); } },
    { "dangling link",
      [] (const juce::File& f) { ASSERT_EQ (::symlink ("nowhere.json", f.getFullPathName().toRawUTF8()), 0); } },
    { "invalid UTF-8", [] (const juce::File& f) { writeBytes (f, "{\"lastDisplay\": \"7\xff\"}"); } },
};

TEST (JsonFileTest, HostileFilesReadAsNothingWithoutWaiting)
{
    for (const auto& hostile : hostileFiles)
    {
        SCOPED_TRACE (hostile.name);
        // The name doubles as the file name, with "named pipe" becoming "named-pipe", which gives
        // the rows separate paths.
        const auto file = folder().getChildFile (juce::String (hostile.name).replaceCharacter (' ', '-'));
        hostile.put (file);

        bool returned = false;
        const auto value = readWithoutWaiting (file, returned);

        EXPECT_TRUE (returned) << "the read blocked";
        EXPECT_TRUE (value.isVoid());
    }
}

TEST (JsonFileTest, ReadsARegularFileAndFollowsALinkToOne)
{
    // The text starts with a UTF-8 byte order mark, which the reader has to skip; the bytes c3 a9
    // are one character, U+00E9.
    writeBytes (target(), "\xef\xbb\xbf{\"a\": [1, \"\xc3\xa9\"]}");
    // A relative link target is resolved from the link's own folder, so this points to target().
    ASSERT_EQ (::symlink ("file.json", folder().getChildFile ("link.json").getFullPathName().toRawUTF8()), 0);

    for (const auto& file : { target(), folder().getChildFile ("link.json") })
    {
        const auto value = JsonFile::read (file);
        ASSERT_TRUE (value.isObject());
        EXPECT_EQ ((int) value["a"][0], 1);
        EXPECT_EQ (value["a"][1].toString(), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")));
    }
}

TEST (JsonFileTest, SizeCapIsInclusive)
{
    // The object takes 8 bytes and spaces fill the rest: the first file is exactly maximumSize
    // bytes long, the second one byte longer.
    const std::string object = "{\"a\": 1}";
    writeBytes (target(), object + std::string (JsonFile::maximumSize - object.size(), ' '));
    EXPECT_TRUE (JsonFile::read (target()).isObject());

    writeBytes (target(), object + std::string (JsonFile::maximumSize - object.size() + 1, ' '));
    EXPECT_TRUE (JsonFile::read (target()).isVoid());
}

//==============================================================================
TEST (JsonFileTest, NestingIsCountedOutsideStringsOnly)
{
    // The deepest nesting allowed is maximumDepth itself; one level more is refused although the
    // brackets balance.
    EXPECT_TRUE (parse (nested (JsonText::maximumDepth)).isArray());
    EXPECT_TRUE (parse (nested (JsonText::maximumDepth + 1)).isVoid());
    EXPECT_TRUE (parse ("{\"a\": [{\"b\": [1]}]}" + std::string (1000, ' ')).isObject());

    // Brackets inside strings, whatever their quotes and escapes, are text.
    const auto deepText = std::string (1000, '[');
    EXPECT_TRUE (parse ("[\"" + deepText + "\"]").isArray());
    // Single quotes delimit a string here as well, and the double quote inside neither ends it nor
    // opens another.
    EXPECT_TRUE (parse ("['\"" + deepText + "']").isArray());
    // The escaped quote does not end the string, so the brackets after it are still text.
    EXPECT_TRUE (parse ("[\"\\\"" + deepText + "\"]").isArray());

    // A quote in a string must not hide the brackets that follow it.
    EXPECT_TRUE (parse ("[\"\\\"\", '\"', " + nested (JsonText::maximumDepth) + "]").isVoid());
}

TEST (JsonFileTest, TextMustBeValidUtf8WithoutNulBytes)
{
    // The overlong rows spell a character in more bytes than it needs, such as c0 af for a slash.
    // The surrogate row encodes U+D800, and f4 90 80 80 would be U+110000, one past the last code
    // point. A lead byte f0 announces three more bytes, so at the end of the text the check must
    // not read on past it.
    const struct
    {
        const char* name;
        // Rows with a NUL byte give their length explicitly, because building a string from a
        // plain literal stops at the first NUL.
        std::string bytes;
        bool valid;
    } cases[] = {
        { "two, three and four byte characters", "[\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"]", true },
        { "byte order mark", "\xef\xbb\xbf[1]", true },
        { "truncated at the end", std::string ("[\"\xf0\x9f\x98", 5), false },
        { "four byte lead before the end", std::string ("[\"a\"]\xf0", 6), false },
        { "lone continuation byte", "[\"\x80\"]", false },
        { "overlong slash", "[\"\xc0\xaf\"]", false },
        { "overlong three bytes", "[\"\xe0\x80\xaf\"]", false },
        { "surrogate", "[\"\xed\xa0\x80\"]", false },
        { "above U+10FFFF", "[\"\xf4\x90\x80\x80\"]", false },
        { "invalid byte outside a string", "[1, \xff]", false },
        { "NUL byte", std::string ("[1]\0[", 5), false },
        { "NUL byte in a string", std::string ("[\"a\0\"]", 6), false },
        { "UTF-16", std::string ("\xff\xfe[\0]\0", 6), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The valid rows all hold an array, so isArray tells accepted from refused.
        EXPECT_EQ (parse (c.bytes).isArray(), c.valid);
    }
}

TEST (JsonFileTest, LongNumbersKeepTheirValueWithoutOverflowing)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    // An exponent too large for an int must neither wrap round nor be refused: it gives infinity
    // or zero according to its sign. Leading zeros do not make an exponent large, so
    // 1.5e0000000000002 is 150. The row with a negative zero passes because -0.0 equals 0.0.
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        { "123456789012345678901234567890", 123456789012345678901234567890.0 },
        { "-123456789012345678901234567890", -123456789012345678901234567890.0 },
        { "12345678901234567890.5e3", 12345678901234567890.5e3 },
        { "0.1234567890123456789012", 0.1234567890123456789012 },
        { "1.5e0000000000002", 150.0 },
        { "1e99999999999", infinity },
        { "-1e99999999999", -infinity },
        { "1e-99999999999", 0.0 },
        { "-0.00000000000000000000000000e-99999999999", 0.0 },
        { "1e400", infinity },
        { "2e-400", 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto value = parse (std::string ("[") + c.text + "]");
        ASSERT_TRUE (value.isArray());
        // An exact comparison: the parsed double has to be the one the compiler makes from the
        // same digits.
        EXPECT_EQ ((double) value[0], c.value);
    }

    // A 1 followed by 1000 zeros is 10^1000, far above the largest double of about 1.8e308.
    const auto thousandDigits = parse ("{\"x\": 1" + std::string (1000, '0') + "}");
    EXPECT_EQ ((double) thousandDigits["x"], infinity);

    // Numbers JUCE reads exactly are left to it, with their integer types.
    const auto exact = parse ("[999999999999999999, -999999999999999999, 1754380000.125]");
    // As a double, 999999999999999999 would round to 10^18, so losing the integer type would
    // change the value.
    EXPECT_TRUE (exact[0].isInt64());
    EXPECT_EQ ((juce::int64) exact[0], 999999999999999999LL);
    EXPECT_EQ ((juce::int64) exact[1], -999999999999999999LL);
    EXPECT_EQ ((double) exact[2], 1754380000.125);
}

TEST (JsonFileTest, MalformedNumbersMakeTheTextMalformed)
{
    // Several of these hold long runs of digits: accepting long numbers must not make a value out
    // of a broken token such as 12345678901234567890-1.
    for (const auto* text : { "[- 5]", "[-]", "[-a1234567890123456789]", "[1.2.3456789012345678901]",
                              "[12345678901234567890-1]", "[true12345678901234567890]" })
    {
        SCOPED_TRACE (text);
        EXPECT_TRUE (parse (text).isVoid());
    }
}

//==============================================================================
TEST (JsonFileTest, WriteReplacesTheTargetWithOneLineAndLeavesNoTemporary)
{
    writeBytes (target(), "old");
    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty ("text", juce::String (juce::CharPointer_UTF8 ("a\nb \xc3\xa9")));
    object->setProperty ("number", 1.5);

    ASSERT_TRUE (JsonFile::write (target(), juce::var (object.get()), target().getSiblingFile ("file.json.tmp")));

    // The line break and the accented letter are written as escapes, which keeps the file on one
    // line and in plain ASCII.
    EXPECT_EQ (target().loadFileAsString(), "{\"text\": \"a\\nb \\u00e9\", \"number\": 1.5}");
    EXPECT_EQ (test::namesIn (folder()), "file.json");
}

TEST (JsonFileTest, WriteCreatesMissingFolders)
{
    // The temporary file lies in the missing folder too, so the folders have to exist before
    // anything is written.
    const auto deep = folder().getChildFile ("a").getChildFile ("b").getChildFile ("c.json");

    ASSERT_TRUE (JsonFile::write (deep, juce::var (juce::Array<juce::var>()), deep.getSiblingFile ("c.json.tmp")));
    EXPECT_EQ (deep.loadFileAsString(), "[]");
}

TEST (JsonFileTest, WriteReplacesWhateverStandsAtTheTemporaryPath)
{
    const auto temporary = target().getSiblingFile ("file.json.tmp");
    const auto elsewhere = folder().getChildFile ("elsewhere.txt");
    writeBytes (elsewhere, "keep");
    // Writing through this link would overwrite elsewhere.txt; the link itself has to go instead.
    ASSERT_EQ (::symlink ("elsewhere.txt", temporary.getFullPathName().toRawUTF8()), 0);

    ASSERT_TRUE (JsonFile::write (target(), juce::var (juce::Array<juce::var>()), temporary));

    EXPECT_EQ (target().loadFileAsString(), "[]");
    EXPECT_EQ (elsewhere.loadFileAsString(), "keep");
    EXPECT_EQ (test::namesIn (folder()), "elsewhere.txt, file.json");
}

TEST (JsonFileTest, FailedWriteReportsFalseAndKeepsEverythingAsItWas)
{
    const auto empty = juce::var (juce::Array<juce::var>());

    // A folder that is not empty stands where the file should go.
    ASSERT_TRUE (target().getChildFile ("inside").create().wasOk());
    // A file cannot be renamed over a folder, so the write fails at its last step and still has to
    // remove its temporary file.
    EXPECT_FALSE (JsonFile::write (target(), empty, target().getSiblingFile ("file.json.tmp-1")));
    EXPECT_TRUE (target().isDirectory());
    EXPECT_EQ (test::namesIn (folder()), "file.json");

    // A file stands where the folder should go.
    writeBytes (folder().getChildFile ("plain"), "x");
    // Neither "inner" nor anything below it can be created, because its parent is a plain file.
    const auto blocked = folder().getChildFile ("plain").getChildFile ("inner").getChildFile ("x.json");
    EXPECT_FALSE (JsonFile::write (blocked, empty, blocked.getSiblingFile ("x.json.tmp")));

    // The folder cannot be written to.
    const auto locked = folder().getChildFile ("locked");
    ASSERT_TRUE (locked.createDirectory().wasOk());
    writeBytes (locked.getChildFile ("x.json"), "previous");
    // 0500 lets the owner list and enter the folder but not create, rename or remove names in it.
    // The mode is set back at the end of the test, as the contents could not be deleted otherwise.
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0500), 0);

    if (::access (locked.getFullPathName().toRawUTF8(), W_OK) != 0) // root may write anywhere
    {
        EXPECT_FALSE (JsonFile::write (locked.getChildFile ("x.json"), empty, locked.getChildFile ("x.json.tmp")));
        EXPECT_EQ (locked.getChildFile ("x.json").loadFileAsString(), "previous");
        EXPECT_EQ (test::namesIn (locked), "x.json");
    }

    ::chmod (locked.getFullPathName().toRawUTF8(), 0700);
}

TEST (JsonFileTest, OverwriteInPlaceKeepsTheFileAndCutsItToTheNewText)
{
    const auto rows = [] (int count)
    {
        juce::Array<juce::var> array;

        for (int i = 0; i < count; ++i)
            array.add (juce::String ("row ") + juce::String (i));

        return juce::var (array);
    };

    // Twenty rows to begin with, so 3 rows shrink the file, 40 grow it and 0 leave just "[]".
    writeBytes (target(), juce::JSON::toString (rows (20), true).toStdString());
    const auto identity = target().getFileIdentifier();

    // Shorter, then longer than the text before: the same file, no sibling.
    for (const auto count : { 3, 40, 0 })
    {
        ASSERT_TRUE (JsonFile::overwriteInPlace (target(), rows (count))) << count;
        EXPECT_EQ (target().getFileIdentifier(), identity);
        // The whole text is compared: bytes of a longer earlier text left behind the new one would
        // show here.
        EXPECT_EQ (target().loadFileAsString(), juce::JSON::toString (rows (count), true));
        EXPECT_EQ (test::namesIn (folder()), "file.json");
    }

    // Nothing to write over: no file, or a folder.
    const auto missing = folder().getChildFile ("missing.json");
    // Overwriting must not create the file, unlike JsonFile::write.
    EXPECT_FALSE (JsonFile::overwriteInPlace (missing, rows (1)));
    EXPECT_FALSE (missing.exists());
    ASSERT_TRUE (folder().getChildFile ("sub").createDirectory().wasOk());
    EXPECT_FALSE (JsonFile::overwriteInPlace (folder().getChildFile ("sub"), rows (1)));
}

} // namespace
} // namespace VELMOR

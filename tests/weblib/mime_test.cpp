/*
 * Runs DeMimeFile on mails built in memory and checks the part names it returns, the files it
 * writes, the sender it finds and what it logs. Multipart sets the parts between boundary lines,
 * TextPart makes the headers of a text part, and Decode stores the mail as mail.eml and passes it
 * on. A part whose file already exists is refused, so a test needs file names that no earlier test
 * in the same folder has used. The log checks take a mark first and read only what was logged
 * after it.
 */
#include "weblib/mime.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testlib/scopedenv.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/base64.h"

namespace {

using Names = std::vector<std::string>;

// A multipart mail with CRLF line ends; each part is its header lines and its body.
std::string Multipart(const std::vector<std::pair<std::string, std::string>>& parts,
                      const std::string& end = "\r\n") {
    // The boundary stands on a continuation line, so it is found only if folded headers are
    // joined.
    std::string mail = "From: Room 4 <room4@hall.test>" + end + "Subject: files" + end +
                       "Content-Type: multipart/mixed;" + end + " boundary=\"=_outer\"" + end +
                       end + "This is a multi-part message in MIME format." + end;
    for (const auto& part : parts) {
        // The end between the two halves is the blank line that closes the headers. The headers
        // and the body must each bring their own last line end, or the next boundary would not
        // start a line.
        mail += "--=_outer" + end + part.first + end + part.second;
    }
    return mail + "--=_outer--" + end + "epilogue" + end;
}

std::string TextPart(const std::string& name, const std::string& encoding) {
    return "Content-Type: text/plain; name=\"" + name +
           "\"\r\nContent-Transfer-Encoding: " + encoding + "\r\n";
}

// Each call writes the same mail.eml again, so only the latest mail can be decoded. Without a
// sender argument the sender found is dropped.
Names Decode(const std::string& mail, std::string* sender = nullptr) {
    testenv::WriteFile("mail.eml", mail);
    std::string ignored;
    return DeMimeFile("mail.eml", sender != nullptr ? *sender : ignored);
}

TEST(DeMimeFile, MailThatIsNotMultipartGivesOnlyTheSender) {
    std::string sender = "unchanged";
    // The header name matches in any case, and the sender is all that follows the colon, its
    // leading blank included. A mail without that header leaves the caller's string as it was.
    EXPECT_EQ(Names(),
              Decode("Subject: hi\r\nfrom: Coach <c@hall.test>\r\n\r\nHello\r\n", &sender));
    EXPECT_EQ(" Coach <c@hall.test>", sender);
    sender = "unchanged";
    EXPECT_EQ(Names(), Decode("Subject: no sender\r\n\r\nHello\r\n", &sender));
    EXPECT_EQ("unchanged", sender);
}

TEST(DeMimeFile, SevenBitPartIsWrittenAsItIs) {
    std::string sender;
    // The second part has no name, so it yields neither a file nor an entry in the list.
    Names names = Decode(Multipart({{TextPart("dm7bit.txt", "7bit"), "line one\r\nline two\r\n"},
                                    {"Content-Type: text/plain\r\n", "unnamed part\r\n"}}),
                         &sender);
    EXPECT_EQ(Names{"dm7bit.txt"}, names);
    EXPECT_EQ("line one\r\nline two\r\n", testenv::ReadFile("dm7bit.txt"));
    EXPECT_EQ(" Room 4 <room4@hall.test>", sender);
}

TEST(DeMimeFile, QuotedPrintableIsDecoded) {
    Names names = Decode(
        Multipart({{TextPart("dmqp.txt", "Quoted-Printable"),
                    "a=3Db =3d c=\r\njoined=\r\n here\r\nodd =ZZ and =4\r\nend=C3=A9\r\n"}}));
    EXPECT_EQ(Names{"dmqp.txt"}, names);
    EXPECT_EQ("a=b = cjoined here\r\nodd =ZZ and =4\r\nend\xC3\xA9\r\n",
              testenv::ReadFile("dmqp.txt"));
}

TEST(DeMimeFile, PartNamesChooseNoFolder) {
    struct Case {
        std::string name;
        std::string written;  // "" when the name is refused
    } cases[] = {
        {"..\\x\\a.txt", "a.txt"},
        {"../../dmup.txt", "dmup.txt"},
        {"/tmp/dmabs.txt", "dmabs.txt"},
        {"sub/dir/dmsub.txt", "dmsub.txt"},
        {"..", ""},
        {".", ""},
        {"dir/", ""},
        {"sub\\..", ""},
        {std::string("dm\0nul.txt", 10), ""},
    };
    for (const Case& c : cases) {
        // A new mark for each case keeps the refusal of an earlier name from satisfying this one.
        size_t mark = testenv::LogMark();
        Names names = Decode(Multipart({{TextPart(c.name, "7bit"), "content\r\n"}}));
        if (c.written.empty()) {
            EXPECT_EQ(Names(), names) << c.name;
            EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("Refused part name"))
                << c.name;
        } else {
            EXPECT_EQ(Names{c.written}, names) << c.name;
            EXPECT_EQ("content\r\n", testenv::ReadFile(c.written)) << c.name;
        }
    }
    EXPECT_FALSE(testenv::FileExists("x"));
    EXPECT_FALSE(testenv::FileExists("sub"));
    EXPECT_FALSE(testenv::FileExists(testenv::Root() + "/dmup.txt"));
}

TEST(DeMimeFile, ExistingFileIsNeverOverwritten) {
    ASSERT_TRUE(testenv::WriteFile("dmkeep.txt", "precious"));
    // The link points to a file that does not exist. An ordinary create would follow it and make
    // dmtarget.txt, while an exclusive create fails on the link itself.
    ASSERT_EQ(0, ::symlink("dmtarget.txt", "dmlink.txt"));
    size_t mark = testenv::LogMark();
    Names names = Decode(Multipart({{TextPart("dmkeep.txt", "7bit"), "new\r\n"},
                                    {TextPart("dmlink.txt", "7bit"), "new\r\n"},
                                    {TextPart("dmfresh.txt", "7bit"), "fresh\r\n"}}));
    EXPECT_EQ(Names{"dmfresh.txt"}, names);
    EXPECT_EQ("precious", testenv::ReadFile("dmkeep.txt"));
    EXPECT_FALSE(testenv::FileExists("dmtarget.txt"));
    // On Linux 17 is EEXIST, so the open failed because the name was taken and not for lack of
    // rights.
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("Unable to open dmkeep.txt\nerrno = 17"));
}

TEST(DeMimeFile, NestedMultipartWithLineFeedEnds) {
    // The inner multipart is the whole body of the first outer part. Its epilogue belongs to no
    // part, and after it the reader must return to the outer boundary to find dmlast.txt.
    std::string inner =
        "--=_inner\nContent-Type: text/plain; name=\"dmalt1.txt\"\nContent-Transfer-Encoding: "
        "7bit\n\nfirst\n--=_inner\nContent-Type: text/html;\n name=\"dmalt2.html\"\n"
        "Content-Transfer-Encoding: 7bit\n\n<p>second</p>\n--=_inner--\ninner epilogue\n";
    std::string mail = Multipart(
        {{"Content-Type: multipart/alternative; boundary=\"=_inner\"\n", inner},
         {"Content-Type: text/plain; name=\"dmlast.txt\"\nContent-Transfer-Encoding: 7bit\n",
          "last\n"}},
        "\n");
    EXPECT_EQ((Names{"dmalt1.txt", "dmalt2.html", "dmlast.txt"}), Decode(mail));
    EXPECT_EQ("first\n", testenv::ReadFile("dmalt1.txt"));
    EXPECT_EQ("<p>second</p>\n", testenv::ReadFile("dmalt2.html"));
    EXPECT_EQ("last\n", testenv::ReadFile("dmlast.txt"));
}

TEST(DeMimeFile, Base64PartGoesThroughTheExternalDecoder) {
    std::string bytes;
    // The factor 13 is odd, so 300 bytes cover each byte value, among them zero, CR and LF, which
    // a decoder working on text would spoil.
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 13 + 1);
    std::string encoded = Base64Encode(bytes.data(), bytes.size());
    std::string lines;
    // The 300 bytes become 400 characters: five lines of 76 and a last one of 20.
    for (size_t i = 0; i < encoded.size(); i += 76) lines += encoded.substr(i, 76) + "\r\n";
    Names names = Decode(Multipart(
        {{"Content-Type: text/plain\r\nContent-Transfer-Encoding: 7bit\r\n", "Scores.\r\n"},
         {"Content-Type: application/octet-stream; name=\"..\\dmscores.bin\"\r\n"
          "Content-Transfer-Encoding: base64\r\n",
          lines}}));
    EXPECT_EQ(Names{"dmscores.bin"}, names);
    EXPECT_EQ(bytes, testenv::ReadFile("dmscores.bin"));
}

TEST(DeMimeFile, Base64PartNeverReplacesAnExistingFile) {
    ASSERT_TRUE(testenv::WriteFile("dmkept.bin", "precious"));
    size_t mark = testenv::LogMark();
    Names names =
        Decode(Multipart({{"Content-Type: application/octet-stream; name=\"dmkept.bin\"\r\n"
                           "Content-Transfer-Encoding: base64\r\n",
                           "AAECAw==\r\n"}}));
    EXPECT_EQ(Names(), names);
    EXPECT_EQ("precious", testenv::ReadFile("dmkept.bin"));
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("Unable to decode mail.eml"));
}

TEST(DeMimeFile, MissingDecoderIsReported) {
    const std::string mail =
        Multipart({{"Content-Type: application/octet-stream; name=\"dmnodecoder.bin\"\r\n"
                    "Content-Transfer-Encoding: base64\r\n",
                    "AAECAw==\r\n"},
                   {TextPart("dmafter.txt", "7bit"), "after\r\n"}});
    size_t mark = testenv::LogMark();
    Names names;
    {
        // PATH names only the test root while the mail is decoded, so a decoder looked up by name
        // is not found there.
        testenv::ScopedEnv path("PATH", testenv::Root().c_str());
        names = Decode(mail);
    }
    // The part that could not be decoded is left out; the rest of the mail is still read.
    EXPECT_EQ(Names{"dmafter.txt"}, names);
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("UUdeviewing mail.eml"));
    EXPECT_NE(std::string::npos, log.find("Unable to decode mail.eml"));
    EXPECT_FALSE(testenv::FileExists("dmnodecoder.bin"));
}

TEST(DeMimeFile, UnreadableMailFile) {
    std::string sender;
    size_t mark = testenv::LogMark();
    // Called directly, since Decode would first create the mail file.
    EXPECT_EQ(Names(), DeMimeFile("no-such.eml", sender));
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("Unable to open file no-such.eml for de-mimeing 2"));
}

}  // namespace

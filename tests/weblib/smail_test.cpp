/*
 * Drives SMail against scripted SMTP peers and checks the commands, message texts and log lines
 * that result. HelpMail builds a mail aimed at a peer, Send talks to that peer, and the tests wait
 * until it is idle before they read what it recorded. Further tests cover refused steps, timeouts,
 * attachments, Base64 files and the spool path, which writes one file per recipient instead of
 * connecting. The last test sends to a separate server process and unpacks the stored mail again.
 */
#include "weblib/smail.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcpsocket.h"
#include "smtppeer.h"
#include "testlib/scopedenv.h"
#include "testlib/smtpserverprocess.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/base64.h"
#include "weblib/mime.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using testenv::ScopedEnv;
namespace fs = std::filesystem;

// The pattern includes the line end, so taking out a match leaves no empty line between the
// headers around it.
const char kDateLine[] = "Date: [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4}\r\n";

// A help mail as the tournament server makes it, aimed at the peer.
SMail HelpMail(const SmtpPeer& peer, const std::string& to, const std::string& body) {
    SMail mail;
    mail.SetFrom("office@hall.test");
    mail.SetTo(to);
    mail.SetSubject("Help Request");
    mail.SetBody(body);
    mail.SetPort(peer.Port());
    // Bounds the wait for each reply, so a peer that stops answering fails the test instead of
    // hanging it.
    mail.SetReplyTimeoutMs(5000);
    return mail;
}

// The message text without its Date line, which changes from run to run.
std::string WithoutDate(const std::string& message) {
    return std::regex_replace(message, std::regex(kDateLine), "");
}

TEST(SMail, OneRecipientGivesTheWholeDialogue) {
    SmtpPeer peer;
    SMail mail = HelpMail(peer, "coord@hall.test", "Room 4 needs a quizmaster");
    ASSERT_EQ(0, mail.Send("127.0.0.1"));
    // QUIT may still be on its way when Send returns, so the record is read only once the peer has
    // gone idle.
    ASSERT_TRUE(peer.WaitUntilIdle(5000));

    const std::string wire = peer.Received();
    // The match keeps iterators into wire, which is why wire is a named string that lives as long
    // as the match.
    std::smatch date;
    ASSERT_TRUE(std::regex_search(wire, date, std::regex(kDateLine))) << wire;
    // Compares the whole byte stream. The date line found above is put back in its place, and the
    // line with a single dot ends the message before QUIT.
    EXPECT_EQ(
        "HELO 127.0.0.1\r\n"
        "MAIL FROM:<office@hall.test>\r\n"
        "RCPT TO:<coord@hall.test>\r\n"
        "DATA\r\n"
        "To: coord@hall.test\r\n" +
            date.str() +
            "Subject: Help Request\r\n"
            "\r\n"
            "Room 4 needs a quizmaster"
            "\r\n.\r\n"
            "QUIT\r\n",
        wire);
    EXPECT_EQ("coord@hall.test", mail.GetTo());
}

TEST(SMail, EachRecipientGetsATransactionOnOneConnection) {
    // Both the semicolon and the comma split the list, and empty entries are dropped, so two
    // leading semicolons still give one recipient.
    struct Case {
        const char* to;
        std::vector<std::string> recipients;
    } cases[] = {
        {"b@y;c@z", {"b@y", "c@z"}},
        {"b@y,c@z;d@w", {"b@y", "c@z", "d@w"}},
        {";;b@y", {"b@y"}},
        {"b@y; c@z", {"b@y", " c@z"}},  // the blank is passed on
    };
    for (const Case& c : cases) {
        SmtpPeer peer;
        SMail mail = HelpMail(peer, c.to, "text");
        EXPECT_EQ(0, mail.Send("127.0.0.1")) << c.to;
        ASSERT_TRUE(peer.WaitUntilIdle(5000));
        // HELO and QUIT appear once, while each recipient adds MAIL, RCPT and DATA: two recipients
        // make 1 + 2 * 3 + 1 = 8 commands.
        std::vector<std::string> expected = {"HELO 127.0.0.1"};
        for (const std::string& to : c.recipients) {
            expected.insert(expected.end(),
                            {"MAIL FROM:<office@hall.test>", "RCPT TO:<" + to + ">", "DATA"});
        }
        expected.push_back("QUIT");
        EXPECT_EQ(expected, peer.Commands()) << c.to;
        // The assertion stops here on a wrong count, since the loop below indexes the messages by
        // recipient.
        ASSERT_EQ(c.recipients.size(), peer.Messages().size()) << c.to;
        for (size_t i = 0; i < c.recipients.size(); ++i) {
            // Each message names just its own recipient in the To header, not the whole list.
            EXPECT_EQ(0u, peer.Messages()[i].find("To: " + c.recipients[i] + "\r\n")) << c.to;
        }
        // Walking through the recipients must leave the list on the mail as it was set.
        EXPECT_EQ(c.to, mail.GetTo());
    }
}

// Which step the peer refuses, and what the client must do next.
TEST(SMail, FailedTransactionIsResetAndTheWalkGoesOn) {
    // The commands leave out HELO, which the loop puts in front. After a failed step RSET clears
    // the transaction if another recipient follows; after the last one QUIT comes directly. The
    // field messages counts texts that reached the final dot, so the rejected first message still
    // counts and that case expects 2.
    struct Case {
        const char* name;
        const char* refusedLine;  // the peer refuses the first line equal to this
        const char* refusal;
        std::vector<std::string> commands;
        size_t messages;
    } cases[] = {
        {"second recipient refused",
         "RCPT TO:<c@z>",
         "550 no such user\r\n",
         {"MAIL FROM:<a@x>", "RCPT TO:<b@y>", "DATA", "MAIL FROM:<a@x>", "RCPT TO:<c@z>", "QUIT"},
         1},
        {"first recipient refused",
         "RCPT TO:<b@y>",
         "550 no such user\r\n",
         {"MAIL FROM:<a@x>", "RCPT TO:<b@y>", "RSET", "MAIL FROM:<a@x>", "RCPT TO:<c@z>", "DATA",
          "QUIT"},
         1},
        {"sender refused once",
         "MAIL FROM:<a@x>",
         "451 try later\r\n",
         {"MAIL FROM:<a@x>", "RSET", "MAIL FROM:<a@x>", "RCPT TO:<c@z>", "DATA", "QUIT"},
         1},
        {"DATA refused once",
         "DATA",
         "554 no data\r\n",
         {"MAIL FROM:<a@x>", "RCPT TO:<b@y>", "DATA", "RSET", "MAIL FROM:<a@x>", "RCPT TO:<c@z>",
          "DATA", "QUIT"},
         1},
        {"first message rejected",
         ".",
         "554 rejected\r\n",
         {"MAIL FROM:<a@x>", "RCPT TO:<b@y>", "DATA", "RSET", "MAIL FROM:<a@x>", "RCPT TO:<c@z>",
          "DATA", "QUIT"},
         2},
    };
    for (const Case& c : cases) {
        // Declared before the peer, whose callback refers to it, so it outlives the peer.
        bool refused = false;
        SmtpPeer peer([&refused, &c](const std::string& line) {
            // Refuses once only. The next recipient sends some of the same lines again, such as
            // DATA, and must then get the normal reply.
            if (!refused && line == c.refusedLine) {
                refused = true;
                return std::string(c.refusal);
            }
            return SmtpPeer::DefaultReply(line);
        });
        SMail mail = HelpMail(peer, "b@y;c@z", "text");
        mail.SetFrom("a@x");
        size_t mark = testenv::LogMark();
        // One failed recipient makes the whole call return -1, even though the peer accepted the
        // message for the other one.
        EXPECT_EQ(-1, mail.Send("127.0.0.1")) << c.name;
        ASSERT_TRUE(peer.WaitUntilIdle(5000));
        std::vector<std::string> expected = c.commands;
        expected.insert(expected.begin(), "HELO 127.0.0.1");
        EXPECT_EQ(expected, peer.Commands()) << c.name;
        EXPECT_EQ(c.messages, peer.Messages().size()) << c.name;
        // The log must show the server's own reply text right after the failure line.
        EXPECT_NE(std::string::npos,
                  testenv::LogSince(mark).find(std::string("Check Reply failure\n") + c.refusal))
            << c.name;
    }
}

TEST(SMail, ConnectionLostInsideDataEndsTheDialogue) {
    // Closes the connection at the final dot, so the client never learns whether the first message
    // was accepted.
    SmtpPeer peer([](const std::string& line) {
        return line == "." ? std::string(SmtpPeer::kClose) : SmtpPeer::DefaultReply(line);
    });
    SMail mail = HelpMail(peer, "b@y;c@z", "text");
    size_t mark = testenv::LogMark();
    EXPECT_EQ(-1, mail.Send("127.0.0.1"));
    ASSERT_TRUE(peer.WaitUntilIdle(5000));
    // With the connection gone, neither RSET nor QUIT follows and the second recipient is not
    // tried; the log names it as not sent instead.
    std::vector<std::string> expected = {"HELO 127.0.0.1", "MAIL FROM:<office@hall.test>",
                                         "RCPT TO:<b@y>", "DATA"};
    EXPECT_EQ(expected, peer.Commands());
    std::string log = testenv::LogSince(mark);
    // The 0 is what recv returns when the other side has closed the connection.
    EXPECT_NE(std::string::npos, log.find("Error during call to recv() end-message: 0"));
    EXPECT_NE(std::string::npos, log.find("Unable to talk to SMTP server 127.0.0.1\n"));
    EXPECT_NE(std::string::npos, log.find("Mail not sent to c@z"));
}

TEST(SMail, BodyTextCannotEndTheMessage) {
    // SMTP ends a message at a line holding a single dot, so a body line that starts with a dot
    // gets one more: one dot becomes two, and the two dots of the last case become three. Lone
    // line feeds and lone returns become full line ends, while existing full line ends are not
    // doubled.
    struct Case {
        const char* body;
        const char* wire;
    } cases[] = {
        {"plain", "plain"},
        {"one\ntwo\n", "one\r\ntwo\r\n"},
        {"one\r\ntwo", "one\r\ntwo"},
        {"lone\rreturn", "lone\r\nreturn"},
        {"ends with return\r", "ends with return\r\n"},
        {"a\n.\nb", "a\r\n..\r\nb"},
        {".first", "..first"},
        {"a\r\n.\r\nMAIL FROM:<x@evil>\r\nQUIT\r\n", "a\r\n..\r\nMAIL FROM:<x@evil>\r\nQUIT\r\n"},
        {"a\n..\n", "a\r\n...\r\n"},
    };
    for (const Case& c : cases) {
        SmtpPeer peer;
        SMail mail = HelpMail(peer, "b@y", c.body);
        EXPECT_EQ(0, mail.Send("127.0.0.1")) << c.body;
        ASSERT_TRUE(peer.WaitUntilIdle(5000));
        ASSERT_EQ(1u, peer.Messages().size()) << c.body;
        // The added line end belongs to the closing dot sequence, so a body that already ends its
        // last line is followed by an empty one.
        EXPECT_EQ(std::string("To: b@y\r\nSubject: Help Request\r\n\r\n") + c.wire + "\r\n",
                  WithoutDate(peer.Messages()[0]))
            << c.body;
        // If a dot line in the body got through unchanged, the message would end there and the
        // rest would be taken for commands, giving more than five.
        EXPECT_EQ(5u, peer.Commands().size()) << c.body;  // HELO, MAIL, RCPT, DATA, QUIT
    }
}

TEST(SMail, HeaderTextsThatCouldEndALineAreRefused) {
    // A line end inside a field could start a header or command of its own, and an angle bracket
    // could close an address early. Either one makes the mail be refused as a whole, in the
    // subject as well. The field refused holds the word the log uses for the part that was turned
    // down.
    struct Case {
        const char* from;
        const char* to;
        const char* subject;
        const char* refused;
    } cases[] = {
        {"a@x\r\nRCPT TO:<evil@x>", "b@y", "s", "sender"},
        {"a@x>", "b@y", "s", "sender"},
        {"a@x", "b@y\nBcc: evil@x", "s", "recipient"},
        {"a@x", "b@y>;<c@z", "s", "recipient"},
        {"a@x", "b@y", "Help\r\nBcc: evil@x", "subject"},
        {"a@x", "b@y", "Help\r", "subject"},
        {"a@x", "b@y", "<Help>", "subject"},
    };
    for (const Case& c : cases) {
        SmtpPeer peer;
        SMail mail = HelpMail(peer, c.to, "text");
        mail.SetFrom(c.from);
        mail.SetSubject(c.subject);
        size_t mark = testenv::LogMark();
        EXPECT_EQ(-1, mail.Send("127.0.0.1")) << c.refused;
        EXPECT_NE(std::string::npos,
                  testenv::LogSince(mark).find(std::string("Mail refused: its ") + c.refused))
            << c.refused;
        // Spooling applies the same check as sending, and the refused mail stays marked as unsent.
        EXPECT_EQ(-1, mail.SpoolToRecipients()) << c.refused;
        EXPECT_TRUE(mail.IsUnsent());
        ASSERT_TRUE(peer.WaitUntilIdle(5000));
        // Not even HELO goes out, so the check comes before the dialogue starts.
        EXPECT_EQ("", peer.Received()) << c.refused;
    }
}

TEST(SMail, SilentServerTimesOut) {
    // This peer sends no greeting and answers nothing, so the client sits in its first read until
    // the reply limit runs out.
    SmtpPeer peer([](const std::string&) { return std::string(); }, {});
    SMail mail = HelpMail(peer, "b@y", "text");
    mail.SetReplyTimeoutMs(2000);
    size_t mark = testenv::LogMark();
    Clock::time_point start = Clock::now();
    EXPECT_EQ(-1, mail.Send("127.0.0.1"));
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The lower bound lies just under the limit of 2000 ms and proves that the client really
    // waits; the upper one leaves room for a slow machine.
    EXPECT_GE(seconds, 1.9);
    EXPECT_LT(seconds, 10.0);
    std::string log = testenv::LogSince(mark);
    // The -2 marks a timeout, unlike the 0 logged when the peer closes the connection.
    EXPECT_NE(std::string::npos, log.find("Error during call to recv() Reply: -2"));
    EXPECT_NE(std::string::npos, log.find("Unable to talk to SMTP server 127.0.0.1"));
}

TEST(SMail, MultiLineGreetingInPiecesKeepsRepliesInStep) {
    // A hyphen after the code means that more lines follow, and a blank marks the last one. A
    // client that took each line for a full reply would be two answers behind for the rest of the
    // dialogue.
    SmtpPeer peer(SmtpPeer::DefaultReply,
                  {"220-hall.test welcomes you\r\n", "220-and\r\n", "220 ready\r\n"});
    SMail mail = HelpMail(peer, "b@y", "text");
    EXPECT_EQ(0, mail.Send("127.0.0.1"));
    ASSERT_TRUE(peer.WaitUntilIdle(5000));
    EXPECT_EQ(1u, peer.Messages().size());
}

TEST(SMail, UnknownHostAndRefusedConnection) {
    size_t mark = testenv::LogMark();
    SMail mail;
    mail.SetTo("b@y");
    mail.SetConnectTimeoutMs(2000);
    // The top-level name invalid is reserved and does not resolve, so this fails at the lookup,
    // before any connection.
    EXPECT_EQ(-1, mail.Send("no-such-host.invalid"));
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("Cannot find mail server no-such-host.invalid"));

    // A port that was just free has no listener.
    TcpListener listener;
    // Port 0 lets the system choose a free port, whose number is read before the listener closes.
    ASSERT_EQ(0, listener.Listen("127.0.0.1", 0));
    int port = listener.Port();
    listener.Close();
    mail.SetPort(port);
    // Set again, so the search below cannot match text from the first attempt.
    mark = testenv::LogMark();
    EXPECT_EQ(-1, mail.Send("127.0.0.1"));
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("Unable to connect to server socket: 127.0.0.1"));
}

TEST(SMail, ConnectThatDoesNotCompleteIsBounded) {
    // A listener whose queue is full drops new connection requests, so connecting hangs
    // the way it does towards an unreachable host.
    TcpListener listener;
    ASSERT_EQ(0, listener.Listen("127.0.0.1", 0, 0));
    // Nothing accepts these connections, so they fill the queue and stay open until the test ends.
    // Those that find it full cannot complete, hence the short limit of 200 ms for each.
    std::vector<TcpSocket> fillers(4);
    for (TcpSocket& filler : fillers) {
        filler.Connect("127.0.0.1", std::to_string(listener.Port()), 200);
    }
    SMail mail;
    mail.SetTo("b@y");
    mail.SetPort(listener.Port());
    mail.SetConnectTimeoutMs(1000);
    mail.SetReplyTimeoutMs(1000);
    size_t mark = testenv::LogMark();
    Clock::time_point start = Clock::now();
    EXPECT_EQ(-1, mail.Send("127.0.0.1"));
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Far below the time the system itself keeps retrying a connection, so the limit of one second
    // must be what ended the attempt.
    EXPECT_LT(seconds, 5.0);
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("Unable to connect to server socket: 127.0.0.1"));
}

TEST(SMail, AttachmentsAreBase64PartsOfAMultipartMessage) {
    std::string bytes;
    // 100 bytes need two Base64 lines, a full one of 57 bytes and one of 43. The first byte is
    // zero, so the content cannot be handled as terminated text.
    for (int i = 0; i < 100; ++i) bytes += static_cast<char>(i * 7);
    ASSERT_TRUE(testenv::WriteFile("scores.bin", bytes));
    // The upper-case extension must still be recognised as a zip file, with its own content type
    // and a disposition header.
    ASSERT_TRUE(testenv::WriteFile("results.ZIP", "PK"));

    SmtpPeer peer;
    SMail mail = HelpMail(peer, "b@y", "See the files.");
    mail.AddAttachment("scores.bin");
    // Given with its folder, of which nothing may appear in the name fields of the part.
    mail.AddAttachment(testenv::WorkFolder() + "/results.ZIP");
    ASSERT_EQ(0, mail.Send("127.0.0.1"));
    ASSERT_TRUE(peer.WaitUntilIdle(5000));
    ASSERT_EQ(1u, peer.Messages().size());
    std::string message = WithoutDate(peer.Messages()[0]);
    std::smatch number;
    // The number in the boundary is not known beforehand, so it is taken from the message and used
    // in the expected text.
    ASSERT_TRUE(std::regex_search(message, number, std::regex("part0_([0-9]+)_boundary")));
    // A delimiter line is the declared boundary with two more hyphens in front, seven instead of
    // five; the closing one has two at its end as well.
    const std::string delimiter = "-------part0_" + number[1].str() + "_boundary";
    // The body is part 0 and the attachments count up from 1 in the order they were added. The two
    // bytes PK encode to three characters and one padding sign.
    EXPECT_EQ(
        "Mime-Version: 1.0\r\n"
        "To: b@y\r\n"
        "Subject: Help Request\r\n"
        "Content-type: multipart/mixed; boundary=\"-----part0_" +
            number[1].str() +
            "_boundary\"\r\n"
            "\r\n"
            "This is a multi-part message in MIME format.\r\n"
            "\r\n" +
            delimiter +
            "\r\n"
            "Content-ID: <0>\r\n"
            "Content-type: text/plain; charset=US-ASCII\r\n"
            "\r\n"
            "See the files.\r\n"
            "\r\n" +
            delimiter +
            "\r\n"
            "Content-ID: <1>\r\n"
            "Content-type: application/applesingle;\r\n"
            "\tname=\"scores.bin\"\r\n"
            "Content-transfer-encoding: base64\r\n"
            "\r\n" +
            Base64Encode(bytes.data(), 57) + "\r\n" + Base64Encode(bytes.data() + 57, 43) +
            "\r\n"
            "\r\n"
            "\r\n" +
            delimiter +
            "\r\n"
            "Content-ID: <2>\r\n"
            "Content-type: application/x-zip-compressed;\r\n"
            "\tname=\"results.ZIP\"\r\n"
            "Content-transfer-encoding: base64\r\n"
            "Content-Disposition: inline;\r\n"
            "\tfilename=\"results.ZIP\"\r\n"
            "\r\n"
            "UEs=\r\n" +
            delimiter + "--\r\n\r\n",
        message);
    // No encoded work file may remain after the send.
    EXPECT_FALSE(testenv::FileExists("base64.001"));
}

TEST(SMail, AttachmentThatCannotBeEncodedAbandonsTheMessage) {
    SmtpPeer peer;
    SMail mail = HelpMail(peer, "b@y", "text");
    mail.AddAttachment("missing.bin");
    size_t mark = testenv::LogMark();
    // The message is already under way when the file turns out to be missing, so the client leaves
    // out the final dot and no mail with a lost part is delivered.
    EXPECT_EQ(-1, mail.Send("127.0.0.1"));
    ASSERT_TRUE(peer.WaitUntilIdle(5000));
    EXPECT_TRUE(peer.Messages().empty());  // never ended, so never delivered
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("Unable to open file missing.bin\nErrno: 2"));
    EXPECT_NE(std::string::npos, log.find("Fault during base64 conversion -1"));
}

TEST(SMail, AppendBodyFromFile) {
    ASSERT_TRUE(testenv::WriteFile("note.txt", "line one\nline two\n"));
    SmtpPeer peer;
    SMail mail = HelpMail(peer, "b@y", "Start\n");
    EXPECT_EQ(0, mail.AppendBodyFromFile("note.txt"));
    mail.AppendBody("tail");
    mail.AppendBody(std::string("!"));
    // Takes only the first of the two characters, so the body ends with a single question mark.
    mail.AppendBody("??", 1);
    size_t mark = testenv::LogMark();
    // A failed append must leave the body as it was, which the exact text checked at the end
    // confirms.
    EXPECT_EQ(-1, mail.AppendBodyFromFile("absent.txt"));
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("Unable to open file absent.txt"));
    ASSERT_EQ(0, mail.Send("127.0.0.1"));
    ASSERT_TRUE(peer.WaitUntilIdle(5000));
    ASSERT_EQ(1u, peer.Messages().size());
    // The empty line before Start ends the headers, so nothing may come between them and the body.
    // The line feeds read from the file have become full line ends.
    EXPECT_NE(std::string::npos,
              peer.Messages()[0].find("\r\n\r\nStart\r\nline one\r\nline two\r\ntail!?\r\n"));
}

TEST(Base64EncodeFile, LinesOfSeventySixCharacters) {
    // 1000 bytes are 17 lines of 57 bytes and 31 bytes more, which give 44 characters.
    std::vector<size_t> longFile(17, 76);
    longFile.push_back(44);
    // An empty source still gives one empty line, while 57 bytes fill a line exactly and add no
    // empty line after it. One byte more starts a second line of four characters.
    struct Case {
        size_t size;
        std::vector<size_t> lineLengths;
    } cases[] = {
        {0, {0}},   {1, {4}},      {2, {4}},        {3, {4}},
        {57, {76}}, {58, {76, 4}}, {114, {76, 76}}, {1000, longFile},
    };
    for (const Case& c : cases) {
        std::string bytes;
        for (size_t i = 0; i < c.size; ++i) bytes += static_cast<char>((i * 31 + 7) & 0xff);
        ASSERT_TRUE(testenv::WriteFile("source.bin", bytes));
        ASSERT_EQ(0, Base64EncodeFile("source.bin", "encoded.txt"));
        std::string text = testenv::ReadFile("encoded.txt");
        ASSERT_FALSE(text.empty());
        EXPECT_EQ('\n', text.back()) << c.size;
        std::vector<size_t> lengths;
        std::string decoded;
        size_t start = 0;
        // Walks through the text line by line and needs a line feed after the last line too. Each
        // line can be decoded by itself, because a full one holds whole groups: 76 / 4 = 19.
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            lengths.push_back(end - start);
            decoded += Base64Decode(text.substr(start, end - start));
        }
        EXPECT_EQ(c.lineLengths, lengths) << c.size;
        EXPECT_EQ(bytes, decoded) << c.size;
    }
}

TEST(Base64EncodeFile, MissingSourceOrTargetFolder) {
    size_t mark = testenv::LogMark();
    EXPECT_EQ(-1, Base64EncodeFile("nothing.bin", "out.txt"));
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("Unable to open file nothing.bin\nErrno: 2"));
    // A missing source must not leave an empty target behind.
    EXPECT_FALSE(testenv::FileExists("out.txt"));
    ASSERT_TRUE(testenv::WriteFile("there.bin", "x"));
    mark = testenv::LogMark();
    EXPECT_EQ(-1, Base64EncodeFile("there.bin", "no/folder/out.txt"));
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("Unable to open file no/folder/out.txt\nErrno: 2"));
}

// Returns the paths in sorted order, since a directory walk has no fixed one. The error code form
// does not throw when the folder cannot be opened, so callers get an empty list.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Spool files are built in the working folder and then copied to the outbound folder, so a file
// found here is one that was not cleaned up.
std::vector<std::string> SpoolTemporaries() {
    std::vector<std::string> found;
    for (const std::string& file : FilesIn(".")) {
        if (fs::path(file).extension() == ".out") found.push_back(file);
    }
    return found;
}

TEST(SMailSpool, OneFilePerRecipient) {
    const std::string spool = testenv::Root() + "/spool-env";
    // Spooling does not create this folder, so it has to exist beforehand.
    fs::create_directories(spool + "/outbound");
    ScopedEnv env("MAILSPOOL", spool.c_str());
    SMail mail;
    mail.SetFrom("office@hall.test");
    mail.SetTo("b@y;c@z");
    mail.SetSubject("Help Request");
    mail.SetBody("Room 4 needs a quizmaster\n.\nthanks");
    EXPECT_TRUE(mail.IsUnsent());
    ASSERT_EQ(0, mail.SpoolToRecipients());
    // Spooling to all recipients counts as sending, so the mail is no longer unsent, and the
    // recipient list is unchanged.
    EXPECT_FALSE(mail.IsUnsent());
    EXPECT_EQ("b@y;c@z", mail.GetTo());

    std::vector<std::string> files = FilesIn(spool + "/outbound");
    ASSERT_EQ(2u, files.size());
    std::vector<std::string> recipients;
    for (const std::string& file : files) {
        EXPECT_TRUE(
            std::regex_match(fs::path(file).filename().string(), std::regex("[a-z0-9]{8}\\.out")))
            << file;
        std::string text = testenv::ReadFile(file);
        std::smatch parts;
        // A spool file opens with the bare sender and recipient, followed by the headers. Lines
        // end in plain line feeds and the lone dot is not doubled, as that belongs to the SMTP
        // dialogue.
        ASSERT_TRUE(std::regex_match(
            text, parts,
            std::regex("office@hall.test\n([bc]@[yz])\nDate: [^\n]+ [0-9]{4}\n"
                       "Subject: Help Request\n\nRoom 4 needs a quizmaster\n.\nthanks\n")))
            << text;
        recipients.push_back(parts[1]);
    }
    // The file names do not tell which recipient was written first, so the order is settled here.
    std::sort(recipients.begin(), recipients.end());
    EXPECT_EQ((std::vector<std::string>{"b@y", "c@z"}), recipients);
    EXPECT_TRUE(SpoolTemporaries().empty());
}

TEST(SMailSpool, FolderChoice) {
    const std::string set = testenv::Root() + "/spool-set";
    const std::string fromEnv = testenv::Root() + "/spool-var";
    // On Linux the default path is a relative one, because d: is an ordinary folder name there, so
    // it ends up below the working folder.
    const std::string fallback = testenv::WorkFolder() + "/d:/work/mail";
    for (const std::string& folder : {set, fromEnv, fallback}) {
        fs::create_directories(folder + "/outbound");
    }
    // The folder set on the mail wins over the MAILSPOOL variable, and the default is used when
    // neither names one.
    struct Case {
        const char* set;
        const char* env;
        std::string expected;
    } cases[] = {
        {"", nullptr, fallback},
        {"", "", fallback},
        {"", fromEnv.c_str(), fromEnv},
        {set.c_str(), fromEnv.c_str(), set},
    };
    for (const Case& c : cases) {
        ScopedEnv env("MAILSPOOL", c.env);
        SMail mail;
        mail.SetTo("b@y");
        mail.SetSpoolFolder(c.set);
        // The first two cases write to the same folder, so the test checks for growth by one and
        // not for a total.
        size_t before = FilesIn(c.expected + "/outbound").size();
        ASSERT_EQ(0, mail.WriteSpoolFile()) << c.expected;
        EXPECT_EQ(before + 1, FilesIn(c.expected + "/outbound").size()) << c.expected;
    }
}

TEST(SMailSpool, MissingOutboundFolderKeepsTheTemporaryFile) {
    SMail mail;
    mail.SetTo("b@y");
    mail.SetSpoolFolder(testenv::Root() + "/no-spool");
    size_t mark = testenv::LogMark();
    EXPECT_EQ(-1, mail.WriteSpoolFile());
    EXPECT_TRUE(mail.IsUnsent());
    std::smatch names;
    std::string log = testenv::LogSince(mark);
    // The log names both ends of the failed copy, and the first name leads to the file that was
    // kept.
    ASSERT_TRUE(std::regex_search(log, names, std::regex("Unable to copy file (\\S+) to (\\S+)")))
        << log;
    EXPECT_EQ(0u, names[2].str().find(testenv::Root() + "/no-spool/outbound/"));
    EXPECT_TRUE(testenv::FileExists(names[1]));
    // Removed here because a leftover file would fail the check for spool temporaries if that test
    // ran later.
    fs::remove(names[1].str());
}

TEST(SMailSpool, AttachmentsInTheSpoolFile) {
    const std::string spool = testenv::Root() + "/spool-mime";
    fs::create_directories(spool + "/outbound");
    ASSERT_TRUE(testenv::WriteFile("spool.bin", "abcd"));
    SMail mail;
    mail.SetFrom("a@x");
    mail.SetTo("b@y");
    mail.SetSpoolFolder(spool);
    mail.SetBody("text");
    mail.AddAttachment("gone.bin");  // left out, the rest is still spooled
    mail.AddAttachment("spool.bin");
    size_t mark = testenv::LogMark();
    ASSERT_EQ(0, mail.WriteSpoolFile());
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("Fault during base64 conversion -1"));
    std::vector<std::string> files = FilesIn(spool + "/outbound");
    ASSERT_EQ(1u, files.size());
    std::string text = testenv::ReadFile(files[0]);
    std::smatch number;
    ASSERT_TRUE(std::regex_search(text, number, std::regex("part0_([0-9]+)_boundary")));
    const std::string delimiter = "-------part0_" + number[1].str() + "_boundary";
    EXPECT_EQ("a@x\nb@y\nMime-Version: 1.0\n", text.substr(0, text.find("Date: ")));
    // The missing file leaves no gap in the numbering: spool.bin was added second but gets
    // Content-ID 1. Its bytes abcd encode to YWJjZA==, where abc gives the first four characters
    // and d the rest.
    EXPECT_EQ("Content-type: multipart/mixed; boundary=\"-----part0_" + number[1].str() +
                  "_boundary\"\n\nThis is a multi-part message in MIME format.\n\n" + delimiter +
                  "\nContent-ID: <0>\nContent-type: text/plain; charset=US-ASCII\n\ntext\n"
                  "\n\n" +
                  delimiter +
                  "\nContent-ID: <1>\nContent-type: application/applesingle;\n\tname="
                  "\"spool.bin\"\nContent-transfer-encoding: base64\n\nYWJjZA==\n" +
                  delimiter + "--\n",
              text.substr(text.find("Content-type: multipart")));
    // Returns belong to the dialogue with a server; the spool file has line feeds only.
    EXPECT_EQ(std::string::npos, text.find('\r'));
}

TEST(SMail, RealServerReceivesTheAttachmentIntact) {
    const int port = testenv::SmtpServerProcess::FreePort();
    const std::string maildir = testenv::Root() + "/maildir";
    testenv::SmtpServerProcess server(port, maildir);
    ASSERT_TRUE(server.WaitReady()) << "aiosmtpd (Debian package python3-aiosmtpd) did not start";

    std::string bytes;
    // The added i / 256 shifts the pattern after every 256 bytes, so a lost or repeated block
    // would change the data.
    for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 131 + i / 256) & 0xff);
    // The source gets a folder of its own because the attachment is unpacked as rtscores.bin in
    // the working folder; in one place, the comparison could end up reading the source itself.
    fs::create_directories("outgoing");
    ASSERT_TRUE(testenv::WriteFile("outgoing/rtscores.bin", bytes));
    SMail mail;
    mail.SetFrom("office@hall.test");
    mail.SetTo("coord@hall.test");
    mail.SetSubject("Scores");
    mail.SetBody("The scores are attached.\n");
    mail.AddAttachment("outgoing/rtscores.bin");
    mail.SetPort(port);
    mail.SetReplyTimeoutMs(10000);
    ASSERT_EQ(0, mail.Send("127.0.0.1"));

    // In a Maildir, newly delivered mail lies in the subfolder new.
    std::vector<std::string> received = FilesIn(maildir + "/new");
    ASSERT_EQ(1u, received.size());
    std::string sender;
    EXPECT_EQ(std::vector<std::string>{"rtscores.bin"}, DeMimeFile(received[0], sender));
    // Compared inside EXPECT_TRUE, so a mismatch does not print thousands of binary bytes.
    EXPECT_TRUE(bytes == testenv::ReadFile("rtscores.bin"));
    EXPECT_NE(std::string::npos, testenv::ReadFile(received[0]).find("The scores are attached."));
}

}  // namespace

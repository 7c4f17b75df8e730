/*
 * Exercises a room's help chat window against a real tournament server and against scripted peers
 * on the loopback address. Sent lines are read back from the global job queue, and polled chat
 * from the response field. PollChat is called by hand in place of a timer, while the chat client
 * fetches on a worker, so a test waits for the client to be idle before it looks. The room model's
 * IP name decides which server is polled, and the queue, the controller pointer and the chat text
 * are shared by the process and reset around each test.
 */
#include "dialogs/helpmsgdialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controller/chatclient.h"
#include "controller/nazarenecontroller.h"
#include "dialogs/roomtestsupport.h"
#include "servlets/chatservlet.h"
#include "servlets/servlettestserver.h"
#include "support/jobhandler.h"
#include "support/jobinfo.h"
#include "support/scriptedpeer.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/scopedshortwaits.h"
#include "testlib/screenshot.h"
#include "testlib/testfiles.h"
#include "utils/wxtext.h"
#include "weblib/http.h"
#include "weblib/httpserver.h"

namespace {

using roomtest::Click;
using Strings = std::vector<std::string>;

// An upper limit for a stuck worker; a wait ends as soon as the client is idle.
constexpr int kIdleWaitMs = 30000;
constexpr char kTitle[] = "RallyHall Send Message";

// The messages of the help requests queued so far, in order.
Strings QueuedHelpMessages() {
    Strings messages;
    // Held for the whole walk, since other threads may add or take jobs meanwhile.
    std::lock_guard<RHMutex> lock(gJobMutex);
    for (const auto& job : gJobQueue) {
        const std::string url = job->GetParm(0);
        if (url.find("/helpmsg?") == std::string::npos) continue;
        // The 5 skips "&msg=" itself. From "...&msg=hello&ts=1" this cuts "hello", still
        // URL-encoded; the message must stand between these two parameters.
        const size_t from = url.find("&msg=") + 5;
        messages.push_back(url.substr(from, url.find("&ts=", from) - from));
    }
    return messages;
}

// A room ("Room 2") at question 4 whose tournament server is set by each test.
class HelpMsgDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        gController = &controller_;
        model_.SetRoom("Room 2");
        model_.SetCurrentQuestion(4);
        ChatServlet::ClearChatText();
        parent_ = new wxFrame(nullptr, wxID_ANY, "room");
    }
    // The server goes first, while the database and controller of the room are still there. The
    // global pointer is cleared because the controller is a member that dies with the fixture.
    void TearDown() override {
        server_.reset();
        parent_->Destroy();
        DiscardAllJobs();
        gController = nullptr;
        ChatServlet::ClearChatText();
    }

    // Starts the tournament server, wired as the program wires it, in the room's process on
    // the room's database, with a chat servlet that mails nothing; its port.
    int StartChatServer() {
        // Registered before the office registers its own: the first registration stays.
        if (FindServlet("/chat_handler") == nullptr) {
            RegisterServlet(
                "/chat_handler",
                new ChatServlet([](const std::string&, const std::string&, const std::string&) {}));
        }
        servlettest::TestServerOptions options;
        options.jobPassesByTest = true;
        options.roomInSameProcess = true;
        server_ = std::make_unique<servlettest::TestServer>(database_.Path(), options);
        return server_->Port();
    }
    void StopChatServer() { server_.reset(); }

    // Ticks until the poll asked for has come back and been shown.
    static void PollOnce(HelpMsgDialog& dialog) {
        // The first tick of a round starts the request and the loop supplies the rest: with a
        // period of 20 that is 1 + 19 ticks. The next call, or a single PollChat, therefore starts
        // a new request. A failed ASSERT leaves only this helper, not the test that called it.
        dialog.PollChat();
        ASSERT_TRUE(dialog.GetChatClient().WaitUntilIdle(kIdleWaitMs));
        for (int tick = 1; tick < HelpMsgDialog::kPollEvery; ++tick) dialog.PollChat();
    }
    static std::string Shown(HelpMsgDialog& dialog) {
        return FromWx(dialog.GetResponseText()->GetValue());
    }

    // Declared first so that settings and database exist before the model and controller are
    // built, and outlive them on the way down.
    testenv::ScopedConfig settings_{"[RallyHall]\n"};
    testenv::ScopedDatabase database_;
    ScopedShortWaits waits_;
    roomtest::RoomModel model_;
    NazareneController controller_;
    wxFrame* parent_ = nullptr;
    std::unique_ptr<servlettest::TestServer> server_;
};

TEST_F(HelpMsgDialogTest, ASentLineAppearsInThePolledChat) {
    const int port = StartChatServer();
    ASSERT_GT(port, 0);
    model_.SetIpName("127.0.0.1:" + std::to_string(port));
    HelpMsgDialog dialog(parent_, wxID_ANY, kTitle);
    dialog.SetPolling(true);
    // The placeholder shown until a reply has been accepted; the tests below use it to tell that a
    // poll changed nothing.
    EXPECT_EQ("<none>", Shown(dialog));

    dialog.GetMessageText()->SetValue("  hello  ");
    Click(&dialog, HelpMsgDialog::kSendId);
    EXPECT_EQ("", FromWx(dialog.GetMessageText()->GetValue()));
    // Enter in the message field sends as the button does; the server shows markup as text.
    dialog.GetMessageText()->SetValue("fish & <b>chips</b> <br/>");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, HelpMsgDialog::kMessageId);
    enter.SetEventObject(dialog.GetMessageText());
    dialog.GetMessageText()->ProcessWindowEvent(enter);
    ASSERT_TRUE(dialog.GetChatClient().WaitUntilIdle(kIdleWaitMs));
    // The spaces around the first line were trimmed. In the second a space became "+" and markup
    // characters became lower-case hex codes, such as "%26" for the ampersand.
    EXPECT_EQ((Strings{"hello", "fish+%26+%3cb%3echips%3c%2fb%3e+%3cbr%2f%3e"}),
              QueuedHelpMessages());

    PollOnce(dialog);
    const std::string chat = ChatServlet::GetChatText();
    ASSERT_NE(std::string::npos, chat.find("): hello")) << chat;
    // Each entry on a line of its own; the references the server wrote read as characters.
    const std::string shown = Shown(dialog);
    // The text begins with the line break that precedes the first entry, so position 0 is the
    // blank start and not the room's name.
    EXPECT_EQ(0u, shown.find("   \r\nRoom 2 (")) << shown;
    EXPECT_NE(std::string::npos, shown.find("): hello   \r\nRoom 2 (")) << shown;
    EXPECT_NE(std::string::npos, shown.find("): fish & <b>chips</b> <br/>\n")) << shown;
    EXPECT_NE("", testenv::SaveScreenshot(&dialog, "helpmsgdialog"));

    // Unchanged, or changed only in letter case: the view stays as it is.
    dialog.GetResponseText()->SetValue("kept");
    PollOnce(dialog);
    // The marker survives because the second poll brought the same chat; a rewrite of the view
    // would have erased it.
    EXPECT_EQ("kept", Shown(dialog));
    StopChatServer();
}

TEST_F(HelpMsgDialogTest, RepliesThatDoNotFitLeaveTheViewAsItIs) {
    // In the first case the header announces 10 * 1024 * 1024 bytes but only 4096 follow; in the
    // second it announces 100 and 7 follow.
    const struct {
        const char* name;
        std::string reply;
    } cases[] = {
        {"announces 10 MB",
         HttpReply("200 OK", "Content-Length: 10485760\r\n", std::string(4096, 'x'))},
        {"shorter than announced", HttpReply("200 OK", "Content-Length: 100\r\n", "<br/>R1")},
        {"no length", HttpReply("200 OK", "", "<br/>R1 (1:00): hi")},
        {"refused", HttpReply("400 Bad Request", "Content-Length: 2\r\n", "no")},
    };
    for (const auto& c : cases) {
        // The peer is made before the dialog and so outlives it. The reply is captured by
        // reference from the table, which outlives both.
        ScriptedPeer peer([&](const std::string&) { return c.reply; });
        model_.SetIpName("127.0.0.1:" + std::to_string(peer.Port()));
        HelpMsgDialog dialog(parent_, wxID_ANY, kTitle);
        dialog.SetPolling(true);
        PollOnce(dialog);
        EXPECT_EQ("<none>", Shown(dialog)) << c.name;
        // One request per round: a reply that is turned down is not asked for again at once.
        EXPECT_EQ(1u, peer.Requests().size()) << c.name;
    }
}

TEST_F(HelpMsgDialogTest, PollsEveryTwentiethTickWhilePollingIsOn) {
    ScriptedPeer peer(
        [](const std::string&) { return HttpReply("200 OK", "Content-Length: 4\r\n", "chat"); });
    model_.SetIpName("127.0.0.1:" + std::to_string(peer.Port()));
    HelpMsgDialog dialog(parent_, wxID_ANY, kTitle);
    // Two full periods with polling off must not produce a single request.
    for (int tick = 0; tick < 40; ++tick) dialog.PollChat();
    ASSERT_TRUE(dialog.GetChatClient().WaitUntilIdle(kIdleWaitMs));
    EXPECT_EQ(0u, peer.Requests().size());
    dialog.SetPolling(true);
    for (int round = 0; round < 3; ++round) {
        for (int tick = 0; tick < HelpMsgDialog::kPollEvery; ++tick) {
            dialog.PollChat();
            // Waiting after each tick keeps a due poll from meeting a client that is still busy,
            // so the count below is exact.
            ASSERT_TRUE(dialog.GetChatClient().WaitUntilIdle(kIdleWaitMs));
        }
    }
    EXPECT_EQ(3u, peer.Requests().size());
    EXPECT_EQ(0u, peer.Requests()[0].find("GET /chat_handler HTTP/1.0"));
    EXPECT_EQ("chat", Shown(dialog));
}

TEST_F(HelpMsgDialogTest, AServerThatIsGoneNeverHoldsTheWindow) {
    // Stopped: nothing listens on the port.
    const int port = StartChatServer();
    // Starting a server and stopping it again yields a port number that was valid a moment ago and
    // now has no listener.
    StopChatServer();
    model_.SetIpName("127.0.0.1:" + std::to_string(port));
    const std::string pollUrl = "http://127.0.0.1:" + std::to_string(port) + "/chat_handler";
    HelpMsgDialog dialog(parent_, wxID_ANY, kTitle);
    dialog.SetPolling(true);
    // Only log lines written after this point are counted: one for each of the two failed polls.
    const size_t mark = testenv::LogMark();
    PollOnce(dialog);
    PollOnce(dialog);
    EXPECT_EQ("<none>", Shown(dialog));
    const std::string log = testenv::LogSince(mark);
    EXPECT_EQ(2, testenv::CountOf(log, "Unable to open url " + pollUrl)) << log;

    // Reached but silent: the poll waits on the dialog's worker while the quizmaster's
    // clicks are answered at once.
    auto silent = std::make_unique<ScriptedPeer>(
        [](const std::string&) { return std::string(ScriptedPeer::kSilent); });
    model_.SetIpName("127.0.0.1:" + std::to_string(silent->Port()));
    dialog.PollChat();
    // Waits up to 3000 * 10 ms = 30 s for the request to arrive, so the click below really happens
    // while a poll is hanging.
    for (int i = 0; i < 3000 && silent->Requests().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(1u, silent->Requests().size());
    dialog.GetMessageText()->SetValue("anyone?");
    Click(&dialog, HelpMsgDialog::kSendId);
    EXPECT_EQ("", FromWx(dialog.GetMessageText()->GetValue()));
    EXPECT_EQ(Strings{"anyone%3f"}, QueuedHelpMessages());
    // Still busy after the click was handled, which proves that the click did not wait for the
    // poll.
    EXPECT_TRUE(dialog.GetChatClient().IsBusy());
    // Taking the peer away ends the silent connection and lets the worker finish.
    silent.reset();
    ASSERT_TRUE(dialog.GetChatClient().WaitUntilIdle(kIdleWaitMs));
    EXPECT_EQ("<none>", Shown(dialog));
}

TEST_F(HelpMsgDialogTest, DoneAndCancelSendOneEmptyHelpRequest) {
    model_.SetIpName("127.0.0.1:9");
    for (int id : {wxID_OK, wxID_CANCEL}) {
        // Empties the queue so that each pass counts just the request of its own dialog.
        DiscardAllJobs();
        HelpMsgDialog dialog(parent_, wxID_ANY, kTitle);
        wxTheApp->CallAfter([&] { Click(&dialog, id); });
        // Cancel ends the dialog with wxID_OK as well, so a caller cannot tell the two apart.
        EXPECT_EQ(wxID_OK, dialog.ShowModal()) << id;
        EXPECT_EQ(Strings{""}, QueuedHelpMessages()) << id;
    }
}

}  // namespace

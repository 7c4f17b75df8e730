#include "views/htmlwindow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filesys.h>
#include <wx/html/htmlcell.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/statusbr.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controller/genericcontroller.h"
#include "dialogs/roomtestsupport.h"
#include "support/scriptedpeer.h"
#include "testlib/scopedenv.h"
#include "testlib/scopedsettings.h"
#include "testlib/screenshot.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "utils/wxtext.h"
#include "views/htmlpage.h"
#include "views/httppagehandler.h"

namespace {

using testenv::ReadFile;
using testenv::WriteFile;

struct StartCase {
    bool useServer;
    std::string server;
    std::string start;
};

TEST(HtmlWindowStart, ServerStartPageOrTheLocalPage) {
    const StartCase cases[] = {
        {true, "192.168.1.5", "http://192.168.1.5"},
        {true, "127.0.0.1:6258", "http://127.0.0.1:6258"},
        {false, "192.168.1.5", "web/index.html"},
        {false, "", "web/index.html"},
    };
    for (const StartCase& c : cases) {
        EXPECT_EQ(c.start, HtmlWindow::StartAddress(c.useServer, c.server)) << c.server;
    }
}

TEST(HtmlWindowStart, TitleFormatKeepsTheAddressAsText) {
    EXPECT_EQ("Browser : web/index.html", FromWx(HtmlWindow::TitleFormat("web/index.html")));
    // A "%" of the address must not become a conversion when the page's title goes through.
    wxString format = HtmlWindow::TitleFormat("http://a/b%20c%s");
    EXPECT_EQ("Browser : http://a/b%%20c%%s", FromWx(format));
    EXPECT_EQ("Browser : http://a/b%20c%s", FromWx(wxString::Format(format, "Title")));
}

TEST(HtmlPageLinks, OnlyWebAddressesLeaveForTheBrowser) {
    const struct {
        const char* href;
        bool browser;
    } cases[] = {
        {"http://192.168.1.5/", true},
        {"https://example.org/a?b=c", true},
        {"second.html", false},
        {"web/index.html", false},
        {"file:///tmp/page.html", false},
        {"mailto:someone@example.org", false},
        {"#top", false},
        {"ftp://host/file", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.browser, HtmlPage::IsBrowserLink(c.href)) << c.href;
}

TEST(HttpPageHandler, ShowsPicturesByTheirBytesAndEverythingElseAsPages) {
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const struct {
        const char* location;
        std::string body;
        const char* mime;
    } cases[] = {
        {"http://192.168.1.5", "<html><body>Start</body></html>", "text/html"},
        {"http://host.example.org:8080/standings", "<p>Standings", "text/html"},
        {"http://h/list.php?x=a.png", "<html>", "text/html"},
        {"http://h/logo", png, "image/png"},
        {"http://h/logo.png", png, "image/png"},
        {"http://h/anim.gif", "GIF89a\x01\x00", "image/gif"},
        {"http://h/photo", "\xff\xd8\xff\xe0", "image/jpeg"},
        {"http://h/notes.TXT?v=2", "a < b", "text/plain"},
        {"http://h/empty", "", "text/html"},
        {"http://h/logo.png", "not a picture", "text/html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.mime, FromWx(HttpPageHandler::MimeTypeOf(c.location, c.body))) << c.location;
}

TEST(HttpPageHandler, BareServerAddressGoesByItsRootPage) {
    const struct {
        const char* location;
        const char* page;
    } cases[] = {
        {"http://192.168.1.5", "http://192.168.1.5/"},
        {"http://127.0.0.1:6258", "http://127.0.0.1:6258/"},
        {"http://h?x=1", "http://h/?x=1"},
        {"http://h#top", "http://h/#top"},
        {"http://h/", "http://h/"},
        {"http://h/dir/page.html?a=/b", "http://h/dir/page.html?a=/b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.page, FromWx(HttpPageHandler::PageLocation(c.location))) << c.location;
}

TEST(HttpPageHandler, FailurePageShowsTheAddressAsText) {
    std::string page = HttpPageHandler::FailurePage("http://h/<b>x</b>?a=1&b=2");
    EXPECT_NE(std::string::npos,
              page.find("Unable to open url http://h/&lt;b&gt;x&lt;/b&gt;?a=1&amp;b=2"));
    EXPECT_EQ(std::string::npos, page.find("<b>"));
}

// A small picture as a PNG file's bytes.
std::string PngBytes() {
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    wxImage image(40, 24);
    image.SetRGB(wxRect(0, 0, 40, 24), 200, 30, 30);
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The path of a request line "GET /<path> HTTP/1.0".
std::string RequestPath(const std::string& request) {
    size_t start = request.find(' ');
    size_t end = request.find(' ', start + 1);
    if (start == std::string::npos || end == std::string::npos) return request;
    return request.substr(start + 1, end - start - 1);
}

// The first cell of the page that links to href, or null.
const wxHtmlCell* FindLinkCell(const wxHtmlCell* cell, const wxString& href) {
    for (; cell != nullptr; cell = cell->GetNext()) {
        const wxHtmlLinkInfo* link = cell->GetLink();
        if (link != nullptr && link->GetHref() == href && cell->GetWidth() > 0) return cell;
        if (const wxHtmlCell* inner = FindLinkCell(cell->GetFirstChild(), href)) return inner;
    }
    return nullptr;
}

// A user's left click on the link to href: the button pressed and released over it, handed to
// the page as the toolkit hands it the mouse (the test binaries share one display, so input
// sent through the display server may land on another binary's window).
bool ClickLink(HtmlPage* page, const wxString& href) {
    const wxHtmlCell* cell = FindLinkCell(page->GetInternalRepresentation(), href);
    if (cell == nullptr) return false;
    wxPoint inside = cell->GetAbsPos() + wxPoint(cell->GetWidth() / 2, cell->GetHeight() / 2);
    wxPoint at = page->CalcScrolledPosition(inside);
    for (wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent mouse(type);
        mouse.SetEventObject(page);
        mouse.SetPosition(at);
        mouse.m_leftDown = type == wxEVT_LEFT_DOWN;
        page->ProcessWindowEvent(mouse);
        testenv::LetWindowsPaint();
    }
    return true;
}

// Stands in for the desktop's opener: "xdg-open" in a folder put first on PATH, which appends
// its argument count and each argument, one a line, to a record file.
class FakeBrowser {
  public:
    FakeBrowser() {
        ::mkdir(folder_.c_str(), 0755);
        const std::string script = folder_ + "/xdg-open";
        WriteFile(script,
                  "#!/bin/sh\n"
                  "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } >> \"" +
                      record_ + "\"\n");
        ::chmod(script.c_str(), 0755);
        ::unlink(record_.c_str());
        const char* path = std::getenv("PATH");
        path_ = std::make_unique<testenv::ScopedEnv>(
            "PATH", (folder_ + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str());
    }

    const std::string& Record() const { return record_; }
    // The record once it holds at least that many lines (the opener runs on a thread of its
    // own).
    std::string WaitForLines(int lines) const {
        for (int round = 0; round < 2000; ++round) {
            std::string text = ReadFile(record_);
            if (testenv::CountOf(text, "\n") >= lines) return text;
            wxTheApp->Yield(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ReadFile(record_);
    }

  private:
    const std::string folder_ = testenv::Root() + "/fakebrowser";
    const std::string record_ = folder_ + "/launches.txt";
    std::unique_ptr<testenv::ScopedEnv> path_;
};

class HtmlWindowTest : public testing::Test {
  public:
    // How the server answers for its start page.
    enum StartReply { kStartPage, kNotFound, kMoved };

  protected:
    void SetUp() override {
        gController = &controller_;
        ::mkdir("web", 0755);
    }
    void TearDown() override {
        if (frame_ != nullptr) frame_->Destroy();
        testenv::LetWindowsPaint();
        gController = nullptr;
    }

    HtmlWindow* Open() {
        frame_ = new HtmlWindow(wxID_ANY, "RallyHall Browser", wxPoint(20, 20), wxSize(820, 680));
        frame_->Show();
        testenv::LetWindowsPaint();
        return frame_;
    }

    std::vector<std::string> RequestedPaths() const {
        std::vector<std::string> paths;
        for (const std::string& request : peer_.Requests()) paths.push_back(RequestPath(request));
        return paths;
    }

    ScopedShortWaits waits_;
    testenv::ScopedConfig settings_{"[RallyHall]\n"};
    roomtest::RoomModel model_;
    GenericController controller_;
    FakeBrowser browser_;
    const std::string png_ = PngBytes();
    std::atomic<int> startReply_{kStartPage};
    ScriptedPeer peer_{[this](const std::string& request) {
        std::string path = RequestPath(request);
        if (path.rfind("/logo.png", 0) == 0 || path == "/pic.png")
            return HttpReply("200 OK",
                             "Content-Type: image/png\r\nContent-Length: " +
                                 std::to_string(png_.size()) + "\r\n",
                             png_);
        if (path == "/" && startReply_ == kMoved)
            return HttpReply("302 Found", "Location: " + peer_.Url("elsewhere") + "\r\n", "");
        if (path == "/" && startReply_ == kStartPage)
            return HttpReply("200 OK", "Content-Type: text/html\r\n",
                             "<html><head><title>Tournament</title></head><body>"
                             "<h2>Tournament start page</h2><img src=\"pic.png\">"
                             "<p><a href=\"http://127.0.0.1:" +
                                 std::to_string(peer_.Port()) +
                                 "/standings\">Standings</a></p></body></html>");
        return HttpReply("404 Not Found", "", "");
    }};
    HtmlWindow* frame_ = nullptr;
};

TEST_F(HtmlWindowTest, LocalPageWithWebImageAndRefreshLaunchesNothingUntilItsLinkIsClicked) {
    const std::string base = "http://127.0.0.1:" + std::to_string(peer_.Port());
    const std::string link = base + "/results?division=A&round=3";
    WriteFile("web/index.html",
              "<html><head><title>Room page</title>"
              "<meta http-equiv=\"refresh\" content=\"0; url=" +
                  base +
                  "/refreshed\"></head><body>"
                  "<h2>Room page</h2><p><img src=\"" +
                  base +
                  "/logo.png\" width=\"40\" height=\"24\"> Logo from the server "
                  "<img src=\"local.png\"> Logo of the room</p>"
                  "<p><a href=\"" +
                  link +
                  "\">Results on the web</a></p>"
                  "<p><a href=\"second.html\">Second page</a></p></body></html>");
    WriteFile("web/local.png", png_);
    WriteFile("web/second.html",
              "<html><head><title>Second</title></head><body><p>Second page</p></body></html>");

    HtmlWindow* frame = Open();
    HtmlPage* page = frame->GetPage();
    ASSERT_NE(nullptr, page);
    EXPECT_EQ("frame", FromWx(frame->GetName()));
    EXPECT_EQ("htmlWindow", FromWx(page->GetName()));
    ASSERT_NE(nullptr, frame->GetStatusBar());
    EXPECT_EQ("status_line", FromWx(frame->GetStatusBar()->GetName()));
    EXPECT_EQ(1, frame->GetStatusBar()->GetFieldsCount());
    EXPECT_EQ("web/index.html", FromWx(frame->GetStatusBar()->GetStatusText(0)));
    EXPECT_EQ("Browser : web/index.html", FromWx(frame->GetTitle()));
    EXPECT_TRUE(page->GetOpenedPage().EndsWith("index.html"));
    EXPECT_EQ("Room page", FromWx(page->GetOpenedPageTitle()));

    // The pictures came into the page, the server's through it; the refresh went nowhere.
    EXPECT_NE(std::string::npos, FromWx(page->ToText()).find("Logo of the room"));
    EXPECT_EQ(std::vector<std::string>{"/logo.png"}, RequestedPaths());
    EXPECT_FALSE(testenv::SaveScreenshot(frame, "htmlwindow_local").empty());
    EXPECT_EQ(std::vector<std::string>{"/logo.png"}, RequestedPaths());

    // A click on the web link starts the browser with the address as its one argument.
    ASSERT_TRUE(ClickLink(page, ToWx(link)));
    EXPECT_EQ("1\n" + link + "\n", browser_.WaitForLines(2));
    EXPECT_TRUE(page->GetOpenedPage().EndsWith("index.html"));

    // A local link loads inside the frame.
    ASSERT_TRUE(ClickLink(page, "second.html"));
    EXPECT_TRUE(page->GetOpenedPage().EndsWith("second.html")) << page->GetOpenedPage();
    EXPECT_EQ("Second", FromWx(page->GetOpenedPageTitle()));
    EXPECT_EQ("Browser : web/index.html", FromWx(frame->GetTitle()));

    // Nothing but the one click ever reached the opener.
    EXPECT_EQ("1\n" + link + "\n", ReadFile(browser_.Record()));
    EXPECT_EQ(std::vector<std::string>{"/logo.png"}, RequestedPaths());
}

TEST_F(HtmlWindowTest, ReportingRoomStartsOnTheServerPageInsideTheFrame) {
    const std::string server = "127.0.0.1:" + std::to_string(peer_.Port());
    controller_.SetIpName(server);
    controller_.SetUseServer(true);

    HtmlWindow* frame = Open();
    HtmlPage* page = frame->GetPage();
    EXPECT_EQ("http://" + server, FromWx(frame->GetStatusBar()->GetStatusText(0)));
    EXPECT_EQ("Browser : http://" + server, FromWx(frame->GetTitle()));
    EXPECT_EQ("Tournament", FromWx(page->GetOpenedPageTitle()));
    EXPECT_NE(std::string::npos, FromWx(page->ToText()).find("Tournament start page"));
    // The page's own image is fetched relative to it.
    EXPECT_EQ((std::vector<std::string>{"/", "/pic.png"}), RequestedPaths());
    EXPECT_FALSE(testenv::SaveScreenshot(frame, "htmlwindow_server").empty());

    // A server page's web link leaves for the browser too; nothing was launched before it.
    const std::string standings = "http://" + server + "/standings";
    ASSERT_TRUE(ClickLink(page, ToWx(standings)));
    EXPECT_EQ("1\n" + standings + "\n", browser_.WaitForLines(2));
    EXPECT_EQ("Tournament", FromWx(page->GetOpenedPageTitle()));
}

// A handler of "http:" that the toolkit was given after the page's own (the tournament window
// adds the toolkit's Internet handler so): it answers every address with a page of its own.
class LaterHttpHandler : public wxFileSystemHandler {
  public:
    bool CanOpen(const wxString& location) override { return location.StartsWith("http:"); }
    wxFSFile* OpenFile(wxFileSystem&, const wxString& location) override {
        ++opened;
        static const char kPage[] = "<html><body>Later handler</body></html>";
        return new wxFSFile(new wxMemoryInputStream(kPage, sizeof kPage - 1), location, "text/html",
                            "", wxDateTime::Now());
    }
    int opened = 0;
};

// The frame's pages come through its own handler whatever the toolkit was given since: the
// handlers are one list for the whole program, which puts each new one first.
TEST_F(HtmlWindowTest, PagesComeThroughTheirOwnHandlerAfterOthersWereAdded) {
    const std::string server = "127.0.0.1:" + std::to_string(peer_.Port());
    controller_.SetIpName(server);
    controller_.SetUseServer(true);
    Open()->Destroy();
    frame_ = nullptr;
    auto* later = new LaterHttpHandler;
    wxFileSystem::AddHandler(later);

    HtmlWindow* frame = Open();
    EXPECT_NE(std::string::npos, FromWx(frame->GetPage()->ToText()).find("Tournament start page"));
    EXPECT_EQ(0, later->opened);
    wxFileSystem::RemoveHandler(later);
    delete later;
}

class RefusedStartPageTest : public HtmlWindowTest,
                             public testing::WithParamInterface<HtmlWindowTest::StartReply> {};

// A start page the server refuses or sends elsewhere shows as a page saying so; the redirect
// is neither followed nor handed to the browser.
TEST_P(RefusedStartPageTest, ShowsTheFailureInsideTheFrame) {
    startReply_ = GetParam();
    controller_.SetIpName("127.0.0.1:" + std::to_string(peer_.Port()));
    controller_.SetUseServer(true);

    HtmlWindow* frame = Open();
    EXPECT_NE(std::string::npos,
              FromWx(frame->GetPage()->ToText()).find("Unable to open url http://127.0.0.1:"));
    EXPECT_EQ(std::vector<std::string>{"/"}, RequestedPaths());
    EXPECT_EQ("", ReadFile(browser_.Record()));
}

INSTANTIATE_TEST_SUITE_P(NotFoundOrMoved, RefusedStartPageTest,
                         testing::Values(HtmlWindowTest::kNotFound, HtmlWindowTest::kMoved));

}  // namespace

// Previews fetch nothing from the network, whatever the message's markup: each message below
// refers in every way we know of to a small HTTP server on the loopback address, which counts
// what reaches it.
#include "ui/TessarinStaticViewer.h"

#include "ControlsTestSupport.h"
#include "tests/support/ScratchFolder.h"
#include "ViewerFrameTest.h"

#include <gtest/gtest.h>

#include <wx/webview.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace controls_test;

namespace {

// An HTTP server on 127.0.0.1 that answers every request with an empty 200 and keeps the request
// lines. It serves a bounded number of connections for a bounded time and then stops by itself.
class CLoopbackHttpCounter {
  public:
    static constexpr int kMaxConnections = 500;
    static constexpr auto kLifetime = std::chrono::seconds(180);

    CLoopbackHttpCounter() {
        m_Listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (m_Listen < 0 || bind(m_Listen, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_Listen, 16) != 0 ||
            getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_nPort = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~CLoopbackHttpCounter() {
        m_bStop = true;
        if (m_Thread.joinable())
            m_Thread.join();
        if (m_Listen >= 0)
            close(m_Listen);
    }
    int Port() const { return m_nPort; }
    std::vector<std::string> Requests() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Requests;
    }
    int Connections() const { return m_nConnections; }

  private:
    void Serve() {
        const auto end = std::chrono::steady_clock::now() + kLifetime;
        while (!m_bStop && std::chrono::steady_clock::now() < end &&
               m_nConnections < kMaxConnections) {
            pollfd waiting{m_Listen, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++m_nConnections;
            std::string request;
            char buffer[2048];
            pollfd reading{client, POLLIN, 0};
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384 &&
                   poll(&reading, 1, 2000) > 0) {
                const ssize_t got = recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            if (!request.empty()) {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Requests.push_back(request.substr(0, request.find("\r\n")));
            }
            const char answer[] = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n"
                                  "Content-Length: 0\r\nConnection: close\r\n\r\n";
            (void)!send(client, answer, sizeof answer - 1, MSG_NOSIGNAL);
            close(client);
        }
    }

    int m_Listen = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nConnections{0};
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Requests;
    std::thread m_Thread;
};

// Every way a page can ask for something, each at its own address under /<case>/.
std::string Fetchers(const std::string& base) {
    return "<meta http-equiv=\"refresh\" content=\"0;url=" + base +
           "refresh\">"
           "<link rel=\"prefetch\" href=\"" +
           base +
           "prefetch\">"
           "<link rel=\"stylesheet\" href=\"" +
           base +
           "stylesheet\">"
           "<style>@import url(" +
           base + "import); .b { background:url(" + base +
           "background) }</style>"
           "<div class=\"b\" style=\"background:url(" +
           base +
           "inline-background)\">b</div>"
           "<img src=\"" +
           base +
           "img\">"
           "<img srcset=\"" +
           base + "srcset 1x, " + base +
           "srcset2 2x\">"
           "<video poster=\"" +
           base +
           "poster\"></video>"
           "<iframe src=\"" +
           base + "iframe\"></iframe>";
}

struct MarkupCase {
    const char* name;
    // The message's HTML around the fetchers F and the text T.
    const char* before;
    const char* between; // after F, before T
    const char* after;
};

const MarkupCase kCases[] = {
    {"header", "<html><body><header>", "</header><p>", "</p></body></html>"},
    {"commented-head", "<html><!-- <head> --><head>", "</head><body><p>", "</p></body></html>"},
    {"upper-head", "<HTML><HEAD>", "</HEAD><BODY><P>", "</P></BODY></HTML>"},
    {"no-head", "<html><body>", "<p>", "</p></body></html>"},
    {"fragment", "", "<p>", "</p>"},
    {"doctype", "<!DOCTYPE html><html lang=\"en\"><head>", "</head><body><p>",
     "</p></body></html>"},
    {"head-in-title", "<html><title>&lt;head&gt;</title><body>", "<p>", "</p></body></html>"},
    // What may stand before a doctype stays in front of our head: only whole comments.
    {"xml-declaration",
     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML "
     "1.0 Transitional//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
     "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>",
     "</head><body><p>", "</p></body></html>"},
    {"commented-head-doctype", "<?xml ?><!-- <head> --><!DOCTYPE html><html><head>",
     "</head><body><p>", "</p></body></html>"},
    // The parser ends these comments before the "-->" that follows the fetchers.
    {"empty-comment", "<!-->", "--><!DOCTYPE html><p>", "</p>"},
    {"bang-closed-comment", "<!-- a --!>", "--><!DOCTYPE html><p>", "</p>"},
};

class PreviewNetworkTest : public ViewerFrameTest {
  protected:
    void SetUp() override {
        ViewerFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        wxWebView* view = m_pViewer->GetBrowser().GetWebView();
        view->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent& event) {
            m_Loaded.push_back(event.GetURL());
            event.Skip();
        });
        // Handlers bound later run first: this one sees every navigation the page starts,
        // before the browser's own handler decides on it.
        view->Bind(wxEVT_WEBVIEW_NAVIGATING, [this](wxWebViewEvent& event) {
            m_Navigations.push_back(event.GetURL());
            event.Skip();
        });
        m_strFolder = m_scratch.Path();
        ASSERT_FALSE(m_strFolder.empty());
    }
    std::string WriteMessage(const std::string& name, const std::string& html) {
        const std::string path = m_strFolder + "/" + name + ".mht";
        std::ofstream out(path, std::ios::binary);
        out << "From: a@example.com\r\nSubject: s\r\nMIME-Version: 1.0\r\n"
               "Content-Type: text/html; charset=\"UTF-8\"\r\n"
               "Content-Transfer-Encoding: 8bit\r\n\r\n"
            << html << "\r\n";
        return path;
    }
    bool Attempted(const std::string& suffix) const {
        for (const wxString& url : m_Navigations)
            if (url.EndsWith(wxString::FromUTF8(suffix)))
                return true;
        return false;
    }

    CScratchFolder m_scratch{"qolm-net"};
    std::string m_strFolder;
    std::vector<wxString> m_Loaded;
    std::vector<wxString> m_Navigations;
};

TEST_F(PreviewNetworkTest, NoMessageMarkupFetchesAnything) {
    CLoopbackHttpCounter server;
    ASSERT_NE(server.Port(), 0);
    const std::string origin = "http://127.0.0.1:" + std::to_string(server.Port());
    wxWebView* view = m_pViewer->GetBrowser().GetWebView();

    for (const MarkupCase& c : kCases) {
        const std::string base = origin + "/" + c.name + "/";
        const std::string text = std::string("shown ") + c.name;
        const std::string html =
            std::string(c.before) + Fetchers(base) + c.between + text + c.after;
        m_Loaded.clear();
        m_pViewer->ShowFile(wxString::FromUTF8(WriteMessage(c.name, html)));
        // The message page has loaded, and its refresh has been tried: whatever it reached
        // would be counted below.
        EXPECT_TRUE(PumpUntil(
            [&] {
                return !m_Loaded.empty() &&
                       m_Loaded.back() == m_pViewer->GetBrowser().GetMessagePageUrl() &&
                       !view->IsBusy();
            },
            15000))
            << c.name;
        EXPECT_TRUE(PumpUntil([&] { return Attempted(base + "refresh"); }, 15000)) << c.name;
        EXPECT_NE(view->GetPageSource().Find(wxString::FromUTF8(text)), wxNOT_FOUND) << c.name;
    }

    // The same server is reached by a page shown without the preview's protection: whatever the
    // previews had asked for would have arrived before this. (The browser first leaves the last
    // message page, which goes nowhere else.)
    m_pViewer->GetBrowser().Navigate("about:blank");
    view->SetPage("<html><body><img src=\"" + origin + "/control\"></body></html>", "about:blank");
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (const std::string& line : server.Requests())
                if (line.find("/control ") != std::string::npos)
                    return true;
            return false;
        },
        15000));
    const std::vector<std::string> requests = server.Requests();
    EXPECT_EQ(requests.size(), 1u) << ::testing::PrintToString(requests);
}

} // namespace

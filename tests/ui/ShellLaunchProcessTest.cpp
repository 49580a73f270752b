// The program itself, closed as a user closes it: the window's close request (what the window
// manager sends for the title bar's close button), then the Return key on the question box. At
// close the product page is handed to the desktop; whether or not the desktop has a browser,
// nothing else is shown and the program ends at once with its exit code.
#include "UiTestSupport.h"

#include "app/FrameTexts.h"
#include "platform/TextConv.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, True, Status...) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#ifdef QOLM_PROGRAM

namespace fs = std::filesystem;

namespace {

// The display as another client sees it: the program's top-level windows and the close request
// a window manager sends.
class DesktopView {
  public:
    DesktopView() : m_display(XOpenDisplay(nullptr)) {}
    ~DesktopView() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool IsOpen() const { return m_display != nullptr; }

    struct Shown {
        Window window;
        int x, y, width, height;
        std::string title;
    };

    // The shown top-level windows of process `pid`.
    std::vector<Shown> WindowsOf(pid_t pid) {
        std::vector<Shown> shown;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return shown;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_display, children[i], &attributes) ||
                attributes.map_state != IsViewable || PidOf(children[i]) != pid)
                continue;
            shown.push_back({children[i], attributes.x, attributes.y, attributes.width,
                             attributes.height, TitleOf(children[i])});
        }
        if (children)
            XFree(children);
        return shown;
    }

    void RequestClose(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XFlush(m_display);
    }

    void MovePointer(int x, int y) {
        XWarpPointer(m_display, 0, DefaultRootWindow(m_display), 0, 0, 0, 0, x, y);
        XFlush(m_display);
    }

  private:
    long PidOf(Window window) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_PID", False), 0,
                               1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data && items == 1 && format == 32)
            pid = long(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }
    std::string TitleOf(Window window) {
        char* name = nullptr;
        std::string title;
        if (XFetchName(m_display, window, &name) && name)
            title = name;
        if (name)
            XFree(name);
        return title;
    }

    Display* m_display;
};

template <typename F> bool WaitFor(F done, std::chrono::seconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The lock against a second instance lives in the network namespace: one of our own keeps the
// program started here apart from instances others run on the machine. Given back at the end.
class OwnNetworkNamespace {
  public:
    OwnNetworkNamespace() : m_machine(open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC)) {
        if (m_machine < 0 || unshare(CLONE_NEWNET) != 0)
            std::fprintf(stderr, "no network namespace of our own; using the machine's\n");
    }
    ~OwnNetworkNamespace() {
        if (m_machine >= 0) {
            (void)!setns(m_machine, CLONE_NEWNET);
            close(m_machine);
        }
    }

  private:
    int m_machine;
};

// This process's environment with `replaced` ("NAME=value" each) set and `dropped` (names) gone;
// made before the fork, so that the child only calls exec.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& replaced,
                                            const std::vector<std::string>& dropped) {
    std::vector<std::string> names = dropped;
    for (const std::string& entry : replaced)
        names.push_back(entry.substr(0, entry.find('=')));
    std::vector<std::string> environment = replaced;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (std::find(names.begin(), names.end(), name) == names.end())
            environment.push_back(text);
    }
    return environment;
}

} // namespace

TEST(ShellLaunchProcessTest, CloseEndsAtOnceWithOrWithoutABrowser) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    DesktopView desktop;
    ASSERT_TRUE(desktop.IsOpen());
    OwnNetworkNamespace ownNamespace;

    const struct {
        const char* what;
        bool browser; // a desktop opener on the path that writes down what it was asked to open
    } cases[] = {{"no browser at all", false}, {"a browser", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CScratchFolder temp;
        const fs::path root = temp.Path();
        const fs::path bin = root / "bin", empty = root / "empty", home = root / "home";
        const fs::path opened = root / "opened", output = root / "output";
        fs::create_directories(bin);
        fs::create_directories(empty);
        fs::create_directories(home);
        // The system's media types and icons stay known; only the applications are missing.
        for (const char* shared : {"mime", "icons"})
            fs::create_directory_symlink(fs::path("/usr/share") / shared, empty / shared);
        if (c.browser) {
            std::ofstream(bin / "xdg-open")
                << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\n";
            fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        }

        // A desktop that knows no application for web addresses: no opener on the path, no
        // application entries or defaults in the freedesktop folders, no session bus.
        const std::vector<std::string> replaced = {"PATH=" + bin.string(),
                                                   "HOME=" + home.string(),
                                                   "XDG_DATA_HOME=" + empty.string(),
                                                   "XDG_DATA_DIRS=" + empty.string(),
                                                   "XDG_CONFIG_HOME=" + empty.string(),
                                                   "XDG_CONFIG_DIRS=" + empty.string()};
        std::vector<std::string> environment = ChangedEnvironment(
            replaced, {"BROWSER", "DBUS_SESSION_BUS_ADDRESS", "QOLM_UNATTENDED"});
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        const int log = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(log, 0);

        const pid_t program = fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            dup2(log, 1);
            dup2(log, 2);
            char* argv[] = {const_cast<char*>(QOLM_PROGRAM), nullptr};
            execve(QOLM_PROGRAM, argv, envp.data());
            _exit(127);
        }
        close(log);
        int status = 0;
        bool ended = false;
        struct EndProgram {
            pid_t pid;
            bool& ended;
            ~EndProgram() {
                int status = 0;
                if (!ended && waitpid(pid, &status, WNOHANG) == 0) {
                    kill(pid, SIGKILL);
                    waitpid(pid, &status, 0);
                }
            }
        } endProgram{program, ended};

        // The main window, once the splash has gone.
        Window frame = 0;
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto shown = desktop.WindowsOf(program);
                if (shown.size() != 1 || shown[0].width < 800)
                    return false;
                frame = shown[0].window;
                return true;
            },
            std::chrono::seconds(60)))
            << ReadWholeFile(output);

        desktop.RequestClose(frame);
        DesktopView::Shown question{};
        ASSERT_TRUE(WaitFor(
            [&] {
                for (const auto& shown : desktop.WindowsOf(program))
                    if (shown.window != frame) {
                        question = shown;
                        return true;
                    }
                return false;
            },
            std::chrono::seconds(20)))
            << ReadWholeFile(output);

        // Yes is the box's default answer: the pointer on the box, then Return.
        desktop.MovePointer(question.x + question.width / 2, question.y + question.height / 2);
        uitest::Pump(50);
        wxUIActionSimulator user;
        user.Char(WXK_RETURN);

        // Nothing else asks to be answered: the program ends by itself.
        const bool exited = WaitFor(
            [&] {
                ended = ended || waitpid(program, &status, WNOHANG) == program;
                return ended;
            },
            std::chrono::seconds(20));
        std::string stillShown;
        if (!exited)
            for (const auto& shown : desktop.WindowsOf(program))
                stillShown += " [" + shown.title + "]";
        ASSERT_TRUE(exited) << "still shown:" << stillShown << "\n" << ReadWholeFile(output);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == qolm::kExitCodeClosed)
            << std::hex << status << "\n"
            << ReadWholeFile(output);
        if (c.browser) {
            EXPECT_TRUE(WaitFor([&] { return fs::exists(opened); }, std::chrono::seconds(10)));
            EXPECT_EQ(ReadWholeFile(opened), Utf16ToUtf8(qolm::kProductPageUrl));
        }
    }
}

#endif

// korvandel on the machine's clock, in a real terminal: tmux runs it in a
// pane of its own server, the test types with send-keys and reads the bar on
// row 1 back with capture-pane while the scroll runs. Nothing here measures
// wall time: the slow machine's scroll lasts over a second, long enough to be
// watched on a loaded host, and the CPU a waiting korvandel uses is counted
// in ticks from /proc.
#include <gtest/gtest.h>

#include "tests/host/shell.h"
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/code_page_437.h"
#include "tests/host/text_rows.h"
#include "viewer/viewer.h"

namespace {

constexpr auto Patience = std::chrono::seconds(20);
constexpr auto SettleTime = std::chrono::milliseconds(500);
constexpr int FirstBar = 2;   // half cells at the top: one full cell
constexpr int LastBar = 30;   // at the bottom: all 15 cells
// The bar's glyphs as the terminal shows them in UTF-8.
const std::string FullBlock = text_rows::Utf8(pc::CodePage437Glyphs[viewer::BarFullCell]);
const std::string LeftHalfBlock = text_rows::Utf8(pc::CodePage437Glyphs[viewer::BarHalfCell]);

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// korvandel alone in an 80x25 pane of a private tmux server, killed with it.
class Pane {
  public:
    explicit Pane(const std::string& arguments) {
        static int panes = 0;
        socket_ = "korvandel-pacing-" + std::to_string(getpid()) + "-" + std::to_string(++panes);
        reaper_.emplace(socket_);  // even when the test binary dies
        Tmux("new-session -d -x 80 -y 25 'exec env TERM=tmux-256color LC_ALL=C.UTF-8 " +
             std::string(KORVANDEL_TERMINAL) + " " + arguments + "'");
    }
    ~Pane() { Tmux("kill-server"); }
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    void Send(const std::string& key) const { Tmux("send-keys " + key); }

    std::string Screen() const {
        std::string text;
        Tmux("capture-pane -p", &text);
        return text;
    }

    // The bar in half cells, from row 1 (its blocks appear nowhere else there); -1 before the frame.
    int Bar() const {
        const std::string screen = Screen();
        const std::string top = screen.substr(0, screen.find('\n'));
        if (top.find("K O R V A N D E L") == std::string::npos) return -1;
        return 2 * Count(top, FullBlock) + Count(top, LeftHalfBlock);
    }

    // Waits until the bar shows `bar`; false if it never does.
    bool AwaitBar(int bar) const {
        for (const auto until = std::chrono::steady_clock::now() + Patience; std::chrono::steady_clock::now() < until;)
            if (Bar() == bar) return true;
        return false;
    }

    // Waits until the screen stops changing; returns it.
    std::string AwaitStill() const {
        std::string before = Screen();
        for (const auto until = std::chrono::steady_clock::now() + Patience; std::chrono::steady_clock::now() < until;) {
            std::this_thread::sleep_for(SettleTime);
            std::string now = Screen();
            if (now == before) return now;
            before = now;
        }
        return before;
    }

    // The CPU time korvandel has used, in clock ticks.
    long CpuTicks() const {
        std::string pid;
        Tmux("display-message -p '#{pane_pid}'", &pid);
        std::ifstream stat("/proc/" + std::to_string(std::stol(pid)) + "/stat");
        std::string all((std::istreambuf_iterator<char>(stat)), {});
        // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
        std::istringstream fields(all.substr(all.rfind(')') + 2));
        std::string field;
        long user = 0, system = 0;
        for (int i = 1; i <= 13 && fields >> field; ++i) {
            if (i == 12) user = std::stol(field);
            if (i == 13) system = std::stol(field);
        }
        return user + system;
    }

  private:
    int Tmux(const std::string& arguments, std::string* output = nullptr) const {
        return Shell("LC_ALL=C.UTF-8 tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null", output);
    }
    std::string socket_;
    std::optional<TmuxServerReaper> reaper_;
};

// The bar's values while End runs, until it reaches the bottom.
std::vector<int> WatchEnd(const Pane& pane) {
    std::vector<int> seen;
    pane.Send("End");
    for (const auto until = std::chrono::steady_clock::now() + Patience; std::chrono::steady_clock::now() < until;) {
        const int bar = pane.Bar();
        if (seen.empty() || seen.back() != bar) seen.push_back(bar);
        if (bar == LastBar) break;
    }
    return seen;
}

std::string Show(const std::vector<int>& values) {
    std::string text;
    for (int value : values) text += std::to_string(value) + " ";
    return text;
}

TEST(KorvandelPacing, EndShowsTheWindowAndBarOnTheWay) {
    const Pane pane("--speed 286");  // over a second for End
    ASSERT_TRUE(pane.AwaitBar(FirstBar)) << pane.Screen();
    std::set<std::string> windows;
    pane.Send("End");
    std::vector<int> seen;
    for (const auto until = std::chrono::steady_clock::now() + Patience; std::chrono::steady_clock::now() < until;) {
        const std::string screen = pane.Screen();
        const std::string top = screen.substr(0, screen.find('\n'));
        const int bar = 2 * Count(top, FullBlock) + Count(top, LeftHalfBlock);
        if (seen.empty() || seen.back() != bar) seen.push_back(bar);
        if (bar > FirstBar && bar < LastBar) windows.insert(screen.substr(screen.find('\n') + 1));
        if (bar == LastBar) break;
    }
    ASSERT_EQ(seen.back(), LastBar) << Show(seen);
    std::set<int> between;
    for (int bar : seen)
        if (bar > FirstBar && bar < LastBar) between.insert(bar);
    EXPECT_GE(between.size(), 3u) << Show(seen);
    EXPECT_GE(windows.size(), 3u);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]) << Show(seen);
}

TEST(KorvandelPacing, AKeyTypedDuringEndStopsItPartWay) {
    const Pane pane("--speed 286");
    ASSERT_TRUE(pane.AwaitBar(FirstBar)) << pane.Screen();
    pane.Send("End");
    int bar = FirstBar;
    for (const auto until = std::chrono::steady_clock::now() + Patience;
         bar == FirstBar && std::chrono::steady_clock::now() < until;)
        bar = pane.Bar();
    pane.Send("Up");
    pane.AwaitStill();
    const int stopped = pane.Bar();
    EXPECT_GT(stopped, FirstBar);
    EXPECT_LT(stopped, LastBar);
}

TEST(KorvandelPacing, InstantJumpsInOne) {
    const Pane pane("--speed instant");
    ASSERT_TRUE(pane.AwaitBar(FirstBar)) << pane.Screen();
    const std::vector<int> seen = WatchEnd(pane);
    for (int bar : seen) EXPECT_TRUE(bar == FirstBar || bar == LastBar) << Show(seen);
    EXPECT_EQ(seen.back(), LastBar) << Show(seen);
}

TEST(KorvandelPacing, AWaitingKorvandelUsesNoCpu) {
    const Pane pane("");
    ASSERT_TRUE(pane.AwaitBar(FirstBar)) << pane.Screen();
    pane.AwaitStill();
    const long atFirstScreen = pane.CpuTicks();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // A tick is 10 ms; one may fall to the wait's edges. A poll that spun would take 200.
    EXPECT_LE(pane.CpuTicks() - atFirstScreen, 1);

    // And after a scroll has run on the machine's clock, the same.
    ASSERT_EQ(WatchEnd(pane).back(), LastBar);
    pane.AwaitStill();
    const long afterEnd = pane.CpuTicks();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_LE(pane.CpuTicks() - afterEnd, 1);
}

}  // namespace

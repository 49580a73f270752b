// How long the item grid takes to sort its rows by a header click: 100,000 rows (or the count
// given as the first argument), one header click per column and a reversing click, each timed from
// the click to the repainted window. A window program: run it under Xvfb,
//   xvfb-run -a build/bench/grid_sort_bench [rows]
#include "ui/MarrowfieldView.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::u16string Widen(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// Rows shaped like a real listing: numbers in order of adding, mixed-case names, subjects with
// shared prefixes, dates as the listing formats them.
CItemGridModel::Row MakeRow(int number, std::mt19937& random) {
    static const char* names[] = {"Anna Berger", "ben.ortiz", "Carla Diaz", "david kim",
                                  "Eva Novak",   "FRANK LI",  "Grace Park", "henry ward"};
    static const char* words[] = {"Re: ",         "Fwd: ",        "Quarterly report",
                                  "Lunch",        "Invoice",      "meeting notes",
                                  "Travel plans", "Build failed", "Welcome"};
    CItemGridModel::Row row;
    row.cells[CItemGridModel::kColNumber] = {Widen(std::to_string(number)),
                                             CTessarinGridCtrl::kImageNormalPriority};
    row.cells[CItemGridModel::kColItemType] = {u"Email", CTessarinGridCtrl::kImageRead};
    if (random() % 3 == 0) {
        row.cells[CItemGridModel::kColAttachment] = {u"Yes", CTessarinGridCtrl::kImageAttachment};
    }
    auto pick = [&](const char* const* list, std::size_t n) { return list[random() % n]; };
    row.cells[CItemGridModel::kColTo].text = Widen(
        std::string(pick(names, 8)) + " <to" + std::to_string(random() % 997) + "@example.com>");
    row.cells[CItemGridModel::kColFrom].text = Widen(
        std::string(pick(names, 8)) + " <from" + std::to_string(random() % 991) + "@example.com>");
    row.cells[CItemGridModel::kColSubject].text =
        Widen(std::string(pick(words, 9)) + pick(words, 9) + " " + std::to_string(random() % 5000));
    char date[32];
    auto next = [&](unsigned range) { return static_cast<unsigned>(random() % range); };
    std::snprintf(date, sizeof date, "%02u/%02u/%04u %02u:%02u:%02u", 1 + next(28), 1 + next(12),
                  2005 + next(20), next(24), next(60), next(60));
    row.cells[CItemGridModel::kColDateTime].text = Widen(date);
    return row;
}

class CBenchApp : public wxApp {
  public:
    bool OnInit() override {
        delete wxLog::SetActiveTarget(new wxLogStderr);
        const int rows = argc > 1 ? std::atoi(argv[1].utf8_str()) : 100000;
        auto* frame =
            new wxFrame(nullptr, wxID_ANY, "grid sort bench", wxPoint(0, 0), wxSize(1200, 800));
        auto* view = new CMarrowfieldView(frame);
        CTessarinGridCtrl& grid = view->GetGrid();
        frame->Show();
        Settle(frame);

        std::mt19937 random(2014);
        Clock::time_point start = Clock::now();
        for (int i = 1; i <= rows; ++i) {
            grid.AddRow(MakeRow(i, random));
        }
        frame->Update();
        std::printf("add %d rows one by one: %.1f ms\n", rows, MillisecondsSince(start));

        double worst = 0;
        for (int column = 0; column < CItemGridModel::kColumnCount; ++column) {
            for (int click = 0; click < 2; ++click) {
                Settle(frame);
                start = Clock::now();
                grid.ClickHeader(column);
                frame->Update(); // the repaint asks for the shown rows: the sort happens here
                const double ms = MillisecondsSince(start);
                worst = std::max(worst, ms);
                std::printf("sort %d rows by \"%s\" %s: %.1f ms\n", rows,
                            CTessarinGridCtrl::ColumnTitle(column).utf8_str().data(),
                            click == 0 ? "ascending" : "descending", ms);
            }
        }
        std::printf("slowest header click: %.1f ms (%d rows)\n", worst, rows);
        frame->Destroy();
        return false; // no event loop: the figures are printed
    }

  private:
    static void Settle(wxFrame* frame) {
        for (int i = 0; i < 20; ++i) {
            wxTheApp->Yield(true);
        }
        frame->Update();
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv) {
    return wxEntry(argc, argv);
}

// The preview pane as a user reads it: each header text on its one line of the band and within its
// own width, and a long value of the Name/Value list readable whole in a tooltip under the
// pointer.
#include "ui/TessarinStaticViewer.h"

#include "ControlsTestSupport.h"
#include "ViewerFrameTest.h"
#include "ScreenProbe.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace controls_test;

namespace {

class ViewerHeaderAndTipsTest : public ViewerFrameTest {
  protected:
    ViewerHeaderAndTipsTest() : ViewerFrameTest(wxSize(1000, 500)) {}
    void SetUp() override {
        ViewerFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        m_pViewer->ClearView();
        Pump(50);
    }

    // The inside of the header band as the screen shows it.
    wxImage Band() {
        const wxRect band = m_pViewer->GetHeaderRect();
        if (band.IsEmpty())
            return wxImage();
        return screenprobe::Capture(
            wxRect(m_pViewer->ClientToScreen(band.GetPosition()), band.GetSize()).Deflate(2));
    }

    // Sets the header texts and returns the band once two looks a moment apart show the same.
    wxImage Settled(const wxString& subject, const wxString& from, const wxString& to,
                    const wxString& date) {
        m_pViewer->SetHeaderTexts(subject, from, to, date);
        wxImage last = Band();
        for (int look = 0; look < 30; ++look) {
            Pump(100);
            wxImage now = Band();
            if (screenprobe::SamePixels(now, last))
                return now;
            last = now;
        }
        return last;
    }

    // Sets the header texts and waits until the band shows something other than `before`.
    wxImage ShowHeader(const wxString& text, const wxImage& before) {
        m_pViewer->SetHeaderTexts(text, text, text, text);
        PumpUntil([&] { return !screenprobe::SamePixels(Band(), before); }, 3000);
        return Band();
    }
};

TEST_F(ViewerHeaderAndTipsTest, HeaderTextsAreDrawnOnOneLineEach) {
    ASSERT_TRUE(PumpUntil([&] { return Band().IsOk(); }, 3000)) << "the band was not painted";
    const wxImage empty = Band();
    const wxImage oneLine = ShowHeader("first second", empty);
    ASSERT_FALSE(screenprobe::SamePixels(oneLine, empty));
    for (const char* text : {"first\nsecond", "first\r\nsecond", "first\tsecond"}) {
        m_pViewer->SetHeaderTexts("", "", "", "");
        ASSERT_TRUE(PumpUntil([&] { return screenprobe::SamePixels(Band(), empty); }, 3000));
        EXPECT_TRUE(screenprobe::SamePixels(ShowHeader(text, empty), oneLine))
            << wxString(text).utf8_string();
    }
}

// The columns of `image` in which `a` and `b` differ, first and last; {-1, -1} when none.
std::pair<int, int> DifferingColumns(const wxImage& a, const wxImage& b) {
    std::pair<int, int> columns{-1, -1};
    for (int x = 0; x < a.GetWidth(); ++x) {
        for (int y = 0; y < a.GetHeight(); ++y) {
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y)) {
                if (columns.first < 0)
                    columns.first = x;
                columns.second = x;
                break;
            }
        }
    }
    return columns;
}

// An e-mail to thousands of people: its To line, far wider than any band.
wxString ManyRecipients() {
    wxString to;
    for (int i = 0; i < 5000; ++i)
        to += wxString::Format("Recipient %04d <recipient%04d@example.com>; ", i, i);
    return to;
}

// To and Date share one line of the band: a long text of either stops short of the other, which
// shows as it does alone.
TEST_F(ViewerHeaderAndTipsTest, ToAndDateEachKeepToTheirOwnWidth) {
    ASSERT_TRUE(PumpUntil([&] { return Band().IsOk(); }, 3000)) << "the band was not painted";
    const wxImage empty = Settled("", "", "", "");
    const wxString shortTo = "Kim Lee <kim@example.com>";
    const wxString date = "Tuesday, 14 March 2023 09:41:07";
    const wxString longDate = wxString('7', 1000);
    struct Case {
        const char* name;
        wxString to, date;
        bool keepsTo; // the text that must show as it does alone: To, else Date
    };
    const Case cases[] = {
        {"thousands of recipients", ManyRecipients(), date, false},
        {"one unbroken address", wxString('W', 1000), date, false},
        {"a date of a thousand characters", shortTo, longDate, true},
    };
    // A few pixels either side of the kept text that the other may not reach.
    constexpr int kMargin = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxImage alone = c.keepsTo ? Settled("", "", c.to, "") : Settled("", "", "", c.date);
        const wxImage other = c.keepsTo ? Settled("", "", "", c.date) : Settled("", "", c.to, "");
        const wxImage both = Settled("", "", c.to, c.date);
        ASSERT_TRUE(alone.IsOk() && other.IsOk() && both.IsOk());
        const auto [first, last] = DifferingColumns(alone, empty);
        ASSERT_GE(first, 0) << "the kept text was not drawn";
        ASSERT_GE(DifferingColumns(other, empty).first, 0) << "the long text was not drawn";
        const int left = std::max(0, first - kMargin);
        const int right = std::min(both.GetWidth() - 1, last + kMargin);
        const wxRect kept(left, 0, right - left + 1, both.GetHeight());
        EXPECT_TRUE(screenprobe::SamePixels(both.GetSubImage(kept), alone.GetSubImage(kept)))
            << "the long text runs into the kept one's place";
        // The long text still shows, beside the kept one.
        EXPECT_FALSE(screenprobe::SamePixels(both, alone));
        if (HasFailure()) {
            both.SaveFile(uitest::ScreenshotFile(std::string("header-band-") +
                                                 std::to_string(&c - cases) + ".png"),
                          wxBITMAP_TYPE_PNG);
        }
    }
}

TEST_F(ViewerHeaderAndTipsTest, NameValueListShowsACutValueWholeUnderThePointer) {
    const std::string value = "privatw contact privatw contact privatw contact privatw contact "
                              "privatw contact privatw contact privatw contact, 12 Long Street";
    m_pViewer->AddDetail("Notes", wxString::FromUTF8(value));
    m_pViewer->AddDetail("Name", "Kim");
    m_pViewer->ShowParts(false, true);
    CTessarinListCtrl& list = m_pViewer->GetDetailsList();
    ASSERT_TRUE(PumpUntil([&] { return list.IsShownOnScreen(); }, 3000));
    auto centre = [&](long item, int col) {
        wxRect cell;
        list.GetSubItemRect(item, col, cell);
        return list.ClientToScreen(cell.GetPosition() + wxPoint(20, cell.height / 2));
    };
    EXPECT_TRUE(screenprobe::HoverUntilTooltip(centre(0, 1), value));
    EXPECT_EQ(screenprobe::ShownTooltipTexts(), std::vector<std::string>{value});
    // Texts shown whole get no tip: once the list has taken the pointer's move, none is set on
    // any of its windows and none is on screen.
    auto noTipSet = [&] {
        for (wxWindow* inner : list.GetChildren()) {
            if (!inner->GetToolTipText().empty())
                return false;
        }
        return true;
    };
    for (const auto& [item, col] : {std::pair<long, int>{1, 1}, {1, 0}, {0, 0}}) {
        screenprobe::HoverAt(centre(0, 1));
        ASSERT_TRUE(PumpUntil([&] { return !noTipSet(); }, 3000));
        screenprobe::HoverAt(centre(item, col));
        EXPECT_TRUE(PumpUntil(noTipSet, 3000)) << item << "," << col;
        EXPECT_TRUE(screenprobe::WaitForNoTooltip()) << item << "," << col;
    }
}

// A group lists thousands of members: a cut value far down the list, scrolled into view, shows
// its tip as the first rows do.
TEST_F(ViewerHeaderAndTipsTest, ACutValueFarDownALongListShowsItsTip) {
    const std::string value = "member of a long group, with an address far too long for its "
                              "column: member-4998@a-long-group.example.test";
    for (int i = 0; i < 5000; ++i)
        m_pViewer->AddDetail(wxString::Format("Member %d", i),
                             i == 4998 ? wxString::FromUTF8(value) : wxString("short"));
    m_pViewer->ShowParts(false, true);
    CTessarinListCtrl& list = m_pViewer->GetDetailsList();
    ASSERT_TRUE(PumpUntil([&] { return list.IsShownOnScreen(); }, 3000));
    list.EnsureVisible(4999);
    Pump(100);
    wxRect cell;
    ASSERT_TRUE(list.GetSubItemRect(4998, 1, cell));
    EXPECT_TRUE(screenprobe::HoverUntilTooltip(
        list.ClientToScreen(cell.GetPosition() + wxPoint(20, cell.height / 2)), value));
}

} // namespace

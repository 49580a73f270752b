// The preview pane as a user reads it: each header text on its one line of the band, and a long
// value of the Name/Value list readable whole in a tooltip under the pointer.
#include "ui/TessarinStaticViewer.h"

#include "ControlsTestSupport.h"
#include "ViewerFrameTest.h"
#include "ScreenProbe.h"

#include <gtest/gtest.h>

#include <string>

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

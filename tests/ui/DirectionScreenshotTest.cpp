// Texts that carry direction controls, drawn on the screen: an override in a sender's name must
// not reverse the address after it in the grid cell, and one in an attachment's name must not
// make "invoice.exe" read as a name that ends in ".pdf". Each is compared, pixel for pixel, with
// the same text written without the control; the pictures are written into the build folder as
// direction-grid.png and direction-attachments.png for people to look at.
#include "ScreenProbe.h"
#include "UiTestSupport.h"
#include "ViewerFrameTest.h"

#include "ui/MarrowfieldView.h"

#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

using namespace controls_test;

namespace {

// The part of `screen` (captured at `origin`) that `rect` (screen coordinates) covers.
wxImage Part(const wxImage& screen, const wxPoint& origin, wxRect rect) {
    rect.Offset(-origin.x, -origin.y);
    return screen.GetSubImage(rect);
}

CItemGridModel::Row FromRow(int number, const std::u16string& from) {
    CItemGridModel::Row row;
    const std::string text = std::to_string(number);
    row.cells[CItemGridModel::kColNumber].text = std::u16string(text.begin(), text.end());
    row.cells[CItemGridModel::kColItemType].text = u"Email";
    row.cells[CItemGridModel::kColFrom].text = from;
    row.cells[CItemGridModel::kColSubject].text = u"Invoice";
    row.data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(number));
    return row;
}

TEST(DirectionScreenshotTest, AnOverrideInASenderNameReversesNothingAfterIt) {
    ASSERT_TRUE(EnsureApp());
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(0, 0), wxSize(900, 300));
    auto* view = new CMarrowfieldView(frame);
    CTessarinGridCtrl& grid = view->GetGrid();
    frame->Show();
    // The same sender twice, once with a right-to-left override before the name; the cell is
    // wide enough for the whole text.
    grid.AddRow(FromRow(1, u"Someone<someone@example.test>"));
    grid.AddRow(FromRow(2, u"\u202EyrallaM<mallory@example.test>, Bob<bob@example.test>"));
    grid.AddRow(FromRow(3, u"yrallaM<mallory@example.test>, Bob<bob@example.test>"));
    grid.SetColSize(CItemGridModel::kColFrom, 420);
    Pump(200);
    grid.Refresh();
    grid.Update();
    Pump(100);

    wxWindow* rows = grid.GetGridWindow();
    const wxRect shown = rows->GetScreenRect();
    const wxImage screen = screenprobe::Capture(shown);
    screen.SaveFile(uitest::ScreenshotFile("direction-grid.png"), wxBITMAP_TYPE_PNG);
    // A cell's rectangle on the screen: the rows' window begins with the first row after the
    // filter row.
    const int top = grid.CellToRect(1, CItemGridModel::kColFrom).y;
    auto cellOnScreen = [&](int rowId) {
        wxRect cell = grid.CellToRect(grid.RowIdToGridRow(rowId), CItemGridModel::kColFrom);
        cell.y -= top;
        cell.SetPosition(rows->ClientToScreen(cell.GetPosition()));
        return cell.Deflate(1);
    };
    const wxImage overridden = Part(screen, shown.GetPosition(), cellOnScreen(1));
    const wxImage plain = Part(screen, shown.GetPosition(), cellOnScreen(2));
    const wxImage other = Part(screen, shown.GetPosition(), cellOnScreen(0));
    EXPECT_FALSE(screenprobe::SamePixels(plain, other)); // the capture shows the texts
    EXPECT_TRUE(screenprobe::SamePixels(overridden, plain));
    frame->Destroy();
    Pump(20);
}

class DirectionAttachmentsTest : public ViewerFrameTest {};

TEST_F(DirectionAttachmentsTest, AnOverrideInAnAttachmentNameCannotHideItsKind) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    m_pViewer->ClearView();
    m_pViewer->AddAttachment(wxString::FromUTF8("invoice\u202Efdp.exe"));
    m_pViewer->AddAttachment("invoicefdp.exe");
    m_pViewer->AddAttachment("invoice.pdf");
    CTessarinListCtrl& list = m_pViewer->GetAttachmentList();
    Pump(200);
    list.Refresh();
    list.Update();
    Pump(100);

    const wxRect shown = list.GetScreenRect();
    const wxImage screen = screenprobe::Capture(shown);
    screen.SaveFile(uitest::ScreenshotFile("direction-attachments.png"), wxBITMAP_TYPE_PNG);
    auto itemOnScreen = [&](long item) {
        wxRect rect;
        EXPECT_TRUE(list.GetItemRect(item, rect, wxLIST_RECT_LABEL));
        rect.SetPosition(list.ClientToScreen(rect.GetPosition()));
        rect.width = list.GetTextExtent("invoicefdp.exe").x;
        return rect.Intersect(shown);
    };
    const wxImage overridden = Part(screen, shown.GetPosition(), itemOnScreen(0));
    const wxImage plain = Part(screen, shown.GetPosition(), itemOnScreen(1));
    const wxImage other = Part(screen, shown.GetPosition(), itemOnScreen(2));
    ASSERT_EQ(overridden.GetSize(), plain.GetSize());
    EXPECT_FALSE(screenprobe::SamePixels(plain, other)); // the capture shows the names
    EXPECT_TRUE(screenprobe::SamePixels(overridden, plain));
}

} // namespace

// Items with long texts, clicked with the real pointer as a user reads them: the grid's cells, the
// preview's header band, the Name/Value list and the text view hold a cut of each long text, never
// the whole text, so that the toolkit never lays out hundreds of kilobytes at a repaint. The grid
// still sorts and filters by the whole texts.
#include "UiTestSupport.h"

#include "app/OpenCommand.h"
#include "platform/TextConv.h"
#include "app/ShownText.h"
#include "ui/MainFrame.h"
#include "ui/TessarinGridCtrl.h"
#include "ui/TessarinStaticViewer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>

using namespace uitest;

namespace {

const wxString kCutMark = wxString::FromUTF8("\xE2\x80\xA6");
// The e-mail at row 5 of the Inbox: sent to 5,000 named people.
constexpr int kCrowdRow = 5;
const char kFirstRecipients[] = "Person 0000 Surname0000<person.0000@crowd.example.test>,"
                                "Person 0001 Surname0001<person.0001@crowd.example.test>,";

class LongTextsTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        InstallArchiveJobs(*frame);
        CountPreviewStarts(*frame, m_Started);
        // tools/olmxml.py long-texts: an Inbox of 40 e-mails, a contact whose notes are 600,000
        // characters on one line, a group of 5,000 members and a note as long as the notes.
        m_strArchive = m_Archives.Path() + "/long-texts.olm";
        const std::string command =
            "python3 '" QOLM_TOOLS_DIR "/olmxml.py' long-texts '" + m_strArchive + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        OpenThroughDialog(m_strArchive);
        ASSERT_TRUE(WaitIdle());
    }

    // Clicks the row with the pointer and waits until its preview has ended.
    void ClickRow(int rowId) {
        ASSERT_TRUE(ClickRowUntilPreviewStarts(*frame, rowId, m_Started)) << "row " << rowId;
        ASSERT_TRUE(WaitIdle());
    }

    CTessarinStaticViewer& Viewer() { return *frame->GetFileViewer(); }
    wxString Cell(int rowId, int col) {
        CTessarinGridCtrl& grid = *frame->GetGrid();
        return grid.GetCellValue(grid.RowIdToGridRow(rowId), col);
    }
    // A text view's cut text: its beginning, then the line that says how much is left out.
    void ExpectCutText(const wxString& text, std::size_t length) {
        const wxString leftOut = ToWxLine(ShownTextLeftOutLine(length - kShownTextLineLength));
        EXPECT_TRUE(text.EndsWith(kCutMark + "\n" + leftOut)) << text.Right(200);
        EXPECT_EQ(text.length(), kShownTextLineLength + 2 + leftOut.length());
    }
    static wxString ToWxLine(const std::u16string& text) {
        return wxString::FromUTF8(Utf16ToUtf8(text));
    }

    CScratchFolder m_Archives; // apart from the working folder, which Open empties
    std::string m_strArchive;
    std::atomic<int> m_Started{0};
};

TEST_F(LongTextsTest, AnEMailToFiveThousandPeopleShowsOneCutLineInItsCellAndItsHeader) {
    ClickFolderWithPointer({"Local", "com.microsoft.__Messages", "Inbox"});
    CTessarinGridCtrl& grid = *frame->GetGrid();
    ASSERT_EQ(grid.GetRowCount(), 40u);
    // The row keeps the whole To, some 280 KB, for sorting, filtering and the report.
    EXPECT_GT(grid.FindRowById(kCrowdRow)->cells[CItemGridModel::kColTo].text.size(), 250000u);
    // Its cell holds one line of its beginning.
    const wxString cell = Cell(kCrowdRow, CItemGridModel::kColTo);
    EXPECT_TRUE(cell.StartsWith(kFirstRecipients)) << cell.Left(200);
    EXPECT_TRUE(cell.EndsWith(kCutMark));
    EXPECT_EQ(cell.length(), kShownLineLength + 1);

    ClickRow(kCrowdRow);
    EXPECT_TRUE(Viewer().m_strTo.StartsWith(kFirstRecipients)) << Viewer().m_strTo.Left(200);
    EXPECT_TRUE(Viewer().m_strTo.EndsWith(kCutMark));
    EXPECT_EQ(Viewer().m_strTo.length(), kShownLineLength + 1);
    EXPECT_EQ(Viewer().m_strSubject, "To everybody");
    CaptureScreen("long-texts-to-everybody.png"); // for looking at, as the user sees it

    // Another row shows its own texts whole.
    ClickRow(kCrowdRow + 4);
    EXPECT_EQ(Viewer().m_strTo, Cell(kCrowdRow + 4, CItemGridModel::kColTo));
    EXPECT_FALSE(Viewer().m_strTo.EndsWith(kCutMark));
    ClickRow(kCrowdRow);
    EXPECT_EQ(Viewer().m_strTo.length(), kShownLineLength + 1);

    // The filter finds the e-mail by its last recipient, far past what the cell shows.
    grid.SetFilterText(CItemGridModel::kColTo, "person.4999@crowd");
    ASSERT_EQ(grid.GetModel().GetShownCount(), 1u);
    EXPECT_EQ(grid.GridRowToRowId(1), kCrowdRow);
    EXPECT_EQ(Cell(kCrowdRow, CItemGridModel::kColTo), cell);
}

TEST_F(LongTextsTest, AContactsLongNotesShowTheirBeginningAndAGroupListsEveryMember) {
    ClickFolderWithPointer({"Local", "Address Book"});
    ASSERT_EQ(frame->GetGrid()->GetRowCount(), 2u); // the contact, then the group

    ClickRow(0);
    CTessarinListCtrl& details = Viewer().GetDetailsList();
    ASSERT_EQ(details.GetItemCount(), 66);
    ASSERT_EQ(details.GetItemText(7, 0), "Note");
    const wxString note = details.GetItemText(7, 1);
    EXPECT_TRUE(note.EndsWith(kCutMark));
    EXPECT_EQ(note.length(), kShownLineLength + 1);
    ExpectCutText(Viewer().GetTextView().GetValue(), 600000);
    Viewer().GetTextView().ShowPosition(Viewer().GetTextView().GetLastPosition());
    CaptureScreen("long-texts-contact-notes.png");

    ClickRow(1);
    EXPECT_EQ(details.GetItemCount(), 5000);
    EXPECT_EQ(details.GetItemText(4999, 0), "Person 4999 Surname4999");
    EXPECT_EQ(details.GetItemText(4999, 1), "SMTP,person.4999@crowd.example.test");
}

TEST_F(LongTextsTest, ALongNoteShowsItsBeginningAndWhatIsLeftOut) {
    ClickFolderWithPointer({"Local", "Notes"});
    ClickRow(0); // the note; the address book's rows after it are listed with it
    ASSERT_EQ(frame->GetGrid()->GetModel().FindRowById(0)->cells[CItemGridModel::kColSubject].text,
              u"long note");
    ExpectCutText(Viewer().GetTextView().GetValue(), 600000);
    EXPECT_TRUE(Viewer().GetTextView().IsShown());
}

} // namespace

// A picture of the folder pane, the item grid and the preview pane filled with sample data, for
// people to look at; written into the build folder as controls.png.
#include "ui/FileView.h"
#include "ui/MarrowfieldView.h"
#include "ui/TessarinStaticViewer.h"

#include "ControlsTestSupport.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/webview.h>
#include <wx/sizer.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace controls_test;

namespace {

// Builds one root item holding a path, a "Local" item under it, the thirteen folders of the table
// under that, and two subfolders under the first folder. All of them are expanded, one subfolder
// is checked, and the first folder is selected.
void FillTree(CXHtmlTree& tree) {
    const wxTreeItemId root = tree.InsertItem("/home/anna/Archive/outlook_example.olm", 0, 0, {});
    const wxTreeItemId local = tree.InsertItem("Local", 10, 10, root);
    const struct {
        const char* name;
        int image;
    } folders[] = {{"Inbox", 3},          {"Drafts", 2},       {"Sent Items", 7}, {"Outbox", 6},
                   {"Deleted Items", 16}, {"Junk E-mail", 14}, {"Calendar", 1},   {"Contacts", 11},
                   {"Notes", 5},          {"Tasks", 8},        {"Journal", 4},    {"RSS Feeds", 17},
                   {"Search Folders", 15}};
    wxTreeItemId inbox;
    for (const auto& folder : folders) {
        const wxTreeItemId item = tree.InsertItem(folder.name, folder.image, folder.image, local);
        // inbox starts as an invalid id, so only the first folder inserted is kept; the two
        // subfolders below hang off it.
        if (!inbox.IsOk()) {
            inbox = item;
        }
    }
    const wxTreeItemId projects = tree.InsertItem("Projects", 10, 10, inbox);
    tree.InsertItem("Travel", 10, 10, inbox);
    tree.ExpandAll();
    tree.SetItemChecked(projects, true);
    tree.SelectItem(inbox);
}

// Adds one grid row per table entry, eight in all, and clicks the date-time header only after
// every row is in, so the click acts on the full set.
void FillGrid(CTessarinGridCtrl& grid) {
    const struct {
        const char16_t *type, *to, *from, *subject, *date;
        int typeImage, priorityImage;
        bool attachment;
    } rows[] = {
        {u"Email", u"Ben Ortiz <ben@example.com>", u"Anna Berger <anna@example.com>",
         u"Quarterly report", u"14/05/2014 09:05:07", 52, 54, true},
        {u"Email", u"Anna Berger <anna@example.com>", u"Carla Diaz <carla@example.com>",
         u"Re: Lunch on Friday?", u"15/05/2014 12:41:30", 51, 53, false},
        {u"Email", u"team@example.com", u"Build Robot <ci@example.com>",
         u"Build failed: main #4312", u"16/05/2014 03:12:00", 51, 58, false},
        {u"Contact", u"", u"", u"David Kim", u"02/01/2013 10:00:00", 10, -1, true},
        {u"Email", u"", u"", u"Project team", u"03/02/2013 16:20:00", 9, -1, false},
        {u"Email", u"", u"", u"Groceries: milk, eggs, coffee", u"20/05/2014 18:02:11", 51, 54,
         false},
        {u"Email", u"Grace Park <grace@example.com>", u"Anna Berger <anna@example.com>",
         u"Travel plans for the conference in K\u00f6ln", u"21/05/2014 08:15:44", 52, 54, true},
        {u"Email", u"Anna Berger <anna@example.com>", u"Henry Ward <henry@example.com>",
         u"Invoice 2014-117", u"22/05/2014 11:30:05", 52, 54, true},
    };
    int number = 1;
    for (const auto& r : rows) {
        CItemGridModel::Row row;
        // The post-increment numbers the rows 1 to 8. The u16string built from the char iterators
        // widens each ASCII digit one for one.
        const std::string text = std::to_string(number++);
        row.cells[0] = {std::u16string(text.begin(), text.end()), r.priorityImage};
        row.cells[1] = {r.type, r.typeImage};
        // A row without an attachment leaves cell 2 as the Row default.
        if (r.attachment) {
            row.cells[2] = {u"Yes", CTessarinGridCtrl::kImageAttachment};
        }
        row.cells[3].text = r.to;
        row.cells[4].text = r.from;
        row.cells[5].text = r.subject;
        row.cells[6].text = r.date;
        grid.AddRow(row);
    }
    grid.ClickHeader(CItemGridModel::kColDateTime);
}

// Lays out a 1400x900 frame: the folder pane on the left, and on the right a column the view and
// the viewer share equally, each with proportion 1 and a 4 pixel gap. It fills the controls and
// captures the whole screen.
TEST(ControlsScreenshot, FolderPaneGridAndViewerWithSampleData) {
    ASSERT_TRUE(EnsureApp());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(0, 0), wxSize(1400, 900));
    auto* pane = new CFileView(frame);
    auto* view = new CMarrowfieldView(frame);
    auto* viewer = new CTessarinStaticViewer(frame);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(view, 1, wxEXPAND);
    right->Add(viewer, 1, wxEXPAND | wxTOP, 4);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(pane, 0, wxEXPAND | wxRIGHT, 4);
    sizer->Add(right, 1, wxEXPAND);
    // Set before SetSizer and Layout so the layout keeps the pane at least 280 pixels wide; -1
    // leaves its height to the sizer.
    pane->SetMinSize(wxSize(280, -1));
    frame->SetSizer(sizer);
    frame->Show();
    frame->Layout();
    FillTree(pane->GetTreeCtrl());
    FillGrid(view->GetGrid());
    view->GetGrid().ClickRow(1, false);
    viewer->ClearView();
    // The same subject as the seventh grid row, given as UTF-8 bytes.
    viewer->SetHeaderTexts(wxString::FromUTF8("Travel plans for the conference in K\xC3\xB6ln"),
                           "Anna Berger <anna@example.com>", "Grace Park <grace@example.com>",
                           "21/05/2014 08:15:44");
    for (const char* name : {"agenda.pdf", "hotel.jpg", "budget.xlsx", "notes.txt"}) {
        viewer->AddAttachment(name);
    }
    viewer->ShowFile(wxString::FromUTF8(QOLM_TEST_DATA_DIR) + "/ui/html_with_cid.mht");
    // The web view renders in its own process: the picture waits for the message's text.
    EXPECT_TRUE(uitest::WaitUntilPageShows(*viewer->GetBrowser().GetWebView(),
                                           {wxString::FromUTF8("aus K\xC3\xB6ln")}));
    // Paints whatever is still pending on the frame before the screen is captured.
    frame->Update();

#ifdef QOLM_UI_TEST_OUTPUT_DIR
    const char* dir = QOLM_UI_TEST_OUTPUT_DIR;
#else
    const char* dir = ".";
#endif
    const std::string file = std::string(dir) + "/controls.png";
    // GTEST_SKIP returns from the test body, so the frame is destroyed first; otherwise it would
    // stay open for the tests that follow.
    if (std::getenv("DISPLAY") == nullptr || std::system("command -v import >/dev/null") != 0) {
        frame->Destroy();
        GTEST_SKIP() << "no display or no ImageMagick import";
    }
    // "-window root" captures the whole display, not just the frame, which sits at (0, 0). The
    // single quotes keep a path with spaces as one argument.
    const std::string command = "import -window root '" + file + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    // A picture over 10000 bytes shows that something was drawn. file_size throws when import
    // wrote no file.
    EXPECT_GT(std::filesystem::file_size(file), 10000u);
    frame->Destroy();
    // Destroy only schedules the deletion; pumping events lets it happen before the next test.
    Pump(20);
}

} // namespace

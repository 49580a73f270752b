// The "Folder List" pane: the folder tree with its check boxes and the folder images, framed by a
// one-pixel line. The frame docks the pane; the pane points the tree's messages at the frame.
#pragma once

#include "app/FolderTreeImages.h"
#include "ui/XHtmlTree.h"

#include <wx/imaglist.h>
#include <wx/panel.h>

class CFileView : public wxPanel {
  public:
    static constexpr wxWindowID kTreeId = 310;
    // Folder images: the strip of res/tree/folders.png, indexed by app/FolderTreeImages.h.
    static constexpr int kFolderImageCount = FolderTreeImages::kFolderImageCount;

    // Created inside the main frame, the pane hands itself to the frame (SetFileView) and points
    // the tree's UM_FOLDER_SELECTED (as its owner) and UM_TREE_RCLICK (as the application's main
    // window) at it.
    explicit CFileView(wxWindow* parent, wxWindowID id = wxID_ANY);

    CXHtmlTree& GetTreeCtrl() { return *m_wndFolderTree; }
    void AdjustLayout();

    // The folder images, loaded from the program's resources (folders with no image when the
    // file is missing).
    static void LoadFolderImages(wxImageList& list);

  private:
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSetFocus(wxFocusEvent& event);

    CXHtmlTree* m_wndFolderTree = nullptr;
    wxImageList m_FolderImages;
};

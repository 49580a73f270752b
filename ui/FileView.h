// The "Folder List" pane: the folder tree with its check boxes and the folder images, framed by a
// one-pixel line. The frame docks the pane and points the tree's messages at itself.
#pragma once

#include "ui/XHtmlTree.h"

#include <wx/imaglist.h>
#include <wx/panel.h>

class INotifyTarget;

class CFileView : public wxPanel {
  public:
    static constexpr wxWindowID kTreeId = 310;
    // Folder images: a strip of 18 images of 16 x 16 (res/tree/folders.png); the folder tree
    // builder's image numbers index it.
    static constexpr int kFolderImageCount = 18;

    explicit CFileView(wxWindow* parent, wxWindowID id = wxID_ANY);

    CXHtmlTree& GetTreeCtrl() { return *m_wndFolderTree; }
    // The frame: receives UM_FOLDER_SELECTED (as the tree's owner) and UM_TREE_RCLICK (as the
    // application's main window).
    void SetFrame(INotifyTarget* frame);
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

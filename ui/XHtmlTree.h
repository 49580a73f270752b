// The folder tree: a tree control with tri-state check boxes drawn from a state image list. The
// check counts live in CCheckTreeModel (app/), keyed by the item ids of this window, so the item
// data of the base control is free to hold each folder's archive entry index, which the folder
// tree builder gives it through IFolderTreeSink.
//
// Clicks leave the control as blocking messages to INotifyTarget receivers:
// - UM_FOLDER_SELECTED (wParam 4: on the label, lParam the item id) to the owner window when the
//   left button goes down on an item's label;
// - UM_TREE_RCLICK (wParam the hit-test flags, lParam the item id or 0) to the main window when
//   the right button goes down while the tree has items.
// Item ids travel as the pointer value of wxTreeItemId::GetID(); ItemFromParam turns one back.
// Like every window, the tree is used on the interface thread only: workers reach it through the
// frame's blocking send.
#pragma once

#include "app/CheckTreeModel.h"
#include "app/FolderTreeBuilder.h"

#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include <cstdint>
#include <functional>

class INotifyTarget;

class CXHtmlTree : public wxTreeCtrl, public IFolderTreeSink {
  public:
    // Hit-test flags as the messages carry them (the common tree control's values).
    enum : unsigned {
        TVHT_NOWHERE = 0x1,
        TVHT_ONITEMICON = 0x2,
        TVHT_ONITEMLABEL = 0x4,
        TVHT_ONITEMINDENT = 0x8,
        TVHT_ONITEMBUTTON = 0x10,
        TVHT_ONITEMRIGHT = 0x20,
        TVHT_ONITEMSTATEICON = 0x40,
        TVHT_ABOVE = 0x100,
        TVHT_BELOW = 0x200,
        TVHT_TORIGHT = 0x400,
        TVHT_TOLEFT = 0x800,
    };
    static constexpr long kDefaultStyle =
        wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE | wxTR_FULL_ROW_HIGHLIGHT;
    static constexpr int kLabelTipLength = 78;

    CXHtmlTree(wxWindow* parent, wxWindowID id = wxID_ANY, long style = kDefaultStyle);
    ~CXHtmlTree() override;

    // Resets the control: no items, the given check-box and label-tip choices, tri-state off.
    CXHtmlTree& SetupTree(bool bShowChecks, bool bLabelTips);
    void SetTriState(bool bTriState) { m_Model.SetTriState(bTriState); }
    void SetLocked(bool bLocked) { m_Model.SetLocked(bLocked); }
    void SetItemImages(bool bItemImages) { m_bItemImages = bItemImages; }
    void SetSelectOnCheck(bool bSelect) { m_bSelectOnCheck = bSelect; }

    // Receivers of the click messages; either may be null (the message then reaches nobody).
    void SetOwnerWindow(INotifyTarget* owner) { m_hOwnerWnd = owner; }
    void SetMainWindow(INotifyTarget* mainWindow) { m_pMainWnd = mainWindow; }

    // Adds an item with a fresh unchecked record as the last child of parent (an invalid parent:
    // the root). Every way of adding items to the base control goes through the model as well.
    wxTreeItemId InsertItem(const wxString& text, int image, int selectedImage,
                            const wxTreeItemId& parent);
    using wxTreeCtrl::InsertItem;
    wxTreeItemId AddRoot(const wxString& text, int image = -1, int selImage = -1,
                         wxTreeItemData* data = nullptr) override;
    void DeleteAllItems() override;
    // Removing single items keeps the check counts right as well.
    void Delete(const wxTreeItemId& item) override;
    void DeleteChildren(const wxTreeItemId& item) override;
    // A label is what ShownLineText shows of its text: one line, cut where a longer text would
    // cost the tree's measuring and drawing more than any window can show.
    void SetItemText(const wxTreeItemId& item, const wxString& text) override;
    // The item's label; "" for an invalid item.
    wxString GetItemText(const wxTreeItemId& item) const override;

    void SetItemChecked(const wxTreeItemId& item, bool check);
    bool IsItemChecked(const wxTreeItemId& item) const;
    int CountCheckedItems() const { return m_Model.CountCheckedItems(); }
    // What a click on the item's check box does (also the space key, without the hot image).
    void ToggleCheck(const wxTreeItemId& item, bool hot);

    // The archive entry index kept in the item's data (0 when none was stored).
    std::uint32_t GetEntryIndex(const wxTreeItemId& item) const;

    // Hit test in the common control's terms (TVHT_* flags).
    wxTreeItemId HitTestFlags(const wxPoint& point, unsigned& flags) const;
    static std::intptr_t ItemToParam(const wxTreeItemId& item);
    static wxTreeItemId ItemFromParam(std::intptr_t param);

    const CCheckTreeModel& GetModel() const { return m_Model; }
    wxImageList& GetCheckImages() { return m_CheckImages; }
    wxTreeItemId GetDropHighlight() const { return m_hDropTarget; }
    // Marks the item as the last clicked one (an invalid item: no mark), as a click does.
    void SelectDropTarget(const wxTreeItemId& item) { SetDropTarget(item); }
    // True when item is top or lies below it.
    bool IsWithin(const wxTreeItemId& item, const wxTreeItemId& top) const;
    // Before items go: the toolkit's own hover mark must not outlive the item it names.
    void ForgetItemUnderPointer(const wxTreeItemId& removed);
    // Told before items go: `top` is the first item of the subtree that is removed, or an invalid
    // item when every item goes. Whoever keeps an item of the tree forgets it there.
    void SetItemsRemovedHandler(std::function<void(const wxTreeItemId& top)> handler) {
        m_OnItemsRemoved = std::move(handler);
    }

    // Draws the theme's expanders once, off screen, so that their first paint in the tree costs
    // no more than later ones. For idle time before a large tree is built.
    void WarmUpRenderer();

    // IFolderTreeSink: how the folder tree builder fills the window. The control holds one root;
    // a second InsertRoot answers the existing root.
    Item InsertRoot(const std::u16string& text) override;
    Item InsertFolder(Item parent, const std::u16string& text, int image,
                      std::uint32_t data) override;
    void Expand(Item parent) override;
    using wxTreeCtrl::Expand;

  protected:
    wxTreeItemId DoInsertItem(const wxTreeItemId& parent, size_t previous, const wxString& text,
                              int image, int selImage, wxTreeItemData* data) override;
    wxTreeItemId DoInsertAfter(const wxTreeItemId& parent, const wxTreeItemId& idPrevious,
                               const wxString& text, int image, int selImage,
                               wxTreeItemData* data) override;

  private:
    void BuildCheckImages();
    void Register(const wxTreeItemId& item, const wxTreeItemId& parent,
                  CCheckTreeModel::Handle insertAfter);
    void SetDropTarget(const wxTreeItemId& item);
    void SelectForClick(const wxTreeItemId& item);

    void OnLButtonDown(wxMouseEvent& event);
    void OnRButtonDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnLabelTipText(wxTreeEvent& event);
    void OnExpandedOrCollapsed(wxTreeEvent& event);
    void OnSelectionChanged(wxTreeEvent& event);
    // Gives the check boxes to the children of a folder that opens.
    void OnExpanding(wxTreeEvent& event);

    CCheckTreeModel m_Model;
    std::function<void(const wxTreeItemId&)> m_OnItemsRemoved;
    wxImageList m_CheckImages;
    INotifyTarget* m_hOwnerWnd = nullptr;
    INotifyTarget* m_pMainWnd = nullptr;
    wxTreeItemId m_hHotCheck;
    wxTreeItemId m_hDropTarget;
    bool m_bLabelTips = false;
    bool m_bItemImages = true;
    bool m_bSelectOnCheck = true;
    int m_nCheckSize = 16;
};

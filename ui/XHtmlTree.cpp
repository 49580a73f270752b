#include "ui/XHtmlTree.h"

#include "app/FolderTreeImages.h"
#include "platform/NotifyTarget.h"
#include "platform/TextConv.h"
#include "platform/WindowMessages.h"
#include "ui/ShownLineText.h"
#include "ui/WxText.h"

#include <wx/dcmemory.h>
#include <wx/renderer.h>

namespace {

// The archive entry index in the base control's item data.
class CEntryIndexData : public wxTreeItemData {
  public:
    explicit CEntryIndexData(std::uint32_t index) : m_nIndex(index) {}
    std::uint32_t m_nIndex;
};

CCheckTreeModel::Handle ToHandle(const wxTreeItemId& item) {
    return reinterpret_cast<CCheckTreeModel::Handle>(item.GetID());
}

wxTreeItemId FromHandle(CCheckTreeModel::Handle handle) {
    return wxTreeItemId(reinterpret_cast<void*>(handle));
}

} // namespace

CXHtmlTree::CXHtmlTree(wxWindow* parent, wxWindowID id, long style)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style) {
    m_Model.m_OnImageChanged = [this](CCheckTreeModel::Handle handle, int image) {
        wxTreeItemId item = FromHandle(handle);
        if (item == m_hHotCheck) {
            m_hHotCheck.Unset(); // a recomputed image drops the hot variant
        }
        // A check recomputes the images of all the item's ancestors, which mostly stay as they
        // are; setting a state makes the control measure the label again.
        if (GetItemState(item) != image) {
            SetItemState(item, image);
        }
    };
    Bind(wxEVT_LEFT_DOWN, &CXHtmlTree::OnLButtonDown, this);
    Bind(wxEVT_RIGHT_DOWN, &CXHtmlTree::OnRButtonDown, this);
    Bind(wxEVT_KEY_DOWN, &CXHtmlTree::OnKeyDown, this);
    Bind(wxEVT_TREE_ITEM_GETTOOLTIP, &CXHtmlTree::OnLabelTipText, this);
    Bind(wxEVT_TREE_ITEM_EXPANDED, &CXHtmlTree::OnExpandedOrCollapsed, this);
    Bind(wxEVT_TREE_ITEM_COLLAPSED, &CXHtmlTree::OnExpandedOrCollapsed, this);
    Bind(wxEVT_TREE_SEL_CHANGED, &CXHtmlTree::OnSelectionChanged, this);
    Bind(wxEVT_TREE_ITEM_EXPANDING, &CXHtmlTree::OnExpanding, this);
}

CXHtmlTree::~CXHtmlTree() {
    // The base control deletes its items after this object's members are gone; the model must
    // not be told about them then.
    m_Model.m_OnImageChanged = nullptr;
    m_OnItemsRemoved = nullptr;
}

CXHtmlTree& CXHtmlTree::SetupTree(bool bShowChecks, bool bLabelTips) {
    DeleteAllItems();
    SetStateImageList(nullptr);
    m_Model.SetShowChecks(bShowChecks);
    m_Model.SetTriState(false);
    m_bLabelTips = bLabelTips;
    m_bSelectOnCheck = true;
    m_nCheckSize = 16;
    m_hHotCheck.Unset();
    if (bShowChecks) {
        BuildCheckImages();
    }
    return *this;
}

void CXHtmlTree::BuildCheckImages() {
    // 17 cells: 1-3 unchecked, checked, partly checked; +4 disabled; +8 hot (the pointer's
    // variant of the theme); cells 0, 4, 8, 12 and 16 stay blank.
    const int size = m_nCheckSize;
    m_CheckImages.Create(size, size, true, CCheckTreeModel::kCheckImageCount);
    m_CheckImages.RemoveAll();
    const wxColour back = GetBackgroundColour();
    for (int cell = 0; cell < CCheckTreeModel::kCheckImageCount; ++cell) {
        wxBitmap bitmap(size, size);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(back));
            dc.Clear();
            const int kind = cell % 4;
            if (cell < 16 && kind != 0) {
                int flags = 0;
                if (kind == CCheckTreeModel::kImageChecked) {
                    flags |= wxCONTROL_CHECKED;
                } else if (kind == CCheckTreeModel::kImagePartial) {
                    flags |= wxCONTROL_UNDETERMINED;
                }
                if ((cell & CCheckTreeModel::kDisabledOffset) != 0) {
                    flags |= wxCONTROL_DISABLED;
                }
                if ((cell & CCheckTreeModel::kHotOffset) != 0) {
                    flags |= wxCONTROL_CURRENT;
                }
                wxRendererNative::Get().DrawCheckBox(this, dc, wxRect(1, 1, size - 2, size - 2),
                                                     flags);
            }
        }
        m_CheckImages.Add(bitmap);
    }
    SetStateImageList(&m_CheckImages);
}

void CXHtmlTree::Register(const wxTreeItemId& item, const wxTreeItemId& parent,
                          CCheckTreeModel::Handle insertAfter) {
    if (!item.IsOk()) {
        return;
    }
    m_Model.InsertItem(ToHandle(item), parent.IsOk() ? ToHandle(parent) : CCheckTreeModel::kNoItem,
                       insertAfter);
    // Setting a state makes the control measure the label at once, with a drawing context of its
    // own: most of what an item costs to make. An item below a closed folder is not drawn, and a
    // large tree holds thousands of them: it gets its check box when the folder opens.
    if (!parent.IsOk() || IsExpanded(parent)) {
        SetItemState(item, m_Model.ComputeCheckImage(ToHandle(item)));
    }
}

void CXHtmlTree::OnExpanding(wxTreeEvent& event) {
    const wxTreeItemId parent = event.GetItem();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk();
         child = GetNextChild(parent, cookie)) {
        if (GetItemState(child) == wxTREE_ITEMSTATE_NONE) {
            SetItemState(child, m_Model.ComputeCheckImage(ToHandle(child)));
        }
    }
    event.Skip();
}

wxTreeItemId CXHtmlTree::AddRoot(const wxString& text, int image, int selImage,
                                 wxTreeItemData* data) {
    if (!m_bItemImages) {
        image = selImage = -1;
    }
    wxTreeItemId root = wxTreeCtrl::AddRoot(ShownLineText(text), image, selImage, data);
    Register(root, wxTreeItemId(), CCheckTreeModel::kLast);
    return root;
}

wxTreeItemId CXHtmlTree::DoInsertItem(const wxTreeItemId& parent, size_t previous,
                                      const wxString& text, int image, int selImage,
                                      wxTreeItemData* data) {
    if (!m_bItemImages) {
        image = selImage = -1;
    }
    // Appending (what the folder tree builder does) needs no search for the previous sibling,
    // in the control or in the model: a folder of thousands of subfolders would pay for each.
    const bool append = parent.IsOk() && previous >= GetChildrenCount(parent, false);
    wxTreeItemId item =
        wxTreeCtrl::DoInsertItem(parent, previous, ShownLineText(text), image, selImage, data);
    CCheckTreeModel::Handle after = CCheckTreeModel::kLast;
    if (item.IsOk() && !append) {
        wxTreeItemId before = GetPrevSibling(item);
        after = before.IsOk() ? ToHandle(before) : CCheckTreeModel::kFirst;
    }
    Register(item, parent, after);
    return item;
}

wxTreeItemId CXHtmlTree::DoInsertAfter(const wxTreeItemId& parent, const wxTreeItemId& idPrevious,
                                       const wxString& text, int image, int selImage,
                                       wxTreeItemData* data) {
    if (!m_bItemImages) {
        image = selImage = -1;
    }
    // DoInsertItem, which the base class calls, cuts the text.
    wxTreeItemId item = wxTreeCtrl::DoInsertAfter(parent, idPrevious, text, image, selImage, data);
    Register(item, parent, idPrevious.IsOk() ? ToHandle(idPrevious) : CCheckTreeModel::kFirst);
    return item;
}

wxTreeItemId CXHtmlTree::InsertItem(const wxString& text, int image, int selectedImage,
                                    const wxTreeItemId& parent) {
    if (!parent.IsOk()) {
        return GetRootItem().IsOk() ? wxTreeItemId() : AddRoot(text, image, selectedImage);
    }
    return AppendItem(parent, text, image, selectedImage);
}

void CXHtmlTree::DeleteAllItems() {
    if (m_OnItemsRemoved) {
        m_OnItemsRemoved(wxTreeItemId());
    }
    SetDropTarget(wxTreeItemId());
    m_hHotCheck.Unset();
    ForgetItemUnderPointer(wxTreeItemId());
    // The model first: deleting the window's items must not find stale records.
    m_Model.FreeItemRecords();
    wxTreeCtrl::DeleteAllItems();
}

void CXHtmlTree::Delete(const wxTreeItemId& item) {
    if (!item.IsOk()) {
        return;
    }
    if (m_OnItemsRemoved) {
        m_OnItemsRemoved(item);
    }
    // The marks go if they lie in the removed subtree.
    for (wxTreeItemId* mark : {&m_hDropTarget, &m_hHotCheck}) {
        if (IsWithin(*mark, item)) {
            mark->Unset();
        }
    }
    ForgetItemUnderPointer(item);
    m_Model.DeleteItem(ToHandle(item));
    wxTreeCtrl::Delete(item);
}

void CXHtmlTree::ForgetItemUnderPointer(const wxTreeItemId& removed) {
#ifdef wxHAS_GENERIC_TREECTRL
    // The toolkit's tree keeps the item whose button the pointer is over, for its hover look,
    // and does not forget it when the item is deleted: the next pointer event would redraw the
    // freed item. An invalid `removed` stands for every item.
    if (m_underMouse != nullptr &&
        (!removed.IsOk() || IsWithin(wxTreeItemId(m_underMouse), removed))) {
        m_underMouse = nullptr;
    }
#else
    (void)removed;
#endif
}

bool CXHtmlTree::IsWithin(const wxTreeItemId& item, const wxTreeItemId& top) const {
    for (wxTreeItemId up = item; up.IsOk(); up = GetItemParent(up)) {
        if (up == top) {
            return true;
        }
    }
    return false;
}

void CXHtmlTree::DeleteChildren(const wxTreeItemId& item) {
    wxTreeItemIdValue cookie;
    std::vector<wxTreeItemId> children;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk();
         child = GetNextChild(item, cookie)) {
        children.push_back(child);
    }
    for (const wxTreeItemId& child : children) {
        Delete(child);
    }
}

void CXHtmlTree::SetItemText(const wxTreeItemId& item, const wxString& text) {
    wxTreeCtrl::SetItemText(item, ShownLineText(text));
}

wxString CXHtmlTree::GetItemText(const wxTreeItemId& item) const {
    return item.IsOk() ? wxTreeCtrl::GetItemText(item) : wxString();
}

void CXHtmlTree::SetItemChecked(const wxTreeItemId& item, bool check) {
    m_Model.SetItemChecked(ToHandle(item), check);
}

bool CXHtmlTree::IsItemChecked(const wxTreeItemId& item) const {
    return m_Model.IsItemChecked(ToHandle(item));
}

void CXHtmlTree::ToggleCheck(const wxTreeItemId& item, bool hot) {
    if (!item.IsOk() || !m_Model.ToggleItem(ToHandle(item))) {
        return;
    }
    if (hot) {
        if (m_bSelectOnCheck) {
            SelectItem(item);
        }
        SetItemState(item, m_Model.ComputeCheckImage(ToHandle(item)) + CCheckTreeModel::kHotOffset);
        m_hHotCheck = item;
    }
}

std::uint32_t CXHtmlTree::GetEntryIndex(const wxTreeItemId& item) const {
    if (!item.IsOk()) {
        return 0;
    }
    auto* data = dynamic_cast<CEntryIndexData*>(GetItemData(item));
    return data ? data->m_nIndex : 0;
}

wxTreeItemId CXHtmlTree::HitTestFlags(const wxPoint& point, unsigned& flags) const {
    int wxFlags = 0;
    wxTreeItemId item = const_cast<CXHtmlTree*>(this)->HitTest(point, wxFlags);
    static const struct {
        int wx;
        unsigned tv;
    } kFlags[] = {
        {wxTREE_HITTEST_ABOVE, TVHT_ABOVE},
        {wxTREE_HITTEST_BELOW, TVHT_BELOW},
        {wxTREE_HITTEST_NOWHERE, TVHT_NOWHERE},
        {wxTREE_HITTEST_ONITEMBUTTON, TVHT_ONITEMBUTTON},
        {wxTREE_HITTEST_ONITEMICON, TVHT_ONITEMICON},
        {wxTREE_HITTEST_ONITEMINDENT, TVHT_ONITEMINDENT},
        {wxTREE_HITTEST_ONITEMLABEL, TVHT_ONITEMLABEL},
        {wxTREE_HITTEST_ONITEMRIGHT, TVHT_ONITEMRIGHT},
        {wxTREE_HITTEST_ONITEMSTATEICON, TVHT_ONITEMSTATEICON},
        {wxTREE_HITTEST_TOLEFT, TVHT_TOLEFT},
        {wxTREE_HITTEST_TORIGHT, TVHT_TORIGHT},
    };
    flags = 0;
    for (const auto& f : kFlags) {
        if ((wxFlags & f.wx) != 0) {
            flags |= f.tv;
        }
    }
    return item;
}

std::intptr_t CXHtmlTree::ItemToParam(const wxTreeItemId& item) {
    return reinterpret_cast<std::intptr_t>(item.GetID());
}

wxTreeItemId CXHtmlTree::ItemFromParam(std::intptr_t param) {
    return wxTreeItemId(reinterpret_cast<void*>(param));
}

void CXHtmlTree::SetDropTarget(const wxTreeItemId& item) {
    if (m_hDropTarget.IsOk() && m_hDropTarget != item &&
        m_Model.Contains(ToHandle(m_hDropTarget))) {
        SetItemDropHighlight(m_hDropTarget, false);
    }
    m_hDropTarget = item;
    if (item.IsOk()) {
        SetItemDropHighlight(item, true);
    }
}

void CXHtmlTree::SelectForClick(const wxTreeItemId& item) {
    // A click on empty space keeps the selection and only takes the highlight away.
    if (item.IsOk() && GetSelection() != item) {
        SelectItem(item);
    }
    SetDropTarget(item);
}

void CXHtmlTree::OnLButtonDown(wxMouseEvent& event) {
    unsigned flags = 0;
    wxTreeItemId item = HitTestFlags(event.GetPosition(), flags);
    SetFocus();
    if (item.IsOk() && (flags & TVHT_ONITEMBUTTON) != 0) {
        event.Skip(); // the control opens or closes the folder
        SelectForClick(item);
        return;
    }
    SelectForClick(item);
    if (!item.IsOk()) {
        return;
    }
    if ((flags & TVHT_ONITEMSTATEICON) != 0) {
        ToggleCheck(item, true);
    } else if (flags == TVHT_ONITEMLABEL) {
        SendNotify(m_hOwnerWnd, UM_FOLDER_SELECTED, TVHT_ONITEMLABEL, ItemToParam(item));
    }
}

void CXHtmlTree::OnRButtonDown(wxMouseEvent& event) {
    if (!GetRootItem().IsOk()) {
        return; // an empty tree does nothing at all
    }
    unsigned flags = 0;
    wxTreeItemId item = HitTestFlags(event.GetPosition(), flags);
    SelectForClick(item);
    SendNotify(m_pMainWnd, UM_TREE_RCLICK, flags, item.IsOk() ? ItemToParam(item) : 0);
}

void CXHtmlTree::OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_SPACE && !event.HasAnyModifiers()) {
        if (m_Model.GetShowChecks() && !m_Model.IsLocked()) {
            ToggleCheck(GetSelection(), false);
        }
        return;
    }
    event.Skip();
}

void CXHtmlTree::OnLabelTipText(wxTreeEvent& event) {
    if (!m_bLabelTips) {
        return;
    }
    wxRect rect;
    // A tip only for a label cut off at the window's right edge.
    if (GetBoundingRect(event.GetItem(), rect, true) &&
        rect.GetRight() > GetClientSize().GetWidth() - 3) {
        event.SetToolTip(GetItemText(event.GetItem()).Left(kLabelTipLength));
    }
}

void CXHtmlTree::OnSelectionChanged(wxTreeEvent& event) {
    // The mark of the clicked item is drawn as the selection is: once the selection moves to
    // another item (the keys move it), the mark goes, so that one item shows selected.
    if (m_hDropTarget.IsOk() && m_hDropTarget != event.GetItem()) {
        SetDropTarget(wxTreeItemId());
    }
    event.Skip();
}

void CXHtmlTree::OnExpandedOrCollapsed(wxTreeEvent& event) {
    m_Model.SetOpen(ToHandle(event.GetItem()), event.GetEventType() == wxEVT_TREE_ITEM_EXPANDED);
    event.Skip();
}

void CXHtmlTree::WarmUpRenderer() {
    // The first expander the theme draws loads its icons; a tree of a few thousand folders would
    // otherwise pay for that in its first paint, after the last folder is in.
    wxBitmap bitmap(m_nCheckSize, m_nCheckSize);
    wxMemoryDC dc(bitmap);
    const wxRect rect(0, 0, m_nCheckSize, m_nCheckSize);
    wxRendererNative::Get().DrawTreeItemButton(this, dc, rect, 0);
    wxRendererNative::Get().DrawTreeItemButton(this, dc, rect, wxCONTROL_EXPANDED);
}

IFolderTreeSink::Item CXHtmlTree::InsertRoot(const std::u16string& text) {
    wxTreeItemId root = GetRootItem();
    if (!root.IsOk()) {
        root = AddRoot(ToWxText(text), FolderTreeImages::kImageArchive,
                       FolderTreeImages::kImageArchive);
    }
    return root.GetID();
}

IFolderTreeSink::Item CXHtmlTree::InsertFolder(Item parent, const std::u16string& text, int image,
                                               std::uint32_t data) {
    wxTreeItemId item =
        AppendItem(wxTreeItemId(parent), ToWxText(text), image, image, new CEntryIndexData(data));
    return item.GetID();
}

void CXHtmlTree::Expand(Item parent) {
    wxTreeItemId item(parent);
    if (item.IsOk() && ItemHasChildren(item)) {
        wxTreeCtrl::Expand(item);
    }
}

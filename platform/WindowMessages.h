// Private messages that workers and controls send to the main frame. The values are part of the
// program's protocol between its threads and windows, so they stay fixed.
#pragma once

constexpr unsigned UM_FOLDER_SELECTED = 0x496;
constexpr unsigned UM_TREE_RCLICK = 0x498;
constexpr unsigned UM_PROGRESS_RANGE = 0x49B;
constexpr unsigned UM_PROGRESS_POS = 0x49C;
constexpr unsigned UM_PREVIEW_ITEM = 0x4A5;
constexpr unsigned UM_GRID_RCLICK = 0x4AA;
constexpr unsigned UM_SELECT_OUTPUT_TAB = 0x4B3;
constexpr unsigned UM_SET_CAPTION = 0x4B5;
constexpr unsigned UM_SHOW_VIEWER_PAGE = 0x4B6;
constexpr unsigned UM_APPEND_LOG = 0x4B7;

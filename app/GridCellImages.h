// The item grid's cell images (res/grid/cells.png, 59 images of 16 x 16): the listing names them
// in the rows it makes, and the grid window loads the strip and draws each cell's image by its
// number, so both take the numbers from here.
#pragma once

struct GridCellImages {
    enum CellImage : int {
        kImageGroup = 9,           // two people: Item Type of a contact group
        kImageContact = 10,        // a contact card
        kImageUnread = 51,         // a closed envelope: unread e-mail or note
        kImageRead = 52,           // an open envelope
        kImageHighPriority = 53,   // a thin red bent arrow down
        kImageNormalPriority = 54, // a broad blue arrow down
        kImageAttachment = 56,     // a paper clip
        kImageLowPriority = 58,    // a thin blue bent arrow down
        kCellImageCount = 59,
    };
};
